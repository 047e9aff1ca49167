// `korvane-tool validate PATH…`: checks adapter documents for data editors.
//
// Each PATH is a document or a folder (its *.json files, in name order). Every issue is printed on
// `out` as "<iso3> <path>: <message>", one per line (control characters escaped so a line stays a
// line); files that cannot be read or parsed are reported the same way, under "???" with the file
// name as the path. The documents are also checked as one set (one document per country). A
// summary goes to `err`. Returns the exit code: 0 all valid, 1 any failure, 2 no path given.
// Reads files only; thread-compatible.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/validator.h"

namespace korvane::rules {

// Escapes control characters (as \u00XX) so that one validation issue stays on one printed line.
std::string oneLine(std::string_view text);

int runValidateCommand(std::span<const std::string> paths, std::ostream& out, std::ostream& err);

// What a dataset's own validator found: its issues and, for a valid dataset, a summary of what it
// holds ("18 sources, 12 rules").
struct DatasetCheck {
  std::vector<Issue> issues;
  std::optional<std::string> summary;
};

// `korvane-tool validate --kind KIND FILE` for a single-file dataset: reads FILE, prints each issue
// as "<path>: <message>" on `out`, and "<FILE>: valid (<summary>)" on `err` when it is valid.
// Returns 0 valid, 1 invalid or unreadable, 2 not exactly one FILE.
int runValidateDataset(std::span<const std::string> args, std::string_view kind,
                       const std::function<DatasetCheck(const std::string& text)>& check,
                       std::ostream& out, std::ostream& err);

}  // namespace korvane::rules
