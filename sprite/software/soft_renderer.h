#pragma once
// The software renderer: clears the target, draws the shown sprites in draw
// order through the blit family or the transformed-sprite rasterizers, and
// counts the pixels it wrote; it also owns the software screen transition.
#include <cstdint>
#include <vector>

#include "include/graph.h"
#include "include/sprite_engine.h"
#include "include/sprite_rasterizer.h"
#include "include/surface.h"
#include "sprite/core/sprite.h"
#include "sprite/software/blit.h"

namespace dravel {

// A new object of the transitions component for id, or null (none registered,
// or no such object).
IInterface* NewTransitionObject(const InterfaceID& id);

class CSoftRenderer {
public:
    CSoftRenderer();
    ~CSoftRenderer();
    CSoftRenderer(const CSoftRenderer&) = delete;
    CSoftRenderer& operator=(const CSoftRenderer&) = delete;

    void SetGraph(IGraph3* graph) { graph_ = graph; }
    bool CreateTransition(int width, int height);
    bool RenderView(ISurface* target, int offsetX, int offsetY, SpriteSet& set);
    bool RenderViewUncounted(ISurface* target, int offsetX, int offsetY, SpriteSet& set);
    bool UpdateTransition(ISurface* target, int offsetX, int offsetY, float rate, SpriteSet& current,
                          SpriteSet& previous);
    void DrawTransformedSprite(ISurface* target, const ClipRect& clip, const Sprite& sprite);

    IViewTransition* Transition() const { return transition_; }
    int32_t OpaqueFillCount() const { return opaque_; }
    int32_t BlendedFillCount() const { return blended_; }
    // Kilobytes of 4-byte pixels written by the last counted render.
    int32_t FillAmount() const { return int32_t((int64_t(opaque_) + blended_) * 4 / 1024); }
    const BlendTables& Tables() const { return *tables_; }

    // For tests: the SIMD flag and the rasterizer table the dispatch calls.
    void SetSIMD(bool on) { simd_ = on; }
    bool SIMD() const { return simd_; }
    void SetRasterizers(const DrawQuadFn* table) { rasterizers_ = table; }

private:
    void Draw(ISurface* target, int offsetX, int offsetY, SpriteSet& set, int64_t& opaque, int64_t& blended);
    void DrawSpriteList(const std::vector<Sprite*>& list, ISurface* target, const Rect& rect, int offsetX,
                        int offsetY, SpriteSet& set, int64_t& opaque, int64_t& blended);

    IViewTransition* transition_ = nullptr;
    int32_t opaque_ = 0, blended_ = 0;
    IGraph3* graph_ = nullptr;
    bool simd_ = false;
    BlendTables* tables_ = nullptr;
    const DrawQuadFn* rasterizers_ = kDrawQuad;
    std::vector<Sprite*> list_;
};

}  // namespace dravel
