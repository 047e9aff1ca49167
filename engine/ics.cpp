#include "engine/ics.h"

#include <algorithm>
#include <cctype>

#include "base/dates.h"

namespace korvane::engine {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Bytes of the UTF-8 sequence starting with `lead`; a stray byte counts as one.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

std::string compact(std::string_view date) {
  std::string out;
  for (char c : date)
    if (c != '-') out += c;
  return out;
}

// "2026-10-14T09:30:00.000Z" -> "20261014T093000Z".
Result<std::string> icsStamp(const std::optional<std::string>& stamp_iso) {
  Instant instant = nowInstant();
  if (stamp_iso) {
    auto parsed = parseTimestamp(*stamp_iso);
    if (!parsed) return makeError("invalid_date", "stampISO must be a UTC time stamp");
    instant = *parsed;
  }
  std::string iso = timestampOf(instant);
  std::string out;
  for (char c : iso.substr(0, 19))
    if (c != '-' && c != ':') out += c;
  return out + "Z";
}

bool validHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
  return true;
}

// Ids go into the UID line unescaped: printable ASCII only, so no input can start a new line.
bool validId(std::string_view id) {
  if (id.empty() || id.size() > 256) return false;
  for (char c : id)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

bool skipped(const CalendarEvent& event, bool include_tips) {
  return !include_tips && event.kind == MilestoneKind::kTip && event.id != "depart";
}

void appendEvent(std::string& out, const CalendarEvent& event, std::string_view title,
                 std::string_view uid_suffix, std::string_view stamp) {
  auto line = [&out](std::string_view text) {
    out += text;
    out += kCrLf;
  };
  std::string description =
      "[" + std::string(milestoneKindLabelVi(event.kind)) + "] " + event.detail_vi;
  if (event.has_provenance && !event.source_urls.empty()) {
    description += " — Nguồn: ";
    for (std::size_t i = 0; i < event.source_urls.size(); ++i)
      description += (i ? ", " : "") + event.source_urls[i];
  }
  line("BEGIN:VEVENT");
  line("UID:" + event.id + "-" + compact(event.date) + "-" + std::string(uid_suffix));
  line("DTSTAMP:" + std::string(stamp));
  line("DTSTART;VALUE=DATE:" + compact(event.date));
  line(foldIcsLine("SUMMARY:" + escapeIcsText(std::string(title) + ": " + event.title_vi)));
  line(foldIcsLine("DESCRIPTION:" + escapeIcsText(description)));
  line("BEGIN:VALARM");
  line("ACTION:DISPLAY");
  line("TRIGGER:-P1D");
  line(foldIcsLine("DESCRIPTION:" + escapeIcsText(event.title_vi)));
  line("END:VALARM");
  line("END:VEVENT");
}

}  // namespace

std::string escapeIcsText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (c == '\n') {
      out += "\\n";
    } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
      continue;  // a raw control character would break the content line
    } else {
      out += c;
    }
  }
  return out;
}

std::string foldIcsLine(std::string_view line) {
  std::string out;
  std::size_t current = 0;  // bytes on the physical line being filled
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(line[i])), line.size() - i);
    if (current + n > kIcsLineBytes) {
      out += kCrLf;
      out += ' ';
      current = 1;
    }
    out.append(line.substr(i, n));
    current += n;
    i += n;
  }
  return out;
}

std::vector<CalendarEvent> calendarEvents(const Timeline& timeline) {
  std::vector<CalendarEvent> events;
  for (const auto& m : timeline.milestones) {
    CalendarEvent event{m.id, m.date, m.title_vi, m.detail_vi, m.kind, m.provenance.has_value(),
                        {}};
    if (m.provenance)
      for (const auto* source : m.provenance->sources)
        if (source) event.source_urls.push_back(source->url);
    events.push_back(std::move(event));
  }
  return events;
}

Result<std::string> eventsToIcs(const std::vector<CalendarEvent>& events,
                                std::string_view calendar_title, const IcsOptions& options) {
  auto stamp = icsStamp(options.stamp_iso);
  if (!stamp) return stamp.error();
  if (!validHost(options.site_host)) return makeError("bad_params", "invalid site host");
  for (const auto& event : events) {
    if (!parseIsoDate(event.date)) return makeError("invalid_date", "invalid milestone date");
    if (!validId(event.id)) return makeError("bad_params", "invalid milestone id");
  }
  const std::string uid_suffix =
      std::to_string(utf16Length(calendar_title)) + "@" + options.site_host;

  std::string out;
  for (std::string_view header : {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//TLP//Korvane//VI",
                                  "CALSCALE:GREGORIAN", "METHOD:PUBLISH"}) {
    out += header;
    out += kCrLf;
  }
  for (const auto& event : events)
    if (!skipped(event, options.include_tips))
      appendEvent(out, event, calendar_title, uid_suffix, *stamp);
  out += "END:VCALENDAR";
  out += kCrLf;
  return out;
}

Result<std::string> timelineToIcs(const Timeline& timeline, std::string_view calendar_title,
                                  const IcsOptions& options) {
  return eventsToIcs(calendarEvents(timeline), calendar_title, options);
}

}  // namespace korvane::engine
