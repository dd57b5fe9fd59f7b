/*
 * Turns script values into text and back, working on Shift-JIS bytes and keeping nothing between
 * calls but a scratch buffer for each thread. ApplyFirstConversion walks a format and offers its
 * conversions to ConvertArgument until one is filled. ConvertArgument parses what stands before
 * the letter into a ConversionSpec and picks a rule by the argument's kind; FormatOne rebuilds a C
 * format from that spec, prints into the buffer and lets Bounded cut the result. A refused
 * conversion stays in the output as written and the walk goes on behind its '%'. ToFullWidth
 * serves the 'D' and 'F' letters, and TextToInt reads full-width digits back.
 */
#include "vm/strings/string_format.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "include/sjis.h"

namespace orvanevm {

namespace {

bool IsAsciiLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// What stood between '%' and the letter, taken apart. Anything beyond
// flags, a width and a precision makes it unusable: the format is the
// script's, and the C formatter would read arguments that are not there.
struct ConversionSpec {
    // Stays false until ParseSpec has used up the whole text, so a default spec is refused by the
    // rules that check it.
    bool valid = false;
    bool minus = false, plus = false, blank = false, hash = false, zero = false;
    // -1 means that none was written, which is not the same as 0: "%.0f" passes a precision of 0
    // on, "%f" passes none.
    int32_t width = -1;
    int32_t precision = -1;
};

// Starts at *k and leaves it on the first byte that is no digit, so a long number is used up whole
// even after its value has reached the ceiling of 16383. Clamping at each digit also keeps n from
// overflowing. Without a digit the result is 0.
int32_t ReadBoundedNumber(std::string_view s, size_t* k) {
    int64_t n = 0;
    while (*k < s.size() && IsDigit(static_cast<uint8_t>(s[*k]))) {
        n = n * 10 + (s[*k] - '0');
        if (n > static_cast<int64_t>(kConversionLimit) - 1) n = static_cast<int64_t>(kConversionLimit) - 1;
        ++*k;
    }
    return static_cast<int32_t>(n);
}

ConversionSpec ParseSpec(std::string_view s) {
    ConversionSpec spec;
    size_t k = 0;
    for (; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '-') spec.minus = true;
        else if (c == '+') spec.plus = true;
        else if (c == ' ') spec.blank = true;
        else if (c == '#') spec.hash = true;
        else if (c == '0') spec.zero = true;
        else break;
    }
    // Leading zeros are already gone as the zero flag, so "05" gives zero = true and a width of 5.
    if (k < s.size() && IsDigit(static_cast<uint8_t>(s[k]))) spec.width = ReadBoundedNumber(s, &k);
    // A point without digits after it means precision 0, as in C.
    if (k < s.size() && s[k] == '.') {
        ++k;
        spec.precision = ReadBoundedNumber(s, &k);
    }
    // Any byte left over spoils the spec: in "5-" the width ends at the '-', k is 1 of 2, and the
    // conversion is refused.
    spec.valid = k == s.size();
    return spec;
}

// A single conversion for snprintf, built from the parsed parts only. Flags
// the C library leaves undefined for the letter are dropped.
std::string BuildConversion(const ConversionSpec& spec, char letter) {
    const bool isSigned = letter == 'd' || letter == 'f';
    const bool isNumber = letter != 's';
    std::string f = "%";
    if (spec.minus) f += '-';
    if (spec.plus && isSigned) f += '+';
    if (spec.blank && isSigned) f += ' ';
    if (spec.hash && (letter == 'x' || letter == 'X' || letter == 'f')) f += '#';
    if (spec.zero && isNumber) f += '0';
    if (spec.width >= 0) f += std::to_string(spec.width);
    if (spec.precision >= 0) {
        f += '.';
        f += std::to_string(spec.precision);
    }
    f += letter;
    return f;
}

// The formatted text as a C string: up to its first NUL, cut at the
// conversion limit on a whole character.
std::string Bounded(const char* buffer, int n) {
    if (n < 0) return {};
    size_t len = ::strnlen(buffer, kConversionLimit - 1);
    // n is the length the whole text would have had, so a larger n than len means the buffer cut
    // it. The walk goes from the start because a byte alone does not tell whether it is the first
    // or second of a character. It stops before a character whose second byte was lost.
    if (static_cast<size_t>(n) > len) {
        size_t k = 0;
        while (k < len) {
            const size_t step = IsSjisLead(buffer[k]) ? 2 : 1;
            if (k + step > len) break;
            k += step;
        }
        len = k;
    }
    return std::string(buffer, len);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// T must be what the C formatter reads for the letter: int32_t for 'd', unsigned for 'x' and 'X',
// double for 'f', a C string for 's'. The format is built at run time, so the compiler cannot
// check this pairing.
template <typename T>
std::string FormatOne(const ConversionSpec& spec, char letter, T value) {
    const std::string conversion = BuildConversion(spec, letter);
    // Kept off the stack because of its 16 KB; Bounded copies the text out before the thread's
    // next call overwrites it.
    static thread_local char buffer[kConversionLimit];
    const int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), value);
    return Bounded(buffer, n);
}
#pragma GCC diagnostic pop

