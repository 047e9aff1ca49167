#include "engine/transit.h"

#include <algorithm>

#include "base/countries.h"

namespace korvane::engine {
namespace {

namespace r = rules;
using Outcome = TransitOutcome;
using Mode = ConnectionMode;

struct Evaluated {
  Outcome outcome = Outcome::kNoStructuredRule;
  std::optional<bool> visa;
};

Evaluated outcomeOf(const Resolution& resolution) {
  auto visaOf = [](const r::Rule* rule) -> std::optional<bool> {
    return rule && rule->transit() ? rule->transit()->visa_required : std::nullopt;
  };
  switch (resolution.status) {
    case ResolutionStatus::kConflict:
      return {Outcome::kConflict, std::nullopt};
    case ResolutionStatus::kNoRule:
      return {Outcome::kNoStructuredRule, std::nullopt};
    case ResolutionStatus::kConditional:
      return {Outcome::kConditional, visaOf(resolution.rule)};
    case ResolutionStatus::kResolved:
      break;
  }
  auto visa = visaOf(resolution.rule);
  if (!visa) return {Outcome::kNeedsInfo, std::nullopt};
  return {*visa ? Outcome::kVisaNeeded : Outcome::kNoVisaNeeded, visa};
}

std::string placeOf(const Airport& airport) {
  return airport.city + " (" + airport.iata + ", " + countryNameVi(airport.country) + ")";
}

std::string stopMessage(Outcome outcome, const Airport& airport, Mode mode, const r::Rule* rule) {
  const std::string place = placeOf(airport);
  std::string head = "Quá cảnh";
  if (mode == Mode::kAirside) head += " trong khu quá cảnh";
  if (mode == Mode::kLandside) head += " qua cửa nhập cảnh";
  head += " tại " + place;
  switch (outcome) {
    case Outcome::kNoVisaNeeded:
      return head + ": không cần visa theo quy tắc hiện có.";
    case Outcome::kVisaNeeded: {
      const r::Transit* t = rule ? rule->transit() : nullptr;
      return head + ": cần " +
             (t && t->visa_name_vi ? *t->visa_name_vi : "visa quá cảnh / visa nhập cảnh") + ".";
    }
    case Outcome::kConditional:
      return "Quá cảnh tại " + place +
             ": kết quả phụ thuộc giấy tờ bạn đang có (visa/thẻ cư trú nước thứ ba).";
    case Outcome::kConflict:
      return "Quá cảnh tại " + place +
             ": các nguồn đang mâu thuẫn — chưa thể kết luận, đã chuyển người duyệt.";
    case Outcome::kNoStructuredRule:
      return "Chưa có quy tắc quá cảnh có cấu trúc cho " + place +
             ". Hãy kiểm tra với hãng bay và cơ quan xuất nhập cảnh.";
    case Outcome::kNeedsInfo:
      return "Quá cảnh tại " + place + ": cần thêm thông tin về hành trình.";
    case Outcome::kUnknownAirport:
      break;
  }
  return "Chưa có dữ liệu sân bay " + airport.iata + ".";
}

std::vector<std::string> landsideReasons(const RouteSegment& s, const Airport& airport) {
  std::vector<std::string> reasons;
  if (!airport.airside_transit)
    reasons.push_back(airport.city + " (" + airport.iata +
                      ") không có khu quá cảnh quốc tế khép kín — mọi khách nối chuyến đều phải "
                      "qua cửa nhập cảnh.");
  if (s.self_transfer == true)
    reasons.push_back(
        "Vé tách rời (tự nối chuyến): bạn thường phải nhập cảnh để làm lại thủ tục và gửi hành "
        "lý.");
  if (s.baggage_recheck == true)
    reasons.push_back("Phải lấy lại hành lý và gửi lại cho chặng sau.");
  if (s.change_airport_to)
    reasons.push_back("Đổi sang sân bay khác (" + *s.change_airport_to +
                      ") — bắt buộc ra khỏi khu quá cảnh.");
  if (s.leave_airport == true)
    reasons.push_back("Bạn dự định ra khỏi sân bay trong thời gian nối chuyến.");
  return reasons;
}

Resolution resolveMode(const RouteSegment& segment, const Airport& airport, r::TransitMode mode,
                       const Context& context, const r::RuleStore& store) {
  return resolveRules(
      transitCandidates(store, airport.country, airport.iata, mode, segment.layover_hours),
      context);
}

std::vector<Question> concat(std::vector<Question> a, const std::vector<Question>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The connection is not settled: evaluate both modes and ask only what changes the answer.
void evaluateBothModes(TransitStop& stop, const ModeDecision& decision, const RouteSegment& segment,
                       const Airport& airport, const Context& context, const r::RuleStore& store) {
  Resolution airside = resolveMode(segment, airport, r::TransitMode::kAirside, context, store);
  Resolution landside = resolveMode(segment, airport, r::TransitMode::kLandside, context, store);
  const Evaluated a = outcomeOf(airside);
  const Evaluated l = outcomeOf(landside);
  stop.mode = Mode::kUnknown;
  if (a.outcome == l.outcome && a.visa == l.visa) {
    stop.mode_reasons_vi = {"Kết quả giống nhau dù ở lại khu quá cảnh hay qua cửa nhập cảnh."};
    stop.visa_required = l.visa;
    stop.outcome = l.outcome;
    stop.message_vi = stopMessage(l.outcome, airport, Mode::kUnknown, landside.rule);
    stop.questions =
        mergeQuestions(concat(concat(decision.questions, airside.questions), landside.questions));
  } else {
    stop.mode_reasons_vi = decision.reasons;
    stop.mode_reasons_vi.push_back("Nếu ở lại khu quá cảnh: " +
                                   stopMessage(a.outcome, airport, Mode::kAirside, airside.rule));
    stop.mode_reasons_vi.push_back("Nếu phải qua cửa nhập cảnh: " +
                                   stopMessage(l.outcome, airport, Mode::kLandside, landside.rule));
    stop.outcome = Outcome::kNeedsInfo;
    stop.message_vi = "Tại " + airport.iata +
                      ", yêu cầu visa khác nhau tùy bạn có phải qua cửa nhập cảnh hay không. Trả "
                      "lời câu hỏi bên dưới để có kết quả chính xác.";
    stop.questions = decision.questions;
  }
  stop.resolution = std::move(landside);
}

}  // namespace

std::string_view toText(ConnectionMode mode) {
  switch (mode) {
    case Mode::kAirside:
      return "airside";
    case Mode::kLandside:
      return "landside";
    case Mode::kUnknown:
      break;
  }
  return "unknown";
}

std::string_view toText(TransitOutcome outcome) {
  static constexpr std::string_view kTexts[] = {
      "no_visa_needed",     "visa_needed", "conditional",    "conflict",
      "no_structured_rule", "needs_info",  "unknown_airport"};
  return kTexts[static_cast<int>(outcome)];
}

std::string_view transitOutcomeLabelVi(TransitOutcome outcome) {
  static constexpr std::string_view kLabels[] = {
      "Không cần visa",  "Cần visa",           "Tùy điều kiện",          "Nguồn mâu thuẫn",
      "Chưa có dữ liệu", "Cần thêm thông tin", "Sân bay chưa có dữ liệu"};
  return kLabels[static_cast<int>(outcome)];
}

std::string_view transitOutcomeTone(TransitOutcome outcome) {
  static constexpr std::string_view kTones[] = {"ok",      "danger", "warn",   "danger",
                                                "neutral", "info",   "neutral"};
  return kTones[static_cast<int>(outcome)];
}

ModeDecision connectionMode(const RouteSegment& segment, const Airport& airport) {
  ModeDecision decision;
  decision.reasons = landsideReasons(segment, airport);
  if (!decision.reasons.empty()) {
    decision.mode = Mode::kLandside;
    return decision;
  }
  if (!segment.self_transfer)
    decision.questions.push_back(
        {"segment:" + segment.via + ":self_transfer",
         "route_segments",
         "Tại " + airport.iata +
             ", bạn đi chung một vé (một mã đặt chỗ) hay tự nối chuyến bằng vé riêng?",
         {}});
  if (!segment.baggage_recheck)
    decision.questions.push_back(
        {"segment:" + segment.via + ":baggage_recheck",
         "route_segments",
         "Hành lý ký gửi có được chuyển thẳng đến điểm cuối, hay bạn phải lấy lại tại " +
             airport.iata + "?",
         {}});
  if (!decision.questions.empty()) {
    decision.mode = Mode::kUnknown;
    decision.reasons = {"Chưa rõ bạn có phải qua cửa nhập cảnh hay không."};
    return decision;
  }
  decision.mode = Mode::kAirside;
  decision.reasons = {
      "Cùng một vé, hành lý chuyển thẳng, không đổi sân bay: có thể ở lại khu quá cảnh."};
  if (segment.change_terminal == true)
    decision.reasons.push_back(
        "Có đổi nhà ga — kiểm tra sân bay có lối nối nhà ga trong khu quá cảnh không.");
  if (segment.overnight == true)
    decision.reasons.push_back(
        "Quá cảnh qua đêm: nếu muốn ra khách sạn ngoài sân bay, bạn sẽ cần nhập cảnh.");
  return decision;
}

RuleList transitCandidates(const r::RuleStore& store, const std::string& country,
                           const std::string& iata, r::TransitMode mode,
                           std::optional<double> layover_hours) {
  RuleList out;
  const r::Adapter* adapter = store.getAdapter(country);
  if (!adapter) return out;
  for (const auto& rule : adapter->transit_rules) {
    const r::Transit* t = rule.transit();
    if (!t || t->mode != mode) continue;
    if (!t->airports.empty() &&
        std::find(t->airports.begin(), t->airports.end(), iata) == t->airports.end())
      continue;
    if (t->max_hours && layover_hours && *layover_hours > *t->max_hours) continue;
    out.push_back(&rule);
  }
  return out;
}

TransitStop evaluateStop(const RouteSegment& segment, const Context& context,
                         const r::RuleStore& store) {
  TransitStop stop;
  const Airport* airport = findAirport(segment.via);
  if (!airport) {
    stop.airport = {segment.via, segment.via, "", ""};
    stop.outcome = Outcome::kUnknownAirport;
    stop.message_vi = "Chưa có dữ liệu sân bay " + segment.via +
                      ". Hãy kiểm tra quốc gia của sân bay và quy định quá cảnh.";
    return stop;
  }
  const std::string country_name = countryNameVi(airport->country);
  stop.airport = {airport->iata, airport->name, airport->country, country_name};
  if (airport->country == context.profile.passport_country) {
    stop.mode = Mode::kLandside;
    stop.mode_reasons_vi = {"Bạn là công dân nước này."};
    stop.visa_required = false;
    stop.outcome = Outcome::kNoVisaNeeded;
    stop.message_vi = "Bạn là công dân " + country_name + " — không cần visa quá cảnh.";
    return stop;
  }
  const ModeDecision decision = connectionMode(segment, *airport);
  if (decision.mode == Mode::kUnknown) {
    evaluateBothModes(stop, decision, segment, *airport, context, store);
    return stop;
  }
  const auto mode =
      decision.mode == Mode::kAirside ? r::TransitMode::kAirside : r::TransitMode::kLandside;
  stop.resolution = resolveMode(segment, *airport, mode, context, store);
  const Evaluated e = outcomeOf(stop.resolution);
  stop.mode = decision.mode;
  stop.mode_reasons_vi = decision.reasons;
  for (const auto& note : stop.resolution.notes_vi) stop.mode_reasons_vi.push_back(note);
  stop.visa_required = e.visa;
  stop.outcome = e.outcome;
  stop.message_vi = stopMessage(e.outcome, *airport, decision.mode, stop.resolution.rule);
  stop.questions = stop.resolution.questions;
  return stop;
}

std::optional<TransitAssessment> assessTransit(const Context& context, const r::RuleStore& store) {
  if (context.profile.route_segments.empty()) return std::nullopt;
  TransitAssessment transit;
  for (const auto& segment : context.profile.route_segments) {
    transit.stops.push_back(evaluateStop(segment, context, store));
    const Outcome outcome = transit.stops.back().outcome;
    transit.any_visa_needed = transit.any_visa_needed || outcome == Outcome::kVisaNeeded;
    transit.needs_attention = transit.needs_attention || outcome != Outcome::kNoVisaNeeded;
  }
  return transit;
}

Json toJson(const TransitStop& stop) {
  return Json{{"airport",
               {{"iata", stop.airport.iata},
                {"name", stop.airport.name},
                {"country", stop.airport.country},
                {"country_name_vi", stop.airport.country_name_vi}}},
              {"mode", toText(stop.mode)},
              {"mode_reasons_vi", stop.mode_reasons_vi},
              {"resolution", toJson(stop.resolution)},
              {"visa_required", stop.visa_required ? Json(*stop.visa_required) : Json()},
              {"outcome", toText(stop.outcome)},
              {"message_vi", stop.message_vi},
              {"questions", toJson(stop.questions)}};
}

Json toJson(const TransitAssessment& transit) {
  Json stops = Json::array();
  for (const auto& stop : transit.stops) stops.push_back(toJson(stop));
  return Json{{"stops", std::move(stops)},
              {"any_visa_needed", transit.any_visa_needed},
              {"needs_attention", transit.needs_attention}};
}

}  // namespace korvane::engine
