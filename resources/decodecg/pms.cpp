// PMS: run-length coded images, 16-bit RGB565 colour with an optional 8-bit
// alpha stream, or 8-bit single-channel images (used as masks).
#include <cstring>
#include <type_traits>
#include <vector>

#include "resources/decodecg/encode_cg.h"
#include "resources/decodecg/image_util.h"

namespace decodecg {

namespace {

constexpr size_t kHeaderSize = 40;  // what the reader needs of the 64 written

// A read position in the file. It is passed by value, so each decoding pass moves its own copy.
struct Stream {
    const uint8_t* p;
    const uint8_t* end;
    bool Get(uint8_t* b) {
        if (p >= end) return false;
        *b = *p++;
        return true;
    }
};

// The decoded image: 4-byte pixels, `pitch` bytes from row to row.
struct Target {
    // The pitch and coordinates are 64-bit so that the row offset cannot overflow in the
    // multiplication.
    uint8_t* base;
    int64_t pitch, w, h;
    uint8_t* At(int64_t x, int64_t y) const { return base + y * pitch + x * 4; }
};

// Widens each channel by repeating its top bits at the bottom, so that the full range is reached:
// blue 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. Alpha is set to opaque and stands
// unless an alpha stream is decoded afterwards.
inline void PutRGB565(uint8_t* px, unsigned v) {
    const unsigned b = v & 31, g = (v >> 5) & 63, r = v >> 11;
    px[0] = uint8_t(b << 3 | b >> 2);
    px[1] = uint8_t(g << 2 | g >> 4);
    px[2] = uint8_t(r << 3 | r >> 2);
    px[3] = 255;
}

// Every token must end inside its row and every copy must read pixels that
// are already decoded: a run past the row end or the image end, or a copy from
// above row 0, fails the image instead of touching memory outside it.
bool Decode16(Stream in, const Target& t) {
    int64_t x = 0, y = 0;
    while (y < t.h) {
        uint8_t c, a, b;
        if (!in.Get(&c)) return false;
        // At least 1, since x returns to 0 at the row end. Tokens for a single pixel therefore
        // always fit, and the longer ones compare their count with it before they write.
        const int64_t room = t.w - x;
        uint8_t* dst = t.At(x, y);
        int64_t count = 1;
        switch (c) {
        default:  // literal: this byte is the low byte
            if (!in.Get(&b)) return false;
            PutRGB565(dst, c | b << 8);
            break;
        // Escape for a pixel whose low byte is 0xF8 or more and would otherwise read as a token:
        // F8 FF 07 is the pixel 0x07FF.
        case 0xF8:
            if (!in.Get(&a) || !in.Get(&b)) return false;
            PutRGB565(dst, a | b << 8);
            break;
        case 0xF9: {  // n + 1 pixels sharing their high bits
            uint8_t n, h;
            if (!in.Get(&n) || !in.Get(&h)) return false;
            count = int64_t(n) + 1;
            if (count > room) return false;
            // The shared byte holds the top three bits of blue, the top two of green and the top
            // three of red, from the low end up. Each pixel's byte adds the low two, four and two
            // bits. With both bytes 0xFF, blue is 28 | 3 = 31 and green 48 | 15 = 63.
            const unsigned hb = (h & 7u) << 2, hg = ((h >> 3) & 3u) << 4, hr = (h >> 5u) << 2;
            for (int64_t i = 0; i < count; ++i) {
                uint8_t l;
                if (!in.Get(&l)) return false;
                const unsigned blue = hb | (l & 3u), green = hg | ((l >> 2) & 15u), red = hr | (l >> 6);
                PutRGB565(dst + 4 * i, red << 11 | green << 5 | blue);
            }
            break;
        }
        case 0xFA:  // from the row above, one column right
        case 0xFB: {  // from the row above, one column left
            // The neighbour must be a pixel of the row above: never the row
            // padding, never the far end of another row.
            const int64_t sx = x + (c == 0xFA ? 1 : -1);
            if (y < 1 || sx < 0 || sx >= t.w) return false;
            std::memcpy(dst, t.At(sx, y - 1), 4);
            break;
        }
        case 0xFC: {  // A, B repeated n + 2 times
            uint8_t n, a0, a1, b0, b1;
            if (!in.Get(&n) || !in.Get(&a0) || !in.Get(&a1) || !in.Get(&b0) || !in.Get(&b1)) return false;
            count = 2 * (int64_t(n) + 2);
            if (count > room) return false;
            for (int64_t i = 0; i < count; i += 2) {
                PutRGB565(dst + 4 * i, a0 | a1 << 8);
                PutRGB565(dst + 4 * i + 4, b0 | b1 << 8);
            }
            break;
        }
        case 0xFD: {  // A repeated n + 3 times
            uint8_t n, a0, a1;
            if (!in.Get(&n) || !in.Get(&a0) || !in.Get(&a1)) return false;
            count = int64_t(n) + 3;
            if (count > room) return false;
            for (int64_t i = 0; i < count; ++i) PutRGB565(dst + 4 * i, a0 | a1 << 8);
            break;
        }
        case 0xFE:  // n + 2 pixels from two rows above
        case 0xFF: {  // n + 2 pixels from the row above
            uint8_t n;
            const int64_t up = c == 0xFE ? 2 : 1;
            if (!in.Get(&n)) return false;
            count = int64_t(n) + 2;
            if (y < up || count > room) return false;
            // Source and target lie in different rows and the count stays within the row, so the
            // ranges cannot overlap.
            std::memcpy(dst, t.At(x, y - up), size_t(count * 4));
            break;
        }
        }
        // No count exceeds the room left, so x lands at most exactly on the width and one step
        // down is enough. Bytes left over after the last row are ignored.
        x += count;
        if (x >= t.w) {
            x = 0;
            ++y;
        }
    }
    return true;
}

// 8-bit values into the alpha byte of each pixel.
bool Decode8(Stream in, const Target& t) {
    int64_t x = 0, y = 0;
    while (y < t.h) {
        uint8_t c, v;
        if (!in.Get(&c)) return false;
        const int64_t room = t.w - x;
        uint8_t* dst = t.At(x, y) + 3;
        int64_t count = 1;
        switch (c) {
        default:
            *dst = c;
            break;
        case 0xF8:
            if (!in.Get(&v)) return false;
            *dst = v;
            break;
        case 0xF9:
        case 0xFA:
        case 0xFB:
            // The position stays put, but a byte of the stream is used up, so the loop still comes
            // to an end.
            count = 0;  // skipped, produces nothing
            break;
        case 0xFC: {  // a, b repeated n + 3 times
            uint8_t n, a, b;
            if (!in.Get(&n) || !in.Get(&a) || !in.Get(&b)) return false;
            count = 2 * (int64_t(n) + 3);
            if (count > room) return false;
            for (int64_t i = 0; i < count; i += 2) {
                dst[4 * i] = a;
                dst[4 * i + 4] = b;
            }
            break;
        }
        case 0xFD: {  // a repeated n + 4 times
            uint8_t n, a;
            if (!in.Get(&n) || !in.Get(&a)) return false;
            count = int64_t(n) + 4;
            if (count > room) return false;
            for (int64_t i = 0; i < count; ++i) dst[4 * i] = a;
            break;
        }
        case 0xFE:
        case 0xFF: {  // n + 3 values from two rows above / the row above
            uint8_t n;
            const int64_t up = c == 0xFE ? 2 : 1;
            if (!in.Get(&n)) return false;
            count = int64_t(n) + 3;
            if (y < up || count > room) return false;
            const uint8_t* src = t.At(x, y - up) + 3;
            for (int64_t i = 0; i < count; ++i) dst[4 * i] = src[4 * i];
            break;
        }
        }
        x += count;
        if (x >= t.w) {
            x = 0;
            ++y;
        }
    }
    return true;
}

// No token yields more than 129 pixels per byte, so a stream shorter than
// this cannot fill the image: refused before the surface is made.
bool StreamCanFill(size_t size, uint32_t offset, int64_t pixels) {
    return offset < size && pixels <= int64_t(size - offset) * 129;
}

}  // namespace

bool ReadPMS(const uint8_t* data, size_t size, CCGSurface* out) {
    if (size < kHeaderSize) return false;
    const int bpp = data[6];
    const int32_t ox = LoadI32(data + 16), oy = LoadI32(data + 20);
    const int32_t width = LoadI32(data + 24), height = LoadI32(data + 28);
    // Taken as unsigned, a negative offset becomes a huge one and fails the test against the file
    // size.
    const uint32_t pixelOffset = uint32_t(LoadI32(data + 32)), auxOffset = uint32_t(LoadI32(data + 36));
    if (bpp != 8 && bpp != 16) return false;
    // In 8-bit files this field does not mean alpha: EncodePMS puts the offset of the palette
    // there.
    const bool hasAlpha = bpp == 16 && auxOffset != 0;
    if (!ImageSizeAcceptable(width, height)) return false;
    const int64_t pixels = int64_t(width) * height;
    if (!StreamCanFill(size, pixelOffset, pixels) || (hasAlpha && !StreamCanFill(size, auxOffset, pixels)))
        return false;

    const SurfaceKind kind = bpp == 8 ? SurfaceKind::AlphaOnly
                                      : (hasAlpha ? SurfaceKind::ColorAndAlpha : SurfaceKind::ColorOnly);
    ISurface* s = MakeSurface(kind, width, height);
    if (!s) return false;
    // Handed over before decoding, so the failure returns below have no surface of their own to
    // release.
    out->SetSurface(s);
    const Target t{s->GetPixelAddress(0, 0), s->GetPitch(), width, height};
    const uint8_t* end = data + size;
    if (bpp == 16) {
        // Both streams are bounded by the end of the file only; each pass stops once the image is
        // full. Colour has to come first because it sets every alpha byte to 255, which would wipe
        // out the alpha stream's values.
        if (!Decode16({data + pixelOffset, end}, t)) return false;
        if (hasAlpha && !Decode8({data + auxOffset, end}, t)) return false;
    } else if (!Decode8({data + pixelOffset, end}, t)) {
        return false;
    }
    out->SetOffset(ox, oy);
    return true;
}

}  // namespace decodecg

