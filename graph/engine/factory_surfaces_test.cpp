// The engine on the memory surfaces the factory makes: the choice of form by
// the destination's kind, and nothing written outside a clipped rectangle.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "graph/engine/cgraph.h"
#include "include/surface.h"

namespace graph {
namespace {

struct Factory {
    ISurfaceFactory* f = nullptr;
    Factory() {
        EXPECT_TRUE(surfacefactory::CreateComponent());
        f = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    }
    ~Factory() { surfacefactory::DestroyComponent(); }
};

struct Owned {
    ISurface* s;
    explicit Owned(ISurface* p) : s(p) { EXPECT_NE(p, nullptr); }
    ~Owned() { SafeRelease(s); }
    ISurface* operator->() const { return s; }
};

// Every byte the buffer is sure to own from pixel (0, 0) on: the rows with
// their padding and most of the spare bytes (the base may lie up to 7 bytes
// into the buffer).
std::vector<uint8_t> Bytes(ISurface* s) {
    const uint8_t* p = s->GetPixelAddress(0, 0);
    return std::vector<uint8_t>(p, p + size_t(s->GetPitch()) * s->GetHeight() + 32);
}

void Randomise(ISurface* s, std::mt19937& rng) {
    uint8_t* p = s->GetPixelAddress(0, 0);
    for (size_t i = 0; i < size_t(s->GetPitch()) * s->GetHeight() + 32; ++i) p[i] = uint8_t(rng());
}

class FactoryForms : public ::testing::TestWithParam<const char*> {};

TEST_P(FactoryForms, CopyAndFillTouchByteThreeOnlyWithoutAMap) {
    Factory fac;
    CGraph g;
    ASSERT_TRUE(g.Init());
    setenv("MOORVALE_CPU", GetParam(), 1);
    g.SetCPUExtensions(true);
    unsetenv("MOORVALE_CPU");
    const bool sse2 = std::string(GetParam()) == "sse2";
    std::mt19937 rng(3);
    for (bool pixelOnly : {false, true}) {
        Owned src(fac.f->Create(37, 5, 32));
        Owned dst(pixelOnly ? fac.f->CreatePixelOnly(41, 7, 32) : fac.f->Create(41, 7, 32));
        Randomise(src.s, rng);
        Randomise(dst.s, rng);
        const auto s = Bytes(src.s);
        auto want = Bytes(dst.s);
        const int dx = 3, dy = 1, sx = 2, sy = 0, w = 33, h = 5;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const size_t d = size_t(dy + j) * dst->GetPitch() + 4 * (dx + i);
                const size_t o = size_t(sy + j) * src->GetPitch() + 4 * (sx + i);
                for (int k = 0; k < (pixelOnly && sse2 ? 4 : 3); ++k) want[d + k] = s[o + k];
            }
        g.Copy(dst.s, dx, dy, src.s, sx, sy, w, h);
        EXPECT_EQ(want, Bytes(dst.s)) << "Copy pixel-only " << pixelOnly;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const size_t d = size_t(dy + j) * dst->GetPitch() + 4 * (dx + i);
                want[d] = 30, want[d + 1] = 20, want[d + 2] = 10;
                if (pixelOnly && sse2) want[d + 3] = 255;
            }
        g.Fill(dst.s, dx, dy, w, h, 10, 20, 30);
        EXPECT_EQ(want, Bytes(dst.s)) << "Fill pixel-only " << pixelOnly;
    }
}

// The accelerated blends over whole factory surfaces, one pixel from each
// edge: the padding and spare bytes stay as they were.
TEST_P(FactoryForms, WholeSurfaceOperationsStayInside) {
    Factory fac;
    CGraph g;
    ASSERT_TRUE(g.Init());
    setenv("MOORVALE_CPU", GetParam(), 1);
    g.SetCPUExtensions(true);
    unsetenv("MOORVALE_CPU");
    std::mt19937 rng(4);
    for (int w : {1, 3, 4, 5, 17}) {
        Owned src(fac.f->Create(w, 3, 32));
        Owned dst(fac.f->CreatePixelOnly(w, 3, 32));
        Randomise(src.s, rng);
        Randomise(dst.s, rng);
        const auto before = Bytes(dst.s);
        g.BlendAMap(dst.s, 0, 0, src.s, 0, 0, w, 3);
        g.BlendAMapAlpha(dst.s, 0, 0, src.s, 0, 0, w, 3, 200);
        g.BlendWithAlphaMap(dst.s, 0, 0, src.s, 0, 0, w, 3, 100);
        g.BlendAMapAdd(dst.s, 0, 0, src.s, 0, 0, w, 3);
        g.CopyWithAlphaMap(dst.s, 0, 0, src.s, 0, 0, w, 3);
        g.FillWithAlpha(dst.s, 0, 0, w, 3, 1, 2, 3, 4);
        g.CopyWidthBlur(dst.s, 0, 0, src.s, 0, 0, w, 3, 5);
        g.CopyHeightBlur(dst.s, 0, 0, src.s, 0, 0, w, 3, 5);
        const auto after = Bytes(dst.s);
        for (size_t i = 0; i < after.size(); ++i) {
            const size_t row = i / dst->GetPitch(), col = i % dst->GetPitch();
            if (row < 3 && col < size_t(4 * w)) continue;
            ASSERT_EQ(before[i], after[i]) << "width " << w << " byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, FactoryForms, ::testing::Values("scalar", "mmx", "sse", "sse2"));

}  // namespace
}  // namespace graph
