// Entry verdicts: the assessment of one destination and the verdict, headline and difficulty
// derived from it.
//
// assessDestination is the per-destination core of assessTrip; it reads only the adapter and the
// context. Pure functions; results point into the adapter. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/assessment.h"
#include "rules/adapter.h"

namespace korvane::engine {

DestinationAssessment assessDestination(const rules::Adapter& adapter, const Context& context);

// A destination the active set has no adapter for: `no_structured_rule`, never a guess.
DestinationAssessment noAdapterAssessment(const std::string& iso3);

// The verdict of a destination from its parts (first matching rule wins).
Verdict decideVerdict(const DestinationAssessment& destination);
std::string headlineOf(const DestinationAssessment& destination);

// 1 (very easy) to 4 (complex), or none for verdicts that have no difficulty.
std::optional<int> entryDifficulty(const DestinationAssessment& destination);

// "Rất dễ", "Dễ", "Trung bình", "Phức tạp" and what each level stands for; empty outside 1–4.
std::string_view difficultyLabelVi(int level);
std::string_view difficultyDescriptionVi(int level);

}  // namespace korvane::engine
