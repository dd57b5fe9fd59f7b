/*
 * Declares the types, numbers and abstract classes through which drawing code talks to a Direct3D
 * 9 style device. Control starts at Direct3DCreate9, whose object answers capability queries and
 * creates the device; the device then creates textures, buffers, surfaces and shaders, and holds
 * the state that its draw calls use. Calls that can fail return an HRESULT and deliver their
 * result through a pointer, so the result must be tested before the pointer is used. Objects are
 * reference-counted, and the small structs are plain values filled in by one side and read by the
 * other.
 */
#pragma once
// The Direct3D 9 subset the program draws with, as one C++ interface. The
// numbers of states, formats, blend factors, stage operations and results keep
// their Direct3D 9 values, because callers store and compare them. The only
// implementation is the CPU device under platform/d3d9/.
#include <cstddef>
#include <cstdint>

#include "include/interface.h"

// The window layer's handle (platform/window/win.h), named here without its header.
namespace platform::win {
// Stays an incomplete type here: a WindowHandle can be stored, compared and passed on, but not
// dereferenced without the window layer's header.
struct WindowRec;
}

namespace d3d9 {

using WindowHandle = platform::win::WindowRec*;

using HRESULT = int32_t;
using D3DCOLOR = uint32_t;  // alpha, red, green, blue from the top byte down

// Tests the sign, not equality with D3D_OK, so a positive code also counts as success.
inline constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
inline constexpr bool Failed(HRESULT hr) { return hr < 0; }

// --- results ---
inline constexpr HRESULT D3D_OK = 0;
// The top bit marks a failure. The literal does not fit a signed 32-bit integer, so the cast is
// needed to turn it into the negative value that Failed looks for; the same holds for the codes
// below.
inline constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086C);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086A);
inline constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866);
inline constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017C);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);

inline constexpr uint32_t D3D_SDK_VERSION = 32;
inline constexpr uint32_t D3DADAPTER_DEFAULT = 0;

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// --- formats, pools, usages ---
enum D3DFORMAT : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    // Has the same 32-bit layout as A8R8G8B8, but the top byte carries no alpha.
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_D16 = 80,
};
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };
// Bit flags, combined with |. Since the enum is unscoped over uint32_t, the combination passes
// straight into a usage parameter: D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC is 0x201.
enum : uint32_t {
    D3DUSAGE_RENDERTARGET = 0x1,
    D3DUSAGE_DEPTHSTENCIL = 0x2,
    D3DUSAGE_WRITEONLY = 0x8,
    D3DUSAGE_DYNAMIC = 0x200,
};
enum D3DRESOURCETYPE : uint32_t { D3DRTYPE_SURFACE = 1, D3DRTYPE_TEXTURE = 3, D3DRTYPE_VERTEXBUFFER = 6 };
// From 2 upwards the value is the number of samples itself. NONMASKABLE is no count; there the
// quality level picks the mode.
enum D3DMULTISAMPLE_TYPE : uint32_t {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_NONMASKABLE = 1,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_16_SAMPLES = 16,
};
// DISCARD gives up the old contents of a dynamic resource, while NOOVERWRITE promises to leave
// alone any data that earlier draws may still use. Swapping one for the other loses data or
// disturbs pending draws.
enum : uint32_t {
    D3DLOCK_READONLY = 0x10,
    D3DLOCK_NOSYSLOCK = 0x800,
    D3DLOCK_NOOVERWRITE = 0x1000,
    D3DLOCK_DISCARD = 0x2000,
    D3DLOCK_NO_DIRTY_UPDATE = 0x8000,
};

// --- device creation and presentation ---
enum : uint32_t {
    D3DCREATE_PUREDEVICE = 0x10,
    D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    D3DCREATE_MIXED_VERTEXPROCESSING = 0x80,
};
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
// The unsigned suffix and the uint32_t base keep IMMEDIATE, which has just the top bit set, from
// being read as negative.
enum : uint32_t { D3DPRESENT_INTERVAL_DEFAULT = 0, D3DPRESENT_INTERVAL_ONE = 1, D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u };
enum : uint32_t { D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000, D3DDEVCAPS_PUREDEVICE = 0x100000 };

