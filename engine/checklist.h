// The trip checklist: one flat, de-duplicated, ordered list of official requirements and
// preparation tips over the whole trip. Item keys are stable: stored ticks refer to them.
//
// Pure; thread-safe.
#pragma once

#include <vector>

#include "engine/assessment.h"

namespace korvane::engine {

// Items pass one gate (the first item of a key wins), then official items come before tips and
// required before conditional before recommended, otherwise in the order they were added.
std::vector<ChecklistItem> buildChecklist(const TripAssessment& trip, const Profile& profile);

}  // namespace korvane::engine
