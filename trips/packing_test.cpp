/*
 * Tests buildPackingList, toJson, tripPackingFacts and packingTicks directly, mostly against a
 * hand-built adapter for "Korvania" (XKV), plus one pass over every built-in destination. The
 * helpers build customs rules, the adapter and the inputs; describe flattens a section into
 * "key=qty!" strings so a whole section compares in one assertion, and find returns a pointer into
 * a list. Cases vary climate, month, days, plug types, activities, traveller facts and customs
 * statuses, and check the sections, items, plug adapter, climate sentence and do-not-pack entries
 * that result.
 */
#include "trips/packing.h"

#include <gtest/gtest.h>

#include "rules/built_in.h"

namespace korvane::trips {
namespace {

namespace r = rules;
using V = std::vector<std::string>;

// A kCustoms rule whose details is one CustomsLine; its summary "Tóm tắt <id>." is what the
// do-not-pack note uses when notes are absent.
r::Rule customsRule(const std::string& id, r::CustomsItem item, r::CustomsStatus status,
                    std::optional<std::string> notes) {
  r::Rule rule;
  rule.rule_id = "XKV.customs." + id;
  rule.title_vi = "Quy tắc " + id;
  rule.summary_vi = "Tóm tắt " + id + ".";
  rule.rule_type = r::RuleType::kCustoms;
  r::CustomsLine line;
  line.item_key = item;
  line.status = status;
  line.notes_vi = std::move(notes);
  rule.details = line;
  return rule;
}

// Korvania with one climate entry per month unless a case replaces the table.
r::Adapter korvania() {
  r::Adapter a;
  // Plugs A and C both fit Vietnamese appliances, so the adapter item stays optional, and every
  // month is 20–25°C with little rain.
  a.country.iso3 = "XKV";
  a.country.name_vi = "Korvania";
  a.country.plug_types = {"A", "C"};
  a.country.voltage = "230V";
  a.country.frequency_hz = 50;
  for (int m = 1; m <= 12; ++m)
    a.travel_knowledge.climate_by_month.push_back({m, 20, 25, r::RainLevel::kLow, std::nullopt});
  return a;
}

PackingInput inputFor(const r::Adapter& adapter, int month, int days) {
  PackingInput input;
  // Only the address is stored, so the adapter must outlive the input.
  input.adapter = &adapter;
  input.month = month;
  input.days = days;
  return input;
}

// "key[=qty][!]" per item, "!" marking an essential one.
V describe(const PackingSection& section) {
  V out;
  // For example an essential item with quantity "5 bộ" becomes "underwear=5 bộ!".
  for (const PackingItem& it : section.items)
    out.push_back(it.key + (it.qty ? "=" + *it.qty : "") + (it.essential ? "!" : ""));
  return out;
}

V sectionKeys(const PackingList& list) {
  V out;
  for (const PackingSection& s : list.sections) out.push_back(s.key);
  return out;
}

// The pointer refers into list and is valid only while list lives.
const PackingItem* find(const PackingList& list, std::string_view section, std::string_view key) {
  for (const PackingSection& s : list.sections)
    if (s.key == section)
      for (const PackingItem& it : s.items)
        if (it.key == key) return &it;
  return nullptr;
}

TEST(PackingList, ClimateDaysPlugsAndActivitiesShapeTheList) {
  struct Case {
    const char* name;
    std::vector<r::ClimateMonth> climate;  // empty: Korvania's mild table
    int month;
    int days;
    V plugs;
    std::vector<Activity> activities;
    V clothing;      // empty: not checked
    V plug_adapter;  // {label, "essential"|""}
    V sections;
    std::string climate_vi;  // empty: not checked
  };
  // Each table below holds a single entry whose month is the one the case asks for.
  const r::ClimateMonth freezing{12, -3, 4, r::RainLevel::kLow, std::nullopt};
  const r::ClimateMonth hot{7, 27, 33, r::RainLevel::kHigh, std::nullopt};
  const V base_sections = {"documents", "clothing", "electronics", "health"};
  const Case cases[] = {
      {"freezing month",
       {freezing},
       12,
       5,
       {"A", "C"},
       {Activity::kCity},
       {"underwear=5 bộ!", "sleepwear=1–2 bộ", "layers=2–3!", "coat!", "thermal=2!", "accessories!",
        "boots!", "trousers=2–3!", "shoes!"},
       {"Ổ chuyển đổi (có thể không cần)", ""},
       base_sections,
       "Tháng 12 tại Korvania: khoảng -3–4°C, ít mưa. Chuyến 5 ngày / 4 đêm."},
      {"twelve hot days",
       {hot},
       7,
       12,
       {"A", "B"},
       {},
       {"underwear=7 bộ!", "sleepwear=1–2 bộ", "light=7 cái!", "shorts=2–3", "hat", "trousers=1–2!",
        "shoes!", "rain!"},
       {"Ổ chuyển đổi (có thể không cần)", ""},
       base_sections,
       "Tháng 7 tại Korvania: khoảng 27–33°C, mưa nhiều. Chuyến 12 ngày / 11 đêm."},
      {"three days, plug G only",
       {},
       3,
       3,
       {"G"},
       {},
       {},
       {"Ổ chuyển đổi phích cắm loại G", "essential"},
       base_sections,
       ""},
      {"several foreign plugs",
       {},
       3,
       1,
       {"D", "G", "M"},
       {Activity::kHiking},
       {"underwear=1 bộ!", "sleepwear=1–2 bộ", "trousers=2–3!", "shoes!"},
       {"Ổ chuyển đổi phích cắm loại D/G/M", "essential"},
       {"documents", "clothing", "electronics", "health", "activities"},
       "Tháng 3 tại Korvania: khoảng 20–25°C, ít mưa. Chuyến 1 ngày / 1 đêm."},
      // The table lacks the month: its first entry stands in, the sentence keeps the month.
      {"month missing from the table",
       {{1, 12, 20, r::RainLevel::kMedium, std::nullopt}},
       5,
       3,
       {"F", "G"},
       {},
       {"underwear=3 bộ!", "sleepwear=1–2 bộ", "layers=2–3!", "trousers=2–3!", "shoes!", "rain"},
       {"Ổ chuyển đổi (có thể không cần)", ""},
       base_sections,
       "Tháng 5 tại Korvania: khoảng 12–20°C, mưa vừa. Chuyến 3 ngày / 2 đêm."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh adapter, so no change leaks into the next case.
    r::Adapter adapter = korvania();
    if (!c.climate.empty()) adapter.travel_knowledge.climate_by_month = c.climate;
    adapter.country.plug_types = c.plugs;
    PackingInput input = inputFor(adapter, c.month, c.days);
    input.activities = c.activities;
    auto list = buildPackingList(input);
    ASSERT_TRUE(list) << list.error().message;
    EXPECT_EQ(sectionKeys(*list), c.sections);
    if (!c.clothing.empty()) {
      // Index 1 is clothing, since the sections run documents, clothing, electronics, health.
      EXPECT_EQ(describe(list->sections[1]), c.clothing);
    }
    // The adapter item is present in every case; only its label and essential flag change.
    const PackingItem* plug = find(*list, "electronics", "plug_adapter");
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->label_vi, c.plug_adapter[0]);
    EXPECT_EQ(plug->essential, c.plug_adapter[1] == "essential");
    // The note stays the same because no case replaces Korvania's 230V, 50Hz.
    EXPECT_EQ(plug->note_vi, "Điện áp 230V, 50Hz. Việt Nam dùng 220V.");
    if (!c.climate_vi.empty()) {
      EXPECT_EQ(list->climate_vi, c.climate_vi);
    }
  }
}

TEST(PackingList, TravellerFactsAddTheirItemsInFixedOrder) {
  r::Adapter adapter = korvania();  // 20-25°C: sunscreen only for the beach
  PackingInput input = inputFor(adapter, 4, 7);
  auto plain = buildPackingList(input);
  ASSERT_TRUE(plain);
  // Index 3 is health; at 20–25°C without the beach there is no sunscreen.
  EXPECT_EQ(describe(plain->sections[3]), (V{"toiletries!", "first_aid"}));
  EXPECT_EQ(find(*plain, "health", "toiletries")->note_vi, std::nullopt);

  // The activities are given out of order, yet the section below comes out in a fixed order.
  input.activities = {Activity::kThemePark,      Activity::kCity,     Activity::kBeach,
                      Activity::kReligiousSites, Activity::kBusiness, Activity::kSnow,
                      Activity::kHiking};
  input.with_children = input.takes_medication = input.carry_on_only = true;
  auto full = buildPackingList(input);
  ASSERT_TRUE(full);
  // The beach brings sunscreen, medication brings the essential rx item, and carry_on_only adds
  // the liquids note to toiletries.
  EXPECT_EQ(describe(full->sections[3]), (V{"toiletries!", "first_aid", "sunscreen", "rx!"}));
  EXPECT_EQ(find(*full, "health", "toiletries")->note_vi,
            "Chất lỏng xách tay: mỗi chai ≤ 100ml, đựng trong túi trong suốt.");
  EXPECT_EQ(describe(full->sections[4]),
            (V{"swim", "hike", "snowgear", "formal", "modest", "park", "kids!"}));

  // with_children is still true, so the activities section remains with kids as its only item.
  input.activities.clear();
  input.takes_medication = input.carry_on_only = false;
  auto kids_only = buildPackingList(input);
  ASSERT_TRUE(kids_only);
  EXPECT_EQ(describe(kids_only->sections.back()), V{"kids!"});
}

TEST(PackingList, DoNotPackListsCustomsThenMedicinesThatAreBannedOrNeedAPermit) {
  using CS = r::CustomsStatus;
  r::Adapter adapter = korvania();
  // The leading and trailing spaces of the notes are trimmed in the do-not-pack note.
  adapter.medicines = {
      customsRule("codeine", r::CustomsItem::kCodeine, CS::kPermitRequired, "  Cần xin trước.  ")};
  // Only the prohibited vape makes the list; the limited alcohol and the declared drone do not.
  adapter.customs = {
      customsRule("alcohol", r::CustomsItem::kAlcohol, CS::kLimit, "Giới hạn."),
      customsRule("vape", r::CustomsItem::kECigaretteVape, CS::kProhibited, std::nullopt),
      customsRule("drone", r::CustomsItem::kDrone, CS::kDeclare, std::nullopt),
  };
  auto list = buildPackingList(inputFor(adapter, 1, 3));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->do_not_pack.size(), 2u);
  EXPECT_EQ(list->do_not_pack[0].label_vi, "Thuốc lá điện tử / vape");
  // Without notes, the note falls back to the rule's summary after the sentence about the ban.
  EXPECT_EQ(list->do_not_pack[0].note_vi, "Cấm mang vào Korvania. Tóm tắt vape.");
  EXPECT_EQ(list->do_not_pack[1].label_vi, r::labelVi(r::CustomsItem::kCodeine));
  // Customs entries come before medicines, and a permit gives a different sentence from a ban.
  EXPECT_EQ(list->do_not_pack[1].note_vi, "Cần giấy phép Korvania. Cần xin trước.");

