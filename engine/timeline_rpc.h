// RPC methods of the preparation timeline and its calendar export.
//
//   buildTimeline {profile, now?, destination?, options?} -> timeline (JSON)
//     The profile is assessed with the active rule set at `now` (UTC time stamp, default the
//     current instant) and must carry a travel_date; today is the UTC date of `now`. destination:
//     the ISO3 of one of the trip's destinations (default the first). options: {buffer_days,
//     prep_days}, whole numbers 0-3650.
//   timelineToIcs {timeline, title, options?} -> iCalendar text
//     timeline: a timeline as buildTimeline returns it (only its milestones are read); title: the
//     calendar title; options: {includeTips (default false), stampISO (default now), siteUrl
//     (default the product web site; its host names the event UIDs)}.
//
// Bad parameters are errors naming the member; nothing is computed from half-read input. Runs on
// the core thread, like every RPC method.
#pragma once

#include "api/dispatcher.h"
#include "base/json.h"
#include "engine/ics.h"
#include "rules/active_set.h"

namespace korvane::engine {

void registerTimelineMethods(api::Dispatcher& dispatcher, const rules::ActiveSet& set);

// The calendar events of a timeline in its JSON form.
Result<std::vector<CalendarEvent>> calendarEventsFromJson(const Json& timeline);

}  // namespace korvane::engine
