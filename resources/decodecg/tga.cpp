// TGA: true-colour images, raw (type 2) or run-length coded (type 10), pixel
// data at 18, rows bottom-up whatever the header says.
#include <algorithm>
#include <cstring>

#include "resources/decodecg/image_util.h"

namespace decodecg {

namespace {

inline void PutPixel(uint8_t* dst, const uint8_t* src, bool withAlpha) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = withAlpha ? src[3] : 255;
}

}  // namespace

bool ReadTGA(const uint8_t* data, size_t size, CCGSurface* out) {
    constexpr size_t kPixelData = 18;
    if (size <= 16) return false;
    const int type = data[2];
    const int width = LoadU16(data + 12), height = LoadU16(data + 14);
    const int bits = data[16];
    if ((type != 2 && type != 10) || width == 0 || height == 0 || (bits != 24 && bits != 32)) return false;
    if (!ImageSizeAcceptable(width, height)) return false;
    const bool withAlpha = bits == 32;
    const size_t bpp = size_t(bits / 8);
    const int64_t pixels = int64_t(width) * height;
    if (type == 2 && int64_t(kPixelData) + pixels * int64_t(bpp) > int64_t(size)) return false;
    // Each packet takes at least a header and one pixel and gives at most 128
    // pixels: a few bytes cannot ask for a surface of hundreds of megabytes.
    if (type == 10 && pixels > (int64_t(size) / int64_t(1 + bpp) + 1) * 128) return false;

    ISurface* s = MakeSurface(withAlpha ? SurfaceKind::ColorAndAlpha : SurfaceKind::ColorOnly, width, height);
    if (!s) return false;
    out->SetSurface(s);
    // File pixel i goes to column i % width of row height - 1 - i / width.
    const auto target = [&](int64_t i) {
        return s->GetPixelAddress(int(i % width), int(height - 1 - i / width));
    };
    size_t pos = kPixelData;
    if (type == 2) {
        for (int64_t i = 0; i < pixels; ++i, pos += bpp) PutPixel(target(i), data + pos, withAlpha);
    } else {
        // A packet that crosses the end of a row goes on in the next row; the
        // part of one that crosses the end of the image is dropped.
        int64_t i = 0;
        while (i < pixels) {
            if (pos >= size) return false;
            const int header = data[pos++];
            const int64_t n = std::min<int64_t>((header & 0x7F) + 1, pixels - i);
            if (header & 0x80) {
                if (size - pos < bpp) return false;
                const uint8_t* px = data + pos;
                pos += bpp;
                for (int64_t k = 0; k < n; ++k) PutPixel(target(i++), px, withAlpha);
            } else {
                if (uint64_t(size - pos) < uint64_t(n) * bpp) return false;
                for (int64_t k = 0; k < n; ++k, pos += bpp) PutPixel(target(i++), data + pos, withAlpha);
            }
        }
    }
    out->SetOffset(0, 0);
    return true;
}

}  // namespace decodecg
