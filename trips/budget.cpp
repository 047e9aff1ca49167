#include "trips/budget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/money.h"
#include "engine/routes.h"

namespace korvane::trips {
namespace {

namespace r = rules;
using engine::Applicability;
using engine::RouteAssessment;

constexpr std::array<CostGroupInfo, 7> kGroups{{
    {CostGroup::kMandatoryAdmin, "mandatory_admin", "Phí hành chính bắt buộc",
     "Phí visa, phí trung tâm tiếp nhận, sinh trắc học"},
    {CostGroup::kPreparation, "preparation", "Chuẩn bị hồ sơ",
     "Dịch thuật, công chứng, ảnh, bảo hiểm, chuyển phát"},
    {CostGroup::kTransport, "transport", "Di chuyển", "Vé máy bay quốc tế, đưa đón sân bay"},
    {CostGroup::kDaily, "daily", "Chi tiêu hằng ngày", "Lưu trú, ăn uống, đi lại nội địa"},
    {CostGroup::kExperiences, "experiences", "Trải nghiệm", "Vé tham quan, tour, sự kiện"},
    {CostGroup::kConnectivity, "connectivity", "Kết nối", "SIM/eSIM, chuyển vùng, Wi-Fi bỏ túi"},
    {CostGroup::kContingency, "contingency", "Dự phòng", "Khoản dự trữ cho phát sinh"},
}};

constexpr std::array<CostStyleInfo, 4> kStyles{{
    {r::CostStyle::kSaving, 1.5, 10},
    {r::CostStyle::kBalanced, 2.5, 25},
    {r::CostStyle::kComfort, 4, 50},
    {r::CostStyle::kPremium, 7, 120},
}};

constexpr const char* kUnverifiedFeeNote =
    "Phí từ dữ liệu chưa được xác minh — kiểm tra nguồn chính thức.";
constexpr const char* kSchengenNote =
    "Schengen thường yêu cầu mức bảo hiểm y tế tối thiểu — xem danh sách giấy tờ.";
constexpr const char* kTravelDisclaimer =
    "Phí chính thức lấy từ quy tắc có nguồn; các khoản còn lại là ước tính tham khảo theo mức chi "
    "tiêu đã chọn (hiển thị dạng khoảng), quy đổi bằng tỷ giá tham khảo.";
constexpr const char* kBasicDisclaimer =
    "Hướng dẫn cơ bản chưa có dữ liệu chi phí du lịch: chỉ tính phí chính thức và chi phí chuẩn bị "
    "hồ sơ.";

const RouteAssessment* firstWith(const std::vector<RouteAssessment>& routes, Applicability a) {
  auto it = std::find_if(routes.begin(), routes.end(),
                         [a](const RouteAssessment& route) { return route.applicability == a; });
  return it == routes.end() ? nullptr : &*it;
}

// The route whose fees the assessment's administrative cost adds up; none when visa-free.
const RouteAssessment* costRoute(const engine::DestinationAssessment& d) {
  const r::Rule* v = d.visa.rule && d.visa.rule->visa() ? d.visa.rule : nullptr;
  const bool visa_free_resolved = v && v->visa()->visa_required == false &&
                                  d.visa.status == engine::ResolutionStatus::kResolved;
  if (visa_free_resolved) return nullptr;
  if (const auto* granting = firstWith(d.routes, Applicability::kApplicable)) return granting;
  return firstWith(d.routes, Applicability::kPossible);
}

// How many of the travellers (by age) the engine bills each fee rule to.
std::vector<int> travellersPerFee(const std::vector<engine::FeeItem>& items,
                                  const engine::RuleList& fee_rules,
                                  const std::optional<std::string>& route_key,
                                  const engine::Context& context,
                                  std::span<const std::optional<int>> ages) {
  std::vector<int> counts(items.size(), 0);
  engine::Context aged = context;
  for (const auto& age : ages) {
    aged.profile.age = age;
    for (const auto& item : engine::routeFees(fee_rules, route_key, aged)) {
      if (!item.applies) continue;
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].rule == item.rule) ++counts[i];
    }
  }
  return counts;
}

