/*
 * Serves exact-length reads from memory and goes to the file when the buffer runs short. The
 * integer and string readers go through Read, which first drains the buffer and then calls Fill
 * for what is missing. position_ is the file offset behind the buffered bytes, so the caller's own
 * place is position_ minus the unread part.
 */
#include "archiveloader/zar_buffered_reader.h"
#include "include/bytereader.h"

#include <algorithm>
#include <cstring>

namespace zarloader {

bool BufferedFileReader::Open(const std::string& path) {
    Close();
    if (!file_.Open(path)) return false;
    size_ = file_.Size();
    position_ = 0;
    fills_ = 0;
    return true;
}

bool BufferedFileReader::Fill(uint64_t n) {
    uint64_t remaining = size_ - position_;
    if (remaining < n) return false;
    // Asks for at least 4096 bytes but no more than the file still has: with 1808 left, a need of
    // 906 takes all 1808.
    uint64_t chunk = std::min(remaining, std::max(n, kMinFill));
    buffer_.resize(size_t(chunk));
    consumed_ = 0;
    ++fills_;
    if (!file_.Seek(position_) || !file_.Read(buffer_.data(), chunk)) {
        buffer_.clear();
        return false;
    }
    position_ += chunk;
    return true;
}

bool BufferedFileReader::Read(void* dst, uint64_t n) {
    if (n == 0) return true;
    if (!file_.IsOpen()) return false;
    auto* out = static_cast<uint8_t*>(dst);
    uint64_t available = buffer_.empty() ? 0 : buffer_.size() - consumed_;
    if (available < n) {
        if (available > 0) {
            std::memcpy(out, buffer_.data() + consumed_, size_t(available));
            out += available;
            n -= available;
        }
        // Fill overwrites the buffer, so its tail has to be copied out first. When Fill fails,
        // that tail is already used up.
        buffer_.clear();
        consumed_ = 0;
        if (!Fill(n)) return false;
    }
    std::memcpy(out, buffer_.data() + consumed_, size_t(n));
    consumed_ += n;
    if (consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    }
    return true;
}

bool BufferedFileReader::ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    value = LoadLE32(b);
    return true;
}

bool BufferedFileReader::ReadI32(int32_t& value) {
    uint32_t u;
    if (!ReadU32(u)) return false;
    value = int32_t(u);
    return true;
}

bool BufferedFileReader::ReadString(std::string& text) {
    text.clear();
    for (;;) {
        char c;
        if (!Read(&c, 1)) return false;
        if (c == 0) return true;
        text += c;
    }
}

bool BufferedFileReader::Close() {
    bool ok = file_.Close();
    buffer_.clear();
    buffer_.shrink_to_fit();
    consumed_ = 0;
    position_ = size_ = 0;
    return ok;
}

}  // namespace zarloader
