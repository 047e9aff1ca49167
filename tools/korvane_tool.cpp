// korvane-tool: the command line for data editors, scripts and tests.
// JSON on stdout, errors on stderr; exit 0, 1 (invalid input) or 2 (usage).
#include <iostream>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/version.h"
#include "engine/assess_command.h"
#include "rules/built_in.h"
#include "rules/validate_command.h"

namespace {

constexpr const char* kHelp = R"(usage: korvane-tool <command> [options]

commands:
  version          print the program and data versions as JSON
  validate PATH... check country adapter documents (files or folders of *.json);
                   prints "<iso3> <path>: <message>" per issue, exit 1 if any fails
  assess [--now ISO] [--adapters DIR]
                   read a traveller profile (JSON) on stdin, print the trip assessment;
                   built-in adapters unless DIR is given; exit 1 on invalid input
  --help           show this text
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kHelp;
    return 2;
  }
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kHelp;
    return 0;
  }
  if (command == "version") {
    if (argc != 2) {
      std::cerr << "usage: korvane-tool version\n";
      return 2;
    }
    std::cout << korvane::dumpJson(
                     korvane::Json{{"name", "korvane"},
                                   {"version", korvane::kProductVersion},
                                   {"data_version", korvane::rules::kBuiltInDataVersion}})
              << "\n";
    return 0;
  }
  if (command == "validate") {
    std::vector<std::string> paths(argv + 2, argv + argc);
    return korvane::rules::runValidateCommand(paths, std::cout, std::cerr);
  }
  if (command == "assess") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::engine::runAssessCommand(args, std::cin, std::cout, std::cerr);
  }
  std::cerr << "unknown command: " << command << "\n" << kHelp;
  return 2;
}
