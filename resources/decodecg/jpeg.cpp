// JPEG (through the platform's codec) and ZJP, the system's pairing of a
// JPEG colour image with an alpha mask in any format the decoder reads.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "resources/decodecg/image_util.h"
#include "platform/jpegcodec.h"
#include "include/zjpkey.h"
#include "include/ref.h"

namespace decodecg {

namespace {

// The JPEG's own size must be the expected one when one is given.
ISurface* DecodeJPEGSurface(const uint8_t* data, size_t size, int expectedWidth, int expectedHeight) {
    int width = 0, height = 0;
    if (!platform::ReadJpegSize(data, size, &width, &height)) return nullptr;
    if (expectedWidth > 0 && expectedHeight > 0 && (width != expectedWidth || height != expectedHeight))
        return nullptr;
    if (!ImageSizeAcceptable(width, height)) return nullptr;
    // Decoded before the surface is made, so that a file cut short costs no
    // zeroed surface of the size its header claims.
    const size_t stride = (size_t(width) * 3 + 15) & ~size_t(15);
    std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[stride * size_t(height)]);
    if (!rows || !platform::DecodeJpegBGR(data, size, width, height, rows.get(), stride)) return nullptr;
    // JPEG images come from the factory whose surfaces count references under a lock.
    ISurface* s = MakeSurfaceWith(surfacefactory::GetInterface(IID_SurfaceFactoryShared), SurfaceKind::ColorOnly,
                                  width, height);
    if (!s) return nullptr;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rows.get() + size_t(y) * stride;
        uint8_t* dst = s->GetPixelAddress(0, y);
        for (int x = 0; x < width; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
    }
    return s;
}

struct Stream {
    int64_t offset, size;
    bool present;
};

// A copy of a stream with its first bytes unscrambled: the caller's bytes stay as they are.
bool Unscrambled(const uint8_t* data, const Stream& st, std::vector<uint8_t>* out) {
    try {
        out->assign(data + st.offset, data + st.offset + st.size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < kZJPScrambledBytes && i < out->size(); ++i) (*out)[i] ^= kZJPKey[i];
    return true;
}

}  // namespace

bool ReadJPEG(const uint8_t* data, size_t size, CCGSurface* out) {
    ISurface* s = DecodeJPEGSurface(data, size, 0, 0);
    if (!s) return false;
    out->SetSurface(s);
    out->SetOffset(0, 0);
    return true;
}

bool ReadZJP(const uint8_t* data, size_t size, CCGSurface* out) {
    constexpr size_t kHeader = 36;
    if (size < kHeader || LoadI32(data + 4) != 0) return false;
    const int32_t width = LoadI32(data + 12), height = LoadI32(data + 16);
    Stream jpeg{LoadI32(data + 20), LoadI32(data + 24), false};
    Stream mask{LoadI32(data + 28), LoadI32(data + 32), false};
    for (Stream* st : {&jpeg, &mask}) {
        // A stream with a size must lie inside the file with its scrambled
        // bytes: one that starts at or past the end is a cut file, not a
        // missing stream.
        st->present = st->size >= 1;
        if (st->present && (st->offset < 0 || st->offset + st->size > int64_t(size) ||
                            st->offset + int64_t(kZJPScrambledBytes) > int64_t(size)))
            return false;
    }
    if (!jpeg.present && !mask.present) return false;
    if (!ImageSizeAcceptable(width, height)) return false;

    std::vector<uint8_t> bytes;
    Ref<ISurface> color;
    if (jpeg.present) {
        if (!Unscrambled(data, jpeg, &bytes)) return false;
        color = Ref<ISurface>::Adopt(DecodeJPEGSurface(bytes.data(), bytes.size(), width, height));
        if (!color) return false;
    }
    if (!mask.present) {
        out->SetSurface(color.Detach());
        out->SetOffset(0, 0);
        return true;
    }

    IDecodeCG2* decoder = GetDecoder();
    Ref<ICGSurface> alpha;
    // A mask that is itself a ZJP file could nest again and again.
    if (decoder && Unscrambled(data, mask, &bytes) &&
        decoder->GetFormat(bytes.data(), int32_t(bytes.size())) != kCGFormatZJP)
        alpha = Ref<ICGSurface>::Adopt(decoder->Decode(bytes.data(), int32_t(bytes.size())));
    if (!alpha || alpha->GetWidth() < width || alpha->GetHeight() < height) return false;
    ISurface* s = MakeSurface(color ? SurfaceKind::ColorAndAlpha : SurfaceKind::AlphaOnly, width, height);
    if (s) {
        for (int y = 0; y < height; ++y) {
            uint8_t* dst = s->GetPixelAddress(0, y);
            const uint8_t* a = alpha->GetPixelAddress(0, y);
            const uint8_t* c = color ? color->GetPixelAddress(0, y) : nullptr;
            for (int x = 0; x < width; ++x, dst += 4, a += 4) {
                if (c) {
                    dst[0] = c[0];
                    dst[1] = c[1];
                    dst[2] = c[2];
                    c += 4;
                } else {
                    dst[0] = dst[1] = dst[2] = 0;  // a mask only: no colour
                }
                dst[3] = a[3];
            }
        }
        out->SetSurface(s);
        out->SetOffset(0, 0);
    }
    return s != nullptr;
}

}  // namespace decodecg
