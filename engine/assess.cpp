#include "engine/assess.h"

#include <unordered_map>

#include "base/countries.h"
#include "engine/checklist.h"
#include "engine/verdict.h"

namespace korvane::engine {
namespace {

namespace r = rules;

std::vector<std::string> tripDestinations(const Profile& p) {
  std::vector<std::string> out = {p.destination_country};
  for (const auto& iso3 : p.additional_destinations)
    if (iso3 != p.destination_country) out.push_back(iso3);
  return out;
}

bool covers(const r::Adapter& adapter, const std::string& passport) {
  const auto& list = adapter.meta.coverage_passports;
  return std::find(list.begin(), list.end(), passport) != list.end();
}

DestinationAssessment assessOne(const std::string& iso3, const r::RuleStore& store,
                                const Context& context) {
  const Profile& p = context.profile;
  if (iso3 == p.passport_country) {
    DestinationAssessment d = noAdapterAssessment(iso3);
    d.overall = Verdict::kVisaFree;
    d.headline_vi = "Bạn là công dân nước này — không cần visa.";
    d.warnings.clear();
    return d;
  }
  const r::Adapter* adapter = store.getAdapter(iso3);
  if (!adapter) return noAdapterAssessment(iso3);
  DestinationAssessment d = assessDestination(*adapter, context);
  if (!covers(*adapter, p.passport_country) && d.overall == Verdict::kNoStructuredRule)
    d.headline_vi = "Chưa có quy tắc có cấu trúc cho hộ chiếu " +
                    countryNameVi(p.passport_country) + " vào " + adapter->country.name_vi;
  return d;
}

class ProvenanceIndex {
 public:
  void add(const Provenance& p) {
    auto [at, fresh] = position_.try_emplace(p.rule_id, index_.size());
    if (fresh)
      index_.emplace_back(p.rule_id, p);
    else
      index_[at->second].second = p;
  }
  void add(const std::optional<Provenance>& p) {
    if (p) add(*p);
  }
  template <class Items>
  void addAll(const Items& items) {
    for (const auto& item : items) add(item.provenance);
  }
  std::vector<std::pair<std::string, Provenance>> take() { return std::move(index_); }

 private:
  std::vector<std::pair<std::string, Provenance>> index_;
  std::unordered_map<std::string, std::size_t> position_;
};

std::vector<std::pair<std::string, Provenance>> provenanceIndex(const TripAssessment& trip) {
  ProvenanceIndex index;
  for (const auto& d : trip.destinations) {
    index.add(d.visa.provenance);
    index.addAll(d.visa.conditional_alternatives);
    index.addAll(d.visa.conflicting);
    for (const auto& route : d.routes) {
      index.add(route.provenance);
      index.addAll(route.fees);
    }
    index.add(d.passport.resolution.provenance);
    index.addAll(d.arrival_cards);
    index.addAll(d.health);
    index.addAll(d.restrictions);
    index.addAll(d.documents);
    index.addAll(d.customs_highlights);
  }
  if (trip.transit)
    for (const auto& stop : trip.transit->stops) {
      index.add(stop.resolution.provenance);
      index.addAll(stop.resolution.conditional_alternatives);
    }
  return index.take();
}

}  // namespace

TripAssessment assessTrip(const Profile& profile, const r::RuleStore& store, Instant now) {
  const std::string today = isoOf(now);
  const Context context{profile, profile.travel_date.value_or(today), now,
                        [&store](std::string_view id) { return store.getSource(id); }};
  TripAssessment trip;
  trip.engine_version = kEngineVersion;
  trip.evaluated_for_date = context.date;
  trip.evaluated_at = timestampOf(now);
  trip.date_basis = profile.travel_date ? "travel_date" : "today";
  for (const auto& iso3 : tripDestinations(profile))
    trip.destinations.push_back(assessOne(iso3, store, context));

  trip.transit = assessTransit(context, store);

  std::vector<Question> questions;
  if (!profile.travel_date) {
    trip.warnings.push_back(
        {"no_travel_date", Severity::kInfo,
         "Chưa có ngày đi — kết quả dựa trên quy định đang áp dụng hôm nay. Thêm "
         "ngày đi để kiểm tra theo đúng quy định có hiệu lực vào ngày đó.",
         std::nullopt});
    questions.push_back({"travel_date", "travel_date", "Bạn dự định khởi hành ngày nào?", {}});
  }
  if (trip.transit && trip.transit->needs_attention)
    trip.warnings.push_back(
        {"transit_attention",
         trip.transit->any_visa_needed ? Severity::kCritical : Severity::kWarning,
         "Hành trình quá cảnh cần chú ý — xem chi tiết từng điểm nối chuyến.", std::nullopt});
  for (const auto& d : trip.destinations)
    questions.insert(questions.end(), d.questions.begin(), d.questions.end());
  if (trip.transit)
    for (const auto& stop : trip.transit->stops)
      questions.insert(questions.end(), stop.questions.begin(), stop.questions.end());
  trip.questions = mergeQuestions(questions);
  trip.provenance_index = provenanceIndex(trip);
  trip.checklist = buildChecklist(trip, profile);
  return trip;
}

Result<TripAssessment> assessTrip(const Json& profile_input, const r::RuleStore& store,
                                  std::optional<Instant> now) {
  auto profile = validateProfile(profile_input);
  if (!profile) return profile.error();
  return assessTrip(*profile, store, now.value_or(nowInstant()));
}

}  // namespace korvane::engine
