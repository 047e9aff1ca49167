#include "engine/reference.h"

#include "engine/assess.h"
#include "engine/provenance.h"
#include "engine/resolve.h"
#include "rules/adapter_json.h"
#include "rules/rpc.h"

namespace korvane::engine {
namespace r = korvane::rules;

Profile defaultTraveller(std::string iso3) {
  Profile profile;
  profile.passport_country = "VNM";
  profile.residence_country = "VNM";
  profile.destination_country = std::move(iso3);
  profile.trip_style = r::TripStyle::kIndependent;
  return profile;
}

Json countryCards(const r::RuleStore& store, Instant now) {
  Json cards = Json::array();
  for (const r::Adapter& adapter : store.listAdapters()) {
    Json card = r::adapterListItem(adapter);
    TripAssessment trip = assessTrip(defaultTraveller(adapter.country.iso3), store, now);
    Verdict verdict = trip.destinations.empty() ? Verdict::kNoStructuredRule
                                                : trip.destinations.front().overall;
    card["overall"] = Json{{"verdict", toText(verdict)},
                           {"label_vi", verdictLabelVi(verdict)},
                           {"tone", verdictTone(verdict)}};
    cards.push_back(std::move(card));
  }
  return cards;
}

std::string_view ruleVersionStatus(const r::Rule& rule, std::string_view today) {
  // ISO dates compare as text.
  if (rule.valid_from > today) return "upcoming";
  if (!rule.valid_until || today <= *rule.valid_until) return "in_force";
  return "expired";
}

std::optional<Json> ruleHistoryAnswer(const r::RuleStore& store, std::string_view rule_id,
                                      Instant now) {
  const r::Rule* rule = store.getRule(rule_id);
  if (!rule) return std::nullopt;
  RuleList all;
  if (const r::Adapter* adapter = store.getAdapter(rule->destination_country))
    all = r::allRules(*adapter);
  else
    all = {rule};
  const std::string today = todayIso(now);
  const r::SourceLookup sources{&store};
  SourceFinder finder = [&sources](std::string_view id) { return sources.get(id); };
  Json versions = Json::array();
  for (const r::Rule* version : ruleHistory(*rule, all)) {
    versions.push_back(Json{{"rule", r::toJson(*version)},
                            {"status", ruleVersionStatus(*version, today)},
                            {"provenance", toJson(buildProvenance(*version, finder, now))}});
  }
  return Json{{"rule", r::toJson(*rule)}, {"versions", std::move(versions)}};
}

}  // namespace korvane::engine
