/*
 * Turns the embedded template document into checked LetterTemplates, and turns each template back
 * into the JSON the interface reads. parseLetterTemplates reads the shared option lists first,
 * then each template record through readTemplate. readTemplate reads the record's fields with
 * readField against those lists, and its wording with readTexts against the requiredTexts table.
 * Any failure stops the parse at once with a letters_invalid error whose message starts with the
 * dotted path of the member. letterTemplates() keeps the one parse of the embedded text, success
 * or error, for the life of the process.
 */
#include "documents/letter_templates.h"

#include <algorithm>
#include <array>
#include <set>

namespace korvane::documents {
namespace {

Error invalid(const std::string& message) { return makeError("letters_invalid", message); }

// The texts each letter reads, per template: those of both languages, then the ones a single
// language adds. A template missing one would print its key instead of its wording.
struct RequiredTexts {
  std::string_view id;
  // vi_only is checked only when the template offers vi, and en_only only when it offers en. both
  // is checked for each offered language.
  std::vector<std::string_view> both, vi_only, en_only;
};

// Also serves as the list of accepted template ids: readTemplate rejects an id not listed here.
// parseLetterTemplates requires exactly as many templates as there are entries, and repeats are
// rejected, so each of the five ids appears once.
const std::vector<RequiredTexts>& requiredTexts() {
  static const std::vector<RequiredTexts> table = {
      {"employment_leave",
       {"address", "phone", "title", "intro", "label_name", "label_dob", "label_passport",
        "label_position", "label_since", "label_salary", "employment", "return", "note"},
       {},
       {"to"}},
      {"cover_letter",
       {"to", "subject", "identity", "enclosed", "companions", "occupation", "employer",
        "pay_self", "pay_sponsor", "return", "closing", "signature"},
       {},
       {"greeting"}},
      {"sponsor_letter",
       {"title", "to", "label_name", "label_dob", "label_id", "label_address", "label_phone",
        "label_occupation", "relationship", "commitment", "signer", "note"},
       {},
       {}},
      {"itinerary",
       {"title", "label_travellers", "label_flight_in", "label_flight_out", "head_day",
        "head_date", "head_city", "head_activities", "head_stay", "arrival", "departure"},
       {},
       {}},
      {"parental_consent",
       {"title", "intro_one", "intro_two", "label_name", "label_id", "label_address",
        "label_phone", "parents_one", "parents_two", "consent_one", "consent_two", "companion",
        "companion_relationship", "note", "certification"},
       {"responsibility_one", "responsibility_two"},
       {}},
  };
  return table;
}

// A required member must exist and be non-empty text. An optional one may be absent (read as an
// empty string) or empty, but if present it must still be text. Messages join path and name:
// "templates.2" and "slug" give "templates.2.slug: missing".
Result<std::string> textMember(const Json& object, const char* name, const std::string& path,
                               bool required) {
  auto it = object.find(name);
  if (it == object.end()) {
    if (required) return invalid(path + "." + name + ": missing");
    return std::string();
  }
  if (!it->is_string() || (required && it->get<std::string>().empty()))
    return invalid(path + "." + name + ": must be non-empty text");
  return it->get<std::string>();
}

// Each entry must be an object with non-empty value, vi and en texts. The path gains the entry
// index, as in "options.<name>.3.vi: missing".
Result<std::vector<LetterOption>> readOptionList(const Json& list, const std::string& path) {
  if (!list.is_array() || list.empty()) return invalid(path + ": must be a non-empty list");
  std::vector<LetterOption> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = path + "." + std::to_string(i);
    if (!list[i].is_object()) return invalid(at + ": must be an object");
    LetterOption option;
    for (auto [member, target] : {std::pair{"value", &option.value}, std::pair{"vi", &option.vi},
                                  std::pair{"en", &option.en}}) {
      auto text = textMember(list[i], member, at, true);
      if (!text) return text.error();
      *target = std::move(*text);
    }
    out.push_back(std::move(option));
  }
  return out;
}

Result<LetterField> readField(const Json& record, const std::string& path,
                              const std::map<std::string, std::vector<LetterOption>>& lists) {
  if (!record.is_object()) return invalid(path + ": must be an object");
  LetterField field;
  // key, label_vi and group are required; kind, placeholder and hint_vi may be omitted and then
  // read as empty.
  for (auto [member, target, required] :
       {std::tuple{"key", &field.key, true}, std::tuple{"label_vi", &field.label_vi, true},
        std::tuple{"group", &field.group, true}, std::tuple{"kind", &field.kind, false},
        std::tuple{"placeholder", &field.placeholder, false},
        std::tuple{"hint_vi", &field.hint_vi, false}}) {
    auto text = textMember(record, member, path, required);
    if (!text) return text.error();
    *target = std::move(*text);
  }
  // The empty kind is listed because an omitted kind reads as "" and means one-line text.
  static const std::set<std::string, std::less<>> kinds = {"", "date", "select", "textarea",
                                                           "country"};
  if (!kinds.contains(field.kind)) return invalid(path + ".kind: unknown kind " + field.kind);
  if (auto it = record.find("optional"); it != record.end()) {
    if (!it->is_boolean()) return invalid(path + ".optional: must be true or false");
    field.optional = it->get<bool>();
  }
  // A select field gets its own copy of the named shared list, so letterTemplateJson can expand
  // options per field. An options member on any other kind is an error rather than being ignored.
  if (field.kind == "select") {
    auto it = record.find("options");
    if (it == record.end() || !it->is_string() || !lists.contains(it->get<std::string>()))
      return invalid(path + ".options: must name a shared option list");
    field.options = lists.at(it->get<std::string>());
  } else if (record.contains("options")) {
    return invalid(path + ".options: only select fields have options");
  }
  return field;
}

Status readTexts(const Json& texts, const RequiredTexts& required, LetterTemplate& letter,
                 const std::string& path) {
  // Only the offered languages are read, and a texts entry for another language is ignored. Keys
  // beyond the required ones are accepted. The required ones are checked after all keys are
  // copied, so an employment_leave template offering en needs its thirteen shared keys plus "to"
  // under texts.en.
  if (!texts.is_object()) return invalid(path + ": must be an object");
  for (const std::string& lang : letter.langs) {
    const std::string at = path + "." + lang;
    auto it = texts.find(lang);
    if (it == texts.end() || !it->is_object()) return invalid(at + ": missing");
    auto& target = letter.texts[lang];
    for (const auto& [key, value] : it->items()) {
      if (!value.is_string()) return invalid(at + "." + key + ": must be text");
      target.emplace(key, value.get<std::string>());
    }
    const auto& extra = lang == "vi" ? required.vi_only : required.en_only;
    for (const auto* keys : {&required.both, &extra})
      for (std::string_view key : *keys)
        if (!target.contains(key)) return invalid(at + ": missing text \"" + std::string(key) + "\"");
  }
  return {};
}

Result<LetterTemplate> readTemplate(const Json& record, const std::string& path,
                                    const std::map<std::string, std::vector<LetterOption>>& lists) {
  if (!record.is_object()) return invalid(path + ": must be an object");
  LetterTemplate letter;
  for (auto [member, target] :
       {std::pair{"id", &letter.id}, std::pair{"slug", &letter.slug},
        std::pair{"title_vi", &letter.title_vi}, std::pair{"summary_vi", &letter.summary_vi},
        std::pair{"when_vi", &letter.when_vi}}) {
    auto text = textMember(record, member, path, true);
    if (!text) return text.error();
    *target = std::move(*text);
  }
  // The id is checked early because it selects the RequiredTexts entry that readTexts checks
  // against.
  auto known = std::find_if(requiredTexts().begin(), requiredTexts().end(),
                            [&](const RequiredTexts& r) { return r.id == letter.id; });
  if (known == requiredTexts().end()) return invalid(path + ".id: unknown template " + letter.id);
  // The slug names saved files: keep it to plain lower-case ASCII.
  if (!std::all_of(letter.slug.begin(), letter.slug.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
      }))
    return invalid(path + ".slug: only a-z, 0-9 and \"-\"");

