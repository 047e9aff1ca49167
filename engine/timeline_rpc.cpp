#include "engine/timeline_rpc.h"

#include "engine/assess.h"

namespace korvane::engine {
namespace {

constexpr std::size_t kMaxMilestones = 10'000;

Error badParams(std::string message) {
  return makeError("bad_params", std::move(message));
}

Result<std::optional<Instant>> optionalNow(const Json& params) {
  if (!params.contains("now") || params["now"].is_null()) return std::optional<Instant>();
  if (params["now"].is_string())
    if (auto stamp = parseTimestamp(params["now"].get<std::string>()))
      return std::optional<Instant>(*stamp);
  return badParams("now must be a UTC time stamp");
}

Result<std::optional<int>> optionalDays(const Json& options, const char* name) {
  if (!options.contains(name) || options[name].is_null()) return std::optional<int>();
  const Json& value = options[name];
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
      value.get<std::int64_t>() > 3650)
    return badParams(std::string("options.") + name + " must be a whole number from 0 to 3650");
  return std::optional<int>(value.get<int>());
}

Result<TimelineOptions> timelineOptions(const Json& params) {
  if (!params.contains("options") || params["options"].is_null()) return TimelineOptions{};
  const Json& options = params["options"];
  if (!options.is_object()) return badParams("options must be an object");
  auto buffer = optionalDays(options, "buffer_days");
  if (!buffer) return buffer.error();
  auto prep = optionalDays(options, "prep_days");
  if (!prep) return prep.error();
  return TimelineOptions{*buffer, *prep};
}

const DestinationAssessment* pickDestination(const TripAssessment& trip, const Json& params) {
  if (trip.destinations.empty()) return nullptr;
  if (!params.contains("destination") || params["destination"].is_null())
    return &trip.destinations.front();
  if (!params["destination"].is_string()) return nullptr;
  const std::string iso3 = params["destination"].get<std::string>();
  for (const auto& d : trip.destinations)
    if (d.destination.iso3 == iso3) return &d;
  return nullptr;
}

Result<Json> buildTimelineMethod(const rules::ActiveSet& set, const Json& params) {
  if (!params.is_object() || !params.contains("profile")) return badParams("missing profile");
  auto now = optionalNow(params);
  if (!now) return now.error();
  auto options = timelineOptions(params);
  if (!options) return options.error();
  const Instant instant = now->value_or(nowInstant());
  // Held for the call: a data pack installed meanwhile cannot free the rules we point into.
  std::shared_ptr<const rules::RuleStore> store = set.store();
  auto trip = assessTrip(params["profile"], *store, instant);
  if (!trip) return trip.error();
  if (trip->date_basis != "travel_date") return badParams("profile has no travel_date");
  const DestinationAssessment* destination = pickDestination(*trip, params);
  if (!destination) return badParams("destination is not one of the trip's destinations");
  auto timeline =
      buildTimeline(*destination, trip->evaluated_for_date, todayIso(instant), *options);
  if (!timeline) return timeline.error();
  return toJson(*timeline);
}

Result<std::string> siteHost(const Json& options) {
  if (!options.contains("siteUrl") || options["siteUrl"].is_null())
    return std::string(kProductSiteHost);
  if (!options["siteUrl"].is_string()) return badParams("options.siteUrl must be text");
  const std::string url = options["siteUrl"].get<std::string>();
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return badParams("options.siteUrl must be an address");
  const auto rest = url.substr(scheme + 3);
  return rest.substr(0, rest.find_first_of("/:?#"));
}

Result<IcsOptions> icsOptions(const Json& params) {
  IcsOptions out;
  if (!params.contains("options") || params["options"].is_null()) return out;
  const Json& options = params["options"];
  if (!options.is_object()) return badParams("options must be an object");
  if (options.contains("includeTips") && !options["includeTips"].is_null()) {
    if (!options["includeTips"].is_boolean())
      return badParams("options.includeTips must be true or false");
    out.include_tips = options["includeTips"].get<bool>();
  }
  if (options.contains("stampISO") && !options["stampISO"].is_null()) {
    if (!options["stampISO"].is_string()) return badParams("options.stampISO must be a time stamp");
    out.stamp_iso = options["stampISO"].get<std::string>();
  }
  auto host = siteHost(options);
  if (!host) return host.error();
  out.site_host = *host;
  return out;
}

Result<CalendarEvent> eventFromJson(const Json& m) {
  if (!m.is_object()) return badParams("milestones must be objects");
  CalendarEvent event;
  for (auto [name, field] :
       {std::pair{"id", &event.id}, std::pair{"date", &event.date},
        std::pair{"title_vi", &event.title_vi}, std::pair{"detail_vi", &event.detail_vi}}) {
    auto text = requireString(m, name);
    if (!text) return badParams(std::string("milestone ") + name + " must be text");
    *field = *text;
  }
  auto kind = requireString(m, "kind");
  auto parsed = kind ? milestoneKindFromText(*kind) : std::nullopt;
  if (!parsed)
    return badParams(
        "milestone kind must be official_deadline, official_window, recommended or tip");
  event.kind = *parsed;
  if (!m.contains("provenance") || m["provenance"].is_null()) return event;
  const Json& provenance = m["provenance"];
  if (!provenance.is_object()) return badParams("milestone provenance must be an object");
  event.has_provenance = true;
  if (!provenance.contains("sources") || provenance["sources"].is_null()) return event;
  const Json& sources = provenance["sources"];
  if (!sources.is_array()) return badParams("provenance sources must be a list");
  for (const auto& source : sources) {
    auto url = requireString(source, "url");
    if (!url) return badParams("every provenance source needs a url");
    event.source_urls.push_back(*url);
  }
  return event;
}

Result<Json> timelineToIcsMethod(const Json& params) {
  if (!params.is_object() || !params.contains("timeline")) return badParams("missing timeline");
  auto title = requireString(params, "title");
  if (!title) return badParams("title must be text");
  auto options = icsOptions(params);
  if (!options) return options.error();
  auto events = calendarEventsFromJson(params["timeline"]);
  if (!events) return events.error();
  auto text = eventsToIcs(*events, *title, *options);
  if (!text) return text.error();
  return Json(*text);
}

}  // namespace

Result<std::vector<CalendarEvent>> calendarEventsFromJson(const Json& timeline) {
  if (!timeline.is_object() || !timeline.contains("milestones") ||
      !timeline["milestones"].is_array())
    return badParams("timeline.milestones must be a list");
  if (timeline["milestones"].size() > kMaxMilestones) return badParams("too many milestones");
  std::vector<CalendarEvent> events;
  for (const auto& m : timeline["milestones"]) {
    auto event = eventFromJson(m);
    if (!event) return event.error();
    events.push_back(std::move(*event));
  }
  return events;
}

void registerTimelineMethods(api::Dispatcher& dispatcher, const rules::ActiveSet& set) {
  dispatcher.add("buildTimeline",
                 [&set](const Json& params) { return buildTimelineMethod(set, params); });
  dispatcher.add("timelineToIcs", [](const Json& params) { return timelineToIcsMethod(params); });
}

}  // namespace korvane::engine
