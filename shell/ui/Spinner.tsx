export function Spinner({ size = 18 }: { size?: number }) {
  return <span class="spinner" role="status" aria-label="Đang tải" style={{ width: size, height: size }} />;
}