std::string wholeOrDecimal(double value) {
  char text[32];
  if (value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  std::replace(shown.begin(), shown.end(), '.', ',');
  return shown;
}

class EstimateBuilder {
 public:
  explicit EstimateBuilder(std::string currency) { estimate_.currency = std::move(currency); }

  // Converted, with the line's own range (estimate lines only) or the standard one.
  void add(EstimateLine line, std::optional<std::pair<double, double>> own_range = std::nullopt) {
    line.converted = convert(line.amount, line.currency);
    if (line.official) {
      line.low = line.high = line.converted;
    } else if (own_range) {
      line.low = convert(own_range->first, line.currency);
      line.high = convert(own_range->second, line.currency);
    } else {
      line.low = line.converted * kBudget.estimate_low;
      line.high = line.converted * kBudget.estimate_high;
    }
    estimate_.lines.push_back(std::move(line));
  }

  void addContingency(double pct) {
    if (!(pct > 0)) return;
    const double p = pct / 100;
    double converted = 0, low = 0, high = 0;
    for (const auto& line : estimate_.lines) {
      converted += line.converted;
      low += line.low;
      high += line.high;
    }
    EstimateLine line{"contingency", CostGroup::kContingency,
                      "Dự phòng " + wholeOrDecimal(pct) + "%", p * converted, estimate_.currency};
    line.converted = p * converted;
    line.low = p * low;
    line.high = p * high;
    estimate_.lines.push_back(std::move(line));
  }

  Estimate finish(int travellers) {
    Estimate& e = estimate_;
    for (const auto& info : kGroups) {
      GroupTotal sum{info.group};
      for (const auto& line : e.lines) {
        if (line.group != info.group) continue;
        sum.total += line.converted;
        sum.low += line.low;
        sum.high += line.high;
      }
      if (sum.total > 0) e.groups.push_back(sum);
    }
    for (const auto& line : e.lines) {
      e.total += line.converted;
      e.total_low += line.low;
      e.total_high += line.high;
      if (line.official) e.official_total += line.converted;
    }
    e.per_person = e.total / travellers;
    e.per_person_low = e.total_low / travellers;
    e.per_person_high = e.total_high / travellers;
    e.rates_as_of = referenceRates().as_of;
    return std::move(e);
  }

  Estimate& estimate() { return estimate_; }

 private:
  double convert(double amount, const std::string& currency) const {
    return convertMoney({amount, currency}, estimate_.currency).value_or(0);
  }

  Estimate estimate_;
};

EstimateLine estimateLine(std::string key, CostGroup group, std::string label, double amount,
                          std::string currency, std::optional<std::string> note = std::nullopt) {
  EstimateLine line{std::move(key), group, std::move(label), amount, std::move(currency)};
  line.note_vi = std::move(note);
  return line;
}

void addFees(EstimateBuilder& builder, const FeeBasis& basis, int adults, int children) {
  for (const auto& billed : basis.fees) {
    const r::Fee& fee = *billed.rule->fee();
    int count = adults + children;
    if (fee.payer == r::FeePayer::kChild) count = children;
    if (fee.payer == r::FeePayer::kAdult) count = adults;
    if (billed.travellers) count = *billed.travellers;
    if (count <= 0) continue;
    EstimateLine line{"fee:" + billed.rule->rule_id, CostGroup::kMandatoryAdmin,
                      fee.label_vi + (count > 1 ? " × " + std::to_string(count) : ""),
                      fee.amount * count, fee.currency};
    line.official = true;
    line.provenance = billed.provenance;
    if (billed.provenance.effective_review_status == r::ReviewStatus::kUnverified)
      line.note_vi = kUnverifiedFeeNote;
    builder.add(std::move(line));
  }
}

void addTravel(EstimateBuilder& builder, const r::BudgetRanges& ranges, const EstimateRequest& req,
               int adults, int children, int days) {
  const double a = adults, c = children;
  const int nights = std::max(1, days - 1);
  const r::DailyCosts& s = ranges.forStyle(req.style);
  const r::FlightRange& f = ranges.flight_roundtrip_from_vn;
  const std::string usd = "USD";

  const double flyers = a + kBudget.child_flight * c;
  const double price = flightPricePerAdult(ranges, req.style);
  builder.add(estimateLine("transport:flight", CostGroup::kTransport, "Vé máy bay khứ hồi",
                           price * flyers, usd),
              std::pair{std::min(f.low, price) * flyers, std::max(f.high, price) * flyers});
  builder.add(estimateLine("transport:transfer", CostGroup::kTransport, "Đưa đón sân bay (2 chiều)",
                           styleInfo(req.style).transfer_usd_per_direction * 2, usd));
  builder.add(estimateLine("daily:accommodation", CostGroup::kDaily,
                           "Lưu trú (" + std::to_string(nights) + " đêm)",
                           s.accommodation * (a + kBudget.child_accommodation * c) * nights, usd,
                           "Tính theo người, ở phòng đôi."));
  builder.add(estimateLine("daily:food", CostGroup::kDaily, "Ăn uống",
                           s.food * (a + kBudget.child_food * c) * days, usd));
  builder.add(estimateLine("daily:local_transport", CostGroup::kDaily, "Đi lại nội địa",
                           s.local_transport * (a + kBudget.child_local_transport * c) * days,
                           usd));
  builder.add(estimateLine("exp:attractions", CostGroup::kExperiences, "Vé tham quan, hoạt động",
                           s.attractions * (a + kBudget.child_attractions * c) * days, usd));
  const double weeks = std::ceil(days / 7.0);
  const double esims = std::max(1.0, std::ceil(a / 2));
  builder.add(estimateLine("conn:esim", CostGroup::kConnectivity, "SIM/eSIM",
                           ranges.connectivity_week * weeks * esims, usd,
                           "Ước tính 1 eSIM cho mỗi 2 người lớn."));
}

}  // namespace

const std::array<CostGroupInfo, 7>& costGroups() {
  return kGroups;
}

const CostGroupInfo& groupInfo(CostGroup group) {
  return kGroups[static_cast<std::size_t>(group)];
}

