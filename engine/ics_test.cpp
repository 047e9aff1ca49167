#include "engine/ics.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/temp_dir.h"

namespace korvane::engine {
namespace {

constexpr const char* kStamp = "2026-10-14T09:30:00.250Z";

std::vector<std::string> physicalLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A JVAC-like timeline: official, recommended and tip milestones, one with cited sources.
class IcsTest : public ::testing::Test {
 protected:
  IcsTest() {
    source.url = "https://www.vn.emb-japan.go.jp/visa";
    Provenance provenance;
    provenance.rule_id = "JPN.route.jvac";
    provenance.sources = {&source};
    auto add = [this](std::string id, std::string date, std::string title, std::string detail,
                      MilestoneKind kind, std::optional<Provenance> p = std::nullopt) {
      timeline.milestones.push_back(Milestone{std::move(id), std::move(date), std::move(title),
                                              std::move(detail), kind, std::move(p)});
    };
    add("window_open", "2026-09-21", "Sớm nhất được nộp hồ sơ",
        "Mốc chính thức theo quy định của lộ trình nộp hồ sơ.", MilestoneKind::kOfficialWindow,
        provenance);
    add("insurance", "2026-11-08", "Mua bảo hiểm du lịch",
        "Nhiều loại visa yêu cầu bảo hiểm trong bộ hồ sơ.", MilestoneKind::kTip);
    add("submit", "2026-11-22", "Nộp hồ sơ (khuyến nghị)",
        "Dòng 1; dòng 2, \\ dòng 3\r\ndòng 4\ndòng 5", MilestoneKind::kRecommended, provenance);
    add("arrival_ XKV.arrival.card", "2026-12-17", "Có thể khai Thẻ", "Khai trước khi đến.",
        MilestoneKind::kTip);
    add("checkin", "2026-12-19", "Check-in online, in/lưu giấy tờ", "Lưu bản sao.",
        MilestoneKind::kTip);
    add("depart", "2026-12-20", "Khởi hành", "Có mặt tại sân bay quốc tế trước 3 giờ.",
        MilestoneKind::kTip);
  }
  std::string ics(bool include_tips, const std::string& title = kTitle) {
    auto text = timelineToIcs(timeline, title, IcsOptions{include_tips, kStamp});
    EXPECT_TRUE(text) << text.error().message;
    return text ? *text : std::string();
  }
  static constexpr const char* kTitle = "Tokyo, mùa đông; gia đình · Nhật Bản";
  rules::SourceRecord source;
  Timeline timeline;
};

TEST(IcsTextTest, EscapesTextValues) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const auto& c : std::vector<Case>{{"a\\b", "a\\\\b"},
                                         {"a;b,c", "a\\;b\\,c"},
                                         {"a\r\nb\nc\rd", "a\\nb\\nc\\nd"},
                                         {"tab\there\x01\x7f", "tab\there"},
                                         {"Nhật Bản: \"x\"", "Nhật Bản: \"x\""}})
    EXPECT_EQ(escapeIcsText(c.in), c.out) << c.in;
}

TEST(IcsTextTest, FoldsAt74BytesWithoutSplittingACharacter) {
  // 73 ASCII bytes then "ệ" (3 bytes): it would end at byte 76, so it opens the next line.
  const std::string line = std::string(73, 'a') + "ệb";
  EXPECT_EQ(foldIcsLine(line), std::string(73, 'a') + "\r\n ệb");
  EXPECT_EQ(foldIcsLine(std::string(74, 'a')), std::string(74, 'a'));
  EXPECT_EQ(foldIcsLine(std::string(75, 'a')), std::string(74, 'a') + "\r\n a");

  std::string long_text = "SUMMARY:";
  for (int i = 0; i < 40; ++i) long_text += "Chuẩn bị hồ sơ 🗾 ";
  const std::string folded = foldIcsLine(long_text);
  std::string unfolded;
  for (const auto& physical : physicalLines(folded)) {
    EXPECT_LE(physical.size(), kIcsLineBytes);
    EXPECT_TRUE(validUtf8(physical)) << physical;
    unfolded += unfolded.empty() ? physical : physical.substr(1);
  }
  EXPECT_EQ(unfolded, long_text);
}

