// The letter templates as RPC methods and as `korvane-tool letter`.
//
//   letterTemplates {} -> [template]   (documents/letter_templates.h, options expanded)
//   renderLetter {template_id, values?, lang?} -> {blocks, text, html}
//   letterPrefill {trip_id} -> {destination, travel_from, travel_to, employee_name,
//                               applicant_name, traveller_names, companions} | null
//
// Stateless: typed values are read for the one answer and kept nowhere. `lang` defaults to the
// template's first language and must be one it offers. A malformed parameter is an English error
// naming it; an unknown template a Vietnamese one. letterPrefill reads the stored trip and its
// members (null when no such trip). Core thread; the services must outlive the dispatcher.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "trips/trips.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::documents {

// What renderLetter answers, for the RPC method and the command line.
Result<Json> renderLetterAnswer(const Json& params);

// The prefill values of a trip record and its members (in member order).
Json letterPrefillValues(const Json& trip, const std::vector<Json>& members);

void registerLetterMethods(api::Dispatcher& dispatcher, trips::Trips& trips);

// `korvane-tool letter --template ID [--lang vi|en] [--html | --text]`: values (a JSON object of
// field key -> text) on `in`; the {blocks, text, html} answer as JSON on `out`, or only the HTML
// document or the plain text. Exit 0, 1 invalid input, 2 usage; errors on `err`.
int runLetterCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                     std::ostream& err);

}  // namespace korvane::documents
