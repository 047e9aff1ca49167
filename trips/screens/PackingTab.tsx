// The trip's packing tab: the list for the first destination with rule data, shaped by the
// trip's dates and members and by the activities and toggles chosen here (screen state, never
// stored). Ticks are the first member's "pack:" marks; a trip without members has nobody to own
// them, so its boxes stay disabled rather than store a mark for no one.
import { useEffect, useState } from "preact/hooks";
import { useRuleInfo } from "../../shell/frame/coreState";
import { call } from "../../shell/rpc";
import { CheckRow, ChipSelect, Notice } from "../../shell/ui";
import { loadOnChange } from "../../store/screens/loadOnChange";
import { PackingListView } from "./PackingListView";
import { ACTIVITIES, type TripPacking } from "./packingTypes";
import type { TripContext } from "./types";
import "./packing.css";

export function PackingTab({ context }: { context: TripContext }) {
  const tripId = context.trip.id;
  const [activities, setActivities] = useState<string[]>(["city"]);
  const [takesMedication, setTakesMedication] = useState(false);
  const [carryOnOnly, setCarryOnOnly] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  // A tick shows at once; the stored marks take over when the reload arrives.
  const [pending, setPending] = useState<Record<string, boolean>>({});
  const dataVersion = useRuleInfo()?.data_version;
  const loaded = loadOnChange(
    () =>
      call<TripPacking | null>("tripPackingList", {
        trip_id: tripId,
        activities,
        takes_medication: takesMedication,
        carry_on_only: carryOnOnly,
      }),
    [tripId, activities.join(","), takesMedication, carryOnOnly, dataVersion],
  );
  useEffect(() => setPending({}), [loaded.data]);

  if (loaded.data === undefined)
    return loaded.error ? <Notice kind="danger">{loaded.error}</Notice> : <p class="trip-loading">Đang tải…</p>;
  const packing = loaded.data;
  if (!packing?.list) return null;
  const owner = packing.owner_member_id;
  const toggle = (key: string, done: boolean) => {
    if (!owner) return;
    setProblem(null);
    setPending((p) => ({ ...p, [key]: done }));
    call("setMark", { trip_id: tripId, member_id: owner, key: `pack:${key}`, done }).catch((error: unknown) => {
      setPending((p) => {
        const { [key]: _dropped, ...rest } = p;
        return rest;
      });
      setProblem(error instanceof Error ? error.message : String(error));
    });
  };
  return (
    <div class="packing-tab">
      <div class="packing-choices">
        <div class="field">
          <span class="field-label">Hoạt động</span>
          <ChipSelect values={activities} onChange={setActivities} options={ACTIVITIES} ariaLabel="Hoạt động" />
        </div>
        <div class="packing-toggles">
          <CheckRow checked={takesMedication} onChange={setTakesMedication} label="Mang thuốc cá nhân" />
          <CheckRow checked={carryOnOnly} onChange={setCarryOnOnly} label="Chỉ hành lý xách tay" />
        </div>
      </div>
      {problem && <Notice kind="danger">{problem}</Notice>}
      {!owner && (
        <Notice kind="warning">
          Chuyến đi chưa có thành viên nên chưa thể đánh dấu hành lý. Hãy thêm thành viên trong mục Thành viên.
        </Notice>
      )}
      <PackingListView list={packing.list} ticked={{ ...packing.ticked, ...pending }} onToggle={owner ? toggle : undefined} />
    </div>
  );
}
