// Step 3 of the photo checker: the framed photo as the core renders it, with the head guides drawn
// over it, the controls that move it, the checks and the saved files. The placement and every
// measurement are the core's; this screen only sends what the user does and shows the answer.
import { useEffect, useRef, useState } from "preact/hooks";
import type { JSX } from "preact";
import { base64ToBytes } from "../../shell/lib/base64";
import { saveFileAs } from "../../shell/lib/hostBridge";
import { call } from "../../shell/rpc";
import { Button, Card, IconCheckCircle, IconDanger, IconWarning, Notice, Spinner, lineIcon } from "../../shell/ui";
import {
  dataUrl,
  sheetButtonLabel,
  type CheckLevel,
  type Evaluation,
  type ExportKind,
  type Marks,
  type PhotoExport,
  type PhotoType,
} from "./photoLogic";

const PREVIEW_NAME = "Xem trước ảnh thẻ — kéo để di chuyển";
const GUIDE = { stroke: "rgba(14,116,144,0.9)", width: 0.15, dashes: "0.8 0.6" };
const CHIN_BAND = "rgba(16,185,129,0.18)";
const JPEG_FILTER = [{ name: "JPEG", extensions: ["jpg"] }];

const LEVELS: Record<CheckLevel, { Icon: typeof IconCheckCircle; label: string }> = {
  ok: { Icon: IconCheckCircle, label: "Đạt" },
  warn: { Icon: IconWarning, label: "Cần xem lại" },
  fail: { Icon: IconDanger, label: "Chưa đạt" },
};

const small = (paths: JSX.Element) => lineIcon(paths, { size: 18, strokeWidth: 2 });
const ADJUSTMENTS = [
  { op: "zoom_out", name: "Thu nhỏ", Icon: small(<path d="M8 11h6M20 20l-4.2-4.2M18 11a7 7 0 1 1-14 0 7 7 0 0 1 14 0Z" />) },
  { op: "zoom_in", name: "Phóng to", Icon: small(<path d="M8 11h6M11 8v6M20 20l-4.2-4.2M18 11a7 7 0 1 1-14 0 7 7 0 0 1 14 0Z" />) },
  { op: "rotate_left", name: "Xoay trái", Icon: small(<path d="M4 12a8 8 0 1 0 2.6-5.9L4 8.5M4 3.5v5h5" />) },
  { op: "rotate_right", name: "Xoay phải", Icon: small(<path d="M20 12a8 8 0 1 1-2.6-5.9L20 8.5M20 3.5v5h-5" />) },
  { op: "left", name: "Sang trái", Icon: small(<path d="M19 12H5M11 6l-6 6 6 6" />) },
  { op: "up", name: "Lên", Icon: small(<path d="M12 19V5M6 11l6-6 6 6" />) },
  { op: "down", name: "Xuống", Icon: small(<path d="M12 5v14M6 13l6 6 6-6" />) },
  { op: "right", name: "Sang phải", Icon: small(<path d="M5 12h14M13 6l6 6-6 6" />) },
] as const;

function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/** The guides in the photo's millimetres, laid over the render by a viewBox of the frame's size. */
function Guides({ type, crownY }: { type: PhotoType; crownY: number }) {
  const { width_mm: width, height_mm: height, head_min_mm: min, head_max_mm: max } = type;
  const line = { stroke: GUIDE.stroke, "stroke-width": GUIDE.width, "stroke-dasharray": GUIDE.dashes, fill: "none" };
  return (
    <svg class="photo-guides" viewBox={`0 0 ${width} ${height}`} preserveAspectRatio="none" aria-hidden="true">
      {min !== null && max !== null && (
        <rect class="photo-chin-band" x={0} y={crownY + min} width={width} height={max - min} fill={CHIN_BAND} />
      )}
      <line class="photo-guide" x1={width / 2} y1={0} x2={width / 2} y2={height} {...line} />
      <line class="photo-guide" x1={0} y1={crownY} x2={width} y2={crownY} {...line} />
    </svg>
  );
}

export interface PhotoFramingProps {
  type: PhotoType;
  marks: Required<Marks>;
  onRemark: () => void;
  onError: (message: string | null) => void;
}

