/*
 * Checks the embedded phrase table and turns a country record, that table and the traveller's
 * typed values into the wallet card's JSON model. Parsing runs top-down: parsePhraseTable reads
 * the Vietnamese texts, then each language record through readLanguage and readTexts, then the
 * country map, and stops at the first error with a message naming the member. Card building starts
 * at walletCard, which picks the local language through cardLanguages and assembles the front
 * half, the phrase half with its allergy and condition boxes, and the option lists. Every phrase
 * lookup goes through keyIndex, so each key passed in must be one of kPhraseKeys.
 */
#include "documents/phrase_card.h"

#include <algorithm>

#include "base/text.h"

namespace korvane::documents {
namespace {

// Returns the key's position in kPhraseKeys, which is also its slot in every PhraseTexts array; a
// key not in the list yields kPhraseCount, so callers pass only listed keys.
std::size_t keyIndex(std::string_view key) {
  auto at = std::find(kPhraseKeys.begin(), kPhraseKeys.end(), key);
  return static_cast<std::size_t>(at - kPhraseKeys.begin());
}

// N is deduced, so this one membership test serves both the four-entry key lists and the nine
// blood types.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// ---- reading the table ----

Result<PhraseTexts> readTexts(const Json& object, const std::string& path) {
  // A missing member reaches here as a default Json from the caller, so an absent "strings" or
  // "vietnamese" is reported as "<path>: must be an object".
  if (!object.is_object()) return makeError("phrases_invalid", path + ": must be an object");
  PhraseTexts texts;
  // Walks kPhraseKeys rather than the object's members, so extra members are ignored and the first
  // missing key in list order is the one reported, e.g. "vietnamese.help: missing or empty".
  for (std::size_t i = 0; i < kPhraseCount; ++i) {
    auto member = object.find(kPhraseKeys[i]);
    if (member == object.end() || !member->is_string() || member->get<std::string>().empty())
      return makeError("phrases_invalid",
                       path + "." + std::string(kPhraseKeys[i]) + ": missing or empty");
    texts[i] = member->get<std::string>();
  }
  return texts;
}

Result<PhraseLanguage> readLanguage(const Json& record, const std::string& path) {
  if (!record.is_object()) return makeError("phrases_invalid", path + ": must be an object");
  PhraseLanguage language;
  // Both required members are checked before either is read, so the reads below only touch members
  // known to be non-empty text.
  for (const char* name : {"code", "name_vi"}) {
    auto member = record.find(name);
    if (member == record.end() || !member->is_string() || member->get<std::string>().empty())
      return makeError("phrases_invalid", path + "." + name + ": missing or empty");
  }
  language.code = record["code"].get<std::string>();
  language.name_vi = record["name_vi"].get<std::string>();
  // "rtl" is optional and stays false when absent; a member that is present but not a boolean is
  // an error, not a default.
  if (record.contains("rtl")) {
    if (!record["rtl"].is_boolean())
      return makeError("phrases_invalid", path + ".rtl: not a boolean");
    language.rtl = record["rtl"].get<bool>();
  }
  auto strings =
      readTexts(record.contains("strings") ? record["strings"] : Json(), path + ".strings");
  if (!strings) return strings.error();
  language.strings = std::move(*strings);
  return language;
}

// Copies each ISO3 entry in the order items() yields them; codes are only checked to be text here,
// not matched against language records, which cardLanguages handles later by skipping unknown
// codes. An empty list is accepted.
Status readCountryMap(const Json& map, PhraseTable& table) {
  if (!map.is_object()) return makeError("phrases_invalid", "country_languages: must be an object");
  for (const auto& [iso3, codes] : map.items()) {
    const std::string path = "country_languages." + iso3;
    if (!codes.is_array()) return makeError("phrases_invalid", path + ": must be a list");
    std::vector<std::string> list;
    for (const Json& code : codes) {
      if (!code.is_string()) return makeError("phrases_invalid", path + ": codes must be text");
      list.push_back(code.get<std::string>());
    }
    table.country_languages.emplace_back(iso3, std::move(list));
  }
  return {};
}

// ---- building the card ----

Json segment(std::string_view text, bool bold = false) {
  // Every line on the card is an array of these runs, each carrying its text and whether it is
  // bold.
  return Json{{"text", text}, {"bold", bold}};
}

// "label value" with value bold; nothing when value is empty.
void appendBold(Json& line, std::string_view text) {
  if (!text.empty()) line.push_back(segment(text, true));
}

// The bold part and the plain part after it, separated by a space when both are there.
Json labelledPair(std::string_view label, std::string_view bold, std::string_view plain) {
  // Worked example: label "Bảo hiểm / Insurance: ", bold "Bảo Việt", plain "1900 0000" give three
  // runs ending in " 1900 0000"; with no bold part, as for a contact given only by phone, the
  // plain run gets no leading space.
  Json line = Json::array({segment(label)});
  appendBold(line, bold);
  if (!plain.empty())
    line.push_back(segment(bold.empty() ? std::string(plain) : " " + std::string(plain)));
  return line;
}

// Each line appears only when one of its values is non-empty, so a card with no values gets an
// empty list; the lines that do appear keep this fixed order.
Json personalLines(const CardValues& v) {
  Json lines = Json::array();
  // The nationality is a fixed bold "Vietnamese" and is printed only beside a name.
  if (!v.full_name.empty())
    lines.push_back(
        Json::array({segment("Họ tên / Name: "), segment(v.full_name, true),
                     segment(" · Quốc tịch / Nationality: "), segment("Vietnamese", true)}));
  if (!v.stay_name.empty() || !v.stay_address.empty())
    lines.push_back(labelledPair("Nơi ở / Staying at: ", v.stay_name, v.stay_address));
  if (!v.contact_name.empty() || !v.contact_phone.empty())
    lines.push_back(
        labelledPair("Liên hệ khẩn / Emergency contact: ", v.contact_name, v.contact_phone));
  if (!v.insurer.empty() || !v.insurance_hotline.empty()) {
    Json line = labelledPair("Bảo hiểm / Insurance: ", v.insurer, v.insurance_hotline);
    // The policy number is only appended to an insurance line that already exists, so a policy
    // reference without an insurer or hotline prints nothing.
    if (!v.policy_ref.empty()) line.push_back(segment(" · No. " + v.policy_ref));
    lines.push_back(std::move(line));
  }
  if (!v.blood_type.empty())
    lines.push_back(Json::array({segment("Nhóm máu / Blood type: "), segment(v.blood_type, true)}));
  return lines;
}

Json missionLines(const rules::Mission& mission) {
  // Builds three lines: the bold Vietnamese name, the address, then the phone line, which gains
  // the emergency number only when that optional is set and non-empty.
  Json phone = Json::array({segment(mission.phone, true)});
  if (mission.emergency_phone && !mission.emergency_phone->empty()) {
    phone.push_back(segment(" · Khẩn / Emergency: "));
    phone.push_back(segment(*mission.emergency_phone, true));
  }
  return Json::array({Json::array({segment(mission.name_vi, true)}),
                      Json::array({segment(mission.address)}), std::move(phone)});
}

Json frontHalf(const rules::Country& country, const CardValues& values) {
  const rules::EmergencyNumbers& numbers = country.emergency_numbers;
  Json front;
  front["heading"] = country.flag + " " + country.name_vi + " · " + country.name;
  // All three numbers are always listed in police, ambulance, fire order, with whatever text the
  // country record holds.
  front["numbers"] =
      Json::array({Json{{"label", "Cảnh sát / Police"}, {"number", numbers.police}},
                   Json{{"label", "Cấp cứu / Ambulance"}, {"number", numbers.ambulance}},
                   Json{{"label", "Cứu hỏa / Fire"}, {"number", numbers.fire}}});
  // Set to null first so the member is always in the model; it is replaced only when a non-empty
  // tourist police number exists.
  front["tourist_police"] = nullptr;
  if (numbers.tourist_police && !numbers.tourist_police->empty())
    front["tourist_police"] = Json::array(
        {segment("Cảnh sát du lịch / Tourist police: "), segment(*numbers.tourist_police, true)});
  front["missions_heading"] = "Cơ quan đại diện Việt Nam / Embassy of Vietnam";
  Json missions = Json::array();
  // Only the first two missions in record order are printed; when there are none, no_mission
  // carries the sentence pointing to the hotline line that follows.
  for (std::size_t i = 0; i < country.vn_missions.size() && i < 2; ++i)
    missions.push_back(missionLines(country.vn_missions[i]));
  front["no_mission"] = missions.empty()
                            ? Json("Không có tại nước này — gọi tổng đài bảo hộ công dân bên dưới.")
                            : Json(nullptr);
  front["missions"] = std::move(missions);
  front["hotline"] = Json::array(
      {segment("Bảo hộ công dân / Citizen protection hotline: "), segment(kCitizenHotline, true)});
  front["personal"] = personalLines(values);
  return front;
}

// Local text is tagged with its code and direction so the interface can set the language and
// right-to-left layout per run.
Json localText(const PhraseLanguage& language, std::string text) {
  return Json{{"text", std::move(text)}, {"lang", language.code}, {"rtl", language.rtl}};
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  // The separator goes only before the second and later parts, e.g. {"Peanuts", "shellfish"}
  // becomes "Peanuts, shellfish".
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out;
}

// The allergy or condition box: the lead-in phrase, the ticked names, then the free text.
Json statementBox(const PhraseTable& table, const PhraseLanguage* local, std::string_view lead_key,
                  const std::vector<std::string>& keys, const std::string& other) {
  // Returns null rather than an empty box when nothing was ticked or typed, which is how the model
  // marks the box as absent.
  if (keys.empty() && other.empty()) return nullptr;
  const PhraseLanguage& english = table.english();
  std::vector<std::string> english_parts;
  for (const std::string& key : keys) english_parts.push_back(english.text(key));
  if (!other.empty()) english_parts.push_back(other);
  Json box;
  box["local"] = nullptr;
  if (local) {
    std::vector<std::string> local_parts;
    for (const std::string& key : keys) local_parts.push_back(local->text(key));
    if (!other.empty()) local_parts.push_back(other);
    box["local"] = localText(*local, local->text(lead_key) + " " + joined(local_parts));
  }
  box["english"] = english.text(lead_key) + " " + joined(english_parts);
  return box;
}

Json phraseHalf(const PhraseTable& table, const PhraseLanguage* local, const CardValues& values) {
  const PhraseLanguage& english = table.english();
  Json half;
  // Names the local language in Vietnamese beside English, or English alone when the card has no
  // local language.
  half["heading"] = local ? local->name_vi + " · English" : std::string("English");
  // These four rows are always present in this order; take_me can only be appended after them.
  std::vector<std::string_view> keys = {"help", "ambulance", "police", "vietnamese_citizen"};
  // The driver needs the address itself; without one the sentence would point at nothing.
  if (!values.stay_address.empty()) keys.push_back("take_me");
  Json rows = Json::array();
  for (std::string_view key : keys) {
    Json row;
    row["key"] = key;
    row["local"] = local ? localText(*local, local->text(key)) : Json(nullptr);
    // English is bold only on an English-only card, where it is the text meant to be read.
    row["english"] = Json{{"text", english.text(key)}, {"bold", local == nullptr}};
    // Each row also carries the Vietnamese text of the same key, taken from its slot in
    // table.vietnamese.
    row["vietnamese"] = table.vietnamese[keyIndex(key)];
    rows.push_back(std::move(row));
  }
  half["rows"] = std::move(rows);
  half["allergies"] =
      statementBox(table, local, "allergic_to", values.allergens, values.allergy_other);
  half["conditions"] =
      statementBox(table, local, "i_have", values.conditions, values.condition_other);
  return half;
}

Json languageJson(const PhraseLanguage& language) {
  return Json{{"code", language.code}, {"name_vi", language.name_vi}, {"rtl", language.rtl}};
}

template <std::size_t N>
Json optionList(const PhraseTable& table, const std::array<std::string_view, N>& keys) {
  Json list = Json::array();
  // Labels come from the Vietnamese texts, so the picker shows Vietnamese while the value it sends
  // back is the key.
  for (std::string_view key : keys)
    list.push_back(Json{{"key", key}, {"label_vi", table.vietnamese[keyIndex(key)]}});
  return list;
}

Json cardOptions(const PhraseTable& table) {
  Json blood = Json::array();
  // Includes the empty entry, so "not given" is one of the offered choices.
  for (std::string_view type : kBloodTypes) blood.push_back(type);
  return Json{{"allergens", optionList(table, kAllergenKeys)},
              {"conditions", optionList(table, kConditionKeys)},
              {"blood_types", std::move(blood)}};
}

// ---- reading the values ----

Result<std::string> trimmedText(const Json& values, const char* name) {
  auto member = values.find(name);
  // Absent and null both mean "not given" and yield an empty string; any other non-string type is
  // a bad_params error naming the member.
  if (member == values.end() || member->is_null()) return std::string();
  if (!member->is_string()) return makeError("bad_params", std::string(name) + " must be text");
  return std::string(trimSpace(member->get_ref<const std::string&>()));
}

template <std::size_t N>
Result<std::vector<std::string>> keyList(const Json& values, const char* name,
                                         const std::array<std::string_view, N>& allowed) {
  std::vector<std::string> keys;
  auto member = values.find(name);
  if (member == values.end() || member->is_null()) return keys;
  if (!member->is_array()) return makeError("bad_params", std::string(name) + " must be a list");
  for (const Json& key : *member) {
    if (!key.is_string() || !listed(allowed, key.get<std::string>()))
      return makeError("bad_params", std::string(name) + " holds an unknown key");
    // Duplicates are dropped keeping the first occurrence, so ["seafood", "peanuts", "seafood"]
    // becomes ["seafood", "peanuts"]; a single unknown or non-string entry fails the whole list.
    if (std::find(keys.begin(), keys.end(), key.get<std::string>()) == keys.end())
      keys.push_back(key.get<std::string>());
  }
  return keys;
}

}  // namespace

const std::string& PhraseLanguage::text(std::string_view key) const {
  // The key must be one of kPhraseKeys, since its position there is the index into strings.
  return strings[keyIndex(key)];
}

const PhraseLanguage* PhraseTable::language(std::string_view code) const {
  // Linear scan in file order; parsePhraseTable refuses repeated codes, so the first match is the
  // only one.
  for (const PhraseLanguage& record : languages)
    if (record.code == code) return &record;
  return nullptr;
}

const PhraseLanguage& PhraseTable::english() const {
  // Dereferenced without a check: any table parsePhraseTable returned holds an "en" record, so the
  // pointer is non-null.
  return *language("en");
}

Result<PhraseTable> parsePhraseTable(std::string_view text) {
  auto document = parseJsonStrict(text);
  if (!document) return makeError("phrases_invalid", "phrase table: " + document.error().message);
  if (!document->is_object())
    return makeError("phrases_invalid", "phrase table: must be an object");
  // Checks run in this order: Vietnamese texts, each language, code uniqueness, presence of "en",
  // then the map; the first failure is returned.
  PhraseTable table;
  auto vietnamese = readTexts(document->contains("vietnamese") ? (*document)["vietnamese"] : Json(),
                              "vietnamese");
  if (!vietnamese) return vietnamese.error();
  table.vietnamese = std::move(*vietnamese);
  const Json& languages = document->contains("languages") ? (*document)["languages"] : Json();
  if (!languages.is_array()) return makeError("phrases_invalid", "languages: must be a list");
  for (std::size_t i = 0; i < languages.size(); ++i) {
    auto language = readLanguage(languages[i], "languages." + std::to_string(i));
    if (!language) return language.error();
    // The repeat is found against records already kept, so the later copy is the one named: a
    // record at index 3 reusing an earlier code reports "languages.3.code: repeated".
    if (table.language(language->code))
      return makeError("phrases_invalid", "languages." + std::to_string(i) + ".code: repeated");
    table.languages.push_back(std::move(*language));
  }
  // English is required because english() and the English text of every row and box rely on it.
  if (!table.language("en")) return makeError("phrases_invalid", "languages: no record for en");
  auto map = readCountryMap(
      document->contains("country_languages") ? (*document)["country_languages"] : Json(), table);
  if (!map) return map.error();
  return table;
}

const Result<PhraseTable>& phraseTable() {
  // Parsed on the first call only, and the Result is kept even when it is an error, so a broken
  // embedded document fails every later call the same way without reparsing.
  static const Result<PhraseTable> table = parsePhraseTable(kPhraseTableDocument);
  return table;
}

std::vector<const PhraseLanguage*> cardLanguages(const PhraseTable& table, std::string_view iso3) {
  std::vector<const PhraseLanguage*> out;
  // Scans every map entry, so a country absent from the map yields an empty list. Codes without a
  // record are dropped, and so is "en" because English is always printed beside the local text.
  for (const auto& [country, codes] : table.country_languages) {
    if (country != iso3) continue;
    for (const std::string& code : codes) {
      const PhraseLanguage* language = table.language(code);
      if (language && code != "en") out.push_back(language);
    }
  }
  return out;
}

Result<CardValues> cardValuesFromJson(const Json& values) {
  CardValues out;
  // A null values member means nothing was typed: every field stays empty, which still makes a
  // valid card.
  if (values.is_null()) return out;
  if (!values.is_object()) return makeError("bad_params", "values must be an object");
  std::pair<const char*, std::string*> texts[] = {{"full_name", &out.full_name},
                                                  {"stay_name", &out.stay_name},
                                                  {"stay_address", &out.stay_address},
                                                  {"contact_name", &out.contact_name},
                                                  {"contact_phone", &out.contact_phone},
                                                  {"blood_type", &out.blood_type},
                                                  {"allergy_other", &out.allergy_other},
                                                  {"condition_other", &out.condition_other},
                                                  {"insurer", &out.insurer},
                                                  {"insurance_hotline", &out.insurance_hotline},
                                                  {"policy_ref", &out.policy_ref}};
  // Each text member is read and trimmed in turn; the first bad one returns its error before any
  // later member is read.
  for (auto& [name, target] : texts) {
    auto text = trimmedText(values, name);
    if (!text) return text.error();
    *target = std::move(*text);
  }
  // Checked after trimming, so " O+ " passes; the empty entry of kBloodTypes lets an absent blood
  // type through.
  if (!listed(kBloodTypes, out.blood_type))
    return makeError("bad_params", "blood_type is not a blood type");
  auto allergens = keyList(values, "allergens", kAllergenKeys);
  if (!allergens) return allergens.error();
  out.allergens = std::move(*allergens);
  auto conditions = keyList(values, "conditions", kConditionKeys);
  if (!conditions) return conditions.error();
  out.conditions = std::move(*conditions);
  return out;
}

Result<Json> walletCard(const rules::Country& country, const PhraseTable& table,
                        const CardValues& values, std::string_view language) {
  std::vector<const PhraseLanguage*> languages = cardLanguages(table, country.iso3);
  // With no requested code, the first language in map order becomes local, or none for an
  // English-only country.
  const PhraseLanguage* local = languages.empty() ? nullptr : languages.front();
  // A requested code must be one that cardLanguages offers; since "en" is never offered, asking
  // for it is a bad_params error, as is any code on an English-only card.
  if (!language.empty()) {
    auto chosen = std::find_if(languages.begin(), languages.end(),
                               [&](const PhraseLanguage* l) { return l->code == language; });
    if (chosen == languages.end())
      return makeError("bad_params", "language is not offered for " + country.iso3);
    local = *chosen;
  }
  Json card;
  card["iso3"] = country.iso3;
  card["languages"] = Json::array();
  // Every offered language is listed so the interface can switch between them; "language" names
  // the one in use.
  for (const PhraseLanguage* l : languages) card["languages"].push_back(languageJson(*l));
  card["language"] = local ? languageJson(*local) : Json(nullptr);
  card["front"] = frontHalf(country, values);
  card["phrases"] = phraseHalf(table, local, values);
  card["options"] = cardOptions(table);
  return card;
}

}  // namespace korvane::documents
