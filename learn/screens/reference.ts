// The country and rule pages' data: what the core answers for them, and one loader that reads
// again whenever a data pack replaces the active rules, so a page never shows rules that are gone.
import { useEffect, useState } from "preact/hooks";
import type { Provenance, Rule, SourceRecord, Verdict } from "../../engine/screens/types";
import type { Money } from "../../shell/lib/money";
import type { ClimateMonth } from "../../trips/screens/plannerLogic";
import { call, onEvent } from "../../shell/rpc";
import type { Tone } from "../../shell/ui/tones";

export type Loaded<T> = { state: "loading" } | { state: "ready"; value: T } | { state: "failed"; message: string };

/** The value of `load`, read on mount, when `key` changes and on every "rules" event. While a
 *  re-read runs the previous value stays; only the latest read is ever shown. */
export function useRulesData<T>(load: () => Promise<T>, key: string): Loaded<T> {
  const [result, setResult] = useState<Loaded<T>>({ state: "loading" });
  useEffect(() => {
    let run = 0;
    let live = true;
    const read = () => {
      const mine = ++run;
      load().then(
        (value) => live && mine === run && setResult({ state: "ready", value }),
        (error: unknown) =>
          live &&
          mine === run &&
          setResult({ state: "failed", message: error instanceof Error ? error.message : String(error) }),
      );
    };
    setResult({ state: "loading" });
    read();
    const unsubscribe = onEvent((event) => event.event === "rules" && read());
    return () => {
      live = false;
      unsubscribe();
    };
    // `key` stands for whatever `load` reads; the function is new on every render.
  }, [key]);
  return result;
}

// ---- vocabulary: fixed for the life of the program, read once ----

interface Labelled {
  value: string;
  label_vi: string;
}

export interface Vocabulary {
  regions: Labelled[];
  tiers: Labelled[];
  customs_items: Labelled[];
  customs_statuses: (Labelled & { tone: Tone })[];
}

let vocabulary: Promise<Vocabulary> | undefined;

export function readVocabulary(): Promise<Vocabulary> {
  vocabulary ??= call<Vocabulary>("vocabulary").catch((error: unknown) => {
    vocabulary = undefined; // a failed read is tried again next time
    throw error;
  });
  return vocabulary;
}

/** The label of `value` in a vocabulary list, or the value itself (data newer than the program). */
export function labelIn(list: readonly Labelled[], value: string): string {
  return list.find((entry) => entry.value === value)?.label_vi ?? value;
}

// ---- country list ----

// Destination codes by slug, as last listed. A country page opened from the list can then assess
// the trip while its adapter is read, instead of after; the adapter read confirms the guess.
const knownCodes = new Map<string, string>();

export function rememberCodes(cards: readonly { slug: string; iso3: string }[]): void {
  for (const card of cards) knownCodes.set(card.slug, card.iso3);
}

export function knownCode(slug: string): string | undefined {
  return knownCodes.get(slug);
}

export interface CountryCard {
  iso3: string;
  slug: string;
  name_vi: string;
  flag: string;
  region: string;
  coverage_level: string;
  overall: { verdict: Verdict; label_vi: string; tone: Tone };
}

// ---- country page: the adapter members the page shows ----

export interface City {
  id: string;
  name: string;
  summary_vi: string;
  days_suggested: number;
}

export interface Place {
  id: string;
  name: string;
  city_id: string | null;
  summary_vi: string;
  est_cost?: Money | null;
}

export interface LocalLaw {
  id: string;
  title_vi: string;
  detail_vi: string;
}

export interface Adapter {
  meta: { compiled_at: string; coverage_level: string };
  country: { iso3: string; slug: string; name_vi: string; flag: string; region: string };
  source_registry: SourceRecord[];
  customs: Rule[];
  medicines: Rule[];
  local_laws?: LocalLaw[];
  travel_knowledge: {
    tagline_vi: string;
    overview_vi: string;
    best_time: { months: number[]; summary_vi: string };
    climate_by_month: ClimateMonth[];
    climate_summary_vi?: string;
    cities?: City[];
    places?: Place[];
  };
}

// ---- rule page ----

export type VersionStatus = "in_force" | "upcoming" | "expired";

export interface RuleVersion {
  rule: Rule;
  status: VersionStatus;
  provenance: Provenance;
}

export interface RuleHistory {
  rule: Rule;
  versions: RuleVersion[];
}

export const VERSION_STATUSES: Readonly<Record<VersionStatus, { label: string; tone: Tone }>> = {
  in_force: { label: "Đang hiệu lực", tone: "ok" },
  upcoming: { label: "Sắp hiệu lực", tone: "info" },
  expired: { label: "Hết hiệu lực", tone: "neutral" },
};
