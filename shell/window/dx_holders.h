/*
 * Declares holders that pair a Direct3D interface with what is needed to make it again. The plain
 * structs are the building blocks; RenderTarget and UpdateTexturePair combine them, and the vertex
 * buffer and pixel shader stand alone. All follow one cycle: create, free the object on loss,
 * remake it on reset, release. None can be copied, since two owners would release the same
 * reference twice. The device is passed into each call that needs it and is not stored, so a new
 * device can simply be handed in after the old one is gone.
 */
#pragma once
// Small owners of one Direct3D object each. They remember what they were made
// with, drop the object on device loss and make it again afterwards; the
// presenter is built from them.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "include/d3d9.h"
#include "include/surface.h"

namespace orvane {

using d3d9::IDirect3DDevice9;

// A texture with its creation parameters. The fields are open to the other holders, which read the
// interface and the flag directly.
struct DXTexture {
    d3d9::IDirect3DTexture9* texture = nullptr;
    // True from a successful Create until Release. It stays true across a device loss, when
    // texture is null, so check the pointer before drawing.
    bool valid = false;
    int width = 0, height = 0, levels = 0;
    uint32_t usage = 0;
    d3d9::D3DFORMAT format = d3d9::D3DFMT_A8R8G8B8;
    d3d9::D3DPOOL pool = d3d9::D3DPOOL_DEFAULT;

    DXTexture() = default;
    DXTexture(const DXTexture&) = delete;
    DXTexture& operator=(const DXTexture&) = delete;
    ~DXTexture() { Release(); }
    bool Create(IDirect3DDevice9* d, int w, int h, int levels, uint32_t usage, d3d9::D3DFORMAT f, d3d9::D3DPOOL p);
    // The members are passed by value, so Create can overwrite them with the same numbers without
    // harm.
    bool Recreate(IDirect3DDevice9* d) { return Create(d, width, height, levels, usage, format, pool); }
    void Release();
    // Call this on loss and Release at the end: after Release the reset code no longer remakes the
    // texture.
    void ReleaseObject();  // device loss: parameters and flag stay
};

// A depth surface and the slot for the one it pushes aside while it is bound.
struct DXDepthStencil {
    d3d9::IDirect3DSurface9* surface = nullptr;
    // Owned: the device adds a reference when it hands the surface out, so it has to be released
    // once it is bound again.
    d3d9::IDirect3DSurface9* kept = nullptr;  // the device's previous depth surface while bound
    bool valid = false;
    int width = 0, height = 0;
    d3d9::D3DFORMAT format = d3d9::D3DFMT_D16;
    d3d9::D3DMULTISAMPLE_TYPE multiSample = d3d9::D3DMULTISAMPLE_NONE;
    uint32_t quality = 0;
    bool discard = true;

    DXDepthStencil() = default;
    DXDepthStencil(const DXDepthStencil&) = delete;
    DXDepthStencil& operator=(const DXDepthStencil&) = delete;
    ~DXDepthStencil() { Release(); }
    bool Create(IDirect3DDevice9* d, int w, int h, d3d9::D3DFORMAT f, d3d9::D3DMULTISAMPLE_TYPE ms, uint32_t q,
                bool discard);
    bool Recreate(IDirect3DDevice9* d) { return Create(d, width, height, format, multiSample, quality, discard); }
    void Release();
    void ReleaseObject();
};

// A colour surface that can be multisampled but not used as a texture. RenderTarget makes one only
// when anti-aliasing is asked for.
struct DXRenderSurface {
    d3d9::IDirect3DSurface9* surface = nullptr;
    d3d9::IDirect3DSurface9* kept = nullptr;  // the device's previous render target while bound
    int width = 0, height = 0;
    d3d9::D3DFORMAT format = d3d9::D3DFMT_A8R8G8B8;
    d3d9::D3DMULTISAMPLE_TYPE multiSample = d3d9::D3DMULTISAMPLE_NONE;
    bool valid = false;

    DXRenderSurface() = default;
    DXRenderSurface(const DXRenderSurface&) = delete;
    DXRenderSurface& operator=(const DXRenderSurface&) = delete;
    ~DXRenderSurface() { Release(); }
    bool Create(IDirect3DDevice9* d, int w, int h, d3d9::D3DFORMAT f, d3d9::D3DMULTISAMPLE_TYPE ms);
    bool Recreate(IDirect3DDevice9* d) { return Create(d, width, height, format, multiSample); }
    void Release();
    void ReleaseObject();
};

// A texture that can be drawn to and then drawn with. Both the texture and its level 0 surface are
// owned references, and both must go on device loss.
struct DXRenderTexture {
    DXTexture texture;
    d3d9::IDirect3DSurface9* surface = nullptr;  // level 0
    d3d9::IDirect3DSurface9* kept = nullptr;     // the device's previous render target while bound
    int width = 0, height = 0, levels = 1;
    d3d9::D3DFORMAT format = d3d9::D3DFMT_A8R8G8B8;
    bool valid = false;

    DXRenderTexture() = default;
    DXRenderTexture(const DXRenderTexture&) = delete;
    DXRenderTexture& operator=(const DXRenderTexture&) = delete;
    ~DXRenderTexture() { Release(); }
    bool Create(IDirect3DDevice9* d, int w, int h, int levels, d3d9::D3DFORMAT f);
    // Usage and pool are not stored here because Create always passes the same two.
    bool Recreate(IDirect3DDevice9* d) { return Create(d, width, height, levels, format); }
    void Release();
    void ReleaseObject();
};

// An off-screen picture. Draw between BeginRenderTarget and EndRenderTarget, then use Texture().
// With multisampling the texture holds the new picture only after a successful end.
class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget() { Release(); }