  // An absent tips_vi reads as null and fails, so the member is required, though an empty list
  // passes.
  const Json& tips = record.contains("tips_vi") ? record["tips_vi"] : Json();
  if (!tips.is_array()) return invalid(path + ".tips_vi: must be a list");
  for (const Json& tip : tips) {
    if (!tip.is_string() || tip.get<std::string>().empty())
      return invalid(path + ".tips_vi: every tip must be non-empty text");
    letter.tips_vi.push_back(tip.get<std::string>());
  }
  // Takes one or two entries, each vi or en, without repeats, and keeps their order because the
  // first is the default language. langs must be read before texts, since readTexts walks this
  // list.
  const Json& langs = record.contains("langs") ? record["langs"] : Json();
  if (!langs.is_array() || langs.empty() || langs.size() > 2)
    return invalid(path + ".langs: must list vi and/or en");
  for (const Json& lang : langs) {
    if (lang != "vi" && lang != "en") return invalid(path + ".langs: must list vi and/or en");
    if (letter.offers(lang.get<std::string>())) return invalid(path + ".langs: repeated");
    letter.langs.push_back(lang.get<std::string>());
  }
  const Json& fields = record.contains("fields") ? record["fields"] : Json();
  if (!fields.is_array() || fields.empty()) return invalid(path + ".fields: must be a list");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    auto field = readField(fields[i], path + ".fields." + std::to_string(i), lists);
    if (!field) return field.error();
    // Field keys must be unique within a template, checked by a linear search of the fields read
    // so far.
    if (letter.field(field->key))
      return invalid(path + ".fields." + std::to_string(i) + ".key: repeated " + field->key);
    letter.fields.push_back(std::move(*field));
  }
  if (auto status = readTexts(record.contains("texts") ? record["texts"] : Json(), *known, letter,
                              path + ".texts");
      !status)
    return status.error();
  return letter;
}

}  // namespace

