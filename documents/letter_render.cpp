// The letters block by block, and their plain-text and HTML forms.
#include <array>
#include <cstdio>

#include "base/countries.h"
#include "base/dates.h"
#include "base/text.h"
#include "documents/letter_templates.h"

namespace korvane::documents {
namespace {

constexpr std::array<const char*, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

struct Ymd {
  int year, month, day;
};

// Only a real calendar day written "YYYY-MM-DD" counts as a date; anything else is typed text.
std::optional<Ymd> isoDate(std::string_view value) {
  if (value.size() != 10 || !parseIsoDate(value)) return std::nullopt;
  auto number = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (value[i] - '0');
    return v;
  };
  return Ymd{number(0, 4), number(5, 2), number(8, 2)};
}

std::string twoDigits(int v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", v);
  return buffer;
}

std::string englishDate(const Ymd& d) {
  return std::to_string(d.day) + " " + kEnglishMonths[d.month - 1] + " " + std::to_string(d.year);
}

std::string trimmed(const LetterValues& values, std::string_view key) {
  auto it = values.find(key);
  if (it == values.end()) return std::string();
  return std::string(trimSpace(it->second));
}

// One letter being built: the typed values, the language and the template's wording.
class Letter {
 public:
  Letter(const LetterTemplate& t, const LetterValues& values, std::string_view lang)
      : t_(t), values_(values), lang_(lang == "vi" ? "vi" : "en") {
    auto it = t.texts.find(lang_);
    if (it == t.texts.end()) it = t.texts.find(t.langs.front());
    texts_ = it == t.texts.end() ? nullptr : &it->second;
  }

  bool vi() const { return lang_ == "vi"; }
  std::string raw(std::string_view key) const { return trimmed(values_, key); }
  bool filled(std::string_view key) const { return !raw(key).empty(); }

  // A field's value as the letter prints it: blank when empty, dates, countries and options in
  // the letter's language.
  std::string value(std::string_view key) const {
    std::string v = raw(key);
    if (v.empty()) return std::string(kLetterBlank);
    const LetterField* field = t_.field(key);
    if (!field) return v;
    if (field->kind == "date") return letterDate(v, lang_);
    if (field->kind == "country") {
      const WorldCountry* country = countryByIso3(v);
      if (!country) return v;
      return vi() ? country->name_vi : country->name;
    }
    if (field->kind == "select") {
      for (const auto& option : field->options)
        if (option.value == v) return vi() ? option.vi : option.en;
    }
    return v;
  }

  // The fixed wording `key` with every {field} slot filled. Slots are filled in one pass, so a
  // typed value that itself holds braces is printed as typed and never expanded.
  std::string text(std::string_view key, const LetterValues& extra = {}) const {
    std::string_view source = key;
    if (texts_) {
      if (auto it = texts_->find(key); it != texts_->end()) source = it->second;
    }
    std::string out;
    out.reserve(source.size() + 64);
    std::size_t i = 0;
    while (i < source.size()) {
      std::size_t open = source.find('{', i);
      if (open == std::string_view::npos) break;
      std::size_t close = source.find('}', open);
      if (close == std::string_view::npos) break;
      out.append(source.substr(i, open - i));
      std::string_view slot = source.substr(open + 1, close - open - 1);
      if (auto it = extra.find(slot); it != extra.end())
        out += it->second;
      else
        out += value(slot);
      i = close + 1;
    }
    out.append(source.substr(i));
    return out;
  }

  std::string placeAndDate() const {
    std::string place = raw("place");
    std::string line = place.empty() ? std::string(kLetterShortBlank) : place;
    auto date = isoDate(raw("issue_date"));
    if (vi()) {
      if (date)
        line += ", ngày " + twoDigits(date->day) + " tháng " + twoDigits(date->month) + " năm " +
                std::to_string(date->year);
      else
        line += ", ngày …… tháng …… năm ……";
    } else {
      line += ", " + (date ? englishDate(*date) : std::string(kLetterShortBlank));
    }
    return line;
  }

  const std::string& lang() const { return lang_; }

