/*
 * Turns the photo-type JSON document into a PhotoTypes value, checks it, and writes it back out as
 * JSON for the interface. validatePhotoTypes works in two passes. First, ObjectReader and the
 * per-member readers below read the document, and each bad member adds an issue. Only when that
 * pass is clean does checkSet test the rules that span members or specs, so those checks never see
 * half-read data. loadPhotoTypes turns a failed validation into a "photo_types_invalid" error, and
 * photoTypes caches that outcome for the shipped text. Each Choice table is used both ways: OneOf
 * reads text into an enum, and textOf writes an enum back as text.
 */
#include "documents/photo_types.h"

#include <array>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "rules/adapter_json.h"
#include "rules/structure.h"
#include "rules/validate_command.h"

namespace korvane::documents {
namespace {

namespace r = rules;
using r::detail::IssueSink;
using r::detail::ObjectReader;
using r::detail::PathNode;

// One enum value paired with its document spelling; the same table drives both parsing and
// serialisation, so adding an enumerator needs one new row here.
template <class E>
struct Choice {
  E value;
  std::string_view text;
};

// The table order is the order in which accepted texts are listed in an enum mismatch issue.
constexpr std::array<Choice<CrownDefinition>, 2> kCrowns{{
    {CrownDefinition::kTopOfHair, "top_of_hair"},
    {CrownDefinition::kTopOfHead, "top_of_head"},
}};
constexpr std::array<Choice<PhotoBackground>, 5> kBackgrounds{{
    {PhotoBackground::kWhite, "white"},
    {PhotoBackground::kOffWhite, "off_white"},
    {PhotoBackground::kLightGrey, "light_grey"},
    {PhotoBackground::kWhiteOrLight, "white_or_light"},
    {PhotoBackground::kLightBlue, "light_blue"},
}};
constexpr std::array<Choice<DigitalFormat>, 3> kFormats{{
    {DigitalFormat::kJpeg, "jpeg"},
    {DigitalFormat::kPng, "png"},
    {DigitalFormat::kJpegOrPng, "jpeg_or_png"},
}};

// Linear search. The empty view is returned only for a value that has no row; each enumerator of
// the three enums declared in the header has one.
template <class E, std::size_t N>
std::string_view textOf(const std::array<Choice<E>, N>& table, E value) {
  for (const auto& choice : table)
    if (choice.value == value) return choice.text;
  return {};
}

// Member reader for an enum spelled as text. The table pointer must outlive the reader; the
// constexpr tables above do.
template <class E, std::size_t N>
struct OneOf {
  const std::array<Choice<E>, N>* table;
  // Matching is exact and case-sensitive. On a miss the issue lists every accepted text; for
  // example, "blue" for background lists the five spellings of kBackgrounds. On false, out is left
  // unchanged.
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, E& out) const {
    if (!v.is_string()) {
      r::detail::typeMismatch(sink, at, "string", v);
      return false;
    }
    const auto& text = v.get_ref<const std::string&>();
    std::vector<std::string_view> choices;
    for (const auto& choice : *table) {
      if (choice.text == text) {
        out = choice.value;
        return true;
      }
      choices.push_back(choice.text);
    }
    r::detail::enumMismatch(sink, at, text, choices);
    return false;
  }
};

// Millimetres within (min, max] or [min, max].
struct Millimetres {
  double min = 0;
  bool min_inclusive = false;
  double max = 100;
  // The value is first read as a number, then checked against the bounds. With kSize, 0 is refused
  // ("Must be greater than 0 and at most 100"), 0.1 and 100 pass, and 101 is refused.
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, double& out) const {
    if (!r::detail::Number{}(v, at, sink, out)) return false;
    bool above = min_inclusive ? out >= min : out > min;
    if (above && out <= max) return true;
    std::ostringstream message;
    message << "Must be " << (min_inclusive ? "at least " : "greater than ") << min
            << " and at most " << max;
    sink.add(&at, message.str());
    return false;
  }
};

// Photo, head and eye-line lengths: above 0, up to 100.
constexpr Millimetres kSize{0, false, 100};
// Top margins may be 0 but not above 30; for example, 31 gives "Must be at least 0 and at most
// 30".
constexpr Millimetres kMargin{0, true, 30};

