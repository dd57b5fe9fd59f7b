#pragma once
// The transitions' own small layer over Direct3D 9: the module's current
// device, holders that remember their creation parameters across a device
// reset, an off-screen render target, a per-draw state cache and the
// pre-transformed screen vertex. Main thread only.
#include <cstdint>
#include <map>

#include "include/d3d9.h"
#include "transitions/geometry.h"

namespace viewtrans {

using d3d9::IDirect3DDevice9;

// The device every operation here works through (null: none). Set only by the
// Direct3D transition object; setting takes a reference and gives the old one back.
IDirect3DDevice9* CurrentDevice();
void SetCurrentDevice(IDirect3DDevice9* device);

// Vertex of format 0x144: pre-transformed position, diffuse colour, one texture coordinate set.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
inline constexpr uint32_t kScreenFVF = 0x144;

// A vertex at pixel position (x, y): shifted by half a pixel so texel centres meet pixel centres.
inline ScreenVertex MakeVertex(float x, float y, float u, float v, uint32_t alpha = 255) {
    return {x - 0.5f, y - 0.5f, 0.5f, 1.0f, (alpha << 24) | 0xFFFFFFu, u, v};
}

int FVFVertexSize(uint32_t fvf);

// Skips state changes already made through the same cache; built for one draw.
// Nothing is read back from the device, so a state it has not seen is always sent.
class DXStateCache {
public:
    bool SetRenderState(d3d9::D3DRENDERSTATETYPE state, uint32_t value);
    bool SetSamplerState(d3d9::D3DSAMPLERSTATETYPE type, uint32_t value);               // sampler 0
    bool SetTextureStageState(d3d9::D3DTEXTURESTAGESTATETYPE type, uint32_t value);     // stage 0
    bool SetStream(class DXVertexBuffer& buffer);

private:
    std::map<uint32_t, uint32_t> render_;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> sampler_;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> stage_;
    bool fvfKnown_ = false;
    uint32_t fvf_ = 0;
    d3d9::IDirect3DVertexBuffer9* stream_ = nullptr;
    uint32_t streamStride_ = 0;
};

class DXVertexBuffer {
public:
    explicit DXVertexBuffer(uint32_t fvf = kScreenFVF) : fvf(fvf) {}
    DXVertexBuffer(const DXVertexBuffer&) = delete;
    DXVertexBuffer& operator=(const DXVertexBuffer&) = delete;
    ~DXVertexBuffer() { Release(); }

    bool Create(int count);
    void Release();
    // Device loss: the buffer goes, the sizes stay.
    void ReleaseObject() { SafeRelease(buffer); }
    // Locks the whole buffer with discard; null (after the error box) on failure.
    ScreenVertex* Lock();
    // A failed unlock only shows the error box.
    void Unlock();

    uint32_t fvf;
    d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
    int stride = 0;
    int vertexCount = 0;
    int triangleListCount = 0;
    int triangleStripCount = 0;
    int lineListCount = 0;
};

struct DXDepthStencil {
    DXDepthStencil() = default;
    DXDepthStencil(const DXDepthStencil&) = delete;
    DXDepthStencil& operator=(const DXDepthStencil&) = delete;
    ~DXDepthStencil() { Release(); }

    bool Create(bool discard, int width, int height, d3d9::D3DFORMAT format, d3d9::D3DMULTISAMPLE_TYPE ms,
                uint32_t quality);
    void Release();

    bool Recreate() { return Create(discard, width, height, format, multiSample, quality); }
    // Device loss: the surfaces go, the parameters and created stay.
    void ReleaseObjects();

    d3d9::IDirect3DSurface9* surface = nullptr;
    // The device's depth surface while this one is bound; it may be null (the
    // device had none), so whether one is held is told by hasSaved.
    d3d9::IDirect3DSurface9* saved = nullptr;
    bool hasSaved = false;
    bool valid = false;
    bool created = false;
    int width = 0, height = 0;
    d3d9::D3DFORMAT format = d3d9::D3DFMT_D16;
    d3d9::D3DMULTISAMPLE_TYPE multiSample = d3d9::D3DMULTISAMPLE_NONE;
    uint32_t quality = 0;
    bool discard = true;
};

struct DXRenderTexture {
    DXRenderTexture() = default;
    DXRenderTexture(const DXRenderTexture&) = delete;
    DXRenderTexture& operator=(const DXRenderTexture&) = delete;
    ~DXRenderTexture() { Release(); }

    bool Create(d3d9::D3DFORMAT format, int width, int height, int levels);
    bool Recreate() { return Create(createFormat, createWidth, createHeight, createLevels); }
    void Release();
    void ReleaseObjects();

    d3d9::IDirect3DTexture9* texture = nullptr;
    bool valid = false;
    int width = 0, height = 0, levels = 1;
    uint32_t usage = d3d9::D3DUSAGE_RENDERTARGET;
    d3d9::D3DFORMAT format = d3d9::D3DFMT_A8R8G8B8;
    d3d9::D3DPOOL pool = d3d9::D3DPOOL_DEFAULT;
    d3d9::IDirect3DSurface9* surface = nullptr;  // level 0
    d3d9::IDirect3DSurface9* saved = nullptr;    // the device's target while bound
    // Creation parameters, kept across a device loss.
    int createWidth = 0, createHeight = 0, createLevels = 1;
    d3d9::D3DFORMAT createFormat = d3d9::D3DFMT_A8R8G8B8;
    bool created = false;
};

// A place to draw a view off screen; with multisampling the drawing goes to a
// multisampled surface and is resolved into the texture at End.
class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget() { Destroy(); }

    bool Create(d3d9::D3DMULTISAMPLE_TYPE ms, int width, int height);
    bool Begin();
    bool End();
    bool OnLostDevice();
    bool OnResetDevice();
    void Destroy();

    d3d9::IDirect3DTexture9* Texture() const { return texture.texture; }

    d3d9::IDirect3DSurface9* msSurface = nullptr;
    d3d9::IDirect3DSurface9* msSaved = nullptr;
    int msWidth = 0, msHeight = 0;
    d3d9::D3DFORMAT msFormat = d3d9::D3DFMT_A8R8G8B8;
    d3d9::D3DMULTISAMPLE_TYPE msType = d3d9::D3DMULTISAMPLE_NONE;
    bool msCreated = false;
    DXDepthStencil depth;
    DXRenderTexture texture;
    int width = 0, height = 0;
    bool created = false;
    bool multisampling = false;

private:
    bool CreateMultisampled();
    void ReleaseMultisampled();
};

// m becomes m x n (row vectors, rows stored first); returns m.
Matrix4& MatrixMultiply(Matrix4& m, const Matrix4& n);

}  // namespace viewtrans
