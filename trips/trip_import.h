// Trip transfer: the payload of a trip file and the plain JSON export built from the stored
// records, and the import that turns a checked payload into a new trip.
//
// Export reads the trip's records in repository order. Without personal information the trip's
// emergency details become an empty contact list and members lose `age` and `passport_expiry`.
//
// Import never touches a stored record: every trip, member, booking, budget line, itinerary item
// and mark gets a new id (marks "<trip>:<member>:<key>"), references to members go through the
// old → new map, and members without a text name or a three-letter passport code are skipped
// together with their marks. All rows go to the store in one transaction, followed by one change
// notification, so a failure half-way stores nothing. Lists kept in store order (budget, marks)
// are written so that they list in the sender's order.
//
// Ownership: borrows the repository for the call. Threading: the core thread.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "store/repository.h"

namespace korvane::trips {

inline constexpr std::size_t kMaxImportedTitleChars = 200;

// The trip file payload (kind korvane.trip.payload.v1); error "not_found" when no such trip.
Result<Json> buildTripPayload(store::Repository& repository, std::string_view trip_id,
                              bool include_personal, std::string_view data_version);

// The plain export {format, exported_at, trip, members, bookings, budget, itinerary, checklist}
// as text indented by two spaces.
Result<std::string> buildTripJsonExport(store::Repository& repository, std::string_view trip_id,
                                        std::string_view exported_at);

// Stores a payload that passed checkTripPayload as a new trip; returns the stored trip. A record
// the store refuses fails with the payload message; store failures pass through.
Result<Json> importTripPayload(store::Repository& repository, Json payload, std::string_view now);

// The first `max_chars` code points of valid UTF-8 text.
std::string firstChars(std::string_view text, std::size_t max_chars);

}  // namespace korvane::trips