// Linear search in file order, returning null when no field has the key. The pointer stays valid
// only while fields is unchanged.
const LetterField* LetterTemplate::field(std::string_view key) const {
  for (const auto& f : fields)
    if (f.key == key) return &f;
  return nullptr;
}

bool LetterTemplate::offers(std::string_view lang) const {
  return std::find(langs.begin(), langs.end(), lang) != langs.end();
}

// Linear search by id, returning null when absent. Pointers into the cached letterTemplates()
// result stay valid for the process, since that result is const.
const LetterTemplate* LetterTemplates::find(std::string_view id) const {
  for (const auto& t : templates)
    if (t.id == id) return &t;
  return nullptr;
}

// An absent options or templates member reads as null and fails, so both are required. options may
// be an empty object, but then no template may have a select field.
Result<LetterTemplates> parseLetterTemplates(std::string_view text) {
  auto document = parseJsonStrict(text);
  if (!document) return invalid(document.error().message);
  if (!document->is_object()) return invalid("document: must be an object");
  const Json& options = document->contains("options") ? (*document)["options"] : Json();
  if (!options.is_object()) return invalid("options: must be an object");
  std::map<std::string, std::vector<LetterOption>> lists;
  for (const auto& [name, list] : options.items()) {
    auto read = readOptionList(list, "options." + name);
    if (!read) return read.error();
    lists.emplace(name, std::move(*read));
  }
  const Json& records = document->contains("templates") ? (*document)["templates"] : Json();
  if (!records.is_array()) return invalid("templates: must be a list");
  LetterTemplates out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto letter = readTemplate(records[i], "templates." + std::to_string(i), lists);
    if (!letter) return letter.error();
    // A repeated id is checked here as well as by the count below, which alone would miss one id
    // appearing twice in place of another.
    if (out.find(letter->id)) return invalid("templates." + std::to_string(i) + ".id: repeated");
    out.templates.push_back(std::move(*letter));
  }
  if (out.templates.size() != requiredTexts().size())
    return invalid("templates: expected " + std::to_string(requiredTexts().size()) + " templates");
  return out;
}

const Result<LetterTemplates>& letterTemplates() {
  // Initialised once, in a thread-safe way, on the first call. A broken document therefore makes
  // every later call return the same error.
  static const Result<LetterTemplates> parsed = parseLetterTemplates(kLetterTemplatesDocument);
  return parsed;
}

// kind, placeholder, optional and hint_vi appear only when set. key, label_vi and group are always
// present, and options only for select fields, expanded to value, vi and en.
Json letterTemplateJson(const LetterTemplate& letter) {
  Json fields = Json::array();
  for (const auto& f : letter.fields) {
    Json field = {{"key", f.key}, {"label_vi", f.label_vi}};
    if (!f.kind.empty()) field["kind"] = f.kind;
    if (!f.placeholder.empty()) field["placeholder"] = f.placeholder;
    if (f.optional) field["optional"] = true;
    if (!f.hint_vi.empty()) field["hint_vi"] = f.hint_vi;
    field["group"] = f.group;
    if (f.kind == "select") {
      Json options = Json::array();
      for (const auto& o : f.options)
        options.push_back(Json{{"value", o.value}, {"vi", o.vi}, {"en", o.en}});
      field["options"] = std::move(options);
    }
    fields.push_back(std::move(field));
  }
  return Json{{"id", letter.id},           {"slug", letter.slug},
              {"title_vi", letter.title_vi}, {"summary_vi", letter.summary_vi},
              {"when_vi", letter.when_vi},   {"tips_vi", letter.tips_vi},
              {"langs", letter.langs},       {"fields", std::move(fields)}};
}

}  // namespace korvane::documents
