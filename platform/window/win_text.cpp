// Text at the window's edge, through the platform's converter.
#include "platform/textcodec.h"
#include "platform/window/win_internal.h"

namespace platform::win {

std::string Cp932ToUtf8(const std::string& s) { return platform::Cp932ToUtf8(s); }

std::string Utf8ToCp932(const std::string& s) {
    // Typed characters that CP932 lacks are dropped rather than typed as '?'.
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (n > s.size() - i) n = s.size() - i;
        const std::string one = s.substr(i, n);
        const std::string conv = platform::Utf8ToCp932(one);
        if (!(conv == "?" && one != "?")) out += conv;
        i += n;
    }
    return out;
}

}  // namespace platform::win
