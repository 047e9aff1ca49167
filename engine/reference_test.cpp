#include "engine/reference.h"

#include <gtest/gtest.h>

#include "engine/test_adapters.h"
#include "rules/built_in.h"

namespace korvane::engine {
namespace {

using testing::adapterWith;
using testing::Sections;
using testing::storeOf;
using testing::visaJson;

Instant at(const char* stamp) { return *parseTimestamp(stamp); }

TEST(RuleReference, VersionStatusFollowsTheDatesAloneAtTheirBoundaries) {
  struct Case {
    const char* from;
    std::optional<std::string> until;
    const char* status;
  } cases[] = {
      {"2026-12-16", std::nullopt, "in_force"},  // starts today
      {"2026-01-01", "2026-12-16", "in_force"},  // ends today (inclusive)
      {"2026-01-01", "2026-12-15", "expired"},   // ended yesterday
      {"2026-12-17", std::nullopt, "upcoming"},  // starts tomorrow
  };
  for (const Case& c : cases) {
    rules::Rule rule;
    rule.valid_from = c.from;
    rule.valid_until = c.until;
    rule.status = rules::RuleStatus::kExpired;  // the stored status does not decide
    EXPECT_EQ(ruleVersionStatus(rule, "2026-12-16"), c.status) << c.from;
  }
}

TEST(RuleReference, HistoryListsTheVersionsOfOneRuleNewestFirstThenHighestVersion) {
  Sections s;
  const Json evisa = {{"visa_required", true}, {"visa_type", "evisa"}};
  s.entry_rules = Json::array(
      {visaJson("visa.a", evisa, {{"version", 1}, {"valid_until", "2026-06-30"}}),
       visaJson("visa.b", evisa, {{"version", 2}, {"valid_from", "2026-07-01"}}),
       visaJson("visa.c", evisa, {{"version", 3}, {"valid_from", "2026-07-01"}}),
       visaJson("visa.other", evisa, {{"passport_type", "diplomatic"}})});
  auto store = storeOf({adapterWith(s)});
  ASSERT_TRUE(store) << store.error().message;

  auto answer = ruleHistoryAnswer(**store, "XKV.visa.b", at("2026-12-16T00:00:00Z"));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["rule"]["rule_id"], "XKV.visa.b");
  std::vector<std::string> ids, statuses;
  for (const Json& v : (*answer)["versions"]) {
    ids.push_back(v["rule"]["rule_id"]);
    statuses.push_back(v["status"]);
    EXPECT_TRUE(v["provenance"].contains("sources")) << v.dump();
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"XKV.visa.c", "XKV.visa.b", "XKV.visa.a"}));
  EXPECT_EQ(statuses, (std::vector<std::string>{"in_force", "in_force", "expired"}));
  EXPECT_FALSE(ruleHistoryAnswer(**store, "XKV.nope", nowInstant()));
}

TEST(RuleReference, ShippedCardsAndTheThaiTourismHistory) {
  const auto& built = rules::builtInStore();
  ASSERT_TRUE(built) << built.error().message;
  Instant now = at("2026-12-16T08:00:00Z");
  Json cards = countryCards(**built, now);
  ASSERT_EQ(cards.size(), (*built)->listAdapters().size());
  auto card = [&](const char* iso3) {
    for (const Json& c : cards)
      if (c["iso3"] == iso3) return c;
    return Json();
  };
  EXPECT_EQ(card("JPN")["overall"]["label_vi"], "Cần visa");
  EXPECT_EQ(card("JPN")["overall"]["tone"], "warn");
  EXPECT_EQ(card("THA")["overall"]["label_vi"], "Miễn visa, cần khai báo trước");
  EXPECT_EQ(card("THA")["overall"]["tone"], "ok");

  auto history = ruleHistoryAnswer(**built, "THA.visa.vnm_ordinary_tourism", now);
  ASSERT_TRUE(history);
  ASSERT_EQ((*history)["versions"].size(), 2u);
  EXPECT_EQ((*history)["versions"][0]["rule"]["version"], 2);
  EXPECT_EQ((*history)["versions"][0]["status"], "in_force");
  EXPECT_EQ((*history)["versions"][1]["rule"]["valid_from"], "2024-07-15");
  EXPECT_EQ((*history)["versions"][1]["status"], "expired");
}

}  // namespace
}  // namespace korvane::engine