 private:
  const LetterTemplate& t_;
  const LetterValues& values_;
  std::string lang_;
  const std::map<std::string, std::string, std::less<>>* texts_ = nullptr;
};

LetterBlock motto(const Letter& l) {
  LetterBlock b{.kind = "motto"};
  b.lines = l.vi() ? std::vector<std::string>{"CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
                                              "Độc lập – Tự do – Hạnh phúc"}
                   : std::vector<std::string>{"SOCIALIST REPUBLIC OF VIETNAM",
                                              "Independence – Freedom – Happiness"};
  return b;
}

LetterBlock lines(std::vector<std::string> lines, std::string align = "") {
  return LetterBlock{.kind = "lines", .lines = std::move(lines), .align = std::move(align)};
}
LetterBlock title(std::string text, std::optional<std::string> sub = std::nullopt) {
  return LetterBlock{.kind = "title", .text = std::move(text), .sub = std::move(sub)};
}
LetterBlock paragraph(std::string text) { return LetterBlock{.kind = "p", .text = std::move(text)}; }
LetterBlock kv(std::vector<std::pair<std::string, std::string>> rows) {
  return LetterBlock{.kind = "kv", .rows = std::move(rows)};
}
LetterBlock signatures(std::vector<LetterSignature> items) {
  return LetterBlock{.kind = "signatures", .items = std::move(items)};
}

std::vector<LetterBlock> employmentLeave(const Letter& l) {
  std::vector<LetterBlock> out;
  out.push_back(lines({l.value("company_name"), l.text("address"), l.text("phone")}));
  if (l.vi()) out.push_back(motto(l));
  out.push_back(title(l.text("title")));
  if (!l.vi()) out.push_back(paragraph(l.text("to")));
  out.push_back(paragraph(l.text("intro")));
  std::vector<std::pair<std::string, std::string>> rows = {
      {l.text("label_name"), l.value("employee_name")},
      {l.text("label_dob"), l.value("employee_dob")},
      {l.text("label_passport"), l.value("passport_no")},
      {l.text("label_position"), l.value("position")},
      {l.text("label_since"), l.value("employed_since")}};
  if (l.filled("salary")) rows.emplace_back(l.text("label_salary"), l.value("salary"));
  out.push_back(kv(std::move(rows)));
  out.push_back(paragraph(l.text("employment")));
  out.push_back(paragraph(l.text("return")));
  out.push_back(signatures({{l.placeAndDate() + "\n" + l.value("signer_title"), l.text("note"),
                             l.value("signer_name")}}));
  return out;
}

std::vector<LetterBlock> coverLetter(const Letter& l) {
  std::vector<LetterBlock> out;
  std::string contact = l.raw("phone");
  if (l.filled("email")) contact += (contact.empty() ? "" : " · ") + l.raw("email");
  if (contact.empty()) contact = kLetterBlank;
  out.push_back(lines({l.value("applicant_name"), l.value("address"), contact}));
  out.push_back(lines({l.placeAndDate()}, "right"));
  out.push_back(paragraph(l.text("to")));
  // A letter that names no purpose asks for the usual one: a tourist visa.
  const LetterValues purpose = {{"purpose", l.filled("purpose") ? l.value("purpose")
                                                                : (l.vi() ? "du lịch" : "tourism")}};
  out.push_back(paragraph(l.text("subject", purpose)));
  if (!l.vi()) out.push_back(paragraph(l.text("greeting")));
  out.push_back(paragraph(l.text("identity", purpose)));
  std::string plan = l.value("plan") + " " + l.text("enclosed");
  if (l.filled("companions")) plan += " " + l.text("companions");
  out.push_back(paragraph(plan));
  std::string work = l.text(
      "occupation", {{"employer_part", l.filled("employer") ? l.text("employer") : std::string()}});
  work += " " + l.text(l.raw("payer") == "sponsor" ? "pay_sponsor" : "pay_self");
  out.push_back(paragraph(work));
  std::string back = l.text("return");
  if (l.filled("ties")) back += " " + l.raw("ties");
  out.push_back(paragraph(back));
  out.push_back(paragraph(l.text("closing")));
  out.push_back(signatures({{l.text("signature"), std::nullopt, l.value("applicant_name")}}));
  return out;
}

std::vector<LetterBlock> sponsorLetter(const Letter& l) {
  std::vector<LetterBlock> out;
  if (l.vi()) out.push_back(motto(l));
  out.push_back(title(l.text("title")));
  out.push_back(paragraph(l.text("to")));
  out.push_back(kv({{l.text("label_name"), l.value("sponsor_name")},
                    {l.text("label_dob"), l.value("sponsor_dob")},
                    {l.text("label_id"), l.value("sponsor_id")},
                    {l.text("label_address"), l.value("sponsor_address")},
                    {l.text("label_phone"), l.value("sponsor_phone")},
                    {l.text("label_occupation"), l.value("sponsor_occupation")}}));
  out.push_back(paragraph(l.text("relationship")));
  out.push_back(paragraph(l.text("commitment")));
  out.push_back(signatures(
      {{l.placeAndDate() + "\n" + l.text("signer"), l.text("note"), l.value("sponsor_name")}}));
  return out;
}

std::vector<std::string> splitPlanLines(const std::string& plan) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= plan.size()) {
    std::size_t end = plan.find('\n', start);
    if (end == std::string::npos) end = plan.size();
    std::string line = plan.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    start = end + 1;
  }
  return out;
}

