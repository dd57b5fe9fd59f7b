/*
 * Converts strings between CP932 and UTF-8 one character at a time, so that a bad character spoils
 * just itself and not the rest of the string. ASCII bytes are copied straight through; other units
 * go to one of two iconv converters shared by the whole process. A refused unit becomes a
 * replacement character or, in the name form from CP932, an escape that can be turned back. The
 * public functions choose the direction and whether escapes are used.
 */
#include "platform/textcodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

#include "include/sjis.h"

namespace platform {
namespace {

// Byte 0xA0 becomes U+F7A0; U+F700 to U+F7FF is the whole range that FromUtf8 turns back.
constexpr uint32_t kEscapeBase = 0xF700;  // + byte, for bytes without a Unicode form

class Converter {
public:
    // If iconv_open fails, Convert refuses every unit, so ASCII still passes and the rest is
    // replaced or escaped.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts one whole unit; false when iconv refuses any of it.
    bool Convert(std::string_view in, std::string* out) {
        // iconv_t carries conversion state, and threads share the two converters.
        std::lock_guard<std::mutex> lock(mu_);
        if (!ok()) return false;
        // Back to the initial state, so a unit refused earlier cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return false;
        if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
        // Appended on success alone: after a refusal the callers put their own replacement in
        // *out.
        out->append(buf, size_t(dst - buf));
        return true;
    }

private:
    iconv_t cd_;
    std::mutex mu_;
};

Converter& ToUtf8() {
    // Opened on first use; C++ makes that initialisation thread-safe.
    static Converter c("UTF-8", "CP932");
    return c;
}
Converter& ToCp932() {
    static Converter c("CP932", "UTF-8");
    return c;
}

void AppendUtf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | cp >> 6));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        // Three bytes are enough, as callers pass U+FFFD or U+F700 plus a byte.
        out->push_back(char(0xE0 | cp >> 12));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Length of the UTF-8 sequence at s (1 for a stray byte) and its code point.
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t* cp) {
    uint8_t c = uint8_t(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        *cp = 0xFFFFFFFF;
        return 1;
    }
    uint32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        uint8_t t = uint8_t(s[i + k]);
        if ((t & 0xC0) != 0x80) {
            *cp = 0xFFFFFFFF;
            // Skips the first byte alone, so decoding resumes at the byte that broke the sequence
            // or before it.
            return 1;
        }
        v = v << 6 | (t & 0x3F);
    }
    *cp = v;
    return n;
}

std::string FromCp932(std::string_view in, bool escape) {
    std::string out;
    out.reserve(in.size() * 3 / 2);
    size_t i = 0;
    while (i < in.size()) {
        uint8_t c = uint8_t(in[i]);
        if (c < 0x80) {  // ASCII is itself in both encodings
            out.push_back(char(c));
            ++i;
            continue;
        }
        // A lead byte at the very end stands alone as a one-byte unit.
        size_t n = IsSjisLead(c) && i + 1 < in.size() ? 2 : 1;
        std::string_view unit = in.substr(i, n);
        if (!ToUtf8().Convert(unit, &out)) {
            if (escape) {
                for (char b : unit) AppendUtf8(kEscapeBase + uint8_t(b), &out);
            } else {
                AppendUtf8(0xFFFD, &out);
            }
        }
        i += n;
    }
    return out;
}

std::string FromUtf8(std::string_view in, bool escape) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        uint8_t c = uint8_t(in[i]);
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        uint32_t cp;
        size_t n = DecodeUtf8(in, i, &cp);
        if (escape && cp >= kEscapeBase && cp <= kEscapeBase + 0xFF) {
            out.push_back(char(cp - kEscapeBase));
        } else {
            // A non-ASCII character never becomes an ASCII byte (some tables
            // fold the yen sign into '\'), which would change a path.
            size_t before = out.size();
            if (cp == 0xFFFFFFFF || !ToCp932().Convert(in.substr(i, n), &out) ||
                (out.size() == before + 1 && uint8_t(out.back()) < 0x80)) {
                out.resize(before);
                out.push_back('?');
            }
        }
        i += n;
    }
    return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) { return FromCp932(cp932, false); }
std::string Utf8ToCp932(std::string_view utf8) { return FromUtf8(utf8, false); }
std::string Cp932ToUtf8Name(std::string_view cp932) { return FromCp932(cp932, true); }
std::string Utf8ToCp932Name(std::string_view utf8) { return FromUtf8(utf8, true); }

}  // namespace platform
