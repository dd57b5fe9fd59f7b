/*
 * Wraps the Direct3D 9 device for the transitions: a shared current device, a cache that drops
 * repeated state changes, and owners for vertex buffers, depth surfaces and render targets. Their
 * device work goes through the one global device pointer, so it must be set before anything is
 * created. RenderTarget joins a texture, a depth surface and an optional multisampled surface;
 * Begin redirects drawing into them and End puts the former surfaces back. For a device reset,
 * objects are released while their creation values stay, and are then built again from those.
 */
#include "transitions/dx_helpers.h"

#include "base/usernotice.h"

namespace viewtrans {

using namespace d3d9;

namespace {
// Holds one reference of its own while it is set. CurrentDevice hands the pointer out without
// adding another.
IDirect3DDevice9* g_device = nullptr;
}  // namespace

IDirect3DDevice9* CurrentDevice() { return g_device; }

// Setting the same device again leaves the count alone. Passing null gives up the held reference.
void SetCurrentDevice(IDirect3DDevice9* device) {
    if (device == g_device) return;
    if (device) device->AddRef();
    if (g_device) g_device->Release();
    g_device = device;
}

// Adds the bytes of each vertex part the format flags ask for. 0x144 has bits 0x4 and 0x40 and one
// texture coordinate set: 16 + 4 + 8 = 28. A format with other parts needs a term here, or the
// stride comes out too small.
int FVFVertexSize(uint32_t fvf) {
    int size = 0;
    if (fvf & 0x8) size += 20;
    if (fvf & 0x2) size += 12;
    if (fvf & 0x4) size += 16;
    if (fvf & 0x10) size += 12;
    if (fvf & 0x40) size += 4;
    size += 8 * int((fvf >> 8) & 0x7);
    return size;
}

// --- DXStateCache ---

bool DXStateCache::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    // A value is remembered only after the device accepts it, so a failed call is tried again next
    // time. Setting the same state directly on the device leaves the map out of date, and a later
    // request could then be skipped by mistake.
    auto it = render_.find(state);
    if (it != render_.end() && it->second == value) return true;
    IDirect3DDevice9* d = CurrentDevice();
    if (!d || Failed(d->SetRenderState(state, value))) return false;
    render_[state] = value;
    return true;
}

// Works like SetRenderState, for sampler 0 only.
bool DXStateCache::SetSamplerState(D3DSAMPLERSTATETYPE type, uint32_t value) {
    auto& m = sampler_[0];
    auto it = m.find(type);
    if (it != m.end() && it->second == value) return true;
    IDirect3DDevice9* d = CurrentDevice();
    if (!d || Failed(d->SetSamplerState(0, type, value))) return false;
    m[type] = value;
    return true;
}

bool DXStateCache::SetTextureStageState(D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
    auto& m = stage_[0];
    auto it = m.find(type);
    if (it != m.end() && it->second == value) return true;
    IDirect3DDevice9* d = CurrentDevice();
    if (!d || Failed(d->SetTextureStageState(0, type, value))) return false;
    m[type] = value;
    return true;
}

bool DXStateCache::SetStream(DXVertexBuffer& vb) {
    IDirect3DDevice9* d = CurrentDevice();
    if (!d) return false;
    // No format value can stand for "not set yet", so a flag makes the first call go through.
    if (!fvfKnown_ || fvf_ != vb.fvf) {
        if (Failed(d->SetFVF(vb.fvf))) return false;
        fvfKnown_ = true;
        fvf_ = vb.fvf;
    }
    // Remembering a null buffer does not count as a match, so the stream is set again in that
    // case.
    if (stream_ != vb.buffer || streamStride_ != uint32_t(vb.stride) || !stream_) {
        if (Failed(d->SetStreamSource(0, vb.buffer, 0, uint32_t(vb.stride)))) return false;
        stream_ = vb.buffer;
        streamStride_ = uint32_t(vb.stride);
    }
    return true;
}

// --- DXVertexBuffer ---

bool DXVertexBuffer::Create(int count) {
    // Must be read before Release, which zeroes the stride. Without a format, the stride already
    // stored is used.
    const int newStride = fvf != 0 ? FVFVertexSize(fvf) : stride;
    Release();
    if (count > 0) {
        IDirect3DDevice9* d = CurrentDevice();
        // The byte length must fit the device's 32-bit size.
        const int64_t bytes = int64_t(count) * newStride;
        // The product is made in 64 bits so that a large count cannot overflow before the test. On
        // failure the counts stay at the zeros Release left.
        if (!d || bytes <= 0 || bytes > INT32_MAX ||
            Failed(d->CreateVertexBuffer(uint32_t(bytes), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, fvf,
                                         D3DPOOL_DEFAULT, &buffer))) {
            buffer = nullptr;
            return base::ShowErrorText("CreateVertexBufferに失敗しました");
        }
    }
    stride = newStride;
    vertexCount = count;
    triangleListCount = count / 3;
    triangleStripCount = count - 2;
    lineListCount = count / 2;
    return true;
}