std::vector<std::vector<std::string>> itineraryRows(const Letter& l) {
  std::vector<std::vector<std::string>> rows;
  auto from = isoDate(l.raw("travel_from"));
  auto to = isoDate(l.raw("travel_to"));
  std::int64_t span = -1;
  if (from && to) {
    auto between = daysBetween(l.raw("travel_from"), l.raw("travel_to"));
    if (between) span = *between;
  }
  if (span < 0) {
    for (int day = 1; day <= 3; ++day) rows.push_back({std::to_string(day), "", "", "", ""});
    return rows;
  }
  const std::int64_t trip_days = span + 1;
  const std::int64_t shown = std::min<std::int64_t>(trip_days, kMaxItineraryDays);
  const std::vector<std::string> plan = splitPlanLines(l.raw("plan"));
  const std::string flight_in = l.raw("flight_in"), flight_out = l.raw("flight_out");
  const std::string default_stay = l.raw("default_stay");
  for (std::int64_t k = 0; k < shown; ++k) {
    std::array<std::string, 3> parts;
    if (k < static_cast<std::int64_t>(plan.size())) {
      std::string_view line = plan[k];
      for (std::size_t part = 0; part < 3; ++part) {
        std::size_t bar = part < 2 ? line.find('|') : std::string_view::npos;
        parts[part] = std::string(trimSpace(line.substr(0, bar)));
        if (bar == std::string_view::npos) break;
        line.remove_prefix(bar + 1);
      }
    }
    auto& [city, activities, stay] = parts;
    // The last row is the day home only when the whole trip fits in the table.
    const bool last_day = trip_days > 1 && k == trip_days - 1;
    if (activities.empty() && k == 0 && !flight_in.empty())
      activities = l.text("arrival") + flight_in;
    else if (activities.empty() && last_day && !flight_out.empty())
      activities = l.text("departure") + flight_out;
    if (stay.empty()) stay = last_day ? "—" : default_stay;
    auto date = addDays(l.raw("travel_from"), k);
    rows.push_back({std::to_string(k + 1), date ? letterDate(*date, l.lang()) : std::string(), city,
                    activities, stay});
  }
  return rows;
}

std::vector<LetterBlock> itinerary(const Letter& l) {
  std::vector<LetterBlock> out;
  out.push_back(title(l.text("title"), l.value("destination") + " · " + l.value("travel_from") +
                                           " – " + l.value("travel_to")));
  out.push_back(kv({{l.text("label_travellers"), l.value("traveller_names")},
                    {l.text("label_flight_in"), l.value("flight_in")},
                    {l.text("label_flight_out"), l.value("flight_out")}}));
  LetterBlock table{.kind = "table"};
  table.head = {l.text("head_day"), l.text("head_date"), l.text("head_city"),
                l.text("head_activities"), l.text("head_stay")};
  table.cells = itineraryRows(l);
  out.push_back(std::move(table));
  return out;
}

