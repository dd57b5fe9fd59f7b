/*
 * Creates, drops and remakes the Direct3D 9 objects used for drawing. Each Create stores its
 * parameters before it calls the device, so Recreate can repeat the call later with the stored
 * values. On device loss ReleaseObject frees the interfaces but leaves the valid flag, and
 * OnResetDevice remakes just those holders whose flag is still set. RenderTarget combines colour,
 * depth and texture holders, and its begin and end calls must come in pairs because the device's
 * former surfaces are held between them. Pixel contents do not survive a remake, but shader byte
 * code does.
 */
#include "shell/window/dx_holders.h"

#include <cstring>

#include "base/fileutil.h"
#include "base/usernotice.h"
#include "include/byteblock.h"
#include "include/ref.h"

namespace orvane {

using namespace d3d9;

// ---------------------------------------------------------------- DXTexture

bool DXTexture::Create(IDirect3DDevice9* d, int w, int h, int lv, uint32_t u, D3DFORMAT f, D3DPOOL p) {
    // The old object goes first, so a second Create cannot leak it. From here until the last step
    // valid is false, and a failure leaves it so.
    ReleaseObject();
    valid = false;
    width = w;
    height = h;
    levels = lv;
    usage = u;
    format = f;
    pool = p;
    // A level count of 0 is let through: Direct3D then builds the whole mip chain, which for 256 x
    // 256 is nine levels.
    if (!d || w <= 0 || h <= 0 || lv < 0) return false;
    if (Failed(d->CreateTexture(uint32_t(w), uint32_t(h), uint32_t(lv), u, f, p, &texture)) || !texture) {
        texture = nullptr;
        return false;
    }
    valid = true;
    return true;
}

// The flag is left alone on purpose: valid with a null texture means the object is to be made
// again after the loss.
void DXTexture::ReleaseObject() { SafeRelease(texture); }

void DXTexture::Release() {
    ReleaseObject();
    valid = false;
}

// ---------------------------------------------------------------- DXDepthStencil

bool DXDepthStencil::Create(IDirect3DDevice9* d, int w, int h, D3DFORMAT f, D3DMULTISAMPLE_TYPE ms, uint32_t q,
                            bool disc) {
    ReleaseObject();
    valid = false;
    width = w;
    height = h;
    format = f;
    multiSample = ms;
    quality = q;
    discard = disc;
    if (!d || w <= 0 || h <= 0) return false;
    if (Failed(d->CreateDepthStencilSurface(uint32_t(w), uint32_t(h), f, ms, q, disc, &surface)) || !surface) {
        surface = nullptr;
        return false;
    }
    valid = true;
    return true;
}

void DXDepthStencil::ReleaseObject() {
    // The kept surface is a counted reference taken from the device. If it were held past a loss,
    // it would keep an object of the old device alive.
    SafeRelease(kept);
    SafeRelease(surface);
}

void DXDepthStencil::Release() {
    ReleaseObject();
    valid = false;
}

// ---------------------------------------------------------------- DXRenderSurface

bool DXRenderSurface::Create(IDirect3DDevice9* d, int w, int h, D3DFORMAT f, D3DMULTISAMPLE_TYPE ms) {
    ReleaseObject();
    valid = false;
    width = w;
    height = h;
    format = f;
    multiSample = ms;
    if (!d || w <= 0 || h <= 0 ||
        Failed(d->CreateRenderTarget(uint32_t(w), uint32_t(h), f, ms, 0, false, &surface)) || !surface) {
        surface = nullptr;
        return base::ShowErrorMessage("レンダーターゲットの作成に失敗しました");
    }
    valid = true;
    return true;
}

void DXRenderSurface::ReleaseObject() {
    SafeRelease(kept);
    SafeRelease(surface);
}

void DXRenderSurface::Release() {
    ReleaseObject();
    valid = false;
}

// ---------------------------------------------------------------- DXRenderTexture

bool DXRenderTexture::Create(IDirect3DDevice9* d, int w, int h, int lv, D3DFORMAT f) {
    ReleaseObject();
    valid = false;
    width = w;
    height = h;
    levels = lv;
    format = f;
    // Render target textures must live in the default pool, so this one is always lost with the
    // device and has to be remade.
    if (!texture.Create(d, w, h, lv, D3DUSAGE_RENDERTARGET, f, D3DPOOL_DEFAULT)) return false;
    // GetSurfaceLevel hands out its own reference, which is why surface is released separately
    // from the texture.
    if (Failed(texture.texture->GetSurfaceLevel(0, &surface)) || !surface) {
        surface = nullptr;
        // Without its surface the texture is of no use here, so it goes too and the holder is
        // never left half made.
        texture.Release();
        return false;
    }
    valid = true;
    return true;
}

void DXRenderTexture::ReleaseObject() {
    SafeRelease(kept);
    SafeRelease(surface);
    texture.ReleaseObject();
}

void DXRenderTexture::Release() {
    ReleaseObject();
    // ReleaseObject leaves the inner texture's flag set, so it has to be cleared here along with
    // the outer one.
    texture.valid = false;
    valid = false;
}

// ---------------------------------------------------------------- RenderTarget

bool RenderTarget::Create(IDirect3DDevice9* d, int w, int h, D3DMULTISAMPLE_TYPE ms) {
    Release();
    // A Direct3D 9 texture cannot be multisampled. With anti-aliasing the scene is drawn to a
    // separate colour surface and copied into the texture by EndRenderTarget; without it the
    // texture's own surface is drawn to and colour_ stays empty.
    if (ms != D3DMULTISAMPLE_NONE) {
        if (!colour_.Create(d, w, h, D3DFMT_A8R8G8B8, ms)) return false;
        multisampled_ = true;
    } else {
        multisampled_ = false;
    }
    if (!texture_.Create(d, w, h, 1, D3DFMT_A8R8G8B8)) return false;
    // The depth surface takes the same sample type as the colour target, because Direct3D needs
    // the two to match while both are bound.
    if (!depth_.Create(d, w, h, D3DFMT_D16, ms, 0, true)) return false;
    width_ = w;
    height_ = h;
    created_ = true;
    return true;
}

bool RenderTarget::BeginRenderTarget(IDirect3DDevice9* d) {
    if (!d) return false;
    // Begin and End must pick the same slot, so both choose it by multisampled_. A filled slot
    // means a begin is still open, and a second one is refused before it can overwrite the kept
    // reference.
    IDirect3DSurface9** keep = multisampled_ ? &colour_.kept : &texture_.kept;
    IDirect3DSurface9* bind = multisampled_ ? colour_.surface : texture_.surface;
    if (*keep || !bind) return false;
    if (Failed(d->GetRenderTarget(0, keep))) {
        *keep = nullptr;
        return false;
    }
    if (Failed(d->SetRenderTarget(0, bind))) {
        // The old target is put back before its reference is dropped, so the device ends up as it
        // was before the call.
        d->SetRenderTarget(0, *keep);
        SafeRelease(*keep);
        return false;
    }
    if (depth_.kept) return false;
    // A device without a depth surface answers NOTFOUND: nothing to keep, ours is bound all the same.
    if (Failed(d->GetDepthStencilSurface(&depth_.kept))) depth_.kept = nullptr;
    if (Failed(d->SetDepthStencilSurface(depth_.surface))) return false;
    return true;
}

// Puts back what BeginRenderTarget replaced. A failed step only clears ok and the rest still runs,
// so both kept references are released whatever happens. Without an open begin the result is
// false.
bool RenderTarget::EndRenderTarget(IDirect3DDevice9* d) {
    if (!d) return false;
    bool ok = true;
    IDirect3DSurface9** keep = multisampled_ ? &colour_.kept : &texture_.kept;
    if (!*keep) ok = false;
    // A null kept surface is a valid argument: it unbinds our depth surface when the device had
    // none before.
    if (Failed(d->SetDepthStencilSurface(depth_.kept))) ok = false;
    SafeRelease(depth_.kept);
    if (*keep) {
        if (Failed(d->SetRenderTarget(0, *keep))) ok = false;
        SafeRelease(*keep);
    }
    // The samples are resolved only after the colour surface is no longer the target. Both
    // surfaces have the same size, so point filtering maps pixel to pixel. After an earlier
    // failure the copy is skipped and the texture keeps its old picture.
    if (ok && multisampled_) {
        if (Failed(d->StretchRect(colour_.surface, nullptr, texture_.surface, nullptr, D3DTEXF_POINT))) ok = false;
    }
    return ok;
}

void RenderTarget::OnLostDevice() {
    colour_.ReleaseObject();
    depth_.ReleaseObject();
    texture_.ReleaseObject();
}

bool RenderTarget::OnResetDevice(IDirect3DDevice9* d) {
    // Without anti-aliasing colour_ was never made, so its flag is false and it is passed over.
    // The remade surfaces have no defined contents and must be drawn again.
    if (colour_.valid && !colour_.Recreate(d)) return false;
    if (texture_.valid && !texture_.Recreate(d)) return false;
    if (depth_.valid && !depth_.Recreate(d)) return false;
    return true;
}

void RenderTarget::Release() {
    colour_.Release();
    depth_.Release();
    texture_.Release();
    width_ = height_ = 0;
    created_ = false;
    multisampled_ = false;
}

// ---------------------------------------------------------------- UpdateTexturePair

bool UpdateTexturePair::Create(IDirect3DDevice9* d, int w, int h) {
    // UpdateTexture copies only from the system-memory pool to the default pool, so the pair needs
    // one texture in each, with the same size, format and level count.
    if (!system_.Create(d, w, h, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM)) return false;
    if (!Clear()) return false;
    return video_.Create(d, w, h, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
}

bool UpdateTexturePair::Clear() {
    if (!system_.texture) return false;
    LockedRect lr;
    if (Failed(system_.texture->LockRect(0, &lr, nullptr, 0))) return false;
    // Rows are cleared one at a time because the pitch may be larger than width x 4 bytes.
    for (int y = 0; y < system_.height; ++y)
        std::memset(static_cast<uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(y) * lr.pitch, 0,
                    static_cast<size_t>(system_.width) * 4);
    system_.texture->UnlockRect(0);
    return true;
}

bool UpdateTexturePair::Upload(IDirect3DDevice9* d, ISurface* s) {
    if (!d || !s || !system_.texture || !video_.texture || !s->HasPixel()) return false;
    const int w = s->GetWidth(), h = s->GetHeight();
    // A smaller surface is fine and lands in the top left corner; texels outside it keep what they
    // held before.
    if (w <= 0 || h <= 0 || w > system_.width || h > system_.height) return false;
    // Locking just the surface's rectangle marks only that part as changed, and UpdateTexture
    // moves only changed parts.
    const Rect r{0, 0, w, h};
    LockedRect lr;
    if (Failed(system_.texture->LockRect(0, &lr, &r, 0))) return false;
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + static_cast<ptrdiff_t>(y) * lr.pitch, s->GetPixelAddress(0, y),
                    static_cast<size_t>(w) * 4);
    if (Failed(system_.texture->UnlockRect(0))) return false;
    return Succeeded(d->UpdateTexture(system_.texture, video_.texture));
}

void UpdateTexturePair::OnLostDevice() {
    system_.ReleaseObject();
    video_.ReleaseObject();
}

bool UpdateTexturePair::OnResetDevice(IDirect3DDevice9* d) {
    if (system_.valid && !system_.Recreate(d)) return false;
    if (video_.valid && !video_.Recreate(d)) return false;
    // A new system texture starts with undefined texels, so it is cleared. The last picture is
    // gone and needs another Upload. A pair that was never created has nothing to do and succeeds.
    return !system_.valid || Clear();
}

void UpdateTexturePair::Release() {
    system_.Release();
    video_.Release();
}

// ---------------------------------------------------------------- DXVertexBuffer

uint32_t DXVertexBuffer::StrideOf(uint32_t fvf) {
    uint32_t s = 0;
    if (fvf & D3DFVF_NORMAL) s += 12;
    // The position kinds share bits, so the masked field is compared as a whole instead of testing
    // single bits. XYZRHW with diffuse and one texture set gives 16 + 4 + 8 = 28 bytes.
    if ((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ) s += 12;
    if ((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) s += 16;
    if (fvf & D3DFVF_DIFFUSE) s += 4;
    if ((fvf & D3DFVF_TEXCOUNT_MASK) == D3DFVF_TEX1) s += 8;
    return s;
}

bool DXVertexBuffer::Ensure(IDirect3DDevice9* d, int count) {
    if (!d || count <= 0) return false;
    stride_ = StrideOf(fvf_);
    // Computed in 64 bits so that a large count cannot wrap round before it is checked against the
    // 32-bit size the device takes.
    const uint64_t needed = uint64_t(stride_) * uint64_t(count);
    if (needed > 0xFFFFFFFFu) return false;
    // A buffer that is big enough is reused. At 28 bytes a vertex, room for 4 is 112 bytes; a
    // later call for 3 needs 84 and only changes the count.
    if (!buffer_ || bytes_ < needed) {
        Release();
        if (Failed(d->CreateVertexBuffer(uint32_t(needed), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, fvf_,
                                         D3DPOOL_DEFAULT, &buffer_)) ||
            !buffer_) {
            buffer_ = nullptr;
            return false;
        }
        bytes_ = uint32_t(needed);
    }
    count_ = count;
    return true;
}

bool DXVertexBuffer::Draw(IDirect3DDevice9* d) {
    if (!d || !buffer_ || count_ < 3) return false;
    if (Failed(d->SetStreamSource(0, buffer_, 0, stride_))) return false;
    if (Failed(d->SetFVF(fvf_))) return false;
    // A strip of n vertices holds n - 2 triangles, so 4 vertices draw 2. The check for at least 3
    // above keeps the subtraction from going below 1.
    return Succeeded(d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, uint32_t(count_ - 2)));
}

void* DXVertexBuffer::Lock() {
    if (!buffer_ || locked_) return nullptr;
    void* p = nullptr;
    // DISCARD gives fresh memory with undefined contents, so the writer must fill every vertex
    // that will be drawn. It is allowed only because the buffer was created as dynamic.
    if (Failed(buffer_->Lock(0, 0, &p, D3DLOCK_DISCARD)) || !p) return nullptr;
    locked_ = true;
    return p;
}

bool DXVertexBuffer::Unlock() {
    if (!buffer_ || !locked_) return false;
    // Cleared before the call, so a failed unlock does not block the next Lock.
    locked_ = false;
    return Succeeded(buffer_->Unlock());
}

void DXVertexBuffer::Release() {
    if (buffer_ && locked_) buffer_->Unlock();
    locked_ = false;
    SafeRelease(buffer_);
    // Zero bytes make the next Ensure create a buffer, while count_ stays so that OnResetDevice
    // knows how many vertices to make room for.
    bytes_ = 0;
}

// ---------------------------------------------------------------- DXPixelShader

bool DXPixelShader::LoadScalingShader(IDirect3DDevice9* d, void* instance) {
    Release();
    Ref<ByteBlock> block = Ref<ByteBlock>::Adopt(ByteBlock::Create({}));
    if (!block || !base::LoadResourceToMemory(instance, block.Get(), "PSO", 106) || block->GetSize() <= 0)
        return base::ShowErrorMessage("ピクセルシェーダの作成に失敗しました");
    // The byte code is copied out of the block, so the shader can be remade after a device loss
    // without loading the resource again.
    code_.assign(block->GetBuffer(), block->GetBuffer() + block->GetSize());
    if (!OnResetDevice(d)) {
        code_.clear();
        return false;
    }
    return true;
}

bool DXPixelShader::OnResetDevice(IDirect3DDevice9* d) {
    SafeRelease(shader_);
    cache_.clear();
    // With no byte code loaded there is nothing to remake, and that counts as success.
    if (code_.empty()) return true;
    if (!d || Failed(d->CreatePixelShader(code_.data(), code_.size(), &shader_)) || !shader_) {
        shader_ = nullptr;
        return base::ShowErrorMessage("ピクセルシェーダの作成に失敗しました");
    }
    return true;
}

bool DXPixelShader::SetShaderConstant(IDirect3DDevice9* d, int reg, float x, float y, float z, float w) {
    const std::array<float, 4> v{x, y, z, w};
    auto it = cache_.find(reg);
    // The values are compared bit by bit, so 0.0 and -0.0 count as different; that costs one extra
    // call and nothing else.
    if (it != cache_.end() && std::memcmp(it->second.data(), v.data(), sizeof v) == 0) return true;
    if (!d || reg < 0 || Failed(d->SetPixelShaderConstantF(uint32_t(reg), v.data(), 1)))
        return base::ShowErrorMessage("ピクセルシェーダ定数設定に失敗しました");
    // Stored only after the device has taken the values, so a failed call is tried again next
    // time.
    cache_[reg] = v;
    return true;
}

bool DXPixelShader::BeginScaling(IDirect3DDevice9* d, int texW, int texH, int srcW, int srcH) {
    if (!d || texW <= 0 || texH <= 0 || Failed(d->SetPixelShader(shader_))) return false;
    // Other code may have changed the device's constants since the last pass, so all 18 registers
    // used below are sent afresh.
    cache_.clear();
    const float tw = float(texW), th = float(texH);
    if (!SetShaderConstant(d, 0, tw, th, 0, 0)) return false;
    // The position of the last source pixel in texture coordinates. A 640 wide source in a 1024
    // wide texture gives 639 / 1024, about 0.624.
    if (!SetShaderConstant(d, 1, float(srcW - 1) / tw, float(srcH - 1) / th, 0, 0)) return false;
    // Registers 2 to 17 hold the offsets of a 4 x 4 block of texels, row by row: g = -1, i = -1
    // goes to 2 and g = 2, i = 2 to 2 + 12 + 3 = 17.
    for (int g = -1; g <= 2; ++g)
        for (int i = -1; i <= 2; ++i)
            if (!SetShaderConstant(d, 2 + 4 * (g + 1) + (i + 1), float(i) / tw, float(g) / th, 0, 0)) return false;
    return true;
}

bool DXPixelShader::EndScaling(IDirect3DDevice9* d) {
    cache_.clear();
    return d && Succeeded(d->SetPixelShader(nullptr));
}

void DXPixelShader::OnLostDevice() {
    SafeRelease(shader_);
    cache_.clear();
}

void DXPixelShader::Release() {
    OnLostDevice();
    code_.clear();
}

bool GetShaderVersions(IDirect3DDevice9* d, int* vertex, int* pixel) {
    Caps caps;
    if (!d || Failed(d->GetDeviceCaps(&caps))) return false;
    // The low byte is the minor version and the next one the major; the masks drop the marker in
    // the upper half. 0xFFFF0104 gives 4 + 1 x 10 = 14.
    auto ver = [](uint32_t v) { return int((v & 0xFF) + ((v >> 8) & 0xFF) * 10); };
    if (vertex) *vertex = ver(caps.vertexShaderVersion);
    if (pixel) *pixel = ver(caps.pixelShaderVersion);
    return true;
}

}  // namespace orvane
