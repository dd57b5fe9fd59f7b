/*
 * Carries out a subset of Direct3D 9 on the processor: surfaces, textures and vertex buffers are
 * plain memory, and Present copies the back buffer to a window. Direct3DCreate9 gives the object
 * whose CreateDevice checks the parameters and builds a Device, which in turn creates the
 * resources. References held by callers and those held by the device's bindings are counted apart,
 * so a bound resource outlives its last public release. The Set calls store state, and
 * DrawPrimitive, allowed only between BeginScene and EndScene, gathers it with the decoded
 * vertices for the Rasterizer. Many entry points first pass through D3D_HOOK, which can answer in
 * their place.
 */
#include "platform/d3d9/cpu_device.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "common/cpu.h"
#include "platform/d3d9/hooks.h"
#include "platform/d3d9/pixel_math.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/shader.h"
#include "platform/window/win.h"

namespace d3d9::cpu {
namespace {

namespace pw = platform::win;

// Pointers are written only as set or null, so the text does not vary with addresses from run to
// run. A typed pointer picks this overload over the bool one, because a conversion to void pointer
// ranks above one to bool.
void Arg(std::string& s, const void* p) { s += p ? "ptr" : "null"; }
void Arg(std::string& s, double f) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", f);
    s += b;
}
void Arg(std::string& s, bool v) { s += v ? "1" : "0"; }
// Matches integers and enums exactly; without it such an argument would be torn between the double
// and the bool overload. A bool still goes to its own overload, since a plain function wins over a
// template when both match equally well.
template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
void Arg(std::string& s, T v) {
    s += std::to_string(static_cast<long long>(v));
}
// Joins the arguments from left to right with commas: Args(0u, true) gives "0, 1", and no
// arguments give an empty string.
template <class... A>
std::string Args(A... a) {
    std::string s;
    bool first = true;
    ((s += first ? "" : ", ", first = false, Arg(s, a)), ...);
    return s;
}

// The argument text is built only while hooks are active. If Enter returns true, the calling
// method returns the hook's result at once, before it checks its arguments or clears its out
// pointer. It contains a return, so it fits only in methods that return an HRESULT.
#define D3D_HOOK(name, ...)                                                           \
    do {                                                                              \
        if (hooks::detail::Active()) {                                                \
            HRESULT hookResult_;                                                      \
            if (hooks::detail::Enter(name, Args(__VA_ARGS__), &hookResult_)) return hookResult_; \
        }                                                                             \
    } while (0)

// Both formats take 4 bytes per pixel, which the copies below that multiply by 4 or use uint32_t
// rows rely on. Another format here would need those changed.
bool ColorFormat(D3DFORMAT f) { return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8; }
bool SizeOk(uint32_t w, uint32_t h) { return w >= 1 && h >= 1 && w <= kMaxDimension && h <= kMaxDimension; }
// Accepts no multisampling or 2 to 16 samples; the value 1 is refused.
bool MultiSampleOk(D3DMULTISAMPLE_TYPE t) { return t == D3DMULTISAMPLE_NONE || (t >= 2 && t <= 16); }

// The right and bottom edges are exclusive and an empty rectangle fails. The signs are tested
// first, so right and bottom are known to be positive when they are cast to unsigned.
bool RectInside(const Rect& r, uint32_t w, uint32_t h) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && static_cast<uint32_t>(r.right) <= w &&
           static_cast<uint32_t>(r.bottom) <= h;
}

// The view borrows the surface's memory and is good only as long as the surface lives. opaque
// marks the format whose top byte holds no alpha.
ImageView ViewOf(const Surface* s) {
    ImageView v;
    v.bits = s->pixels.bits;
    v.pitch = s->pixels.pitch;
    v.width = static_cast<int>(s->desc.width);
    v.height = static_cast<int>(s->desc.height);
    v.opaque = s->desc.format == D3DFMT_X8R8G8B8;
    return v;
}

// Size in bytes of one vertex of an FVF code, or 0 when the code is outside the subset.
uint32_t VertexSize(uint32_t fvf) {
    // For example, XYZRHW with diffuse and one texture set gives 16 + 4 + 8 = 28. An fvf of 0 also
    // gives 0, so callers test for that value separately before they take 0 as an error.
    uint32_t size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case 0: break;
        case D3DFVF_XYZ: size = 12; break;
        case D3DFVF_XYZRHW: size = 16; break;
        default: return 0;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    const uint32_t tex = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (tex > 8) return 0;
    if (fvf & ~(D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                D3DFVF_TEXCOUNT_MASK))
        return 0;  // texture coordinate sizes other than two floats
    return size + 8 * tex;
}

}  // namespace

// ---------------------------------------------------------------- storage

bool Pixels::Allocate(uint32_t w, uint32_t h, uint32_t bpp) {
    // Each row is rounded up to a multiple of 16 bytes: 5 pixels of 4 bytes are 20, which becomes
    // 32. With the aligned start below, every row then begins on a 16-byte boundary.
    const size_t p = (static_cast<size_t>(w) * bpp + 15) & ~static_cast<size_t>(15);
    // The 16 extra bytes leave room to move the start up to an aligned address.
    const size_t bytes = p * h + 16;
    memory.reset(new (std::nothrow) uint8_t[bytes]);
    if (!memory) return false;
    // New memory starts as zeros, so pixels that were never written read as 0.
    std::memset(memory.get(), 0, bytes);
    // An address ending in 8 moves up by 8; for one already aligned, 16 - 0 is masked to 0 and it
    // stays.
    bits = memory.get() + ((16 - (reinterpret_cast<uintptr_t>(memory.get()) & 15)) & 15);
    pitch = static_cast<int32_t>(p);
    width = w;
    height = h;
    bytesPerPixel = bpp;
    return true;
}

// ---------------------------------------------------------------- counting

template <class I>
Resource<I>::Resource(Device* device, bool implicit) : device_(device), public_(implicit ? 0 : 1), implicit_(implicit) {
    // An implicit resource starts with no public reference and does not hold the device. The
    // device owns such surfaces itself, and a reference back from them would keep both alive
    // forever.
    if (!implicit) device_->AddRef();
}

template <class I>
int Resource<I>::AddRef() {
    // Going from 0 to 1 takes one reference on the device, however many public references follow,
    // so the device lives as long as a caller holds any of its resources.
    if (public_++ == 0) device_->AddRef();
    return public_;
}

template <class I>
int Resource<I>::Release() {
    // A release with no public reference left changes nothing, so the device's count cannot drop
    // twice for one resource.
    if (public_ <= 0) return 0;
    if (--public_ > 0) return public_;
    // Copied out because the member is gone after the delete.
    Device* d = device_;
    // With bindings left the object stays, and InternalRelease deletes it when the last one ends.
    // An implicit surface is never deleted by its counts.
    if (internal_ == 0 && !implicit_) delete this;
    // Must come last: it may destroy the device and, with it, an implicit surface that is this
    // very object, so no member may be read afterwards.
    d->Release();
    return 0;
}