std::vector<LetterBlock> parentalConsent(const Letter& l) {
  const bool two = l.filled("parent2_name");
  const std::string n = two ? "_two" : "_one";
  std::vector<LetterBlock> out;
  if (l.vi()) out.push_back(motto(l));
  out.push_back(title(l.text("title")));
  out.push_back(paragraph(l.text("intro" + n)));
  std::vector<std::pair<std::string, std::string>> rows = {
      {l.text("label_name"), l.value("parent1_name")}, {l.text("label_id"), l.value("parent1_id")}};
  if (two) {
    rows.emplace_back(l.text("label_name"), l.value("parent2_name"));
    rows.emplace_back(l.text("label_id"), l.value("parent2_id"));
  }
  rows.emplace_back(l.text("label_address"), l.value("address"));
  rows.emplace_back(l.text("label_phone"), l.value("phone"));
  out.push_back(kv(std::move(rows)));
  out.push_back(paragraph(l.text("parents" + n)));
  std::string companion;
  if (l.filled("companion_name")) {
    std::string relationship =
        l.filled("companion_relationship") ? l.text("companion_relationship") : std::string();
    companion = l.text("companion", {{"relationship_part", relationship}});
  }
  out.push_back(paragraph(l.text("consent" + n, {{"companion_part", companion}})));
  if (l.vi()) out.push_back(paragraph(l.text("responsibility" + n)));
  std::vector<LetterSignature> items = {
      {l.placeAndDate(), l.text("note"), l.value("parent1_name")}};
  if (two) items.push_back({" ", l.text("note"), l.value("parent2_name")});
  out.push_back(signatures(std::move(items)));
  out.push_back(paragraph(l.text("certification")));
  return out;
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

std::string joinEscaped(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += separator;
    out += escapeHtml(lines[i]);
  }
  return out;
}

std::vector<std::string> splitHeading(const std::string& heading) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = heading.find('\n', start);
    out.push_back(heading.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace

std::string letterDate(std::string_view value, std::string_view lang) {
  if (value.empty()) return std::string(kLetterBlank);
  auto date = isoDate(value);
  if (!date) return std::string(value);
  if (lang == "vi")
    return twoDigits(date->day) + "/" + twoDigits(date->month) + "/" + std::to_string(date->year);
  return englishDate(*date);
}

std::vector<LetterBlock> renderLetter(const LetterTemplate& letter, const LetterValues& values,
                                      std::string_view lang) {
  const Letter l(letter, values, lang);
  if (letter.id == "employment_leave") return employmentLeave(l);
  if (letter.id == "cover_letter") return coverLetter(l);
  if (letter.id == "sponsor_letter") return sponsorLetter(l);
  if (letter.id == "itinerary") return itinerary(l);
  if (letter.id == "parental_consent") return parentalConsent(l);
  return {};
}

std::string letterText(const std::vector<LetterBlock>& blocks) {
  std::vector<std::string> lines;
  for (const auto& b : blocks) {
    if (b.kind == "motto" || b.kind == "lines") {
      lines.insert(lines.end(), b.lines.begin(), b.lines.end());
    } else if (b.kind == "title") {
      lines.push_back("");
      lines.push_back(b.text);
      if (b.sub) lines.push_back(*b.sub);
    } else if (b.kind == "p") {
      lines.push_back(b.text);
    } else if (b.kind == "kv") {
      for (const auto& [label, value] : b.rows) lines.push_back(label + ": " + value);
    } else if (b.kind == "table") {
      auto join = [](const std::vector<std::string>& cells) {
        std::string row;
        for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? " | " : "") + cells[i];
        return row;
      };
      lines.push_back(join(b.head));
      for (const auto& row : b.cells) lines.push_back(join(row));
    } else if (b.kind == "signatures") {
      for (const auto& item : b.items) {
        lines.push_back("");
        for (auto& line : splitHeading(item.heading)) lines.push_back(std::move(line));
        if (item.note) lines.push_back(*item.note);
        lines.push_back("");
        lines.push_back("");
        lines.push_back(item.name);
      }
    }
    lines.push_back("");
  }
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) joined += '\n';
    joined += lines[i];
  }
  std::string out;
  out.reserve(joined.size());
  std::size_t run = 0;
  for (char c : joined) {
    run = c == '\n' ? run + 1 : 0;
    if (run <= 2) out += c;
  }
  return std::string(trimSpace(out)) + "\n";
}

