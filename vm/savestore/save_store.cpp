/*
 * Builds save bytes in a growing buffer, packs them into a container and stores them by name.
 * SaveFolder sends memory names to its map and checks other names before joining them to the
 * folder. A compressed disk write runs through WriteGDContainer into WriteSaveFile, and the read
 * retraces it through ReadSaveFile and ParseGDContainer. Writes take the bytes up to the buffer's
 * position while successful reads leave the position at 0, so a buffer just read must be moved to
 * its end before it is written again.
 */
#include "vm/savestore/save_store.h"

#include <cstring>

#include "base/fileutil.h"
#include "base/pathutil.h"
#include "include/sjis.h"
#include "common/zlib_util.h"
#include "include/bytereader.h"

namespace orvanevm {

// ---------------------------------------------------------------- SaveBuffer

bool SaveBuffer::Reserve(uint32_t n) {
    // The sum is made in 64 bits so that a large n cannot wrap round and pass the size check.
    const uint64_t end = uint64_t(uint32_t(position_ < 0 ? 0 : position_)) + n;
    if (buffer_.size >= end) return true;
    // Growth counts from the present size, not from the position: a first append of 1 byte gives 0
    // + 1 + 262144 = 262145. Size() is therefore larger than what was written.
    return buffer_.SetLength(uint64_t(buffer_.size) + n + kGrowAhead);
}

bool SaveBuffer::AppendBytes(const void* data, uint32_t n) {
    if (position_ < 0 || !Reserve(n)) return false;
    if (n) std::memcpy(buffer_.data + position_, data, n);
    position_ += int32_t(n);
    return true;
}

bool SaveBuffer::AppendInt(int32_t v) {
    // Lowest byte first, the order ReadInt expects: -2 is stored as FE FF FF FF.
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return AppendBytes(b, 4);
}

bool SaveBuffer::AppendText(std::string_view text) {
    if (!AppendBytes(text.data(), uint32_t(text.size()))) return false;
    const uint8_t zero = 0;
    return AppendBytes(&zero, 1);
}

bool SaveBuffer::AppendInts(const int32_t* values, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k)
        if (!AppendInt(values[k])) return false;
    return true;
}

bool SaveBuffer::ReadBytes(void* dst, uint32_t n) {
    // A read that would pass the size fails before anything is copied, leaving both the position
    // and the destination as they were.
    if (position_ < 0 || uint64_t(uint32_t(position_)) + n > buffer_.size) return false;
    if (n) std::memcpy(dst, buffer_.data + position_, n);
    position_ += int32_t(n);
    return true;
}

bool SaveBuffer::ReadInt(int32_t* v) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    *v = int32_t(LoadLE32(b));
    return true;
}

bool SaveBuffer::ReadText(std::string* text) {
    // Refusing a position at the size or beyond keeps the subtraction below from wrapping and
    // gives memchr at least one byte to search.
    if (position_ < 0 || uint32_t(position_) >= buffer_.size) return false;
    const char* start = reinterpret_cast<const char*>(buffer_.data) + position_;
    const size_t room = buffer_.size - uint32_t(position_);
    const void* nul = std::memchr(start, 0, room);
    if (!nul) return false;
    const size_t len = static_cast<const char*>(nul) - start;
    text->assign(start, len);
    position_ += int32_t(len + 1);
    return true;
}

bool SaveBuffer::SetFromBytes(const void* data, int64_t n) {
    position_ = 0;
    if (n <= 0) return buffer_.SetLength(0);
    if (!buffer_.SetLength(uint64_t(n))) return false;
    std::memcpy(buffer_.data, data, size_t(n));
    return true;
}

// ---------------------------------------------------------------- whole files

bool WriteSaveFile(std::string_view path, const uint8_t* data, uint32_t n) {
    base::CFileWriter w;
    if (!w.Open(path)) return false;
    // A failed write drops the unfinished file. Otherwise success is known only from Close, so its
    // result is the function's.
    if (n && !w.Write(data, n)) {
        w.Discard();
        return false;
    }
    return w.Close();
}

bool ReadSaveFile(std::string_view path, SaveBuffer* buffer) {
    base::CFileReader r;
    if (!r.Open(path)) return false;
    const uint32_t n = r.GetSize();
    // Resize does not touch the position, so a reused buffer has to be rewound here.
    buffer->SetPosition(0);
    if (!buffer->Resize(n)) return false;
    if (n && !r.Read(buffer->Data(), n)) return false;
    return true;
}

// ---------------------------------------------------------------- GD container

bool WriteGDContainer(const SaveCompressors& c, std::string_view path, const uint8_t* data, uint32_t n) {
    // Compress takes a signed 32-bit length, hence the upper limit on n.
    if (!c.compressor || n > uint32_t(INT32_MAX)) return false;
    IMemory* packed = c.compressor->Compress(data, int32_t(n));
    if (!packed) return false;
    std::vector<uint8_t> file(8);
    file[0] = 'G';
    file[1] = 'D';
    file[2] = c.versionA;
    file[3] = c.versionB;
    // The unpacked size goes lowest byte first: 300 is stored as 2C 01 00 00.
    for (int k = 0; k < 4; ++k) file[4 + k] = uint8_t(n >> (8 * k));
    const int32_t size = packed->GetSize();
    // The packed bytes belong to the IMemory object and must be copied out before Release.
    if (size > 0) file.insert(file.end(), packed->GetBuffer(), packed->GetBuffer() + size);
    packed->Release();
    return WriteSaveFile(path, file.data(), uint32_t(file.size()));
}

