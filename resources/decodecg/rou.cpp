// ROU: a 68-byte header, raw 24-bit colour rows, raw 8-bit alpha rows.
#include <cstring>
#include <vector>

#include "resources/decodecg/encode_cg.h"
#include "resources/decodecg/image_util.h"

namespace decodecg {

// Validates the header and both block sizes before creating a surface, then copies the rows. The
// 68 bytes required at the start cover every fixed field read here, the last of which ends at byte
// 43.
bool ReadROU(const uint8_t* data, size_t size, CCGSurface* out) {
    if (size < 68 || LoadI32(data + 4) != 0) return false;
    const int64_t headerSize = LoadI32(data + 8);
    const int32_t width = LoadI32(data + 20), height = LoadI32(data + 24), depth = LoadI32(data + 28);
    const int64_t colorSize = LoadI32(data + 36), alphaSize = LoadI32(data + 40);
    const bool hasColor = colorSize >= 1, hasAlpha = alphaSize >= 1;
    // A file with neither block is refused, whereas ReadQNT gives an empty colour surface for one.
    if (!hasColor && !hasAlpha) return false;
    if (!ImageSizeAcceptable(width, height)) return false;
    const int64_t pixels = int64_t(width) * height;
    // The declared blocks must lie inside the file and hold the rows read from them.
    const int64_t colorBytes = hasColor ? colorSize : 0;
    // The sign of headerSize is tested first because a negative value would turn huge in the
    // unsigned sum and could wrap.
    if (headerSize < 0 || uint64_t(headerSize) + colorBytes + (hasAlpha ? alphaSize : 0) > size) return false;
    // Colour rows of another depth are skipped, but must still be there.
    const bool readColor = hasColor && depth == 24;
    // A block may be longer than its rows. For 2x1 pixels 6 bytes are needed; if 8 are declared,
    // the last 2 are passed over.
    if (hasColor && colorSize < pixels * 3) return false;
    if (hasAlpha && alphaSize < pixels) return false;

    // The kind follows hasColor, not readColor, so skipped colour still gives a surface with a
    // colour plane.
    const SurfaceKind kind = hasColor ? (hasAlpha ? SurfaceKind::ColorAndAlpha : SurfaceKind::ColorOnly)
                                      : SurfaceKind::AlphaOnly;
    ISurface* s = MakeSurface(kind, width, height);
    if (!s) return false;
    out->SetSurface(s);
    uint8_t* base = s->GetPixelAddress(0, 0);
    const int64_t pitch = s->GetPitch();
    if (readColor) {
        const uint8_t* src = data + headerSize;
        for (int64_t y = 0; y < height; ++y) {
            uint8_t* dst = base + y * pitch;
            for (int64_t x = 0; x < width; ++x, src += 3, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
    }
    if (hasAlpha) {
        // Alpha is located by the declared colour size, not by where the colour loop stopped, so
        // it is found even when colour was skipped.
        const uint8_t* src = data + headerSize + colorBytes;
        for (int64_t y = 0; y < height; ++y) {
            uint8_t* dst = base + y * pitch + 3;
            for (int64_t x = 0; x < width; ++x, dst += 4) *dst = *src++;
        }
    }
    out->SetOffset(0, 0);
    return true;
}

}  // namespace decodecg

namespace encodecg {

bool EncodeROU(ISurface* src, std::vector<uint8_t>* file) {
    if (!src) return false;
    const int64_t w = src->GetWidth(), h = src->GetHeight(), pitch = src->GetPitch();
    const bool hasColor = src->HasPixel(), hasAlpha = src->HasAMap();
    const uint8_t* base = src->GetPixelAddress(0, 0);
    // Pixels are read as 4-byte blue, green, red, alpha.
    if (!base || src->GetBitsPerPixel() != 32 || !decodecg::ImageSizeAcceptable(w, h)) return false;
    // The products are 64-bit, so they are exact before the fields narrow them to 32 bits.
    const int64_t colorSize = hasColor ? w * h * 3 : 0, alphaSize = hasAlpha ? w * h : 0;
    try {
        // Nothing is compressed, so the final size is known at once: 2x1 with both planes takes 68
        // + 6 + 2 = 76 bytes. The zero fill supplies the version 0 that ReadROU demands, and every
        // field not listed below.
        file->assign(size_t(68 + colorSize + alphaSize), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* f = file->data();
    std::memcpy(f, "ROU", 4);
    // Pairs of byte offset and value, written little-endian by the loop below.
    const int32_t fields[][2] = {{8, 68}, {20, int32_t(w)}, {24, int32_t(h)}, {28, 24},
                                 {36, int32_t(colorSize)}, {40, int32_t(alphaSize)}};
    for (const auto& fl : fields)
        for (int i = 0; i < 4; ++i) f[fl[0] + i] = uint8_t(uint32_t(fl[1]) >> (8 * i));
    // `o` runs on from colour into alpha, which puts alpha at 68 + colorSize, where ReadROU
    // expects it.
    uint8_t* o = f + 68;
    if (hasColor)
        for (int64_t y = 0; y < h; ++y) {
            const uint8_t* p = base + y * pitch;
            for (int64_t x = 0; x < w; ++x, p += 4, o += 3) std::memcpy(o, p, 3);
        }
    if (hasAlpha)
        for (int64_t y = 0; y < h; ++y) {
            const uint8_t* p = base + y * pitch + 3;
            for (int64_t x = 0; x < w; ++x, p += 4) *o++ = *p;
        }
    return true;
}

}  // namespace encodecg
