#include "documents/mrz_repair.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "documents/mrz.h"

namespace korvane::documents {
namespace {

constexpr char kFiller = '<';
constexpr std::size_t kLine = 44;
// More swaps per field than this and a check digit is too easily met by chance.
constexpr int kMaxSwaps = 1;
// Recognition drops or doubles a character or two; a line further off is read too poorly.
constexpr std::size_t kMaxLengthEdits = 2;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
// What recognition makes of a filler.
bool isFillerMisread(char c) {
  return c == 'K' || c == 'C' || c == 'E' || c == 'S';
}

// The characters a misread character may stand for in a field of letters and digits.
std::string_view lookAlikes(char c) {
  switch (c) {
    case 'O':
    case 'D':
      return "0";
    case '0':
      return "OD";
    case 'I':
      return "1";
    case '1':
      return "I";
    case 'S':
      return "5<";
    case '5':
      return "S";
    case 'G':
      return "6";
    case '6':
      return "G";
    case 'B':
      return "8";
    case '8':
      return "B";
    case 'Z':
      return "2";
    case '2':
      return "Z";
    case 'K':
    case 'C':
    case 'E':
      return "<";
    default:
      return "";
  }
}

char digitToLetter(char c) {
  switch (c) {
    case '0':
      return 'O';
    case '1':
      return 'I';
    case '2':
      return 'Z';
    case '5':
      return 'S';
    case '6':
      return 'G';
    case '8':
      return 'B';
    default:
      return c;
  }
}

// From the first filler of the trailing run of fillers and their misreadings, everything becomes
// a filler: past the last name part (or the last data character) a zone holds nothing else.
int fillTrailingRun(std::string& field) {
  std::size_t start = field.size();
  while (start > 0 && (field[start - 1] == kFiller || isFillerMisread(field[start - 1]))) --start;
  const std::size_t first_filler = field.find(kFiller, start);
  if (first_filler == std::string::npos) return 0;
  int changed = 0;
  for (std::size_t i = first_filler; i < field.size(); ++i) {
    if (field[i] != kFiller) ++changed;
    field[i] = kFiller;
  }
  return changed > 0 ? 1 : 0;
}

struct Reading {
  std::string text;  // the field followed by its check character
  int cost = 0;      // characters changed
};

void collectSwaps(std::string& text, std::size_t from, int swaps_left, int cost,
                  const std::function<bool(const std::string&)>& holds, std::vector<Reading>& out) {
  if (holds(text)) out.push_back({text, cost});
  if (swaps_left == 0) return;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char original = text[i];
    for (char alternative : lookAlikes(original)) {
      text[i] = alternative;
      collectSwaps(text, i + 1, swaps_left - 1, cost + 1, holds, out);
    }
    text[i] = original;
  }
}

// Readings of a field of letters, digits and fillers (document number, optional data) with its
// check character, each within kMaxSwaps look-alike swaps, whose check holds.
std::vector<Reading> alphanumericReadings(std::string_view field_and_check) {
  std::string raw(field_and_check);
  if (std::any_of(raw.begin(), raw.end(),
                  [](char c) { return !isDigit(c) && !isLetter(c) && c != kFiller; }))
    return {};
  auto holds = [](const std::string& text) {
    return checkDigitHolds(std::string_view(text).substr(0, text.size() - 1), text.back());
  };
  // Fillers after the data are certain from where they stand, and K counts as 0 towards a check
  // digit just like a filler, so the filled reading comes first and the field as read after it.
  std::string field = raw.substr(0, raw.size() - 1);
  const bool filled = fillTrailingRun(field) > 0;
  std::string first = field + raw.back();
  if (isFillerMisread(first.back()) && field.find_first_not_of(kFiller) == std::string::npos)
    first.back() = kFiller;
  std::vector<Reading> out;
  collectSwaps(first, 0, kMaxSwaps, 0, holds, out);
  if (filled) collectSwaps(raw, 0, kMaxSwaps, 1, holds, out);
  return out;
}

// A date field with its check character: digits only, so every look-alike has one reading.
std::optional<Reading> dateReading(std::string_view field_and_check) {
  const std::string repaired = repairDigits(field_and_check);
  if (!std::all_of(repaired.begin(), repaired.end(), isDigit)) return std::nullopt;
  if (!mrzDate(repaired.substr(0, 6), false, 2000)) return std::nullopt;
  if (!checkDigitHolds(std::string_view(repaired).substr(0, 6), repaired[6])) return std::nullopt;
  int cost = 0;
  for (std::size_t i = 0; i < repaired.size(); ++i) cost += repaired[i] != field_and_check[i];
  return Reading{repaired, cost};
}

// The nationality and the sex have no check digit; only a certain misreading is mended.
std::optional<Reading> nationalityReading(std::string_view field) {
  Reading r{std::string(field), 0};
  for (char& c : r.text) {
    const char letter = digitToLetter(c);
    r.cost += letter != c;
    c = letter;
    if (!isLetter(c) && c != kFiller) return std::nullopt;
  }
  return r;
}

std::optional<Reading> sexReading(char c) {
  if (c == 'M' || c == 'F' || c == 'X' || c == kFiller) return Reading{std::string(1, c), 0};
  if (c == 'K' || c == 'C' || c == 'E') return Reading{std::string(1, kFiller), 1};
  return std::nullopt;
}

struct Candidate {
  std::string line;
  int cost = 0;
};

// Every least-changed reading of a 44-character line whose check digits all hold.
std::vector<Candidate> solveLine2(const std::string& line, int edits) {
  auto nationality = nationalityReading(std::string_view(line).substr(10, 3));
  auto sex = sexReading(line[20]);
  auto birth = dateReading(std::string_view(line).substr(13, 7));
  auto expiry = dateReading(std::string_view(line).substr(21, 7));
  if (!nationality || !sex || !birth || !expiry) return {};
  const std::vector<Reading> numbers = alphanumericReadings(std::string_view(line).substr(0, 10));
  if (numbers.empty()) return {};
  const std::vector<Reading> optionals =
      alphanumericReadings(std::string_view(line).substr(28, 15));
  const char composite = repairDigits(std::string_view(line).substr(43, 1))[0];
  const int fixed_cost = edits + nationality->cost + sex->cost + birth->cost + expiry->cost;
  std::vector<Candidate> out;
  for (const Reading& number : numbers) {
    for (const Reading& optional : optionals) {
      const std::string covered = number.text + birth->text + expiry->text + optional.text;
      if (!checkDigitHolds(covered, composite)) continue;
      out.push_back({number.text + nationality->text + birth->text + sex->text + expiry->text +
                         optional.text + composite,
                     fixed_cost + number.cost + optional.cost + (composite != line[43])});
    }
  }
  return out;
}

// Recognition mostly doubles a character, reading one glyph twice (as itself or a look-alike);
// removing such a double is the likelier edit.
bool doublesANeighbour(const std::string& line, std::size_t i) {
  auto same = [](char a, char b) {
    return a == b || lookAlikes(a).find(b) != std::string_view::npos ||
           lookAlikes(b).find(a) != std::string_view::npos;
  };
  return (i > 0 && same(line[i - 1], line[i])) ||
         (i + 1 < line.size() && same(line[i], line[i + 1]));
}

// The line with `count` characters removed or fillers inserted, at every choice of places, each
// with the cost of its edits.
void lengthVariants(const std::string& line, std::size_t count, bool remove, int cost,
                    std::map<std::string, int>& out) {
  if (count == 0) {
    auto [it, inserted] = out.emplace(line, cost);
    if (!inserted) it->second = std::min(it->second, cost);
    return;
  }
  const std::size_t places = remove ? line.size() : line.size() + 1;
  for (std::size_t i = 0; i < places; ++i) {
    std::string next = line;
    int edit_cost = 1;
    if (remove) {
      edit_cost = doublesANeighbour(line, i) ? 1 : 2;
      next.erase(i, 1);
    } else {
      next.insert(i, 1, kFiller);
    }
    lengthVariants(next, count - 1, remove, cost + edit_cost, out);
  }
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = normaliseMrzLine(text.substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Where the surname must end and no "<<" was read, the likeliest place is a filler next to a
// misread one between two name parts.
void restoreSeparator(std::string& name) {
  const std::size_t end = name.find_last_not_of(kFiller);
  if (end == std::string::npos || name.substr(0, end).find("<<") != std::string::npos) return;
  for (std::size_t i = 1; i + 1 < end; ++i) {
    if (name[i] == kFiller && isFillerMisread(name[i + 1]) && isLetter(name[i + 2]) &&
        isLetter(name[i - 1])) {
      name[i + 1] = kFiller;
      return;
    }
  }
  for (std::size_t i = 1; i + 1 < end; ++i) {
    if (isFillerMisread(name[i]) && name[i + 1] == kFiller && isLetter(name[i - 1]) && i >= 2 &&
        isLetter(name[i + 2])) {
      name[i] = kFiller;
      return;
    }
  }
}

// Names hold no digits: a digit beside the letter it looks like is that glyph read twice and
// goes; any other digit is the letter it looks like, if there is one.
void lettersForDigits(std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (!isDigit(c)) {
      out += c;
      continue;
    }
    const char letter = digitToLetter(c);
    const bool doubled =
        (!out.empty() && out.back() == letter) || (i + 1 < name.size() && name[i + 1] == letter);
    if (!doubled) out += letter;
  }
  name = std::move(out);
}

// Past the surname, a lone K, C, E or S between two fillers is the one filler between two given
// names read three times.
void dropLoneMisreadFillers(std::string& name) {
  const std::size_t separator = name.find("<<");
  if (separator == std::string::npos) return;
  for (std::size_t i = separator + 2; i + 1 < name.size(); ++i) {
    if (isFillerMisread(name[i]) && name[i - 1] == kFiller && name[i + 1] == kFiller)
      name.erase(i--, 2);
  }
}

}  // namespace

std::optional<std::string> repairMrzLine1(std::string_view normalised) {
  if (normalised.size() < 6) return std::nullopt;
  const char code = normalised[0];
  if (code != 'P' && code != 'V' && code != 'A') return std::nullopt;
  std::string line(normalised);
  for (std::size_t i = 2; i < 5; ++i) line[i] = digitToLetter(line[i]);
  std::string name = line.substr(5);
  fillTrailingRun(name);
  lettersForDigits(name);
  restoreSeparator(name);
  dropLoneMisreadFillers(name);
  line = line.substr(0, 5) + name;
  if (line.size() > kLine) {
    // Only fillers may be cut: a longer line of letters was misread too badly to guess which.
    if (line.find_first_not_of(kFiller, kLine) != std::string::npos &&
        line.size() - kLine > kMaxLengthEdits)
      return std::nullopt;
    line.resize(kLine);
  } else if (line.size() < kLine) {
    if (line.back() != kFiller && kLine - line.size() > kMaxLengthEdits) return std::nullopt;
    line.resize(kLine, kFiller);
  }
  return line;
}

std::optional<std::string> repairMrzLine2(std::string_view normalised) {
  const std::string line(normalised);
  if (line.size() + kMaxLengthEdits < kLine || line.size() > kLine + kMaxLengthEdits)
    return std::nullopt;
  const bool remove = line.size() > kLine;
  const std::size_t edits = remove ? line.size() - kLine : kLine - line.size();
  std::map<std::string, int> variants;
  lengthVariants(line, edits, remove, 0, variants);

  std::optional<Candidate> best;
  bool ambiguous = false;
  for (const auto& [variant, edit_cost] : variants) {
    for (Candidate& candidate : solveLine2(variant, edit_cost)) {
      if (!best || candidate.cost < best->cost) {
        best = std::move(candidate);
        ambiguous = false;
      } else if (candidate.cost == best->cost && candidate.line != best->line) {
        ambiguous = true;
      }
    }
  }
  if (!best || ambiguous) return std::nullopt;
  return best->line;
}

std::optional<RepairedMrz> repairMrzLines(std::string_view text) {
  const std::vector<std::string> lines = splitLines(text);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    auto line1 = repairMrzLine1(lines[i]);
    if (!line1) continue;
    auto line2 = repairMrzLine2(lines[i + 1]);
    if (!line2) continue;
    return RepairedMrz{std::move(*line1), std::move(*line2)};
  }
  return std::nullopt;
}

}  // namespace korvane::documents
