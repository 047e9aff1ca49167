#include "trips/trip_file_command.h"

#include <fstream>
#include <iterator>

#include "trips/share_file.h"

namespace korvane::trips {
namespace {

constexpr const char* kUsage = "usage: korvane-tool trip-file open FILE  (password on stdin)\n";

// The first line of the input without its line break; a password may contain spaces.
std::string passwordLine(std::istream& in) {
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int runTripFileCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                       std::ostream& err) {
  if (args.size() != 2 || args[0] != "open") {
    err << kUsage;
    return 2;
  }
  std::ifstream file(args[1], std::ios::binary);
  if (!file) {
    err << "cannot read " << args[1] << "\n";
    return 1;
  }
  std::string text;
  // One byte past the limit is enough to know the file is too large.
  text.resize(kMaxTripFileBytes + 1);
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  auto payload = openTripFile(text, passwordLine(in));
  if (!payload) {
    err << payload.error().code << ": " << payload.error().message << "\n";
    return 1;
  }
  out << dumpJson(*payload) << "\n";
  return 0;
}

}  // namespace korvane::trips
