// `korvane-tool assess [--now ISO] [--adapters DIR | --pack FILE [--pubkey HEX]]`: one traveller
// profile (JSON) on `in`, the trip assessment (JSON) on `out`.
//
// Uses the built-in adapter set unless --adapters names a folder of adapter documents (its *.json
// files, in name order, validated as one set) or --pack a signed data pack (verified against the
// trusted pack keys, plus the public key given with --pubkey, before its adapters are validated).
// --now fixes the evaluation instant (a time stamp or a date, read as UTC midnight). Errors go to
// `err`. Returns the exit code: 0 done, 1 invalid input (profile, adapters or --now), 2 usage.
// Reads files only; thread-compatible.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "base/result.h"
#include "rules/rule_store.h"

namespace korvane::engine {

// A validated store from the *.json adapter documents of a folder (name order, one set, data
// version "local"). Also used by korvane-preview's test option --adapters.
Result<std::shared_ptr<const rules::RuleStore>> loadAdapterFolder(const std::string& dir);

int runAssessCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                     std::ostream& err);

}  // namespace korvane::engine
