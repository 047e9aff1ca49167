// The packing list and connectivity records as the core sends them (docs/rpc.md).

export interface PackingItem {
  key: string;
  label_vi: string;
  qty?: string;
  note_vi?: string;
  essential: boolean;
}

export interface PackingSection {
  key: string;
  title_vi: string;
  items: PackingItem[];
}

export interface PackingList {
  climate_vi: string;
  sections: PackingSection[];
  do_not_pack: { label_vi: string; note_vi: string }[];
}

/** tripPackingList: the list (null without rule data), ticks by "<section>:<item>", their owner. */
export interface TripPacking {
  list: PackingList | null;
  ticked: Record<string, boolean>;
  owner_member_id: string | null;
}

export interface Connectivity {
  country: { iso3: string; name_vi: string; flag: string };
  plug_types: string[];
  voltage: string;
  frequency_hz: number;
  currency: string;
  currency_name_vi: string;
  sim_esim: {
    summary_vi: string;
    options: { type: string; note_vi: string; est_cost: { amount: number; currency: string } | null }[];
  };
  money: { cash_vs_card_vi: string; tipping_vi: string };
}

export const ACTIVITIES: readonly { value: string; label: string }[] = [
  { value: "city", label: "Thành phố" },
  { value: "beach", label: "Biển" },
  { value: "hiking", label: "Leo núi" },
  { value: "snow", label: "Tuyết" },
  { value: "religious_sites", label: "Đền chùa" },
  { value: "theme_park", label: "Công viên giải trí" },
  { value: "business", label: "Công tác" },
];

/** `pocket_wifi` → "POCKET WIFI": the first underscore read as a space. */
export function simTypeLabel(type: string): string {
  return type.replace("_", " ").toUpperCase();
}

/** "Loại A, B · 100V · 50Hz" */
export function plugLine(c: Pick<Connectivity, "plug_types" | "voltage" | "frequency_hz">): string {
  return `Loại ${c.plug_types.join(", ")} · ${c.voltage} · ${c.frequency_hz}Hz`;
}
