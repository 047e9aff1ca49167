#include "trips/offline_pack.h"

#include <set>

#include "base/money.h"
#include "engine/assessment.h"
#include "rules/vocabulary.h"
#include "store/clock.h"
#include "trips/offline_pack_page.h"
#include "trips/records.h"

namespace korvane::trips {
namespace {

struct Label {
  std::string_view value;
  std::string_view label_vi;
};

constexpr Label kBookingKinds[] = {{"flight", "Chuyến bay"},  {"hotel", "Khách sạn"},
                                   {"transfer", "Đưa đón"},   {"activity", "Hoạt động"},
                                   {"insurance", "Bảo hiểm"}, {"other", "Khác"}};
constexpr Label kBookingStatuses[] = {
    {"planned", "Dự kiến"}, {"booked", "Đã đặt"}, {"paid", "Đã thanh toán"}};
constexpr engine::Verdict kVerdicts[] = {
    engine::Verdict::kVisaFree,        engine::Verdict::kVisaFreeWithRegistration,
    engine::Verdict::kVisaRequired,    engine::Verdict::kConditional,
    engine::Verdict::kEntryRestricted, engine::Verdict::kConflict,
    engine::Verdict::kNoStructuredRule};

// A value the label tables do not know is shown as stored rather than hidden.
std::string labelIn(std::span<const Label> table, std::string_view value) {
  for (const Label& entry : table)
    if (entry.value == value) return std::string(entry.label_vi);
  return std::string(value);
}

// Text of a member: strings as they are, numbers written out, anything else empty.
std::string field(const Json& object, std::string_view name) {
  if (!object.is_object()) return {};
  auto it = object.find(name);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  if (it->is_number()) return it->dump();
  return {};
}

std::string esc(const Json& object, std::string_view name) {
  return escapeHtml(field(object, name));
}

const Json& memberOf(const Json& object, std::string_view name) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  auto it = object.find(name);
  return it == object.end() ? kNull : *it;
}

bool isWebAddress(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return starts("https://") || starts("http://");
}

std::string link(std::string_view url) {
  if (!isWebAddress(url)) return escapeHtml(url);
  std::string escaped = escapeHtml(url);
  return "<a href=\"" + escaped + "\" rel=\"noopener noreferrer\">" + escaped + "</a>";
}

std::string countryName(const rules::Adapter& adapter) {
  return escapeHtml(adapter.country.flag + " " + adapter.country.name_vi);
}

std::string header(const PackInput& in) {
  std::string depart = field(in.trip, "depart_date"), back = field(in.trip, "return_date");
  std::string line = depart.empty() && back.empty() ? std::string("Chưa có ngày")
                                                    : formatDate(depart) + " → " + formatDate(back);
  std::string places;
  for (const Json& code : memberOf(in.trip, "destinations")) {
    const rules::Adapter* adapter =
        code.is_string() ? in.store->getAdapter(code.get<std::string>()) : nullptr;
    if (!adapter) continue;
    places += (places.empty() ? "" : " · ") + countryName(*adapter);
  }
  std::string source = in.info.source == "pack" ? "gói đã ký số" : "đi kèm ứng dụng";
  return "<header class=\"band\"><h1>" + esc(in.trip, "title") + "</h1>\n<p>" + escapeHtml(line) +
         (places.empty() ? "" : " · " + places) + "</p>\n<p class=\"muted\">Tạo lúc " +
         escapeHtml(formatDateTime(in.generated_at)) + " · Dữ liệu quy tắc " +
         escapeHtml(in.info.data_version) + " (" + source +
         "). Quy định có thể thay đổi sau thời điểm này.</p></header>";
}

// The applicable route, else a possible one.
const engine::RouteAssessment* chosenRoute(const std::vector<engine::RouteAssessment>& routes) {
  for (engine::Applicability wanted :
       {engine::Applicability::kApplicable, engine::Applicability::kPossible})
    for (const engine::RouteAssessment& route : routes)
      if (route.applicability == wanted && route.rule && route.rule->route()) return &route;
  return nullptr;
}

std::string provenanceLine(const engine::Provenance& provenance) {
  std::string sources;
  for (const rules::SourceRecord* source : provenance.sources) {
    if (!source) continue;
    if (!sources.empty()) sources += "; ";
    sources += escapeHtml(source->authority) + " (" + link(source->url) + ")";
  }
  return "<p class=\"muted\">Nguồn: " + sources +
         " · Trạng thái: " + escapeHtml(rules::labelVi(provenance.effective_review_status)) +
         " · Phiên bản " + std::to_string(provenance.version) + " · Hiệu lực từ " +
         escapeHtml(formatDate(provenance.valid_from)) + "</p>";
}

std::string optionalDays(const std::optional<rules::Int>& days) {
  return days ? std::to_string(*days) : std::string("—");
}

std::string destinationCard(const engine::DestinationAssessment& d) {
  std::string out = "<div class=\"dest\"><h3>" + escapeHtml(d.destination.flag) + " " +
                    escapeHtml(d.destination.name_vi) + " — " +
                    escapeHtml(engine::verdictLabelVi(d.overall)) + "</h3>\n<p>" +
                    escapeHtml(d.headline_vi) + "</p>\n";
  if (d.visa_summary)
    out += "<p>Lưu trú tối đa: <b>" + optionalDays(d.visa_summary->max_stay_days) +
           " ngày</b> · Hiệu lực visa: " + optionalDays(d.visa_summary->visa_validity_days) +
           " ngày</p>\n";
  if (const engine::RouteAssessment* route = chosenRoute(d.routes)) {
    const rules::Route& r = *route->rule->route();
    out += "<p>Lộ trình: <b>" + escapeHtml(r.name_vi) + "</b> — " + link(r.official_url) + "</p>\n";
  }
  out += "<p>" + escapeHtml(d.passport.message_vi) + "</p>\n";
  for (const engine::ApplicableRule& card : d.arrival_cards) {
    const rules::ArrivalForm* form = card.rule ? card.rule->arrivalForm() : nullptr;
    if (!form) continue;
    out += "<p>Khai báo: <b>" + escapeHtml(form->name) + "</b> (" +
           (form->mandatory ? "bắt buộc" : "không bắt buộc") + ") — " + link(form->official_url) +
           "</p>\n";
  }
  for (const engine::Warning& warning : d.warnings)
    out += "<p class=\"warn\">⚠ " + escapeHtml(warning.message_vi) + "</p>\n";
  if (d.visa.provenance) out += provenanceLine(*d.visa.provenance) + "\n";
  return out + "</div>";
}

bool ticked(const std::vector<Json>& marks, const std::string& member_id, const std::string& key) {
  for (const Json& mark : marks)
    if (field(mark, "member_id") == member_id && field(mark, "key") == key &&
        memberOf(mark, "done") == Json(true))
      return true;
  return false;
}

std::string memberSection(const MemberAssessment& assessed, const std::vector<Json>& marks) {
  const engine::TripAssessment& a = assessed.assessment;
  std::string out =
      "<section class=\"card\"><h2>" + esc(assessed.member, "display_name") + "</h2>\n";
  for (const engine::DestinationAssessment& d : a.destinations) out += destinationCard(d) + "\n";
  if (a.transit)
    for (const engine::TransitStop& stop : a.transit->stops)
      out += "<p>Quá cảnh " + escapeHtml(stop.airport.iata) + ": " + escapeHtml(stop.message_vi) +
             "</p>\n";
  out += "<h3>Danh sách</h3>\n<ul class=\"checklist\">\n";
  const std::string member_id = field(assessed.member, "id");
  for (const engine::ChecklistItem& item : a.checklist) {
    out += std::string("<li>") + (ticked(marks, member_id, item.key) ? "☑" : "☐") + " " +
           escapeHtml(item.label_vi);
    if (item.kind == engine::ChecklistKind::kTip) out += " <span class=\"muted\">(gợi ý)</span>";
    out += "</li>\n";
  }
  return out + "</ul></section>";
}

std::string refusedSection(const RefusedMember& refused) {
  return "<section class=\"card\"><h2>" + esc(refused.member, "display_name") +
         "</h2>\n<p class=\"warn\">⚠ " + escapeHtml(refused.message_vi) + "</p></section>";
}

std::string stamped(std::string text) {
  for (char& c : text)
    if (c == 'T') c = ' ';
  return text;
}

std::string bookingRow(const Json& b) {
  std::string detail = esc(b, "title");
  std::string from = field(b, "from"), to = field(b, "to");
  if (!from.empty() || !to.empty())
    detail += " (" + escapeHtml(from) + " → " + escapeHtml(to) + ")";
  if (std::string address = field(b, "address"); !address.empty())
    detail += "<br><span class=\"muted\">" + escapeHtml(address) + "</span>";
  std::string when = stamped(field(b, "start"));
  if (std::string end = field(b, "end"); !end.empty()) when += " → " + stamped(end);
  std::string status = escapeHtml(labelIn(kBookingStatuses, field(b, "status")));
  const Json& cost = memberOf(b, "cost");
  if (memberOf(cost, "amount").is_number())
    status += "<br><span class=\"muted\">" +
              escapeHtml(formatMoney(cost["amount"].get<double>(), field(cost, "currency"))) +
              "</span>";
  return "<tr><td>" + escapeHtml(labelIn(kBookingKinds, field(b, "kind"))) + "</td><td>" + detail +
         "</td><td>" + escapeHtml(when) + "</td><td>" + esc(b, "ref") + "</td><td>" + status +
         "</td></tr>";
}

std::string bookingsSection(const std::vector<Json>& bookings) {
  std::string out =
      "<section class=\"card\"><h2>Đặt chỗ</h2>\n<table><thead><tr><th>Loại</th><th>Chi tiết</th>"
      "<th>Thời gian</th><th>Mã</th><th>Trạng thái</th></tr></thead><tbody>\n";
  for (const Json& b : bookings) out += bookingRow(b) + "\n";
  return out + "</tbody></table></section>";
}

std::string itinerarySection(const std::vector<Json>& items) {
  std::set<std::int64_t> days;
  for (const Json& item : items)
    if (memberOf(item, "day").is_number_integer()) days.insert(item["day"].get<std::int64_t>());
  std::string out = "<section class=\"card\"><h2>Lịch trình</h2>\n";
  for (std::int64_t day : days) {
    out += "<h3>Ngày " + std::to_string(day) + "</h3>\n<ul>\n";
    for (const Json& item : items) {
      if (!memberOf(item, "day").is_number_integer() || item["day"].get<std::int64_t>() != day)
        continue;
      std::string time = field(item, "time"), place = field(item, "place");
      out += "<li>" + (time.empty() ? "" : escapeHtml(time) + " ") + esc(item, "title") +
             (place.empty() ? "" : " — " + escapeHtml(place)) + "</li>\n";
    }
    out += "</ul>\n";
  }
  return out + "</section>";
}

std::string emergencyCard(const rules::Adapter& adapter) {
  const rules::EmergencyNumbers& n = adapter.country.emergency_numbers;
  std::string out = "<div class=\"dest\"><h3>" + countryName(adapter) +
                    "</h3>\n<p class=\"sos\">Cảnh sát " + escapeHtml(n.police) + " · Cấp cứu " +
                    escapeHtml(n.ambulance) + " · Cứu hỏa " + escapeHtml(n.fire) + "</p>\n";
  for (const rules::Mission& m : adapter.country.vn_missions) {
    out += "<p><b>" + escapeHtml(m.name_vi) + "</b><br>" + escapeHtml(m.address) + "<br>☎ " +
           escapeHtml(m.phone);
    if (m.emergency_phone) out += " · Khẩn: " + escapeHtml(*m.emergency_phone);
    out += "</p>\n";
  }
  return out + "</div>";
}

std::string personalLines(const Json& emergency) {
  std::string out;
  std::string insurer = field(emergency, "insurer"),
              hotline = field(emergency, "insurance_hotline");
  if (!insurer.empty() || !hotline.empty()) {
    out += "<p>Bảo hiểm: <b>" + escapeHtml(insurer) + "</b> ☎ " + escapeHtml(hotline);
    if (std::string policy = field(emergency, "policy_ref"); !policy.empty())
      out += " · Số HĐ: " + escapeHtml(policy);
    out += "</p>\n";
  }
  for (const Json& contact : memberOf(emergency, "contacts"))
    out += "<p>Liên hệ: " + esc(contact, "name") + " (" + esc(contact, "relation") + ") ☎ " +
           esc(contact, "phone") + "</p>\n";
  return out;
}

std::string emergencySection(const PackInput& in) {
  std::string out = "<section class=\"card\"><h2>Khẩn cấp</h2>\n";
  for (const Json& code : memberOf(in.trip, "destinations"))
    if (const rules::Adapter* adapter =
            code.is_string() ? in.store->getAdapter(code.get<std::string>()) : nullptr)
      out += emergencyCard(*adapter) + "\n";
  if (in.guides)
    out +=
        "<p>Tổng đài bảo hộ công dân Việt Nam: <b>" + escapeHtml(in.guides->hotline) + "</b></p>\n";
  out += personalLines(memberOf(in.trip, "emergency"));
  if (in.guides) {
    for (const EmergencyGuide& guide : in.guides->guides) {
      out += "<details><summary>" + escapeHtml(guide.title_vi) + "</summary><ol>";
      for (const std::string& step : guide.steps_vi) out += "<li>" + escapeHtml(step) + "</li>";
      out += "</ol></details>\n";
    }
  }
  return out + "</section>";
}

std::string documentsSection(const std::vector<std::string>& names) {
  std::string out = "<section class=\"card\"><h2>Giấy tờ đã chuẩn bị</h2>\n<ul>\n";
  for (const std::string& name : names) out += "<li>" + escapeHtml(name) + "</li>\n";
  return out +
         "</ul>\n<p class=\"muted\">Nội dung giấy tờ không có trong tệp này; chúng nằm trong Kho "
         "bảo mật mã hóa trên máy.</p></section>";
}

}  // namespace

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string buildOfflinePack(const PackInput& in) {
  std::vector<std::string> sections{header(in)};
  for (const MemberAssessment& assessed : in.list)
    sections.push_back(memberSection(assessed, in.marks));
  for (const RefusedMember& refused : in.refused) sections.push_back(refusedSection(refused));
  if (!in.bookings.empty()) sections.push_back(bookingsSection(in.bookings));
  if (!in.itinerary.empty()) sections.push_back(itinerarySection(in.itinerary));
  sections.push_back(emergencySection(in));
  if (!in.doc_names.empty()) sections.push_back(documentsSection(in.doc_names));
  std::string body;
  for (const std::string& section : sections) body += section + "\n";
  return packPage(field(in.trip, "title"), body);
}