// Packs the major version into bits 8 to 15 and the minor into bits 0 to 7, so D3DVS_VERSION(2, 0)
// is 0xFFFE0200. Both parts must stay below 256, or they spill into the neighbouring field. Within
// one shader kind a plain >= compares versions.
inline constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
// The prefix differs from that of vertex shaders, so a pixel shader version compares as greater
// than any vertex shader version and the two kinds must not be mixed in a comparison.
inline constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }

// --- render states (D3DRS_*) and their values ---
enum D3DRENDERSTATETYPE : uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    D3DRS_BLENDOPALPHA = 209,
};
// A table of this size can be indexed directly by state number: the highest one listed is 209. The
// numbers have gaps, so not every index is a named state.
inline constexpr uint32_t kRenderStateCount = 256;
enum : uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum : uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum : uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
// The new value stands on the left of the comparison: LESS lets a pixel through when its depth is
// below the stored depth, and GREATER in the alpha test when its alpha is above the reference.
enum D3DCMPFUNC : uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
// Factors that scale the source and the destination colour before the blend operation joins them.
// With SRCALPHA and INVSRCALPHA under ADD, a source of 200 at alpha 0.25 over a destination of 100
// gives 50 + 75 = 125.
enum D3DBLEND : uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
};
enum D3DBLENDOP : uint32_t { D3DBLENDOP_ADD = 1 };

// --- texture stage states (D3DTSS_*) ---
enum D3DTEXTURESTAGESTATETYPE : uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
    D3DTSS_CONSTANT = 32,
};
inline constexpr uint32_t kStageCount = 8;
// One more than the highest listed type, D3DTSS_CONSTANT = 32, so the type can serve as an index.
// A type with a higher number needs a larger count here.
inline constexpr uint32_t kStageStateCount = 33;
enum D3DTEXTUREOP : uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_ADD = 7,
    D3DTOP_BLENDCURRENTALPHA = 16,
};
// The low four bits choose the source and the higher bits modify it, so the source must be masked
// out before it is compared. 0x22 is TEXTURE with ALPHAREPLICATE: 0x22 & 0x0F leaves 0x02.
enum : uint32_t {
    D3DTA_SELECTMASK = 0x0F,
    D3DTA_DIFFUSE = 0x00,
    D3DTA_CURRENT = 0x01,
    D3DTA_TEXTURE = 0x02,
    D3DTA_TFACTOR = 0x03,
    D3DTA_COMPLEMENT = 0x10,
    D3DTA_ALPHAREPLICATE = 0x20,
};

// --- sampler states (D3DSAMP_*) ---
enum D3DSAMPLERSTATETYPE : uint32_t {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    // Direct3D 9 takes this bias as a float, so its bit pattern has to be copied into the uint32_t
    // value; a numeric conversion would give another bias.
    D3DSAMP_MIPMAPLODBIAS = 8,
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
};
inline constexpr uint32_t kSamplerCount = 16;
// Leaves indexes 0 to 13, enough for the listed types, which end at 10.
inline constexpr uint32_t kSamplerStateCount = 14;
// For a coordinate of 1.25, WRAP samples at 0.25, MIRROR at 0.75 and CLAMP at the edge, while
// BORDER takes the border colour.
enum D3DTEXTUREADDRESS : uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3, D3DTADDRESS_BORDER = 4 };
enum D3DTEXTUREFILTERTYPE : uint32_t { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2 };

// --- vertices and primitives ---
enum : uint32_t {
    D3DFVF_XYZ = 0x002,
    D3DFVF_XYZRHW = 0x004,
    // The position is a code within these bits, not one flag, so mask first and then compare with
    // D3DFVF_XYZ or D3DFVF_XYZRHW.
    D3DFVF_POSITION_MASK = 0x400E,
    D3DFVF_NORMAL = 0x010,
    D3DFVF_PSIZE = 0x020,
    D3DFVF_DIFFUSE = 0x040,
    D3DFVF_SPECULAR = 0x080,
    // The number of texture coordinate sets is (fvf & mask) >> D3DFVF_TEXCOUNT_SHIFT. XYZRHW |
    // DIFFUSE | TEX1 is 0x144, which gives 0x100 >> 8 = 1.
    D3DFVF_TEXCOUNT_MASK = 0xF00,
    D3DFVF_TEXCOUNT_SHIFT = 8,
    D3DFVF_TEX1 = 0x100,
};
// A list uses three vertices for each triangle; a strip uses three for the first and one for each
// further triangle. Two triangles therefore take 6 vertices or 4.
enum D3DPRIMITIVETYPE : uint32_t { D3DPT_TRIANGLELIST = 4, D3DPT_TRIANGLESTRIP = 5 };

