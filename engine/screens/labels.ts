// The Vietnamese labels and tones of the values the check screens show. They are the system's
// fixed vocabulary, the same texts the core serves through the `vocabulary` method (a test keeps
// the two equal). Plain data with no interface code, so node-side tests can read it too.
import type {
  Channel,
  CustomsStatus,
  DocumentLevel,
  EntryCount,
  MilestoneKind,
  ReviewStatus,
  SourceTier,
  TransitOutcome,
  Verdict,
  VisaKind,
} from "./types";

export type LabelTone = "ok" | "info" | "warn" | "danger" | "neutral" | "brand";

export interface ToneLabel {
  label: string;
  tone: LabelTone;
}

export const VERDICTS: Readonly<Record<Verdict, ToneLabel>> = {
  visa_free: { label: "Miễn visa", tone: "ok" },
  visa_free_with_registration: { label: "Miễn visa, cần khai báo trước", tone: "ok" },
  visa_required: { label: "Cần visa", tone: "warn" },
  conditional: { label: "Phụ thuộc điều kiện", tone: "info" },
  entry_restricted: { label: "Hạn chế nhập cảnh", tone: "danger" },
  conflict: { label: "Nguồn mâu thuẫn — đang chờ duyệt", tone: "danger" },
  no_structured_rule: { label: "Chưa có dữ liệu có cấu trúc", tone: "neutral" },
};

export const REVIEW_STATUSES: Readonly<Record<ReviewStatus, ToneLabel & { description: string }>> = {
  cross_verified: {
    label: "Đã đối chiếu chéo",
    tone: "ok",
    description: "Khớp với từ hai nguồn độc lập trở lên, trong đó có nguồn chính thức.",
  },
  verified: {
    label: "Đã xác minh",
    tone: "ok",
    description: "Đã được người duyệt đối chiếu với nguồn chính thức.",
  },
  official_outdated_risk: {
    label: "Có thể đã cũ",
    tone: "warn",
    description: "Nguồn chưa được kiểm tra lại đúng hạn hoặc tạm thời không truy cập được.",
  },
  unverified: {
    label: "Chưa xác minh",
    tone: "neutral",
    description:
      "Dữ liệu đã được cấu trúc nhưng chưa được người duyệt đối chiếu. Hãy kiểm tra nguồn chính thức trước khi dùng.",
  },
  conflict: {
    label: "Nguồn mâu thuẫn",
    tone: "danger",
    description: "Các nguồn đang cho thông tin khác nhau. Đang chờ người duyệt; Korvane không tự chọn.",
  },
};

export const TIERS: Readonly<Record<SourceTier, string>> = {
  A: "Cơ quan nhà nước (quyết định)",
  B: "Đơn vị được ủy quyền (VAC/nhà cung cấp chính thức)",
  C: "Dữ liệu tuân thủ / hãng bay",
  D: "Cơ quan du lịch / khuyến cáo",
  E: "Cộng đồng (chỉ mẹo, không quyết định)",
};

export const VISA_KINDS: Readonly<Record<VisaKind, string>> = {
  visa_free: "Miễn visa",
  visa_on_arrival: "Visa tại cửa khẩu (VOA)",
  evisa: "Visa điện tử (eVisa)",
  eta: "Cấp phép du lịch điện tử (ETA)",
  travel_authorization: "Giấy phép nhập cảnh trực tuyến",
  sticker_visa: "Visa dán (nộp hồ sơ)",
  transit_visa: "Visa quá cảnh",
  airside_transit_visa: "Visa quá cảnh khu vực sân bay",
};

export const ENTRY_COUNTS: Readonly<Record<EntryCount, string>> = {
  single: "Một lần",
  double: "Hai lần",
  multiple: "Nhiều lần",
};

export const CHANNELS: Readonly<Record<Channel, string>> = {
  online: "Trực tuyến",
  embassy: "Đại sứ quán",
  consulate: "Tổng lãnh sự quán",
  vac: "Trung tâm tiếp nhận hồ sơ (VAC)",
  designated_agency: "Đại lý được chỉ định",
  on_arrival: "Tại cửa khẩu",
  airline: "Qua hãng hàng không",
  border: "Tại biên giới",
};

