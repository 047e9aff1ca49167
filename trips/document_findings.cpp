/*
 * Assembles, member by member, the vault documents each member may use and the context the
 * document cross-checker needs, then runs the check. A document whose member_id is absent or null
 * is shared and counts for every member. A member's assessment is looked up by id among the
 * assessed members and supplies the latest passport validity date and an insurance minimum. A
 * member without an assessment gets a context holding only the trip dates and the member's name.
 */
#include "trips/document_findings.h"

namespace korvane::trips {
namespace {

// A missing or non-string value reads as empty text.
std::string textOf(const Json& record, const char* name) {
  auto it = record.find(name);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const engine::TripAssessment* assessmentOf(const AssessedMembers& assessed,
                                           const std::string& member_id) {
  // Linear search by id, where the first matching entry wins. A member absent from the list, such
  // as one refused assessment, yields null.
  for (const MemberAssessment& entry : assessed.list)
    if (textOf(entry.member, "id") == member_id) return &entry.assessment;
  return nullptr;
}

std::optional<std::string> latestRequiredUntil(const engine::TripAssessment& assessment) {
  std::optional<std::string> latest;
  for (const auto& destination : assessment.destinations) {
    const auto& until = destination.passport.required_until;
    // ISO dates compare as text.
    if (until && !until->empty() && (!latest || *until > *latest)) latest = until;
  }
  return latest;
}

std::optional<Money> firstMinimumCover(const engine::TripAssessment& assessment) {
  for (const auto& destination : assessment.destinations)
    for (const auto& item : destination.documents)
      if (const auto* line = item.rule ? item.rule->document() : nullptr; line && line->min_coverage)
        return Money{line->min_coverage->amount, line->min_coverage->currency};
  return std::nullopt;
}

// The documents of a member: their own and the trip's shared ones. A record the checker cannot
// read (no id, kind or label) is left out rather than failing the whole panel.
std::vector<documents::CheckedDocument> documentsOf(const std::string& member_id,
                                                    const std::vector<Json>& docs) {
  std::vector<documents::CheckedDocument> out;
  for (const Json& doc : docs) {
    auto owner = doc.find("member_id");
    // An owner that is present but not a string is neither shared nor matched, so the document is
    // skipped.
    const bool shared = owner == doc.end() || owner->is_null();
    if (!shared && !(owner->is_string() && owner->get<std::string>() == member_id)) continue;
    Json input = Json{{"id", doc.value("id", Json())},
                      {"kind", doc.value("kind", Json())},
                      {"label", doc.value("label", Json())},
                      {"fields", doc.value("fields", Json::object())}};
    // An owned document carries the member's id into the checker input; a shared one goes in
    // without an id.
    if (!shared) input["member_id"] = member_id;
    // A record the checker cannot read gives an empty result and is dropped.
    if (auto checked = documents::checkedDocumentFromJson(input)) out.push_back(std::move(*checked));
  }
  return out;
}

}  // namespace

documents::CrossCheckContext crossCheckContextFor(const Json& trip, const Json& member,
                                                  const engine::TripAssessment* assessment) {
  documents::CrossCheckContext context;
  context.depart_date = textOf(trip, "depart_date");
  context.return_date = textOf(trip, "return_date");
  context.traveler_name = textOf(member, "display_name");
  if (assessment) {
    context.passport_required_until = latestRequiredUntil(*assessment);
    context.min_insurance = firstMinimumCover(*assessment);
  }
  return context;
}

Json tripDocumentFindings(const Json& trip, const std::vector<Json>& members,
                          const AssessedMembers& assessed, const std::vector<Json>& docs) {
  Json out = Json::array();
  for (const Json& member : members) {
    const std::string member_id = textOf(member, "id");
    auto mine = documentsOf(member_id, docs);
    // Members with no documents are left out of the answer entirely, rather than listed with empty
    // findings.
    if (mine.empty()) continue;
    auto context = crossCheckContextFor(trip, member, assessmentOf(assessed, member_id));
    Json findings = Json::array();
    for (const auto& finding : documents::crossCheckDocuments(mine, context))
      findings.push_back(documents::findingToJson(finding));
    out.push_back(Json{{"member_id", member_id},
                       {"display_name", textOf(member, "display_name")},
                       {"findings", std::move(findings)}});
  }
  return out;
}

}  // namespace korvane::trips