std::optional<CostGroup> costGroupNamed(std::string_view key) {
  for (const auto& info : kGroups)
    if (info.key == key) return info.group;
  return std::nullopt;
}

const std::array<CostStyleInfo, 4>& costStyles() {
  return kStyles;
}

const CostStyleInfo& styleInfo(r::CostStyle style) {
  return kStyles[static_cast<std::size_t>(style)];
}

FeeBasis billedFees(const r::Adapter& adapter, const engine::DestinationAssessment& assessment,
                    const engine::Context& context, std::span<const std::optional<int>> ages) {
  FeeBasis basis;
  basis.visa_required = assessment.visa_summary && assessment.visa_summary->visa_required == true;
  // A citizen of the destination enters on their own passport: no route, no fee.
  if (context.profile.passport_country == adapter.country.iso3) return basis;
  const engine::RuleList fee_rules = engine::ofType(adapter.fees, r::RuleType::kFee);
  const RouteAssessment* route = costRoute(assessment);
  std::optional<std::string> route_key;
  std::vector<engine::FeeItem> items;
  if (route) {
    route_key = route->rule->route()->route_key;
    items = route->fees;
  } else {
    items = engine::routeFees(fee_rules, std::nullopt, context);
  }
  std::vector<int> counts;
  if (!ages.empty()) counts = travellersPerFee(items, fee_rules, route_key, context, ages);
  for (std::size_t i = 0; i < items.size(); ++i) {
    BilledFee fee{items[i].rule, items[i].provenance};
    if (!counts.empty()) fee.travellers = counts[i];
    basis.fees.push_back(std::move(fee));
  }
  return basis;
}

double flightPricePerAdult(const r::BudgetRanges& ranges, r::CostStyle style) {
  const r::FlightRange& f = ranges.flight_roundtrip_from_vn;
  if (style == r::CostStyle::kSaving) return f.low;
  if (style == r::CostStyle::kPremium) return f.high * kBudget.premium_flight;
  return (f.low + f.high) / 2;
}

Estimate estimateBudget(const r::Adapter& adapter, const FeeBasis* fees,
                        const EstimateRequest& request) {
  const int adults = std::max(1, request.adults);
  const int children = std::max(0, request.children);
  const int days = std::max(1, request.days);
  const auto& ranges = adapter.travel_knowledge.budget_ranges;
  EstimateBuilder builder(request.currency.empty() ? "VND" : request.currency);

  if (fees) addFees(builder, *fees, adults, children);
  if (fees && fees->visa_required) {
    builder.add(
        estimateLine("prep:translation", CostGroup::kPreparation, "Dịch thuật & công chứng hồ sơ",
                     kBudget.translation_vnd_per_document * kBudget.documents_per_adult * adults,
                     "VND", "Ước tính ~6 giấy tờ/người."));
    builder.add(estimateLine("prep:photos", CostGroup::kPreparation, "Ảnh visa",
                             kBudget.photos_vnd_per_traveller * (adults + children), "VND"));
  }
  builder.add(estimateLine(
      "prep:insurance", CostGroup::kPreparation, "Bảo hiểm du lịch",
      styleInfo(request.style).insurance_usd_per_day * days * (adults + children), "USD",
      adapter.country.schengen ? std::optional<std::string>(kSchengenNote) : std::nullopt));
  if (ranges) addTravel(builder, *ranges, request, adults, children, days);
  builder.addContingency(request.contingency_pct);

  builder.estimate().has_travel_estimates = ranges.has_value();
  builder.estimate().disclaimer_vi = ranges ? kTravelDisclaimer : kBasicDisclaimer;
  return builder.finish(adults + children);
}

Json toJson(const Estimate& e) {
  Json lines = Json::array();
  for (const auto& line : e.lines) {
    Json j{{"key", line.key},           {"group", groupInfo(line.group).key},
           {"label_vi", line.label_vi}, {"amount", line.amount},
           {"currency", line.currency}, {"basis", line.official ? "official" : "estimate"}};
    if (line.provenance) j["provenance"] = engine::toJson(*line.provenance);
    if (line.note_vi) j["note_vi"] = *line.note_vi;
    j["converted"] = line.converted;
    j["low"] = line.low;
    j["high"] = line.high;
    lines.push_back(std::move(j));
  }
  Json groups = Json::array();
  for (const auto& g : e.groups)
    groups.push_back(
        {{"group", groupInfo(g.group).key}, {"total", g.total}, {"low", g.low}, {"high", g.high}});
  return Json{{"currency", e.currency},
              {"lines", std::move(lines)},
              {"groups", std::move(groups)},
              {"total", e.total},
              {"total_low", e.total_low},
              {"total_high", e.total_high},
              {"per_person", e.per_person},
              {"per_person_low", e.per_person_low},
              {"per_person_high", e.per_person_high},
              {"has_travel_estimates", e.has_travel_estimates},
              {"official_total", e.official_total},
              {"rates_as_of", e.rates_as_of},
              {"disclaimer_vi", e.disclaimer_vi}};
}

}  // namespace korvane::trips
