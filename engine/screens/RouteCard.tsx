import { formatMoney } from "../../shell/lib/money";
import { Badge } from "../../shell/ui/Badge";
import { Disclosure } from "../../shell/ui/Disclosure";
import { SmartLink } from "../../shell/ui/SmartLink";
import { IconExternal } from "../../shell/ui/icons";
import { routeFacts, webAddress } from "./checkLogic";
import { ConditionList } from "./ConditionList";
import { CHANNELS, VISA_KINDS, labelOf, type ToneLabel } from "./labels";
import { ProvenanceChip } from "./ProvenanceChip";
import type { Applicability, FeeItem, RouteAssessment } from "./types";

const APPLICABILITY: Readonly<Record<Applicability, ToneLabel>> = {
  applicable: { label: "Phù hợp với bạn", tone: "ok" },
  possible: { label: "Cần xác nhận điều kiện", tone: "warn" },
  not_applicable: { label: "Không áp dụng", tone: "neutral" },
};

/** One application route: channel, what it grants, whether it fits the traveller, its facts,
 *  fees, steps and official page. A route that does not apply is dimmed but still shown. */
export function RouteCard({ route }: { route: RouteAssessment }) {
  const record = route.rule.route;
  const applicability = APPLICABILITY[route.applicability] ?? APPLICABILITY.not_applicable;
  const name = record?.name_vi ?? route.rule.title_vi;
  const facts = routeFacts(route);
  const url = webAddress(record?.official_url);
  return (
    <article
      class={route.applicability === "not_applicable" ? "route-card is-dimmed" : "route-card"}
      aria-label={name}
    >
      <div class="route-head">
        <div>
          <h4 class="route-name">{name}</h4>
          {record && (
            <p class="route-sub">
              {labelOf(CHANNELS, record.channel)} · {record.visa_name_vi || labelOf(VISA_KINDS, record.grants)}
              {!record.is_official && " · Dịch vụ hỗ trợ (không phải kênh chính phủ)"}
            </p>
          )}
        </div>
        <Badge tone={applicability.tone} dot>
          {applicability.label}
        </Badge>
      </div>
      <p class="route-summary">{route.rule.summary_vi}</p>
      <ConditionList results={route.conditions} />
      {facts.length > 0 && (
        <dl class="route-facts">
          {facts.map((fact) => (
            <div key={fact.label} class="route-fact">
              <dt>{fact.label}</dt>
              <dd>{fact.value}</dd>
            </div>
          ))}
        </dl>
      )}
      {route.fees.length > 0 && <FeeBox fees={route.fees} />}
      {record && record.steps_vi.length > 0 && (
        <Disclosure summary="Các bước thực hiện">
          <ol class="route-steps">
            {record.steps_vi.map((step, index) => (
              <li key={index}>{step}</li>
            ))}
          </ol>
        </Disclosure>
      )}
      <div class="route-foot">
        {url && (
          <SmartLink href={url} class="check-link">
            Trang nộp hồ sơ chính thức
            <IconExternal size={13} />
          </SmartLink>
        )}
        <ProvenanceChip provenance={route.provenance} />
      </div>
    </article>
  );
}

function FeeBox({ fees }: { fees: readonly FeeItem[] }) {
  return (
    <div class="fee-box">
      <p class="fee-title">Phí</p>
      <ul class="fee-list">
        {fees.map((item) => {
          const fee = item.rule.fee;
          if (!fee) return null;
          return (
            <li key={item.rule.rule_id} class={item.applies ? "fee-row" : "fee-row is-void"}>
              <span>
                {fee.label_vi}
                {fee.kind === "service" && " (dịch vụ)"}
              </span>
              <span class="fee-amount">{formatMoney(fee.amount, fee.currency)}</span>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
