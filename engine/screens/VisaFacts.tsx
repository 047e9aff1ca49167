import { Stat } from "../../shell/ui/Stat";
import { ENTRY_COUNTS, VISA_KINDS, labelOf } from "./labels";
import type { DestinationAssessment } from "./types";

/** The visa's kind, entries, stay per entry and validity; nothing without a visa summary. */
export function VisaFacts({ destination }: { destination: DestinationAssessment }) {
  const summary = destination.visa_summary;
  if (!summary) return null;
  const kind = summary.visa_name_vi || labelOf(VISA_KINDS, summary.visa_type) || "—";
  return (
    <div class="visa-facts">
      <Stat label="Loại" value={kind} />
      <Stat label="Số lần nhập cảnh" value={labelOf(ENTRY_COUNTS, summary.entry_count) || "—"} />
      <Stat
        label="Thời gian lưu trú"
        value={summary.max_stay_days != null ? `${summary.max_stay_days} ngày/lần` : "—"}
        hint="Số ngày được ở lại mỗi lần nhập cảnh"
      />
      <Stat
        label="Hiệu lực visa"
        value={summary.visa_validity_days != null ? `${summary.visa_validity_days} ngày` : "—"}
        hint="Khoảng thời gian được dùng visa để nhập cảnh"
      />
    </div>
  );
}
