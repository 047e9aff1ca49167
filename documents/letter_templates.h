// Letter templates: the five supporting letters a visa applicant prints (employment and leave,
// cover letter, financial sponsorship, itinerary, parental consent), in Vietnamese and English.
//
// This unit owns the template data (data/letters.json, embedded by the build): each template's
// metadata, its form fields, the shared option lists and every fixed text of the letters, keyed
// per language. It turns a template and the values the user typed into the letter's blocks
// (renderLetter), and the blocks into plain text (letterText) or a Word-readable HTML document
// (letterHtml). The typed values pass through and are never kept.
//
// letterTemplates() parses the shipped data on first call and keeps the outcome for the process
// (a function-local static). Everything else is pure and thread-safe.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace korvane::documents {

// The text of data/letters.json, embedded at build time.
extern const std::string_view kLetterTemplatesDocument;

// Printed for a value the user left empty: a dotted line to write on by hand.
inline constexpr std::string_view kLetterBlank = "………………………";  // nine "…"
inline constexpr std::string_view kLetterShortBlank = "……………";   // five "…"
// Letters never list more itinerary days than this (a longer trip is cut at the 60th day).
inline constexpr int kMaxItineraryDays = 60;

struct LetterOption {
  std::string value, vi, en;
};

struct LetterField {
  std::string key;
  std::string label_vi;
  std::string kind;  // "" (one-line text), "date", "select", "textarea" or "country"
  std::string placeholder;
  bool optional = false;
  std::string hint_vi;
  std::string group;
  std::vector<LetterOption> options;  // select fields only
};

struct LetterTemplate {
  std::string id, slug, title_vi, summary_vi, when_vi;
  std::vector<std::string> tips_vi;
  std::vector<std::string> langs;  // the first is the default
  std::vector<LetterField> fields;
  // Fixed wording per language ("vi", "en"): text key -> text with {field} slots.
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> texts;

  const LetterField* field(std::string_view key) const;
  bool offers(std::string_view lang) const;
};

struct LetterTemplates {
  std::vector<LetterTemplate> templates;  // in file order
  const LetterTemplate* find(std::string_view id) const;
};

// Parses and checks template data: the five known ids, unique field keys, known kinds, select
// fields naming a shared option list, and every text the letter of each offered language needs.
// Messages are English and name the member ("templates.2.texts.en: missing text \"to\"").
Result<LetterTemplates> parseLetterTemplates(std::string_view text);

// The shipped templates; an error only if the embedded document is broken.
const Result<LetterTemplates>& letterTemplates();

// The template record as the interface reads it (options expanded into each select field).
Json letterTemplateJson(const LetterTemplate& letter);

// ---- letter blocks ----

struct LetterSignature {
  std::string heading{};  // lines separated by line feeds
  std::optional<std::string> note{};
  std::string name{};
};

struct LetterBlock {
  std::string kind{};  // motto, lines, title, p, kv, table, signatures
  std::vector<std::string> lines{};                         // motto, lines
  std::string align{};                                      // lines: "" or "right"
  std::string text{};                                       // title, p
  std::optional<std::string> sub{};                         // title
  std::vector<std::pair<std::string, std::string>> rows{};  // kv
  std::vector<std::string> head{};                          // table
  std::vector<std::vector<std::string>> cells{};            // table rows
  std::vector<LetterSignature> items{};                     // signatures
};

using LetterValues = std::map<std::string, std::string, std::less<>>;

// The letter of `letter` in `lang` ("vi" or "en"; any other text counts as "en") for the typed
// values (field key -> text). Never fails: a missing value prints as the blank.
std::vector<LetterBlock> renderLetter(const LetterTemplate& letter, const LetterValues& values,
                                      std::string_view lang);

std::string letterText(const std::vector<LetterBlock>& blocks);
std::string letterHtml(const std::vector<LetterBlock>& blocks, std::string_view title);
Json letterBlocksJson(const std::vector<LetterBlock>& blocks);

// Date helpers of the letters: a "YYYY-MM-DD" value as "01/10/2026" (vi) or "1 October 2026"
// (en); other text as typed; empty as the blank.
std::string letterDate(std::string_view value, std::string_view lang);

}  // namespace korvane::documents
