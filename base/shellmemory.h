#pragma once
// The shell's byte blocks. CMemory and its family live on the stack
// or inside their owner (no reference count) and refuse a size below 1;
// CIMemory is reference counted and accepts 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "include/byteblock.h"
#include "include/imemory.h"

namespace base {

class CMemory : public IMemory {
public:
    CMemory() = default;
    CMemory(const CMemory&) = delete;
    CMemory& operator=(const CMemory&) = delete;
    virtual ~CMemory() = default;

    int AddRef() override { return 1; }
    int Release() override { return 0; }
    bool Alloc(int32_t size) override;   // n zero bytes; false below 1, content kept
    bool Resize(int32_t size) override;  // keeps the head, zero-fills the rest; false below 1
    void Free() override;
    int32_t GetSize() override { return size_; }
    uint8_t* GetBuffer() override { return size_ ? bytes_.data() : nullptr; }

protected:
    std::vector<uint8_t> bytes_;
    int32_t size_ = 0;
};

// A block filled from or written to a whole file.
class CMemoryFile : public CMemory {};

// A whole file with a read cursor: the settings files' reading side.
class CReadFile : public CMemoryFile {
public:
    // ReadFileToMemory, then the cursor at the start.
    bool Load(std::string_view path);
    void Rewind() { cursor_ = 0; }
    size_t Remaining() const { return size_t(size_) - cursor_; }

    bool ReadString(std::string* out);  // false when no zero byte lies before the end
    bool ReadInt(int32_t* out);
    bool ReadBool(bool* out);  // an int32, non-zero = true
    bool ReadByte(uint8_t* out);

    bool Alloc(int32_t size) override;
    bool Resize(int32_t size) override;
    void Free() override;

private:
    size_t cursor_ = 0;
};

// A block written field by field, then saved whole: the settings files' writing side.
class CWriteFile : public CMemoryFile {
public:
    bool WriteString(std::string_view text);  // with its zero byte
    bool WriteInt(int32_t v);                 // little-endian
    bool WriteBool(bool v) { return WriteInt(v ? 1 : 0); }
    bool WriteByte(uint8_t v);
    // Cuts the block to what was written and writes it; false (and no file)
    // when nothing was written.
    bool Save(std::string_view path);
    int32_t GetPosition() const { return position_; }

    void Free() override;

private:
    int32_t position_ = 0;
};

// Counted, accepting size 0; Alloc gives zero bytes.
class CIMemory final : public ByteBlock {
public:
    static CIMemory* Create() { return new CIMemory; }  // one reference for the caller

private:
    CIMemory() noexcept : ByteBlock({.minimumSize = 0, .allocKeepsBytes = false}) {}
};

}  // namespace base
