/*
 * Unit tests of the document cross-check assembly, without the vault. The first builds findings
 * for a trip with no destination and no assessment. The second assesses a member against a
 * one-destination test rule store, then checks both the derived context and the findings. The
 * fixed instant is used only by the assessment.
 */
#include "trips/document_findings.h"

#include <gtest/gtest.h>

#include "engine/test_adapters.h"

namespace korvane::trips {
namespace {

using engine::testing::adapterWith;
using engine::testing::documentJson;
using engine::testing::passportJson;
using engine::testing::Sections;
using engine::testing::storeOf;
using engine::testing::visaJson;

const Instant kNow = *parseTimestamp("2026-10-08T08:00:00.000Z");

// A passport owned by one member, with the label and expiry fields the checker reads.
Json passportDoc(const std::string& id, const std::string& member, const std::string& expiry) {
  return {{"id", id},
          {"trip_id", "t"},
          {"member_id", member},
          {"kind", "passport"},
          {"label", "Hộ chiếu " + member},
          {"fields", {{"expiry_date", expiry}}}};
}

std::vector<std::string> codesOf(const Json& entry) {
  std::vector<std::string> codes;
  for (const Json& f : entry["findings"]) codes.push_back(f["code"]);
  return codes;
}

TEST(TripDocumentFindings, EveryMemberWithDocumentsIsCheckedEvenWithoutADestination) {
  // No destination means no assessment; the passport still has to outlive the return date.
  Json trip{{"id", "t"}, {"destinations", Json::array()}, {"depart_date", "2026-11-01"},
            {"return_date", "2026-11-10"}};
  std::vector<Json> members = {{{"id", "a"}, {"display_name", "An"}},
                               {{"id", "b"}, {"display_name", "Bình"}},
                               {{"id", "c"}, {"display_name", "Chi"}}};
  // Bình's passport ends 2026-11-05, inside a trip that returns 2026-11-10, while An's outlives
  // the trip.
  std::vector<Json> docs = {passportDoc("p-b", "b", "2026-11-05"),
                            passportDoc("p-a", "a", "2030-01-01"),
                            {{"id", "x"}, {"kind", "passport"}}};  // unreadable: left out
  // An empty AssessedMembers gives every member a context with only the travel dates and the name.
  Json out = tripDocumentFindings(trip, members, AssessedMembers{}, docs);
  ASSERT_EQ(out.size(), 2u) << out.dump();  // Chi has no document
  EXPECT_EQ(out[0]["member_id"], "a");       // member order, not document order
  EXPECT_EQ(out[1]["display_name"], "Bình");
  EXPECT_EQ(codesOf(out[1]), std::vector<std::string>{"passport_expires_before_return"});
}

TEST(TripDocumentFindings, TheAssessmentGivesThePassportRuleAndTheMinimumCover) {
  Sections s;
  // Visa-free entry with a passport that must stay valid 180 days beyond departure from the
  // destination, plus an insurance rule asking for at least 30000 EUR.
  s.entry_rules = {visaJson("visa", {{"visa_required", false}, {"visa_type", "visa_free"}}),
                   passportJson(180, "beyond_departure")};
  s.document_rules = {documentJson(
      "insurance", {{"category", "insurance"},
                    {"min_coverage", {{"amount", 30000}, {"currency", "EUR"}}}})};
  auto store = storeOf({adapterWith(s)});
  ASSERT_TRUE(store) << store.error().message;
  Json trip{{"id", "t"}, {"title", "t"}, {"destinations", {"XKV"}}, {"purpose", "tourism"},
            {"depart_date", "2026-11-01"}, {"return_date", "2026-11-10"}};
  Json member{{"id", "a"}, {"display_name", "An"}, {"passport_country", "VNM"}};
  AssessedMembers assessed = assessTripMembers(trip, {member}, **store, kNow);
  ASSERT_EQ(assessed.list.size(), 1u)
      << (assessed.refused.empty() ? "" : assessed.refused[0].message_vi);

  auto context = crossCheckContextFor(trip, member, &assessed.list[0].assessment);
  // 180 days beyond leaving the destination, on the return date.
  EXPECT_EQ(context.passport_required_until, "2027-05-09");
  ASSERT_TRUE(context.min_insurance);
  EXPECT_EQ(context.min_insurance->amount, 30000);
  EXPECT_EQ(context.traveler_name, "An");
  // Without an assessment, the context carries no passport requirement.
  EXPECT_FALSE(crossCheckContextFor(trip, member, nullptr).passport_required_until);

  // A shared insurance document counts for the member too.
  std::vector<Json> docs = {passportDoc("p", "a", "2027-01-01"),
                            {{"id", "i"}, {"member_id", nullptr}, {"kind", "insurance"},
                             {"label", "Bảo hiểm"},
                             {"fields", {{"coverage_amount", {{"amount", 20000}, {"currency", "EUR"}}}}}}};
  Json out = tripDocumentFindings(trip, {member}, assessed, docs);
  ASSERT_EQ(out.size(), 1u);
  auto codes = codesOf(out[0]);
  EXPECT_NE(std::find(codes.begin(), codes.end(), "passport_validity_rule"), codes.end())
      << out.dump();
  EXPECT_NE(std::find(codes.begin(), codes.end(), "insurance_amount_low"), codes.end())
      << out.dump();
}

}  // namespace
}  // namespace korvane::trips
