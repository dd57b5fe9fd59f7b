#pragma once
// The one formatter for name patterns that come from the script or from save
// data (numeral glyphs, CG motions, looping CGs): one integer conversion is
// filled in, everything else is copied as it stands, so no pattern can make
// the formatter read an argument that is not there.
#include <string>
#include <string_view>

namespace fenna {

// Width and precision above this are not a conversion but literal text.
inline constexpr int kMaxPatternField = 255;

// The first conversion of d, i, u, o, x or X (flags "-+ #0", a width, a
// precision, no length letter) takes the value; "%%" gives "%" anywhere; any
// other '%' and whatever follows it is copied literally.
std::string FormatIntPattern(std::string_view pattern, int value);

}  // namespace fenna
