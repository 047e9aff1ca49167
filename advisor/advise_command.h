// `korvane-tool advise facts [--now ISO] [--adapters DIR]`: a traveller profile (JSON) on `in`;
// prints {facts, explanation} — the advisor's fact set and its rule-based explanation — for the
// built-in adapter set or the adapter documents of DIR.
// `korvane-tool advise ground`: {text, facts} (JSON) on `in`; prints the grounding result
// {ok, violations}. A withheld answer is a result, not a failure.
//
// Errors go to `err`. Returns the exit code: 0 done, 1 invalid input, 2 usage. Reads files only;
// thread-compatible.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace korvane::advisor {

int runAdviseCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                     std::ostream& err);

}  // namespace korvane::advisor
