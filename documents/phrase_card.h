// The emergency wallet card: a printable sheet for one destination that a traveller shows to a
// driver, a police officer or a doctor. This unit owns the phrase table (data/phrases.json,
// embedded by the build: 15 phrases in 33 languages plus the country-to-language map) and turns
// a country record, the table and the values the traveller typed into the card model the
// interface draws.
//
// The typed values pass through walletCard and are never kept: nothing here stores or logs
// them. phraseTable() parses the shipped table on its first call and keeps the outcome for the
// life of the process (a function-local static: the first call must finish before other
// threads read it). Everything else is pure and thread-safe.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "rules/adapter.h"

namespace korvane::documents {

// The text of data/phrases.json, embedded at build time.
extern const std::string_view kPhraseTableDocument;

inline constexpr std::size_t kPhraseCount = 15;
inline constexpr std::array<std::string_view, kPhraseCount> kPhraseKeys = {
    "help",        "ambulance", "police",     "take_me",         "vietnamese_citizen",
    "allergic_to", "i_have",    "penicillin", "aspirin_nsaid",   "peanuts",
    "seafood",     "diabetes",  "asthma",     "heart_condition", "pregnant"};
inline constexpr std::array<std::string_view, 4> kAllergenKeys = {"penicillin", "aspirin_nsaid",
                                                                  "peanuts", "seafood"};
inline constexpr std::array<std::string_view, 4> kConditionKeys = {"diabetes", "asthma",
                                                                   "heart_condition", "pregnant"};
// The empty entry means "not given".
inline constexpr std::array<std::string_view, 9> kBloodTypes = {"",    "A+",  "A-", "B+", "B-",
                                                                "AB+", "AB-", "O+", "O-"};
// Vietnam's citizen-protection hotline, printed on every card.
inline constexpr std::string_view kCitizenHotline = "+84 981 84 84 84";

using PhraseTexts = std::array<std::string, kPhraseCount>;  // in kPhraseKeys order

struct PhraseLanguage {
  std::string code;     // language tag: "ja", "zh-Hant", "pt-BR"
  std::string name_vi;  // "Tiếng Nhật"
  bool rtl = false;
  PhraseTexts strings;

  const std::string& text(std::string_view key) const;  // key must be one of kPhraseKeys
};

struct PhraseTable {
  PhraseTexts vietnamese;
  std::vector<PhraseLanguage> languages;  // in file order; holds "en"
  // ISO3 → language codes in order of preference; in file order.
  std::vector<std::pair<std::string, std::vector<std::string>>> country_languages;

  const PhraseLanguage* language(std::string_view code) const;
  const PhraseLanguage& english() const;  // present: parsePhraseTable refuses a table without it
};

// Parses and checks a phrase table: every language and the Vietnamese texts carry all 15 keys as
// non-empty text, codes are unique, "en" is present, the map lists codes as text. Messages are
// English and name the member ("languages.3.strings.help: missing or empty").
Result<PhraseTable> parsePhraseTable(std::string_view text);

// The shipped table; an error only if the embedded document is broken.
const Result<PhraseTable>& phraseTable();

// The languages the map names for `iso3`, in map order, skipping codes without a record and
// "en". Empty for a country missing from the map: the card is then English only.
std::vector<const PhraseLanguage*> cardLanguages(const PhraseTable& table, std::string_view iso3);

// What the traveller typed. Texts are trimmed; lists hold keys in the order they were ticked.
struct CardValues {
  std::string full_name;
  std::string stay_name;
  std::string stay_address;
  std::string contact_name;
  std::string contact_phone;
  std::string blood_type;  // one of kBloodTypes
  std::vector<std::string> allergens;
  std::string allergy_other;
  std::vector<std::string> conditions;
  std::string condition_other;
  std::string insurer;
  std::string insurance_hotline;
  std::string policy_ref;
};

// Reads {full_name?, …, allergens?: [key], conditions?: [key], blood_type?}; a member of the
// wrong type, an unknown key or blood type is a "bad_params" error naming the member. A key
// ticked twice counts once.
Result<CardValues> cardValuesFromJson(const Json& values);

// The card model:
//   {iso3, languages: [{code, name_vi, rtl}], language: {code, name_vi, rtl} | null,
//    front: {heading, numbers: [{label, number}], tourist_police: line | null, missions_heading,
//            missions: [[line]], no_mission: text | null, hotline: line, personal: [line]},
//    phrases: {heading, rows: [{key, local: {text, lang, rtl} | null, english: {text, bold},
//                               vietnamese}],
//              allergies: box | null, conditions: box | null},
//    options: {allergens: [{key, label_vi}], conditions: [{key, label_vi}], blood_types: [text]}}
// where a line is [{text, bold}] and a box is {local: {text, lang, rtl} | null, english}.
// `language` empty picks the first card language; another code than the card's languages is a
// "bad_params" error.
Result<Json> walletCard(const rules::Country& country, const PhraseTable& table,
                        const CardValues& values, std::string_view language);

}  // namespace korvane::documents