// A positive pixel or kilobyte count; the ceiling keeps it an int.
struct Count {
  // Zero and negatives are refused; a min_width_px of 0 gives an issue at that member. The
  // static_cast below relies on the 1'000'000'000 ceiling.
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, int& out) const {
    r::Int value = 0;
    if (!r::detail::Integer{r::detail::Bound::kPositive, std::nullopt, 1'000'000'000}(v, at, sink,
                                                                                      value))
      return false;
    out = static_cast<int>(value);
    return true;
  }
};

// The minimum dimensions are required. The maximums and max_kb may be null or absent. format may
// be omitted, keeping the DigitalPhoto default.
void readDigital(ObjectReader& reader, DigitalPhoto& out) {
  reader.required("min_width_px", out.min_width_px, Count{});
  reader.required("min_height_px", out.min_height_px, Count{});
  reader.nullable("max_width_px", out.max_width_px, Count{});
  reader.nullable("max_height_px", out.max_height_px, Count{});
  reader.nullable("max_kb", out.max_kb, Count{});
  reader.withDefault("format", out.format, OneOf<DigitalFormat, 3>{&kFormats});
}

// Per-member checks only; each reader adds its own issue at "<path>.<member>" and reading goes on,
// so one spec can give several issues. Comparisons between members happen in checkSet, which
// compares head_min_mm with head_max_mm and head_max_mm with height_mm.
void readType(ObjectReader& reader, PhotoType& out) {
  using namespace r::detail;
  reader.required("id", out.id, kKeySlug);
  reader.required("title_vi", out.title_vi, kText2);
  reader.required("document_vi", out.document_vi, kText2);
  reader.required("countries", out.countries, listOf(kIso3, 1));
  reader.required("width_mm", out.width_mm, kSize);
  reader.required("height_mm", out.height_mm, kSize);
  reader.nullable("head_min_mm", out.head_min_mm, kSize);
  reader.nullable("head_max_mm", out.head_max_mm, kSize);
  reader.withDefault("crown_definition", out.crown_definition, OneOf<CrownDefinition, 2>{&kCrowns});
  reader.nullable("top_margin_min_mm", out.top_margin_min_mm, kMargin);
  reader.nullable("top_margin_max_mm", out.top_margin_max_mm, kMargin);
  reader.nullable("eyes_from_bottom_min_mm", out.eyes_from_bottom_min_mm, kSize);
  reader.nullable("eyes_from_bottom_max_mm", out.eyes_from_bottom_max_mm, kSize);
  reader.required("background", out.background, OneOf<PhotoBackground, 5>{&kBackgrounds});
  reader.required("background_vi", out.background_vi, kText2);
  reader.nullable("max_age_months", out.max_age_months, Count{});
  reader.nullable("digital", out.digital, Record<DigitalPhoto>{readDigital});
  reader.withDefault("notes_vi", out.notes_vi, listOf(kText));
  reader.required("source_ids", out.source_ids, listOf(kSourceId, 1));
  reader.required("valid_from", out.valid_from, kDate);
  reader.required("review_status", out.review_status, Enum<r::ReviewStatus>{});
  reader.nullable("scope_note", out.scope_note, kText);
}

// schema_version is checked by hand so any value other than the string "1.0" gets its own message
// at path "schema_version".
void readMembers(ObjectReader& reader, PhotoTypes& out) {
  PathNode at{&reader.path(), "schema_version"};
  const Json* version = reader.find("schema_version");
  if (!version)
    reader.sink().add(&at, "Required");
  else if (!version->is_string() || version->get_ref<const std::string&>() != "1.0")
    reader.sink().add(&at, "schema_version must be \"1.0\"");
  // Set unconditionally: when the version was wrong, an issue already exists and
  // validatePhotoTypes returns no dataset.
  out.schema_version = "1.0";
  reader.required("compiled_at", out.compiled_at, r::detail::kDate);
  // The 1 passed to listOf requires a non-empty list; an empty "specs" array gives an issue at
  // "specs".
  reader.required("source_registry", out.source_registry,
                  r::detail::listOf(r::detail::Record<r::SourceRecord>{r::detail::readSource}, 1));
  reader.required("specs", out.specs, r::detail::listOf(r::detail::Record<PhotoType>{readType}, 1));
}

