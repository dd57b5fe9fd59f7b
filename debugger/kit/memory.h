#pragma once
// The debugger tools' memory blocks: a byte block that is a member or a local
// of its owner (AddRef answers 1, Release 0, nothing is freed through them),
// the block a whole file is loaded into, a source text cut into lines in
// place, and the growing buffer a save collects its bytes in. One code for
// every tool; sizes below 1 are refused, Alloc starts from a zero-filled
// block, Resize keeps what fits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "include/imemory.h"

namespace dbgkit {

// The first byte of a two-byte character by the tools' usual rule.
inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

class CMemory : public IMemory {
public:
    virtual ~CMemory() = default;
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    bool Alloc(int32_t n) override;
    bool Resize(int32_t n) override;
    void Free() override;
    int32_t GetSize() override { return static_cast<int32_t>(bytes_.size()); }
    uint8_t* GetBuffer() override { return bytes_.empty() ? nullptr : bytes_.data(); }

    // Blocks are at most this large (a loaded file, a collected save).
    static constexpr int32_t kMaxBytes = INT32_MAX;

private:
    std::vector<uint8_t> bytes_;
};

class CMemoryFile : public CMemory {};

// One source text: the block holds the text (NUL-terminated by whoever fills
// it); BuildLines keeps a copy as loaded, then cuts the block into lines in place.
class CTextMemory final : public CMemory {
public:
    // CR LF and a bare LF each end a line; a CR alone becomes a NUL and hides
    // the rest of its line; a text ending in a line break gets one more, empty
    // line. The two-byte step never passes the block's end.
    bool BuildLines();
    const std::vector<const char*>& Lines() const { return lines_; }
    int Widest() const { return widest_; }
    std::string fileName;
    CMemory& Original() { return original_; }

private:
    std::vector<const char*> lines_;
    int widest_ = 0;
    CMemory original_;
};

// The buffer a save collects: it grows by the bytes appended and 64 KiB more
// whenever they do not fit.
class CWriteFile final : public CMemoryFile {
public:
    void Free() override;
    bool AppendString(const char* text);
    bool Append(std::string_view bytes);
    int32_t Position() const { return position_; }
    static constexpr int32_t kGrowth = 65536;

private:
    int32_t position_ = 0;
};

// Half-width columns of a NUL-terminated text: a two-byte character 2 (its
// second byte is never read past the terminator), a tab to the next multiple
// of 4, every other byte 1. `isLead` gives the tool's lead-byte rule.
int CountColumns(const char* text, bool (*isLead)(unsigned char) = &IsLeadByte);

// Reads a whole file into the block; false for a missing, unreadable or empty file.
bool LoadWholeFile(std::string_view path, CMemory& block);
// Writes the block as the whole file (put in place whole); a block without
// bytes writes an empty file.
bool WriteWholeFile(std::string_view path, CMemory& block);

}  // namespace dbgkit
