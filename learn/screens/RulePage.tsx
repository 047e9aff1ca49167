// One rule of the active data: why it exists, what it covers, every version of it with the dates
// it applies, and where the viewed version comes from. Every "Lịch sử phiên bản quy tắc" link of
// a provenance panel leads here.
import { Badge, Card, Notice, PageFrame, Spinner } from "../../shell/ui";
import { ProvenancePanel } from "../../engine/screens";
import type { Rule } from "../../engine/screens/types";
import { formatDate } from "../../shell/lib/dates";
import { call } from "../../shell/rpc";
import { useRulesData, VERSION_STATUSES, type RuleHistory, type RuleVersion } from "./reference";
import "./reference.css";

/** `id` is the decoded path parameter; null when the address held no decodable id. */
export function RulePage({ id }: { id: string | null }) {
  const page = useRulesData(
    () => (id === null ? Promise.resolve(null) : call<RuleHistory | null>("ruleHistory", { rule_id: id })),
    id ?? "",
  );
  if (page.state === "loading") return <Spinner />;
  if (page.state === "failed") return <Notice kind="danger">{page.message}</Notice>;
  if (page.value === null) return <p class="reference-missing">Không tìm thấy quy tắc.</p>;
  return <RuleView history={page.value} />;
}

function isViewed(version: RuleVersion, rule: Rule): boolean {
  return version.rule.rule_id === rule.rule_id && version.rule.version === rule.version;
}

/** "15/07/2024 – 14/09/2026", or "15/09/2026 – nay" while open-ended. */
function rangeText(rule: Rule): string {
  return `${formatDate(rule.valid_from)} – ${rule.valid_until ? formatDate(rule.valid_until) : "nay"}`;
}

function RuleView({ history }: { history: RuleHistory }) {
  const { rule, versions } = history;
  const viewed = versions.find((version) => isViewed(version, rule));
  return (
    <PageFrame eyebrow={<code class="rule-id">{rule.rule_id}</code>} title={rule.title_vi} description={rule.summary_vi}>
      <div class="rule-page">
        <div class="rule-main">
          {rule.why_vi && (
            <Card class="reference-card rule-why">
              <p>{rule.why_vi}</p>
            </Card>
          )}
          {rule.scope_note && <p class="rule-scope">{rule.scope_note}</p>}
          <h2 class="reference-section-title">Lịch sử phiên bản</h2>
          <ol class="rule-versions" aria-label="Lịch sử phiên bản">
            {versions.map((version) => (
              <li key={`${version.rule.rule_id}:${version.rule.version}`}>
                <VersionCard version={version} viewed={isViewed(version, rule)} />
              </li>
            ))}
          </ol>
        </div>
        <aside class="rule-side" aria-label="Nguồn của quy tắc">
          {viewed && <ProvenancePanel provenance={viewed.provenance} />}
        </aside>
      </div>
    </PageFrame>
  );
}

function VersionCard({ version, viewed }: { version: RuleVersion; viewed: boolean }) {
  const status = VERSION_STATUSES[version.status] ?? { label: version.status, tone: "neutral" };
  return (
    <article
      class={viewed ? "card rule-version is-viewed" : "card rule-version"}
      aria-current={viewed ? "true" : undefined}
      aria-label={`v${version.rule.version}`}
    >
      <div class="rule-version-head">
        <Badge tone="brand">{`v${version.rule.version}`}</Badge>
        <Badge tone={status.tone}>{status.label}</Badge>
        <span class="rule-version-range">{rangeText(version.rule)}</span>
      </div>
      <p class="rule-version-summary">{version.rule.summary_vi}</p>
    </article>
  );
}
