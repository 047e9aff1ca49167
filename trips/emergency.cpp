/*
 * Parses and validates the bundled emergency guides document, then builds the emergency screen
 * from it, the rule store's country data and a trip's stored emergency details. emergencyGuides
 * parses once and caches either the guides or an error whose message starts with a Vietnamese
 * notice. emergencyScreen picks the followed trip (the one under way today, otherwise the first)
 * and decides which countries to show. It then builds the wallet card's starting values and a
 * panel of country cards, the hotline, the insurance and contact lines, and the guides.
 */
#include "trips/emergency.h"

#include <set>

#include "rules/structure.h"
#include "rules/validate_command.h"
#include "rules/validator.h"

namespace korvane::trips {
namespace {

namespace r = rules;
using r::detail::IssueSink;
using r::detail::ObjectReader;
using r::detail::PathNode;

// Shown only when there is neither an explicit choice nor any trip.
constexpr const char* kDefaultDestination = "JPN";
const std::string kGuidesUnavailableVi =
    "Không đọc được hướng dẫn khẩn cấp đi kèm chương trình (dữ liệu bị lỗi). Khi cần, gọi Tổng đài "
    "bảo hộ công dân Việt Nam +84 981 84 84 84.\n";

// A guide needs a slug id, a non-empty Vietnamese title, and at least one non-empty step.
void readGuide(ObjectReader& reader, EmergencyGuide& out) {
  reader.required("id", out.id, r::detail::kKeySlug);
  reader.required("title_vi", out.title_vi, r::detail::Text{1});
  reader.required("steps_vi", out.steps_vi, r::detail::listOf(r::detail::Text{1}, 1));
}

void readHotline(ObjectReader& reader, EmergencyGuides& out) {
  reader.required("name_vi", out.hotline_name_vi, r::detail::Text{1});
  reader.required("number", out.hotline, r::detail::Text{1});
  // At least one source id, each one checked against the registry later by checkSet.
  reader.required("source_ids", out.hotline_source_ids, r::detail::listOf(r::detail::kSourceId, 1));
  reader.required("review_status", out.hotline_review_status, r::detail::Text{1});
}

void readDocument(ObjectReader& reader, EmergencyGuides& out) {
  // schema_version is checked by hand because only the exact string "1.0" is accepted. Both
  // failures are reported at the same path.
  PathNode at{&reader.path(), "schema_version"};
  const Json* version = reader.find("schema_version");
  if (!version)
    reader.sink().add(&at, "Required");
  else if (!version->is_string() || version->get_ref<const std::string&>() != "1.0")
    reader.sink().add(&at, "schema_version must be \"1.0\"");
  reader.required("compiled_at", out.compiled_at, r::detail::kDate);
  reader.required("source_registry", out.source_registry,
                  r::detail::listOf(r::detail::Record<r::SourceRecord>{r::detail::readSource}, 1));
  const Json* hotline = reader.find("hotline");
  PathNode hotline_at{&reader.path(), "hotline"};
  // A missing hotline is reported and reading continues to the guides, so one run collects every
  // issue.
  if (!hotline) {
    reader.sink().add(&hotline_at, "Required");
  } else {
    ObjectReader hotline_reader(*hotline, hotline_at, reader.sink());
    // Hotline fields are read only when its own reader accepted the value.
    if (hotline_reader.ok()) readHotline(hotline_reader, out);
  }
  reader.required("guides", out.guides,
                  r::detail::listOf(r::detail::Record<EmergencyGuide>{readGuide}, 1));
}

// What the records cannot check alone: unique guide ids and hotline sources in the registry.
void checkSet(const EmergencyGuides& guides, std::vector<r::Issue>& issues) {
  // The string_views point into the guides, which outlive both sets. A repeated id is reported at
  // its later index: ids a, b, a give guides.2.id.
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < guides.guides.size(); ++i)
    if (!ids.insert(guides.guides[i].id).second)
      issues.push_back({"guides." + std::to_string(i) + ".id", "Duplicate guide id"});
  std::set<std::string_view> sources;
  for (const r::SourceRecord& source : guides.source_registry) sources.insert(source.id);
  // Each hotline source missing from the registry is reported on its own.
  for (const std::string& id : guides.hotline_source_ids)
    if (!sources.contains(id)) issues.push_back({"hotline.source_ids", "Unknown source " + id});
}

// A member of a stored record as text; anything else counts as empty.
std::string textOf(const Json& object, const char* name) {
  if (!object.is_object()) return {};
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// Empty or whitespace-only text counts as blank.
bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

Json tile(const char* label_vi, const std::string& number) {
  return Json{{"label_vi", label_vi}, {"number", number}};
}

Json missionJson(const r::Mission& mission) {
  Json out{{"name_vi", mission.name_vi},
           {"city", mission.city},
           {"address", mission.address},
           {"phone", mission.phone}};
  // An absent or whitespace-only emergency phone leaves the key out.
  if (mission.emergency_phone && !blank(*mission.emergency_phone))
    out["emergency_phone"] = *mission.emergency_phone;
  return out;
}

Json countryCard(const r::Country& country) {
  const r::EmergencyNumbers& numbers = country.emergency_numbers;
  Json missions = Json::array();
  for (const r::Mission& mission : country.vn_missions) missions.push_back(missionJson(mission));
  return Json{
      {"iso3", country.iso3},
      {"flag", country.flag},
      {"name_vi", country.name_vi},
      {"tiles", Json::array({tile("Cảnh sát", numbers.police), tile("Cấp cứu", numbers.ambulance),
                             tile("Cứu hỏa", numbers.fire)})},
      {"missions", std::move(missions)}};
}

// "Bảo hiểm <insurer>: <hotline> · HĐ <policy ref>"; a missing insurer or hotline leaves out its
// part rather than printing a dangling separator.
std::optional<std::string> insuranceLine(const Json& emergency) {
  std::string insurer = textOf(emergency, "insurer");
  std::string hotline = textOf(emergency, "insurance_hotline");
  // With neither insurer nor hotline there is no line, even if a policy ref is stored. Insurer "X"
  // alone gives "Bảo hiểm X"; hotline "123" alone gives "Bảo hiểm: 123".
  if (blank(insurer) && blank(hotline)) return std::nullopt;
  std::string line = "Bảo hiểm";
  if (!blank(insurer)) line += " " + insurer;
  if (!blank(hotline)) line += ": " + hotline;
  std::string policy = textOf(emergency, "policy_ref");
  if (!blank(policy)) line += " · HĐ " + policy;
  return line;
}

Json contactLines(const Json& emergency) {
  Json lines = Json::array();
  if (!emergency.is_object() || !emergency.contains("contacts") ||
      !emergency["contacts"].is_array())
    return lines;
  for (const Json& contact : emergency["contacts"]) {
    std::string name = textOf(contact, "name");
    std::string phone = textOf(contact, "phone");
    // A contact with only one of name and phone is kept with the other side empty, so a phone of
    // "123" with no name prints ": 123".
    if (blank(name) && blank(phone)) continue;
    lines.push_back(name + ": " + phone);
  }
  return lines;
}

Json guidesJson(const EmergencyGuides& guides) {
  Json out = Json::array();
  for (const EmergencyGuide& guide : guides.guides)
    out.push_back(
        Json{{"id", guide.id}, {"title_vi", guide.title_vi}, {"steps_vi", guide.steps_vi}});
  return out;
}

std::vector<std::string> destinationsOf(const Json& trip) {
  std::vector<std::string> codes;
  // Non-string destination codes are skipped.
  if (!trip.contains("destinations") || !trip["destinations"].is_array()) return codes;
  for (const Json& code : trip["destinations"])
    if (code.is_string()) codes.push_back(code.get<std::string>());
  return codes;
}

// The wallet card's starting values from a trip: its insurer and first contact.
Json cardInitial(const Json& emergency) {
  Json initial = Json::object();
  auto copy = [&initial](const char* to, const std::string& value) {
    if (!blank(value)) initial[to] = value;
  };
  // Only non-blank values are copied, so a blank field is absent from the card rather than empty.
  for (const char* name : {"insurer", "insurance_hotline", "policy_ref"})
    copy(name, textOf(emergency, name));
  if (emergency.is_object() && emergency.contains("contacts") && emergency["contacts"].is_array() &&
      !emergency["contacts"].empty()) {
    const Json& first = emergency["contacts"][0];
    copy("contact_name", textOf(first, "name"));
    copy("contact_phone", textOf(first, "phone"));
  }
  return initial;
}

}  // namespace

Result<EmergencyGuides> parseEmergencyGuides(std::string_view text) {
  std::vector<r::Issue> issues;
  EmergencyGuides guides;
  // Text that does not parse gives a single issue at the empty path.
  auto document = r::parseAdapterText(text);
  if (!document) {
    issues.push_back({"", document.error().message});
  } else {
    IssueSink sink;
    PathNode root{};
    ObjectReader reader(*document, root, sink);
    if (reader.ok()) readDocument(reader, guides);
    issues = sink.take();
    // A non-object root may leave the sink empty; this keeps the failure reported anyway.
    if (!reader.ok() && issues.empty()) issues.push_back({"", "Expected an object"});
    // The set checks run only when reading the records raised no issue.
    if (issues.empty()) checkSet(guides, issues);
  }
  if (issues.empty()) return guides;
  std::string detail = "Emergency guides are invalid:";
  // Every issue is joined one per line, with its path and message each flattened by oneLine.
  for (const r::Issue& issue : issues)
    detail += "\n  - " + r::oneLine(issue.path) + ": " + r::oneLine(issue.message);
  return makeError("emergency_guides_invalid", detail);
}

const Result<std::shared_ptr<const EmergencyGuides>>& emergencyGuides() {
  // A function-local static is initialised once, even under concurrent first calls. Every later
  // call returns the same result, whether guides or error.
  static const Result<std::shared_ptr<const EmergencyGuides>> guides =
      [&]() -> Result<std::shared_ptr<const EmergencyGuides>> {
    auto parsed = parseEmergencyGuides(kEmergencyGuidesDocument);
    // The screen shows this message: the traveller reads the first line, a data editor the rest.
    if (!parsed)
      return makeError(parsed.error().code, kGuidesUnavailableVi + parsed.error().message);
    return std::shared_ptr<const EmergencyGuides>(
        std::make_shared<EmergencyGuides>(std::move(parsed).value()));
  }();
  return guides;
}

std::optional<std::size_t> followedTrip(std::span<const Json> trips, std::string_view today) {
  for (std::size_t i = 0; i < trips.size(); ++i) {
    std::string depart = textOf(trips[i], "depart_date");
    std::string back = textOf(trips[i], "return_date");
    // ISO dates compare as text, and both ends are inclusive. A trip from 2026-10-01 to 2026-10-15
    // is followed on 2026-10-08. A trip missing either date never matches here.
    if (!depart.empty() && !back.empty() && depart <= today && today <= back) return i;
  }
  if (trips.empty()) return std::nullopt;
  // With no trip under way, the first trip is followed whatever its dates.
  return 0;
}

Json emergencyPanel(const r::RuleStore& store, std::span<const std::string> destinations,
                    const Json* emergency, const EmergencyGuides& guides) {
  Json cards = Json::array();
  // A code without an adapter in the store gives no card.
  for (const std::string& code : destinations)
    if (const r::Adapter* adapter = store.getAdapter(code))
      cards.push_back(countryCard(adapter->country));
  Json panel{{"cards", std::move(cards)},
             {"hotline",
              {{"name_vi", guides.hotline_name_vi},
               {"number", guides.hotline},
               {"source_ids", guides.hotline_source_ids},
               {"review_status", guides.hotline_review_status}}}};
  Json contacts = Json::array();
  // Insurance and contacts come only from emergency details that are an object, while
  // contact_lines is always present, possibly empty.
  if (emergency && emergency->is_object()) {
    if (auto line = insuranceLine(*emergency)) panel["insurance_line"] = *line;
    contacts = contactLines(*emergency);
  }
  panel["contact_lines"] = std::move(contacts);
  panel["guides"] = guidesJson(guides);
  return panel;
}

Json emergencyScreen(const r::RuleStore& store, std::span<const Json> trips,
                     const std::optional<std::string>& choice, std::string_view today,
                     const EmergencyGuides& guides) {
  std::optional<std::size_t> followed = followedTrip(trips, today);
  const Json* trip = followed ? &trips[*followed] : nullptr;
  std::vector<std::string> shown;
  if (choice)
    shown = {*choice};
  else if (trip)
    shown = destinationsOf(*trip);
  else
    shown = {kDefaultDestination};
  // An explicit choice shows the country alone, without the trip's personal details.
  const Json* emergency = nullptr;
  if (!choice && trip && trip->contains("emergency")) emergency = &(*trip)["emergency"];

  Json card = nullptr;
  // The card uses the first shown country. A followed trip with no destinations, or a code without
  // an adapter, gives a null card.
  if (!shown.empty())
    if (const r::Adapter* adapter = store.getAdapter(shown.front()))
      card = Json{{"iso3", shown.front()},
                  {"country_name", adapter->country.name_vi},
                  {"initial", emergency ? cardInitial(*emergency) : Json::object()}};
  Json followed_json = nullptr;
  if (trip) followed_json = Json{{"id", textOf(*trip, "id")}, {"title", textOf(*trip, "title")}};
  // picked is the first shown country, or null when none is shown.
  return Json{{"followed", std::move(followed_json)},
              {"destinations", shown},
              {"picked", shown.empty() ? Json(nullptr) : Json(shown.front())},
              {"card", std::move(card)},
              {"panel", emergencyPanel(store, shown, emergency, guides)}};
}

}  // namespace korvane::trips
