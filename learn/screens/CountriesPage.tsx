// The country list: one card per destination of the active rule data, in its list order, with the
// entry verdict for an ordinary Vietnamese passport holder travelling for tourism.
import { call } from "../../shell/rpc";
import { Badge, Notice, PageFrame, Spinner, useLinks } from "../../shell/ui";
import { labelIn, readVocabulary, rememberCodes, useRulesData, type CountryCard } from "./reference";
import "./reference.css";

interface ListData {
  cards: CountryCard[];
  regions: { value: string; label_vi: string }[];
}

async function readList(): Promise<ListData> {
  const [cards, vocabulary] = await Promise.all([call<CountryCard[]>("countryCards"), readVocabulary()]);
  rememberCodes(cards);
  return { cards, regions: vocabulary.regions };
}

export function CountriesPage() {
  const list = useRulesData(readList, "countries");
  return (
    <PageFrame title="Quốc gia & vùng lãnh thổ" description="Hướng dẫn đầy đủ cho từng điểm đến, có sẵn offline.">
      {list.state === "loading" && <Spinner />}
      {list.state === "failed" && <Notice kind="danger">{list.message}</Notice>}
      {list.state === "ready" && (
        <ul class="country-grid" aria-label="Điểm đến">
          {list.value.cards.map((card) => (
            <li key={card.iso3}>
              <CountryCardView card={card} region={labelIn(list.value.regions, card.region)} />
            </li>
          ))}
        </ul>
      )}
    </PageFrame>
  );
}

function CountryCardView({ card, region }: { card: CountryCard; region: string }) {
  const { link: Link, countryHref } = useLinks();
  return (
    <Link href={countryHref(card.slug)} class="country-card card" data-iso3={card.iso3}>
      <span class="country-card-flag flag" aria-hidden="true">
        {card.flag}
      </span>
      <span class="country-card-body">
        <span class="country-card-name">{card.name_vi}</span>
        <span class="country-card-region">
          {card.coverage_level === "basic" ? `${region} · Hướng dẫn cơ bản` : region}
        </span>
        <Badge tone={card.overall.tone}>{card.overall.label_vi}</Badge>
      </span>
    </Link>
  );
}
