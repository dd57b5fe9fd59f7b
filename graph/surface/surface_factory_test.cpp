/*
 * Exercises the surface factories through the interfaces a caller receives: pitch and addressing,
 * refused arguments, the flags of the three kinds of surface, zeroed contents and reference
 * counts. Each test runs between its own CreateComponent and DestroyComponent, so factory counts
 * changed by one test do not reach the next. The tests release their surfaces themselves, because
 * a surface does not end with the component.
 */
#include "graph/surface/surface_factory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class SurfaceFactoryTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no body runs without a
    // component.
    void SetUp() override { ASSERT_TRUE(surfacefactory::CreateComponent()); }
    void TearDown() override { surfacefactory::DestroyComponent(); }
    ISurfaceFactory* Unshared() { return surfacefactory::GetInterface(IID_SurfaceFactoryUnshared); }
    ISurfaceFactory* Shared() { return surfacefactory::GetInterface(IID_SurfaceFactoryShared); }
};

TEST_F(SurfaceFactoryTest, IdentifiersSelectFactories) {
    ASSERT_NE(Unshared(), nullptr);
    ASSERT_NE(Shared(), nullptr);
    EXPECT_NE(Unshared(), Shared());
    EXPECT_EQ(surfacefactory::GetInterface(IID_SurfaceFactoryShared2), Shared());
    EXPECT_EQ(surfacefactory::GetInterface(MakeID("{00000000-0000-0000-0000-000000000000}")), nullptr);
}

TEST_F(SurfaceFactoryTest, PitchRule) {
    // Width 5 needs 20 bytes, and (20 + 15) & ~15 gives 32. Width 4 needs exactly 16 and gains no
    // padding; 641 needs 2564 and becomes 2576.
    struct Case { int w, pitch; } cases[] = {{1, 16}, {3, 16}, {4, 16}, {5, 32}, {8, 32}, {9, 48}, {640, 2560}, {641, 2576}};
    for (auto c : cases) {
        ISurface* s = Unshared()->Create(c.w, 3, 32);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetPitch(), c.pitch) << c.w;
        EXPECT_EQ(s->GetPixelAddress(1, 2) - s->GetPixelAddress(0, 0), 4 + 2 * c.pitch);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s->GetPixelAddress(0, 0)) % 8, 0u);
        s->Release();
    }
}

TEST_F(SurfaceFactoryTest, RefusedArguments) {
    // Both factories must keep the same limits. A refused call answers null, so there is nothing
    // to release.
    for (ISurfaceFactory* f : {Unshared(), Shared()}) {
        EXPECT_EQ(f->Create(0, 5, 32), nullptr);
        EXPECT_EQ(f->Create(5, 0, 32), nullptr);
        EXPECT_EQ(f->Create(-1, 5, 32), nullptr);
        EXPECT_EQ(f->Create(5, 5, 24), nullptr);
        EXPECT_EQ(f->CreatePixelOnly(5, 5, 24), nullptr);
        EXPECT_EQ(f->CreatePixelOnly(5, -3, 32), nullptr);
        EXPECT_EQ(f->CreateAMapOnly(0, 1), nullptr);
        // A pitch beyond int32 is refused, not wrapped.
        EXPECT_EQ(f->Create(0x7FFFFFFF, 1, 32), nullptr);
    }
}

TEST_F(SurfaceFactoryTest, KindsAndFreshContents) {
    struct Kind { ISurface* s; bool pixel, amap; } kinds[] = {
        {Shared()->Create(7, 5, 32), true, true},
        {Shared()->CreatePixelOnly(7, 5, 32), true, false},
        {Shared()->CreateAMapOnly(7, 5), false, true},
    };
    for (auto& k : kinds) {
        ASSERT_NE(k.s, nullptr);
        EXPECT_EQ(k.s->GetWidth(), 7);
        EXPECT_EQ(k.s->GetHeight(), 5);
        EXPECT_EQ(k.s->GetBitsPerPixel(), 32);
        EXPECT_EQ(k.s->GetPitch(), 32);
        EXPECT_EQ(k.s->HasPixel(), k.pixel);
        EXPECT_EQ(k.s->HasAMap(), k.amap);
        EXPECT_EQ(k.s->GetAMapAddress(0, 0), nullptr);
        EXPECT_EQ(k.s->GetAMapPitch(), 0);
        // Every byte of every row, padding and the spare bytes included, is zero.
        const uint8_t* p = k.s->GetPixelAddress(0, 0);
        // Reads 192 bytes: five rows of 32 (7 * 4 = 28, padded to 32) and 32 of the 40 spare bytes
        // behind them.
        for (int i = 0; i < 32 * 5 + 32; ++i) ASSERT_EQ(p[i], 0) << i;
        k.s->Release();
    }
}

TEST_F(SurfaceFactoryTest, UnsharedCounting) {
    ISurface* s = Unshared()->Create(2, 2, 32);
    ASSERT_NE(s, nullptr);
    // An unshared surface does not count: AddRef keeps answering 1, and a single Release ends the
    // surface even after two AddRefs. Nothing may touch s after that.
    EXPECT_EQ(s->AddRef(), 1);
    EXPECT_EQ(s->AddRef(), 1);
    EXPECT_EQ(s->Release(), 0);  // freed at once (ASan checks nothing leaks or is reused)
}

TEST_F(SurfaceFactoryTest, SharedCounting) {
    ISurface* s = Shared()->Create(2, 2, 32);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->AddRef(), 2);
    EXPECT_EQ(s->Release(), 1);
    // With a pitch of 16 this is byte 16 + 4 + 3 = 23, the last byte of the last pixel.
    s->GetPixelAddress(1, 1)[3] = 9;  // still alive
    EXPECT_EQ(s->Release(), 0);
}

TEST_F(SurfaceFactoryTest, FactoryCountsNeverFree) {
    ISurfaceFactory* f = Shared();
    EXPECT_EQ(f->AddRef(), 2);
    EXPECT_EQ(f->Release(), 1);
    EXPECT_EQ(f->Release(), 0);
    // The count has no floor at zero, and an extra Release leaves the factory working.
    EXPECT_EQ(f->Release(), -1);
    ISurface* s = f->Create(1, 1, 32);  // still usable
    ASSERT_NE(s, nullptr);
    s->Release();
}

TEST_F(SurfaceFactoryTest, SurfacesOutliveTheComponent) {
    ISurface* s = Shared()->Create(3, 3, 32);
    ASSERT_NE(s, nullptr);
    surfacefactory::DestroyComponent();
    EXPECT_EQ(surfacefactory::GetInterface(IID_SurfaceFactoryShared), nullptr);
    s->GetPixelAddress(2, 2)[0] = 1;
    EXPECT_EQ(s->Release(), 0);
    ASSERT_TRUE(surfacefactory::CreateComponent());  // restart gives fresh factories
    EXPECT_NE(Shared(), nullptr);
}

}  // namespace
