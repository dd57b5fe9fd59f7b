#pragma once
// Where every save of the machine passes: the growing byte buffer saves are
// built and parsed in, the "GD" compressed container, and the save store
// that keeps names beginning with "<memory>" in memory for the machine's
// life and puts every other name into the save folder on disk.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "include/compress.h"
#include "vm/pages/vm_buffer.h"

namespace orvanevm {

// Writers append at the position, readers read from it. The buffer grows
// 256 KiB ahead of what is written, so it is rarely reallocated; the number
// of bytes written is the final position.
class SaveBuffer {
public:
    static constexpr uint32_t kGrowAhead = 262144;

    SaveBuffer() = default;
    ~SaveBuffer() { buffer_.Free(); }
    SaveBuffer(const SaveBuffer&) = delete;
    SaveBuffer& operator=(const SaveBuffer&) = delete;

    bool AppendBytes(const void* data, uint32_t n);
    bool AppendInt(int32_t v);
    bool AppendText(std::string_view text);  // with its NUL
    bool AppendInts(const int32_t* values, uint32_t n);  // no count
    bool ReadBytes(void* dst, uint32_t n);
    bool ReadInt(int32_t* v);
    // Succeeds only when a NUL lies before the size; the position moves past it.
    bool ReadText(std::string* text);
    // Size n, position 0; n of 0 or less empties the buffer.
    bool SetFromBytes(const void* data, int64_t n);
    // Size n (contents kept), for readers that fill the bytes themselves.
    bool Resize(uint32_t n) { return buffer_.SetLength(n); }

    const uint8_t* Data() const { return buffer_.data; }
    uint8_t* Data() { return buffer_.data; }
    uint32_t Size() const { return buffer_.size; }
    uint32_t Capacity() const { return buffer_.capacity; }
    int32_t Position() const { return position_; }
    void SetPosition(int32_t p) { position_ = p; }

private:
    bool Reserve(uint32_t n);
    VMByteBuffer buffer_;
    int32_t position_ = 0;
};

// The machine's pair of compressor objects and the container's version bytes.
struct SaveCompressors {
    uint8_t versionA = 1;
    uint8_t versionB = 1;
    IDecompressor* decompressor = nullptr;
    ICompressor* compressor = nullptr;
};

// Whole files. The write puts the file in place whole (temporary file, then
// rename), so a failed write leaves the old file as it was.
bool WriteSaveFile(std::string_view path, const uint8_t* data, uint32_t n);
bool ReadSaveFile(std::string_view path, SaveBuffer* buffer);

// "G" "D" a b, u32 unpacked size, then one zlib stream of the payload.
bool WriteGDContainer(const SaveCompressors& c, std::string_view path, const uint8_t* data, uint32_t n);
// Refuses a short file, a wrong signature or version, an unpacked size the
// stream could not hold, and a stream that does not fill it exactly.
bool ReadGDContainer(const SaveCompressors& c, std::string_view path, SaveBuffer* buffer);
// The same on bytes already in memory.
bool ParseGDContainer(const SaveCompressors& c, const uint8_t* file, uint32_t n, SaveBuffer* buffer);

// The save-file store. A folder is a path without a trailing separator; "\"
// goes between folder and name. Disk names may hold subfolders but never
// climb out of the folder.
class SaveFolder {
public:
    static constexpr std::string_view kMemoryPrefix = "<memory>";

    explicit SaveFolder(const SaveCompressors* compressors = nullptr) : compressors_(compressors) {}
    void SetCompressors(const SaveCompressors* c) { compressors_ = c; }

    static bool IsMemoryName(std::string_view name) { return name.substr(0, kMemoryPrefix.size()) == kMemoryPrefix; }
    // A disk name that stays inside the folder: no "..", no root, no drive.
    static bool IsSafeDiskName(std::string_view name);

    // The buffer's bytes up to its position.
    bool Write(std::string_view folder, std::string_view name, const SaveBuffer& buffer, bool compress);
    bool Read(std::string_view name, std::string_view folder, SaveBuffer* buffer, bool decompress);
    bool Exists(std::string_view name, std::string_view folder) const;
    bool Delete(std::string_view name, std::string_view folder);
    bool Copy(std::string_view source, std::string_view folder, std::string_view destination);

    void Clear() { memory_.clear(); }
    size_t MemoryEntryCount() const { return memory_.size(); }

private:
    static std::string Join(std::string_view folder, std::string_view name);
    const SaveCompressors* compressors_;
    std::map<std::string, std::vector<uint8_t>, std::less<>> memory_;
};

}  // namespace orvanevm