    bool Create(IDirect3DDevice9* d, int w, int h, d3d9::D3DMULTISAMPLE_TYPE ms);
    bool BeginRenderTarget(IDirect3DDevice9* d);
    bool EndRenderTarget(IDirect3DDevice9* d);
    void OnLostDevice();
    bool OnResetDevice(IDirect3DDevice9* d);
    void Release();

    bool IsCreated() const { return created_; }
    bool IsMultisampled() const { return multisampled_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Null before Create and between loss and reset. The pointer is lent without a new reference
    // and changes on every remake, so fetch it again instead of storing it.
    d3d9::IDirect3DTexture9* Texture() const { return texture_.texture.texture; }
    d3d9::IDirect3DSurface9* TextureSurface() const { return texture_.surface; }

private:
    DXRenderSurface colour_;
    DXDepthStencil depth_;
    DXRenderTexture texture_;
    int width_ = 0, height_ = 0;
    // Set as the last step of Create and cleared only by Release, so it stays true through a
    // device loss.
    bool created_ = false;
    bool multisampled_ = false;
};

// A system-memory texture the surface is copied into, and the default-pool
// texture it is moved to for drawing.
class UpdateTexturePair {
public:
    // Call Create once, then Upload for each new picture; Texture() is the side to draw with.
    bool Create(IDirect3DDevice9* d, int w, int h);
    bool Clear();
    bool Upload(IDirect3DDevice9* d, ISurface* surface);
    void OnLostDevice();
    bool OnResetDevice(IDirect3DDevice9* d);
    void Release();
    d3d9::IDirect3DTexture9* Texture() const { return video_.texture; }

private:
    DXTexture system_;
    DXTexture video_;
};

// A vertex buffer that grows on demand and is drawn as one triangle strip. The order is Ensure,
// Lock, write Count() vertices, Unlock, Draw.
class DXVertexBuffer {
public:
    // The vertex format is fixed for life, and the stride follows from it at the first Ensure.
    explicit DXVertexBuffer(uint32_t fvf = 0) : fvf_(fvf) {}
    DXVertexBuffer(const DXVertexBuffer&) = delete;
    DXVertexBuffer& operator=(const DXVertexBuffer&) = delete;
    ~DXVertexBuffer() { Release(); }

    static uint32_t StrideOf(uint32_t fvf);
    bool Ensure(IDirect3DDevice9* d, int count);
    bool Draw(IDirect3DDevice9* d);
    // Writers lock the whole buffer with DISCARD and unlock.
    void* Lock();
    bool Unlock();
    void Release();
    // Only the room comes back, not the vertices; they must be written again before the next Draw.
    // A buffer that was never sized has nothing to remake.
    bool OnResetDevice(IDirect3DDevice9* d) { return count_ > 0 ? Ensure(d, count_) : true; }
    d3d9::IDirect3DVertexBuffer9* Buffer() const { return buffer_; }
    uint32_t Stride() const { return stride_; }
    int Count() const { return count_; }

private:
    d3d9::IDirect3DVertexBuffer9* buffer_ = nullptr;
    uint32_t fvf_;
    uint32_t stride_ = 0;
    // Vertices in use, which may be fewer than the buffer has room for.
    int count_ = 0;
    // Size of the current buffer in bytes, 0 when there is none; Ensure compares against it to
    // decide on reuse.
    uint32_t bytes_ = 0;
    bool locked_ = false;
};

// A pixel shader, its byte code and a memory of the constants last sent. Put BeginScaling and
// EndScaling round the draw calls that need it.
class DXPixelShader {
public:
    DXPixelShader() = default;
    DXPixelShader(const DXPixelShader&) = delete;
    DXPixelShader& operator=(const DXPixelShader&) = delete;
    ~DXPixelShader() { Release(); }

    bool LoadScalingShader(IDirect3DDevice9* d, void* instance);
    bool OnResetDevice(IDirect3DDevice9* d);
    bool SetShaderConstant(IDirect3DDevice9* d, int reg, float x, float y, float z, float w);
    bool BeginScaling(IDirect3DDevice9* d, int texW, int texH, int srcW, int srcH);
    bool EndScaling(IDirect3DDevice9* d);
    // For use when something else has set shader constants; otherwise a value that looks unchanged
    // would not be sent.
    void ForgetConstants() { cache_.clear(); }
    void OnLostDevice();  // the object only
    void Release();       // the object and the byte code
    bool HasByteCode() const { return !code_.empty(); }
    d3d9::IDirect3DPixelShader9* Shader() const { return shader_; }

private:
    d3d9::IDirect3DPixelShader9* shader_ = nullptr;
    // Kept for as long as the shader may have to be remade; an empty vector means none is loaded.
    std::vector<uint8_t> code_;
    // The last four floats sent to each register, by register number. It must be emptied whenever
    // the device's own constants may differ.
    std::map<int, std::array<float, 4>> cache_;
};

// Shader versions as major x 10 + minor (3.0 gives 30).
bool GetShaderVersions(IDirect3DDevice9* d, int* vertex, int* pixel);

}  // namespace orvane
