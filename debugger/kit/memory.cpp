#include "debugger/kit/memory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/fileutil.h"

namespace dbgkit {

bool CMemory::Alloc(int32_t n) {
    if (n < 1) return false;
    Free();
    try {
        bytes_.assign(size_t(n), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CMemory::Resize(int32_t n) {
    if (n < 1) return false;
    try {
        bytes_.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    return true;
}

void CMemory::Free() {
    bytes_.clear();
    bytes_.shrink_to_fit();
}

bool CTextMemory::BuildLines() {
    lines_.clear();
    widest_ = 0;
    const int32_t size = GetSize();
    if (size > 0) {
        if (!original_.Alloc(size)) return false;
        std::memcpy(original_.GetBuffer(), GetBuffer(), size_t(size));
    } else {
        original_.Free();
        return true;
    }
    char* text = reinterpret_cast<char*>(GetBuffer());
    // The block's last byte is the terminator; a block filled without one
    // keeps its last byte as the end, so no line runs past the block.
    text[size - 1] = '\0';
    char* p = text;
    char* end = text + size;
    while (p < end) {
        char* line = p;
        lines_.push_back(line);
        while (p < end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (IsLeadByte(c)) {
                p += p + 1 < end ? 2 : 1;
            } else if (c == '\r') {
                *p++ = '\0';
            } else if (c == '\n') {
                *p++ = '\0';
                break;
            } else {
                ++p;
            }
        }
        widest_ = std::max(widest_, CountColumns(line));
    }
    return true;
}

void CWriteFile::Free() {
    CMemoryFile::Free();
    position_ = 0;
}

bool CWriteFile::AppendString(const char* text) {
    if (!text) return false;
    return Append(text);
}

bool CWriteFile::Append(std::string_view bytes) {
    const int64_t len = int64_t(bytes.size());
    if (int64_t(position_) + len > kMaxBytes - kGrowth) return false;
    if (int64_t(GetSize()) < int64_t(position_) + len) {
        if (!Resize(static_cast<int32_t>(GetSize() + len + kGrowth))) return false;
    }
    if (len > 0) std::memcpy(GetBuffer() + position_, bytes.data(), size_t(len));
    position_ += static_cast<int32_t>(len);
    return true;
}

int CountColumns(const char* text, bool (*isLead)(unsigned char)) {
    if (!text) return 0;
    int n = 0;
    for (const char* p = text; *p;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isLead(c) && p[1] != '\0') {
            n += 2;
            p += 2;
        } else if (c == '\t') {
            n += 4 - n % 4;
            ++p;
        } else {
            ++n;
            ++p;
        }
    }
    return n;
}

bool LoadWholeFile(std::string_view path, CMemory& block) {
    std::vector<uint8_t> bytes;
    if (!base::ReadFileToVector(path, &bytes) || bytes.empty() || bytes.size() > size_t(CMemory::kMaxBytes))
        return false;
    block.Free();
    if (!block.Alloc(static_cast<int32_t>(bytes.size()))) return false;
    std::memcpy(block.GetBuffer(), bytes.data(), bytes.size());
    return true;
}

bool WriteWholeFile(std::string_view path, CMemory& block) {
    std::vector<uint8_t> bytes;
    if (block.GetSize() > 0) bytes.assign(block.GetBuffer(), block.GetBuffer() + block.GetSize());
    return base::WriteVectorToFile(bytes, path);
}

}  // namespace dbgkit
