#include "engine/timeline.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/dates.h"
#include "engine/json_fields.h"

namespace korvane::engine {
namespace {

namespace r = rules;
using Day = std::chrono::sys_days;

// Offsets beyond this many days leave the years 0000-9999 whatever the start date; refusing them
// early keeps the day arithmetic far from integer overflow.
constexpr r::Int kMaxOffsetDays = 4'000'000;

std::optional<Day> parseDay(std::string_view text) {
  auto instant = parseIsoDate(text);
  if (!instant) return std::nullopt;
  return std::chrono::floor<std::chrono::days>(*instant);
}

std::optional<std::string> dayText(Day day) {
  std::chrono::year_month_day ymd{day};
  int year = static_cast<int>(ymd.year());
  if (!ymd.ok() || year < 0 || year > 9999) return std::nullopt;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", year, static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return std::string(buffer);
}

std::string shortDate(Day day) {
  return formatDate(dayText(day).value_or(""));
}

Error invalidDate(std::string message) {
  return makeError("invalid_date", std::move(message));
}

const RouteAssessment* chooseRoute(const DestinationAssessment& d) {
  if (!d.visa_summary || d.visa_summary->visa_required != true) return nullptr;
  for (const auto& route : d.routes)
    if (route.applicability == Applicability::kApplicable) return &route;
  for (const auto& route : d.routes)
    if (route.applicability == Applicability::kPossible) return &route;
  return nullptr;
}

bool visaNotNeeded(const DestinationAssessment& d) {
  if (d.visa_summary && d.visa_summary->visa_required == false) return true;
  // A citizen going home has no visa rule at all, only this verdict.
  return d.overall == Verdict::kVisaFree || d.overall == Verdict::kVisaFreeWithRegistration;
}

std::string trimEnd(std::string text) {
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

// Collects milestones; a date that leaves the calendar poisons the whole build.
class Builder {
 public:
  Builder(Day travel, Day today) : travel_(travel), today_(today) {}

  void add(std::string id, Day date, std::string title, std::string detail, MilestoneKind kind,
           std::optional<Provenance> provenance = std::nullopt) {
    auto text = dayText(date);
    if (!text) {
      in_range_ = false;
      return;
    }
    milestones_.push_back(Milestone{std::move(id), *text, std::move(title), std::move(detail), kind,
                                    std::move(provenance), MilestoneStatus::kUpcoming});
  }

  void addRoute(const RouteAssessment& route, const TimelineOptions& options, Timeline& out);
  void addPassport(const PassportCheck& passport);
  void addInsurance(std::optional<Day> start_by);
  void addArrivalForms(const std::vector<ApplicableRule>& cards);
  void addDeparture();

  Status finish(Timeline& out);

 private:
  Day travel_, today_;
  std::vector<Milestone> milestones_;
  bool in_range_ = true;
};

void Builder::addRoute(const RouteAssessment& assessed, const TimelineOptions& options,
                       Timeline& out) {
  const r::Route& route = *assessed.rule->route();
  const bool online = route.channel == r::Channel::kOnline;
  const int buffer = options.buffer_days.value_or(online ? 7 : 14);
  const int prep = options.prep_days.value_or(online ? 5 : 21);
  const r::Int processing = processingDays(route);
  out.assumed_processing = processingAssumed(route);

  std::optional<Day> earliest, latest;
  if (assessed.apply_window) {
    if (assessed.apply_window->earliest) earliest = parseDay(*assessed.apply_window->earliest);
    if (assessed.apply_window->latest) latest = parseDay(*assessed.apply_window->latest);
    if (earliest.has_value() != assessed.apply_window->earliest.has_value() ||
        latest.has_value() != assessed.apply_window->latest.has_value()) {
      in_range_ = false;
      return;
    }
  }
  Day submit = travel_ - std::chrono::days(processing + buffer);
  if (earliest && submit < *earliest) submit = *earliest;
  if (latest && submit > *latest) submit = *latest;
  const Day start = submit - std::chrono::days(prep);
  out.start_by = dayText(start);

  const std::string name = route.name_vi;
  if (earliest)
    add("window_open", *earliest, "Sớm nhất được nộp hồ sơ",
        "Mốc chính thức theo quy định của lộ trình nộp hồ sơ.", MilestoneKind::kOfficialWindow,
        assessed.provenance);
  add("start_prep", start, "Bắt đầu chuẩn bị hồ sơ",
      "Thu thập giấy tờ, dịch thuật/công chứng nếu cần (dự trù " + std::to_string(prep) + " ngày).",
      MilestoneKind::kRecommended);
  if (route.biometrics_required == true || route.in_person == true)
    add("book_appointment", submit - std::chrono::days(kAppointmentLeadDays),
        "Đặt lịch hẹn nộp hồ sơ / lấy sinh trắc học",
        "Lịch hẹn tại " + name + " có thể kín vào mùa cao điểm.", MilestoneKind::kRecommended);
  const std::string f = std::to_string(processing), b = std::to_string(buffer);
  add("submit", submit, "Nộp hồ sơ (khuyến nghị)",
      out.assumed_processing
          ? "Chưa có dữ liệu thời gian xử lý chính thức cho lộ trình này — mốc dựa trên giả định "
            "~" +
                f + " ngày cộng " + b + " ngày dự phòng. Hãy hỏi nơi nhận hồ sơ."
          : "Dựa trên thời gian xử lý tối đa ~" + f + " ngày cộng " + b +
                " ngày dự phòng. Thời gian xử lý là ước tính vận hành, không phải cam kết.",
      MilestoneKind::kRecommended, assessed.provenance);
  if (latest)
    add("window_close", *latest, "Hạn nộp muộn nhất theo quy định",
        "Sau mốc này hồ sơ có thể không được tiếp nhận.", MilestoneKind::kOfficialDeadline,
        assessed.provenance);
  add("expect_result", submit + std::chrono::days(processing), "Dự kiến có kết quả",
      "Kiểm tra kết quả, đối chiếu thông tin trên visa (họ tên, số hộ chiếu, ngày hiệu lực, số lần "
      "nhập cảnh).",
      MilestoneKind::kRecommended);

  if (latest && today_ > *latest) {
    out.verdict = TimelineVerdict::kTooLate;
    out.verdict_vi = "Đã qua hạn nộp muộn nhất theo quy định (" + shortDate(*latest) +
                     "). Cân nhắc đổi ngày đi hoặc lộ trình khác.";
  } else if (today_ > submit) {
    out.verdict = TimelineVerdict::kLate;
    out.verdict_vi =
        "Bạn đang trễ so với lịch khuyến nghị: còn " + std::to_string((travel_ - today_).count()) +
        " ngày trước khi đi, trong khi nên có ít nhất " +
        std::to_string((travel_ - start).count()) + " ngày. Hãy nộp càng sớm càng tốt.";
  } else if (today_ > start) {
    out.verdict = TimelineVerdict::kTight;
    out.verdict_vi =
        "Thời gian khá sát: nên nộp hồ sơ trước " + shortDate(submit) + ". Bắt đầu chuẩn bị ngay.";
  } else {
    out.verdict = TimelineVerdict::kOnTrack;
    out.verdict_vi = "Đủ thời gian. Nên bắt đầu chuẩn bị từ " + shortDate(start) +
                     " và nộp trước " + shortDate(submit) + ".";
  }
}

void Builder::addPassport(const PassportCheck& passport) {
  if (passport.passes != false) return;
  add("renew_passport", today_, "Gia hạn / làm hộ chiếu mới", passport.message_vi,
      MilestoneKind::kOfficialDeadline, passport.resolution.provenance);
}

void Builder::addInsurance(std::optional<Day> start_by) {
  if (start_by)
    add("insurance", *start_by + std::chrono::days(7), "Mua bảo hiểm du lịch",
        "Nhiều loại visa yêu cầu bảo hiểm trong bộ hồ sơ.", MilestoneKind::kTip);
  else
    add("insurance", travel_ - std::chrono::days(14), "Mua bảo hiểm du lịch",
        "Mua trước khi đi để được bảo vệ khi hủy chuyến.", MilestoneKind::kTip);
}

void Builder::addArrivalForms(const std::vector<ApplicableRule>& cards) {
  for (const auto& card : cards) {
    const r::ArrivalForm* form = card.rule ? card.rule->arrivalForm() : nullptr;
    if (!form) continue;
    const std::string how = trimEnd(form->how_vi.value_or(""));
    Day date = travel_ - std::chrono::days(3);
    std::string detail = how.empty() ? "Khai trước khi đến." : how;
    if (form->submit_window_hours_before) {
      const r::Int hours =
          std::clamp<r::Int>(*form->submit_window_hours_before, 0, kMaxOffsetDays * 24);
      date = travel_ - std::chrono::days((hours + 23) / 24);
      detail = trimEnd("Khai trong vòng " + std::to_string((hours + 12) / 24) +
                       " ngày trước khi đến. " + how);
    }
    add("arrival_ " + card.rule->rule_id, date,
        (form->mandatory ? "Khai " : "Có thể khai ") + form->name, std::move(detail),
        form->mandatory ? MilestoneKind::kOfficialWindow : MilestoneKind::kTip, card.provenance);
  }
}

void Builder::addDeparture() {
  add("connectivity", travel_ - std::chrono::days(3), "Chuẩn bị SIM/eSIM và một ít tiền mặt",
      "Cài eSIM trước, kích hoạt khi hạ cánh.", MilestoneKind::kTip);
  add("checkin", travel_ - std::chrono::days(1), "Check-in online, in/lưu giấy tờ",
      "Lưu bản sao hộ chiếu, visa, vé, đặt phòng, bảo hiểm trên điện thoại và bản giấy.",
      MilestoneKind::kTip);
  add("depart", travel_, "Khởi hành", "Có mặt tại sân bay quốc tế trước 3 giờ.",
      MilestoneKind::kTip);
}

Status Builder::finish(Timeline& out) {
  if (!in_range_) return invalidDate("timeline dates fall outside the years 0000-9999");
  for (auto& milestone : milestones_)
    milestone.status = *milestoneStatus(milestone.date, out.today);  // both dates are valid
  std::stable_sort(milestones_.begin(), milestones_.end(),
                   [](const Milestone& a, const Milestone& b) {
                     return a.date != b.date ? a.date < b.date : a.id < b.id;
                   });
  out.milestones = std::move(milestones_);
  return {};
}

}  // namespace

std::string_view toText(MilestoneKind kind) {
  static constexpr std::string_view kTexts[] = {"official_deadline", "official_window",
                                                "recommended", "tip"};
  return kTexts[static_cast<int>(kind)];
}

std::string_view milestoneKindLabelVi(MilestoneKind kind) {
  static constexpr std::string_view kLabels[] = {"Hạn chính thức", "Mốc chính thức", "Khuyến nghị",
                                                 "Gợi ý"};
  return kLabels[static_cast<int>(kind)];
}

std::optional<MilestoneKind> milestoneKindFromText(std::string_view text) {
  for (auto kind : {MilestoneKind::kOfficialDeadline, MilestoneKind::kOfficialWindow,
                    MilestoneKind::kRecommended, MilestoneKind::kTip})
    if (toText(kind) == text) return kind;
  return std::nullopt;
}

std::string_view toText(MilestoneStatus status) {
  static constexpr std::string_view kTexts[] = {"past", "today", "due_soon", "upcoming"};
  return kTexts[static_cast<int>(status)];
}

std::string_view toText(TimelineVerdict verdict) {
  static constexpr std::string_view kTexts[] = {"no_visa_needed", "on_track", "tight",
                                                "late",           "too_late", "undetermined"};
  return kTexts[static_cast<int>(verdict)];
}

Result<MilestoneStatus> milestoneStatus(std::string_view date, std::string_view today) {
  auto ahead = daysBetween(today, date);
  if (!ahead) return invalidDate("invalid milestone or today date");
  if (*ahead < 0) return MilestoneStatus::kPast;
  if (*ahead == 0) return MilestoneStatus::kToday;
  if (*ahead <= kDueSoonDays) return MilestoneStatus::kDueSoon;
  return MilestoneStatus::kUpcoming;
}

bool processingAssumed(const r::Route& route) {
  return !route.processing || (!route.processing->max_days && !route.processing->min_days);
}

r::Int processingDays(const r::Route& route) {
  if (processingAssumed(route)) return route.channel == r::Channel::kOnline ? 7 : 21;
  const auto& p = *route.processing;
  const r::Int days = std::clamp<r::Int>(p.max_days ? *p.max_days : *p.min_days, 0, kMaxOffsetDays);
  if (p.unit == r::ProcessingUnit::kCalendar) return days;
  // Working days are counted back from a Monday (the reference 2026-01-05), so every started
  // block of five working days spans one weekend.
  return days + 2 * ((days + 4) / 5);
}

Result<Timeline> buildTimeline(const DestinationAssessment& destination,
                               std::string_view travel_date, std::string_view today,
                               const TimelineOptions& options) {
  auto travel = parseDay(travel_date);
  auto now = parseDay(today);
  if (!travel) return invalidDate("travel date must be a real YYYY-MM-DD date");
  if (!now) return invalidDate("today must be a real YYYY-MM-DD date");
  auto bad = [](const std::optional<int>& v) { return v && (*v < 0 || *v > 3650); };
  if (bad(options.buffer_days) || bad(options.prep_days))
    return makeError("bad_params", "buffer_days and prep_days must be whole numbers 0-3650");

  Timeline out;
  out.travel_date = std::string(travel_date);
  out.today = std::string(today);
  out.verdict =
      visaNotNeeded(destination) ? TimelineVerdict::kNoVisaNeeded : TimelineVerdict::kUndetermined;
  out.verdict_vi =
      out.verdict == TimelineVerdict::kNoVisaNeeded
          ? "Không cần xin visa trước cho chuyến đi này — chỉ cần chuẩn bị giấy tờ và khai báo "
            "nhập cảnh (nếu có)."
          : "Chưa xác định được lộ trình xin visa cho chuyến đi này nên chưa thể lập lịch nộp hồ "
            "sơ. Xem kết quả kiểm tra và hỏi cơ quan chính thức của nước đến.";

  Builder builder(*travel, *now);
  if (const RouteAssessment* route = chooseRoute(destination);
      route && route->rule && route->rule->route()) {
    out.route = *route;
    builder.addRoute(*route, options, out);
  }
  builder.addPassport(destination.passport);
  builder.addInsurance(out.start_by ? parseDay(*out.start_by) : std::nullopt);
  builder.addArrivalForms(destination.arrival_cards);
  builder.addDeparture();
  if (auto done = builder.finish(out); !done) return done.error();
  return out;
}

Json toJson(const Milestone& m) {
  Json out{{"id", m.id},
           {"date", m.date},
           {"title_vi", m.title_vi},
           {"detail_vi", m.detail_vi},
           {"kind", toText(m.kind)}};
  if (m.provenance) out["provenance"] = toJson(*m.provenance);
  out["status"] = toText(m.status);
  return out;
}

Json toJson(const Timeline& t) {
  Json milestones = Json::array();
  for (const auto& m : t.milestones) milestones.push_back(toJson(m));
  return Json{{"travel_date", t.travel_date},
              {"today", t.today},
              {"route", t.route ? toJson(*t.route) : Json()},
              {"milestones", std::move(milestones)},
              {"start_by", orNull(t.start_by)},
              {"verdict", toText(t.verdict)},
              {"verdict_vi", t.verdict_vi},
              {"assumed_processing", t.assumed_processing}};
}

}  // namespace korvane::engine