// Bytes written for a character code: one below 256, else low byte first;
// as a C string, so a zero byte ends it.
std::string CodeText(int32_t v) {
    char bytes[3] = {};
    // Negative codes come here too and leave their low byte. On the other branch 0x4F82 gives the
    // bytes 0x82 0x4F, while 0x4100 gives an empty text because its low byte is zero.
    if (v <= 255) {
        bytes[0] = static_cast<char>(v);
    } else {
        bytes[0] = static_cast<char>(v);
        bytes[1] = static_cast<char>(v >> 8);
    }
    return std::string(bytes, ::strnlen(bytes, 2));
}

// The text a rule writes for the conversion at `letter`, or false when the
// argument's kind has no rule for it.
bool ConvertArgument(std::string_view specText, char letter, const FormatArgument& arg, std::string* out) {
    const ConversionSpec spec = ParseSpec(specText);
    switch (arg.kind) {
        case FormatArgument::kInt:
            switch (letter) {
                // This rule and 'c' do not look at the spec, so "%5b" with 1 is "true" without
                // padding.
                case 'b': *out = arg.i != 0 ? "true" : "false"; return true;
                case 'c': *out = CodeText(arg.i); return true;
                case 'd': if (!spec.valid) return false; *out = FormatOne(spec, 'd', arg.i); return true;
                // Padding comes before widening, so the width counts characters: 42 with "%5D"
                // becomes three blanks and two digits, ten bytes in all.
                case 'D': if (!spec.valid) return false; *out = ToFullWidth(FormatOne(spec, 'd', arg.i)); return true;
                case 'x':
                case 'X':
                    if (!spec.valid) return false;
                    *out = FormatOne(spec, letter, static_cast<unsigned>(arg.i));
                    return true;
                default: return false;
            }
        case FormatArgument::kFloat:
            if (!spec.valid || (letter != 'f' && letter != 'F')) return false;
            *out = FormatOne(spec, 'f', static_cast<double>(arg.f));
            if (letter == 'F') *out = ToFullWidth(*out);
            return true;
        case FormatArgument::kString: {
            if (!spec.valid || letter != 's') return false;
            // A string_view need not end in a NUL, which "%s" relies on, hence the copy. Width and
            // precision count bytes here.
            const std::string text(arg.s);
            *out = FormatOne(spec, 's', text.c_str());
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ApplyFirstConversion(std::string_view format, const FormatArgument& arg) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t k = 0;
    const size_t n = format.size();
    while (k < n) {
        const uint8_t c = static_cast<uint8_t>(format[k]);
        // The pair is copied unread, so a '%' directly after a lead byte starts no conversion.
        if (IsSjisLead(c)) {
            out += format[k++];
            if (k < n) out += format[k++];
            continue;
        }
        if (c != '%' || k + 1 >= n) {
            out += format[k++];
            continue;
        }
        if (format[k + 1] == '%') {
            out += '%';
            k += 2;
            continue;
        }
        // Width from the argument: "%*..." or "%x*...".
        if (arg.kind == FormatArgument::kInt) {
            // The result is still a conversion, left for a later call: 3 turns "%*d" into "%3d",
            // and 5 turns "%0*d" into "%05d".
            size_t star = std::string_view::npos;
            if (format[k + 1] == '*') star = k + 1;
            else if (k + 2 < n && format[k + 2] == '*') star = k + 2;
            if (star != std::string_view::npos) {
                out.append(format.substr(k, star - k));
                out += IntToText(arg.i);
                out.append(format.substr(star + 1));
                return out;
            }
        }
        // A lead byte ends the search as well, since the second byte of a character can have the
        // value of an ASCII letter.
        size_t e = k + 1;
        while (e < n && !IsAsciiLetter(static_cast<uint8_t>(format[e])) && !IsSjisLead(format[e])) ++e;
        std::string text;
        if (e < n && IsAsciiLetter(static_cast<uint8_t>(format[e])) &&
            ConvertArgument(format.substr(k + 1, e - k - 1), format[e], arg, &text)) {
            out += text;
            out.append(format.substr(e + 1));
            return out;
        }
        // Only the '%' is passed over and the rest is looked at again: in "%5%d" the spec "5%" is
        // refused, then "%d" takes 7 and the result is "%57".
        out += '%';
        ++k;
    }
    return out;
}

std::string ToFullWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t k = 0; k < text.size(); ++k) {
        const uint8_t c = static_cast<uint8_t>(text[k]);
        if (IsSjisLead(c)) {
            out += text[k];
            if (k + 1 < text.size()) out += text[++k];
        } else if (c == ' ') {
            out += "\x81\x40";
        } else if (c == '-') {
            out += "\x81\x7C";
        } else if (c == '.') {
            out += "\x81\x44";
        } else if (IsDigit(c)) {
            out += '\x82';
            // '7' gives 0x4F + 7 = 0x56, so the pair is 0x82 0x56.
            out += static_cast<char>(0x4F + (c - '0'));
        } else {
            out += text[k];
        }
    }
    return out;
}

