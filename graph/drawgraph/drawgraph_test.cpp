// The plug-in object, the lazy start, the name table, the overlay table and
// the library's own routines at their worked values.
#include <gtest/gtest.h>

#include <random>

#include "graph/drawgraph/app.h"
#include "graph/drawgraph/drawgraph_test_support.h"
#include "graph/drawgraph/functions.h"
#include "graph/drawgraph/own.h"
#include "graph/engine/surface_test_support.h"

namespace drawgraph {
namespace {

using graph::testing::GuardedSurface;
using testing::Call;
using testing::Component;
using testing::I;
using testing::P;

// The component is built without mappers, so each assignment below can be seen on the app object
// by itself.
TEST(DrawGraphPlugin, InterfaceAndServices) {
    Component c(false);
    ASSERT_NE(c.plugin, nullptr);
    EXPECT_EQ(GetInterface(IID_Graph3), nullptr);
    CApp* app = State().instance;
    testing::FakeSprites a, b;
    // An id this object has no use for is ignored: both mapper fields stay null.
    c.plugin->SetInterface(IID_Graph3, &a);
    EXPECT_EQ(app->mapper, nullptr);
    EXPECT_EQ(app->mapper2, nullptr);
    c.plugin->SetInterface(IID_ChangeNumToISurface, &a);
    // A second hand-in under the same id replaces the first, and it does not fill mapper2, which
    // has its own id.
    c.plugin->SetInterface(IID_ChangeNumToISurface, &b);
    EXPECT_EQ(app->mapper, &b);
    EXPECT_EQ(app->mapper2, nullptr);
    // The count stands at 1 after creation, so AddRef gives 2 and one Release brings it back to 1.
    EXPECT_EQ(c.plugin->AddRef(), 2);
    EXPECT_EQ(c.plugin->Release(), 1);
}

// With one mapper the call must return without drawing or starting. The same call after the second
// mapper arrives starts the library and draws, so a refused start leaves nothing behind that
// blocks a later one.
TEST(DrawGraphPlugin, LazyStartWaitsForBothMappers) {
    Component c(false);
    GuardedSurface d(8, 8, true, true);
    c.sprites.sprites[1] = &d;
    const auto before = d.Snapshot();
    c.plugin->SetInterface(IID_ChangeNumToISurface, &c.sprites);
    Call("Fill", {I(1), I(0), I(0), I(8), I(8), I(1), I(2), I(3)});
    EXPECT_EQ(d.Snapshot(), before);
    EXPECT_FALSE(State().instance->started);
    c.plugin->SetInterface(IID_ChangeNumToISurface2, &c.sprites);
    Call("Fill", {I(1), I(0), I(0), I(8), I(8), I(1), I(2), I(3)});
    EXPECT_TRUE(State().instance->started);
    // Pixels lie in memory as B, G, R, A, while Fill takes its colour as R, G, B; byte 2 is
    // therefore the red argument, 1.
    EXPECT_EQ(d.GetPixelAddress(7, 7)[2], 1);
    // Destination by the write mapping, nothing read.
    EXPECT_EQ(c.sprites.writes, std::vector<int>{1});
    EXPECT_TRUE(c.sprites.reads.empty());
}

// Releasing to zero drops only the engine pointer. The plug-in object stays reachable, a further
// Release stays at 0 instead of going negative, and the mappers handed in earlier still serve the
// restart.
TEST(DrawGraphPlugin, ReleasedEngineCountsAsNotStarted) {
    Component c;
    GuardedSurface d(4, 4, true, true);
    c.sprites.sprites[1] = &d;
    Call("FillAMap", {I(1), I(0), I(0), I(4), I(4), I(9)});
    EXPECT_EQ(c.plugin->Release(), 0);
    EXPECT_EQ(State().engine, nullptr);
    EXPECT_EQ(c.plugin->Release(), 0);
    EXPECT_NE(GetInterface(IID_DrawPlugin), nullptr);
    // The next call starts again instead of using a null engine.
    Call("FillAMap", {I(1), I(0), I(0), I(4), I(4), I(77)});
    EXPECT_EQ(d.GetPixelAddress(3, 3)[3], 77);
    EXPECT_NE(State().engine, nullptr);
}

TEST(DrawGraphPlugin, NoComponentNoDrawing) {
    drawgraph::DestroyComponent();
    int r = 5, g = 5, b = 5;
    // Call presets the result to -1, so a zero low byte shows that the thunk wrote a result even
    // without a component. The output slots must keep their 5.
    EXPECT_EQ(Call("GetPixelColor", {I(1), I(0), I(0), P(&r), P(&g), P(&b)}) & 0xFF, 0);
    EXPECT_EQ(r, 5);
}

TEST(DrawGraphPlugin, NameTable) {
    EXPECT_EQ(Functions().size(), 93u);
    // Comparing addresses, not just names, also rules out duplicates: of two entries sharing a
    // name, one would fail to find itself.
    for (const NativeFunction& f : Functions()) EXPECT_EQ(FindNativeFunction(kDrawGraphLibrary, f.name), &f) << f.name;
    // The lookup is exact: case, a trailing space, a shortened name and an added suffix each have
    // to miss.
    for (const char* name : {"copy", "COPY", "Copy ", "Fil", "drawPolygon", "", "GetPixelColor2"})
        EXPECT_EQ(FindNativeFunction(kDrawGraphLibrary, name), nullptr) << name;
    EXPECT_EQ(FindNativeFunction(kDrawGraphLibrary, nullptr), nullptr);
    const NativeFunction* q = FindNativeFunction(kDrawGraphLibrary, "GetPixelColor");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->returnType, 47);
    EXPECT_EQ((std::vector<int32_t>(q->paramTypes, q->paramTypes + q->paramCount)),
              (std::vector<int32_t>{10, 10, 10, 18, 18, 18}));
    const NativeFunction* rz = FindNativeFunction(kDrawGraphLibrary, "CopyRotZoom2Bilinear");
    ASSERT_NE(rz, nullptr);
    EXPECT_EQ((std::vector<int32_t>(rz->paramTypes, rz->paramTypes + rz->paramCount)),
              (std::vector<int32_t>{10, 11, 11, 10, 11, 11, 11, 11}));
}

TEST(DrawGraphOverlay, TableValues) {
    Component c;
    GuardedSurface d(1, 1, true, true);
    c.sprites.sprites[1] = &d;
    Call("FillOverlay", {I(1), I(0), I(0), I(0), I(0), I(0), I(0), I(0)});  // starts the library
    const OverlayTable& t = State().overlay;
    ASSERT_EQ(t.Width(), 256);
    ASSERT_EQ(t.Height(), 256);
    // The first index is the fill colour, the second the pixel. Below 128 the product is doubled
    // before the division is cut: 2 * 128 * 127 / 255 gives 127, where cutting first would give
    // 126.
    EXPECT_EQ(t.At(128, 127), 127);
    EXPECT_EQ(t.At(128, 128), 129);
    EXPECT_EQ(t.At(255, 100), 200);
    EXPECT_EQ(t.At(0, 200), 145);
    // From 128 up the quotient is cut before doubling: 200 * 200 / 255 is 156, and 2 * (200 + 200
    // - 156) - 255 = 233. Doubling first would give 232.
    EXPECT_EQ(t.At(200, 200), 233);
    // Black and white pixels are fixed points whatever the fill colour.
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(t.At(k, 0), 0);
        EXPECT_EQ(t.At(k, 255), 255);
    }
}

