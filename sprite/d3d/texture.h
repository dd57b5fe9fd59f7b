#pragma once
// A sprite image in a Direct3D texture: a sprite's own texture or a texture
// page. Textures are one level, A8R8G8B8, managed, with power-of-two sides;
// uploads pad the image by up to two columns and rows of its edge pixels so
// that filtering near the border samples the image's own colour.
#include <cstdint>

#include "include/d3d9.h"
#include "include/surface.h"

namespace dravel {

// The smallest power of two not below n (1 for n <= 1).
int32_t PowerOfTwo(int32_t n);

class D3DTexture {
public:
    D3DTexture();
    ~D3DTexture() { Release(); }
    D3DTexture(const D3DTexture&) = delete;
    D3DTexture& operator=(const D3DTexture&) = delete;

    // Fits the texture to the surface and uploads it whole at (0, 0); null releases.
    bool LoadSurface(ISurface* surface);
    // A texture of the powers of two not below width and height.
    bool EnsureSize(int32_t width, int32_t height);
    // Copies the surface (imageWidth x imageHeight) to (x0, y0), padding up to the bound.
    bool Upload(ISurface* surface, int32_t x0, int32_t y0, int32_t boundWidth, int32_t boundHeight,
                int32_t imageWidth, int32_t imageHeight);
    void Release();
    // Device loss: the object goes, the sizes stay.
    void ReleaseObject();

    d3d9::IDirect3DTexture9* Texture() const { return texture_; }
    int32_t TextureWidth() const { return textureWidth_; }
    int32_t TextureHeight() const { return textureHeight_; }
    int32_t ImageWidth() const { return imageWidth_; }
    int32_t ImageHeight() const { return imageHeight_; }
    bool Simd() const { return simd_; }
    void SetSimd(bool on) { simd_ = on; }

private:
    bool Make(int32_t tw, int32_t th);

    d3d9::IDirect3DTexture9* texture_ = nullptr;
    int32_t textureWidth_ = 0, textureHeight_ = 0;
    int32_t imageWidth_ = 0, imageHeight_ = 0;
    bool simd_;
};

}  // namespace dravel
