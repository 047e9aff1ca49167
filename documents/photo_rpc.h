// The photo checker's data as an RPC method.
//
//   photoTypes {} -> {schema_version, compiled_at, source_registry, specs, initial_id}
//
// `initial_id` is the type the tool opens on: the first whose countries contain the first
// destination of the first stored trip, else the dataset's first. An invalid shipped dataset
// answers the error "photo_types_invalid"; a storage failure while listing trips propagates.
// Core thread; `trips` must outlive the dispatcher.
#pragma once

#include <span>

#include "base/json.h"
#include "base/result.h"
#include "documents/photo_types.h"
#include "trips/trips.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::documents {

// What photoTypes answers for the dataset and the stored trips (listTrips order).
Json photoTypesAnswer(const PhotoTypes& types, std::span<const Json> trips);

void registerPhotoMethods(api::Dispatcher& dispatcher, trips::Trips& trips);

}  // namespace korvane::documents
