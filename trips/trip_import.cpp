/*
 * Builds a trip's outgoing payload or plain JSON export from its stored records, and turns a
 * checked payload into a brand-new trip. Import works in two phases: ImportPlan gives every row a
 * new id and collects it as a pending put, then the record store writes all puts at once and the
 * repository notifies once. The order matters. The trip and members are planned first because
 * adding members fills the old-to-new member map, which bookings use to rewrite member_ids and
 * marks use to find their member and build their ids. A store refusal of a record is reported as
 * an invalid payload.
 */
#include "trips/trip_import.h"

#include <algorithm>
#include <map>
#include <vector>

#include "store/clock.h"
#include "trips/records.h"
#include "trips/share_file.h"

namespace korvane::trips {
namespace {

using store::PendingPut;
using store::Table;

// The trip row plus each related list as a JSON array, in repository order.
struct TripRecords {
  Json trip;
  Json members, bookings, budget, itinerary, checklist;
};

// A store error passes through unchanged; a missing trip becomes "not_found". Lists are read only
// once the trip exists, and the first list that fails ends the load.
Result<TripRecords> loadTripRecords(store::Repository& repository, std::string_view trip_id) {
  auto trip = repository.recordStore().get(Table::kTrips, trip_id);
  if (!trip) return trip.error();
  if (!trip->has_value()) return makeError("not_found", kTripNotFoundMessage);
  TripRecords out{std::move(**trip), {}, {}, {}, {}, {}};
  auto members = repository.listMembers(trip_id);
  if (!members) return members.error();
  auto bookings = repository.listBookings(trip_id);
  if (!bookings) return bookings.error();
  auto budget = repository.listBudgetLines(trip_id);
  if (!budget) return budget.error();
  auto itinerary = repository.listItinerary(trip_id);
  if (!itinerary) return itinerary.error();
  auto marks = repository.listMarks(trip_id);
  if (!marks) return marks.error();
  out.members = Json(std::move(members).value());
  out.bookings = Json(std::move(bookings).value());
  out.budget = Json(std::move(budget).value());
  out.itinerary = Json(std::move(itinerary).value());
  out.checklist = Json(std::move(marks).value());
  return out;
}

// Replaces the whole emergency object, so insurer, hotline and policy go along with the contacts.
// Members keep every field except age and passport_expiry.
void withoutPersonal(TripRecords& records) {
  records.trip["emergency"] = Json{{"contacts", Json::array()}};
  for (Json& member : records.members) {
    member.erase("age");
    member.erase("passport_expiry");
  }
}

// The payload's list, or an empty one; entries are moved out of it as they are planned.
Json takeList(Json& payload, const char* name) {
  auto it = payload.find(name);
  return it != payload.end() && it->is_array() ? std::move(*it) : Json::array();
}

// True only when the member exists and is a JSON string; a number or null counts as absent.
bool isTextMember(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string();
}

// Starts from the sender's trip object and overrides what must not carry over. Title needs to be a
// string, since get_ref throws otherwise. Example: a 250-character title of "Đ" is cut to 200
// characters, 400 bytes. Malformed route_segments, emergency or rule_snapshot are reset to empty,
// and archived and both timestamps are set fresh.
Json importedTrip(const Json& from, const std::string& id, std::string_view now) {
  Json trip = from;
  trip["id"] = id;
  trip["title"] = firstChars(from["title"].get_ref<const std::string&>(), kMaxImportedTitleChars);
  if (!trip.contains("route_segments") || !trip["route_segments"].is_array())
    trip["route_segments"] = Json::array();
  const Json emergency = trip.value("emergency", Json());
  if (!emergency.is_object() || !emergency.contains("contacts") ||
      !emergency["contacts"].is_array())
    trip["emergency"] = Json{{"contacts", Json::array()}};
  if (!trip.contains("rule_snapshot") || !trip["rule_snapshot"].is_object())
    trip["rule_snapshot"] = Json::object();
  trip["archived"] = false;
  trip["created_at"] = std::string(now);
  trip["updated_at"] = std::string(now);
  return trip;
}

// Builds every row of the new trip; the member map is filled on the way.
class ImportPlan {
 public:
  explicit ImportPlan(std::string trip_id) : trip_id_(std::move(trip_id)) {}