namespace encodecg {

namespace {

// Token writer for one channel kind: 16-bit RGB565 values or 8-bit values.
// Runs stop at the row end and at the longest count one byte can express.
template <bool kSixteen>
class RowEncoder {
public:
    using V = std::conditional_t<kSixteen, uint16_t, uint8_t>;
    // The shortest run each token can express. The writer stores the length minus this minimum and
    // the decoders add it back, so a change here needs the same change in Decode16 or Decode8.
    static constexpr int64_t kCopyMin = kSixteen ? 2 : 3;
    static constexpr int64_t kFillMin = kSixteen ? 3 : 4;
    static constexpr int64_t kPairMin = kSixteen ? 2 : 3;  // pairs

    // Keeps a reference to the values, which must outlive the encoder, and appends to whatever the
    // output already holds.
    RowEncoder(const std::vector<V>& v, int64_t w, int64_t h, std::vector<uint8_t>* out)
        : v_(v), w_(w), h_(h), out_(out) {}

    void Encode() {
        // Token returns at least 1 and stops at the row end, so every row is covered exactly and
        // no token spans two rows.
        for (int64_t y = 0; y < h_; ++y)
            for (int64_t x = 0; x < w_;) x += Token(x, y);
    }

private:
    V At(int64_t x, int64_t y) const { return v_[size_t(y * w_ + x)]; }
    void Byte(unsigned b) { out_->push_back(uint8_t(b)); }
    void Value(V a) {
        Byte(a & 0xFF);
        if (kSixteen) Byte(unsigned(a) >> 8);
    }

