#include "base/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

#include "base/utf8.h"

namespace korvane {

// Generous for every pattern of the program on any text a person or a model writes; a subject
// built to make the matcher work harder than this fails under kLimited.
constexpr uint32_t kMatchLimit = 5'000'000;
constexpr uint32_t kDepthLimit = 100'000;

struct Regex::Code {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;  // the limits of kLimited; null without them
  ~Code() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

namespace {

bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Moves a byte offset forward to the start of the next character.
std::size_t toBoundary(std::string_view text, std::size_t at) {
  while (at < text.size() && isContinuation(text[at])) ++at;
  return at;
}

std::size_t nextCharacter(std::string_view text, std::size_t at) {
  return at >= text.size() ? text.size() + 1 : toBoundary(text, at + 1);
}

struct MatchData {
  explicit MatchData(const pcre2_code* code)
      : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* data;
};

// One match attempt over a subject known to be valid UTF-8; the interpreter takes over when the
// JIT's small stack is not enough.
int matchOnce(const pcre2_code* code, pcre2_match_context* context, std::string_view subject,
              std::size_t start, pcre2_match_data* data) {
  auto run = [&](uint32_t options) {
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                       options | PCRE2_NO_UTF_CHECK, data, context);
  };
  int rc = run(0);
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) rc = run(PCRE2_NO_JIT);
  return rc;
}

RegexMatch matchOf(pcre2_match_data* data) {
  const uint32_t pairs = pcre2_get_ovector_count(data);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  RegexMatch match;
  match.groups.reserve(pairs);
  for (uint32_t i = 0; i < pairs; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET)
      match.groups.emplace_back();
    else
      match.groups.push_back(RegexMatch::Span{ovector[2 * i], ovector[2 * i + 1]});
  }
  return match;
}

}  // namespace

std::string_view RegexMatch::group(std::string_view subject, std::size_t i) const {
  if (!has(i) || groups[i]->end > subject.size()) return {};
  return subject.substr(groups[i]->begin, groups[i]->end - groups[i]->begin);
}

Result<std::string> asciiDigitPattern(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 8);
  bool in_class = false;
  std::size_t class_start = 0;  // offset in `pattern` just after "[" or "[^"
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      const char e = pattern[++i];
      if (e == 'Q') {  // \Q...\E is literal text: copied untouched
        const std::size_t end = pattern.find("\\E", i + 1);
        if (end == std::string_view::npos) {
          out.append(pattern.substr(i - 1));
          break;
        }
        out.append(pattern.substr(i - 1, end + 2 - (i - 1)));
        i = end + 1;
        continue;
      }
      if (e == 'd') {
        out += in_class ? "0-9" : "[0-9]";
      } else if (e == 'D') {
        if (in_class) return makeError("bad_pattern", "\\D inside a character class");
        out += "[^0-9]";
      } else {
        out += c;
        out += e;
      }
      continue;
    }
    out += c;
    if (!in_class && c == '[') {
      in_class = true;
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
      class_start = i + 1;
    } else if (in_class && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
      std::size_t end = pattern.find(":]", i + 2);  // a POSIX class such as [:alpha:]
      if (end != std::string_view::npos) {
        out.append(pattern.substr(i + 1, end + 2 - (i + 1)));
        i = end + 1;
      }
    } else if (in_class && c == ']' && i != class_start) {
      in_class = false;
    }
  }
  return out;
}

Result<Regex> Regex::compile(std::string_view pattern, unsigned flags) {
  auto ascii = asciiDigitPattern(pattern);
  if (!ascii) return ascii.error();
  uint32_t options = PCRE2_UTF | PCRE2_UCP;
  if (flags & kCaseless) options |= PCRE2_CASELESS;
  if (flags & kMultiline) options |= PCRE2_MULTILINE;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(ascii->data()), ascii->size(),
                                   options, &error, &offset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    return makeError("bad_pattern", std::string(reinterpret_cast<const char*>(message)) +
                                        " at offset " + std::to_string(offset) + " of " +
                                        std::string(pattern));
  }
  // Without JIT support the interpreter runs the same pattern, only slower.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  auto owned = std::make_shared<Code>();
  owned->code = code;
  if (flags & kLimited) {
    owned->context = pcre2_match_context_create(nullptr);
    if (!owned->context) return makeError("regex", "out of memory");
    pcre2_set_match_limit(owned->context, kMatchLimit);
    pcre2_set_depth_limit(owned->context, kDepthLimit);
  }
  return Regex(std::move(owned));
}

