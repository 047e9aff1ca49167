#include "engine/resolve.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/test_rules.h"

namespace korvane::engine {
namespace {

using namespace testing;

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sources.add(source("XKV.a", r::SourceTier::kA, "2026-10-01T00:00:00Z"));
    sources.add(source("XKV.a2", r::SourceTier::kA, "2026-10-01T00:00:00Z"));
    sources.add(source("XKV.b", r::SourceTier::kB, "2026-10-01T00:00:00Z"));
  }
  // Resolutions point into their rules: every call's rules live as long as the test.
  Resolution resolve(const std::vector<r::Rule>& rules, const Profile& p,
                     std::string date = "2026-10-08") {
    kept.push_back(rules);
    return resolveRules(pointersOf(kept.back()), context(p, std::move(date), sources));
  }
  Sources sources;
  std::deque<std::vector<r::Rule>> kept;
};

TEST_F(ResolveTest, HeldVisaAlternativeUntilDocumentsAreDeclared) {
  r::Rule free = visaRule("XKV.visa.us_holders", false, 30);
  free.conditions = {holds({r::HeldDocument::kVisaUsa}, "Có visa Mỹ còn hạn")};
  std::vector<r::Rule> rules = {visaRule("XKV.visa.base", true), free};

  Profile p = profile();
  auto unknown = resolve(rules, p);
  EXPECT_EQ(unknown.status, ResolutionStatus::kConditional);
  ASSERT_NE(unknown.rule, nullptr);
  EXPECT_EQ(unknown.rule->rule_id, "XKV.visa.base");
  ASSERT_EQ(unknown.conditional_alternatives.size(), 1u);
  EXPECT_EQ(unknown.conditional_alternatives[0].rule->rule_id, "XKV.visa.us_holders");
  ASSERT_EQ(unknown.questions.size(), 1u);
  EXPECT_EQ(unknown.questions[0].key, "held:VISA_USA");
  EXPECT_EQ(unknown.questions[0].affects, (std::vector<std::string>{"XKV.visa.us_holders"}));

  p.held_documents_declared = true;
  auto declared = resolve(rules, p);
  EXPECT_EQ(declared.status, ResolutionStatus::kResolved);
  EXPECT_EQ(declared.rule->rule_id, "XKV.visa.base");
  EXPECT_TRUE(declared.questions.empty());

  p.held_documents = {{r::HeldDocument::kVisaUsa, HeldStatus::kValid, std::nullopt}};
  EXPECT_EQ(resolve(rules, p).rule->rule_id, "XKV.visa.us_holders");
}

TEST_F(ResolveTest, ExceptionDropsTheOnlyRule) {
  r::Rule rule = visaRule("XKV.visa.base", true);
  rule.exceptions = {{"pr", {holds({r::HeldDocument::kPrSchengen}, "Có thẻ cư trú")}, "PR"}};
  Profile p = profile();
  auto undecided = resolve({rule}, p);
  EXPECT_EQ(undecided.status, ResolutionStatus::kResolved);
  EXPECT_TRUE(undecided.questions.empty());
  p.held_documents = {{r::HeldDocument::kPrSchengen, HeldStatus::kValid, std::nullopt}};
  auto dropped = resolve({rule}, p);
  EXPECT_EQ(dropped.status, ResolutionStatus::kNoRule);
  EXPECT_EQ(dropped.rule, nullptr);
}

TEST_F(ResolveTest, HigherTierWinsButEqualTiersConflict) {
  r::Rule required = visaRule("XKV.visa.required", true);
  r::Rule free = visaRule("XKV.visa.free", false);
  free.source_ids = {"XKV.b"};
  auto tiered = resolve({required, free}, profile());
  EXPECT_EQ(tiered.status, ResolutionStatus::kResolved);
  EXPECT_EQ(tiered.rule->rule_id, "XKV.visa.required");
  EXPECT_EQ(tiered.notes_vi,
            (std::vector<std::string>{"Có nguồn khác cho giá trị khác; áp dụng nguồn cấp A theo "
                                      "thứ bậc nguồn (quy tắc tất định)."}));

  free.source_ids = {"XKV.a2"};
  auto conflict = resolve({required, free}, profile());
  EXPECT_EQ(conflict.status, ResolutionStatus::kConflict);
  EXPECT_EQ(conflict.rule, nullptr);
  ASSERT_EQ(conflict.conflicting.size(), 2u);
  EXPECT_EQ(conflict.notes_vi, (std::vector<std::string>{"Các nguồn cùng cấp đang mâu thuẫn. "
                                                         "Korvane không tự chọn — đã chuyển cho "
                                                         "người duyệt."}));
}