// What one type cannot check alone, or what needs two of its members together.
void checkSet(const PhotoTypes& dataset, std::vector<r::Issue>& issues) {
  // Both sets hold views into the dataset's strings, which stay alive for the whole call.
  std::unordered_set<std::string_view> sources;
  for (const r::SourceRecord& source : dataset.source_registry) sources.insert(source.id);
  std::unordered_set<std::string_view> ids;
  for (std::size_t i = 0; i < dataset.specs.size(); ++i) {
    const PhotoType& type = dataset.specs[i];
    std::string at = "specs." + std::to_string(i);
    // Paths name the offending member by index, e.g. "specs.1.head_min_mm". The fit test is
    // strict: head_max_mm 45 in a 45 mm-high photo fails.
    if (type.head_min_mm && type.head_max_mm && *type.head_min_mm > *type.head_max_mm)
      issues.push_back({at + ".head_min_mm", "head_min_mm must be ≤ head_max_mm"});
    if (type.head_max_mm && !(*type.head_max_mm < type.height_mm))
      issues.push_back({at + ".head_max_mm", "head must fit in the photo"});
    // Only later occurrences are flagged: ids "a", "a" at indices 0 and 1 give one issue at
    // "specs.1.id".
    if (!ids.insert(type.id).second) issues.push_back({at + ".id", "Duplicate spec " + type.id});
    for (std::size_t k = 0; k < type.source_ids.size(); ++k)
      if (!sources.contains(type.source_ids[k]))
        issues.push_back(
            {at + ".source_ids." + std::to_string(k), "Unknown source " + type.source_ids[k]});
  }
}

// Shown to the traveller when the shipped data cannot be used; loadPhotoTypes appends the issues
// after it.
constexpr const char* kUnavailableVi =
    "Không đọc được dữ liệu quy cách ảnh đi kèm chương trình (dữ liệu bị lỗi), nên chưa thể dùng "
    "công cụ ảnh thẻ.";

// Absent values become JSON null. The whole-number test round-trips through long long; validated
// lengths are at most 100, so the cast cannot overflow.
Json optionalJson(const std::optional<double>& value) {
  if (!value) return nullptr;
  // Whole millimetres stay integers in the document the interface reads (35, not 35.0).
  if (*value == static_cast<double>(static_cast<long long>(*value)))
    return static_cast<long long>(*value);
  return *value;
}

Json optionalJson(const std::optional<int>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// For required lengths such as width_mm, using the same whole-number rule as the optional ones.
Json numberJson(double value) {
  return optionalJson(std::optional<double>(value));
}

}  // namespace

// Returns the first match, or null. checkSet keeps ids unique in any validated dataset.
const PhotoType* PhotoTypes::find(std::string_view id) const {
  for (const PhotoType& type : specs)
    if (type.id == id) return &type;
  return nullptr;
}

// Looks up a registry entry by id; null when no entry has that id.
const r::SourceRecord* PhotoTypes::source(std::string_view id) const {
  for (const r::SourceRecord& record : source_registry)
    if (record.id == id) return &record;
  return nullptr;
}

PhotoTypesValidation validatePhotoTypes(const Json& document) {
  PhotoTypesValidation result;
  IssueSink sink;
  PathNode root{};
  PhotoTypes dataset;
  ObjectReader reader(document, root, sink);
  // When the reader refuses the document as a whole, the result has its issues and no dataset, and
  // no member is read.
  if (!reader.ok()) return {std::nullopt, sink.take()};
  readMembers(reader, dataset);
  result.issues = sink.take();
  // Structural issues stop here so checkSet only runs on a fully read dataset.
  if (!result.issues.empty()) return result;
  checkSet(dataset, result.issues);
  // The dataset is kept only when both passes found nothing, which keeps the header's "present
  // exactly when issues is empty" rule.
  if (result.issues.empty()) result.dataset = std::move(dataset);
  return result;
}

PhotoTypesValidation validatePhotoTypesText(std::string_view text) {
  auto document = r::parseAdapterText(text);
  // A parse failure becomes a single issue whose path is empty.
  if (!document) return {std::nullopt, {{"", document.error().message}}};
  return validatePhotoTypes(*document);
}

Result<std::shared_ptr<const PhotoTypes>> loadPhotoTypes(std::string_view text) {
  PhotoTypesValidation validation = validatePhotoTypesText(text);
  if (!validation.dataset) {
    std::string detail;
    for (const r::Issue& issue : validation.issues)
      detail += "\n  - " + r::oneLine(issue.path) + ": " + r::oneLine(issue.message);
    return makeError("photo_types_invalid", std::string(kUnavailableVi) + detail);
  }
  return std::shared_ptr<const PhotoTypes>(
      std::make_shared<const PhotoTypes>(std::move(*validation.dataset)));
}