    // Pixels from x on that equal the row `up` rows above.
    int64_t SameAsAbove(int64_t x, int64_t y, int64_t up, int64_t limit) const {
        if (y < up) return 0;
        int64_t k = 0;
        while (x + k < w_ && k < limit && At(x + k, y) == At(x + k, y - up)) ++k;
        return k;
    }

    // Writes one token for the pixels from x on and returns how many it covers. The choice is
    // greedy: copies from the rows above come first, then fills, pairs, the diagonal copies and
    // groups with shared high bits, and last a literal. The first that reaches its minimum length
    // wins, even if a later one would cover more.
    int64_t Token(int64_t x, int64_t y) {
        const int64_t maxCopy = 255 + kCopyMin;
        for (int64_t up = 1; up <= 2; ++up) {
            const int64_t k = SameAsAbove(x, y, up, maxCopy);
            if (k >= kCopyMin) {
                Byte(up == 1 ? 0xFF : 0xFE);
                // Ten matching 16-bit pixels are stored as 8, giving FF 08 for the row directly
                // above.
                Byte(unsigned(k - kCopyMin));
                return k;
            }
        }
        const V a = At(x, y);
        int64_t fill = 1;
        while (x + fill < w_ && fill < 255 + kFillMin && At(x + fill, y) == a) ++fill;
        if (fill >= kFillMin) {
            Byte(0xFD);
            Byte(unsigned(fill - kFillMin));
            Value(a);
            return fill;
        }
        // Two equal neighbours are left out: a fill that was too short for its own token is too
        // short for pairs as well.
        if (x + 1 < w_ && At(x + 1, y) != a) {
            const V b = At(x + 1, y);
            int64_t pairs = 1;
            // Counts whole pairs inside the row. For 16-bit A B A B it stops at 2, written as FC
            // 00 A B, and the call returns 4.
            while (x + 2 * pairs + 1 < w_ && pairs < 255 + kPairMin && At(x + 2 * pairs, y) == a &&
                   At(x + 2 * pairs + 1, y) == b)
                ++pairs;
            if (pairs >= kPairMin) {
                Byte(0xFC);
                Byte(unsigned(pairs - kPairMin));
                Value(a);
                Value(b);
                return 2 * pairs;
            }
        }
        // These tokens exist for 16-bit data only; Decode8 skips their codes without producing a
        // pixel.
        if constexpr (kSixteen) {
            if (y >= 1 && x >= 1 && a == At(x - 1, y - 1)) {
                Byte(0xFB);
                return 1;
            }
            if (y >= 1 && x + 1 < w_ && a == At(x + 1, y - 1)) {
                Byte(0xFA);
                return 1;
            }
            // Selects the bits a group must share: the top three of red, the top two of green and
            // the top three of blue, the same split that Decode16 puts together again.
            constexpr unsigned kHigh = 0xE61C;
            int64_t group = 1;
            while (x + group < w_ && group < 256 && (At(x + group, y) & kHigh) == (a & kHigh)) ++group;
            // A group costs 3 bytes and one per pixel, a plain literal 2 per pixel. Three pixels
            // cost 6 either way; four cost 7 instead of 8.
            if (group >= 4) {
                Byte(0xF9);
                Byte(unsigned(group - 1));
                Byte(((a >> 2) & 7u) | ((a >> 9) & 3u) << 3 | ((a >> 13) & 7u) << 5);
                for (int64_t i = 0; i < group; ++i) {
                    const unsigned p = At(x + i, y);
                    Byte((p & 3u) | ((p >> 5) & 15u) << 2 | ((p >> 11) & 3u) << 6);
                }
                return group;
            }
        }
        // A first byte of 0xF8 or more would be read as a token, so it gets the escape in front:
        // the 8-bit value 0xFF is written as F8 FF.
        if ((a & 0xFF) >= 0xF8) Byte(0xF8);
        Value(a);
        return 1;
    }

