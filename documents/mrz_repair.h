// Repair of a passport zone (TD3, two lines of 44) that recognition misread, using only what the
// zone's layout guarantees: the line length, where fillers must stand, and the check digits.
//
// Recognition of the zone typically drops or doubles a filler, reads a filler as K, C, E or S, and
// mixes up letters and digits that look alike (O/0, I/1, S/5, G/6, B/8, Z/2, D/0). A repair is
// returned only when every check digit of the second line holds after it; when two different
// repairs are equally plausible, none is returned. The first line has no check digit: only its
// length and its fillers are repaired, and the user confirms the name anyway.
//
// Pure functions of their input; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane::documents {

struct RepairedMrz {
  std::string line1;  // 44 characters
  std::string line2;  // 44 characters, every check digit holds
};

// The first pair of lines in `text` that repairs into a TD3 zone (document code P, V or A), or
// nothing. An already valid zone comes back unchanged.
std::optional<RepairedMrz> repairMrzLines(std::string_view text);

// The first line alone: fillers where the name field must have them, then padded or cut to 44.
// Nothing when it does not begin with P, V or A, or when it is short of 44 by more than two
// characters without ending in fillers (then a name part may have been lost).
std::optional<std::string> repairMrzLine1(std::string_view normalised);

// The second line alone: one or two characters dropped or doubled, look-alike characters in the
// fields; nothing unless exactly one least-changed reading makes every check digit hold.
std::optional<std::string> repairMrzLine2(std::string_view normalised);

}  // namespace korvane::documents
