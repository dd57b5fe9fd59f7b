#pragma once
// A whole file built in memory before it is written in one piece: numbers
// little-endian, texts as their raw bytes, nothing padded.
#include <cstdint>
#include <string_view>
#include <vector>

namespace fileimage {

class CFileImageMaker {
public:
    CFileImageMaker() = default;
    virtual ~CFileImageMaker() = default;

    void AppendInt32(uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
    void AppendInt32(int32_t v) { AppendInt32(static_cast<uint32_t>(v)); }
    void AppendText(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void AppendString(std::string_view text) {
        AppendText(text);
        bytes_.push_back(0);
    }
    void AppendBytes(const void* p, int32_t length) {
        if (!p || length <= 0) return;
        auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + length);
    }
    void AppendByte(uint8_t b) { bytes_.push_back(b); }

    const uint8_t* Data() const { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace fileimage
