#pragma once
// Drawing of pre-transformed triangles by Direct3D 9's rules: pixel centres on
// integer coordinates, the top-left fill rule on positions snapped to 1/256
// pixel, culling by screen winding, perspective-correct attributes from rhw,
// D16 depth, point and bilinear sampling, the texture stages and blending.
#include <cstddef>
#include <cstdint>

#include "include/d3d9.h"

namespace d3d9::cpu {

inline constexpr int kMaxTexSets = 4;

struct ImageView {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    int width = 0, height = 0;
    bool opaque = false;  // X8R8G8B8: alpha reads as 255 and is written as 255
};

struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u[kMaxTexSets], v[kMaxTexSets];
};

struct DrawState {
    const uint32_t* rs;
    const uint32_t (*tss)[kStageStateCount];
    const uint32_t (*ss)[kSamplerStateCount];
    ImageView textures[kStageCount];  // bits null: no texture on that stage
    ImageView target;
    ImageView depth;  // bits null: no depth surface
    bool shader = false;
    bool simd = true;  // the SSE2 forms of the sampler's row loops (else their scalar form)
    bool avx2 = false;  // the AVX2 row copy (with simd)
    const float (*shaderConstants)[4] = nullptr;
};

class Rasterizer {
public:
    // False when the states ask for something outside the supported subset.
    bool Prepare(const DrawState& state);
    // Draws triangles given as index triples into v (already in winding order).
    void Draw(const Vertex* v, const uint32_t (*tris)[3], size_t count);

    struct Stage {
        uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
        int texSet;
        bool hasTexture;
        ImageView tex;
        uint32_t magFilter, minFilter, addressU, addressV;
    };

private:
    void DrawTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
    bool TryRect(const Vertex* q[6]);
    void DrawRect(const Vertex& tl, const Vertex& br, int64_t l, int64_t t, int64_t r, int64_t b);
    bool DrawRectShader(const Vertex& tl, const Vertex& br, int64_t l, int64_t t, int64_t r, int64_t b);

    DrawState st_{};
    Stage stages_[kStageCount]{};
    int stageCount_ = 0;
    uint32_t tfactor_ = 0;
    bool blend_ = false;
    uint32_t srcBlend_ = 0, dstBlend_ = 0;
    bool zTest_ = false, zWrite_ = false;
    uint32_t zFunc_ = 0;
    uint32_t cull_ = 0;
    bool flat_ = false;
    int rectColor_ = 0;  // the rectangle's colour: 0 constant, 1 varying along x, 2 along y
    friend struct SpanShader;
};

}  // namespace d3d9::cpu