template <class I>
void Resource<I>::InternalRelease() {
    // Deletes only when no caller holds the object either; otherwise the last public Release does
    // it.
    if (internal_ > 0 && --internal_ == 0 && public_ == 0 && !implicit_) delete this;
}

template <class I>
HRESULT Resource<I>::GetDevice(IDirect3DDevice9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and has to release it.
    device_->AddRef();
    *out = device_;
    return D3D_OK;
}

// The member bodies are only in this file, so the instances that the resource classes derive from
// are generated here.
template class Resource<IDirect3DSurface9>;
template class Resource<IDirect3DTexture9>;
template class Resource<IDirect3DVertexBuffer9>;
template class Resource<IDirect3DPixelShader9>;

// ---------------------------------------------------------------- surfaces

Surface::Surface(Device* device, const SurfaceDesc& d, bool canLock, Texture* container, bool implicit)
    : Resource(device, implicit || container != nullptr), desc(d), lockable(canLock), container_(container) {}

// A level of a texture has no count of its own: its references go to the texture. Holding one
// level therefore keeps the whole texture alive, and the levels go only with it.
int Surface::AddRef() { return container_ ? container_->AddRef() : Resource::AddRef(); }
int Surface::Release() { return container_ ? container_->Release() : Resource::Release(); }
// Bindings follow the same path, so a texture level bound as the render target keeps its texture
// alive.
void Surface::InternalAddRef() {
    if (container_)
        container_->InternalAddRef();
    else
        Resource::InternalAddRef();
}
void Surface::InternalRelease() {
    if (container_)
        container_->InternalRelease();
    else
        Resource::InternalRelease();
}
HRESULT Surface::GetDevice(IDirect3DDevice9** out) {
    return container_ ? container_->GetDevice(out) : Resource::GetDevice(out);
}

HRESULT Surface::GetDesc(SurfaceDesc* out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = desc;
    return D3D_OK;
}

// The hook is kept apart from the work, so that Texture::LockRect can call Lock and report only
// its own name.
HRESULT Surface::LockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
    D3D_HOOK("Surface.LockRect", rect, flags);
    return Lock(out, rect, flags);
}

// Only one lock at a time is allowed, even for separate rectangles. All checks come before the
// first write, so a refused lock leaves out and the surface unchanged.
HRESULT Surface::Lock(LockedRect* out, const Rect* rect, uint32_t flags) {
    if (!out || locked || !lockable || !pixels.bits) return D3DERR_INVALIDCALL;
    if (desc.multiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    Rect r{0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
    if (rect) {
        if (!RectInside(*rect, desc.width, desc.height)) return D3DERR_INVALIDCALL;
        r = *rect;
    }
    out->pitch = pixels.pitch;
    // Points straight at the stored pixels: left 3 and top 2 with 4 bytes per pixel give the start
    // of row 2 plus 12 bytes.
    out->bits = pixels.Row(static_cast<uint32_t>(r.top)) + static_cast<size_t>(r.left) * pixels.bytesPerPixel;
    locked = true;
    // The area is marked when the lock is taken, as later writes through the pointer cannot be
    // seen. Only level 0 is tracked; UpdateTexture works out the other levels from it.
    if (container_ && level == 0 && !(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE))) container_->AddDirty(r);
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    D3D_HOOK("Surface.UnlockRect");
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}

// ---------------------------------------------------------------- textures

Texture::Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usageFlags,
                 D3DFORMAT format, D3DPOOL poolKind)
    : Resource(device, false),
      pool(poolKind),
      usage(usageFlags),
      width_(width),
      height_(height),
      levelCount_(levels),
      format_(format) {}

