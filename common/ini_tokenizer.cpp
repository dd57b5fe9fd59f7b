/*
 * Splits INI text held in memory into tokens and reads integers from token text. Next first skips
 * separators and comments, then lets the first byte choose the token's kind, and moves p_ past
 * what it took. The bytes are not copied, so they must outlive the tokenizer.
 */
#include "common/ini_tokenizer.h"

#include "include/sjis.h"

namespace {
bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// Covers every control byte, zero included, so line breaks carry no meaning between tokens.
bool IsSeparator(uint8_t c) { return c <= 0x20 || c == 0x7F; }
}  // namespace

IniTokenResult IniTokenizer::Next(std::string* text, IniTokenKind* kind) {
    for (;;) {
        while (p_ < end_ && IsSeparator(*p_)) ++p_;
        if (p_ >= end_) return IniTokenResult::End;
        if (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/') {
            while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
            // Back to the top, since more blanks or another comment may follow.
            continue;
        }
        if (*p_ == ';') {
            while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
            continue;
        }
        break;
    }
    const uint8_t* s = p_;
    uint8_t c = *p_;
    if (IsLetter(c)) {
        while (p_ < end_ && (IsLetter(*p_) || IsDigit(*p_))) ++p_;
        *kind = IniTokenKind::Identifier;
    } else if (IsDigit(c) || (c == '-' && p_ + 1 < end_ && IsDigit(p_[1]))) {
        // Takes the leading digit or minus. Only one dot is accepted: "1.2.3" yields "1.2", and
        // the next call fails at ".3".
        ++p_;
        bool dot = false;
        while (p_ < end_ && (IsDigit(*p_) || (*p_ == '.' && !dot))) {
            if (*p_ == '.') dot = true;
            ++p_;
        }
        *kind = IniTokenKind::Number;
    } else if (c == '"') {
        ++p_;
        // The scan steps over double-byte characters whole, so a second byte equal to a quote does
        // not close the string.
        const uint8_t* body = p_;
        while (p_ < end_ && *p_ != '"') p_ += IsSjisLead(*p_) && p_ + 1 < end_ ? 2 : 1;
        if (p_ >= end_) return IniTokenResult::Error;
        // The limit counts the body without its quotes.
        if (size_t(p_ - body) > kMaxTokenBytes) return IniTokenResult::Error;
        text->assign(reinterpret_cast<const char*>(body), size_t(p_ - body));
        ++p_;
        *kind = IniTokenKind::String;
        return IniTokenResult::Token;
    } else if (c == ',' || c == '=' || c == '[' || c == ']' || c == '{' || c == '}' || c == '-') {
        ++p_;
        *kind = IniTokenKind::Punct;
    } else {
        return IniTokenResult::Error;
    }
    if (size_t(p_ - s) > kMaxTokenBytes) return IniTokenResult::Error;
    text->assign(reinterpret_cast<const char*>(s), size_t(p_ - s));
    return IniTokenResult::Token;
}

bool IniScanInt(const std::string& text, int32_t* out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    if (i >= text.size() || !IsDigit(uint8_t(text[i]))) return false;
    int64_t v = 0;
    while (i < text.size() && IsDigit(uint8_t(text[i]))) {
        // Stops growing once v exceeds 2^31, which already saturates, so long digit runs cannot
        // overflow 64 bits.
        if (v <= int64_t(0x80000000LL)) v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (neg) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    *out = int32_t(v);
    return true;
}
