// BMP: the 54 bytes of the file and information headers, then (8 bits) the
// palette and the rows, stored bottom-up.
#include "resources/decodecg/image_util.h"

namespace decodecg {

bool ReadBMP(const uint8_t* data, size_t size, CCGSurface* out) {
    constexpr size_t kHeaders = 54;
    if (size < kHeaders) return false;
    const int32_t width = LoadI32(data + 18), height = LoadI32(data + 22);
    const int bits = LoadU16(data + 28);
    if (bits != 8 && bits != 24 && bits != 32) return false;
    // A top-down file (negative height) is refused here, as the factory would.
    if (!ImageSizeAcceptable(width, height)) return false;
    int64_t start = kHeaders;
    if (bits == 8) {
        // The palette is skipped, not applied: 8-bit images are masks.
        int64_t colours = LoadI32(data + 46);
        if (colours == 0) colours = 256;
        if (colours < 0 || colours > 256) return false;
        start += colours * 4;
    }
    const int64_t bytesPerPixel = bits / 8;
    const int64_t rowBytes = (bytesPerPixel * width + 3) & ~int64_t(3);
    if (start + rowBytes * height > int64_t(size)) return false;

    const SurfaceKind kind =
        bits == 8 ? SurfaceKind::AlphaOnly : bits == 24 ? SurfaceKind::ColorOnly : SurfaceKind::ColorAndAlpha;
    ISurface* s = MakeSurface(kind, width, height);
    if (!s) return false;
    out->SetSurface(s);
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t* src = data + start + r * rowBytes;
        uint8_t* dst = s->GetPixelAddress(0, int(height - 1 - r));
        if (bits == 8) {
            for (int64_t x = 0; x < width; ++x, dst += 4) {
                dst[0] = dst[1] = dst[2] = 255;
                dst[3] = src[x];
            }
        } else {
            // 32 bits: the fourth byte is ignored, the image is opaque.
            for (int64_t x = 0; x < width; ++x, src += bytesPerPixel, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
    }
    out->SetOffset(0, 0);
    return true;
}

}  // namespace decodecg
