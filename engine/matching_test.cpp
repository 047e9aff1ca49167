#include "engine/matching.h"

#include <gtest/gtest.h>

#include "engine/test_rules.h"

namespace korvane::engine {
namespace {

using namespace testing;
using State = ConditionState;

struct ConditionCase {
  const char* name;
  r::Condition condition;
  std::function<void(Profile&)> edit;
  State expected;
};

TEST(EvaluateCondition, ThreeValuedTable) {
  Sources sources;
  auto held = [](r::HeldDocument code, HeldStatus status, std::optional<std::string> expired_on) {
    return [=](Profile& p) { p.held_documents.push_back({code, status, expired_on}); };
  };
  const std::vector<ConditionCase> cases = {
      {"holds_any undeclared", holds({r::HeldDocument::kVisaUsa}, "Có visa Mỹ"), [](Profile&) {},
       State::kUnknown},
      {"holds_any declared none", holds({r::HeldDocument::kVisaUsa}, "Có visa Mỹ"),
       [](Profile& p) { p.held_documents_declared = true; }, State::kNotMet},
      {"holds_any other document", holds({r::HeldDocument::kVisaUsa}, "Có visa Mỹ"),
       held(r::HeldDocument::kVisaJpn, HeldStatus::kValid, std::nullopt), State::kNotMet},
      {"holds_any valid", holds({r::HeldDocument::kVisaUsa}, "Có visa Mỹ"),
       held(r::HeldDocument::kVisaUsa, HeldStatus::kValid, std::nullopt), State::kMet},
      {"expired without allowance", holds({r::HeldDocument::kVisaUsa}, "x"),
       held(r::HeldDocument::kVisaUsa, HeldStatus::kExpired, "2020-01-01"), State::kNotMet},
      // 10 x 365.25 rounds to 3653 days: 2016-10-08 + 3653 = 2026-10-09, after the date.
      {"expired 10 years ago, within allowance", holds({r::HeldDocument::kVisaUsa}, "x", 10),
       held(r::HeldDocument::kVisaUsa, HeldStatus::kExpired, "2016-10-08"), State::kMet},
      {"expired one day too early", holds({r::HeldDocument::kVisaUsa}, "x", 10),
       held(r::HeldDocument::kVisaUsa, HeldStatus::kExpired, "2016-10-06"), State::kNotMet},
      {"expired without a date", holds({r::HeldDocument::kVisaUsa}, "x", 10),
       held(r::HeldDocument::kVisaUsa, HeldStatus::kExpired, std::nullopt), State::kNotMet},
      {"age_lt 18 at 18", r::AgeLtCondition{18, {}}, [](Profile& p) { p.age = 18; },
       State::kNotMet},
      {"age_lt 18 at 17", r::AgeLtCondition{18, {}}, [](Profile& p) { p.age = 17; }, State::kMet},
      {"age_gte 18 at 18", r::AgeGteCondition{18, {}}, [](Profile& p) { p.age = 18; }, State::kMet},
      {"age unknown", r::AgeGteCondition{18, {}}, [](Profile&) {}, State::kUnknown},
      {"stay 30 days counted", r::StayDaysLteCondition{30, {}},
       [](Profile& p) {
         p.travel_date = "2026-03-01";
         p.return_date = "2026-03-30";
       },
       State::kMet},
      {"stay 31 days counted", r::StayDaysLteCondition{30, {}},
       [](Profile& p) {
         p.travel_date = "2026-03-01";
         p.return_date = "2026-03-31";
       },
       State::kNotMet},
      {"stay without return", r::StayDaysLteCondition{30, {}},
       [](Profile& p) { p.travel_date = "2026-03-01"; }, State::kUnknown},
      {"residence_in unknown", r::ResidenceInCondition{{"VNM"}, {}}, [](Profile&) {},
       State::kUnknown},
      {"residence_in", r::ResidenceInCondition{{"VNM"}, {}},
       [](Profile& p) { p.residence_country = "VNM"; }, State::kMet},
      {"residence_not_in", r::ResidenceNotInCondition{{"VNM"}, {}},
       [](Profile& p) { p.residence_country = "VNM"; }, State::kNotMet},
      {"trip style", r::TripStyleInCondition{{r::TripStyle::kPackageTour}, {}},
       [](Profile& p) { p.trip_style = r::TripStyle::kIndependent; }, State::kNotMet},
      {"passport type default", r::PassportTypeInCondition{{r::PassportType::kOrdinary}, {}},
       [](Profile&) {}, State::kMet},
      {"purpose", r::PurposeInCondition{{r::Purpose::kBusiness}, {}}, [](Profile&) {},
       State::kNotMet},
      {"attestation missing", r::AttestationCondition{"hotel", "Đã đặt khách sạn?"},
       [](Profile&) {}, State::kUnknown},
      {"attestation false", r::AttestationCondition{"hotel", "Đã đặt khách sạn?"},
       [](Profile& p) { p.attestations["hotel"] = false; }, State::kNotMet},
  };
  for (const auto& c : cases) {
    Profile p = profile();
    c.edit(p);
    EXPECT_EQ(evaluateCondition(c.condition, context(p, "2026-10-08", sources)).state, c.expected)
        << c.name;
  }
}

TEST(ConditionLabel, AuthoredLabelWinsThenTypeLabel) {
  EXPECT_EQ(conditionLabel(r::AgeLtCondition{18, "Trẻ em"}), "Trẻ em");
  EXPECT_EQ(conditionLabel(r::AgeLtCondition{18, ""}), "Dưới 18 tuổi");
  EXPECT_EQ(conditionLabel(r::AgeGteCondition{18, {}}), "Từ 18 tuổi trở lên");
  EXPECT_EQ(conditionLabel(r::HoldsAnyCondition{
                {r::HeldDocument::kVisaUsa, r::HeldDocument::kPrSchengen}, std::nullopt, ""}),
            "Có một trong: Visa Mỹ còn hạn, Thẻ cư trú khối Schengen");
  EXPECT_EQ(conditionLabel(r::ResidenceInCondition{{"VNM", "XQZ"}, {}}),
            "Cư trú tại Việt Nam, XQZ");
  EXPECT_EQ(conditionLabel(r::ResidenceNotInCondition{{"VNM"}, {}}), "Không cư trú tại Việt Nam");
  EXPECT_EQ(conditionLabel(r::TripStyleInCondition{
                {r::TripStyle::kIndependent, r::TripStyle::kPackageTour}, {}}),
            "Hình thức: Tự túc / Đi theo tour (công ty lữ hành)");
  EXPECT_EQ(conditionLabel(r::StayDaysLteCondition{30, {}}), "Lưu trú không quá 30 ngày");
  EXPECT_EQ(conditionLabel(r::PassportTypeInCondition{{r::PassportType::kOrdinary}, {}}),
            "Hộ chiếu Phổ thông");
  EXPECT_EQ(conditionLabel(r::PurposeInCondition{{r::Purpose::kTourism}, {}}), "Mục đích: Du lịch");
}

TEST(Questions, KeysPromptsAndMerging) {
  auto held = questionFor(
      holds({r::HeldDocument::kVisaUsa, r::HeldDocument::kVisaJpn}, "Có visa Mỹ hoặc Nhật"), "R1");
  EXPECT_EQ(held.key, "held:VISA_USA,VISA_JPN");
  EXPECT_EQ(held.field, "held_documents");
  EXPECT_EQ(held.prompt_vi, "Bạn có visa Mỹ hoặc Nhật không?");
  auto attest = questionFor(r::AttestationCondition{"hotel", "Bạn đã đặt khách sạn?"}, "R2");
  EXPECT_EQ(attest.key, "attest:hotel");
  EXPECT_EQ(attest.prompt_vi, "Bạn đã đặt khách sạn?");
  EXPECT_EQ(questionFor(r::StayDaysLteCondition{30, {}}, "R").key, "return_date");
  EXPECT_EQ(questionFor(r::ResidenceNotInCondition{{"VNM"}, {}}, "R").prompt_vi,
            "Bạn đang cư trú ở quốc gia nào?");

  auto merged = mergeQuestions({questionFor(r::AgeLtCondition{18, {}}, "A"),
                                questionFor(r::ResidenceInCondition{{"VNM"}, {}}, "B"),
                                questionFor(r::AgeGteCondition{65, {}}, "C"),
                                questionFor(r::AgeLtCondition{12, {}}, "A")});
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].key, "age");
  EXPECT_EQ(merged[0].affects, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(merged[1].key, "residence_country");
}

TEST(SplitByDate, StatusesAndInclusiveWindows) {
  auto rule = [](std::string id, r::RuleStatus status, std::string from,
                 std::optional<std::string> until = std::nullopt) {
    r::Rule x = visaRule(std::move(id), false);
    x.status = status;
    x.valid_from = std::move(from);
    x.valid_until = std::move(until);
    return x;
  };
  std::vector<r::Rule> rules = {
      rule("announced_today", r::RuleStatus::kAnnounced, "2026-10-08"),
      rule("announced_tomorrow", r::RuleStatus::kAnnounced, "2026-10-09"),
      rule("ends_today", r::RuleStatus::kActive, "2020-01-01", "2026-10-08"),
      rule("past", r::RuleStatus::kActive, "2020-01-01", "2026-10-07"),
      rule("expired", r::RuleStatus::kExpired, "2020-01-01"),
      rule("planned", r::RuleStatus::kPlanned, "2030-01-01"),
      rule("suspended", r::RuleStatus::kSuspended, "2020-01-01"),
      rule("suspended_later", r::RuleStatus::kSuspended, "2027-01-01"),
  };
  auto ids = [](const RuleList& list) {
    std::vector<std::string> out;
    for (const auto* x : list) out.push_back(x->rule_id);
    return out;
  };
  auto parts = splitByDate(pointersOf(rules), "2026-10-08");
  EXPECT_EQ(ids(parts.effective), (std::vector<std::string>{"announced_today", "ends_today"}));
  EXPECT_EQ(ids(parts.upcoming), (std::vector<std::string>{"announced_tomorrow"}));
  EXPECT_EQ(ids(parts.suspended), (std::vector<std::string>{"suspended"}));
  EXPECT_EQ(ids(parts.planned), (std::vector<std::string>{"planned"}));
}

TEST(MatchRule, SelectorsResidenceAndExceptions) {
  Sources sources;
  sources.add(source("XKV.a", r::SourceTier::kA));
  r::Rule rule = visaRule("R", true);
  rule.purpose = r::Purpose::kTourism;
  rule.residence_country = "VNM";
  rule.conditions = {r::AgeGteCondition{18, {}}};
  rule.exceptions = {{"pr", {holds({r::HeldDocument::kPrSchengen}, "Có thẻ cư trú")}, "PR"}};

  Profile p = profile();
  auto m = matchRule(rule, context(p, "2026-10-08", sources));
  ASSERT_TRUE(m);
  // The synthetic residence result comes first; an undecidable exception asks nothing.
  ASSERT_EQ(m->results.size(), 2u);
  EXPECT_EQ(m->results[0].label_vi, "Cư trú tại Việt Nam");
  EXPECT_EQ(m->results[0].state, State::kUnknown);
  EXPECT_EQ(m->state, State::kUnknown);
  EXPECT_EQ(m->specificity, (8 + 4 + 1) * 10 + 1);
  EXPECT_EQ(questionsOf(m->results, "R").size(), 2u);
  EXPECT_EQ(m->provenance.best_tier, r::SourceTier::kA);

  p.residence_country = "JPN";
  EXPECT_FALSE(matchRule(rule, context(p, "2026-10-08", sources)));
  p.residence_country = "VNM";
  p.purpose = r::Purpose::kBusiness;
  EXPECT_FALSE(matchRule(rule, context(p, "2026-10-08", sources)));
  p.purpose = r::Purpose::kTourism;
  p.passport_country = "USA";
  EXPECT_FALSE(matchRule(rule, context(p, "2026-10-08", sources)));
  p.passport_country = "VNM";
  p.held_documents = {{r::HeldDocument::kPrSchengen, HeldStatus::kValid, std::nullopt}};
  EXPECT_FALSE(matchRule(rule, context(p, "2026-10-08", sources)));
}

}  // namespace
}  // namespace korvane::engine