    const std::vector<V>& v_;
    int64_t w_, h_;
    std::vector<uint8_t>* out_;
};

// Overwrites bytes that must already exist. Going through the vector and an index stays valid
// after the encoder's appends have moved the storage.
void Put16(std::vector<uint8_t>* f, size_t at, unsigned v) {
    (*f)[at] = uint8_t(v);
    (*f)[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>* f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*f)[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

bool EncodePMS(ISurface* src, ICGPalette* palette, std::vector<uint8_t>* file) {
    // The palette is required for 24-bit sources too, though only 8-bit ones read it.
    if (!src || !palette) return false;
    const bool hasColor = src->HasPixel(), hasAlpha = src->HasAMap();
    const uint8_t* pixels = hasColor ? src->GetPixelAddress(0, 0) : nullptr;
    const uint8_t* amap = hasAlpha ? src->GetAMapAddress(0, 0) : nullptr;
    if (hasAlpha && !amap) return false;  // alpha must come as a separate plane
    const int64_t w = src->GetWidth(), h = src->GetHeight();
    const int64_t pitch = src->GetPitch(), apitch = src->GetAMapPitch();
    const int bpp = src->GetBitsPerPixel();
    // An alpha-only source has no pixel address and is refused here. The size cap is the reader's
    // own, so no file is written that ReadPMS would reject for its size.
    if ((bpp != 8 && bpp != 24) || !pixels || !decodecg::ImageSizeAcceptable(w, h)) return false;

    try {
        file->assign(64, 0);
        std::memcpy(file->data(), "PM", 2);
        Put16(file, 2, 2);
        Put16(file, 4, 64);
        Put32(file, 24, uint32_t(w));
        Put32(file, 28, uint32_t(h));
        if (bpp == 8) {
            // The 64-byte header and 256 colours of 3 bytes make 832. Colours the palette does not
            // have stay black.
            file->resize(832, 0);
            const int n = palette->GetNumofColor();
            for (int i = 0; i < 256 && i < n; ++i) {
                int r = 0, g = 0, b = 0;
                palette->GetColor(i, &r, &g, &b);
                (*file)[64 + 3 * i] = uint8_t(r);
                (*file)[64 + 3 * i + 1] = uint8_t(g);
                (*file)[64 + 3 * i + 2] = uint8_t(b);
            }
            // The token writer expects rows without padding, so the source's pitch is taken out
            // here.
            std::vector<uint8_t> v(size_t(w * h));
            for (int64_t y = 0; y < h; ++y) std::memcpy(&v[size_t(y * w)], pixels + y * pitch, size_t(w));
            RowEncoder<false>(v, w, h, file).Encode();
            (*file)[6] = 8;
            Put32(file, 32, 832);
            Put32(file, 36, 64);
        } else {
            std::vector<uint16_t> v(size_t(w * h));
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x) {
                    const uint8_t* p = pixels + y * pitch + x * 3;
                    // Source bytes are blue, green, red. Green is split across the two bytes, its
                    // lower three kept bits in the low one and its upper three in the high one:
                    // pure green gives 0xE0 and 0x07, the value 0x07E0. The lowest bits of each
                    // channel are lost.
                    const unsigned lo = (p[1] & 0xFCu) << 3 | p[0] >> 3, hi = (p[2] & 0xF8u) | p[1] >> 5;
                    v[size_t(y * w + x)] = uint16_t((lo & 0xFF) | hi << 8);
                }
            RowEncoder<true>(v, w, h, file).Encode();
            (*file)[6] = 16;
            Put16(file, 10, 0xFFFF);
            Put32(file, 32, 64);
            if (hasAlpha) {
                // The alpha stream begins where the pixel stream ended, which is known only now.
                // The offset is past the header and so not zero, which is how the reader tells
                // that alpha is present.
                const size_t aux = file->size();
                std::vector<uint8_t> a(size_t(w * h));
                for (int64_t y = 0; y < h; ++y) std::memcpy(&a[size_t(y * w)], amap + y * apitch, size_t(w));
                RowEncoder<false>(a, w, h, file).Encode();
                (*file)[7] = 8;
                Put32(file, 36, uint32_t(aux));
            }
        }
    } catch (const std::bad_alloc&) {
        // The vector may hold part of a file at this point; callers must go by the result.
        return false;
    }
    return true;
}

}  // namespace encodecg