Regex::Regex(std::string_view pattern, unsigned flags) {
  auto compiled = compile(pattern, flags);
  if (!compiled) throw std::logic_error(compiled.error().message);
  code_ = std::move(compiled->code_);
}

template <class Visit>
void Regex::scan(std::string_view subject, Utf8 utf8, Visit visit) const {
  if (utf8 == Utf8::kCheck && !isValidUtf8(subject)) return;
  MatchData data(code_->code);
  if (!data.data) return;
  std::size_t start = 0;
  while (start <= subject.size()) {
    if (matchOnce(code_->code, code_->context, subject, start, data.data) < 0) return;
    RegexMatch match = matchOf(data.data);
    const std::size_t end = match.end();
    const bool empty = end == match.begin();
    if (!visit(std::move(match))) return;
    start = empty ? nextCharacter(subject, end) : end;
  }
}

std::optional<RegexMatch> Regex::find(std::string_view subject, std::size_t start,
                                      Utf8 utf8) const {
  if (start > subject.size()) return std::nullopt;
  if (utf8 == Utf8::kCheck && !isValidUtf8(subject)) return std::nullopt;
  start = toBoundary(subject, start);
  MatchData data(code_->code);
  if (!data.data || matchOnce(code_->code, code_->context, subject, start, data.data) < 0)
    return std::nullopt;
  return matchOf(data.data);
}

std::vector<RegexMatch> Regex::findAll(std::string_view subject, Utf8 utf8) const {
  std::vector<RegexMatch> matches;
  scan(subject, utf8, [&](RegexMatch match) {
    matches.push_back(std::move(match));
    return true;
  });
  return matches;
}

std::size_t Regex::count(std::string_view subject, Utf8 utf8) const {
  std::size_t n = 0;
  scan(subject, utf8, [&](const RegexMatch&) {
    ++n;
    return true;
  });
  return n;
}

std::string Regex::replaceAll(std::string_view subject, std::string_view replacement,
                              Utf8 utf8) const {
  std::string out;
  std::size_t copied = 0;
  bool replaced = false;
  scan(subject, utf8, [&](const RegexMatch& match) {
    replaced = true;
    out.append(subject.substr(copied, match.begin() - copied));
    out.append(replacement);
    copied = match.end();
    return true;
  });
  if (!replaced) return std::string(subject);
  out.append(subject.substr(copied));
  return out;
}

namespace {

// One match attempt whose failure is an error rather than "no match".
Result<std::optional<RegexMatch>> tryMatchAt(const pcre2_code* code, pcre2_match_context* context,
                                             std::string_view subject, std::size_t start,
                                             pcre2_match_data* data) {
  const int rc = matchOnce(code, context, subject, start, data);
  if (rc == PCRE2_ERROR_NOMATCH) return std::optional<RegexMatch>();
  if (rc < 0) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(rc, message, sizeof message);
    return makeError("regex", reinterpret_cast<const char*>(message));
  }
  return std::optional<RegexMatch>(matchOf(data));
}

}  // namespace

Result<void> Regex::tryForEach(std::string_view subject,
                               const std::function<void(const RegexMatch&)>& visit,
                               Utf8 utf8) const {
  if (utf8 == Utf8::kCheck && !isValidUtf8(subject)) return makeError("regex", "invalid UTF-8");
  MatchData data(code_->code);
  if (!data.data) return makeError("regex", "out of memory");
  std::size_t start = 0;
  while (start <= subject.size()) {
    auto match = tryMatchAt(code_->code, code_->context, subject, start, data.data);
    if (!match) return match.error();
    if (!*match) return {};
    const RegexMatch& m = **match;
    visit(m);
    start = m.end() > m.begin() ? m.end() : nextCharacter(subject, m.end());
  }
  return {};
}

Result<bool> Regex::tryMatches(std::string_view subject, Utf8 utf8) const {
  if (utf8 == Utf8::kCheck && !isValidUtf8(subject)) return makeError("regex", "invalid UTF-8");
  MatchData data(code_->code);
  if (!data.data) return makeError("regex", "out of memory");
  auto match = tryMatchAt(code_->code, code_->context, subject, 0, data.data);
  if (!match) return match.error();
  return match->has_value();
}

}  // namespace korvane
