#pragma once
// The tokenizer of the parts engine's table text files: numbers, identifiers,
// quoted strings and one-character symbols, with "//" and ";" comments.
// Shift-JIS two-byte characters are stepped over whole.
#include <cstddef>
#include <string>

namespace fenna {

class TableTokenizer {
public:
    enum Kind { kError = 0, kEnd = 1, kInteger = 2, kFloat = 3, kIdentifier = 4, kString = 5, kSymbol = 6 };
    // Tokens of this many bytes or more are outside the format and refused as errors.
    static constexpr size_t kMaxToken = 16384;

    TableTokenizer(const char* data, size_t size) : data_(data), size_(size) {}
    // False at the end (kind kEnd) and on an error (kind kError).
    bool Next(std::string& text, Kind& kind);
    // Consumes the next token when it is a comma; else steps back to it.
    bool SkipComma();
    size_t Position() const { return pos_; }

private:
    unsigned char At(size_t i) const { return static_cast<unsigned char>(data_[i]); }
    // The length of the character at i: 2 for a lead byte with a byte after it, else 1.
    size_t CharLength(size_t i) const;
    // Past the next line feed; false when none comes before the end.
    bool SkipLine();

    const char* data_;
    size_t size_;
    size_t pos_ = 0;
    size_t tokenStart_ = 0;
};

inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

}  // namespace fenna
