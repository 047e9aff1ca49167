// Canonical JSON text: the exact bytes that data-pack digests are computed over.
//
// Strings and numbers are written as RFC 8785 prescribes (characters as themselves in UTF-8;
// only '"', '\\' and controls below U+0020 escaped, with \b \f \n \r \t or \u00xx in lower case;
// numbers as ECMAScript's Number::toString: the shortest text that reads back to the same
// double, integral values without fraction, exponent form only at magnitudes >= 1e21 or < 1e-6).
// No white space. Every number is taken as a double, whatever its JSON text was.
//
// Member order: MemberOrder::kAsRead keeps each object's members in the order they were read,
// except that names which are array indices ("0", "7", "12", up to 4294967294, no leading zero)
// come first in ascending numeric order, as a JavaScript engine enumerates them; kSorted is
// RFC 8785's own order (UTF-16 code units).
//
// Fails on strings that are not valid UTF-8 and on non-finite numbers (neither has a canonical
// text). Pure; thread-safe.
#pragma once

#include <string>

#include "base/json.h"
#include "base/result.h"

namespace korvane {

enum class MemberOrder { kAsRead, kSorted };

Result<std::string> canonicalJson(const Json& value, MemberOrder order = MemberOrder::kAsRead);

// ECMAScript Number::toString of a finite double ("1e+21", "0.000001", "-5e-7", "0" for -0).
Result<std::string> canonicalNumber(double value);

}  // namespace korvane