// Selects which of Clear's value arguments matter: TARGET uses the colour, ZBUFFER uses z and
// STENCIL uses the stencil value.
enum : uint32_t { D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2, D3DCLEAR_STENCIL = 4 };

// --- small value types (our own layouts, holding only what the callers read) ---
struct Rect {
    // Right and bottom lie just outside the rectangle, so the width is right - left: 10 to 20
    // covers 10 pixels.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// A rectangle of Clear, as x1, y1, x2, y2.
struct ClearRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct LockedRect {
    // Bytes from one row to the next, which may exceed the row's pixel bytes. Step rows by the
    // pitch, not by width times pixel size.
    int32_t pitch = 0;
    // Points at the first pixel of the locked area, not of the whole surface, and is valid until
    // the matching unlock.
    void* bits = nullptr;
};
struct SurfaceDesc {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE type = D3DRTYPE_SURFACE;
    uint32_t usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    D3DMULTISAMPLE_TYPE multiSampleType = D3DMULTISAMPLE_NONE;
    uint32_t multiSampleQuality = 0;
    uint32_t width = 0, height = 0;
};
struct VertexBufferDesc {
    uint32_t usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    uint32_t size = 0;
    uint32_t fvf = 0;
};
struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};
struct Caps {
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    uint32_t adapterOrdinal = 0;
    uint32_t devCaps = 0;
    uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
    uint32_t maxTextureBlendStages = 0, maxSimultaneousTextures = 0;
    // Compared with the results of D3DVS_VERSION and D3DPS_VERSION. The default 0 is below all of
    // them, so an unfilled struct claims no shader support.
    uint32_t vertexShaderVersion = 0, pixelShaderVersion = 0;
};
// As it stands by default this describes a windowed swap chain sized to the window, with no depth
// buffer. The depth format matters when enableAutoDepthStencil is set.
struct PresentParameters {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;  // 0: the window's client size
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    uint32_t backBufferCount = 0;
    D3DMULTISAMPLE_TYPE multiSampleType = D3DMULTISAMPLE_NONE;
    uint32_t multiSampleQuality = 0;
    D3DSWAPEFFECT swapEffect = D3DSWAPEFFECT_DISCARD;
    WindowHandle deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    D3DFORMAT autoDepthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

// --- the objects ---
class IDirect3DDevice9;

// The destructors in this family are protected, so code that holds an interface pointer cannot
// delete the object; it gives up its reference instead.
class IDirect3DResource9 : public IInterface {
public:
    // The owning device, with a reference added.
    virtual HRESULT GetDevice(IDirect3DDevice9** out) = 0;
protected:
    ~IDirect3DResource9() = default;
};

// A colour or depth surface: a back buffer, a render target, a depth surface
// or one level of a texture. Colour pixels lie blue, green, red, alpha in memory.
class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual HRESULT GetDesc(SurfaceDesc* out) = 0;
    // rect null locks the whole surface.
    virtual HRESULT LockRect(LockedRect* out, const Rect* rect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect() = 0;
protected:
    ~IDirect3DSurface9() = default;
};

class IDirect3DTexture9 : public IDirect3DResource9 {
public:
    virtual uint32_t GetLevelCount() = 0;
    virtual HRESULT GetLevelDesc(uint32_t level, SurfaceDesc* out) = 0;
    // Hands out a reference to a surface that shares the level's pixels, so writing through the
    // surface changes the texture. The caller releases it.
    virtual HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** out) = 0;
    virtual HRESULT LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) = 0;
    // Takes the same level as the lock it ends; each level is locked on its own.
    virtual HRESULT UnlockRect(uint32_t level) = 0;
protected:
    ~IDirect3DTexture9() = default;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    // offset 0 and size 0 lock the whole buffer.
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(VertexBufferDesc* out) = 0;
protected:
    ~IDirect3DVertexBuffer9() = default;
};

