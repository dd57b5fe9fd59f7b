/*
 * Declares a Direct3D 9 device that draws in software, as classes implementing the interfaces of
 * d3d9.h. Direct3D creates a Device, and the Device's Create methods make the textures, surfaces,
 * vertex buffers and shaders. Setters keep state values and raw pointers to bound objects in the
 * Device, and a draw works from what is set at that moment. Resource carries the two counts the
 * resource classes share, Pixels is the storage behind a Surface, and a Texture is a row of
 * Surfaces, one per level. Classes with an Allocate or Init are made in two steps: construct, then
 * call it and check the bool.
 */
#pragma once
// The CPU Direct3D 9 device: objects and their reference counts.
//
// Counting follows Direct3D 9: every resource holds a reference on its device
// while anyone outside holds one on the resource; the device's bindings
// (textures, render target, depth surface, stream, shader) hold private
// references, so a resource released while bound lives on until it is unbound
// or the device goes. Texture levels share their texture's counts; the back
// buffer and the automatic depth surface belong to the device.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "include/d3d9.h"

namespace d3d9::cpu {

// One limit for every width and height the device accepts.
inline constexpr uint32_t kMaxDimension = 8192;
// 64 MiB, or 67,108,864 bytes. At 28 bytes a vertex, the stride the tests use, that is 2,396,745
// whole vertices.
inline constexpr uint32_t kMaxVertexBufferBytes = 64u << 20;
// Registers run from 0 to 223, so a range fits only while start + count is at most 224. Start 223
// with count 2 would end at 225, which the tests expect to be refused.
inline constexpr uint32_t kShaderConstantCount = 224;

class Device;
class Texture;

// Pixel storage of one surface: 4 bytes per colour pixel, 2 per D16 depth value.
struct Pixels {
    // Owns the block that bits points into. The aligned start may lie some bytes past
    // memory.get(), so the block is freed through memory and bits is never a pointer to delete.
    // The unique_ptr also makes Pixels movable but not copyable.
    std::unique_ptr<uint8_t[]> memory;
    uint8_t* bits = nullptr;  // 16-byte aligned
    // In bytes, not pixels. Row widens y to size_t before multiplying and checks nothing, so the
    // caller keeps y below height.
    int32_t pitch = 0;
    uint32_t width = 0, height = 0;
    uint32_t bytesPerPixel = 4;
    // bits is null until storage exists, so the result has to be checked before Row is used.
    bool Allocate(uint32_t w, uint32_t h, uint32_t bpp);
    uint8_t* Row(uint32_t y) const { return bits + static_cast<size_t>(y) * pitch; }
};

template <class I>
class Resource : public I {
public:
    int AddRef() override;
    int Release() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    // Virtual because a binding holds a Surface that may be a texture level: the override has to
    // reach the texture's count, or unbinding could free the texture under its level.
    virtual void InternalAddRef() { ++internal_; }
    virtual void InternalRelease();
    Device* Owner() const { return device_; }

protected:
    // implicit: owned by the device; counts never delete it and start at 0.
    Resource(Device* device, bool implicit);
    // Protected, so code holding a plain Resource pointer cannot delete it. The final classes
    // still have public implicit destructors, which is what lets a unique_ptr own the surfaces in
    // Texture::levels, backBuffer_ and autoDepth_.
    virtual ~Resource() = default;
    Device* device_;
    // Has no default here because the start depends on implicit: 0 for the device's own surfaces,
    // 1 for a resource handed to its creator.
    int public_;
    int internal_ = 0;
    bool implicit_;
};

class Surface final : public Resource<IDirect3DSurface9> {
public:
    // container: the texture whose level this is (counts forward to it).
    Surface(Device* device, const SurfaceDesc& desc, bool lockable, Texture* container, bool implicit);
    int AddRef() override;
    int Release() override;
    void InternalAddRef() override;
    void InternalRelease() override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;
    HRESULT GetDesc(SurfaceDesc* out) override;
    HRESULT LockRect(LockedRect* out, const Rect* rect, uint32_t flags) override;
    HRESULT UnlockRect() override;
    HRESULT Lock(LockedRect* out, const Rect* rect, uint32_t flags);  // LockRect without the hooks

    // D16 takes 2 bytes a pixel and any other format 4, so a new format of another size needs a
    // case here. A 64 pixel row holds 128 bytes of depth or 256 of colour.
    bool Allocate() { return pixels.Allocate(desc.width, desc.height, desc.format == D3DFMT_D16 ? 2 : 4); }
    bool IsColor() const { return desc.format == D3DFMT_A8R8G8B8 || desc.format == D3DFMT_X8R8G8B8; }
    bool IsRenderTarget() const { return (desc.usage & D3DUSAGE_RENDERTARGET) != 0; }
    bool IsDepth() const { return (desc.usage & D3DUSAGE_DEPTHSTENCIL) != 0; }
    Texture* Container() const { return container_; }