export function PhotoFraming({ type, marks, onRemark, onError }: PhotoFramingProps) {
  const [evaluation, setEvaluation] = useState<Evaluation | null>(null);
  const [saving, setSaving] = useState<ExportKind | null>(null);
  // Answers may overtake each other; only the newest request's answer is drawn.
  const order = useRef({ issued: 0, shown: 0, live: true });
  const drag = useRef({ pointer: -1, x: 0, y: 0, dx: 0, dy: 0, width: 0, inFlight: false });

  const evaluate = async (method: string, params: Record<string, unknown>): Promise<void> => {
    const number = ++order.current.issued;
    try {
      const answer = await call<Evaluation>(method, params);
      if (!order.current.live || number < order.current.shown) return;
      order.current.shown = number;
      setEvaluation(answer);
      onError(null);
    } catch (failure) {
      if (order.current.live) onError(errorText(failure));
    }
  };

  useEffect(() => {
    order.current.live = true;
    return () => {
      order.current.live = false;
    };
  }, []);
  useEffect(() => {
    void evaluate("photoPlace", { type_id: type.id, crown: marks.crown, chin: marks.chin });
  }, [type.id, marks.crown.x, marks.crown.y, marks.chin.x, marks.chin.y]);

  // A fast drag sends one movement at a time; what moves meanwhile goes with the next call.
  const sendDrag = () => {
    const state = drag.current;
    if (state.inFlight || (state.dx === 0 && state.dy === 0)) return;
    const params = { op: "drag", dx_px: state.dx, dy_px: state.dy, display_width: state.width };
    state.dx = 0;
    state.dy = 0;
    state.inFlight = true;
    void evaluate("photoAdjust", params).finally(() => {
      state.inFlight = false;
      if (order.current.live) sendDrag();
    });
  };
  const onPointerDown = (event: PointerEvent) => {
    const target = event.currentTarget as HTMLElement;
    target.setPointerCapture(event.pointerId);
    Object.assign(drag.current, { pointer: event.pointerId, x: event.clientX, y: event.clientY });
    drag.current.width = target.getBoundingClientRect().width;
    event.preventDefault();
  };
  const onPointerMove = (event: PointerEvent) => {
    const state = drag.current;
    if (event.pointerId !== state.pointer) return;
    state.dx += event.clientX - state.x;
    state.dy += event.clientY - state.y;
    state.x = event.clientX;
    state.y = event.clientY;
    sendDrag();
  };
  const onPointerEnd = (event: PointerEvent) => {
    if (event.pointerId === drag.current.pointer) drag.current.pointer = -1;
  };

  const save = async (kind: ExportKind) => {
    setSaving(kind);
    try {
      const file = await call<PhotoExport>("photoExport", { kind });
      await saveFileAs(file.file_name, base64ToBytes(file.bytes_b64), JPEG_FILTER);
      onError(null);
    } catch (failure) {
      if (order.current.live) onError(errorText(failure));
    } finally {
      if (order.current.live) setSaving(null);
    }
  };

  const checks = evaluation?.checks ?? [];
  const failed = checks.some((check) => check.level === "fail");
  return (
    <div class="photo-framing">
      <div class="photo-framing-left">
        <div
          class="photo-preview"
          role="img"
          aria-label={PREVIEW_NAME}
          style={{ aspectRatio: `${type.width_mm} / ${type.height_mm}` }}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerEnd}
          onPointerCancel={onPointerEnd}
        >
          {evaluation ? (
            <>
              <img class="photo-preview-image" src={dataUrl(evaluation.preview)} alt="" draggable={false} />
              <Guides type={type} crownY={evaluation.target.crown_y_mm} />
            </>
          ) : (
            <Spinner />
          )}
        </div>
        <p class="photo-caption">
          {/* A type without both head bounds has no band: the caption does not promise one. */}
          {type.head_min_mm != null && type.head_max_mm != null
            ? "Kéo ảnh để di chuyển. Đường nét đứt: đỉnh đầu và trục giữa; dải xanh: vị trí cằm hợp lệ."
            : "Kéo ảnh để di chuyển. Đường nét đứt: đỉnh đầu và trục giữa."}
        </p>
        <div class="photo-adjust" role="group" aria-label="Căn chỉnh ảnh">
          {ADJUSTMENTS.map(({ op, name, Icon }) => (
            <Button
              key={op}
              variant="outline"
              size="sm"
              class="photo-adjust-button"
              aria-label={name}
              title={name}
              onClick={() => void evaluate("photoAdjust", { op })}
            >
              <Icon />
            </Button>
          ))}
        </div>
        <div class="photo-actions">
          <Button variant="outline" size="sm" onClick={() => void evaluate("photoAdjust", { op: "auto" })}>
            Căn lại tự động
          </Button>
          <Button variant="outline" size="sm" onClick={onRemark}>
            Đánh dấu lại
          </Button>
        </div>
      </div>
      <div class="photo-framing-right">
        <ul class="photo-checks" aria-label="Kết quả kiểm tra">
          {checks.map((check) => {
            const { Icon, label } = LEVELS[check.level] ?? LEVELS.warn;
            return (
              <li key={check.key} class={`photo-check is-${check.level}`}>
                <Icon class="photo-check-icon" size={18} />
                <span class="visually-hidden">{label}: </span>
                <span>{check.message_vi}</span>
              </li>
            );
          })}
        </ul>
        {failed && (
          <Notice kind="warning">
            Ảnh chưa đạt một số yêu cầu. Bạn vẫn có thể lưu, nhưng nơi nhận hồ sơ có thể từ chối.
          </Notice>
        )}
        <div class="photo-save">
          <Button disabled={!evaluation || saving !== null} onClick={() => void save("single")}>
            Lưu 1 ảnh (600 dpi)
          </Button>
          <Button variant="outline" disabled={!evaluation || saving !== null} onClick={() => void save("sheet")}>
            {sheetButtonLabel(type)}
          </Button>
          {type.digital && (
            <Button variant="outline" disabled={!evaluation || saving !== null} onClick={() => void save("digital")}>
              Lưu ảnh số để nộp online
            </Button>
          )}
        </div>
        <p class="photo-hint">
          In tờ 10×15 cm ở tiệm ảnh với tùy chọn “không co giãn / 100%”, rồi cắt theo viền.
        </p>
        {type.notes_vi.length > 0 && (
          <Card class="photo-notes">
            <h3>Yêu cầu khác (kiểm tra bằng mắt)</h3>
            <ul>
              {type.notes_vi.map((note) => (
                <li key={note}>{note}</li>
              ))}
            </ul>
          </Card>
        )}
      </div>
    </div>
  );
}
