// The photo types: the size, head, eye-line, background and digital-file rules of the visa and
// passport photos the photo checker produces, shipped with the program (data/photo_types.json,
// embedded by the build) with the registry of the official pages they rest on.
//
// The document is read with the adapter format's own value and source readers (defaults filled,
// unknown members dropped), then checked as one set: bounds in order, the head fits the photo,
// ids unique, every cited source in the registry. Issue messages are English and address data
// editors.
//
// photoTypes() validates the shipped document on its first call and keeps the outcome (the
// dataset or the error) for the life of the process; the first call must finish before others
// read it from another thread (a function-local static makes that so). Everything else is pure.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "rules/adapter.h"
#include "rules/validator.h"

namespace korvane::documents {

// The text of data/photo_types.json, embedded at build time.
extern const std::string_view kPhotoTypesDocument;

enum class CrownDefinition { kTopOfHair, kTopOfHead };
enum class PhotoBackground { kWhite, kOffWhite, kLightGrey, kWhiteOrLight, kLightBlue };
enum class DigitalFormat { kJpeg, kPng, kJpegOrPng };

struct DigitalPhoto {
  int min_width_px = 0;
  int min_height_px = 0;
  std::optional<int> max_width_px;
  std::optional<int> max_height_px;
  std::optional<int> max_kb;
  DigitalFormat format = DigitalFormat::kJpeg;
};

struct PhotoType {
  std::string id;
  std::string title_vi;
  std::string document_vi;
  std::vector<std::string> countries;
  double width_mm = 0;
  double height_mm = 0;
  std::optional<double> head_min_mm, head_max_mm;  // chin to crown
  CrownDefinition crown_definition = CrownDefinition::kTopOfHair;
  std::optional<double> top_margin_min_mm, top_margin_max_mm;  // top edge to crown
  std::optional<double> eyes_from_bottom_min_mm, eyes_from_bottom_max_mm;
  PhotoBackground background = PhotoBackground::kWhite;
  std::string background_vi;
  std::optional<int> max_age_months;
  std::optional<DigitalPhoto> digital;
  std::vector<std::string> notes_vi;
  std::vector<std::string> source_ids;
  std::string valid_from;
  rules::ReviewStatus review_status = rules::ReviewStatus::kUnverified;
  std::optional<std::string> scope_note;
};

struct PhotoTypes {
  std::string schema_version;  // "1.0"
  std::string compiled_at;     // YYYY-MM-DD
  std::vector<rules::SourceRecord> source_registry;
  std::vector<PhotoType> specs;

  const PhotoType* find(std::string_view id) const;
  const rules::SourceRecord* source(std::string_view id) const;
};

struct PhotoTypesValidation {
  std::optional<PhotoTypes> dataset;  // present exactly when issues is empty
  std::vector<rules::Issue> issues;   // "specs.3.source_ids: Unknown source VNM.x"
};

PhotoTypesValidation validatePhotoTypes(const Json& document);
// Parses the text (as adapter documents are parsed) and validates it; a syntax error is one
// issue at the empty path.
PhotoTypesValidation validatePhotoTypesText(std::string_view text);

// The dataset from a document text, or the error "photo_types_invalid" whose message tells the
// traveller the photo tool cannot be used (the issues follow for data editors).
Result<std::shared_ptr<const PhotoTypes>> loadPhotoTypes(std::string_view text);

// The shipped dataset: validated on the first call, the same outcome on every later one.
const Result<std::shared_ptr<const PhotoTypes>>& photoTypes();

std::string_view toText(CrownDefinition value);
std::string_view toText(PhotoBackground value);
std::string_view toText(DigitalFormat value);

// The document as the interface reads it: every member with its default filled in.
Json photoTypeJson(const PhotoType& type);
Json photoTypesJson(const PhotoTypes& types);

// The type the tool opens on: the first whose countries contain the first destination of the
// first trip (trip records in listTrips order), else the first type. Null only for a dataset
// without types, which validation refuses.
const PhotoType* initialPhotoType(const PhotoTypes& types, std::span<const Json> trips);

// `korvane-tool validate --kind photo-types FILE`: prints "<path>: <message>" per issue on `out`;
// returns 0 when valid, 1 when not (or unreadable), 2 on a usage error.
int runValidatePhotoTypes(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace korvane::documents
