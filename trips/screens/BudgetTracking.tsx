// "Theo dõi chi tiêu": the trip's budget lines as an editable table. Each edit is stored at once
// through putRecord (text and number cells when they lose focus, the group select on change);
// totals come from the core in VND.
import { useRef, useState } from "preact/hooks";
import { formatMoney, ratesNote } from "../../shell/lib/money";
import { call } from "../../shell/rpc";
import { Button, Notice } from "../../shell/ui";
import { messageOf } from "./recordLabels";
import {
  AMOUNT_COLUMNS,
  currencyOf,
  parseAmount,
  type AmountField,
  type BudgetLine,
  type CostGroup,
  type TripBudget,
} from "./budgetLogic";

// Rows keep the order in which they first appeared, so a row does not jump when it is saved (the
// store lists the newest write first); rows added together appear in group order.
function useStableOrder(lines: readonly BudgetLine[], groups: readonly CostGroup[]): BudgetLine[] {
  const order = useRef<string[]>([]);
  const groupIndex = (line: BudgetLine) => groups.findIndex((g) => g.key === line.group);
  const known = new Set(order.current);
  const fresh = lines.filter((line) => !known.has(line.id)).sort((a, b) => groupIndex(a) - groupIndex(b));
  order.current = [...order.current.filter((id) => lines.some((line) => line.id === id)), ...fresh.map((l) => l.id)];
  return order.current.map((id) => lines.find((line) => line.id === id)!);
}

interface Props {
  tripId: string;
  lines: BudgetLine[];
  budget: TripBudget;
  style: string;
}

export function BudgetTracking({ tripId, lines, budget, style }: Props) {
  const [problem, setProblem] = useState<string | null>(null);
  const rows = useStableOrder(lines, budget.cost_groups);
  const run = (work: Promise<unknown>) => {
    setProblem(null);
    work.catch((error: unknown) => setProblem(messageOf(error)));
  };
  const save = (record: BudgetLine) => run(call("putRecord", { table: "budget", record }));

  const seed = () =>
    run(
      call<{ ok: boolean; error_vi?: string }>("seedBudgetFromEstimate", { trip_id: tripId, profile: style }).then((answer) => {
        if (!answer.ok) setProblem(answer.error_vi ?? "");
      }),
    );
  const addLine = () =>
    save({ id: crypto.randomUUID(), trip_id: tripId, group: "daily", label: "Khoản mới", currency: "VND" });

  const saveAmount = (line: BudgetLine, field: AmountField, input: HTMLInputElement) => {
    const value = parseAmount(input.value);
    const stored = line[field];
    if (value === undefined) {
      input.value = stored === undefined ? "" : String(stored);
      return;
    }
    if ((value ?? undefined) === stored) return;
    const next: BudgetLine = { ...line };
    if (value === null) delete next[field];
    else next[field] = value;
    save(next);
  };

  return (
    <section class="budget-tracking" aria-labelledby="budget-tracking-title">
      <div class="budget-tracking-head">
        <h2 class="budget-heading" id="budget-tracking-title">
          Theo dõi chi tiêu
        </h2>
        <div class="budget-actions">
          {lines.length === 0 && (
            <Button variant="secondary" size="sm" onClick={seed}>
              Lấy từ ước tính
            </Button>
          )}
          <Button size="sm" onClick={addLine}>
            Thêm dòng
          </Button>
        </div>
      </div>
      <p class="trip-note">Các khoản khác VND được cộng vào tổng sau khi quy đổi. {ratesNote()}</p>
      {problem && <Notice kind="danger">{problem}</Notice>}
      <div class="budget-table-wrap">
        <table class="budget-table">
          <thead>
            <tr>
              <th scope="col">Khoản</th>
              <th scope="col">Nhóm</th>
              {AMOUNT_COLUMNS.map((c) => (
                <th key={c.field} scope="col">
                  {c.label}
                </th>
              ))}
              <th scope="col">Tiền tệ</th>
              <th scope="col">
                <span class="visually-hidden">Xóa</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {rows.map((line) => (
              <tr key={line.id}>
                <td>
                  <input
                    key={`label:${line.label}`}
                    class="input budget-cell"
                    aria-label={`Khoản (${line.label})`}
                    defaultValue={line.label}
                    onBlur={(e) => e.currentTarget.value !== line.label && save({ ...line, label: e.currentTarget.value })}
                  />
                </td>
                <td>
                  <select
                    class="input select budget-cell"
                    aria-label={`Nhóm (${line.label})`}
                    value={line.group}
                    onChange={(e) => save({ ...line, group: e.currentTarget.value })}
                  >
                    {budget.cost_groups.map((g) => (
                      <option key={g.key} value={g.key}>
                        {g.label_vi}
                      </option>
                    ))}
                  </select>
                </td>
                {AMOUNT_COLUMNS.map((c) => (
                  <td key={c.field}>
                    <input
                      key={`${c.field}:${line[c.field] ?? ""}`}
                      class="input budget-cell budget-number"
                      inputMode="decimal"
                      aria-label={`${c.label} (${line.label})`}
                      defaultValue={line[c.field] === undefined ? "" : String(line[c.field])}
                      onBlur={(e) => saveAmount(line, c.field, e.currentTarget)}
                    />
                  </td>
                ))}
                <td>
                  <input
                    key={`currency:${line.currency}`}
                    class="input budget-cell budget-currency"
                    maxLength={3}
                    aria-label={`Tiền tệ (${line.label})`}
                    defaultValue={line.currency}
                    onBlur={(e) => {
                      const code = currencyOf(e.currentTarget.value);
                      e.currentTarget.value = code;
                      if (code !== line.currency) save({ ...line, currency: code });
                    }}
                  />
                </td>
                <td>
                  <Button
                    variant="ghost"
                    size="sm"
                    aria-label={`Xóa dòng (${line.label})`}
                    onClick={() => run(call("removeRecord", { table: "budget", id: line.id }))}
                  >
                    Xóa dòng
                  </Button>
                </td>
              </tr>
            ))}
          </tbody>
          {lines.length > 0 && (
            <tfoot>
              <tr>
                <th scope="row" colSpan={2}>
                  Tổng (quy đổi VND)
                </th>
                {AMOUNT_COLUMNS.map((c) => (
                  <td key={c.field} class="budget-number">
                    {formatMoney(budget.tracking[c.field], "VND")}
                  </td>
                ))}
                <td colSpan={2} />
              </tr>
            </tfoot>
          )}
        </table>
      </div>
      <p class="trip-note">
        Đặt chỗ có giá trong mục Chuyến bay/Khách sạn: {formatMoney(budget.bookings_vnd, "VND")}. Quy đổi bằng tỷ giá tham
        khảo.
      </p>
    </section>
  );
}
