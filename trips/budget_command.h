// `korvane-tool budget [--now ISO] [--adapters DIR]`: the parameters of estimateBudget (JSON) on
// `in`, the budget estimate (JSON, or null without an adapter for the destination) on `out`.
//
// Uses the built-in adapter set unless --adapters names a folder of adapter documents. Errors go
// to `err`. Returns the exit code: 0 done, 1 invalid input (parameters, adapters or --now),
// 2 usage. Reads files only; thread-compatible.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace korvane::trips {

int runBudgetCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                     std::ostream& err);

}  // namespace korvane::trips
