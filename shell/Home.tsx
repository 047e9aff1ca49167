// Start screen until the frame and the dashboard arrive: shows where the data lives, which also
// proves that the interface reaches the core.
import { useEffect, useState } from "preact/hooks";
import { getAppPaths, hostPresent, type AppPaths } from "./host";

type State = { kind: "loading" } | { kind: "ready"; paths: AppPaths } | { kind: "failed"; message: string };

export function Home() {
  const [state, setState] = useState<State>({ kind: "loading" });

  useEffect(() => {
    getAppPaths()
      .then((paths) => setState({ kind: "ready", paths }))
      .catch((error: unknown) =>
        setState({ kind: "failed", message: error instanceof Error ? error.message : String(error) }),
      );
  }, []);

  return (
    <main class="home">
      <header class="home-brand">
        <span class="home-mark" aria-hidden="true">K</span>
        <div>
          <h1>Korvane</h1>
          <p class="home-tagline">Không gian chuẩn bị chuyến đi quốc tế, hoạt động ngoại tuyến</p>
        </div>
      </header>
      <section class="card" aria-labelledby="paths-title">
        <h2 id="paths-title">Thư mục dữ liệu</h2>
        {state.kind === "loading" && <p class="muted">Đang đọc thông tin thư mục…</p>}
        {state.kind === "failed" && (
          <p role="alert" class="error">
            Không đọc được thư mục dữ liệu: {state.message}
          </p>
        )}
        {state.kind === "ready" && (
          <dl class="paths">
            <dt>Dữ liệu</dt>
            <dd data-testid="data-dir">{state.paths.data_dir}</dd>
            <dt>Kho giấy tờ</dt>
            <dd>{state.paths.vault_dir}</dd>
            <dt>Gói dữ liệu</dt>
            <dd>{state.paths.packs_dir}</dd>
            <dt>Chế độ di động</dt>
            <dd>{state.paths.portable ? "Có" : "Không"}</dd>
          </dl>
        )}
      </section>
      {!hostPresent() && <p class="preview-line">Chế độ trình duyệt (xem trước giao diện)</p>}
    </main>
  );
}