// The function-local static is initialised once, thread-safely. A failed load is cached as well
// and is never retried.
const Result<std::shared_ptr<const PhotoTypes>>& photoTypes() {
  static const Result<std::shared_ptr<const PhotoTypes>> types =
      loadPhotoTypes(kPhotoTypesDocument);
  return types;
}

std::string_view toText(CrownDefinition value) {
  return textOf(kCrowns, value);
}
std::string_view toText(PhotoBackground value) {
  return textOf(kBackgrounds, value);
}
std::string_view toText(DigitalFormat value) {
  return textOf(kFormats, value);
}

// Every member is written, with absent optionals as null and enums as their table text, so the
// output reads back through validatePhotoTypes to an equal dataset.
Json photoTypeJson(const PhotoType& type) {
  Json digital = nullptr;
  if (type.digital)
    digital = Json{{"min_width_px", type.digital->min_width_px},
                   {"min_height_px", type.digital->min_height_px},
                   {"max_width_px", optionalJson(type.digital->max_width_px)},
                   {"max_height_px", optionalJson(type.digital->max_height_px)},
                   {"max_kb", optionalJson(type.digital->max_kb)},
                   {"format", toText(type.digital->format)}};
  return Json{{"id", type.id},
              {"title_vi", type.title_vi},
              {"document_vi", type.document_vi},
              {"countries", type.countries},
              {"width_mm", numberJson(type.width_mm)},
              {"height_mm", numberJson(type.height_mm)},
              {"head_min_mm", optionalJson(type.head_min_mm)},
              {"head_max_mm", optionalJson(type.head_max_mm)},
              {"crown_definition", toText(type.crown_definition)},
              {"top_margin_min_mm", optionalJson(type.top_margin_min_mm)},
              {"top_margin_max_mm", optionalJson(type.top_margin_max_mm)},
              {"eyes_from_bottom_min_mm", optionalJson(type.eyes_from_bottom_min_mm)},
              {"eyes_from_bottom_max_mm", optionalJson(type.eyes_from_bottom_max_mm)},
              {"background", toText(type.background)},
              {"background_vi", type.background_vi},
              {"max_age_months", optionalJson(type.max_age_months)},
              {"digital", std::move(digital)},
              {"notes_vi", type.notes_vi},
              {"source_ids", type.source_ids},
              {"valid_from", type.valid_from},
              {"review_status", r::toText(type.review_status)},
              {"scope_note", type.scope_note ? Json(*type.scope_note) : Json(nullptr)}};
}

// Sources and specs keep their dataset order.
Json photoTypesJson(const PhotoTypes& types) {
  Json sources = Json::array();
  for (const r::SourceRecord& source : types.source_registry) sources.push_back(r::toJson(source));
  Json specs = Json::array();
  for (const PhotoType& type : types.specs) specs.push_back(photoTypeJson(type));
  return Json{{"schema_version", types.schema_version},
              {"compiled_at", types.compiled_at},
              {"source_registry", std::move(sources)},
              {"specs", std::move(specs)}};
}

// Only the first trip's first destination counts. A non-object trip, or destinations that are
// missing, not an array, empty, or not headed by a string, fall through to the first type. Among
// types listing the country, the earliest in specs wins.
const PhotoType* initialPhotoType(const PhotoTypes& types, std::span<const Json> trips) {
  if (types.specs.empty()) return nullptr;
  if (!trips.empty() && trips.front().is_object()) {
    auto it = trips.front().find("destinations");
    if (it != trips.front().end() && it->is_array() && !it->empty() && (*it)[0].is_string()) {
      const std::string& destination = (*it)[0].get_ref<const std::string&>();
      for (const PhotoType& type : types.specs)
        for (const std::string& country : type.countries)
          if (country == destination) return &type;
    }
  }
  return &types.specs.front();
}

int runValidatePhotoTypes(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  return r::runValidateDataset(
      args, "photo-types",
      [](const std::string& text) {
        // The summary, e.g. "34 sources, 18 photo types", is set only when validation produced a
        // dataset.
        auto validation = validatePhotoTypesText(text);
        r::DatasetCheck check{std::move(validation.issues), std::nullopt};
        if (validation.dataset)
          check.summary = std::to_string(validation.dataset->source_registry.size()) +
                          " sources, " + std::to_string(validation.dataset->specs.size()) +
                          " photo types";
        return check;
      },
      out, err);
}

}  // namespace korvane::documents
