// CP932 <-> UTF-8 for window titles, boxes and typed text.
#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "win_internal.h"

namespace platform::win {
namespace {

// Converts one character at a time on failure so that a bad sequence costs only
// itself: replaced by '?' when it was to be shown, dropped when it was typed.
std::string Convert(const char* to, const char* from, const std::string& s, const char* replacement) {
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return s;
    std::string out;
    out.reserve(s.size() * 2);
    char* in = const_cast<char*>(s.data());
    size_t inLeft = s.size();
    char buf[256];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip the offending unit (one byte, or one whole
            // UTF-8 sequence) and go on.
            size_t skip = 1;
            if (std::string(from) == "UTF-8") {
                const unsigned char c = static_cast<unsigned char>(*in);
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                if (skip > inLeft) skip = inLeft;
            } else {
                const unsigned char c = static_cast<unsigned char>(*in);
                if (((c >= 0x81 && c <= 0x9F) || c >= 0xE0) && inLeft >= 2) skip = 2;
            }
            in += skip;
            inLeft -= skip;
            out += replacement;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Cp932ToUtf8(const std::string& s) { return Convert("UTF-8", "CP932", s, "?"); }
std::string Utf8ToCp932(const std::string& s) { return Convert("CP932", "UTF-8", s, ""); }

}  // namespace platform::win
