import type { ComponentChildren } from "preact";
import { useEffect, useId, useRef } from "preact/hooks";
import { IconClose } from "./icons";

export interface ModalProps {
  open: boolean;
  onClose: () => void;
  title: ComponentChildren;
  wide?: boolean;
  children?: ComponentChildren;
}

/** A dimmed full-window dialog; a press on the backdrop itself, the close button or Escape
 *  closes it. Focus moves into the panel and returns where it was. */
export function Modal({ open, onClose, title, wide, children }: ModalProps) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const before = document.activeElement as HTMLElement | null;
    panel.current?.focus();
    return () => before?.focus?.();
  }, [open]);
  if (!open) return null;
  return (
    <div
      class="modal-backdrop"
      role="dialog"
      aria-modal="true"
      aria-labelledby={titleId}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      onKeyDown={(event) => {
        if (event.key !== "Escape") return;
        event.stopPropagation();
        onClose();
      }}
    >
      <div ref={panel} class={wide ? "modal-panel is-wide" : "modal-panel"} tabIndex={-1}>
        <div class="modal-header">
          <h2 id={titleId} class="modal-title">
            {title}
          </h2>
          <button type="button" class="modal-close" aria-label="Đóng" onClick={onClose}>
            <IconClose size={18} />
          </button>
        </div>
        <div class="modal-body">{children}</div>
      </div>
    </div>
  );
}
