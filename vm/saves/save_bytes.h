/*
 * Appends words, texts and raw bytes to a growing buffer and reads them back in the same order.
 * Nothing in the bytes tells the types apart, so reader and writer must agree on the sequence. The
 * parser only views its bytes, so their owner has to outlive it.
 */
#pragma once
// Byte builders and checked parsers for the save payloads: little-endian
// 32-bit words and NUL-terminated texts. The parser never reads past its
// bytes; every failed read leaves it failed.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanevm::saves {

class ByteBuilder {
public:
    void Int(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        // The low byte comes first on any host: 0x12345678 becomes 78 56 34 12.
        const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
        bytes_.insert(bytes_.end(), b, b + 4);
    }
    void Text(std::string_view t) {
        // A text ends at its first NUL, as every reader takes it.
        t = t.substr(0, std::min(t.size(), ::strnlen(t.data(), t.size())));
        bytes_.insert(bytes_.end(), t.begin(), t.end());
        bytes_.push_back(0);
    }
    void Bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        if (n) bytes_.insert(bytes_.end(), b, b + n);
    }
    // Overwrites a word already in the buffer, for values known only later. All four bytes from at
    // on must exist; nothing is checked here.
    void PatchInt(size_t at, int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int k = 0; k < 4; ++k) bytes_[at + k] = uint8_t(u >> (8 * k));
    }
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Data() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class ByteParser {
public:
    explicit ByteParser(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Int(int32_t* v) {
        // The position never passes the size, so this subtraction cannot wrap, whereas adding to
        // the position could.
        if (bytes_.size() - pos_ < 4) return false;
        uint32_t u = 0;
        for (int k = 0; k < 4; ++k) u |= uint32_t{bytes_[pos_ + k]} << (8 * k);
        *v = static_cast<int32_t>(u);
        pos_ += 4;
        return true;
    }
    // Needs a NUL within the remaining bytes; without one it fails and neither the position nor
    // out changes.
    bool Text(std::string* out) {
        if (pos_ >= bytes_.size()) return false;
        const uint8_t* start = bytes_.data() + pos_;
        const void* nul = std::memchr(start, 0, bytes_.size() - pos_);
        if (!nul) return false;
        const size_t n = static_cast<const uint8_t*>(nul) - start;
        out->assign(reinterpret_cast<const char*>(start), n);
        pos_ += n + 1;
        return true;
    }
    bool Bytes(size_t n, std::vector<uint8_t>* out) {
        // Checked before copying, so a huge length read from a file fails without allocating.
        if (bytes_.size() - pos_ < n) return false;
        out->assign(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
        pos_ += n;
        return true;
    }
    size_t Position() const { return pos_; }
    size_t Size() const { return bytes_.size(); }
    size_t Remaining() const { return bytes_.size() - pos_; }
    // A target past the end is clamped to the end, which keeps the remaining count from wrapping.
    void Seek(size_t at) { pos_ = at <= bytes_.size() ? at : bytes_.size(); }
    std::span<const uint8_t> Rest() const { return bytes_.subspan(pos_); }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

}  // namespace orvanevm::saves
