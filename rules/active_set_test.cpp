/*
 * Tests the ActiveSet holder on stores built from test fixtures: the built-in start, notification
 * order and de-duplication, an all-or-nothing pack replace, unsubscribing during and after a
 * notification, and the order of the derived lists. storeOf turns a build failure into a null
 * store.
 */
#include "rules/active_set.h"

#include <gtest/gtest.h>

#include "rules/built_in.h"
#include "rules/test_fixtures.h"

namespace korvane::rules {
namespace {

using testing::fixture;
using testing::withCountry;

std::shared_ptr<const RuleStore> storeOf(std::vector<Json> documents) {
  auto built = buildRuleStore(documents, "2026.11.0");
  return built.ok() ? *built : nullptr;
}

RuleInfo packInfo(Int count) {
  // adapter_count is whatever the test passes in, standing for the count a pack declares.
  return RuleInfo{"pack", "2026.11.0", "2026-11-02T08:00:00.000Z", "2026-11-01T00:00:00Z", count};
}

TEST(ActiveSet, StartsWithTheBuiltInSet) {
  ActiveSet set;
  ASSERT_TRUE(builtInStore().ok());
  EXPECT_EQ(set.store(), *builtInStore());
  EXPECT_EQ(set.info().toJson(),
            Json::parse(R"({"source":"bundled","data_version":"2026.10.1","installed_at":null,)"
                        R"("pack_created_at":null,"adapter_count":)" +
                        std::to_string((*builtInStore())->adapterCount()) + "}"));
}

TEST(ActiveSet, ReplaceNotifiesEachListenerOnceInOrderAndListenersSeeTheNewPair) {
  ActiveSet set(storeOf({}), RuleInfo{"bundled", "2026.10.1", {}, {}, 0});
  std::vector<std::string> calls;
  // This listener reads the holder from inside its callback, so "first:pack:1" shows that both
  // store and info were swapped before it ran.
  auto first = std::make_shared<const Listener>([&] {
    calls.push_back("first:" + set.info().source + ":" +
                    std::to_string(set.store()->adapterCount()));
  });
  auto second = std::make_shared<const Listener>([&] { calls.push_back("second"); });
  set.subscribe(first);
  set.subscribe(second);
  set.subscribe(first);  // the same listener twice keeps one entry
  ASSERT_TRUE(set.replaceActiveSet(storeOf({fixture("basic")}), packInfo(1)).ok());
  EXPECT_EQ(calls, (std::vector<std::string>{"first:pack:1", "second"}));
  EXPECT_EQ(set.info().source, "pack");
  EXPECT_EQ(set.info().toJson()["installed_at"], "2026-11-02T08:00:00.000Z");
  EXPECT_TRUE(set.store()->getAdapter("XKV"));
}

TEST(ActiveSet, AFailingDocumentLeavesThePreviousSetAndNotifiesNoOne) {
  ActiveSet set(storeOf({fixture("basic")}), RuleInfo{"bundled", "2026.10.1", {}, {}, 1});
  auto before = set.store();
  int notified = 0;
  set.subscribe(std::make_shared<const Listener>([&] { ++notified; }));
  std::vector<Json> pack;
  // Fifty distinct valid countries: the second letter is i/26 and the third i%26, so i=27 gives
  // QBB and the last one, i=49, gives QBX.
  for (int i = 0; i < 50; ++i) {
    std::string iso3 = {'Q', static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
    pack.push_back(withCountry(fixture("basic"), iso3, std::to_string(i) + "-q", iso3));
  }
  pack.push_back(withCountry(fixture("basic"), "QZZ", "qzz", "QZZ"));
  // Removing the first climate month makes the fifty-first document invalid. A failure after fifty
  // good documents must still leave the old pair in place and call no listener.
  pack.back()["travel_knowledge"]["climate_by_month"].erase(0);
  Status status = set.replaceActiveSet(pack, packInfo(51));
  ASSERT_FALSE(status.ok());
  // rfind at position 0 returning 0 is a starts-with check on the message.
  EXPECT_EQ(status.error().message.rfind("Country adapter QZZ failed validation:", 0), 0u);
  EXPECT_EQ(set.store(), before);
  EXPECT_EQ(set.info().source, "bundled");
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(set.replaceActiveSet(std::shared_ptr<const RuleStore>(), packInfo(0)).ok());
  EXPECT_EQ(set.store(), before);
  // Without the bad document the same fifty build, and notified reaches 1, counting only this
  // successful replace.
  pack.pop_back();
  ASSERT_TRUE(set.replaceActiveSet(pack, packInfo(50)).ok());
  EXPECT_EQ(set.store()->adapterCount(), 50u);
  EXPECT_EQ(notified, 1);
}

TEST(ActiveSet, UnsubscribeStopsNotificationsEvenDuringANotificationAndAfterTheHolderIsGone) {
  std::function<void()> late_unsubscribe;
  {
    ActiveSet set(storeOf({}), RuleInfo{});
    int a = 0, b = 0;
    std::function<void()> unsubscribe_b;
    auto listener_a = std::make_shared<const Listener>([&] {
      ++a;
      unsubscribe_b();  // removes b before its turn
    });
    auto listener_b = std::make_shared<const Listener>([&] { ++b; });
    set.subscribe(listener_a);
    unsubscribe_b = set.subscribe(listener_b);
    ASSERT_TRUE(set.replaceActiveSet(storeOf({}), RuleInfo{}).ok());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    // This fresh closure outlives the set; its weak reference expires together with the listener
    // list, so calling it later has no effect.
    late_unsubscribe = set.subscribe(listener_b);
  }
  late_unsubscribe();  // the holder is gone: nothing happens
}

TEST(ActiveSet, DerivedListsFollowListOrder) {
  Json basic = fixture("basic");
  ActiveSet set(storeOf({withCountry(basic, "ITA", "italy", "Ý"),
                         withCountry(basic, "EGY", "egypt", "Ai Cập")}),
                RuleInfo{});
  // The adapters went in as ITA then EGY but come out EGY first: the store's list order, not the
  // input order, drives both derived lists.
  EXPECT_EQ(activeCountryCodes(set), (std::vector<std::string>{"EGY", "ITA"}));
  auto picks = activePickList(set);
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].iso3, "EGY");
  EXPECT_EQ(picks[0].name_vi, "Ai Cập");
  // The English name comes unchanged from the basic fixture; only the code, the Vietnamese name
  // and the other arguments were replaced.
  EXPECT_EQ(picks[0].name, "Korvania");
  EXPECT_EQ(picks[0].flag, basic["country"]["flag"]);
}

}  // namespace
}  // namespace korvane::rules
