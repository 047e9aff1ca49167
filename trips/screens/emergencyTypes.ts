// The emergency panel and screen as the core sends them (emergencyPanel, emergencyScreen).
import type { WalletCardValues } from "../../documents/screens/WalletCard";

export interface EmergencyMission {
  name_vi: string;
  city: string;
  address: string;
  /** Shown as written: where no number is sourced it holds a sentence, never a number. */
  phone: string;
  emergency_phone?: string;
}

export interface EmergencyCountryCard {
  iso3: string;
  flag: string;
  name_vi: string;
  tiles: { label_vi: string; number: string }[];
  missions: EmergencyMission[];
}

export interface EmergencyGuide {
  id: string;
  title_vi: string;
  steps_vi: string[];
}

export interface EmergencyPanelData {
  cards: EmergencyCountryCard[];
  hotline: { name_vi: string; number: string };
  insurance_line?: string;
  contact_lines: string[];
  guides: EmergencyGuide[];
}

export interface EmergencyScreenData {
  followed: { id: string; title: string } | null;
  destinations: string[];
  picked: string | null;
  card: { iso3: string; country_name: string; initial: WalletCardValues } | null;
  panel: EmergencyPanelData;
}
