#pragma once
// Effects that break the old picture apart: every pixel flying out from the
// centre, every pixel falling away, and shards that spin toward the viewer.
// Their random numbers are all drawn at Init, so a transition's pattern is
// fixed from its start.
#include <cstdint>
#include <vector>

#include "transitions/transition_type.h"

namespace viewtrans {

// Each pixel of O moves toward its own target with the square of the rate,
// fading out over the cross-fade as it goes.
class CPixelMoveTransition : public CTransitionType {
public:
    using CTransitionType::CTransitionType;
    bool Finish() override;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;

    const Array2D<int32_t>& TargetX() const { return targetX_; }
    const Array2D<int32_t>& TargetY() const { return targetY_; }
    const std::vector<int32_t>& Offsets() const { return offsets_; }
    int Centre() const { return centre_; }

protected:
    bool Allocate(int width, int height, size_t offsets, int centre);

    std::vector<int32_t> offsets_;
    int centre_ = 0;
    Array2D<int32_t> targetX_, targetY_;
    int width_ = 0, height_ = 0;
};

class CTransitionPixelExplosion : public CPixelMoveTransition {
public:
    using CPixelMoveTransition::CPixelMoveTransition;
    bool Init(int width, int height) override;
};

class CTransitionPixelFall : public CPixelMoveTransition {
public:
    using CPixelMoveTransition::CPixelMoveTransition;
    bool Init(int width, int height) override;
};

// The picture cut into 128 triangles drawn by a small 3D renderer:
// projection, near clip, perspective-correct fill and a depth test on 1/w.
class CTransitionPolyExplosion : public CTransitionType {
public:
    using CTransitionType::CTransitionType;
    bool Init(int width, int height) override;
    bool Finish() override;
    bool Draw(ISurface* dst, ISurface* before, ISurface* after, float rate) override;

    struct Corner {
        float x, y, z, u, v;
    };
    struct Shard {
        float cx, cy;
        float speed;         // toward the viewer, negative
        Corner corner[3];    // relative to the centroid, z = 0
        float spinY, spinX;  // degrees at rate 1
    };
    const std::vector<Shard>& Shards() const { return shards_; }
    float PlaneDepth() const { return planeZ_; }

private:
    struct Vertex {
        float x, y;           // screen, plus 0.5
        float iw, uw, vw;     // 1/w, u/w and v/w in texels
    };
    void Split(const Corner& p0, const Corner& p1, const Corner& p2, int depth);
    void RenderShard(const Shard& s, float q, ISurface* dst, ISurface* texture);
    void FillTriangle(Vertex a, Vertex b, Vertex c, ISurface* dst, ISurface* texture);

    Array2D<float> depth_;
    Matrix4 projection_{};
    std::vector<Shard> shards_;
    float planeZ_ = 0.0f;
    int width_ = 0, height_ = 0;
};

}  // namespace viewtrans
