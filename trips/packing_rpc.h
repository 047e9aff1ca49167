// RPC methods of the packing list and the SIM tab.
//
//   buildPackingList {destination, month, days, activities?, with_children?, takes_medication?,
//                     carry_on_only?} -> list | null (no installed adapter for the destination)
//   tripPackingList {trip_id, activities?, takes_medication?, carry_on_only?, now?}
//       -> {list | null, ticked, owner_member_id | null} | null (no such trip)
//   tripConnectivity {destinations: [iso3]} -> [{country, plug_types, voltage, …}]
//
// tripPackingList takes the month, days and children from the stored trip (the month of today
// when undated, `now` fixing the instant) and the ticks from the first member's "pack:" marks; a
// trip without members has no owner and no ticks. Absent booleans are false and an absent
// activity list is empty. A malformed parameter is an error naming it; nothing is ever written.
// Handlers read the active rule store at call time. Runs on the core thread.
#pragma once

#include "api/dispatcher.h"
#include "trips/trips.h"

namespace korvane::trips {

// The service must outlive the dispatcher's use of these methods.
void registerPackingMethods(api::Dispatcher& dispatcher, Trips& trips);

}  // namespace korvane::trips
