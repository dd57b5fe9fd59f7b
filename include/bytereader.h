/*
 * Decodes little-endian numbers byte by byte, so the result depends on neither the host's byte
 * order nor the alignment of the address. The reader moves cur towards end and checks the
 * remaining bytes before it reads; the loaders check nothing themselves. A copied reader is a
 * separate position over the same bytes, which must outlive both.
 */
#pragma once
// Little-endian values: LoadLE* at a place whose bounds the caller has
// checked, and ByteReader, a bounded reader over bytes that the caller owns.
#include <cstdint>
#include <cstring>
#include <string>

inline uint16_t LoadLE16(const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t LoadLE24(const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}
// Each byte is widened to uint32_t before its shift, since a top byte of 0x80 or more does not fit
// an int once moved up 24 bits. Bytes 78 56 34 12 give 0x12345678.
inline uint32_t LoadLE32(const void* at) {
    const auto* p = static_cast<const uint8_t*>(at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct ByteReader {
    const uint8_t* cur = nullptr;
    const uint8_t* end = nullptr;

    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : cur(static_cast<const uint8_t*>(data)), end(static_cast<const uint8_t*>(data) + size) {}

    // Relies on cur not passing end: a negative difference would become a huge size_t and let the
    // bounds checks succeed.
    size_t Remaining() const { return size_t(end - cur); }
    bool AtEnd() const { return cur >= end; }

    // With too few bytes left, both *out and cur stay as they were.
    bool ReadInt(int32_t* out) {
        if (Remaining() < 4) return false;
        *out = int32_t(LoadLE32(cur));
        cur += 4;
        return true;
    }
    bool ReadUInt(uint32_t* out) {
        int32_t v;
        if (!ReadInt(&v)) return false;
        *out = uint32_t(v);
        return true;
    }
    bool ReadUInt16(uint16_t* out) {
        if (Remaining() < 2) return false;
        *out = LoadLE16(cur);
        cur += 2;
        return true;
    }
    bool ReadByte(uint8_t* out) {
        if (Remaining() < 1) return false;
        *out = *cur++;
        return true;
    }
    bool ReadFloat(float* out) {
        int32_t v;
        if (!ReadInt(&v)) return false;
        // Copies the bit pattern instead of converting the number: bytes 00 00 80 3F give 1.0f,
        // not 1065353216.
        std::memcpy(out, &v, 4);
        return true;
    }
    bool ReadFixedString(size_t n, std::string* out) {
        if (Remaining() < n) return false;
        out->assign(reinterpret_cast<const char*>(cur), n);
        cur += n;
        return true;
    }
    // Up to the next NUL, which is consumed. Without one the reader ends at the end.
    bool ReadString(std::string* out) {
        const void* nul = std::memchr(cur, 0, Remaining());
        if (!nul) {
            cur = end;
            return false;
        }
        const uint8_t* z = static_cast<const uint8_t*>(nul);
        out->assign(reinterpret_cast<const char*>(cur), size_t(z - cur));
        // From bytes 41 42 00 43 the string is "AB" and cur lands on 43.
        cur = z + 1;
        return true;
    }
    bool ReadBytes(void* dst, size_t n) {
        if (Remaining() < n) return false;
        // An empty read may come with null pointers, which memcpy does not accept even for zero
        // bytes.
        if (n) std::memcpy(dst, cur, n);
        cur += n;
        return true;
    }
    bool Skip(size_t n) {
        if (Remaining() < n) return false;
        cur += n;
        return true;
    }
};