TEST_F(IcsTest, WritesTheCalendar) {
  const std::string text = ics(false);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1) << "every line ends in CR LF";
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
    ASSERT_EQ(text[at - 1], '\r');

  const auto lines = physicalLines(text.substr(0, text.size() - 2));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin(), lines.begin() + 6),
      (std::vector<std::string>{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//TLP//Korvane//VI",
                                "CALSCALE:GREGORIAN", "METHOD:PUBLISH", "BEGIN:VEVENT"}));
  EXPECT_EQ(lines.back(), "END:VCALENDAR");
  for (const auto& line : lines) EXPECT_LE(line.size(), kIcsLineBytes) << line;

  // The title has 36 UTF-16 code units.
  EXPECT_NE(text.find("UID:window_open-20260921-36@korvane.app\r\n"
                      "DTSTAMP:20261014T093000Z\r\n"
                      "DTSTART;VALUE=DATE:20260921\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P1D\r\n"
                      "DESCRIPTION:Sớm nhất được nộp hồ sơ\r\nEND:VALARM\r\nEND:VEVENT\r\n"),
            std::string::npos);
  // Tips stay out, except the departure.
  for (const char* uid : {"UID:window_open-", "UID:submit-", "UID:depart-"})
    EXPECT_NE(text.find(uid), std::string::npos) << uid;
  for (const char* uid : {"UID:insurance-", "UID:checkin-", "UID:arrival_ "})
    EXPECT_EQ(text.find(uid), std::string::npos) << uid;

  const std::string all = ics(true);
  for (const char* uid : {"UID:insurance-", "UID:checkin-", "UID:arrival_ XKV.arrival.card-"})
    EXPECT_NE(all.find(uid), std::string::npos) << uid;
}

TEST_F(IcsTest, OptionsAndBadInput) {
  IcsOptions options{false, "2026-10-14T09:30:00Z", "example.org"};
  auto text = timelineToIcs(timeline, "🗾", options);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("UID:depart-20261220-2@example.org\r\n"), std::string::npos);
  EXPECT_NE(text->find("DTSTAMP:20261014T093000Z\r\n"), std::string::npos);

  EXPECT_FALSE(timelineToIcs(timeline, "x", IcsOptions{false, "14/10/2026"}));
  EXPECT_FALSE(timelineToIcs(timeline, "x", IcsOptions{false, kStamp, "bad host/x"}));
  timeline.milestones[0].id = "x\r\nBEGIN:VEVENT";
  EXPECT_FALSE(timelineToIcs(timeline, "x", IcsOptions{false, kStamp}));
  timeline.milestones[0].id = "window_open";
  timeline.milestones[0].date = "2026-02-30";
  EXPECT_FALSE(timelineToIcs(timeline, "x", IcsOptions{false, kStamp}));
}

// Reads the file back with a real calendar parser and compares the unescaped, unfolded values.
TEST_F(IcsTest, RealCalendarParserReadsItBack) {
  const char* python = nullptr;
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    std::string probe = std::string(candidate) + " -c 'import icalendar' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) {
      python = candidate;
      break;
    }
  }
  if (!python) GTEST_SKIP() << "python3-icalendar is not installed (scripts/setup.sh installs it)";

  korvane::testing::TempDir dir;
  const auto path = dir.path() / "trip.ics";
  std::ofstream(path, std::ios::binary) << ics(true);
  const std::string script =
      "import icalendar,sys\n"
      "cal=icalendar.Calendar.from_ical(open(sys.argv[1],'rb').read())\n"
      "assert str(cal['VERSION'])=='2.0'\n"
      "for e in cal.walk('VEVENT'):\n"
      "  a=e.walk('VALARM')\n"
      "  print('|'.join([str(e['UID']),e['DTSTART'].dt.isoformat(),str(e['SUMMARY']),\n"
      "    str(e['DESCRIPTION']).replace('\\n','<LF>'),str(len(a)),str(a[0]['TRIGGER'].dt)]))\n";
  const auto script_path = dir.path() / "read.py";
  std::ofstream(script_path) << script;
  const std::string command = "PYTHONIOENCODING=utf-8 " + std::string(python) + " " +
                              script_path.string() + " " + path.string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    output.append(buffer.data(), n);
  ASSERT_EQ(pclose(pipe), 0) << output;

  std::vector<std::string> events;
  std::istringstream in(output);
  for (std::string row; std::getline(in, row);) events.push_back(row);
  ASSERT_EQ(events.size(), timeline.milestones.size()) << output;
  EXPECT_EQ(events[0],
            "window_open-20260921-36@korvane.app|2026-09-21|" + std::string(kTitle) +
                ": Sớm nhất được nộp hồ sơ|[Mốc chính thức] Mốc chính thức theo quy định của lộ "
                "trình nộp hồ sơ. — Nguồn: https://www.vn.emb-japan.go.jp/visa|1|-1 day, 0:00:00");
  EXPECT_EQ(events[2],
            "submit-20261122-36@korvane.app|2026-11-22|" + std::string(kTitle) +
                ": Nộp hồ sơ (khuyến nghị)|[Khuyến nghị] Dòng 1; dòng 2, \\ dòng 3<LF>dòng "
                "4<LF>dòng 5 — Nguồn: https://www.vn.emb-japan.go.jp/visa|1|-1 day, 0:00:00");
}

}  // namespace
}  // namespace korvane::engine
