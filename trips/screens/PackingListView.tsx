// The packing list: the climate line, what not to bring, and one card per section whose rows
// tick off by "<section>:<item>". Without a toggle callback the boxes are shown but disabled.
import { Badge, Card, IconGlobe, IconLifeBuoy, IconPassport, IconSparkles, IconSuitcase, Notice } from "../../shell/ui";
import type { PackingItem, PackingList } from "./packingTypes";

const SECTION_ICONS: Record<string, typeof IconSuitcase> = {
  documents: IconPassport,
  clothing: IconSuitcase,
  electronics: IconSparkles,
  health: IconLifeBuoy,
  activities: IconGlobe,
};

export interface PackingListViewProps {
  list: PackingList;
  ticked: Readonly<Record<string, boolean>>;
  onToggle?: (key: string, done: boolean) => void;
}

export function PackingListView({ list, ticked, onToggle }: PackingListViewProps) {
  return (
    <div class="packing-list">
      <Notice kind="info">{list.climate_vi}</Notice>
      {list.do_not_pack.length > 0 && (
        <Card as="section" class="packing-card packing-avoid" aria-labelledby="packing-avoid-title">
          <h3 id="packing-avoid-title" class="packing-card-title">
            Không nên mang / cần giấy phép
          </h3>
          <ul class="packing-avoid-list">
            {list.do_not_pack.map((entry, index) => (
              <li key={index}>
                {entry.label_vi}: {entry.note_vi}
              </li>
            ))}
          </ul>
        </Card>
      )}
      {list.sections.map((section) => {
        const Icon = SECTION_ICONS[section.key] ?? IconSuitcase;
        const titleId = `packing-${section.key}`;
        return (
          <Card key={section.key} as="section" class="packing-card" aria-labelledby={titleId}>
            <h3 id={titleId} class="packing-card-title">
              <Icon size={18} class="packing-card-icon" />
              {section.title_vi}
            </h3>
            <ul class="packing-items">
              {section.items.map((item) => {
                const key = `${section.key}:${item.key}`;
                return <PackingRow key={key} item={item} done={ticked[key] === true} onToggle={onToggle && ((done) => onToggle(key, done))} />;
              })}
            </ul>
          </Card>
        );
      })}
    </div>
  );
}

function PackingRow(props: { item: PackingItem; done: boolean; onToggle?: (done: boolean) => void }) {
  const { item, done, onToggle } = props;
  return (
    <li class={done ? "packing-item is-done" : "packing-item"}>
      <label class="packing-item-line">
        <input
          type="checkbox"
          class="check-box"
          aria-label={item.label_vi}
          checked={done}
          disabled={!onToggle}
          onChange={(event) => onToggle?.(event.currentTarget.checked)}
        />
        <span class="packing-item-label">{item.label_vi}</span>
        {item.qty && <span class="packing-item-qty"> · {item.qty}</span>}
        {item.essential && <Badge tone="brand">thiết yếu</Badge>}
      </label>
      {item.note_vi && <p class="packing-item-note">{item.note_vi}</p>}
    </li>
  );
}
