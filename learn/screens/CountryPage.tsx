// One destination as a reference guide: the entry verdict and documents for the default traveller
// (an ordinary Vietnamese passport, resident in Vietnam, travelling independently for tourism, no
// dates, so the rules in force today), then the guide content of the country's adapter.
import type { ComponentChildren } from "preact";
import { useId } from "preact/hooks";
import { AssessmentDetails, ChecklistView, VerdictCard } from "../../engine/screens";
import type { Rule, SourceRecord, TripAssessment } from "../../engine/screens/types";
import { LINK_FAILURE } from "../../shell/frame/externalLinks";
import { formatDate } from "../../shell/lib/dates";
import { openExternal, showMessage } from "../../shell/lib/hostBridge";
import { formatMoney } from "../../shell/lib/money";
import { call } from "../../shell/rpc";
import { Badge, Card, Notice, PageFrame, Spinner, useLinks } from "../../shell/ui";
import { ClimateChart } from "../../trips/screens/ClimateChart";
import {
  knownCode,
  labelIn,
  readVocabulary,
  rememberCodes,
  useRulesData,
  type Adapter,
  type City,
  type Place,
  type Vocabulary,
} from "./reference";
import "./reference.css";

interface CountryData {
  adapter: Adapter;
  trip: TripAssessment;
  vocabulary: Vocabulary;
}

function assessDefaultTraveller(iso3: string): Promise<TripAssessment> {
  const profile = { passport_country: "VNM", residence_country: "VNM", destination_country: iso3, trip_style: "independent" };
  return call<TripAssessment>("assessTrip", { profile });
}

/** The page's data, or null for a slug that names no destination of the active set. */
async function readCountry(slug: string): Promise<CountryData | null> {
  const guess = knownCode(slug);
  const [adapter, vocabulary, early] = await Promise.all([
    call<Adapter | null>("getAdapterBySlug", { slug }),
    readVocabulary(),
    guess ? assessDefaultTraveller(guess) : undefined,
  ]);
  if (!adapter) return null;
  const iso3 = adapter.country.iso3;
  rememberCodes([{ slug, iso3 }]);
  const trip = early && guess === iso3 ? early : await assessDefaultTraveller(iso3);
  return { adapter, trip, vocabulary };
}

export function CountryPage({ slug }: { slug: string }) {
  const page = useRulesData(() => readCountry(slug), slug);
  if (page.state === "loading") return <Spinner />;
  if (page.state === "failed") return <Notice kind="danger">{page.message}</Notice>;
  if (page.value === null) return <p class="reference-missing">Không tìm thấy quốc gia.</p>;
  return <CountryView data={page.value} />;
}

function CountryView({ data }: { data: CountryData }) {
  const { link: Link } = useLinks();
  const { adapter, trip, vocabulary } = data;
  const { country, travel_knowledge: guide } = adapter;
  const destination = trip.destinations[0];
  return (
    <PageFrame
      eyebrow={
        <Link href="/countries" class="reference-back">
          ← Quốc gia
        </Link>
      }
      title={`${country.flag} ${country.name_vi}`}
      description={guide.tagline_vi}
    >
      <div class="country-page">
        <p class="country-overview">{guide.overview_vi}</p>
        {adapter.meta.coverage_level === "basic" && (
          <Notice kind="info">
            {`Hướng dẫn cơ bản: thông tin nhập cảnh thiết yếu, cập nhật đến ${formatDate(adapter.meta.compiled_at)}.`}
          </Notice>
        )}
        {destination && <VerdictCard destination={destination} />}
        {destination && <AssessmentDetails destination={destination} />}
        <PageSection title="Giấy tờ">
          <ChecklistView items={trip.checklist} />
        </PageSection>
        <PageSection title="Thời tiết">
          <Card class="reference-card">
            <ClimateChart climate={guide.climate_by_month} bestMonths={guide.best_time.months} />
            {guide.climate_summary_vi && <p>{guide.climate_summary_vi}</p>}
            <p>{guide.best_time.summary_vi}</p>
          </Card>
        </PageSection>
        <PageSection title="Hải quan & thuốc">
          <CustomsList rules={[...adapter.customs, ...adapter.medicines]} vocabulary={vocabulary} />
        </PageSection>
        <PageSection title="Thành phố & điểm đến">
          <CityList cities={guide.cities ?? []} places={guide.places ?? []} />
        </PageSection>
        <PageSection title="Luật & phong tục">
          <ul class="reference-list">
            {(adapter.local_laws ?? []).map((law) => (
              <li key={law.id}>
                <strong>{law.title_vi}</strong> — {law.detail_vi}
              </li>
            ))}
          </ul>
        </PageSection>
        <PageSection title="Nguồn chính thức">
          <SourceButtons sources={adapter.source_registry} vocabulary={vocabulary} />
        </PageSection>
      </div>
    </PageFrame>
  );
}

function PageSection({ title, children }: { title: string; children?: ComponentChildren }) {
  const headingId = useId();
  return (
    <section class="reference-section" aria-labelledby={headingId}>
      <h2 id={headingId} class="reference-section-title">
        {title}
      </h2>
      {children}
    </section>
  );
}

/** Every customs and medicine rule as written, not only those of today or this traveller: the
 *  page is a guide to what the destination regulates. */
function CustomsList({ rules, vocabulary }: { rules: readonly Rule[]; vocabulary: Vocabulary }) {
  return (
    <ul class="reference-list customs-list">
      {rules.map((rule) => {
        const customs = rule.customs;
        const status = vocabulary.customs_statuses.find((s) => s.value === customs?.status);
        return (
          <li key={`${rule.rule_id}:${rule.version}`} class="customs-row">
            <div class="customs-row-head">
              <strong>{customs ? labelIn(vocabulary.customs_items, customs.item_key) : rule.title_vi}</strong>
              {status && <Badge tone={status.tone}>{status.label_vi}</Badge>}
            </div>
            <p>{customs?.limit_vi || customs?.notes_vi || rule.summary_vi}</p>
          </li>
        );
      })}
    </ul>
  );
}

function CityList({ cities, places }: { cities: readonly City[]; places: readonly Place[] }) {
  return (
    <div class="city-grid">
      {cities.map((city) => (
        <Card key={city.id} as="article" class="city-card">
          <div class="city-head">
            <h3 class="city-name">{city.name}</h3>
            <Badge tone="brand">{`${city.days_suggested} ngày`}</Badge>
          </div>
          <p class="city-summary">{city.summary_vi}</p>
          <ul class="reference-list place-list">
            {places
              .filter((place) => place.city_id === city.id)
              .map((place) => (
                <li key={place.id}>
                  <strong>{place.name}</strong>
                  {place.est_cost && ` · ~${formatMoney(place.est_cost.amount, place.est_cost.currency)}`}
                  {` — ${place.summary_vi}`}
                </li>
              ))}
          </ul>
        </Card>
      ))}
    </div>
  );
}

function SourceButtons({ sources, vocabulary }: { sources: readonly SourceRecord[]; vocabulary: Vocabulary }) {
  return (
    <div class="source-buttons">
      {sources.map((source) => (
        <button
          key={source.id}
          type="button"
          class="source-button"
          onClick={() => openExternal(source.url).catch(() => showMessage(LINK_FAILURE))}
        >
          <span class={`source-tier tier-${source.tier}`} title={labelIn(vocabulary.tiers, source.tier)}>
            {source.tier}
          </span>
          <span class="source-button-body">
            <span>
              <strong>{source.authority}</strong> — {source.name}
            </span>
            <span class="source-button-url">{source.url}</span>
          </span>
        </button>
      ))}
    </div>
  );
}