TEST_F(ResolveTest, AgreeingRulesBrokenByReviewRankThenVersion) {
  r::Rule a = visaRule("XKV.visa.a", true);
  a.review_status = r::ReviewStatus::kUnverified;
  a.version = 9;
  r::Rule b = visaRule("XKV.visa.b", true);
  b.review_status = r::ReviewStatus::kVerified;
  b.version = 1;
  EXPECT_EQ(resolve({a, b}, profile()).rule->rule_id, "XKV.visa.b");
  b.review_status = r::ReviewStatus::kUnverified;
  EXPECT_EQ(resolve({b, a}, profile()).rule->rule_id, "XKV.visa.a");

  a.review_status = r::ReviewStatus::kConflict;
  b.review_status = r::ReviewStatus::kConflict;
  auto held = resolve({a, b}, profile());
  EXPECT_EQ(held.status, ResolutionStatus::kConflict);
  ASSERT_EQ(held.conflicting.size(), 1u);
  EXPECT_EQ(held.conflicting[0].rule->rule_id, "XKV.visa.a");
}

TEST_F(ResolveTest, AlternativesOnlyWhenMoreSpecificAndDifferent) {
  r::Rule base = visaRule("XKV.visa.base", true);
  r::Rule same = visaRule("XKV.visa.same", true);
  same.conditions = {r::AgeLtCondition{12, {}}};
  r::Rule general = visaRule("XKV.visa.general", false);
  general.passport_country.reset();
  general.conditions = {r::AgeGteCondition{65, {}}};
  auto result = resolve({base, same, general}, profile());
  EXPECT_EQ(result.status, ResolutionStatus::kResolved);
  EXPECT_TRUE(result.conditional_alternatives.empty());

  // Nothing met: every unknown match is an alternative, the most specific first.
  base.conditions = {r::ResidenceInCondition{{"VNM"}, {}}};
  auto open = resolve({general, base}, profile());
  EXPECT_EQ(open.status, ResolutionStatus::kConditional);
  EXPECT_EQ(open.rule, nullptr);
  ASSERT_EQ(open.conditional_alternatives.size(), 2u);
  EXPECT_EQ(open.conditional_alternatives[0].rule->rule_id, "XKV.visa.base");
  ASSERT_EQ(open.questions.size(), 2u);
  EXPECT_EQ(open.questions[0].key, "residence_country");
  EXPECT_EQ(open.questions[1].key, "age");
}

TEST_F(ResolveTest, OnlyEffectiveRulesOnTheDateResolve) {
  r::Rule tomorrow = visaRule("XKV.visa.new", false);
  tomorrow.status = r::RuleStatus::kAnnounced;
  tomorrow.valid_from = "2026-10-09";
  r::Rule suspended = visaRule("XKV.visa.paused", false);
  suspended.status = r::RuleStatus::kSuspended;
  EXPECT_EQ(resolve({tomorrow, suspended}, profile()).status, ResolutionStatus::kNoRule);
  EXPECT_EQ(resolve({tomorrow}, profile(), "2026-10-09").status, ResolutionStatus::kResolved);
}