Result<std::string> buildTripPack(Trips& trips, std::string_view trip_id,
                                  const std::vector<std::string>& doc_names, Instant now) {
  auto trip = trips.getTrip(trip_id);
  if (!trip) return trip.error();
  if (!trip->has_value()) return makeError("not_found", kTripNotFoundMessage);
  store::Repository& repo = trips.repository();
  auto members = repo.listMembers(trip_id);
  if (!members) return members.error();
  auto marks = repo.listMarks(trip_id);
  if (!marks) return marks.error();
  auto bookings = repo.listBookings(trip_id);
  if (!bookings) return bookings.error();
  auto itinerary = repo.listItinerary(trip_id);
  if (!itinerary) return itinerary.error();
  const auto& guides = emergencyGuides();
  std::shared_ptr<const rules::RuleStore> store = trips.rules().store();
  AssessedMembers assessed = assessTripMembers(**trip, *members, *store, now);
  PackInput in{std::move(**trip),
               std::move(assessed.list),
               std::move(assessed.refused),
               std::move(marks).value(),
               std::move(bookings).value(),
               std::move(itinerary).value(),
               doc_names,
               store.get(),
               trips.rules().info(),
               timestampOf(now),
               guides ? guides->get() : nullptr};
  return buildOfflinePack(in);
}

Json offlinePackLabels() {
  auto list = [](std::span<const Label> table) {
    Json out = Json::array();
    for (const Label& entry : table)
      out.push_back({{"value", entry.value}, {"label_vi", entry.label_vi}});
    return out;
  };
  Json verdicts = Json::array();
  for (engine::Verdict verdict : kVerdicts)
    verdicts.push_back(
        {{"value", engine::toText(verdict)}, {"label_vi", engine::verdictLabelVi(verdict)}});
  Json reviews = Json::array();
  for (const auto& entry : rules::enumEntries<rules::ReviewStatus>())
    reviews.push_back({{"value", entry.text}, {"label_vi", entry.label_vi}});
  return Json{{"verdicts", std::move(verdicts)},
              {"review_statuses", std::move(reviews)},
              {"booking_kinds", list(kBookingKinds)},
              {"booking_statuses", list(kBookingStatuses)}};
}

}  // namespace korvane::trips
