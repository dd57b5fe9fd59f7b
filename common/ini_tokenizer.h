#pragma once
// Tokens of the game's start-up INI files (also read by the updater).
#include <cstddef>
#include <cstdint>
#include <string>

enum class IniTokenKind { Identifier, Number, String, Punct };
enum class IniTokenResult { Token, End, Error };

class IniTokenizer {
public:
    static constexpr size_t kMaxTokenBytes = 16383;

    IniTokenizer(const uint8_t* data, size_t size) : p_(data), begin_(data), end_(data + size) {}

    // The next token: its text (a string without its quotes) and kind. End when no
    // token is left; Error at a byte that cannot start a token, an unclosed string,
    // a ';' comment that reaches the end of the file, or a token above the limit.
    IniTokenResult Next(std::string* text, IniTokenKind* kind);

    size_t Position() const { return size_t(p_ - begin_); }
    void SetPosition(size_t pos) { p_ = begin_ + pos; }

private:
    const uint8_t* p_;
    const uint8_t* begin_;
    const uint8_t* end_;
};

// A decimal %d-style scan of a token's text (leading digits, so "12.5" gives 12),
// saturating at the int32 range. False when no number can be read.
bool IniScanInt(const std::string& text, int32_t* out);
