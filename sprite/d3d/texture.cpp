/*
 * Copies surfaces into A8R8G8B8 textures, converting each pixel to suit the channels the surface
 * has and repeating the image's edge into the spare room. LoadSurface serves an image with a
 * texture of its own: it sizes the texture through Make and fills it through Upload. A texture
 * page instead calls EnsureSize and then Upload once for each image it holds. Make takes the
 * device from GetSharedDevice, so a device must be shared before either path can create a texture.
 */
#include "sprite/d3d/texture.h"

#include <emmintrin.h>

#include <cstring>

#include "base/usernotice.h"
#include "common/cpu.h"
#include "sprite/d3d/dx_state.h"

namespace dravel {

using namespace d3d9;

// 100 gives 128 and 128 stays 128. Doubling stops at 1 << 30, because one more shift would
// overflow, so a larger n gets a result below itself.
int32_t PowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

D3DTexture::D3DTexture() : simd_(cpu::IsSSESupported() && cpu::IsSSE2Supported()) {}

void D3DTexture::Release() {
    ReleaseObject();
    textureWidth_ = textureHeight_ = imageWidth_ = imageHeight_ = 0;
}

void D3DTexture::ReleaseObject() {
    if (texture_) texture_->Release();
    texture_ = nullptr;
}

bool D3DTexture::Make(int32_t tw, int32_t th) {
    IDirect3DDevice9* device = GetSharedDevice();
    // A missing device fails quietly; the message below is for a device that refuses the texture.
    if (!device) return false;
    if (Failed(device->CreateTexture(uint32_t(tw), uint32_t(th), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     &texture_))) {
        texture_ = nullptr;
        base::ShowErrorMessage("Direct3Dテクスチャの生成に失敗しました\n(%d x %d)", tw, th);
        return false;
    }
    return true;
}

bool D3DTexture::LoadSurface(ISurface* surface) {
    if (!surface) {
        Release();
        return true;
    }
    const int32_t w = surface->GetWidth(), h = surface->GetHeight();
    const int32_t tw = PowerOfTwo(w), th = PowerOfTwo(h);
    // The rounded sides decide reuse: 300 x 200 and 400 x 250 both need 512 x 256, so the second
    // overwrites the first in place.
    if (!texture_ || textureWidth_ != tw || textureHeight_ != th) {
        Release();
        if (!Make(tw, th)) return false;
    }
    // The sizes are stored only after a good upload. If it fails on a new texture they are still
    // 0, which makes the next LoadSurface build the texture again.
    if (!Upload(surface, 0, 0, tw, th, w, h)) return false;
    textureWidth_ = tw;
    textureHeight_ = th;
    imageWidth_ = w;
    imageHeight_ = h;
    return true;
}

bool D3DTexture::EnsureSize(int32_t width, int32_t height) {
    const int32_t tw = PowerOfTwo(width), th = PowerOfTwo(height);
    if (texture_ && textureWidth_ == width && textureHeight_ == height) {
        textureWidth_ = tw;
        textureHeight_ = th;
        imageWidth_ = width;
        imageHeight_ = height;
        return true;
    }
    Release();
    if (!Make(tw, th)) return false;
    textureWidth_ = tw;
    textureHeight_ = th;
    imageWidth_ = width;
    imageHeight_ = height;
    return true;
}

namespace {

// Which channels a surface carries. None never reaches ConvertRow, because Upload skips the copy
// for it.
enum class Kind { Both, ColourOnly, AlphaOnly, None };

inline uint32_t Convert(uint32_t v, Kind kind) {
    switch (kind) {
    case Kind::Both: return v;
    case Kind::ColourOnly: return v | 0xFF000000u;
    default: {
        const uint32_t a = v >> 24;
        return 0xFF000000u | a << 16 | a << 8 | a;
    }
    }
}

// One row of w pixels; both forms give the same words.
void ConvertRow(uint32_t* dst, const uint8_t* src, const uint8_t* alpha, int32_t w, Kind kind, bool simd) {
    int32_t x = 0;
    if (alpha) {
        // Alpha held apart from the colour: join them first.
        for (; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, src + 4 * x, 4);
            // The separate alpha map replaces whatever the top byte of the colour word held.
            v = (v & 0x00FFFFFFu) | uint32_t(alpha[x]) << 24;
            dst[x] = Convert(v, kind);
        }
        return;
    }
    if (simd) {
        const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
        for (; x + 4 <= w; x += 4) {
            // Unaligned loads and stores, as neither row is known to start on a 16-byte boundary.
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
            if (kind == Kind::ColourOnly) {
                v = _mm_or_si128(v, opaque);
            } else if (kind == Kind::AlphaOnly) {
                // Spreads alpha over all four bytes by doubling: 0x0000004D, then 0x00004D4D, then
                // 0x4D4D4D4D; the top byte is then forced to FF.
                __m128i a = _mm_srli_epi32(v, 24);
                a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
                a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
                v = _mm_or_si128(a, opaque);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), v);
        }
    }
    // Finishes the last w % 4 pixels after the SSE2 loop, or does the whole row when that loop did
    // not run.
    for (; x < w; ++x) {
        uint32_t v;
        std::memcpy(&v, src + 4 * x, 4);
        dst[x] = Convert(v, kind);
    }
}

}  // namespace

