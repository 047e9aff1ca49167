import type { ComponentChildren } from "preact";
import { useId, useState } from "preact/hooks";
import { IconChevronDown } from "./icons";

export interface DisclosureProps {
  summary: ComponentChildren;
  defaultOpen?: boolean;
  children?: ComponentChildren;
}

export function Disclosure({ summary, defaultOpen = false, children }: DisclosureProps) {
  const [open, setOpen] = useState(defaultOpen);
  const contentId = useId();
  return (
    <div class={open ? "disclosure is-open" : "disclosure"}>
      <button
        type="button"
        class="disclosure-toggle"
        aria-expanded={open}
        aria-controls={contentId}
        onClick={() => setOpen(!open)}
      >
        <span class="disclosure-summary">{summary}</span>
        <IconChevronDown class="disclosure-chevron" />
      </button>
      <div id={contentId} class="disclosure-content" hidden={!open}>
        {children}
      </div>
    </div>
  );
}