  // A member is skipped unless it is an object with a text display_name and a passport_country
  // that passes isCode. The old id is mapped only when it is text, so a member without one is
  // stored but nothing can refer to it. If two members share an old id, the later one wins the map
  // entry.
  Status addMembers(Json members) {
    for (Json& entry : members) {
      if (!entry.is_object() || !isTextMember(entry, "display_name")) continue;
      auto country = entry.find("passport_country");
      if (country == entry.end() || !country->is_string() ||
          !isCode(country->get_ref<const std::string&>()))
        continue;
      auto id = store::newRecordId();
      if (!id) return id.error();
      if (isTextMember(entry, "id")) member_ids_[entry["id"].get<std::string>()] = *id;
      Json member = std::move(entry);
      member["id"] = *id;
      member["trip_id"] = trip_id_;
      if (!member.contains("held_documents") || !member["held_documents"].is_array())
        member["held_documents"] = Json::array();
      put(Table::kMembers, std::move(member));
    }
    return {};
  }

  // Store-ordered tables list newest first, so they are written last entry first.
  Status addRecords(Table table, Json entries, bool keep_store_order) {
    std::vector<Json*> order;
    for (Json& entry : entries)
      if (entry.is_object()) order.push_back(&entry);
    if (keep_store_order) std::reverse(order.begin(), order.end());
    for (Json* entry : order) {
      auto id = store::newRecordId();
      if (!id) return id.error();
      Json record = std::move(*entry);
      record["id"] = *id;
      record["trip_id"] = trip_id_;
      if (table == Table::kBookings) remapMembers(record);
      put(table, std::move(record));
    }
    return {};
  }

  // Marks are always written in reverse for the same newest-first listing. A mark is dropped when
  // member_id or key is not text, or when its member was skipped or never mapped.
  void addMarks(Json marks) {
    std::vector<Json*> order;
    for (Json& mark : marks) order.push_back(&mark);
    std::reverse(order.begin(), order.end());
    for (Json* mark : order) {
      if (!mark->is_object() || !isTextMember(*mark, "member_id") || !isTextMember(*mark, "key"))
        continue;
      auto member = member_ids_.find((*mark)["member_id"].get<std::string>());
      if (member == member_ids_.end()) continue;
      const std::string key = (*mark)["key"].get<std::string>();
      Json record = std::move(*mark);
      // The id ties the mark to the new trip and member. Example: trip "T", member "M", key
      // "XKV:doc:photo" give "T:M:XKV:doc:photo", so it never collides with the sender's mark.
      record["id"] = trip_id_ + ":" + member->second + ":" + key;
      record["trip_id"] = trip_id_;
      record["member_id"] = member->second;
      put(Table::kChecklist, std::move(record));
    }
  }

  // Every row is queued with the new trip's id as owner; nothing is written until putAll.
  void put(Table table, Json record) { puts_.push_back({table, std::move(record), trip_id_}); }
  const std::vector<PendingPut>& puts() const { return puts_; }

 private:
  // An absent member_ids is left alone and a non-array one is removed. Entries that are not
  // strings or have no mapping are dropped. Example: ["a", "gone"] where only "a" was imported
  // become [new id of a].
  void remapMembers(Json& booking) const {
    auto list = booking.find("member_ids");
    if (list == booking.end()) return;
    if (!list->is_array()) {
      booking.erase("member_ids");
      return;
    }
    Json mapped = Json::array();
    for (const Json& old : *list) {
      if (!old.is_string()) continue;
      auto it = member_ids_.find(old.get<std::string>());
      if (it != member_ids_.end()) mapped.push_back(it->second);
    }
    *list = std::move(mapped);
  }

