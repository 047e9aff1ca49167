// The photo checker as RPC methods: the dataset, and one loaded portrait per core that the user
// marks, places, adjusts and saves.
//
//   photoTypes {} -> {schema_version, compiled_at, source_registry, specs, initial_id}
//   photoLoad {bytes_b64} -> {width, height, display}              (answered later)
//   photoPlace {type_id, crown: {x, y}, chin: {x, y}} -> Evaluation
//   photoAdjust {op[, dx_px, dy_px, display_width]} -> Evaluation
//   photoEvaluate {} -> Evaluation
//   photoExport {kind} -> {file_name, media_type, bytes_b64, width, height, qualities}  (later)
//   photoClose {} -> null
//
// `initial_id` is the type the tool opens on: the first whose countries contain the first
// destination of the first stored trip, else the dataset's first. An invalid shipped dataset
// answers the error "photo_types_invalid"; a storage failure while listing trips propagates.
// docs/rpc.md lists the error codes of the others.
//
// Ownership: the loaded photo lives in a session shared by the handlers; decoding and encoding
// run on the executor's workers and hold their own reference to the pixels, so a load or close
// arriving meanwhile never frees what they read. Session state is touched on the core thread
// only. `trips` and `executor` must outlive the dispatcher.
#pragma once

#include <span>

#include "api/core_thread.h"
#include "base/json.h"
#include "base/result.h"
#include "documents/photo_geometry.h"
#include "documents/photo_image.h"
#include "documents/photo_types.h"
#include "trips/trips.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::documents {

// What photoTypes answers for the dataset and the stored trips (listTrips order).
Json photoTypesAnswer(const PhotoTypes& types, std::span<const Json> trips);

// The checks, background statistics and 10 px/mm preview of a placed portrait, as photoPlace,
// photoAdjust and photoEvaluate answer them. Pure apart from the encoding.
Result<Json> photoEvaluation(const PhotoImage& image, const PhotoType& type,
                             const PhotoMarks& marks, const PhotoPlacement& placement);

void registerPhotoMethods(api::Dispatcher& dispatcher, trips::Trips& trips,
                          api::Executor& executor);

}  // namespace korvane::documents