class IDirect3DPixelShader9 : public IDirect3DResource9 {
protected:
    ~IDirect3DPixelShader9() = default;
};

// Works as a state machine: the Set calls leave render targets, textures, states, stream and
// shader in place, and DrawPrimitive names just a vertex range and uses whatever is set at that
// moment. Code that changes state for a short while must therefore read it first and put it back.
// In Direct3D 9 a Get call that delivers an object adds a reference, so such a save also needs a
// Release.
class IDirect3DDevice9 : public IInterface {
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDirect3D(class IDirect3D9** out) = 0;
    virtual HRESULT GetDeviceCaps(Caps* out) = 0;
    // Shows the back buffer in the device window (or in window when not null).
    // Source and destination rectangles and dirty regions are not supported: they must be null.
    virtual HRESULT Present(const Rect* source, const Rect* dest, WindowHandle window,
                            const void* dirtyRegion) = 0;

    // In Direct3D 9, levels = 0 asks for the full chain down to 1x1: an 8x2 texture gets 8x2, 4x1,
    // 2x1 and 1x1, four levels.
    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** out) = 0;
    virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** out) = 0;
    virtual HRESULT CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                                       D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool lockable,
                                       IDirect3DSurface9** out) = 0;
    virtual HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard,
                                              IDirect3DSurface9** out) = 0;
    // The byte code is the program's own shader image (see platform/d3d9/shader.h);
    // its size is passed so that a damaged image is never read past its end.
    virtual HRESULT CreatePixelShader(const void* byteCode, size_t bytes, IDirect3DPixelShader9** out) = 0;

    virtual HRESULT UpdateTexture(IDirect3DTexture9* source, IDirect3DTexture9* dest) = 0;
    // The way to read rendered pixels back: the data goes into a surface in system memory, which
    // can then be locked.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const Rect* sourceRect, IDirect3DSurface9* dest,
                                const Rect* destRect, D3DTEXTUREFILTERTYPE filter) = 0;

    virtual HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** out) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) = 0;

    // Draw calls belong between BeginScene and EndScene, and the scene is ended before Present.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(uint32_t count, const ClearRect* rects, uint32_t flags, D3DCOLOR color, float z,
                          uint32_t stencil) = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) = 0;
    virtual HRESULT SetTexture(uint32_t stage, IDirect3DTexture9* texture) = 0;
    virtual HRESULT GetTexture(uint32_t stage, IDirect3DTexture9** out) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) = 0;
    virtual HRESULT GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) = 0;

    virtual HRESULT SetFVF(uint32_t fvf) = 0;
    virtual HRESULT GetFVF(uint32_t* fvf) = 0;
    // Offset and stride are in bytes. Vertex i is read at offset + i * stride, so with offset 0
    // and stride 28, vertex 4 starts at byte 112. The stride has to agree with the layout that
    // SetFVF names.
    virtual HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                                    uint32_t stride) = 0;
    // The last argument counts triangles, not vertices; see D3DPRIMITIVETYPE for how many vertices
    // that reads from startVertex on.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) = 0;

    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** out) = 0;
    // Count is in registers of four floats each: a count of 2 reads 8 floats from data, and the
    // array must hold them all.
    virtual HRESULT SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) = 0;
    virtual HRESULT GetPixelShaderConstantF(uint32_t startRegister, float* data, uint32_t count) = 0;
protected:
    ~IDirect3DDevice9() = default;
};

class IDirect3D9 : public IInterface {
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual HRESULT GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) = 0;
    virtual HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, Caps* out) = 0;
    virtual HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    // qualityLevels may be null.
    virtual HRESULT CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                               bool windowed, D3DMULTISAMPLE_TYPE multiSample,
                                               uint32_t* qualityLevels) = 0;
    // params is not const because Direct3D 9 writes the values it settled on back into it, such as
    // a back buffer size given as 0. Pass a copy if the request itself must be kept.
    virtual HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, WindowHandle focusWindow,
                                 uint32_t behaviorFlags, PresentParameters* params, IDirect3DDevice9** out) = 0;
protected:
    ~IDirect3D9() = default;
};

// Creates the Direct3D 9 object (one reference for the caller); null unless
// sdkVersion is D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);

}  // namespace d3d9
