#include "rules/validate_command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "rules/validator.h"

namespace korvane::rules {
namespace {

namespace fs = std::filesystem;

// Expands folders into their *.json files; a missing path is kept and fails on reading.
std::vector<fs::path> documentFiles(std::span<const std::string> paths) {
  std::vector<fs::path> files;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
      files.emplace_back(path);
      continue;
    }
    std::vector<fs::path> inside;
    for (const auto& entry : fs::directory_iterator(path, ec))
      if (entry.path().extension() == ".json" && entry.is_regular_file(ec))
        inside.push_back(entry.path());
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
  }
  return files;
}

bool readFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}

  void issue(std::string_view iso3, std::string_view path, std::string_view message) {
    out_ << oneLine(iso3) << ' ' << oneLine(path) << ": " << oneLine(message) << '\n';
    ++count_;
  }
  std::size_t count() const { return count_; }

 private:
  std::ostream& out_;
  std::size_t count_ = 0;
};

}  // namespace

std::string oneLine(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      static const char* kHex = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

int runValidateCommand(std::span<const std::string> paths, std::ostream& out, std::ostream& err) {
  if (paths.empty()) {
    err << "usage: korvane-tool validate PATH...\n";
    return 2;
  }
  Report report(out);
  std::vector<fs::path> files = documentFiles(paths);
  std::map<std::string, std::string> iso3_file;  // the set: one document per country
  std::map<std::string, std::string> slug_file;
  int failed = 0;
  for (const fs::path& file : files) {
    const std::string name = file.string();
    std::string text;
    if (!readFile(file, text)) {
      report.issue("???", name, "cannot read file");
      ++failed;
      continue;
    }
    auto document = parseAdapterText(text);
    if (!document) {
      report.issue("???", name, document.error().message);
      ++failed;
      continue;
    }
    const std::size_t before = report.count();
    ValidationResult result = validateAdapter(*document);
    std::string iso3 = readableIso3(*document);
    for (const Issue& issue : result.issues) report.issue(iso3, issue.path, issue.message);
    if (result.adapter) {
      const Country& country = result.adapter->country;
      if (auto [it, fresh] = iso3_file.emplace(country.iso3, name); !fresh)
        report.issue(
            iso3, "country.iso3",
            "another document of the set is also " + country.iso3 + " (" + it->second + ")");
      if (auto [it, fresh] = slug_file.emplace(country.slug, name); !fresh)
        report.issue(
            iso3, "country.slug",
            "another document of the set also uses slug " + country.slug + " (" + it->second + ")");
    }
    if (const std::size_t issues = report.count() - before; issues > 0) {
      ++failed;
      err << oneLine(name) << ": " << issues << " issue(s)\n";
    }
  }
  if (failed == 0)
    err << files.size() << " document(s) valid\n";
  else
    err << failed << " of " << files.size() << " document(s) failed validation\n";
  return failed == 0 ? 0 : 1;
}

int runValidateDataset(std::span<const std::string> args, std::string_view kind,
                       const std::function<DatasetCheck(const std::string& text)>& check,
                       std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: korvane-tool validate --kind " << kind << " FILE\n";
    return 2;
  }
  std::string text;
  if (!readFile(args[0], text)) {
    err << "cannot read " << args[0] << "\n";
    return 1;
  }
  DatasetCheck result = check(text);
  for (const Issue& issue : result.issues)
    out << oneLine(issue.path) << ": " << oneLine(issue.message) << '\n';
  if (!result.summary) return 1;
  err << args[0] << ": valid (" << *result.summary << ")\n";
  return 0;
}

}  // namespace korvane::rules
