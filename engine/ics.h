// Calendar export of a preparation timeline as an iCalendar file (RFC 5545).
//
// One all-day event per milestone, each with a display alarm one day before; tips are left out
// unless asked for, except the departure itself. Text values are escaped and content lines folded
// at 74 UTF-8 bytes without ever splitting a character, lines end in CR LF.
//
// Pure functions except that a missing stamp reads the system clock. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/timeline.h"

namespace korvane::engine {

// Host of the product web site, the domain part of every event UID.
inline constexpr std::string_view kProductSiteHost = "korvane.app";
inline constexpr std::size_t kIcsLineBytes = 74;

// What the calendar needs of a milestone (also read back from a timeline's JSON by the RPC).
struct CalendarEvent {
  std::string id;
  std::string date;  // YYYY-MM-DD
  std::string title_vi;
  std::string detail_vi;
  MilestoneKind kind = MilestoneKind::kTip;
  bool has_provenance = false;
  std::vector<std::string> source_urls;
};

struct IcsOptions {
  bool include_tips = false;
  std::optional<std::string> stamp_iso;  // UTC time stamp; default now
  std::string site_host = std::string(kProductSiteHost);
};

// RFC 5545 TEXT: backslash, ";" and "," escaped, line breaks (CR LF, LF, lone CR) as "\n"; other
// control characters, which no TEXT value may hold, are dropped.
std::string escapeIcsText(std::string_view text);
// Splits one content line into physical lines of at most kIcsLineBytes bytes, continuation lines
// starting with one blank, joined by CR LF (no final CR LF).
std::string foldIcsLine(std::string_view line);

std::vector<CalendarEvent> calendarEvents(const Timeline& timeline);

// A malformed stamp or event date is an "invalid_date" error; an unusable site host "bad_params".
Result<std::string> eventsToIcs(const std::vector<CalendarEvent>& events,
                                std::string_view calendar_title, const IcsOptions& options = {});
Result<std::string> timelineToIcs(const Timeline& timeline, std::string_view calendar_title,
                                  const IcsOptions& options = {});

}  // namespace korvane::engine
