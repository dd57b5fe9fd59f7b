#pragma once
// The Direct3D sprite view of view mode 1: every sprite of a set mirrored with
// a texture made from its surface, ordered, written into one vertex buffer per
// set, and drawn in batches of sprites that share all drawing states.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "include/d3d9.h"
#include "include/graph.h"
#include "include/interface.h"
#include "include/surface.h"
#include "include/view_transition.h"
#include "sprite/core/sprite.h"
#include "sprite/core/view_parts.h"
#include "sprite/d3d/dx_state.h"
#include "sprite/d3d/texture.h"
#include "sprite/d3d/texture_pages.h"

namespace dravel {

// A per-sprite object of an outside module: after AddRef and Release, a build
// call once per frame and a draw call in place of the sprite.
class ID3DSpritePlugin : public IInterface {
public:
    virtual bool Build() = 0;
    virtual bool Draw() = 0;
protected:
    ~ID3DSpritePlugin() = default;
};

struct D3DVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(D3DVertex) == 28);
inline constexpr uint32_t kSpriteFVF = d3d9::D3DFVF_XYZRHW | d3d9::D3DFVF_DIFFUSE | d3d9::D3DFVF_TEX1;

class D3DSprite {
public:
    D3DSprite() = default;
    ~D3DSprite();
    D3DSprite(const D3DSprite&) = delete;
    D3DSprite& operator=(const D3DSprite&) = delete;

    bool Update(Sprite& record, d3d9::IDirect3DTexture9* white);
    d3d9::IDirect3DTexture9* TextureInUse() const { return page ? page->Texture() : ownTexture.Texture(); }
    const D3DTexture* RecordInUse() const { return page ? page : &ownTexture; }
    bool HasAMap() const { return surface && surface->HasAMap(); }
    // The six vertices of this sprite's two triangles.
    void WriteVertices(D3DVertex* out, int32_t ox, int32_t oy) const;
    // Sets the drawing states of the batch this sprite heads; false: the batch is not drawn.
    bool SetStates(DXStateCache& cache, const D3DSprite* previous) const;
    bool CanJoin(const D3DSprite& head) const;

    // The record's number only: the record itself may be freed before the next build.
    int32_t number = 0;
    ISurface* surface = nullptr;
    int32_t x = 0, y = 0, z = 0;
    int32_t width = 0, height = 0;
    int32_t blendRate = 0;
    int32_t drawMethod = 0;
    QuadColor multiply = {255, 255, 255, 255};
    QuadColor add = {0, 0, 0, 0};
    Rect area = {0, 0, 0, 0};
    bool show = false;
    bool custom = false;
    int32_t transformMode = 0;
    QuadCorner corners[4] = {};
    TexCoord tex[4] = {};
    int32_t textureFilter = 1;
    int32_t firstVertex = 0;
    D3DTexture ownTexture;
    D3DTexture* page = nullptr;
    IInterface* pluginObject = nullptr;
    d3d9::IDirect3DTexture9* white = nullptr;
    PageRect pageRect;

private:
    bool UpdateTexture(ISurface* s);
};

// a before b: ascending z, then width, height, y and x.
bool D3DSpriteBefore(const D3DSprite* a, const D3DSprite* b);

// The neutral states after a set's last batch.
void ResetDrawStates(DXStateCache& cache);

class D3DSpriteSet {
public:
    D3DSpriteSet() : vertices_(kSpriteFVF) {}
    ~D3DSpriteSet() { Clear(); }
    D3DSpriteSet(const D3DSpriteSet&) = delete;
    D3DSpriteSet& operator=(const D3DSpriteSet&) = delete;

    void BindPages(ISurfaceFactory* factory, IGraph3* graph) { pages_.Bind(factory, graph); }
    void SetOffset(int32_t x, int32_t y) { ox_ = x, oy_ = y; }
    bool Build(SpriteSet& set);
    bool Draw();
    void Clear();  // sprites, pages, vertex buffer and white texture
    void OnLostDevice();
    bool OnResetDevice();
    bool RemovePluginObject(IInterface* object);

    void CombineTexture() { combine_ = true; }
    void ReleaseCombinedTextures();
    bool HasTexture(int32_t number) const;
    TexturePageSet& Pages() { return pages_; }
    const std::vector<D3DSprite*>& DrawList() const { return drawList_; }
    const DXVertexBuffer& Vertices() const { return vertices_; }
    D3DSprite* Find(int32_t n) const;

private:
    bool UpdateSprite(int32_t n, Sprite& record);
    // Every step of a build up to the per-sprite plug-in objects' own builds.
    bool BuildSprites(SpriteSet& set);
    void MakeWhiteTexture();
    void AssignPages();
    bool FillVertices();
    void DrawBatch(DXStateCache& cache, const D3DSprite* head, int32_t count, const D3DSprite* previous);

    bool combine_ = false;
    // Counts the times the Direct3D sprites were dropped, so that a walk that
    // calls out to a plug-in object can tell that its list is gone.
    uint64_t generation_ = 0;
    std::map<int32_t, std::unique_ptr<D3DSprite>> sprites_;
    std::vector<D3DSprite*> drawList_;
    DXVertexBuffer vertices_;
    d3d9::IDirect3DTexture9* white_ = nullptr;
    TexturePageSet pages_;
    int32_t ox_ = 0, oy_ = 0;
    int32_t lostCapacity_ = 0;  // the buffer's size before a device loss
};

class CD3DView : public D3DViewPart {
public:
    CD3DView(ISurfaceFactory* factory, IGraph3* graph, int32_t width, int32_t height);
    ~CD3DView() override;

    void SetTransition(IInterface* transition) override;
    bool HasTransition() override { return transition_ != nullptr; }
    bool Build(int32_t offsetX, int32_t offsetY, SpriteSet& current, SpriteSet& previous) override;
    bool BeginTransition(int32_t type, int32_t antialiasLevel) override;
    bool UpdateTransition(SpriteSet& current, int32_t offsetX, int32_t offsetY, SpriteSet& previous,
                          float rate) override;
    bool EndTransition() override;
    void CombineTexture() override { current_.CombineTexture(); }
    void ReleaseCombinedTexture() override { current_.ReleaseCombinedTextures(); }

    bool Draw();
    bool OnLostDevice();
    bool OnResetDevice();
    void ReleaseDeviceObjects();
    bool RemovePluginObject(IInterface* object) override;

    D3DSpriteSet& CurrentSet() { return current_; }
    D3DSpriteSet& PreviousSet() { return previous_; }
    bool Built() const { return built_; }

private:
    bool TransitionRunning() const;

    bool built_ = false;
    int32_t width_, height_;
    D3DSpriteSet current_, previous_;
    IViewTransitionD3D9* transition_ = nullptr;
};

// The makers that view mode 1 uses (see SetDirect3DParts).
const Direct3DParts& SpriteDirect3DParts();

}  // namespace dravel
