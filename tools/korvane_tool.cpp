// korvane-tool: the command line for data editors, scripts and tests.
// JSON on stdout, errors on stderr; exit 0, 1 (invalid input) or 2 (usage).
#include <iostream>
#include <string>
#include <vector>

#include "advisor/advise_command.h"
#include "base/json.h"
#include "base/version.h"
#include "documents/letter_rpc.h"
#include "documents/mrz_command.h"
#include "documents/ocr_command.h"
#include "documents/photo_command.h"
#include "documents/photo_types.h"
#include "engine/assess_command.h"
#include "host/update_command.h"
#include "learn/learn_command.h"
#include "rules/built_in.h"
#include "rules/pack_command.h"
#include "rules/validate_command.h"
#include "trips/budget_command.h"
#include "trips/customs_return.h"
#include "trips/trip_file_command.h"

namespace {

constexpr const char* kHelp = R"(usage: korvane-tool <command> [options]

commands:
  version          print the program and data versions as JSON
  validate PATH... check country adapter documents (files or folders of *.json);
                   prints "<iso3> <path>: <message>" per issue, exit 1 if any fails
  validate --kind return-customs FILE
                   check a return-to-Vietnam customs dataset; prints "<path>: <message>"
                   per issue, exit 1 if it fails
  validate --kind photo-types FILE
                   check a photo types dataset; prints "<path>: <message>" per issue,
                   exit 1 if it fails
  assess [--now ISO] [--adapters DIR | --pack FILE [--pubkey HEX]]
                   read a traveller profile (JSON) on stdin, print the trip assessment;
                   built-in adapters unless DIR or a signed pack FILE is given (trusted keys,
                   plus HEX); exit 1 on invalid input
  advise facts [--now ISO] [--adapters DIR]
                   read a traveller profile (JSON) on stdin, print the advisor's facts and
                   its rule-based explanation; exit 1 on invalid input
  advise ground    read {text, facts} (JSON) on stdin, print the grounding check result
                   ({ok, violations}); exit 1 on invalid input
  budget [--now ISO] [--adapters DIR]
                   read estimateBudget parameters (JSON) on stdin, print the budget estimate
                   (null without an adapter for the destination); exit 1 on invalid input
  mrz [--now ISO]  read recognised text on stdin, print its first MRZ record (valid or not);
                   --now fixes the year for birth dates; exit 1 "no MRZ found"
  ocr [--now ISO] FILE...
                   recognise text in images (on the machine) and classify each file as the
                   documents tab does, one JSON line per file; undecodable images are empty
                   text; exit 1 for a PDF or an unreadable file
  letter --template ID [--lang vi|en] [--html | --text]
                   read typed values (JSON object, field key -> text) on stdin, print the
                   letter ({blocks, text, html}) or only its HTML document or plain text
  photo layout [--types FILE] ID
                   print a photo type's head target, print sheet, digital size and file
                   names (shipped types unless FILE); exit 1 on an unknown ID or bad FILE
  photo render [--types FILE] --type ID --crown X,Y --chin X,Y [--zoom N] --out DIR IMAGE
                   place IMAGE by its crown and chin marks (image pixels; zoom factor N),
                   write the 600 dpi photo, the 10x15 sheet and the digital photo into DIR,
                   print the checks and files as JSON; exit 1 on an unreadable IMAGE
  keygen --out FILE
                   new Ed25519 publisher key pair; private key to FILE (mode 0600, never
                   overwritten); prints the public key hex and its key id
  pack build --adapters DIR --version V [--created-at TS] --key FILE --out FILE
                   validate every adapter of DIR, then write the signed data pack
  pack verify FILE [--pubkey HEX]
                   check a data pack as the program would (built-in key unless HEX)
  ed25519-verify --pubkey HEX --sig HEX --msg HEX
                   the program's signature verifier on raw values; exit 0 valid, 1 invalid
  update-keygen --out FILE
                   new application release key (mode 0600, never overwritten); prints its
                   key id and the Base64 public key the build embeds
  update-sign --key FILE --file PACKAGE
                   minisign signature (Base64) of a release package for the update manifest
  trip-file open FILE
                   read the password on stdin, print the payload of a .krtrip trip file;
                   exit 1 with "<code>: <message>" when it cannot be opened
  learn check [DIR]
                   check learning data (DIR/articles.json and DIR/glossary.json, or the
                   built-in set); prints one issue per line, exit 1 if any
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
    if (!paths.empty() && paths[0] == "--kind") {
      if (paths.size() < 2 || (paths[1] != "return-customs" && paths[1] != "photo-types")) {
        std::cerr << "usage: korvane-tool validate --kind return-customs|photo-types FILE\n";
        return 2;
      }
      std::vector<std::string> files(paths.begin() + 2, paths.end());
      if (paths[1] == "photo-types")
        return korvane::documents::runValidatePhotoTypes(files, std::cout, std::cerr);
      return korvane::trips::runValidateReturnCustoms(files, std::cout, std::cerr);
    }
    return korvane::rules::runValidateCommand(paths, std::cout, std::cerr);
  }
  if (command == "assess") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::engine::runAssessCommand(args, std::cin, std::cout, std::cerr);
  }
  if (command == "advise") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::advisor::runAdviseCommand(args, std::cin, std::cout, std::cerr);
  }
  if (command == "budget") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::trips::runBudgetCommand(args, std::cin, std::cout, std::cerr);
  }
  if (command == "letter") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::documents::runLetterCommand(args, std::cin, std::cout, std::cerr);
  }
  if (command == "photo") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::documents::runPhotoCommand(args, std::cout, std::cerr);
  }
  if (command == "mrz") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::documents::runMrzCommand(args, std::cin, std::cout, std::cerr);
  }
  if (command == "ocr") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::documents::runOcrCommand(args, std::cout, std::cerr);
  }
  if (command == "keygen" || command == "pack" || command == "ed25519-verify") {
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "keygen") return korvane::rules::runKeygenCommand(args, std::cout, std::cerr);
    if (command == "pack") return korvane::rules::runPackCommand(args, std::cout, std::cerr);
    return korvane::rules::runEd25519VerifyCommand(args, std::cout, std::cerr);
  }
  if (command == "update-keygen" || command == "update-sign") {
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "update-keygen")
      return korvane::host::runUpdateKeygenCommand(args, std::cout, std::cerr);
    return korvane::host::runUpdateSignCommand(args, std::cout, std::cerr);
  }
  if (command == "trip-file") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::trips::runTripFileCommand(args, std::cin, std::cout, std::cerr);
  }
  if (command == "learn") {
    std::vector<std::string> args(argv + 2, argv + argc);
    return korvane::learn::runLearnCommand(args, std::cout, std::cerr);
  }
  std::cerr << "unknown command: " << command << "\n" << kHelp;
  return 2;
}
