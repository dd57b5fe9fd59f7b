#pragma once
// The sprite engine's link to the shell's Direct3D device: the shared device
// reference, the state cache that drops repeated state calls within one
// drawing pass, and the holder of one vertex buffer.
#include <cstdint>
#include <map>

#include "include/d3d9.h"

namespace dravel {

// The device the Direct3D view draws with, without a reference added; null
// while there is none. Written only by the engine's Direct3D client.
d3d9::IDirect3DDevice9* GetSharedDevice();
// Replaces the shared device (one reference is taken, the old one released).
void SetSharedDevice(d3d9::IDirect3DDevice9* device);

// Bytes per vertex of a flexible vertex format.
uint32_t FVFVertexSize(uint32_t fvf);

class DXVertexBuffer {
public:
    explicit DXVertexBuffer(uint32_t fvf) : fvf_(fvf) {}
    ~DXVertexBuffer() { Release(); }
    DXVertexBuffer(const DXVertexBuffer&) = delete;
    DXVertexBuffer& operator=(const DXVertexBuffer&) = delete;

    // Makes the buffer again for count vertices (none for count <= 0).
    bool Create(int32_t count);
    void Release();

    uint32_t Format() const { return fvf_; }
    d3d9::IDirect3DVertexBuffer9* Buffer() const { return buffer_; }
    uint32_t VertexSize() const { return vertexSize_; }
    int32_t Capacity() const { return capacity_; }
    int32_t TriangleListCount() const { return triangles_; }
    int32_t TriangleStripCount() const { return strips_; }
    int32_t LineListCount() const { return lines_; }

private:
    uint32_t fvf_;
    d3d9::IDirect3DVertexBuffer9* buffer_ = nullptr;
    uint32_t vertexSize_ = 0;
    int32_t capacity_ = 0, triangles_ = 0, strips_ = 0, lines_ = 0;
};

// Remembers what one drawing pass has sent, so that a value the device holds
// already is not sent again. Destroying it sends nothing.
class DXStateCache {
public:
    bool SetRenderState(d3d9::D3DRENDERSTATETYPE type, uint32_t value);
    bool SetSamplerState(d3d9::D3DSAMPLERSTATETYPE type, uint32_t value);  // sampler 0
    bool SetTextureStageState(uint32_t stage, d3d9::D3DTEXTURESTAGESTATETYPE type, uint32_t value);
    bool SetStreamSource(const DXVertexBuffer& buffer);
    void Reset();

private:
    std::map<uint32_t, uint32_t> render_;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> sampler_;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> stage_;
    bool formatSet_ = false;
    uint32_t format_ = 0;
    d3d9::IDirect3DVertexBuffer9* streamBuffer_ = nullptr;
    uint32_t streamStride_ = 0;
};

}  // namespace dravel