TEST(ReviewFreshness, PeriodsPoolAndHealth) {
  const Instant now = *parseTimestamp("2026-10-08T00:00:00.000Z");
  r::Rule rule = visaRule("XKV.visa", true);  // no priority: a visa rule is re-reviewed in 30 days
  rule.review_status = r::ReviewStatus::kVerified;
  rule.reviewed_at = "2026-09-07T00:00:00.000Z";  // 31 days before now
  auto a = source("A", r::SourceTier::kA);
  auto d_recent = source("D", r::SourceTier::kD, "2026-10-07T00:00:00Z");
  EXPECT_EQ(effectiveReviewStatus(rule, {&a}, now), r::ReviewStatus::kOfficialOutdatedRisk);
  // A recent check of a tier-D source does not count while an official source is cited.
  EXPECT_EQ(effectiveReviewStatus(rule, {&a, &d_recent}, now),
            r::ReviewStatus::kOfficialOutdatedRisk);
  EXPECT_EQ(effectiveReviewStatus(rule, {&d_recent}, now), r::ReviewStatus::kVerified);
  rule.reviewed_at = "2026-09-08T00:00:00.000Z";  // exactly 30 days
  EXPECT_EQ(effectiveReviewStatus(rule, {&a}, now), r::ReviewStatus::kVerified);
  a.health = r::SourceHealth::kChanged;
  EXPECT_EQ(effectiveReviewStatus(rule, {&a}, now), r::ReviewStatus::kOfficialOutdatedRisk);
  a.health = r::SourceHealth::kUnreachable;
  EXPECT_EQ(effectiveReviewStatus(rule, {&a}, now), r::ReviewStatus::kOfficialOutdatedRisk);
  EXPECT_EQ(effectiveReviewStatus(rule, {}, now), r::ReviewStatus::kOfficialOutdatedRisk);
  rule.review_status = r::ReviewStatus::kUnverified;
  EXPECT_EQ(effectiveReviewStatus(rule, {}, now), r::ReviewStatus::kUnverified);
}

TEST(BuildProvenance, SkipsUnknownSourcesAndTakesBestTier) {
  Sources sources;
  sources.add(source("XKV.b", r::SourceTier::kB));
  sources.add(source("XKV.c", r::SourceTier::kC));
  r::Rule rule = visaRule("XKV.visa", true);
  rule.source_ids = {"XKV.c", "XKV.missing", "XKV.b"};
  auto p = buildProvenance(rule, sources.finder(), nowInstant());
  ASSERT_EQ(p.sources.size(), 2u);
  EXPECT_EQ(p.sources[0]->id, "XKV.c");
  EXPECT_EQ(p.best_tier, r::SourceTier::kB);
  rule.source_ids = {"XKV.missing"};
  EXPECT_EQ(buildProvenance(rule, sources.finder(), nowInstant()).best_tier, r::SourceTier::kE);
}

TEST(ApplicableRules, MetRulesAndUnknownAlternativesPerGroup) {
  Sources sources;
  r::HealthDetails health{true, "Tiêm phòng"};
  r::Rule always = baseRule("XKV.health.always", health);
  r::Rule kids = baseRule("XKV.health.kids", health);
  kids.conditions = {r::AgeLtCondition{12, {}}};
  r::Rule adults = baseRule("XKV.health.adults", health);
  adults.conditions = {r::AgeGteCondition{60, {}}};
  std::vector<r::Rule> rules = {always, kids, adults};
  Profile p = profile();
  auto items =
      applicableRules(pointersOf(rules), context(p, "2026-10-08", sources), eachRuleItsOwnGroup);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].state, ConditionState::kMet);
  EXPECT_EQ(items[1].state, ConditionState::kUnknown);
  p.age = 30;
  items =
      applicableRules(pointersOf(rules), context(p, "2026-10-08", sources), eachRuleItsOwnGroup);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].rule->rule_id, "XKV.health.always");
}

TEST(RuleIdentity, SignatureKeyAndHistory) {
  r::Rule v1 = visaRule("XKV.visa.v1", true, 30);
  r::Rule v2 = visaRule("XKV.visa.v2", true, 30);
  v2.version = 2;
  v2.valid_from = "2026-01-01";
  v2.title_vi = "Khác tiêu đề";
  EXPECT_EQ(ruleSignature(v1), ruleSignature(v2));
  std::get<r::VisaDetails>(v2.details).max_stay_days = 45;
  EXPECT_NE(ruleSignature(v1), ruleSignature(v2));
  EXPECT_EQ(ruleKey(v1), ruleKey(v2));
  r::Rule other = visaRule("XKV.visa.kids", true);
  other.conditions = {r::AgeLtCondition{12, {}}};
  EXPECT_NE(ruleKey(v1), ruleKey(other));

  std::vector<r::Rule> all = {v1, other, v2};
  auto history = ruleHistory(v1, pointersOf(all));
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]->rule_id, "XKV.visa.v2");
  EXPECT_EQ(history[1]->rule_id, "XKV.visa.v1");
}

}  // namespace
}  // namespace korvane::engine