std::string letterHtml(const std::vector<LetterBlock>& blocks, std::string_view title) {
  std::string body;
  for (const auto& b : blocks) {
    std::string f;
    if (b.kind == "motto") {
      f = "<p style=\"text-align:center;font-weight:bold\">" + joinEscaped(b.lines, "<br>") + "</p>";
    } else if (b.kind == "lines") {
      f = "<p style=\"text-align:" + std::string(b.align.empty() ? "left" : b.align) + "\">" +
          joinEscaped(b.lines, "<br>") + "</p>";
    } else if (b.kind == "title") {
      f = "<h1 style=\"text-align:center;font-size:15pt\">" + escapeHtml(b.text) + "</h1>";
      if (b.sub) f += "<p style=\"text-align:center\">" + escapeHtml(*b.sub) + "</p>";
    } else if (b.kind == "p") {
      f = "<p>" + escapeHtml(b.text) + "</p>";
    } else if (b.kind == "kv") {
      f = "<table style=\"border-collapse:collapse\">";
      for (const auto& [label, value] : b.rows)
        f += "<tr><td style=\"padding:2pt 12pt 2pt 0\">" + escapeHtml(label) +
             ":</td><td style=\"padding:2pt 0\"><b>" + escapeHtml(value) + "</b></td></tr>";
      f += "</table>";
    } else if (b.kind == "table") {
      f = "<table style=\"border-collapse:collapse;width:100%\" border=\"1\" cellpadding=\"4\"><tr>";
      for (const auto& cell : b.head) f += "<th>" + escapeHtml(cell) + "</th>";
      f += "</tr>";
      for (const auto& row : b.cells) {
        f += "<tr>";
        for (const auto& cell : row) f += "<td>" + escapeHtml(cell) + "</td>";
        f += "</tr>";
      }
      f += "</table>";
    } else if (b.kind == "signatures") {
      f = "<table style=\"width:100%;margin-top:12pt\"><tr>";
      for (const auto& item : b.items) {
        f += "<td style=\"text-align:center;vertical-align:top\">" +
             joinEscaped(splitHeading(item.heading), "<br>");
        if (item.note) f += "<br><i>" + escapeHtml(*item.note) + "</i>";
        f += "<br><br><br><br><b>" + escapeHtml(item.name) + "</b></td>";
      }
      f += "</tr></table>";
    }
    if (!body.empty()) body += '\n';
    body += f;
  }
  return "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
         "xmlns:w=\"urn:schemas-microsoft-com:office:word\"><head><meta charset=\"utf-8\"><title>" +
         escapeHtml(title) +
         "</title><style>body{font-family:\"Times New Roman\",serif;font-size:12pt;line-height:1.4}"
         "@page{size:A4;margin:2cm}</style></head><body>" +
         body + "</body></html>";
}

Json letterBlocksJson(const std::vector<LetterBlock>& blocks) {
  Json out = Json::array();
  for (const auto& b : blocks) {
    Json j = {{"kind", b.kind}};
    if (b.kind == "motto" || b.kind == "lines") {
      j["lines"] = b.lines;
      if (!b.align.empty()) j["align"] = b.align;
    } else if (b.kind == "title") {
      j["text"] = b.text;
      if (b.sub) j["sub"] = *b.sub;
    } else if (b.kind == "p") {
      j["text"] = b.text;
    } else if (b.kind == "kv") {
      Json rows = Json::array();
      for (const auto& [label, value] : b.rows) rows.push_back(Json::array({label, value}));
      j["rows"] = std::move(rows);
    } else if (b.kind == "table") {
      j["head"] = b.head;
      j["rows"] = b.cells;
    } else if (b.kind == "signatures") {
      Json items = Json::array();
      for (const auto& item : b.items) {
        Json i = {{"heading", item.heading}};
        if (item.note) i["note"] = *item.note;
        i["name"] = item.name;
        items.push_back(std::move(i));
      }
      j["items"] = std::move(items);
    }
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace korvane::documents
