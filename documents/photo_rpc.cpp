#include "documents/photo_rpc.h"

#include "api/dispatcher.h"

namespace korvane::documents {

Json photoTypesAnswer(const PhotoTypes& types, std::span<const Json> trips) {
  Json answer = photoTypesJson(types);
  const PhotoType* initial = initialPhotoType(types, trips);
  answer["initial_id"] = initial ? Json(initial->id) : Json(nullptr);
  return answer;
}

void registerPhotoMethods(api::Dispatcher& dispatcher, trips::Trips& trips) {
  dispatcher.add("photoTypes", [&trips](const Json&) -> Result<Json> {
    const auto& types = photoTypes();
    if (!types) return types.error();
    auto listed = trips.listTrips();
    if (!listed) return listed.error();
    return photoTypesAnswer(**types, *listed);
  });
}

}  // namespace korvane::documents