void DXVertexBuffer::Release() {
    SafeRelease(buffer);
    stride = 0;
    vertexCount = triangleListCount = triangleStripCount = lineListCount = 0;
}

// Discarding gives a fresh area for the whole buffer, so the driver need not wait for earlier
// draws, but the old vertices are gone: write each one that will be drawn, then call Unlock.
ScreenVertex* DXVertexBuffer::Lock() {
    void* p = nullptr;
    if (!buffer || Failed(buffer->Lock(0, 0, &p, D3DLOCK_DISCARD)) || !p) {
        base::ShowErrorText("IDirect3DVertexBuffer9::Lock()に失敗しました");
        return nullptr;
    }
    return static_cast<ScreenVertex*>(p);
}

void DXVertexBuffer::Unlock() {
    if (!buffer || Failed(buffer->Unlock())) base::ShowErrorText("IDirect3DVertexBuffer9::Unlock()に失敗しました");
}

// --- DXDepthStencil ---

bool DXDepthStencil::Create(bool disc, int w, int h, D3DFORMAT f, D3DMULTISAMPLE_TYPE ms, uint32_t q) {
    Release();
    IDirect3DDevice9* d = CurrentDevice();
    if (!d || w <= 0 || h <= 0 ||
        Failed(d->CreateDepthStencilSurface(uint32_t(w), uint32_t(h), f, ms, q, disc, &surface))) {
        surface = nullptr;
        return false;
    }
    // These values outlive ReleaseObjects, as does created, which OnResetDevice checks to decide
    // whether to build the surface again.
    discard = disc, width = w, height = h, format = f, multiSample = ms, quality = q;
    valid = created = true;
    return true;
}

void DXDepthStencil::ReleaseObjects() {
    // A pass still open is closed first, so the device gets its former surface back before this
    // one goes. The flag is needed because the saved surface may properly be null.
    if (hasSaved) {
        if (IDirect3DDevice9* d = CurrentDevice()) d->SetDepthStencilSurface(saved);
        SafeRelease(saved);
        hasSaved = false;
    }
    SafeRelease(surface);
    valid = false;
}

void DXDepthStencil::Release() {
    ReleaseObjects();
    created = false;
}

// --- DXRenderTexture ---

bool DXRenderTexture::Create(D3DFORMAT f, int w, int h, int lv) {
    Release();
    IDirect3DDevice9* d = CurrentDevice();
    if (!d || w <= 0 || h <= 0) return false;
    if (Failed(d->CreateTexture(uint32_t(w), uint32_t(h), uint32_t(lv), D3DUSAGE_RENDERTARGET, f, D3DPOOL_DEFAULT,
                                &texture))) {
        texture = nullptr;
        return false;
    }
    // GetSurfaceLevel adds a reference, so the surface is released separately from the texture. If
    // it fails, the texture is dropped too and nothing half built remains.
    if (Failed(texture->GetSurfaceLevel(0, &surface))) {
        surface = nullptr;
        SafeRelease(texture);
        return false;
    }
    width = createWidth = w;
    height = createHeight = h;
    levels = createLevels = lv;
    format = createFormat = f;
    valid = created = true;
    return true;
}

void DXRenderTexture::ReleaseObjects() {
    // Here a saved pointer alone marks an open pass, because the former render target is not null.
    // Restoring it unbinds our surface before release.
    if (saved) {
        if (IDirect3DDevice9* d = CurrentDevice()) d->SetRenderTarget(0, saved);
        SafeRelease(saved);
    }
    SafeRelease(surface);
    SafeRelease(texture);
    valid = false;
}

void DXRenderTexture::Release() {
    ReleaseObjects();
    width = height = 0;
    createWidth = createHeight = 0;
    created = false;
}

// --- RenderTarget ---

bool RenderTarget::CreateMultisampled() {
    IDirect3DDevice9* d = CurrentDevice();
    if (!d || msWidth <= 0 || msHeight <= 0 ||
        Failed(d->CreateRenderTarget(uint32_t(msWidth), uint32_t(msHeight), msFormat, msType, 0, false,
                                     &msSurface))) {
        msSurface = nullptr;
        return base::ShowErrorText("レンダーターゲットの作成に失敗しました");
    }
    msCreated = true;
    return true;
}