TEST(DrawGraphOverlay, Fills) {
    Component c;
    GuardedSurface d(2, 1, true, true);
    c.sprites.sprites[1] = &d;
    auto set = [&](int x, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
        uint8_t* p = d.GetPixelAddress(x, 0);
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    };
    auto bytes = [&](int x) {
        const uint8_t* p = d.GetPixelAddress(x, 0);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    set(0, 255, 128, 127, 9);  // B, G, R: R 127, G 128, B 255
    Call("FillOverlay", {I(1), I(0), I(0), I(1), I(1), I(128), I(128), I(128)});
    EXPECT_EQ(bytes(0), (std::vector<int>{255, 129, 127, 9}));
    set(0, 100, 200, 200, 9);
    set(1, 100, 200, 200, 9);
    // The table result is mixed in as d + ((rate * (t - d)) >> 8), so rate 255 is not quite a full
    // replacement. Blue: t = 200, 100 + (25500 >> 8) = 199. Green and red: t = 145, and the shift
    // rounds -54.8 down to -55, giving exactly 145.
    Call("FillOverlayAlpha", {I(1), I(0), I(0), I(1), I(1), I(0), I(0), I(255), I(255)});
    EXPECT_EQ(bytes(0), (std::vector<int>{199, 145, 145, 9}));
    // Rate 0 leaves the pixel as it was.
    Call("FillOverlayAlpha", {I(1), I(1), I(0), I(1), I(1), I(0), I(0), I(255), I(0)});
    EXPECT_EQ(bytes(1), (std::vector<int>{100, 200, 200, 9}));
    // Black: d >= 128 becomes 2d - 255, below 128 becomes 0.
    set(0, 127, 128, 255, 9);
    Call("FillOverlay", {I(1), I(0), I(0), I(1), I(1), I(0), I(0), I(0)});
    EXPECT_EQ(bytes(0), (std::vector<int>{0, 1, 255, 9}));
}

TEST(DrawGraphOwn, PixelExamples) {
    Component c;
    GuardedSurface d(5, 1, true, true), s(5, 1, true, true);
    c.sprites.sprites = {{1, &d}, {2, &s}};
    auto put = [](GuardedSurface& g, int x, std::vector<int> v) {
        for (int k = 0; k < 4; ++k) g.GetPixelAddress(x, 0)[k] = uint8_t(v[k]);
    };
    auto get = [](GuardedSurface& g, int x) {
        const uint8_t* p = g.GetPixelAddress(x, 0);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    put(s, 0, {0, 128, 255, 77});
    put(d, 0, {1, 1, 1, 10});
    // Each colour byte becomes 255 - c; the destination keeps its own alpha 10 and the source's 77
    // is not copied.
    Call("CopyColorReverse", {I(1), I(0), I(0), I(2), I(0), I(0), I(1), I(1)});
    EXPECT_EQ(get(d, 0), (std::vector<int>{255, 127, 0, 10}));
    put(s, 1, {0, 0, 255, 1});
    put(s, 2, {255, 255, 255, 1});
    // Pure red gives 76, about 0.299 of 255, and white must stay 255 with no rounding loss.
    Call("CopyGrayscale", {I(1), I(1), I(0), I(2), I(1), I(0), I(2), I(1)});
    EXPECT_EQ(get(d, 1), (std::vector<int>{76, 76, 76, 0}));  // the alpha stays
    EXPECT_EQ(get(d, 2), (std::vector<int>{255, 255, 255, 0}));
}

// Alpha blurs over one row: the worked values and the radius rule at short lines.
TEST(DrawGraphOwn, AlphaBlurRows) {
    Component c;
    struct Case {
        std::vector<int> in;
        int radius;
        std::vector<int> out;
    } cases[] = {
        {{0, 0, 255, 0, 0}, 1, {0, 85, 85, 85, 0}},
        {{255, 0, 0}, 0, {170, 85, 0}},  // radius below 1 becomes 1
        {{255, 0, 0}, 1, {255, 0, 0}},   // on 3 pixels 1 or more becomes 0
        {{255, 0, 0, 0}, 5, {170, 85, 0, 0}},
        {{200}, 1, {200}},               // one pixel: copied
        {{200}, 0, {200}},
        {{200, 10}, INT32_MIN, {136, 73}},
    };
    // Radius 1 averages three pixels, with the edge pixel repeated beyond the line and the
    // quotient cut: {200, 10} gives (200 + 200 + 10) / 3 = 136 and (200 + 10 + 10) / 3 = 73.
    for (const Case& k : cases) {
        const int n = int(k.in.size());
        // The same values are laid out as a row and as a column, so both blur directions must give
        // the same result.
        GuardedSurface d(n, 1, true, true), s(n, 1, true, true), dc(1, n, true, true), sc(1, n, true, true);
        c.sprites.sprites = {{1, &d}, {2, &s}, {3, &dc}, {4, &sc}};
        for (int i = 0; i < n; ++i) s.GetPixelAddress(i, 0)[3] = sc.GetPixelAddress(0, i)[3] = uint8_t(k.in[i]);
        Call("CopyAMapWidthBlur", {I(1), I(0), I(0), I(2), I(0), I(0), I(n), I(1), I(k.radius)});
        Call("CopyAMapHeightBlur", {I(3), I(0), I(0), I(4), I(0), I(0), I(1), I(n), I(k.radius)});
        std::vector<int> row, col;
        for (int i = 0; i < n; ++i) {
            row.push_back(d.GetPixelAddress(i, 0)[3]);
            col.push_back(dc.GetPixelAddress(0, i)[3]);
        }
        EXPECT_EQ(row, k.out) << "radius " << k.radius;
        EXPECT_EQ(col, k.out) << "radius " << k.radius;
    }
}

TEST(DrawGraphOwn, RotZoomAMapTooSmallClearsAlphaOnly) {
    Component c;
    GuardedSurface d(6, 6, true, true), s(6, 6, true, true);
    std::mt19937 rng(5);
    d.Randomise(rng);
    s.Randomise(rng);
    c.sprites.sprites = {{1, &d}, {2, &s}};
    // The expected picture is the random destination with only its alpha bytes zeroed; colours
    // must survive.
    auto before = d.Snapshot();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) before[d.Offset(x, y) + 3] = 0;
    // NaN fails every ordered comparison, so it needs its own case beside a zoom that is merely
    // too small.
    for (float zoom : {0.005f, __builtin_nanf("")}) {
        Call("CopyRotZoomAMap", {I(1), I(2), I(0), I(0), I(6), I(6), testing::F(0.0f), testing::F(zoom)});
        EXPECT_EQ(d.Snapshot(), before);
    }
}

}  // namespace
}  // namespace drawgraph

namespace drawgraph {
namespace {

// A block blurred onto itself one line further on reads what it has just
// written; every blur must stay inside its tables and surfaces.
TEST(DrawGraphOwn, BlursOntoThemselves) {
    testing::Component c;
    GuardedSurface d(16, 16, true, true);
    std::mt19937 rng(9);
    d.Randomise(rng);
    c.sprites.sprites[1] = &d;
    for (const char* name : {"CopyWidthBlur", "CopyHeightBlur", "CopyAMapWidthBlur", "CopyAMapHeightBlur"})
        for (int shift : {1, -1, 3})
            for (int radius : {1, 2, 7}) {
                // Source and destination are both surface 1. At full size any shift pushes the
                // block over an edge, so clipping is exercised together with the overlap.
                testing::Call(name, {testing::I(1), testing::I(shift), testing::I(shift), testing::I(1),
                                     testing::I(0), testing::I(0), testing::I(16), testing::I(16),
                                     testing::I(radius)});
            }
    // No pixels are compared; the calls only have to finish without touching memory they should
    // not.
    SUCCEED();
}

}  // namespace
}  // namespace drawgraph
