// The sidebar's navigation groups and the rule that highlights an entry.
import type { FunctionComponent } from "preact";
import {
  IconBook,
  IconGlobe,
  IconGrid,
  IconHome,
  IconLifeBuoy,
  IconLock,
  IconPassport,
  IconRefresh,
  IconSliders,
  IconSparkles,
  IconSuitcase,
  type IconProps,
} from "../ui/icons";

export interface NavEntry {
  path: string;
  label: string;
  /** Highlighted only on exactly this path; otherwise also on every path below it. */
  exact?: boolean;
  /** Shown only while the AI assistant is enabled. */
  advisor?: boolean;
  Icon: FunctionComponent<IconProps>;
}

export interface NavGroup {
  title: string;
  entries: NavEntry[];
}

export const NAV_GROUPS: readonly NavGroup[] = [
  {
    title: "Chuyến đi",
    entries: [
      { path: "/", label: "Tổng quan", exact: true, Icon: IconHome },
      { path: "/trips", label: "Chuyến đi", Icon: IconSuitcase },
    ],
  },
  {
    title: "Kiến thức offline",
    entries: [
      { path: "/tools/visa-checker", label: "Kiểm tra visa", Icon: IconPassport },
      { path: "/countries", label: "Điểm đến", Icon: IconGlobe },
      { path: "/learn", label: "Học", Icon: IconBook },
      { path: "/tools", label: "Công cụ", exact: true, Icon: IconGrid },
    ],
  },
  {
    title: "An toàn",
    entries: [
      { path: "/vault", label: "Kho bảo mật", Icon: IconLock },
      { path: "/emergency", label: "Khẩn cấp", Icon: IconLifeBuoy },
    ],
  },
  {
    title: "Hệ thống",
    entries: [
      { path: "/advisor", label: "Trợ lý AI", advisor: true, Icon: IconSparkles },
      { path: "/updates", label: "Cập nhật", Icon: IconRefresh },
      { path: "/settings", label: "Cài đặt & riêng tư", Icon: IconSliders },
    ],
  },
];

export function isHighlighted(entry: Pick<NavEntry, "path" | "exact">, path: string): boolean {
  if (entry.exact) return path === entry.path;
  return path === entry.path || path.startsWith(`${entry.path}/`);
}