  Json json = toJson(*list);
  EXPECT_EQ(json["do_not_pack"][0]["note_vi"], "Cấm mang vào Korvania. Tóm tắt vape.");
  // toJson leaves out absent qty and note fields instead of writing null.
  EXPECT_EQ(json["sections"][0]["items"][0],
            (Json{{"key", "passport"}, {"label_vi", "Hộ chiếu (bản gốc)"}, {"essential", true}}));
}

TEST(PackingList, RefusesAnAdapterItCannotReadAClimateFrom) {
  r::Adapter adapter = korvania();
  // An emptied climate table gives the first error case, and a default input with no adapter gives
  // the second.
  adapter.travel_knowledge.climate_by_month.clear();
  EXPECT_FALSE(buildPackingList(inputFor(adapter, 1, 3)));
  EXPECT_FALSE(buildPackingList(PackingInput()));
}

// Every shipped destination yields a list in every month; the counts are those of the data.
TEST(PackingList, ShippedDestinationsGiveTheirPlugAndDoNotPackItems) {
  const auto& store = rules::builtInStore();
  ASSERT_TRUE(store) << store.error().message;
  int adapters_needed = 0;
  std::size_t avoid = 0;
  for (const r::Adapter& adapter : (*store)->listAdapters()) {
    for (int month = 1; month <= 12; ++month) {
      auto list = buildPackingList(inputFor(adapter, month, 5));
      ASSERT_TRUE(list) << adapter.country.iso3;
      EXPECT_TRUE(list->climate_vi.starts_with("Tháng " + std::to_string(month) + " tại "));
      // Only month 1 is counted, so each adapter counts once in the totals.
      if (month > 1) continue;
      adapters_needed += find(*list, "electronics", "plug_adapter")->essential ? 1 : 0;
      avoid += list->do_not_pack.size();
    }
  }
  // Both totals are tied to the shipped data and change whenever it changes.
  EXPECT_EQ(adapters_needed, 11);
  EXPECT_EQ(avoid, 104u);
}

TEST(PackingTrip, FactsAndTicksComeFromTheStoredTrip) {
  struct Case {
    Json trip;
    Json ages;  // one member per entry
    int month, days;
    bool children;
  };
  const Instant march = *parseTimestamp("2027-03-15T10:00:00.000Z");
  const Case cases[] = {
      {{{"depart_date", "2027-01-10"}, {"return_date", "2027-01-21"}}, {30, nullptr}, 1, 12, false},
      {{{"depart_date", "2027-08-01"}, {"return_date", "2027-08-01"}}, {40, 11}, 8, 1, true},
      {{{"depart_date", "2027-08-01"}}, {nullptr, 12}, 8, 7, false},  // unknown age counts as 99
      {Json::object(), Json::array(), 3, 7, false},                   // undated: today's month
  };
  for (const Case& c : cases) {
    std::vector<Json> members;
    for (const Json& age : c.ages)
      members.push_back(age.is_null() ? Json::object() : Json{{"age", age}});
    TripPackingFacts facts = tripPackingFacts(c.trip, members, march);
    EXPECT_EQ(facts.month, c.month) << c.trip.dump();
    EXPECT_EQ(facts.days, c.days) << c.trip.dump();
    EXPECT_EQ(facts.with_children, c.children) << c.trip.dump();
  }

  const std::vector<Json> marks = {
      {{"member_id", "m1"}, {"key", "pack:documents:passport"}, {"done", true}},
      {{"member_id", "m1"}, {"key", "pack:clothing:coat"}, {"done", false}},
      {{"member_id", "m1"}, {"key", "XKV:doc:passport"}, {"done", true}},
      {{"member_id", "m2"}, {"key", "pack:documents:visa"}, {"done", true}},
  };
  EXPECT_EQ(packingTicks(marks, "m1"),
            (Json{{"documents:passport", true}, {"clothing:coat", false}}));
  EXPECT_EQ(packingTicks(marks, "nobody"), Json::object());
}

}  // namespace
}  // namespace korvane::trips
