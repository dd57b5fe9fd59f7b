/*
 * Cuts a byte buffer into tokens, one per call of Next, with pos_ as the reading place between
 * calls. Next passes over blanks and comments, then lets the first byte choose the kind of token.
 * SkipComma is a Next that puts pos_ back when something else comes.
 */
#include "parts/table_tokenizer.h"

#include <cstring>

namespace fenna {

namespace {
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
}  // namespace

size_t TableTokenizer::CharLength(size_t i) const {
    // A lead byte that ends the text is a character of its own.
    return IsSjisLead(At(i)) && i + 1 < size_ ? 2 : 1;
}

// Leaves pos_ after the line feed, or at the end of the text when none comes.
bool TableTokenizer::SkipLine() {
    while (pos_ < size_) {
        if (At(pos_) == '\n') {
            ++pos_;
            return true;
        }
        pos_ += CharLength(pos_);
    }
    return false;
}

bool TableTokenizer::Next(std::string& text, Kind& kind) {
    text.clear();
    tokenStart_ = pos_;
    // Blanks and comments can follow each other in any order, so the search starts over after each
    // comment.
    for (;;) {
        while (pos_ < size_ && (At(pos_) < 0x21 || At(pos_) == 0x7F)) ++pos_;
        if (pos_ + 1 < size_ && At(pos_) == '/' && At(pos_ + 1) == '/') {
            // A comment on the last line ends with the text.
            if (!SkipLine()) pos_ = size_;
            continue;
        }
        // Unlike "//", this comment must end with a line feed; without one the text is an error.
        if (pos_ < size_ && At(pos_) == ';') {
            if (!SkipLine()) {
                kind = kError;
                return false;
            }
            continue;
        }
        break;
    }
    if (pos_ >= size_) {
        kind = kEnd;
        return false;
    }
    const size_t start = pos_;
    const unsigned char c = At(pos_);
    // Every token leaves through here. An overlong one puts pos_ back to its first byte, so the
    // next call meets the same error again.
    auto finish = [&](Kind k, size_t from, size_t to) {
        if (to - from >= kMaxToken) {
            kind = kError;
            pos_ = start;
            return false;
        }
        text.assign(data_ + from, to - from);
        kind = k;
        return true;
    };
    if (IsLetter(c) || IsSjisLead(c)) {
        while (pos_ < size_) {
            const unsigned char d = At(pos_);
            if (IsSjisLead(d))
                pos_ += CharLength(pos_);
            else if (IsLetter(d) || IsDigit(d))
                ++pos_;
            else
                break;
        }
        return finish(kIdentifier, start, pos_);
    }
    // A minus counts only as the first byte and a point only once: "1-2" gives "1" and "-2", and
    // "1.2.3" gives "1.2" and then an error at the second point.
    if (IsDigit(c) || c == '-') {
        ++pos_;
        bool point = false;
        while (pos_ < size_) {
            const unsigned char d = At(pos_);
            if (IsDigit(d))
                ++pos_;
            else if (d == '.' && !point)
                point = true, ++pos_;
            else
                break;
        }
        return finish(point ? kFloat : kInteger, start, pos_);
    }
    if (c == '"') {
        ++pos_;
        while (pos_ < size_ && At(pos_) != '"') pos_ += CharLength(pos_);
        if (pos_ >= size_) {
            kind = kError;
            return false;
        }
        // The text lies between the quotes. pos_ steps over the closing quote only on success,
        // since a refused string has already been wound back to its opening one.
        const bool ok = finish(kString, start + 1, pos_);
        if (ok) ++pos_;
        return ok;
    }
    // strchr also finds the zero that closes its list, hence the test of c.
    if (std::strchr("()*+,/=[]{}", c) && c != 0) {
        ++pos_;
        return finish(kSymbol, start, pos_);
    }
    kind = kError;
    return false;
}

// The end and an error also count as no comma, and pos_ goes back for them too, so the caller's
// own Next reports them.
bool TableTokenizer::SkipComma() {
    std::string text;
    Kind kind;
    const size_t before = pos_;
    if (Next(text, kind) && kind == kSymbol && text == ",") return true;
    pos_ = before;
    tokenStart_ = before;
    return false;
}

}  // namespace fenna
