#pragma once
// The installation's list of installed files, InstallInfo\InstallFiles.ini:
//   #InstallerSetupFileVersion = 1
//   #InstallFileList {
//   "CommonFiles\a.dat", 120, 0x1234abcd
//   }
// with "//" and ";" comments to the end of the line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "updater/update_package.h"

namespace updater {

enum class TokenKind { Error = 0, End = 1, Integer = 2, Hex = 3, Real = 4, Identifier = 5, String = 6, Punct = 7 };

class ListTokenizer {
public:
    // A token holds at most this many bytes; a longer one is an error.
    static constexpr size_t kMaxToken = 16383;

    explicit ListTokenizer(std::string_view text) : text_(text) {}

    // False with End at the end of the text, with Error on a byte that starts nothing.
    bool NextToken(std::string* text, TokenKind* kind);
    bool ReadString(std::string* text);
    bool ReadIdentifier(std::string* text);
    bool ReadInt(int32_t* value);
    bool ReadHex(uint32_t* value);
    // True when the next token's text is the literal; otherwise the cursor
    // goes back to where that token began. The readers above always consume.
    bool Expect(std::string_view literal);

private:
    bool Lex(std::string* text, TokenKind* kind);
    void SkipBlank();
    // Moves past the next line feed, Shift-JIS pairs as units; false at the end.
    bool SkipLine();
    size_t Unit(size_t i) const;

    std::string_view text_;
    size_t pos_ = 0;
    size_t start_ = 0;
};

// Bigger lists are refused before they are read in.
inline constexpr uint64_t kMaxInstallListSize = 64ull << 20;

bool ReadInstallFileList(std::string_view path, std::vector<UpdateFileEntry>* list);
bool ParseInstallFileList(std::string_view text, std::vector<UpdateFileEntry>* list);
// Replaces the record of that exact path, or appends one and sorts the list by
// path bytes, then size, then CRC.
void SetInstallFileEntry(std::vector<UpdateFileEntry>* list, std::string_view path, uint32_t size, uint32_t crc);
std::string FormatInstallFileList(const std::vector<UpdateFileEntry>& list);
// Written whole: a temporary file beside it, flushed, renamed over it.
bool WriteInstallFileList(std::string_view path, const std::vector<UpdateFileEntry>& list);

}  // namespace updater