export const DOCUMENT_LEVELS: Readonly<Record<DocumentLevel, ToneLabel>> = {
  required: { label: "Bắt buộc", tone: "warn" },
  conditional: { label: "Có điều kiện", tone: "info" },
  recommended: { label: "Nên có", tone: "neutral" },
};

export const CUSTOMS_STATUSES: Readonly<Record<CustomsStatus, ToneLabel>> = {
  prohibited: { label: "Cấm", tone: "danger" },
  permit_required: { label: "Cần giấy phép", tone: "warn" },
  declare: { label: "Phải khai báo", tone: "warn" },
  limit: { label: "Có giới hạn", tone: "info" },
  allowed: { label: "Được phép", tone: "ok" },
};

export const CUSTOMS_ITEMS: Readonly<Record<string, string>> = {
  cash_currency: "Tiền mặt / ngoại tệ",
  alcohol: "Rượu bia",
  tobacco_cigarettes: "Thuốc lá điếu",
  e_cigarette_vape: "Thuốc lá điện tử / vape",
  heated_tobacco: "Thuốc lá nung nóng (IQOS…)",
  fresh_fruit_vegetables: "Trái cây, rau tươi",
  meat_products: "Thịt và sản phẩm từ thịt",
  dairy_eggs: "Sữa, trứng",
  plants_seeds: "Cây, hạt giống, đất",
  dried_food_snacks: "Đồ khô, bánh kẹo đóng gói",
  chewing_gum: "Kẹo cao su",
  drone: "Flycam / drone",
  knives_weapons: "Dao, vũ khí, bình xịt",
  gold_jewelry: "Vàng, trang sức giá trị",
  cultural_artifacts: "Cổ vật, hiện vật văn hóa",
  prescription_medicine: "Thuốc kê đơn (thông thường)",
  pseudoephedrine: "Thuốc cảm có pseudoephedrine",
  codeine: "Thuốc ho có codeine",
  adhd_stimulant: "Thuốc ADHD (methylphenidate, amphetamine)",
  sleeping_pills_benzodiazepine: "Thuốc ngủ / an thần (benzodiazepine)",
  strong_painkiller_opioid: "Thuốc giảm đau mạnh (opioid)",
  cbd_cannabis: "CBD / cần sa",
  injectable_medicine: "Thuốc tiêm / insulin, kim tiêm",
  personal_goods_value: "Hàng mua ở nước ngoài (tổng trị giá)",
};

export const TRANSIT_OUTCOMES: Readonly<Record<TransitOutcome, ToneLabel>> = {
  no_visa_needed: { label: "Không cần visa", tone: "ok" },
  visa_needed: { label: "Cần visa", tone: "danger" },
  conditional: { label: "Tùy điều kiện", tone: "warn" },
  conflict: { label: "Nguồn mâu thuẫn", tone: "danger" },
  no_structured_rule: { label: "Chưa có dữ liệu", tone: "neutral" },
  needs_info: { label: "Cần thêm thông tin", tone: "info" },
  unknown_airport: { label: "Sân bay chưa có dữ liệu", tone: "neutral" },
};

export const MILESTONE_KINDS: Readonly<Record<MilestoneKind, ToneLabel>> = {
  official_deadline: { label: "Hạn chính thức", tone: "danger" },
  official_window: { label: "Mốc chính thức", tone: "warn" },
  recommended: { label: "Khuyến nghị", tone: "brand" },
  tip: { label: "Gợi ý", tone: "neutral" },
};

/** A label from a table, or the value itself when the table does not know it (newer data). */
export function labelOf<K extends string>(table: Readonly<Record<K, string>>, value: string | null | undefined): string {
  if (!value) return "";
  return Object.prototype.hasOwnProperty.call(table, value) ? table[value as K] : value;
}

/** Like labelOf for tables with tones; an unknown value gets the neutral tone. */
export function toneLabelOf<K extends string>(table: Readonly<Record<K, ToneLabel>>, value: string): ToneLabel {
  return Object.prototype.hasOwnProperty.call(table, value) ? table[value as K] : { label: value, tone: "neutral" };
}
