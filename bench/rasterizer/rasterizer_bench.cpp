// A 256 x 256 sprite with source alpha, turned by 30 degrees about the centre
// of an 800 x 600 surface and filtered bilinearly: the rasterizer member the
// sprite engine picks for it (SSE and scalar forms) against pixman's bilinear
// affine OVER of the same pixels over the quad's bounding box.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "include/sprite_rasterizer.h"

namespace {

constexpr int kSprite = 256, kW = 800, kH = 600;
constexpr double kAngle = 30.0 * M_PI / 180.0, kCx = 400, kCy = 300;

// A plain 32-bit surface over a vector, rows 16-byte aligned.
class BenchSurface final : public ISurface {
public:
    // Rows are rounded up to 16 bytes: a width of 801 would need 3204 bytes and get a pitch of
    // 3216, while 256 and 800 already fit. The 64 spare bytes leave room for Base() to skip up to
    // 15.
    BenchSurface(int w, int h, uint32_t seed) : w_(w), h_(h), pitch_((w * 4 + 15) & ~15), bytes_(size_t(pitch_) * h + 64) {
        std::mt19937 rng(seed);
        for (auto& b : bytes_) b = uint8_t(rng());
    }
    // Nothing is counted: the surface belongs to the function that declares it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    uint8_t* GetPixelAddress(int x, int y) override { return Base() + ptrdiff_t(y) * pitch_ + ptrdiff_t(x) * 4; }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAMap() override { return true; }

    uint8_t* Base() { return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(bytes_.data()) + 15) & ~uintptr_t(15)); }
    // Wraps the surface's own memory without copying it, so the surface must outlive the image,
    // which the caller unrefs.
    pixman_image_t* Pixman() {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, w_, h_, reinterpret_cast<uint32_t*>(Base()), pitch_);
    }

private:
    // bytes_ has to stay declared after these, as its size is computed from pitch_.
    int w_, h_, pitch_;
    std::vector<uint8_t> bytes_;
};

// Turns a sprite point about the sprite's centre, then moves that centre to (kCx, kCy). Corner(0,
// 0) has dx = dy = -128 and lands near (353.15, 125.15).
dravel::QuadCorner Corner(double x, double y) {
    const double dx = x - kSprite / 2.0, dy = y - kSprite / 2.0;
    return {float(kCx + dx * std::cos(kAngle) - dy * std::sin(kAngle)),
            float(kCy + dx * std::sin(kAngle) + dy * std::cos(kAngle)), 0, 1};
}

struct Sprite {
    dravel::QuadCorner c[4] = {Corner(0, 0), Corner(kSprite, 0), Corner(0, kSprite), Corner(kSprite, kSprite)};
    // Texel positions, not 0 to 1, for the first three corners; three points are enough to fix an
    // affine mapping.
    dravel::TexCoord t[3] = {{0, 0}, {float(kSprite), 0}, {0, float(kSprite)}};
    dravel::ClipRect clip = {0, 0, kW, kH};
    dravel::QuadColor add = {0, 0, 0, 0}, mul = {255, 255, 255, 255};
    dravel::BlendTables* tables = new dravel::BlendTables();
    ~Sprite() { delete tables; }
    // The corners span about 225.15 to 574.85 across and 125.15 to 474.85 down, so this gives 350
    // * 350 = 122,500, against 65,536 pixels in the sprite itself.
    int Pixels() const {  // the quad's bounding box
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const auto& k : c) x0 = std::min(x0, k.x), x1 = std::max(x1, k.x), y0 = std::min(y0, k.y), y1 = std::max(y1, k.y);
        return int((std::floor(x1) - std::floor(x0) + 1) * (std::floor(y1) - std::floor(y0) + 1));
    }
};

// The arguments are built once and point into s, src and dst, so the loop times the draw alone.
// The destination is not reset: each pass blends over the result of the last.
void Member(benchmark::State& state, unsigned key) {
    BenchSurface src(kSprite, kSprite, 1), dst(kW, kH, 2);
    Sprite s;
    const dravel::QuadArgs args = {&dst,   &s.clip, &s.c[0], &s.t[0], &s.c[1],   &s.t[1], &s.c[2],
                                   &s.t[2], &s.c[3], 255,     &src,    &s.add,    &s.mul,  s.tables};
    for (auto _ : state) {
        dravel::kDrawQuad[key](args);
        benchmark::ClobberMemory();
    }
    // Inverting the rate gives seconds per bounding-box pixel: 10 passes in 1.225 ms would show 1
    // ns. BM_PixmanTurnedOver divides by the same count, which keeps the figures comparable.
    state.counters["time/px"] = benchmark::Counter(double(state.iterations()) * s.Pixels(),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// DrawQuadAlphaEdgeTestSIMDBilinear and DrawQuadAlphaEdgeTestBilinear.
void BM_DrawQuadTurnedSSE(benchmark::State& state) {
    Member(state, dravel::kKeyAlpha | dravel::kKeyEdgeTest | dravel::kKeySIMD | dravel::kKeyBilinear);
}
void BM_DrawQuadTurnedScalar(benchmark::State& state) {
    Member(state, dravel::kKeyAlpha | dravel::kKeyEdgeTest | dravel::kKeyBilinear);
}

void BM_PixmanTurnedOver(benchmark::State& state) {
    BenchSurface src(kSprite, kSprite, 1), dst(kW, kH, 2);
    Sprite s;
    pixman_image_t* ps = src.Pixman();
    pixman_image_t* pd = dst.Pixman();
    // Destination to source: turned back by 30 degrees about the centre.
    pixman_f_transform f;
    const double c = std::cos(kAngle), n = std::sin(kAngle);
    // The last column is chosen so that the surface point (400, 300) maps to the sprite's centre
    // (128, 128).
    f.m[0][0] = c, f.m[0][1] = n, f.m[0][2] = kSprite / 2.0 - c * kCx - n * kCy;
    f.m[1][0] = -n, f.m[1][1] = c, f.m[1][2] = kSprite / 2.0 + n * kCx - c * kCy;
    f.m[2][0] = 0, f.m[2][1] = 0, f.m[2][2] = 1;
    pixman_transform t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(ps, &t);
    pixman_image_set_filter(ps, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    float x0 = s.c[0].x, x1 = x0, y0 = s.c[0].y, y1 = y0;
    for (const auto& k : s.c) x0 = std::min(x0, k.x), x1 = std::max(x1, k.x), y0 = std::min(y0, k.y), y1 = std::max(y1, k.y);
    const int bx = int(std::floor(x0)), by = int(std::floor(y0));
    const int bw = int(std::floor(x1)) - bx + 1, bh = int(std::floor(y1)) - by + 1;
    for (auto _ : state) {
        // The source origin repeats the destination origin because the transform expects surface
        // coordinates; with 0, 0 it would sample the wrong place. Box pixels that map outside the
        // sprite read as transparent and leave the destination as it was.
        pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, bx, by, 0, 0, bx, by, bw, bh);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    state.counters["time/px"] = benchmark::Counter(double(state.iterations()) * s.Pixels(),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_PixmanTurnedOver);
BENCHMARK(BM_DrawQuadTurnedSSE);
BENCHMARK(BM_DrawQuadTurnedScalar);

BENCHMARK_MAIN();