bool ParseGDContainer(const SaveCompressors& c, const uint8_t* file, uint32_t n, SaveBuffer* buffer) {
    if (n < 8) return false;
    if (file[0] != 'G' || file[1] != 'D' || file[2] != c.versionA || file[3] != c.versionB) return false;
    if (!c.decompressor) return false;
    const uint32_t unpacked = LoadLE32(&file[4]);
    // The stated size sizes the buffer: it must be one the stream can hold,
    // and the stream must fill it, or the parser would read stale bytes.
    if (unpacked > uint32_t(INT32_MAX) || !UnpackedSizePlausible(unpacked, n - 8)) return false;
    buffer->SetPosition(0);
    if (!buffer->Resize(unpacked)) return false;
    if (unpacked == 0) return true;
    // On failure the buffer has already been resized and may be partly filled, so callers must not
    // use its contents after false.
    return InflateExact(buffer->Data(), unpacked, file + 8, n - 8);
}

bool ReadGDContainer(const SaveCompressors& c, std::string_view path, SaveBuffer* buffer) {
    SaveBuffer raw;
    if (!ReadSaveFile(path, &raw)) return false;
    return ParseGDContainer(c, raw.Data(), raw.Size(), buffer);
}

// ---------------------------------------------------------------- SaveFolder

bool SaveFolder::IsSafeDiskName(std::string_view name) { return base::StaysInsideFolder(name); }

std::string SaveFolder::Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // A folder given with its separator gets no second one (a 0x5C trail
    // byte of the last character is no separator).
    bool endsWithSeparator = false;
    // The walk steps over both bytes of a double-byte character, so the flag reflects the last
    // whole character. For a folder ending in 83 5C, the flag is set false at 83 and 5C is
    // skipped, so a separator is still added.
    for (size_t k = 0; k < folder.size(); ++k) {
        endsWithSeparator = folder[k] == '\\';
        if (IsSjisLead(static_cast<unsigned char>(folder[k])) && k + 1 < folder.size()) ++k;
    }
    if (!folder.empty() && !endsWithSeparator) path += '\\';
    path += name;
    return path;
}

bool SaveFolder::Write(std::string_view folder, std::string_view name, const SaveBuffer& buffer, bool compress) {
    // The size includes the room grown ahead, so the position is the only count of bytes really
    // written.
    const uint32_t n = buffer.Position() > 0 ? uint32_t(buffer.Position()) : 0;
    if (IsMemoryName(name)) {
        // An existing entry of the same name is replaced. The compress flag plays no part here, as
        // memory entries are kept plain.
        auto& entry = memory_[std::string(name)];
        entry.assign(buffer.Data(), buffer.Data() + (n && buffer.Data() ? n : 0));
        return true;
    }
    if (!IsSafeDiskName(name)) return false;
    const std::string path = Join(folder, name);
    if (compress) return compressors_ && WriteGDContainer(*compressors_, path, buffer.Data(), n);
    return WriteSaveFile(path, buffer.Data(), n);
}

bool SaveFolder::Read(std::string_view name, std::string_view folder, SaveBuffer* buffer, bool decompress) {
    if (IsMemoryName(name)) {
        auto it = memory_.find(name);
        if (it == memory_.end()) return false;
        return buffer->SetFromBytes(it->second.data(), int64_t(it->second.size()));
    }
    if (!IsSafeDiskName(name)) return false;
    const std::string path = Join(folder, name);
    if (decompress) {
        if (!compressors_ || !ReadGDContainer(*compressors_, path, buffer)) return false;
        buffer->SetPosition(0);
        // A container with an empty payload counts as no save, though the uncompressed path below
        // accepts an empty file.
        return buffer->Size() > 0;
    }
    return ReadSaveFile(path, buffer);
}

bool SaveFolder::Exists(std::string_view name, std::string_view folder) const {
    if (IsMemoryName(name)) return memory_.find(name) != memory_.end();
    if (!IsSafeDiskName(name)) return false;
    return base::IsFileExist(Join(folder, name));
}

bool SaveFolder::Delete(std::string_view name, std::string_view folder) {
    if (IsMemoryName(name)) {
        auto it = memory_.find(name);
        if (it != memory_.end()) memory_.erase(it);
        return true;
    }
    if (!IsSafeDiskName(name)) return false;
    const std::string path = Join(folder, name);
    // The aim is that the file is gone, so a missing one is success. False means a refused name or
    // a failed deletion.
    if (!base::IsFileExist(path)) return true;
    return base::DeleteFileAt(path);
}

bool SaveFolder::Copy(std::string_view source, std::string_view folder, std::string_view destination) {
    const bool fromMemory = IsMemoryName(source);
    const bool toMemory = IsMemoryName(destination);
    SaveBuffer bytes;
    // Unpacking is needed only from disk to memory, and packing only from memory to disk. Between
    // two disk names the file's bytes are copied as they stand, still packed.
    if (!Read(source, folder, &bytes, !fromMemory && toMemory)) return false;
    // Read leaves the position at 0 and Write stores only up to it, so without this step each copy
    // would be empty.
    bytes.SetPosition(int32_t(bytes.Size()));
    return Write(folder, destination, bytes, fromMemory && !toMemory);
}

}  // namespace orvanevm
