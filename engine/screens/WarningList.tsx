import { Notice, type NoticeKind } from "../../shell/ui/Notice";
import { sortWarnings } from "./checkLogic";
import type { Severity, Warning } from "./types";

const KIND_OF: Readonly<Record<Severity, NoticeKind>> = { critical: "danger", warning: "warning", info: "info" };

/** Warnings as message boxes, most severe first. */
export function WarningList({ warnings }: { warnings: readonly Warning[] | null | undefined }) {
  if (!warnings || warnings.length === 0) return null;
  return (
    <div class="warning-list">
      {sortWarnings(warnings).map((warning, index) => (
        <Notice key={`${warning.code}:${index}`} kind={KIND_OF[warning.severity] ?? "info"}>
          {warning.message_vi}
        </Notice>
      ))}
    </div>
  );
}
