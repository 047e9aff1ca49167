/*
 * Builds a packing list for one destination from its climate for the travel month, the trip
 * length, the chosen activities and the traveller flags, then turns it into JSON. buildPackingList
 * assembles four fixed sections (documents, clothing, electronics, health), adds an activity
 * section when one applies, and derives the do-not-pack list from the adapter's customs and
 * medicines rules. tripPackingFacts supplies the month, the days and the children flag from a trip
 * record. firstInstalledAdapter picks the destination, packingTicks reads ticked items back from
 * checklist marks, and tripConnectivityJson reports plug, power, SIM and money facts per
 * destination.
 */
#include "trips/packing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/text.h"

namespace korvane::trips {
namespace {

namespace r = rules;

// Maps each Activity to its stored key; parseActivity searches this table linearly.
struct ActivityKey {
  Activity value;
  std::string_view key;
};
constexpr std::array<ActivityKey, 7> kActivities = {{
    {Activity::kCity, "city"},
    {Activity::kBeach, "beach"},
    {Activity::kHiking, "hiking"},
    {Activity::kSnow, "snow"},
    {Activity::kReligiousSites, "religious_sites"},
    {Activity::kThemePark, "theme_park"},
    {Activity::kBusiness, "business"},
}};

// The activity items in list order, whatever order the user picked the chips in.
struct ActivityItem {
  Activity activity;
  const char* key;
  const char* label_vi;
};
// Six entries: city has no item of its own, so picking only city yields no activity section unless
// children travel.
constexpr std::array<ActivityItem, 6> kActivityItems = {{
    {Activity::kBeach, "swim", "Đồ bơi, dép, khăn nhanh khô"},
    {Activity::kHiking, "hike", "Giày leo núi, balo nhỏ, bình nước"},
    {Activity::kSnow, "snowgear", "Quần áo trượt tuyết / chống nước, kính chống chói"},
    {Activity::kBusiness, "formal", "Trang phục công sở, danh thiếp"},
    {Activity::kReligiousSites, "modest",
     "Trang phục kín đáo (che vai, gối) khi vào đền chùa, nhà thờ"},
    {Activity::kThemePark, "park", "Áo mưa mỏng, túi chống nước cho điện thoại"},
}};

// kChildAgeBelow is the strict upper bound used by isChild. kUndatedDays is the trip length
// assumed when dates are missing or unreadable.
constexpr int kChildAgeBelow = 12;
constexpr int kUndatedDays = 7;

PackingItem item(const char* key, const char* label, bool essential) {
  return PackingItem{key, label, std::nullopt, std::nullopt, essential};
}

PackingItem withQty(PackingItem it, std::string qty) {
  it.qty = std::move(qty);
  return it;
}

PackingItem withNote(PackingItem it, std::string note) {
  it.note_vi = std::move(note);
  return it;
}

// Whole degrees as integers; a fraction with the Vietnamese decimal comma.
std::string degrees(double value) {
  // Whole numbers below 1e9 in magnitude print without a decimal part, and the bound keeps the
  // long long cast in range. Other values print to one place with a comma: 30.0 gives "30", 12.5
  // gives "12,5".
  if (value == std::floor(value) && std::abs(value) < 1e9)
    return std::to_string(static_cast<long long>(value));
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string out(text);
  std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

std::string_view rainText(r::RainLevel rain) {
  switch (rain) {
    case r::RainLevel::kHigh:
      return "mưa nhiều";
    case r::RainLevel::kMedium:
      return "mưa vừa";
    case r::RainLevel::kLow:
      break;
  }
  // Low, and any value the switch does not name, reads as little rain.
  return "ít mưa";
}

bool has(const std::vector<Activity>& activities, Activity activity) {
  return std::find(activities.begin(), activities.end(), activity) != activities.end();
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

PackingSection documents() {
  return {"documents",
          "Giấy tờ",
          {item("passport", "Hộ chiếu (bản gốc)", true),
           item("visa", "Visa / xác nhận cấp phép điện tử (nếu có)", true),
           item("tickets", "Vé máy bay khứ hồi, xác nhận đặt phòng", true),
           item("insurance", "Giấy chứng nhận bảo hiểm du lịch", true),
           item("copies", "Bản sao giấy tờ (giấy + điện thoại)", true),
           withNote(item("photos", "2 ảnh thẻ dự phòng", false),
                    "Hữu ích khi mất hộ chiếu cần làm giấy thông hành."),
           item("cards", "Thẻ Visa/Mastercard + một ít tiền mặt địa phương", true)}};
}

// Items follow thresholds on the month's range. A max of 26 or more adds warm-weather wear, and a
// min below 18, 10 and 0 each add warmer layers on top of the last. Example: min 8, max 15 gives
// layers, coat, thermal and accessories, no light wear, and trousers at 2–3.
PackingSection clothing(const r::ClimateMonth& climate, int days) {
  const double min = climate.temp_min_c, max = climate.temp_max_c;
  // Daily quantities cap at 7, so a 12-day trip still shows 7 sets.
  const std::string per_day = std::to_string(std::min(days, 7));
  PackingSection s{"clothing", "Quần áo (" + degrees(min) + "–" + degrees(max) + "°C)", {}};
  s.items.push_back(withQty(item("underwear", "Đồ lót, tất", true), per_day + " bộ"));
  s.items.push_back(withQty(item("sleepwear", "Đồ ngủ", false), "1–2 bộ"));
  if (max >= 26) {
    s.items.push_back(withQty(item("light", "Áo thun/áo mỏng thoáng khí", true), per_day + " cái"));
    s.items.push_back(withQty(item("shorts", "Quần short/váy nhẹ", false), "2–3"));
    s.items.push_back(item("hat", "Mũ, kính râm", false));
  }
  if (min < 18)
    s.items.push_back(withQty(item("layers", "Áo dài tay + áo khoác nhẹ", true), "2–3"));
  if (min < 10) {
    s.items.push_back(item("coat", "Áo khoác ấm (phao/dạ)", true));
    s.items.push_back(withQty(item("thermal", "Áo giữ nhiệt", true), "2"));
    s.items.push_back(item("accessories", "Khăn, găng tay, mũ len", true));
  }
  if (min < 0) s.items.push_back(item("boots", "Giày chống trơn, tất len", true));
  s.items.push_back(withQty(item("trousers", "Quần dài", true), max >= 28 ? "1–2" : "2–3"));
  s.items.push_back(item("shoes", "Giày đi bộ êm chân", true));
  // Rain gear appears for medium or high rain, but it is essential only for high.
  if (climate.rain != r::RainLevel::kLow)
    s.items.push_back(item("rain", "Ô gấp / áo mưa mỏng", climate.rain == r::RainLevel::kHigh));
  return s;
}

// The adapter is essential only when needsPlugAdapter says so, and its label then lists the plug
// types: {"G","I"} gives "G/I". The voltage note is added either way.
PackingItem plugAdapter(const r::Country& country) {
  const bool needed = needsPlugAdapter(country.plug_types);
  std::string label = needed ? "Ổ chuyển đổi phích cắm loại " + joined(country.plug_types, "/")
                             : std::string("Ổ chuyển đổi (có thể không cần)");
  PackingItem it{"plug_adapter", std::move(label), std::nullopt, std::nullopt, needed};
  it.note_vi = "Điện áp " + country.voltage + ", " + std::to_string(country.frequency_hz) +
               "Hz. Việt Nam dùng 220V.";
  return it;
}

PackingSection electronics(const r::Country& country) {
  return {
      "electronics",
      "Điện tử",
      {item("phone", "Điện thoại + cáp sạc", true),
       withNote(item("powerbank", "Sạc dự phòng", false),
                "Mang trong hành lý xách tay, không ký gửi; kiểm tra giới hạn Wh của hãng bay."),
       plugAdapter(country), item("esim", "eSIM/SIM du lịch đã mua trước", false)}};
}

// Toiletries get the liquids note only on carry-on-only trips. Sunscreen comes with a hot month or
// with a beach activity, even in a cool month.
PackingSection health(const PackingInput& input, const r::ClimateMonth& climate) {
  PackingSection s{"health", "Sức khỏe & vệ sinh", {}};
  PackingItem toiletries = item("toiletries", "Đồ vệ sinh cá nhân", true);
  if (input.carry_on_only)
    toiletries.note_vi = "Chất lỏng xách tay: mỗi chai ≤ 100ml, đựng trong túi trong suốt.";
  s.items.push_back(std::move(toiletries));
  s.items.push_back(item("first_aid", "Thuốc cơ bản: hạ sốt, tiêu hóa, dán vết thương", false));
  if (climate.temp_max_c >= 26 || has(input.activities, Activity::kBeach))
    s.items.push_back(item("sunscreen", "Kem chống nắng", false));
  if (input.takes_medication)
    s.items.push_back(
        withNote(item("rx", "Thuốc cá nhân trong bao bì gốc + đơn thuốc (tiếng Anh nếu có)", true),
                 "Kiểm tra Medication Checker: một số thuốc cần giấy phép trước."));
  return s;
}

// Items follow the table's order, not the user's. Returning nullopt makes buildPackingList leave
// the section out rather than show an empty one.
std::optional<PackingSection> activitySection(const PackingInput& input) {
  PackingSection s{"activities", "Theo hoạt động", {}};
  for (const ActivityItem& a : kActivityItems)
    if (has(input.activities, a.activity)) s.items.push_back(item(a.key, a.label_vi, false));
  if (input.with_children)
    s.items.push_back(item(
        "kids", "Đồ cho trẻ: thuốc hạ sốt trẻ em, đồ ăn vặt, đồ chơi nhỏ, giấy khai sinh", true));
  if (s.items.empty()) return std::nullopt;
  return s;
}

// Walks the customs rules, then the medicines rules, keeping only customs lines that are
// prohibited or need a permit. The label is the item key's Vietnamese label, or the rule title
// when that label is empty. The note is the status, then the country name, then the line's notes,
// or the rule summary if the notes are blank.
std::vector<DoNotPack> doNotPack(const r::Adapter& adapter) {
  std::vector<DoNotPack> out;
  for (const auto* section : {&adapter.customs, &adapter.medicines}) {
    for (const r::Rule& rule : *section) {
      const r::CustomsLine* line = rule.customs();
      if (!line) continue;
      const bool prohibited = line->status == r::CustomsStatus::kProhibited;
      if (!prohibited && line->status != r::CustomsStatus::kPermitRequired) continue;
      std::string_view label = r::labelVi(line->item_key);
      std::string note = prohibited ? "Cấm mang vào" : "Cần giấy phép";
      note += ' ';
      note += adapter.country.name_vi;
      note += ". ";
      std::string_view notes = line->notes_vi ? trimSpace(*line->notes_vi) : std::string_view();
      note += notes.empty() ? trimSpace(rule.summary_vi) : notes;
      out.push_back(
          {label.empty() ? rule.title_vi : std::string(label), std::string(trimSpace(note))});
    }
  }
  return out;
}

// Returns the entry for the month, or the first entry when that month is missing. It returns null
// only for an empty table, which buildPackingList reports as no_climate.
const r::ClimateMonth* climateFor(const r::TravelKnowledge& knowledge, int month) {
  const auto& table = knowledge.climate_by_month;
  if (table.empty()) return nullptr;
  for (const r::ClimateMonth& entry : table)
    if (entry.month == month) return &entry;
  return &table.front();
}

Json itemJson(const PackingItem& it) {
  Json out{{"key", it.key}, {"label_vi", it.label_vi}};
  if (it.qty) out["qty"] = *it.qty;
  if (it.note_vi) out["note_vi"] = *it.note_vi;
  out["essential"] = it.essential;
  return out;
}

// An unknown age counts as 99, so only a stated age below 12 makes a child.
bool isChild(const Json& member) {
  // A missing or non-numeric age returns false, so it never marks the trip as travelling with
  // children.
  if (!member.is_object() || !member.contains("age") || !member["age"].is_number()) return false;
  return member["age"].get<double>() < kChildAgeBelow;
}

std::string textMember(const Json& record, const char* name) {
  if (!record.is_object() || !record.contains(name) || !record[name].is_string()) return {};
  return record[name].get<std::string>();
}

// Both dates count, inclusively: if daysBetween returns 7, the trip is 8 days. Missing or
// unparsable dates give kUndatedDays, and the result is clamped to 1..100000 so it fits an int.
int tripDays(const Json& trip) {
  std::string depart = textMember(trip, "depart_date"), back = textMember(trip, "return_date");
  if (depart.empty() || back.empty()) return kUndatedDays;
  auto between = daysBetween(depart, back);
  if (!between) return kUndatedDays;
  return static_cast<int>(std::clamp<std::int64_t>(*between + 1, 1, 100000));
}

}  // namespace

std::optional<Activity> parseActivity(std::string_view key) {
  for (const ActivityKey& a : kActivities)
    if (a.key == key) return a.value;
  return std::nullopt;
}

// An empty list means no adapter is needed. Otherwise one is needed only when none of the listed
// types is A, C or F: {"G"} needs one, {"C","G"} does not.
bool needsPlugAdapter(const std::vector<std::string>& plug_types) {
  if (plug_types.empty()) return false;
  return std::none_of(plug_types.begin(), plug_types.end(), [](const std::string& type) {
    return type == "A" || type == "C" || type == "F";
  });
}

// Fails with bad_params when there is no adapter and with no_climate when there is no climate
// table. Days are raised to at least 1, and nights are days minus one but at least 1: 8 days gives
// 7 nights, and 1 day gives 1 night.
Result<PackingList> buildPackingList(const PackingInput& input) {
  if (!input.adapter) return makeError("bad_params", "no destination adapter");
  const r::Adapter& adapter = *input.adapter;
  const r::ClimateMonth* climate = climateFor(adapter.travel_knowledge, input.month);
  if (!climate) return makeError("no_climate", "the destination has no climate table");
  const int days = std::max(1, input.days);
  const int nights = std::max(1, days - 1);

  PackingList list;
  list.climate_vi = "Tháng " + std::to_string(input.month) + " tại " + adapter.country.name_vi +
                    ": khoảng " + degrees(climate->temp_min_c) + "–" +
                    degrees(climate->temp_max_c) + "°C, " + std::string(rainText(climate->rain)) +
                    ". Chuyến " + std::to_string(days) + " ngày / " + std::to_string(nights) +
                    " đêm.";
  list.sections.reserve(5);
  list.sections.push_back(documents());
  list.sections.push_back(clothing(*climate, days));
  list.sections.push_back(electronics(adapter.country));
  list.sections.push_back(health(input, *climate));
  if (auto activities = activitySection(input)) list.sections.push_back(std::move(*activities));
  list.do_not_pack = doNotPack(adapter);
  return list;
}

// qty and note_vi appear only when set, and an empty do-not-pack list still serialises as an empty
// array.
Json toJson(const PackingList& list) {
  Json sections = Json::array();
  for (const PackingSection& section : list.sections) {
    Json items = Json::array();
    for (const PackingItem& it : section.items) items.push_back(itemJson(it));
    sections.push_back(
        Json{{"key", section.key}, {"title_vi", section.title_vi}, {"items", std::move(items)}});
  }
  Json avoid = Json::array();
  for (const DoNotPack& entry : list.do_not_pack)
    avoid.push_back(Json{{"label_vi", entry.label_vi}, {"note_vi", entry.note_vi}});
  return Json{{"climate_vi", list.climate_vi},
              {"sections", std::move(sections)},
              {"do_not_pack", std::move(avoid)}};
}

// The month comes from the departure date, else from today's date at now, else 1. with_children is
// true when any member passes isChild.
TripPackingFacts tripPackingFacts(const Json& trip, std::span<const Json> members, Instant now) {
  TripPackingFacts facts;
  auto month = monthOf(textMember(trip, "depart_date"));
  if (!month) month = monthOf(todayIso(now));
  facts.month = month ? *month : 1;
  facts.days = tripDays(trip);
  facts.with_children = std::any_of(members.begin(), members.end(), isChild);
  return facts;
}

// Destinations are tried in the trip's order, skipping non-string codes and codes the store has no
// adapter for. Null means nothing matched or the trip has no destinations array.
const r::Adapter* firstInstalledAdapter(const Json& trip, const r::RuleStore& store) {
  if (!trip.is_object() || !trip.contains("destinations") || !trip["destinations"].is_array())
    return nullptr;
  for (const Json& code : trip["destinations"])
    if (code.is_string())
      if (const r::Adapter* adapter = store.getAdapter(code.get<std::string>())) return adapter;
  return nullptr;
}

// Collects the given member's marks whose key is "pack:" followed by a non-empty item key, and
// maps that item key to its done flag. done is true only for a boolean true, and a later mark with
// the same key overwrites an earlier one.
Json packingTicks(std::span<const Json> marks, std::string_view member_id) {
  constexpr std::string_view kPrefix = "pack:";
  Json ticked = Json::object();
  for (const Json& mark : marks) {
    if (textMember(mark, "member_id") != member_id) continue;
    std::string key = textMember(mark, "key");
    if (!key.starts_with(kPrefix) || key.size() == kPrefix.size()) continue;
    const bool done =
        mark.contains("done") && mark["done"].is_boolean() && mark["done"].get<bool>();
    ticked[key.substr(kPrefix.size())] = done;
  }
  return ticked;
}

// Gives one object per destination that has an adapter in the store, in input order, and skips the
// others. A SIM option without an estimated cost gets a JSON null est_cost.
Json tripConnectivityJson(const r::RuleStore& store, std::span<const std::string> destinations) {
  Json out = Json::array();
  for (const std::string& iso3 : destinations) {
    const r::Adapter* adapter = store.getAdapter(iso3);
    if (!adapter) continue;
    const r::Country& country = adapter->country;
    const r::TravelKnowledge& knowledge = adapter->travel_knowledge;
    Json options = Json::array();
    for (const r::SimOption& option : knowledge.sim_esim.options) {
      Json cost = option.est_cost ? Json{{"amount", option.est_cost->amount},
                                         {"currency", option.est_cost->currency}}
                                  : Json();
      options.push_back(Json{{"type", r::toText(option.type)},
                             {"note_vi", option.note_vi},
                             {"est_cost", std::move(cost)}});
    }
    out.push_back(Json{
        {"country", {{"iso3", country.iso3}, {"name_vi", country.name_vi}, {"flag", country.flag}}},
        {"plug_types", country.plug_types},
        {"voltage", country.voltage},
        {"frequency_hz", country.frequency_hz},
        {"currency", country.currency},
        {"currency_name_vi", country.currency_name_vi},
        {"sim_esim",
         {{"summary_vi", knowledge.sim_esim.summary_vi}, {"options", std::move(options)}}},
        {"money",
         {{"cash_vs_card_vi", knowledge.money.cash_vs_card_vi},
          {"tipping_vi", knowledge.money.tipping_vi}}}});
  }
  return out;
}

}  // namespace korvane::trips