std::string IntToText(int32_t a) { return std::to_string(a); }

std::string FloatToText(float x, int32_t k) {
    char buffer[kFloatTextLimit + 1];
    const double v = x;
    int n;
    if (k == -1) {
        n = std::snprintf(buffer, sizeof buffer, "%f", v);
    } else {
        // More decimals than the text can hold change nothing but its length.
        const int decimals = k < 0 ? 0 : (k > static_cast<int>(kFloatTextLimit) ? static_cast<int>(kFloatTextLimit) : k);
        n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    }
    if (n < 0) return {};
    // A text too long for the buffer loses its last decimals: 3.0e38 with 250 decimals needs 39 +
    // 1 + 250 = 290 bytes and keeps 255.
    return std::string(buffer, ::strnlen(buffer, kFloatTextLimit));
}

int32_t TextToInt(std::string_view text) {
    // Full-width digits first, walking whole characters so that a trail byte is never taken for one.
    std::string t;
    t.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        const uint8_t c = static_cast<uint8_t>(text[k]);
        if (c == 0) break;
        if (IsSjisLead(c) && k + 1 < text.size()) {
            const uint8_t d = static_cast<uint8_t>(text[k + 1]);
            if (c == 0x82 && d >= 0x4F && d <= 0x58) t += static_cast<char>('0' + (d - 0x4F));
            else t.append(text.substr(k, 2));
            ++k;
            continue;
        }
        t += static_cast<char>(c);
    }
    size_t k = 0;
    while (k < t.size() && (t[k] == ' ' || (t[k] >= '\t' && t[k] <= '\r'))) ++k;
    bool negative = false;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
    if (k >= t.size() || !IsDigit(static_cast<uint8_t>(t[k]))) return 0;
    int64_t v = 0;
    // 2147483648 is the magnitude of the smallest int32_t, so negating it below still fits, while
    // a positive value at the cap is brought down to the maximum. Holding v here at each digit
    // keeps the int64_t from overflowing on long input.
    const int64_t cap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; k < t.size() && IsDigit(static_cast<uint8_t>(t[k])); ++k) {
        v = v * 10 + (t[k] - '0');
        if (v > cap) v = cap;
    }
    if (negative) return static_cast<int32_t>(-v);
    return v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
}

}  // namespace orvanevm