    SurfaceDesc desc;
    Pixels pixels;
    bool lockable;
    // One flag per surface, so the levels of a texture are locked independently of each other. A
    // second lock while it is set is refused.
    bool locked = false;
    uint32_t level = 0;

private:
    Texture* container_;
};

class Texture final : public Resource<IDirect3DTexture9> {
public:
    Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
            D3DPOOL pool);
    bool Allocate();
    // A full chain from kMaxDimension has 14 levels, 8192 down to 1, so the narrowing cast loses
    // nothing.
    uint32_t GetLevelCount() override { return static_cast<uint32_t>(levels.size()); }
    HRESULT GetLevelDesc(uint32_t level, SurfaceDesc* out) override;
    HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** out) override;
    HRESULT LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override;
    HRESULT UnlockRect(uint32_t level) override;

    // The part of level 0 written since the last UpdateTexture from it.
    void AddDirty(const Rect& r);
    // The index is the level number. Surfaces sit behind unique_ptr, so their addresses hold even
    // if the vector moves its elements, as raw pointers to them are kept in the device's bindings.
    std::vector<std::unique_ptr<Surface>> levels;
    Rect dirty;
    // Starts true, so a texture that was never locked still counts as changed for its first
    // UpdateTexture.
    bool hasDirty = true;
    D3DPOOL pool;
    uint32_t usage;

private:
    uint32_t width_, height_, levelCount_;
    D3DFORMAT format_;
};

class VertexBuffer final : public Resource<IDirect3DVertexBuffer9> {
public:
    VertexBuffer(Device* device, const VertexBufferDesc& desc);
    HRESULT Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(VertexBufferDesc* out) override;
    VertexBufferDesc desc;
    std::vector<uint8_t> data;
    // The tests expect both a second Lock and a draw from the buffer to fail while this is set.
    bool locked = false;
};

// The one pixel program the device runs: the bicubic scaling of the presenter.
class PixelShader final : public Resource<IDirect3DPixelShader9> {
public:
    explicit PixelShader(Device* device) : Resource(device, false) {}
};

class Direct3D;

class Device final : public IDirect3DDevice9 {
public:
    Device(Direct3D* d3d, WindowHandle window, const PresentParameters& params);
    bool Init();
    ~Device();

    int AddRef() override;
    int Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D9** out) override;
    HRESULT GetDeviceCaps(Caps* out) override;
    HRESULT Present(const Rect* source, const Rect* dest, WindowHandle window,
                    const void* dirtyRegion) override;
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** out) override;
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** out) override;
    HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               uint32_t quality, bool lockable, IDirect3DSurface9** out) override;
    HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard,
                                      IDirect3DSurface9** out) override;
    HRESULT CreatePixelShader(const void* byteCode, size_t bytes, IDirect3DPixelShader9** out) override;
    HRESULT UpdateTexture(IDirect3DTexture9* source, IDirect3DTexture9* dest) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const Rect* sourceRect, IDirect3DSurface9* dest,
                        const Rect* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** out) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(uint32_t count, const ClearRect* rects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
    HRESULT SetTexture(uint32_t stage, IDirect3DTexture9* texture) override;
    HRESULT GetTexture(uint32_t stage, IDirect3DTexture9** out) override;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override;
    HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) override;
    HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override;
    HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) override;
    HRESULT SetFVF(uint32_t fvf) override;
    HRESULT GetFVF(uint32_t* fvf) override;
    HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                            uint32_t stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** out) override;
    HRESULT SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) override;
    HRESULT GetPixelShaderConstantF(uint32_t startRegister, float* data, uint32_t count) override;

    // lostPolls is how many TestCooperativeLevel calls answer D3DERR_DEVICELOST before the answer
    // turns to D3DERR_DEVICENOTRESET.
    void InjectLoss(int lostPolls);
    // Our own objects only: a foreign or null pointer gives null.
    static Surface* AsSurface(IDirect3DSurface9* s);
    static Texture* AsTexture(IDirect3DTexture9* t);

private:
    void SetDefaultStates();
    template <class T>
    void Bind(T*& slot, T* value);

    // Starts at the creator's reference; resources held from outside add theirs on top.
    int refs_ = 1;
    Direct3D* d3d_;
    WindowHandle window_;
    PresentParameters params_;
    // Owned here and built as implicit surfaces, so an outside Release that reaches 0 does not
    // free them.
    std::unique_ptr<Surface> backBuffer_, autoDepth_;

    // Zero is not the Direct3D default for many states (the texture factor starts as 0xFFFFFFFF),
    // so SetDefaultStates has to run before the first draw.
    uint32_t rs_[kRenderStateCount] = {};
    uint32_t tss_[kStageCount][kStageStateCount] = {};
    uint32_t ss_[kSamplerCount][kSamplerStateCount] = {};
    // Raw pointers from here to shader_: private references, not these members, keep the objects
    // alive, so a slot must not be overwritten without moving its reference too.
    Texture* textures_[kStageCount] = {};
    Surface* renderTarget_ = nullptr;
    Surface* depth_ = nullptr;
    VertexBuffer* stream_ = nullptr;
    uint32_t streamOffset_ = 0, streamStride_ = 0;
    uint32_t fvf_ = 0;
    PixelShader* shader_ = nullptr;
    float shaderConstants_[kShaderConstantCount][4] = {};
    bool inScene_ = false;
    bool simd_;  // the processor probes, read once when the device is made
    bool avx2_;
    bool lost_ = false;
    int lostPolls_ = 0;
};

class Direct3D final : public IDirect3D9 {
public:
    int AddRef() override;
    int Release() override;
    uint32_t GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) override;
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, Caps* out) override;
    HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, bool windowed,
                                       D3DMULTISAMPLE_TYPE multiSample, uint32_t* qualityLevels) override;
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, WindowHandle focusWindow,
                         uint32_t behaviorFlags, PresentParameters* params, IDirect3DDevice9** out) override;
    static void FillCaps(Caps* out);

private:
    int refs_ = 1;
};

}  // namespace d3d9::cpu
