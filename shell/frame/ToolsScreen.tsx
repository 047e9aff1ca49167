// The tools screen: a tab bar over the offline tools, then the current tool.
import type { ComponentType } from "preact";
import { LettersTool } from "../../documents/screens/LettersTool";
import { PhotoTool } from "../../documents/screens/PhotoTool";
import { QuickCheck } from "../../engine/screens/QuickCheck";
import { CompareDestinations } from "../../trips/screens/CompareDestinations";
import { CanIBring, MedicationCheck } from "../../trips/screens/ItemChecker";
import { ReturnToVietnam } from "../../trips/screens/ReturnToVietnam";
import { WhereCanIGo } from "../../trips/screens/WhereCanIGo";
import { InAppLink } from "../ui/links";
import { PageFrame } from "../ui/PageFrame";
import { useRuleInfo } from "./coreState";
import { ComingSoon } from "./Placeholder";

export interface Tool {
  key: string;
  label: string;
  /** The tool's screen; absent until the part of the system that builds it lands. */
  Screen?: ComponentType;
}

export const TOOLS: readonly Tool[] = [
  { key: "visa-checker", label: "Kiểm tra visa", Screen: QuickCheck },
  { key: "where-can-i-go", label: "Tôi có thể đi đâu?", Screen: WhereCanIGo },
  { key: "compare", label: "So sánh", Screen: CompareDestinations },
  { key: "can-i-bring", label: "Mang theo được không?", Screen: CanIBring },
  { key: "medication", label: "Kiểm tra thuốc", Screen: MedicationCheck },
  { key: "templates", label: "Mẫu giấy tờ", Screen: LettersTool },
  { key: "photo", label: "Ảnh thẻ", Screen: PhotoTool },
  { key: "return-to-vietnam", label: "Hải quan khi về VN", Screen: ReturnToVietnam },
];

export function ToolsScreen({ tool }: { tool: string }) {
  const rules = useRuleInfo();
  const current = TOOLS.find((entry) => entry.key === tool);
  const Screen = current?.Screen;
  return (
    <PageFrame title="Công cụ" description="Chạy hoàn toàn offline trên bộ quy tắc đã cài.">
      <nav class="tabs" aria-label="Công cụ">
        {TOOLS.map((entry) => {
          const on = entry.key === tool;
          return (
            <InAppLink
              key={entry.key}
              href={`/tools/${entry.key}`}
              class={on ? "tab is-current" : "tab"}
              aria-current={on ? "page" : undefined}
            >
              {entry.label}
            </InAppLink>
          );
        })}
      </nav>
      {current && (
        // A new rule set redraws the tool from scratch.
        <div class="tool-content" key={`${current.key}:${rules?.data_version ?? ""}:${rules?.source ?? ""}`}>
          {Screen ? <Screen /> : <ComingSoon />}
        </div>
      )}
    </PageFrame>
  );
}