  std::string trip_id_;
  std::map<std::string, std::string, std::less<>> member_ids_;
  std::vector<PendingPut> puts_;
};

}  // namespace

// Counts code points by their first byte and skips continuation bytes (10xxxxxx), cutting just
// before the first byte of code point max_chars + 1. Example "aĐb" with 2: 'a' is 1, Đ's lead byte
// is 2 and its second byte is skipped; at 'b' (byte 3) the count is already 2, so the result is
// "aĐ". A max_chars of 0 gives an empty string.
std::string firstChars(std::string_view text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == max_chars) return std::string(text.substr(0, i));
    ++chars;
  }
  return std::string(text);
}

Result<Json> buildTripPayload(store::Repository& repository, std::string_view trip_id,
                              bool include_personal, std::string_view data_version) {
  auto records = loadTripRecords(repository, trip_id);
  if (!records) return records.error();
  // Personal fields are removed only from this in-memory copy; the stored records are not changed.
  if (!include_personal) withoutPersonal(*records);
  return Json{{"kind", kTripPayloadKind},
              {"data_version", data_version},
              {"trip", std::move(records->trip)},
              {"members", std::move(records->members)},
              {"bookings", std::move(records->bookings)},
              {"budget", std::move(records->budget)},
              {"itinerary", std::move(records->itinerary)},
              {"checklist", std::move(records->checklist)}};
}

Result<std::string> buildTripJsonExport(store::Repository& repository, std::string_view trip_id,
                                        std::string_view exported_at) {
  auto records = loadTripRecords(repository, trip_id);
  if (!records) return records.error();
  Json out{{"format", kTripFileFormat},
           {"exported_at", exported_at},
           {"trip", std::move(records->trip)},
           {"members", std::move(records->members)},
           {"bookings", std::move(records->bookings)},
           {"budget", std::move(records->budget)},
           {"itinerary", std::move(records->itinerary)},
           {"checklist", std::move(records->checklist)}};
  // Two-space indentation. Invalid UTF-8 in stored text is replaced during dump rather than
  // throwing.
  return out.dump(2, ' ', false, Json::error_handler_t::replace);
}

Result<Json> importTripPayload(store::Repository& repository, Json payload, std::string_view now) {
  // The payload check runs before any id is drawn or row planned, so a rejected payload costs
  // nothing.
  if (Status s = checkTripPayload(payload); !s) return s.error();
  auto trip_id = store::newRecordId();
  if (!trip_id) return trip_id.error();
  ImportPlan plan(*trip_id);
  Json trip = importedTrip(payload["trip"], *trip_id, now);
  // The trip is queued first and the same JSON is returned at the end; it is not re-read from the
  // store.
  plan.put(Table::kTrips, trip);
  if (Status s = plan.addMembers(takeList(payload, "members")); !s) return s.error();
  if (Status s = plan.addRecords(Table::kBookings, takeList(payload, "bookings"), false); !s)
    return s.error();
  if (Status s = plan.addRecords(Table::kBudget, takeList(payload, "budget"), true); !s)
    return s.error();
  if (Status s = plan.addRecords(Table::kItinerary, takeList(payload, "itinerary"), false); !s)
    return s.error();
  plan.addMarks(takeList(payload, "checklist"));

  // One call for all rows; a failure part-way stores none of them, as the tests with a trigger and
  // an over-deep record show.
  Status stored = repository.recordStore().putAll(plan.puts());
  if (!stored) {
    // The store refuses records it cannot keep (nested too deep): the file's content is at fault.
    if (stored.error().code == "bad_record")
      return makeError(kInvalidPayload, kInvalidPayloadMessage);
    return stored.error();
  }
  // Notifies only after a successful write, once per import however many rows it stored.
  repository.notifyChanges();
  return trip;
}

}  // namespace korvane::trips