// Leaves msCreated and the sizes set, so a lost device can be rebuilt; Destroy clears them.
void RenderTarget::ReleaseMultisampled() {
    if (msSaved) {
        if (IDirect3DDevice9* d = CurrentDevice()) d->SetRenderTarget(0, msSaved);
        SafeRelease(msSaved);
    }
    SafeRelease(msSurface);
}

bool RenderTarget::Create(D3DMULTISAMPLE_TYPE ms, int w, int h) {
    Destroy();
    if (ms != D3DMULTISAMPLE_NONE) {
        msWidth = w, msHeight = h, msFormat = D3DFMT_A8R8G8B8, msType = ms;
        if (!CreateMultisampled()) return false;
        multisampling = true;
    }
    if (!texture.Create(D3DFMT_A8R8G8B8, w, h, 1)) return false;
    // The depth surface takes the same multisample type as the colour surface, which Direct3D
    // requires of surfaces used together. If a step fails, the parts already made stay until
    // Destroy, which the next Create calls first.
    if (!depth.Create(true, w, h, D3DFMT_D16, ms, 0)) return false;
    width = w, height = h;
    created = true;
    return true;
}

bool RenderTarget::Begin() {
    IDirect3DDevice9* d = CurrentDevice();
    if (!d) return false;
    // With multisampling, drawing goes to the separate surface and the texture is filled only in
    // End; without it, drawing goes straight to the texture.
    IDirect3DSurface9*& slot = multisampling ? msSaved : texture.saved;
    IDirect3DSurface9* own = multisampling ? msSurface : texture.surface;
    // A filled slot means a Begin without its End. Going on would overwrite the saved surface and
    // lose both it and its reference.
    if (slot || !own) return false;
    if (depth.hasSaved || !depth.surface) return false;
    if (Failed(d->GetRenderTarget(0, &slot))) {
        slot = nullptr;
        return false;
    }
    if (Failed(d->SetRenderTarget(0, own))) {
        SafeRelease(slot);
        return false;
    }
    // A device without a depth surface answers "not found": that null is what End puts back.
    IDirect3DSurface9* prev = nullptr;
    const HRESULT hr = d->GetDepthStencilSurface(&prev);
    if ((Failed(hr) && hr != D3DERR_NOTFOUND) || Failed(d->SetDepthStencilSurface(depth.surface))) {
        SafeRelease(prev);
        // Leave the device as it was, so that a later Begin can work.
        d->SetRenderTarget(0, slot);
        SafeRelease(slot);
        return false;
    }
    // The reference from GetDepthStencilSurface is kept here until End or ReleaseObjects gives it
    // back.
    depth.saved = prev;
    depth.hasSaved = true;
    return true;
}

bool RenderTarget::End() {
    IDirect3DDevice9* d = CurrentDevice();
    if (!d || !depth.hasSaved) return false;
    bool ok = Succeeded(d->SetDepthStencilSurface(depth.saved));
    SafeRelease(depth.saved);
    depth.hasSaved = false;
    IDirect3DSurface9*& slot = multisampling ? msSaved : texture.saved;
    if (!slot) return false;
    // The device call stands left of &&, so the former target is restored even when the depth
    // surface could not be.
    ok = Succeeded(d->SetRenderTarget(0, slot)) && ok;
    SafeRelease(slot);
    // Multisampled pixels cannot be sampled as a texture, so they are resolved into the plain one.
    // This comes after the former target is back, when the surface is no longer being drawn to.
    if (multisampling)
        ok = Succeeded(d->StretchRect(msSurface, nullptr, texture.surface, nullptr, D3DTEXF_POINT)) && ok;
    return ok;
}

// The default pool must be empty before the device can be reset. The created flags survive, and
// OnResetDevice rebuilds by them.
bool RenderTarget::OnLostDevice() {
    ReleaseMultisampled();
    depth.ReleaseObjects();
    texture.ReleaseObjects();
    return true;
}

bool RenderTarget::OnResetDevice() {
    if (msCreated && !CreateMultisampled()) return false;
    if (depth.created && !depth.Recreate()) return false;
    if (texture.created && !texture.Recreate()) return false;
    return true;
}

// Also closes an open pass, since releasing the parts puts back the surfaces they saved.
void RenderTarget::Destroy() {
    texture.Release();
    depth.Release();
    ReleaseMultisampled();
    msCreated = false;
    msWidth = msHeight = 0;
    msType = D3DMULTISAMPLE_NONE;
    width = height = 0;
    created = multisampling = false;
}

Matrix4& MatrixMultiply(Matrix4& m, const Matrix4& n) {
    // The product is built apart because each element of m is read for a whole row of results, and
    // n may be m itself. With Direct3D's row vectors the result applies m first, then n.
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += m.m[i][k] * n.m[k][j];
            r.m[i][j] = s;
        }
    m = r;
    return m;
}

}  // namespace viewtrans
