// `korvane-tool assess [--now ISO] [--adapters DIR]`: one traveller profile (JSON) on `in`, the
// trip assessment (JSON) on `out`.
//
// Uses the built-in adapter set unless --adapters names a folder of adapter documents (its *.json
// files, in name order, validated as one set). --now fixes the evaluation instant (a time stamp
// or a date, read as UTC midnight). Errors go to `err`. Returns the exit code: 0 done, 1 invalid
// input (profile, adapters or --now), 2 usage. Reads files only; thread-compatible.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace korvane::engine {

int runAssessCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                     std::ostream& err);

}  // namespace korvane::engine