bool Texture::Allocate() {
    uint32_t full = 1;
    // Counts the levels down to 1 by 1, where a side that has reached 1 stays there: 8 by 2 goes
    // to 4 by 1, 2 by 1 and 1 by 1, so full is 4.
    for (uint32_t w = width_, h = height_; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
    // A request for 0 levels means the whole chain, and a request for too many is cut to it.
    const uint32_t n = levelCount_ == 0 ? full : std::min(levelCount_, full);
    uint32_t w = width_, h = height_;
    for (uint32_t i = 0; i < n; ++i) {
        SurfaceDesc d;
        d.format = format_;
        d.type = D3DRTYPE_SURFACE;
        d.usage = usage;
        d.pool = pool;
        d.width = w;
        d.height = h;
        // Textures in the default pool can be locked only if they are dynamic.
        const bool lockable = pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
        auto s = std::unique_ptr<Surface>(new (std::nothrow) Surface(Owner(), d, lockable, this, false));
        // The levels made so far stay with the texture, and the caller's Release frees them along
        // with it.
        if (!s || !s->Allocate()) return false;
        s->level = i;
        levels.push_back(std::move(s));
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    // A new texture counts as wholly changed, so the first UpdateTexture from it copies
    // everything.
    dirty = {0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    hasDirty = true;
    return true;
}

// Keeps a single rectangle around all changes: (0,0)-(4,4) and then (10,10)-(12,12) become
// (0,0)-(12,12), which takes in pixels that did not change.
void Texture::AddDirty(const Rect& r) {
    if (!hasDirty) {
        dirty = r;
        hasDirty = true;
        return;
    }
    dirty.left = std::min(dirty.left, r.left);
    dirty.top = std::min(dirty.top, r.top);
    dirty.right = std::max(dirty.right, r.right);
    dirty.bottom = std::max(dirty.bottom, r.bottom);
}

HRESULT Texture::GetLevelDesc(uint32_t level, SurfaceDesc* out) {
    if (!out || level >= levels.size()) return D3DERR_INVALIDCALL;
    *out = levels[level]->desc;
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** out) {
    D3D_HOOK("Texture.GetSurfaceLevel", level);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    // Counts on the texture, since that is where the returned surface's own Release will go.
    AddRef();
    *out = levels[level].get();
    return D3D_OK;
}

HRESULT Texture::LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) {
    D3D_HOOK("Texture.LockRect", level, rect, flags);
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->Lock(out, rect, flags);
}

HRESULT Texture::UnlockRect(uint32_t level) {
    D3D_HOOK("Texture.UnlockRect", level);
    // Works on the level's own flag, so a lock taken through the surface can be ended here and the
    // other way round.
    if (level >= levels.size() || !levels[level]->locked) return D3DERR_INVALIDCALL;
    levels[level]->locked = false;
    return D3D_OK;
}

// ---------------------------------------------------------------- vertex buffers

VertexBuffer::VertexBuffer(Device* device, const VertexBufferDesc& d) : Resource(device, false), desc(d) {}

HRESULT VertexBuffer::Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) {
    D3D_HOOK("VertexBuffer.Lock", offset, size, flags);
    if (!out || locked) return D3DERR_INVALIDCALL;
    // D3DLOCK_DISCARD is only checked against the usage: the same memory is handed out with its
    // old contents.
    if ((flags & D3DLOCK_DISCARD) && !(desc.usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
    // The size is compared with what is left after offset, so the sum cannot wrap around. In a
    // buffer of 100 bytes, offset 90 with size 20 fails because 20 > 10. A size of 0 skips this
    // test.
    if (offset > desc.size || (size != 0 && size > desc.size - offset)) return D3DERR_INVALIDCALL;
    *out = data.data() + offset;
    locked = true;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    D3D_HOOK("VertexBuffer.Unlock");
    if (!locked) return D3DERR_INVALIDCALL;
    locked = false;
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(VertexBufferDesc* out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = desc;
    return D3D_OK;
}

// ---------------------------------------------------------------- the Direct3D object

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);

int Direct3D::AddRef() { return ++refs_; }
// Every device holds a reference from its constructor to its destructor, so this object outlasts
// its devices even if the caller releases it first.
int Direct3D::Release() {
    const int n = --refs_;
    if (n == 0) delete this;
    return n < 0 ? 0 : n;
}

// Shared by GetDeviceCaps of this object and of the device, so both report the same limits. They
// are the constants that the creation checks and the stage arrays use.
void Direct3D::FillCaps(Caps* out) {
    *out = Caps{};
    out->deviceType = D3DDEVTYPE_HAL;
    out->adapterOrdinal = 0;
    out->devCaps = 0;  // vertices are processed in software
    out->maxTextureWidth = kMaxDimension;
    out->maxTextureHeight = kMaxDimension;
    out->maxTextureBlendStages = kStageCount;
    out->maxSimultaneousTextures = kStageCount;
    out->vertexShaderVersion = D3DVS_VERSION(3, 0);
    out->pixelShaderVersion = D3DPS_VERSION(3, 0);
}

HRESULT Direct3D::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) {
    D3D_HOOK("Direct3D.GetAdapterDisplayMode", adapter);
    if (adapter != 0 || !out) return D3DERR_INVALIDCALL;
    int w = 0, h = 0;
    pw::GetScreenSize(w, h);
    // At least 1 by 1, so a caller never gets an empty mode.
    out->width = static_cast<uint32_t>(std::max(w, 1));
    out->height = static_cast<uint32_t>(std::max(h, 1));
    out->refreshRate = 60;
    out->format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT Direct3D::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, Caps* out) {
    D3D_HOOK("Direct3D.GetDeviceCaps", adapter, type);
    if (adapter != 0 || !out || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    FillCaps(out);
    return D3D_OK;
}

// D3DERR_INVALIDCALL means the question itself was wrong, D3DERR_NOTAVAILABLE that the combination
// is not offered. D3DFMT_D16 passes only as a depth surface, and the colour formats only without
// the depth usage.
HRESULT Direct3D::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    D3D_HOOK("Direct3D.CheckDeviceFormat", adapter, type, adapterFormat, usage, resourceType, checkFormat);
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !ColorFormat(adapterFormat)) return D3DERR_INVALIDCALL;
    if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC)) return D3DERR_NOTAVAILABLE;
    if (resourceType != D3DRTYPE_SURFACE && resourceType != D3DRTYPE_TEXTURE) return D3DERR_NOTAVAILABLE;
    if (checkFormat == D3DFMT_D16)
        return (usage == D3DUSAGE_DEPTHSTENCIL && resourceType == D3DRTYPE_SURFACE) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (!ColorFormat(checkFormat) || (usage & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, bool,
                                             D3DMULTISAMPLE_TYPE multiSample, uint32_t* qualityLevels) {
    D3D_HOOK("Direct3D.CheckDeviceMultiSampleType", adapter, type, surfaceFormat, multiSample);
    if (adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (!ColorFormat(surfaceFormat) && surfaceFormat != D3DFMT_D16) return D3DERR_NOTAVAILABLE;
    // Multisampled surfaces are accepted and drawn single-sampled.
    if (!MultiSampleOk(multiSample)) return D3DERR_NOTAVAILABLE;
    // One level means that quality 0 is the only valid value, which is what the surface creation
    // methods demand.
    if (qualityLevels) *qualityLevels = 1;
    return D3D_OK;
}

// Values left open in params are filled in and written back to the caller: the back buffer's size,
// format and count. Some may have been written even if the call then fails.
HRESULT Direct3D::CreateDevice(uint32_t adapter, D3DDEVTYPE type, pw::WindowHandle focusWindow,
                               uint32_t behaviorFlags, PresentParameters* params, IDirect3DDevice9** out) {
    D3D_HOOK("Direct3D.CreateDevice", adapter, type, focusWindow, behaviorFlags);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !params) return D3DERR_INVALIDCALL;
    const uint32_t vp = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                         D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one of the three flags must be set: two together equal none of them, and neither
    // does 0. The choice has no further effect here.
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    // Only windowed devices with at most one back buffer are offered.
    if (!params->windowed || params->backBufferCount > 1 || !MultiSampleOk(params->multiSampleType))
        return D3DERR_INVALIDCALL;
    if (params->enableAutoDepthStencil && params->autoDepthStencilFormat != D3DFMT_D16) return D3DERR_INVALIDCALL;
    pw::WindowHandle window = params->deviceWindow ? params->deviceWindow : focusWindow;
    if (!window || !pw::IsWindow(window)) return D3DERR_INVALIDCALL;
    // Only the side that is 0 is replaced: 0 by 480 becomes the client width by 480. The minimum
    // of 1 covers a window with no client area.
    if (params->backBufferWidth == 0 || params->backBufferHeight == 0) {
        int w = 0, h = 0;
        if (!pw::GetClientSize(window, w, h)) return D3DERR_INVALIDCALL;
        if (params->backBufferWidth == 0) params->backBufferWidth = static_cast<uint32_t>(std::max(w, 1));
        if (params->backBufferHeight == 0) params->backBufferHeight = static_cast<uint32_t>(std::max(h, 1));
    }
    if (params->backBufferFormat == D3DFMT_UNKNOWN) params->backBufferFormat = D3DFMT_X8R8G8B8;
    if (!ColorFormat(params->backBufferFormat) || !SizeOk(params->backBufferWidth, params->backBufferHeight))
        return D3DERR_INVALIDCALL;
    if (params->backBufferCount == 0) params->backBufferCount = 1;
    auto* d = new (std::nothrow) Device(this, window, *params);
    if (!d) return E_OUTOFMEMORY;
    if (!d->Init()) {
        // The destructor copes with a device only partly set up, because its slots and surfaces
        // may still be null.
        d->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = d;
    return D3D_OK;
}

// ---------------------------------------------------------------- the device

Device::Device(Direct3D* d3d, pw::WindowHandle window, const PresentParameters& params)
    : d3d_(d3d),
      window_(window),
      params_(params),
      simd_(::cpu::IsSSESupported() && ::cpu::IsSSE2Supported()),
      avx2_(simd_ && ::cpu::IsAVX2Supported()) {
    // Given back as the last step of the destructor.
    d3d_->AddRef();
}

// The back buffer and the automatic depth surface are implicit: the device's smart pointers own
// them, not their counts. Neither can be locked.
bool Device::Init() {
    SurfaceDesc bd;
    bd.format = params_.backBufferFormat;
    bd.usage = D3DUSAGE_RENDERTARGET;
    bd.pool = D3DPOOL_DEFAULT;
    bd.multiSampleType = params_.multiSampleType;
    bd.width = params_.backBufferWidth;
    bd.height = params_.backBufferHeight;
    backBuffer_.reset(new (std::nothrow) Surface(this, bd, false, nullptr, true));
    if (!backBuffer_ || !backBuffer_->Allocate()) return false;
    if (params_.enableAutoDepthStencil) {
        // Starts from the back buffer's description, so the depth surface has the same size and
        // sample type.
        SurfaceDesc dd = bd;
        dd.format = D3DFMT_D16;
        dd.usage = D3DUSAGE_DEPTHSTENCIL;
        autoDepth_.reset(new (std::nothrow) Surface(this, dd, false, nullptr, true));
        if (!autoDepth_ || !autoDepth_->Allocate()) return false;
    }
    SetDefaultStates();
    // Bound like a surface set by the caller, so SetRenderTarget can replace it later without a
    // special case.
    Bind(renderTarget_, backBuffer_.get());
    if (autoDepth_) Bind(depth_, autoDepth_.get());
    return true;
}

void Device::SetDefaultStates() {
    uint32_t* r = rs_;
    // Depth testing starts switched on only if the device made a depth surface of its own.
    r[D3DRS_ZENABLE] = params_.enableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    r[D3DRS_FILLMODE] = D3DFILL_SOLID;
    r[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    r[D3DRS_ZWRITEENABLE] = 1;
    r[D3DRS_ALPHATESTENABLE] = 0;
    r[D3DRS_LASTPIXEL] = 1;
    r[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    r[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    r[D3DRS_CULLMODE] = D3DCULL_CCW;
    r[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    r[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    r[D3DRS_ALPHABLENDENABLE] = 0;
    r[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    r[D3DRS_CLIPPING] = 1;
    r[D3DRS_LIGHTING] = 1;
    r[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    r[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    r[D3DRS_COLORWRITEENABLE] = 0xF;
    r[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    r[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    r[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    r[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    // Only stage 0 starts active: it multiplies the texture with the current colour and takes the
    // texture's alpha. The others are disabled, and each stage reads the texture coordinate set of
    // its own number.
    for (uint32_t s = 0; s < kStageCount; ++s) {
        uint32_t* t = tss_[s];
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = s;
        t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    // Samplers start with wrapped coordinates, nearest pixel filtering and no mip levels.
    for (uint32_t s = 0; s < kSamplerCount; ++s) {
        uint32_t* p = ss_[s];
        p[D3DSAMP_ADDRESSU] = p[D3DSAMP_ADDRESSV] = p[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        p[D3DSAMP_MAGFILTER] = p[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        p[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        p[D3DSAMP_MAXANISOTROPY] = 1;
    }
}

template <class T>
void Device::Bind(T*& slot, T* value) {
    // Setting the same object again must change nothing in its count.
    if (slot == value) return;
    // The new reference is taken before the old one is dropped, and the slot is changed in
    // between, because dropping the old one may delete that object and the slot must not point at
    // it then.
    if (value) value->InternalAddRef();
    T* old = slot;
    slot = value;
    if (old) old->InternalRelease();
}

Device::~Device() {
    // All bindings go first, while the surfaces they point at still exist: Bind calls
    // InternalRelease on the back buffer and the depth surface, which the resets further down
    // free.
    for (auto& t : textures_) Bind(t, static_cast<Texture*>(nullptr));
    Bind(renderTarget_, static_cast<Surface*>(nullptr));
    Bind(depth_, static_cast<Surface*>(nullptr));
    Bind(stream_, static_cast<VertexBuffer*>(nullptr));
    Bind(shader_, static_cast<PixelShader*>(nullptr));
    backBuffer_.reset();
    autoDepth_.reset();
    d3d_->Release();
}

int Device::AddRef() { return ++refs_; }
// Each resource in a caller's hands holds a reference here, so the device is not destroyed under
// it.
int Device::Release() {
    const int n = --refs_;
    if (n == 0) delete this;
    return n < 0 ? 0 : n;
}

// Gives null for a null pointer and for an object of another implementation, so one test covers
// both. Callers then compare Owner, since the surface may belong to another device.
Surface* Device::AsSurface(IDirect3DSurface9* s) { return dynamic_cast<Surface*>(s); }
Texture* Device::AsTexture(IDirect3DTexture9* t) { return dynamic_cast<Texture*>(t); }

void Device::InjectLoss(int lostPolls) {
    lost_ = true;
    lostPolls_ = lostPolls;
}

HRESULT Device::TestCooperativeLevel() {
    D3D_HOOK("Device.TestCooperativeLevel");
    if (!lost_) return D3D_OK;
    // After InjectLoss(2) two calls report the device as lost, and from the third on it can be
    // reset. This method never clears lost_ itself.
    if (lostPolls_ > 0) {
        --lostPolls_;
        return D3DERR_DEVICELOST;
    }
    return D3DERR_DEVICENOTRESET;
}

HRESULT Device::GetDirect3D(IDirect3D9** out) {
    D3D_HOOK("Device.GetDirect3D");
    if (!out) return D3DERR_INVALIDCALL;
    d3d_->AddRef();
    *out = d3d_;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(Caps* out) {
    D3D_HOOK("Device.GetDeviceCaps");
    if (!out) return D3DERR_INVALIDCALL;
    Direct3D::FillCaps(out);
    return D3D_OK;
}

HRESULT Device::Present(const Rect* source, const Rect* dest, pw::WindowHandle window, const void* dirtyRegion) {
    D3D_HOOK("Device.Present", source, dest, window, dirtyRegion);
    // Only the whole back buffer can be shown, so partial rectangles are refused instead of
    // ignored.
    if (source || dest || dirtyRegion) return D3DERR_INVALIDCALL;
    if (lost_) return D3DERR_DEVICELOST;
    pw::WindowHandle w = window ? window : window_;
    const Pixels& p = backBuffer_->pixels;
    // The pixels are copied and not swapped, so the back buffer is the same surface after the
    // call.
    if (!pw::BlitToWindow(w, p.bits, p.pitch, 0, 0, static_cast<int>(p.width), static_cast<int>(p.height), 0, 0))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** out) {
    D3D_HOOK("Device.CreateTexture", width, height, levels, usage, format, pool);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!SizeOk(width, height) || !ColorFormat(format) || levels > 32) return D3DERR_INVALIDCALL;
    if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    // A render target must be in the default pool and cannot be dynamic. It therefore cannot be
    // locked, and its pixels are read back with GetRenderTargetData.
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC)))
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    auto* t = new (std::nothrow) Texture(this, width, height, levels, usage, format, pool);
    if (!t) return E_OUTOFMEMORY;
    if (!t->Allocate()) {
        // The new texture has one public reference, so this frees it together with the levels it
        // already had.
        t->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = t;
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** out) {
    D3D_HOOK("Device.CreateVertexBuffer", length, usage, fvf, pool);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (length == 0 || length > kMaxVertexBufferBytes) return D3DERR_INVALIDCALL;
    if (usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY)) return D3DERR_INVALIDCALL;
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    // An fvf of 0 means that no vertex format is declared. Any other code must be one that
    // VertexSize knows, and the buffer must hold at least one such vertex.
    if (fvf != 0 && VertexSize(fvf) == 0) return D3DERR_INVALIDCALL;
    if (fvf != 0 && length < VertexSize(fvf)) return D3DERR_INVALIDCALL;
    VertexBufferDesc d{usage, pool, length, fvf};
    auto* vb = new (std::nothrow) VertexBuffer(this, d);
    if (!vb) return E_OUTOFMEMORY;
    // The vector throws when memory runs out; this turns the exception into a result code, as
    // callers of the interface expect.
    try {
        vb->data.assign(length, 0);
    } catch (const std::bad_alloc&) {
        vb->Release();
        return E_OUTOFMEMORY;
    }
    *out = vb;
    return D3D_OK;
}

HRESULT Device::CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                   uint32_t quality, bool lockable, IDirect3DSurface9** out) {
    D3D_HOOK("Device.CreateRenderTarget", width, height, format, multiSample, quality, lockable);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!SizeOk(width, height) || !ColorFormat(format) || !MultiSampleOk(multiSample) || quality != 0)
        return D3DERR_INVALIDCALL;
    // Surface::Lock refuses multisampled surfaces, so asking for both is turned down at creation.
    if (lockable && multiSample != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    SurfaceDesc d;
    d.format = format;
    d.usage = D3DUSAGE_RENDERTARGET;
    d.pool = D3DPOOL_DEFAULT;
    d.multiSampleType = multiSample;
    d.width = width;
    d.height = height;
    auto* s = new (std::nothrow) Surface(this, d, lockable, nullptr, false);
    if (!s) return E_OUTOFMEMORY;
    if (!s->Allocate()) {
        s->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = s;
    return D3D_OK;
}

// Takes 16-bit depth only. The discard argument reaches the hook and has no other effect.
HRESULT Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample, uint32_t quality, bool discard,
                                          IDirect3DSurface9** out) {
    D3D_HOOK("Device.CreateDepthStencilSurface", width, height, format, multiSample, quality, discard);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!SizeOk(width, height) || format != D3DFMT_D16 || !MultiSampleOk(multiSample) || quality != 0)
        return D3DERR_INVALIDCALL;
    SurfaceDesc d;
    d.format = format;
    d.usage = D3DUSAGE_DEPTHSTENCIL;
    d.pool = D3DPOOL_DEFAULT;
    d.multiSampleType = multiSample;
    d.width = width;
    d.height = height;
    auto* s = new (std::nothrow) Surface(this, d, false, nullptr, false);
    if (!s) return E_OUTOFMEMORY;
    if (!s->Allocate()) {
        s->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = s;
    return D3D_OK;
}

// Only byte code that IsScalingShader recognises is accepted. The code itself is not handed to the
// new object: a draw later looks only at whether a shader is bound.
HRESULT Device::CreatePixelShader(const void* byteCode, size_t bytes, IDirect3DPixelShader9** out) {
    D3D_HOOK("Device.CreatePixelShader", bytes);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!byteCode || !IsScalingShader(byteCode, bytes)) return D3DERR_INVALIDCALL;
    auto* s = new (std::nothrow) PixelShader(this);
    if (!s) return E_OUTOFMEMORY;
    *out = s;
    return D3D_OK;
}

HRESULT Device::UpdateTexture(IDirect3DTexture9* source, IDirect3DTexture9* dest) {
    D3D_HOOK("Device.UpdateTexture", source, dest);
    Texture* s = AsTexture(source);
    Texture* d = AsTexture(dest);
    if (!s || !d || s == d || s->Owner() != this || d->Owner() != this) return D3DERR_INVALIDCALL;
    // Goes one way, from system memory to the default pool, whose textures cannot be locked unless
    // they are dynamic.
    if (s->pool != D3DPOOL_SYSTEMMEM || d->pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    const Surface& s0 = *s->levels[0];
    const Surface& d0 = *d->levels[0];
    // The source may have more levels than the destination but not fewer, as every destination
    // level is filled from the source level of the same number.
    if (s0.desc.format != d0.desc.format || s0.desc.width != d0.desc.width || s0.desc.height != d0.desc.height ||
        s->levels.size() < d->levels.size())
        return D3DERR_INVALIDCALL;
    // Nothing was locked for writing since the last update, so there is nothing to copy.
    if (!s->hasDirty) return D3D_OK;
    // The dirty part of level 0, and the same part scaled down on every further level.
    for (size_t i = 0; i < d->levels.size(); ++i) {
        const Surface& sl = *s->levels[i];
        Surface& dl = *d->levels[i];
        // The left and top edges round down and the right and bottom edges round up, so each pixel
        // touched on a smaller level is included. Columns 5 up to 9 on level 0 become 2 up to 5 on
        // level 1: 5 >> 1 is 2, and (8 >> 1) + 1 is 5.
        const uint32_t l = static_cast<uint32_t>(s->dirty.left) >> i, t = static_cast<uint32_t>(s->dirty.top) >> i;
        const uint32_t r = std::min(dl.desc.width, ((static_cast<uint32_t>(s->dirty.right) - 1) >> i) + 1);
        const uint32_t b = std::min(dl.desc.height, ((static_cast<uint32_t>(s->dirty.bottom) - 1) >> i) + 1);
        // Odd sizes can leave nothing: a texture 5 wide has a level 1 only 2 wide, and changed
        // column 4 gives l = 2 and r = 2.
        if (l >= r || t >= b) continue;
        for (uint32_t y = t; y < b; ++y)
            std::memcpy(dl.pixels.Row(y) + l * 4, sl.pixels.Row(y) + l * 4, static_cast<size_t>(r - l) * 4);
    }
    // The next update from this source copies only what is locked for writing after this point,
    // whichever texture it goes to.
    s->hasDirty = false;
    return D3D_OK;
}

// Copies a render target into system memory, where the caller can lock it. Format and size must
// match exactly, as nothing is converted or scaled, and the destination must not be locked at the
// time.
HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) {
    D3D_HOOK("Device.GetRenderTargetData", renderTarget, dest);
    Surface* s = AsSurface(renderTarget);
    Surface* d = AsSurface(dest);
    if (!s || !d || s->Owner() != this || d->Owner() != this) return D3DERR_INVALIDCALL;
    if (!s->IsRenderTarget() || s->desc.multiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    if (d->desc.pool != D3DPOOL_SYSTEMMEM || d->locked) return D3DERR_INVALIDCALL;
    if (s->desc.format != d->desc.format || s->desc.width != d->desc.width || s->desc.height != d->desc.height)
        return D3DERR_INVALIDCALL;
    for (uint32_t y = 0; y < s->desc.height; ++y)
        std::memcpy(d->pixels.Row(y), s->pixels.Row(y), static_cast<size_t>(s->desc.width) * 4);
    return D3D_OK;
}

HRESULT Device::StretchRect(IDirect3DSurface9* source, const Rect* sourceRect, IDirect3DSurface9* dest,
                            const Rect* destRect, D3DTEXTUREFILTERTYPE filter) {
    D3D_HOOK("Device.StretchRect", source, sourceRect, dest, destRect, filter);
    Surface* s = AsSurface(source);
    Surface* d = AsSurface(dest);
    if (!s || !d || s == d || s->Owner() != this || d->Owner() != this) return D3DERR_INVALIDCALL;
    // Allowed inside a scene: render targets are resolved there.
    if (!s->IsColor() || !d->IsColor() || !d->IsRenderTarget()) return D3DERR_INVALIDCALL;
    if (s->desc.pool != D3DPOOL_DEFAULT || d->desc.pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    // A texture level can be a source only if the texture was made as a render target; plain
    // surfaces are accepted without that.
    if (s->Container() && !s->IsRenderTarget()) return D3DERR_INVALIDCALL;
    if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
    const Rect sr = sourceRect ? *sourceRect : Rect{0, 0, int32_t(s->desc.width), int32_t(s->desc.height)};
    const Rect dr = destRect ? *destRect : Rect{0, 0, int32_t(d->desc.width), int32_t(d->desc.height)};
    if (!RectInside(sr, s->desc.width, s->desc.height) || !RectInside(dr, d->desc.width, d->desc.height))
        return D3DERR_INVALIDCALL;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    // A multisampled source is only resolved, never stretched.
    if (s->desc.multiSampleType != D3DMULTISAMPLE_NONE && (sw != dw || sh != dh)) return D3DERR_INVALIDCALL;
    // If either side has no alpha, the result is made fully opaque. Otherwise the mask is 0 and
    // the alpha of the source goes through unchanged.
    const bool forceAlpha = d->desc.format == D3DFMT_X8R8G8B8 || s->desc.format == D3DFMT_X8R8G8B8;
    const uint32_t aMask = forceAlpha ? 0xFF000000u : 0;
    // At equal size the pixels are copied one to one, whatever the filter. Multisampled sources
    // only get this far.
    if (sw == dw && sh == dh) {
        for (int y = 0; y < dh; ++y) {
            auto* dp = reinterpret_cast<uint32_t*>(d->pixels.Row(uint32_t(dr.top + y))) + dr.left;
            const auto* sp = reinterpret_cast<const uint32_t*>(s->pixels.Row(uint32_t(sr.top + y))) + sr.left;
            for (int x = 0; x < dw; ++x) dp[x] = sp[x] | aMask;
        }
        return D3D_OK;
    }
    for (int y = 0; y < dh; ++y) {
        auto* dp = reinterpret_cast<uint32_t*>(d->pixels.Row(uint32_t(dr.top + y))) + dr.left;
        const double fy = (y + 0.5) * sh / dh;  // in source pixels from the rectangle's top
        for (int x = 0; x < dw; ++x) {
            // The centre of the destination pixel, mapped to the source: from 4 pixels to 2, x = 0
            // gives 1.0 and x = 1 gives 3.0.
            const double fx = (x + 0.5) * sw / dw;
            uint32_t c;
            if (filter == D3DTEXF_LINEAR) {
                // Positions in 1/256 pixel, shifted by half a pixel because pixel centres lie at
                // .5. For fx = 1.0 tx is 128, so ix is 0 and wx 128, an even mix of pixels 0 and
                // 1. For fx = 0.25 tx is -64, which gives ix = -1 and wx = 192.
                const int64_t tx = FloorToInt((fx - 0.5) * 256 + 0.5), ty = FloorToInt((fy - 0.5) * 256 + 0.5);
                const int64_t ix = tx >> 8, iy = ty >> 8;
                const uint32_t wx = uint32_t(tx & 255), wy = uint32_t(ty & 255);
                // Clamped to the source rectangle and not to the surface, so colours from outside
                // the rectangle never mix in at its edges.
                auto at = [&](int64_t px, int64_t py) {
                    px = std::clamp<int64_t>(px, 0, sw - 1);
                    py = std::clamp<int64_t>(py, 0, sh - 1);
                    return reinterpret_cast<const uint32_t*>(s->pixels.Row(uint32_t(sr.top + py)))[sr.left + px];
                };
                const uint32_t c00 = at(ix, iy), c10 = at(ix + 1, iy), c01 = at(ix, iy + 1), c11 = at(ix + 1, iy + 1);
                c = 0;
                for (int k = 0; k < 4; ++k) {
                    // The weights of each direction add up to 256, so the four products together
                    // weigh 65536. Adding 32768 before the shift by 16 rounds to nearest, and the
                    // sum for a channel of 255 still fits in 32 bits.
                    const uint32_t top = Ch(c00, k) * (256 - wx) + Ch(c10, k) * wx;
                    const uint32_t bot = Ch(c01, k) * (256 - wx) + Ch(c11, k) * wx;
                    c |= ((top * (256 - wy) + bot * wy + 32768) >> 16) << (8 * k);
                }
            } else {
                // The whole part of the position is the pixel that contains it; the limit guards
                // against a rounding up to the edge itself.
                const int px = std::min(sw - 1, static_cast<int>(fx)), py = std::min(sh - 1, static_cast<int>(fy));
                c = reinterpret_cast<const uint32_t*>(s->pixels.Row(uint32_t(sr.top + py)))[sr.left + px];
            }
            dp[x] = c | aMask;
        }
    }
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) {
    D3D_HOOK("Device.SetRenderTarget", index, surface);
    if (index != 0) return D3DERR_INVALIDCALL;
    Surface* s = AsSurface(surface);
    // Null is refused as well, so a render target is always bound after Init. Clear, DrawPrimitive
    // and GetRenderTarget use it without a test for that reason.
    if (!s || s->Owner() != this || !s->IsRenderTarget() || !s->IsColor()) return D3DERR_INVALIDCALL;
    Bind(renderTarget_, s);
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(uint32_t index, IDirect3DSurface9** out) {
    D3D_HOOK("Device.GetRenderTarget", index);
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (index != 0) return D3DERR_NOTFOUND;
    // The caller gets its own reference, also on the back buffer, whose public count starts at 0.
    renderTarget_->AddRef();
    *out = renderTarget_;
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    D3D_HOOK("Device.SetDepthStencilSurface", surface);
    Surface* s = nullptr;
    if (surface) {
        s = AsSurface(surface);
        if (!s || s->Owner() != this || !s->IsDepth()) return D3DERR_INVALIDCALL;
    }
    // A null surface switches depth off. The size is not compared with the render target's here,
    // so the depth surface may be the smaller one.
    Bind(depth_, s);
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** out) {
    D3D_HOOK("Device.GetDepthStencilSurface");
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Unlike the render target, the depth surface may be missing.
    if (!depth_) return D3DERR_NOTFOUND;
    depth_->AddRef();
    *out = depth_;
    return D3D_OK;
}

HRESULT Device::BeginScene() {
    D3D_HOOK("Device.BeginScene");
    // Scenes cannot be nested; the flag is what DrawPrimitive checks.
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    D3D_HOOK("Device.EndScene");
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(uint32_t count, const ClearRect* rects, uint32_t flags, D3DCOLOR color, float z,
                      uint32_t stencil) {
    D3D_HOOK("Device.Clear", count, rects, flags, color, static_cast<double>(z), stencil);
    // A count and a list must come together: no rectangles means the whole target, and one without
    // the other is an error.
    if ((count != 0) != (rects != nullptr) || count > 65536) return D3DERR_INVALIDCALL;
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
    // There is no stencil buffer, so that flag is refused, as is clearing depth with no depth
    // surface bound.
    if ((flags & D3DCLEAR_STENCIL) || ((flags & D3DCLEAR_ZBUFFER) && !depth_)) return D3DERR_INVALIDCALL;
    // Written as a negation so that a NaN, which fails every comparison, is refused too.
    if (!(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
    const Surface& rt = *renderTarget_;
    const ClearRect whole{0, 0, int32_t(rt.desc.width), int32_t(rt.desc.height)};
    // Without an alpha channel the top byte is kept at full opacity.
    const uint32_t c = rt.desc.format == D3DFMT_X8R8G8B8 ? (color | 0xFF000000u) : color;
    // Maps 0 to 1 onto the full 16-bit range: 0.5 gives 32767.5 and is stored as 32768.
    const uint16_t zv = static_cast<uint16_t>(std::lround(static_cast<double>(z) * 65535.0));
    for (uint32_t i = 0; i < (count ? count : 1); ++i) {
        const ClearRect r = count ? rects[i] : whole;
        // Clipped to the render target (the viewport).
        const int x0 = std::max(r.x1, 0), y0 = std::max(r.y1, 0);
        // The 64-bit type lets the signed corner and the unsigned size be compared without either
        // changing its value. A rectangle from -10 to 20 on a target 16 wide is cut to 0 to 16.
        const int x1 = std::min<int64_t>(r.x2, rt.desc.width), y1 = std::min<int64_t>(r.y2, rt.desc.height);
        if (x0 >= x1 || y0 >= y1) continue;
        if (flags & D3DCLEAR_TARGET)
            for (int y = y0; y < y1; ++y) std::fill_n(reinterpret_cast<uint32_t*>(rt.pixels.Row(y)) + x0, x1 - x0, c);
        if (flags & D3DCLEAR_ZBUFFER) {
            // Cut a second time, since the depth surface may be smaller than the target.
            const int zx1 = std::min<int>(x1, int(depth_->desc.width)), zy1 = std::min<int>(y1, int(depth_->desc.height));
            for (int y = y0; y < zy1; ++y)
                if (x0 < zx1) std::fill_n(reinterpret_cast<uint16_t*>(depth_->pixels.Row(y)) + x0, zx1 - x0, zv);
        }
    }
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    D3D_HOOK("Device.SetRenderState", state, value);
    // Only the index is checked here, as it goes into an array; the value is stored as given.
    if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    rs_[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) {
    if (!value || state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    *value = rs_[state];
    return D3D_OK;
}

HRESULT Device::SetTexture(uint32_t stage, IDirect3DTexture9* texture) {
    D3D_HOOK("Device.SetTexture", stage, texture);
    if (stage >= kStageCount) return D3DERR_INVALIDCALL;
    Texture* t = nullptr;
    if (texture) {
        t = AsTexture(texture);
        // Textures in system memory cannot be drawn with; their contents have to go through
        // UpdateTexture into another one first.
        if (!t || t->Owner() != this || t->pool == D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    }
    // The binding holds an internal reference, so the caller may release the texture and still
    // draw with it.
    Bind(textures_[stage], t);
    return D3D_OK;
}

HRESULT Device::GetTexture(uint32_t stage, IDirect3DTexture9** out) {
    if (!out || stage >= kStageCount) return D3DERR_INVALIDCALL;
    *out = textures_[stage];
    // An empty stage returns D3D_OK with a null pointer, so there may be nothing to count.
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
    D3D_HOOK("Device.SetTextureStageState", stage, type, value);
    // Both indexes are tested before the table is touched.
    if (stage >= kStageCount || type >= kStageStateCount) return D3DERR_INVALIDCALL;
    tss_[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) {
    if (!value || stage >= kStageCount || type >= kStageStateCount) return D3DERR_INVALIDCALL;
    *value = tss_[stage][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) {
    D3D_HOOK("Device.SetSamplerState", sampler, type, value);
    if (sampler >= kSamplerCount || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    ss_[sampler][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) {
    if (!value || sampler >= kSamplerCount || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    *value = ss_[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetFVF(uint32_t fvf) {
    D3D_HOOK("Device.SetFVF", fvf);
    // A code of 0 clears the format. Other position types than XYZRHW can be stored too, but
    // DrawPrimitive refuses them.
    if (fvf != 0 && VertexSize(fvf) == 0) return D3DERR_INVALIDCALL;
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT Device::GetFVF(uint32_t* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = fvf_;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride) {
    D3D_HOOK("Device.SetStreamSource", stream, buffer, offset, stride);
    if (stream != 0) return D3DERR_INVALIDCALL;
    VertexBuffer* vb = nullptr;
    if (buffer) {
        vb = dynamic_cast<VertexBuffer*>(buffer);
        // The offset must lie inside the buffer. Whether the stride fits is tested only in
        // DrawPrimitive, because the vertex format may still change.
        if (!vb || vb->Owner() != this || offset >= vb->desc.size) return D3DERR_INVALIDCALL;
    }
    Bind(stream_, vb);
    // Without a buffer both go back to 0, so nothing of the old stream remains.
    streamOffset_ = vb ? offset : 0;
    streamStride_ = vb ? stride : 0;
    return D3D_OK;
}

// Checks the state and the range, reads the vertices into a fixed form, lists the corners of the
// triangles and passes it all to the rasterizer. Vertices must already be in screen space, as
// nothing here transforms them.
HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) {
    D3D_HOOK("Device.DrawPrimitive", type, startVertex, primitiveCount);
    if (!inScene_ || !stream_ || stream_->locked) return D3DERR_INVALIDCALL;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP) return D3DERR_INVALIDCALL;
    if ((fvf_ & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW) return D3DERR_INVALIDCALL;
    const uint32_t vsize = VertexSize(fvf_);
    if (streamStride_ < vsize || primitiveCount == 0 || primitiveCount > (1u << 22)) return D3DERR_INVALIDCALL;
    // Ten triangles need 30 vertices as a list but 12 as a strip, where each one after the first
    // adds a single vertex.
    const uint64_t vertices = type == D3DPT_TRIANGLELIST ? uint64_t{primitiveCount} * 3 : uint64_t{primitiveCount} + 2;
    // The last vertex needs only its own size and not a whole stride: 3 vertices with stride 32
    // and size 28 end at 2 * 32 + 28 = 92. Done in 64 bits, since a 32-bit product could wrap and
    // pass the test.
    const uint64_t end = uint64_t{streamOffset_} + (uint64_t{startVertex} + vertices - 1) * streamStride_ + vsize;
    if (end > stream_->desc.size) return D3DERR_INVALIDCALL;

    // Where each part of a vertex lies.
    uint32_t off = 16;
    // The parts lie in the fixed FVF order after the 16 bytes of position. Normal, point size and
    // specular are only stepped over. In the end off is where the texture coordinates begin: with
    // diffuse alone before them, diffuseOff is 16 and off 20.
    if (fvf_ & D3DFVF_NORMAL) off += 12;
    if (fvf_ & D3DFVF_PSIZE) off += 4;
    const int diffuseOff = (fvf_ & D3DFVF_DIFFUSE) ? int(off) : -1;
    if (fvf_ & D3DFVF_DIFFUSE) off += 4;
    if (fvf_ & D3DFVF_SPECULAR) off += 4;
    // Sets beyond kMaxTexSets are left unread in the buffer.
    const int texSets = std::min<int>(kMaxTexSets, (fvf_ & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);

    // Holds pointers into the device's state and views of its surfaces, all borrowed for the
    // length of this call.
    DrawState ds;
    ds.rs = rs_;
    ds.tss = tss_;
    ds.ss = ss_;
    // Only level 0 of each texture is passed on.
    for (uint32_t i = 0; i < kStageCount; ++i)
        if (textures_[i]) ds.textures[i] = ViewOf(textures_[i]->levels[0].get());
    ds.target = ViewOf(renderTarget_);
    if (depth_) ds.depth = ViewOf(depth_);
    ds.shader = shader_ != nullptr;
    ds.shaderConstants = shaderConstants_;
    ds.simd = simd_;
    ds.avx2 = avx2_;
    Rasterizer r;
    // Asked before the vertices are read, so a state it cannot draw costs no memory.
    if (!r.Prepare(ds)) return D3DERR_INVALIDCALL;

    std::vector<Vertex> v;
    std::vector<std::array<uint32_t, 3>> tris;
    // Up to 4194304 triangles are allowed, so running out of memory is reported as a result and
    // not thrown.
    try {
        v.resize(vertices);
        tris.resize(primitiveCount);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The range test above covers every byte read from here on.
    const uint8_t* base = stream_->data.data() + streamOffset_ + size_t{startVertex} * streamStride_;
    for (size_t i = 0; i < v.size(); ++i) {
        const uint8_t* p = base + i * streamStride_;
        Vertex& o = v[i];
        // Copied as bytes because offset and stride need not be aligned for floats. It writes 16
        // bytes from x on, so the four position values must stay next to each other in Vertex.
        std::memcpy(&o.x, p, 16);
        // Without a diffuse colour in the format the vertex is opaque white, which leaves a
        // texture unchanged when multiplied.
        o.diffuse = 0xFFFFFFFFu;
        if (diffuseOff >= 0) std::memcpy(&o.diffuse, p + diffuseOff, 4);
        for (int t = 0; t < kMaxTexSets; ++t) {
            // Sets that the format lacks read as 0, so the rasterizer never sees values that were
            // not set.
            o.u[t] = o.v[t] = 0.0f;
            if (t < texSets) {
                std::memcpy(&o.u[t], p + off + 8 * t, 4);
                std::memcpy(&o.v[t], p + off + 8 * t + 4, 4);
            }
        }
    }
    for (uint32_t i = 0; i < primitiveCount; ++i) {
        // In a strip, triangle 0 is 0, 1, 2 and triangle 1 is 2, 1, 3.
        if (type == D3DPT_TRIANGLELIST)
            tris[i] = {3 * i, 3 * i + 1, 3 * i + 2};
        else if (i % 2 == 0)
            tris[i] = {i, i + 1, i + 2};
        else
            tris[i] = {i + 1, i, i + 2};  // odd strip triangles keep the strip's winding
    }
    // Each array of three has the layout of a plain three-element array, so the list is passed on
    // without a copy.
    r.Draw(v.data(), reinterpret_cast<const uint32_t(*)[3]>(tris.data()), tris.size());
    return D3D_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) {
    D3D_HOOK("Device.SetPixelShader", shader);
    PixelShader* p = nullptr;
    if (shader) {
        p = dynamic_cast<PixelShader*>(shader);
        if (!p || p->Owner() != this) return D3DERR_INVALIDCALL;
    }
    // A null shader ends the use of a shader, and draws then tell the rasterizer that none is
    // bound.
    Bind(shader_, p);
    return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = shader_;
    // With no shader bound the result is a null pointer and D3D_OK.
    if (shader_) shader_->AddRef();
    return D3D_OK;
}

HRESULT Device::SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) {
    D3D_HOOK("Device.SetPixelShaderConstantF", startRegister, count);
    // Registers hold four floats each. The start is tested first, so the subtraction cannot go
    // below 0, and comparing count with what is left cannot wrap. A count of 0 copies nothing.
    if (!data || startRegister >= kShaderConstantCount || count > kShaderConstantCount - startRegister)
        return D3DERR_INVALIDCALL;
    std::memcpy(shaderConstants_[startRegister], data, sizeof(float) * 4 * count);
    return D3D_OK;
}

HRESULT Device::GetPixelShaderConstantF(uint32_t startRegister, float* data, uint32_t count) {
    if (!data || startRegister >= kShaderConstantCount || count > kShaderConstantCount - startRegister)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, shaderConstants_[startRegister], sizeof(float) * 4 * count);
    return D3D_OK;
}

}  // namespace d3d9::cpu

namespace d3d9 {

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion) {
    // A caller built for another version of the interface gets null, and so does one for whom
    // memory runs out, so one test by the caller covers both.
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new (std::nothrow) cpu::Direct3D();
}

}  // namespace d3d9
