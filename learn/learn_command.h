// `korvane-tool learn check [DIR]`: checks a learning data folder (articles.json and
// glossary.json) as the program would before loading it; without DIR, the set built into the
// program. Prints one issue per line on `out` and exits 1 when there is any (or a file cannot be
// read), otherwise prints {"ok":true,"articles":N,"glossary":M} and exits 0; 2 on a usage error.
// Pure apart from reading the two files.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace korvane::learn {

int runLearnCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace korvane::learn
