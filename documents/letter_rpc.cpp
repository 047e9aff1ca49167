/*
 * Exposes the letter templates as three dispatcher methods and as a command-line run that reads
 * values from a stream. renderLetterAnswer is the path both share. It checks the parameters and
 * looks the template up in the cached letterTemplates() result. It then renders the blocks once
 * and returns them with their plain-text and HTML forms. letterPrefillValues builds suggested
 * field values from a stored trip record and its members, without reading any template.
 */
#include "documents/letter_rpc.h"

#include <iterator>

#include "api/dispatcher.h"
#include "documents/letter_templates.h"

namespace korvane::documents {
namespace {

// An absent or null values member gives an empty map, and a null entry is skipped, so in both
// cases the field prints as the blank. Any other non-text entry fails with a message naming its
// key: {"values":{"age":30}} gives "values.age must be text".
Result<LetterValues> valuesParam(const Json& params) {
  LetterValues values;
  auto it = params.find("values");
  if (it == params.end() || it->is_null()) return values;
  if (!it->is_object()) return makeError("bad_params", "values must be an object");
  for (const auto& [key, value] : it->items()) {
    if (value.is_null()) continue;
    if (!value.is_string()) return makeError("bad_params", "values." + key + " must be text");
    values.emplace(key, value.get<std::string>());
  }
  return values;
}

// Joins the display names from index first onward with ", ", skipping members whose name is
// missing, not text or empty. For names A, (none), C it gives "A, C" from 0 and "C" from 1.
std::string joinNames(const std::vector<Json>& members, std::size_t first) {
  std::string out;
  for (std::size_t i = first; i < members.size(); ++i) {
    const Json& name = members[i].contains("display_name") ? members[i]["display_name"] : Json();
    if (!name.is_string() || name.get<std::string>().empty()) continue;
    if (!out.empty()) out += ", ";
    out += name.get<std::string>();
  }
  return out;
}

// Gives an empty string when the member is absent or not text.
std::string textOf(const Json& record, const char* name) {
  auto it = record.find(name);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<Json> renderLetterAnswer(const Json& params) {
  if (!params.is_object()) return makeError("bad_params", "params must be an object");
  auto id = requireString(params, "template_id");
  if (!id) return id.error();
  auto values = valuesParam(params);
  if (!values) return values.error();
  const auto& templates = letterTemplates();
  if (!templates) return templates.error();
  const LetterTemplate* letter = templates->find(*id);
  if (!letter) return makeError("unknown_template", "Không có mẫu giấy tờ \"" + *id + "\".");
  // The template reader rejects an empty langs list, so front() has an element. The first listed
  // language is the default.
  std::string lang = letter->langs.front();
  if (auto it = params.find("lang"); it != params.end() && !it->is_null()) {
    if (!it->is_string() || !letter->offers(it->get<std::string>()))
      return makeError("bad_params", "lang must be one of the template's languages");
    lang = it->get<std::string>();
  }
  auto blocks = renderLetter(*letter, *values, lang);
  return Json{{"blocks", letterBlocksJson(blocks)},
              {"text", letterText(blocks)},
              {"html", letterHtml(blocks, letter->title_vi)}};
}

// Only the first destination is used, and only when it is text. The first member's name fills both
// employee_name and applicant_name. Companions start at the second member, so a lone traveller has
// none.
Json letterPrefillValues(const Json& trip, const std::vector<Json>& members) {
  std::string destination;
  if (auto it = trip.find("destinations"); it != trip.end() && it->is_array() && !it->empty() &&
                                           (*it)[0].is_string())
    destination = (*it)[0].get<std::string>();
  std::string first = members.empty() ? std::string() : textOf(members[0], "display_name");
  return Json{{"destination", destination},
              {"travel_from", textOf(trip, "depart_date")},
              {"travel_to", textOf(trip, "return_date")},
              {"employee_name", first},
              {"applicant_name", first},
              {"traveller_names", joinNames(members, 0)},
              {"companions", joinNames(members, 1)}};
}

void registerLetterMethods(api::Dispatcher& dispatcher, trips::Trips& trips) {
  dispatcher.add("letterTemplates", [](const Json&) -> Result<Json> {
    const auto& templates = letterTemplates();
    if (!templates) return templates.error();
    Json out = Json::array();
    for (const auto& letter : templates->templates) out.push_back(letterTemplateJson(letter));
    return out;
  });
  dispatcher.add("renderLetter", [](const Json& params) { return renderLetterAnswer(params); });
  dispatcher.add("letterPrefill", [&trips](const Json& params) -> Result<Json> {
    auto id = requireString(params, "trip_id");
    if (!id) return id.error();
    auto trip = trips.getTrip(*id);
    if (!trip) return trip.error();
    // The lookup succeeded but found no such trip, so the answer is null rather than an error.
    if (!*trip) return Json();
    auto members = trips.repository().listMembers(*id);
    if (!members) return members.error();
    return letterPrefillValues(**trip, *members);
  });
}

int runLetterCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  const char* usage = "usage: korvane-tool letter --template ID [--lang vi|en] [--html | --text]\n";
  std::string id, lang, form = "json";
  // --template and --lang take the next argument and may repeat, with the later value winning.
  // Only one of --html or --text is allowed, since a second finds form already changed. A flag
  // without its value, or any other argument, prints usage and exits 2.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--template" || args[i] == "--lang") && i + 1 < args.size()) {
      (args[i] == "--template" ? id : lang) = args[i + 1];
      ++i;
    } else if ((args[i] == "--html" || args[i] == "--text") && form == "json") {
      form = args[i].substr(2);
    } else {
      err << usage;
      return 2;
    }
  }
  if (id.empty()) {
    err << usage;
    return 2;
  }
  std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json values = Json::object();
  // Blank or whitespace-only input means no values, so every field prints as the blank. Parsed
  // input that is not an object is rejected by renderLetterAnswer, and the run exits 1.
  if (input.find_first_not_of(" \t\r\n") != std::string::npos) {
    auto parsed = parseJson(input);
    if (!parsed) {
      err << "values: " << parsed.error().message << "\n";
      return 1;
    }
    values = std::move(*parsed);
  }
  Json params = {{"template_id", id}, {"values", values}};
  if (!lang.empty()) params["lang"] = lang;
  auto answer = renderLetterAnswer(params);
  if (!answer) {
    err << answer.error().message << "\n";
    return 1;
  }
  if (form == "json")
    out << dumpJson(*answer) << "\n";
  else
    out << (*answer)[form].get<std::string>();
  return 0;
}

}  // namespace korvane::documents