bool D3DTexture::Upload(ISurface* surface, int32_t x0, int32_t y0, int32_t bw, int32_t bh, int32_t w, int32_t h) {
    if (!texture_ || !surface || w > bw || h > bh || x0 < 0 || y0 < 0 || w < 0 || h < 0) return false;
    // The region must lie inside the texture and the image inside the surface.
    SurfaceDesc desc;
    // Asks the texture for its real size, because LoadSurface has not yet stored textureWidth_ and
    // textureHeight_ when it calls here. The sums are 64-bit so that a large offset cannot wrap
    // past the check.
    if (Failed(texture_->GetLevelDesc(0, &desc)) || int64_t(x0) + bw > int64_t(desc.width) ||
        int64_t(y0) + bh > int64_t(desc.height) || w > surface->GetWidth() || h > surface->GetHeight())
        return false;
    LockedRect lr;
    if (Failed(texture_->LockRect(0, &lr, nullptr, 0))) {
        base::ShowErrorMessage("IDirect3DTexture9::LockRect()に失敗しました\n(%d x %d) <- (%d x %d)", bw, bh, w, h);
        return false;
    }
    // With more than two spare columns two are padded, otherwise all of them: 29 in 32 gives 31,
    // and 30 in 32 gives 32.
    const int32_t pw = bw - w > 2 ? w + 2 : bw;
    const int32_t ph = bh - h > 2 ? h + 2 : bh;
    Kind kind = Kind::None;
    if (surface->HasPixel() && surface->HasAMap()) kind = Kind::Both;
    else if (surface->HasPixel()) kind = Kind::ColourOnly;
    else if (surface->HasAMap()) kind = Kind::AlphaOnly;
    // The pitch counts bytes, so the row is found on a byte pointer before x0 is added in pixels.
    auto row = [&](int32_t r) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + intptr_t(y0 + r) * lr.pitch) + x0;
    };
    if (kind != Kind::None && w > 0) {
        for (int32_t r = 0; r < h; ++r) {
            uint32_t* d = row(r);
            const uint8_t* a = surface->GetAMapAddress(0, r);
            ConvertRow(d, surface->GetPixelAddress(0, r), kind == Kind::Both || kind == Kind::AlphaOnly ? a : nullptr,
                       w, kind, simd_);
            for (int32_t c = w; c < pw; ++c) d[c] = d[w - 1];
        }
        // Runs after the columns are padded, so copying pw pixels of the last row fills the corner
        // as well. With h at 0 there is no last row to copy.
        if (h > 0)
            for (int32_t r = h; r < ph; ++r) std::memcpy(row(r), row(h - 1), size_t(pw) * 4);
    }
    return Succeeded(texture_->UnlockRect(0));
}

}  // namespace dravel
