// `korvane-tool photo layout [--types FILE] ID`: the geometry of one photo type as JSON on `out`
// — the head's target, the single photo at 600 dpi, the 10 × 15 cm print sheet and the digital
// photo (null when the type has none), each with the name it is saved under.
//
// `korvane-tool photo render [--types FILE] --type ID --crown X,Y --chin X,Y [--zoom N] --out DIR
// IMAGE`: places IMAGE automatically by its marks (then zooms by N about them), writes the single
// photo, the print sheet and the digital photo (when the type has one) into the existing DIR
// under their usual names, and prints {type_id, width, height, checks, files} as JSON.
//
// The shipped photo types unless FILE is given (validated first; its issues go to `err`).
// Returns the exit code: 0 printed, 1 invalid or unreadable types, an unknown ID, an unreadable
// image or an output that cannot be written, 2 usage. Thread-compatible.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "base/json.h"
#include "documents/photo_types.h"

namespace korvane::documents {

Json photoLayoutJson(const PhotoType& type);

int runPhotoCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace korvane::documents
