/*
 * Holds the one Direct3D device that the sprite code draws with, and builds on it a vertex buffer
 * holder and a filter for repeated state calls. The holder and the cache fetch the device through
 * GetSharedDevice, so neither can create or send anything until SetSharedDevice has been given
 * one. DXVertexBuffer derives its stride from the vertex format, and DXStateCache::SetStreamSource
 * binds that format and buffer. The cache knows only what went through it, so it needs a Reset
 * after the device state changes by another path.
 */
#include "sprite/d3d/dx_state.h"

#include "base/usernotice.h"

namespace dravel {

using namespace d3d9;

namespace {
IDirect3DDevice9* g_sharedDevice = nullptr;
}

IDirect3DDevice9* GetSharedDevice() { return g_sharedDevice; }

void SetSharedDevice(IDirect3DDevice9* device) {
    // The new device gets its reference before the old one is released, so passing the device that
    // is already shared cannot destroy it in between.
    if (device) device->AddRef();
    IDirect3DDevice9* old = g_sharedDevice;
    g_sharedDevice = device;
    if (old) old->Release();
}

// For 0x144 this adds 16 for the transformed position, 4 for the diffuse colour and 8 for one
// texture coordinate set, 28 in all.
uint32_t FVFVertexSize(uint32_t fvf) {
    uint32_t size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size += 12; break;
    case D3DFVF_XYZRHW: size += 16; break;
    default: break;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    size += ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) * 8;
    return size;
}

void DXVertexBuffer::Release() {
    if (buffer_) buffer_->Release();
    buffer_ = nullptr;
    vertexSize_ = 0;
    capacity_ = triangles_ = strips_ = 0;
}

bool DXVertexBuffer::Create(int32_t count) {
    const uint32_t size = fvf_ ? FVFVertexSize(fvf_) : vertexSize_;
    if (buffer_) buffer_->Release();
    buffer_ = nullptr;
    vertexSize_ = 0;
    capacity_ = triangles_ = strips_ = 0;
    if (count > 0) {
        IDirect3DDevice9* device = GetSharedDevice();
        // Formed in 64 bits because 200,000,000 vertices of 28 bytes are 5,600,000,000 bytes,
        // which would wrap in 32 bits and ask for too small a buffer.
        const uint64_t bytes = uint64_t(uint32_t(count)) * size;
        if (!device || bytes > 0xFFFFFFFFu ||
            Failed(device->CreateVertexBuffer(uint32_t(bytes), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, fvf_,
                                              D3DPOOL_DEFAULT, &buffer_))) {
            buffer_ = nullptr;
            base::ShowErrorMessage("CreateVertexBufferに失敗しました");
            return false;
        }
    }
    capacity_ = count;
    triangles_ = count / 3;
    strips_ = count - 2;
    lines_ = count / 2;
    vertexSize_ = size;
    return true;
}

bool DXStateCache::SetRenderState(D3DRENDERSTATETYPE type, uint32_t value) {
    auto it = render_.find(type);
    if (it != render_.end() && it->second == value) return true;
    IDirect3DDevice9* device = GetSharedDevice();
    if (!device || Failed(device->SetRenderState(type, value))) return false;
    // Recorded only once the device has accepted it, so a refused value is sent again on the next
    // call.
    render_[type] = value;
    return true;
}

bool DXStateCache::SetSamplerState(D3DSAMPLERSTATETYPE type, uint32_t value) {
    auto& states = sampler_[0];
    auto it = states.find(type);
    if (it != states.end() && it->second == value) return true;
    IDirect3DDevice9* device = GetSharedDevice();
    if (!device || Failed(device->SetSamplerState(0, type, value))) return false;
    states[type] = value;
    return true;
}

bool DXStateCache::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
    auto& states = stage_[stage];
    auto it = states.find(type);
    if (it != states.end() && it->second == value) return true;
    IDirect3DDevice9* device = GetSharedDevice();
    if (!device || Failed(device->SetTextureStageState(stage, type, value))) return false;
    states[type] = value;
    return true;
}

bool DXStateCache::SetStreamSource(const DXVertexBuffer& buffer) {
    IDirect3DDevice9* device = GetSharedDevice();
    // formatSet_ is needed beside format_, since a first buffer of format 0 would otherwise look
    // as if it had been sent.
    if (!formatSet_ || format_ != buffer.Format()) {
        if (!device || Failed(device->SetFVF(buffer.Format()))) return false;
        formatSet_ = true;
        format_ = buffer.Format();
    }
    // Compared apart from the format, so a second buffer of the same format costs one device call
    // instead of two.
    if (streamBuffer_ != buffer.Buffer() || streamStride_ != buffer.VertexSize()) {
        if (!device || Failed(device->SetStreamSource(0, buffer.Buffer(), 0, buffer.VertexSize()))) return false;
        streamBuffer_ = buffer.Buffer();
        streamStride_ = buffer.VertexSize();
    }
    return true;
}

void DXStateCache::Reset() {
    render_.clear();
    sampler_.clear();
    stage_.clear();
    formatSet_ = false;
    format_ = 0;
    streamBuffer_ = nullptr;
    streamStride_ = 0;
}

}  // namespace dravel
