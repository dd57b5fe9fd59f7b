/*
 * Holds zero-filled byte blocks in a vector and reads or writes settings records on top of them.
 * The reading side moves a cursor through a loaded block, and the writing side grows its block
 * ahead of a write position. Both depend on the cursor or position staying within size_. A record
 * carries no field types, so it must be read in the order it was written.
 */
#include "base/shellmemory.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "base/fileutil.h"
#include "include/bytereader.h"

namespace base {

namespace {

// Vectors throw on exhaustion; a block answers false instead.
bool SizeVector(std::vector<uint8_t>* v, int32_t size, bool keep) {
    try {
        if (keep) {
            v->resize(size_t(size), 0);
        } else {
            // Built aside and swapped in only when it exists, so a failed allocation leaves the
            // old bytes untouched.
            std::vector<uint8_t> fresh(size_t(size), 0);
            v->swap(fresh);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

bool CMemory::Alloc(int32_t size) {
    // size_ changes only after the vector has its new length, so a refused call leaves both as
    // they were.
    if (size < 1 || !SizeVector(&bytes_, size, false)) return false;
    size_ = size;
    return true;
}

bool CMemory::Resize(int32_t size) {
    if (size < 1) return false;
    if (size_ == 0) bytes_.clear();
    if (!SizeVector(&bytes_, size, true)) return false;
    size_ = size;
    return true;
}

void CMemory::Free() {
    std::vector<uint8_t>().swap(bytes_);
    size_ = 0;
}

bool CReadFile::Load(std::string_view path) {
    bool ok = ReadFileToMemory(path, this);
    cursor_ = 0;
    return ok;
}

bool CReadFile::Alloc(int32_t size) {
    cursor_ = 0;
    return CMemoryFile::Alloc(size);
}

bool CReadFile::Resize(int32_t size) {
    bool ok = CMemoryFile::Resize(size);
    // Remaining() subtracts unsigned values; a cursor left beyond a shrunken block would make it
    // wrap to a huge count.
    if (cursor_ > size_t(size_)) cursor_ = size_t(size_);
    return ok;
}

void CReadFile::Free() {
    CMemoryFile::Free();
    cursor_ = 0;
}

bool CReadFile::ReadString(std::string* out) {
    const uint8_t* base = GetBuffer();
    if (!base) return false;
    // The search stops at the end of the block. With "WST" and a zero byte at cursor 0, end is 3
    // and the cursor moves to 4, past the zero. On failure neither the cursor nor *out changes.
    const void* z = std::memchr(base + cursor_, 0, Remaining());
    if (!z) return false;
    size_t end = size_t(static_cast<const uint8_t*>(z) - base);
    out->assign(reinterpret_cast<const char*>(base + cursor_), end - cursor_);
    cursor_ = end + 1;
    return true;
}

bool CReadFile::ReadInt(int32_t* out) {
    // A short rest leaves the cursor in place, so the remaining one to three bytes can still be
    // read with ReadByte.
    if (Remaining() < 4) return false;
    *out = int32_t(LoadLE32(GetBuffer() + cursor_));
    cursor_ += 4;
    return true;
}

bool CReadFile::ReadBool(bool* out) {
    int32_t v;
    if (!ReadInt(&v)) return false;
    *out = v != 0;
    return true;
}

bool CReadFile::ReadByte(uint8_t* out) {
    if (Remaining() < 1) return false;
    *out = GetBuffer()[cursor_++];
    return true;
}

bool CWriteFile::WriteInt(int32_t v) {
    // Grows even when the four bytes would fit exactly: at position 2044 of 2048 the block becomes
    // 4096. The INT32_MAX test comes first so that size_ + 2048 cannot overflow.
    if (size_ <= position_ + 4 && (size_ > INT32_MAX - 2048 || !Resize(size_ + 2048))) return false;
    uint32_t u = uint32_t(v);
    uint8_t* p = bytes_.data() + position_;
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
    position_ += 4;
    return true;
}

bool CWriteFile::WriteByte(uint8_t v) {
    if (size_ <= position_ + 1 && (size_ > INT32_MAX - 2048 || !Resize(size_ + 2048))) return false;
    bytes_[size_t(position_)] = v;
    position_ += 1;
    return true;
}

bool CWriteFile::WriteString(std::string_view text) {
    int64_t need = int64_t(text.size()) + 1;
    // Summed in 64 bits, so the int32_t casts below cannot lose anything. On an empty block 3000
    // characters need 3001 bytes and the block becomes 5049.
    if (need + 2048 + int64_t(size_) > INT32_MAX) return false;
    if (int64_t(size_) < int64_t(position_) + need && !Resize(int32_t(size_ + need + 2048))) return false;
    if (!text.empty()) std::memcpy(bytes_.data() + position_, text.data(), text.size());
    bytes_[size_t(position_) + text.size()] = 0;
    position_ += int32_t(need);
    return true;
}

bool CWriteFile::Save(std::string_view path) {
    // Drops the spare bytes beyond the position. Resize refuses 0, which is how an empty record
    // ends without a file.
    if (!Resize(position_)) return false;
    return WriteMemoryToFile(path, this);
}

void CWriteFile::Free() {
    CMemoryFile::Free();
    position_ = 0;
}

}  // namespace base
