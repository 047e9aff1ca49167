// Document kinds as the vault lists them: the label of each kind and whether it is sensitive.
// A kind this table does not know shows as it is stored and counts as not sensitive.

interface KindInfo {
  label: string;
  sensitive: boolean;
}

const KINDS: Readonly<Record<string, KindInfo>> = {
  passport: { label: "Hộ chiếu", sensitive: true },
  national_id: { label: "CCCD / thẻ căn cước", sensitive: true },
  visa: { label: "Visa / giấy phép nhập cảnh", sensitive: true },
  flight_ticket: { label: "Vé máy bay", sensitive: false },
  hotel_booking: { label: "Đặt phòng khách sạn", sensitive: false },
  insurance: { label: "Bảo hiểm du lịch", sensitive: true },
  bank_statement: { label: "Sao kê / xác nhận số dư", sensitive: true },
  employment_letter: { label: "Xác nhận công việc / đơn nghỉ phép", sensitive: true },
  photo: { label: "Ảnh thẻ", sensitive: false },
  itinerary: { label: "Lịch trình", sensitive: false },
  other: { label: "Khác", sensitive: false },
};

export function kindLabel(kind: string): string {
  return KINDS[kind]?.label ?? kind;
}

export function isSensitiveKind(kind: string): boolean {
  return KINDS[kind]?.sensitive ?? false;
}
