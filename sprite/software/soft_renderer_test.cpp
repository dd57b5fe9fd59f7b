/*
 * Exercises the software renderer through surfaces held in memory: a test fills source surfaces,
 * places them in a SpriteSet, renders, then reads back target pixels and the two pixel counts. The
 * fixture supplies a renderer wired to the graph component. Where pixels would not show which path
 * was taken, fakes step in: a transition object that notes its calls, and a table of rasterizers
 * that record their own key. The last two tests work on the helpers and on SpriteSet without a
 * renderer. Sets hold references to surfaces on the test's stack, so they are cleared while those
 * surfaces still exist.
 */
#include "sprite/software/soft_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <memory>
#include <vector>

#include "sprite/core/helpers.h"
#include "sprite/sprite_test_support.h"

namespace dravel {
namespace {

using testing::TestSurface;

// Clears the set before the test's own surfaces go.
struct ClearAtEnd {
    // Declare the guard after the surfaces: locals are destroyed in reverse order, so Clear then
    // runs while they are still alive.
    SpriteSet& set;
    ~ClearAtEnd() { set.Clear(); }
};

// Holds one renderer and one set per test. The graph component must exist before GetInterface is
// asked for it, and the renderer, which keeps that pointer, goes before the component does.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        renderer = std::make_unique<CSoftRenderer>();
        renderer->SetGraph(graph::GetInterface(IID_Graph3));
        set.Bind(nullptr, nullptr);
    }
    void TearDown() override {
        set.Clear();
        renderer.reset();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
    }
    // Reuses the sprite if the number is taken, changing only its surface and position; fields set
    // earlier stay. The returned reference lets a test set further fields in the same statement.
    Sprite& Add(int n, ISurface* s, int x, int y) {
        Sprite* sp = set.FindOrCreate(n);
        sp->SetSurface(s);
        sp->x = x, sp->y = y;
        return *sp;
    }
    // The columns of row y whose pixel is not black.
    std::vector<int> Lit(TestSurface& t, int y) {
        // The mask drops the alpha byte, so opaque black and a cleared pixel both read as unlit.
        std::vector<int> xs;
        for (int x = 0; x < t.GetWidth(); ++x)
            if ((t.At(x, y) & 0xFFFFFF) != 0) xs.push_back(x);
        return xs;
    }
    // Half-open: Range(5, 15) is 5 to 14, the columns of a 10 wide sprite at x 5.
    std::vector<int> Range(int a, int b) {
        std::vector<int> v;
        for (int i = a; i < b; ++i) v.push_back(i);
        return v;
    }

    std::unique_ptr<CSoftRenderer> renderer;
    SpriteSet set;
};

TEST_F(RendererTest, EmptySetClearsAndCountsTheView) {
    TestSurface target(640, 480, false);
    ClearAtEnd guard{set};
    // A colour other than black, so that the black read back below can only come from the clear.
    target.Fill(0xFF123456);
    renderer->RenderView(&target, 0, 0, set);
    EXPECT_EQ(target.At(5, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(renderer->OpaqueFillCount(), 640 * 480);
    EXPECT_EQ(renderer->BlendedFillCount(), 0);
    // 640 * 480 is 307200 pixels; times 4 bytes, divided by 1024, is 1200.
    EXPECT_EQ(renderer->FillAmount(), 1200);
}

TEST_F(RendererTest, DrawListOrderAndWhatIsCounted) {
    TestSurface target(64, 48, false), red(8, 8, false), green(8, 8, false), blue(8, 8, true);
    ClearAtEnd guard{set};
    red.Fill(0xFF0000FF), green.Fill(0xFF00FF00), blue.Fill(0xFFFF0000);
    Add(1, &red, 0, 0).z = 5;
    Add(2, &green, 4, 0).z = 5;  // same z, larger x: drawn after red
    Add(3, &blue, 2, 0).z = 1;   // lower z: underneath both, with an alpha map (blended)
    // Hidden, so neither drawn nor counted.
    Add(4, &red, 30, 30).show = false;
    // At rate 0 the sprite is left out of the counts as well: the totals below have room for
    // sprites 1 and 2 as opaque and sprite 3 as blended.
    Add(5, &red, 40, 30).blendRate = 0;
    Sprite& t = Add(6, &red, 50, 40);
    t.transformMode = 1;  // drawn by the rasterizers, not counted
    renderer->RenderView(&target, 0, 0, set);
    EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(target.At(5, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(target.At(31, 31) & 0xFFFFFF, 0u);
    EXPECT_EQ(target.At(41, 31) & 0xFFFFFF, 0u);
    // The clear gives 64 * 48, then red and green add 8 * 8 each, although they overlap: counts
    // are areas drawn, not distinct pixels.
    EXPECT_EQ(renderer->OpaqueFillCount(), 64 * 48 + 64 + 64);
    EXPECT_EQ(renderer->BlendedFillCount(), 64);
    // RenderViewUncounted keeps the counts.
    set.Delete(3);
    // With sprite 3 gone, a counted render would store 0 blended pixels, so the 64 below must be
    // left from the render before.
    renderer->RenderViewUncounted(&target, 0, 0, set);
    EXPECT_EQ(renderer->BlendedFillCount(), 64);
}

TEST_F(RendererTest, SurfaceAreaTable) {
    struct Case {
        Rect area;
        std::vector<int> lit;  // columns of row 0 that are drawn
        int counted;
    };
    TestSurface src(100, 100, false);
    ClearAtEnd guard{set};
    // Each pixel holds its column plus one: column 0 is not black, and the low byte of a target
    // pixel tells which source column it came from.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) src.Set(x, y, 0xFF000000u | uint32_t(x + 1));
    // In order: a negative start moves to 0 and keeps its width of 50; a start past the edge ends
    // with width 100 - 120 = -20; an area wholly to the left no longer meets its moved rectangle;
    // an empty area means the whole surface; a width without a height draws nothing; and the last
    // is cut to 100 - 90 = 10 columns.
    const Case cases[] = {
        {{-10, 0, 50, 50}, Range(0, 50), 50 * 50},
        {{120, 0, 10, 10}, {}, 0},
        {{-20, 0, 10, 10}, {}, 0},
        {{0, 0, 0, 0}, Range(0, 100), 100 * 100},
        {{0, 0, 5, 0}, {}, 0},
        {{90, 0, 20, 5}, Range(0, 10), 10 * 5},
    };
    for (const Case& c : cases) {
        TestSurface target(128, 100, false);
        Add(1, &src, 0, 0).area = c.area;
        renderer->RenderView(&target, 0, 0, set);
        EXPECT_EQ(Lit(target, 0), c.lit) << c.area.x << "," << c.area.w;
        // The first term is the clear of the target, which is there even when the sprite is
        // skipped.
        EXPECT_EQ(renderer->OpaqueFillCount(), 128 * 100 + c.counted) << c.area.x;
        if (!c.lit.empty()) {
            // The first drawn source column is area.x, or 0 when that is negative: area.x 90 gives
            // the value 91.
            EXPECT_EQ(target.At(0, 0) & 0xFF, uint32_t(std::max(c.area.x, 0) + 1));
        }
    }
}

TEST_F(RendererTest, ClipperAndOffset) {
    TestSurface target(64, 16, false), white(20, 4, false), mask(10, 4, false);
    ClearAtEnd guard{set};
    white.Fill(0xFFFFFFFF);
    // A black mask over a white sprite shows that the clipper's colour takes no part; were it
    // used, nothing would be lit.
    mask.Fill(0xFF000000);  // alpha 255, colour black
    Sprite& sp = Add(1, &white, 0, 0);
    // Unknown clipper number: drawn unclipped.
    sp.alphaClipper = 99;
    renderer->RenderView(&target, 0, 0, set);
    EXPECT_EQ(Lit(target, 0), Range(0, 20));
    // A hidden clipper still clips, at its own position.
    Sprite& k = Add(2, &mask, 5, 0);
    k.show = false;
    sp.alphaClipper = 2;
    renderer->RenderView(&target, 0, 0, set);
    // The sprite covers columns 0 to 19 and the mask 5 to 14, so the mask's columns remain.
    EXPECT_EQ(Lit(target, 0), Range(5, 15));
    // The offset moves the sprite, not the clipper's rectangle.
    renderer->RenderView(&target, 10, 0, set);
    // The sprite now starts at 10 while the mask still ends at 14, which leaves five columns.
    EXPECT_EQ(Lit(target, 0), Range(10, 15));
    // The clipper's alpha weights by position: a zero column hides that pixel.
    for (int y = 0; y < 4; ++y) mask.Set(3, y, 0);
    renderer->RenderView(&target, 0, 0, set);
    // Mask column 3 lies at target column 5 + 3 = 8, the one missing from the list.
    EXPECT_EQ(Lit(target, 0), (std::vector<int>{5, 6, 7, 9, 10, 11, 12, 13, 14}));
    // A clipper that does not meet the sprite hides it; one without surface too.
    k.x = 40;
    renderer->RenderView(&target, 0, 0, set);
    EXPECT_TRUE(Lit(target, 0).empty());
    k.SetSurface(nullptr);
    renderer->RenderView(&target, 0, 0, set);
    EXPECT_TRUE(Lit(target, 0).empty());
    // Only the clear is counted: a sprite hidden by its clipper is skipped before the counting.
    EXPECT_EQ(renderer->OpaqueFillCount(), 64 * 16);
}

TEST_F(RendererTest, DrawMethodOutsideTheGroupsDrawsNothingButCounts) {
    TestSurface target(16, 16, false), src(4, 4, false), alpha(4, 4, true);
    ClearAtEnd guard{set};
    src.Fill(0xFFFFFFFF);
    // Methods 0 to 3 have blits; 4 and -1 test both sides of that range.
    Add(1, &src, 0, 0).drawMethod = 4;
    Add(2, &alpha, 8, 8).drawMethod = -1;
    renderer->RenderView(&target, 0, 0, set);
    EXPECT_TRUE(Lit(target, 0).empty());
    // The 16 x 16 clear plus the 4 x 4 sprite without alpha map; the other sprite goes to the
    // blended count because it has one.
    EXPECT_EQ(renderer->OpaqueFillCount(), 256 + 16);
    EXPECT_EQ(renderer->BlendedFillCount(), 16);
}

// Three pixels wide takes the per-pixel member even with SIMD on; four the SIMD
// one. Both give the same bytes, so the member is seen through the blit table.
TEST_F(RendererTest, SIMDNeedsFourPixels) {
    renderer->SetSIMD(true);
    TestSurface target(16, 4, false), src(3, 1, false), src4(4, 1, false);
    ClearAtEnd guard{set};
    src.Fill(0xFF808080), src4.Fill(0xFF808080);
    Sprite& sp = Add(1, &src, 0, 0);
    sp.blendRate = 128;
    renderer->RenderView(&target, 0, 0, set);
    // Half of 0x80 over black: 128 * 128 / 255 is about 64, which is 0x40. The last column is
    // read, where a wrong width would show first.
    EXPECT_EQ(target.At(2, 0) & 0xFFFFFF, 0x404040u);
    // The rate of 128 stays on the sprite, so only the width differs from the render above.
    sp.SetSurface(&src4);
    renderer->RenderView(&target, 0, 0, set);
    EXPECT_EQ(target.At(3, 0) & 0xFFFFFF, 0x404040u);
}

TEST_F(RendererTest, UpdateTransitionWithoutTransitionLeavesTheTarget) {
    TestSurface target(8, 8, false);
    ClearAtEnd guard{set};
    target.Fill(0xFF010203);
    SpriteSet previous;
    // CreateTransition was not called, so the update returns before either view is rendered.
    EXPECT_FALSE(renderer->UpdateTransition(&target, 0, 0, 0.5f, set, previous));
    // Compares all 32 bits, alpha included, since not even a clear may touch the target.
    EXPECT_EQ(target.At(3, 3), 0xFF010203u);
}

// A transition that records what it was given.
class FakeTransition final : public IViewTransition {
public:
    // Both surfaces have the size that the test passes to Create.
    FakeTransition() : before(16, 8, false), after(16, 8, false) {}
    int AddRef() override { return ++count; }
    // Counts without deleting, so the object can live on the test's stack and be inspected after
    // its last release.
    int Release() override { return --count; }
    bool Create(int w, int h) override {
        // Packs both sizes into one number: 16 by 8 gives 16008, and swapped arguments would give
        // 8016.
        created = w * 1000 + h;
        return createOk;
    }
    bool Begin(int) override { return true; }
    bool End() override { return true; }
    bool Update(ISurface* target, float r) override {
        updatedTarget = target;
        rate = r;
        return true;
    }
    ISurface* GetBeforeSurface() override { return &before; }
    ISurface* GetAfterSurface() override { return &after; }
    bool IsRunning() override { return false; }
    TestSurface before, after;
    // Starts at 1, the reference that creation hands to the renderer.
    int count = 1, created = 0;
    bool createOk = true;
    ISurface* updatedTarget = nullptr;
    float rate = -1;
};
// The source is a plain function pointer and carries no state, so the fake reaches it through this
// global.
FakeTransition* g_transition = nullptr;
IInterface* MakeFakeTransition(const InterfaceID& id) {
    // Converting by way of IViewTransition gives the base pointer that CreateTransition can cast
    // back.
    return id == IID_ViewTransition ? static_cast<IViewTransition*>(g_transition) : nullptr;
}

TEST_F(RendererTest, TransitionRendersBothViewsThenMixes) {
    FakeTransition t;
    g_transition = &t;
    SetViewTransitionSource(MakeFakeTransition);
    ASSERT_TRUE(renderer->CreateTransition(16, 8));
    EXPECT_EQ(t.created, 16008);
    TestSurface target(16, 8, false), red(4, 4, false), blue(4, 4, false);
    ClearAtEnd guard{set};
    red.Fill(0xFFFF0000), blue.Fill(0xFF0000FF);
    Add(1, &red, 0, 0);
    SpriteSet previous;
    previous.Bind(nullptr, nullptr);
    previous.FindOrCreate(1)->SetSurface(&blue);
    EXPECT_TRUE(renderer->UpdateTransition(&target, 0, 0, 0.25f, set, previous));
    EXPECT_EQ(t.before.At(0, 0) & 0xFFFFFF, 0xFF0000u);  // the current view, shown at rate 1
    EXPECT_EQ(t.after.At(0, 0) & 0xFFFFFF, 0x0000FFu);   // the previous view, shown at rate 0
    EXPECT_EQ(t.updatedTarget, &target);
    EXPECT_EQ(t.rate, 0.25f);
    // The clear of 16 * 8 plus the 4 x 4 sprite, 144 in all; counting both views would give 288.
    EXPECT_EQ(renderer->OpaqueFillCount(), 16 * 8 + 16);  // counted once, by the current view
    previous.Clear();
    // A failing Create keeps the object, released when the renderer goes.
    t.createOk = false;
    EXPECT_FALSE(renderer->CreateTransition(16, 8));
    // The destructor does the last release, so the renderer has to go before the count is read.
    // TearDown then resets an empty pointer.
    renderer.reset();
    // From 1, the second CreateTransition releases the first creation's reference to reach 0, and
    // the destructor takes it to -1.
    EXPECT_EQ(t.count, -1);  // released once per creation
    // The source outlives the fixture, so it is taken out before the fake it points to leaves
    // scope.
    SetViewTransitionSource(nullptr);
}

// The rasterizer each key would call records its key and arguments.
struct Recorded {
    int calls = 0;
    unsigned key = 0;
    QuadArgs args{};
    // Copies, because the corner and colour pointers in args lead to locals of
    // DrawTransformedSprite.
    QuadCorner c[4];
    QuadColor add, mul;
};
Recorded g_rec;
// A rasterizer is not told its key, so each key gets its own instantiation, and the one that runs
// reveals which table entry was chosen.
template <unsigned K>
void RecordQuad(const QuadArgs& a) {
    ++g_rec.calls;
    g_rec.key = K;
    g_rec.args = a;
    g_rec.c[0] = *a.corner0, g_rec.c[1] = *a.corner1, g_rec.c[2] = *a.corner2, g_rec.c[3] = *a.corner3;
    // Without the colour bit the colours are not recorded and keep their defaults.
    if (K & kKeyColor) g_rec.add = *a.addColor, g_rec.mul = *a.multiplyColor;
}
// Expands the sequence 0, 1, 2 and so on, so that entry i of the table is RecordQuad<i>, matching
// the renderer's indexing by key.
template <unsigned... K>
constexpr std::array<DrawQuadFn, sizeof...(K)> MakeRecorders(std::integer_sequence<unsigned, K...>) {
    return {&RecordQuad<K>...};
}
const auto kRecorders = MakeRecorders(std::make_integer_sequence<unsigned, kRasterizerKeys>{});

// Each case changes one property of a flat, aligned, uncoloured sprite and names the bits that
// must follow, with SIMD off and on. The arguments passed along are checked as well.
TEST_F(RendererTest, TransformedSpriteKeyTable) {
    renderer->SetRasterizers(kRecorders.data());
    TestSurface target(32, 32, false), plain(8, 8, false), withAlpha(8, 8, true);
    ClearAtEnd guard{set};
    struct Case {
        const char* what;
        void (*setup)(Sprite&);
        unsigned key;
    };
    auto rect = [](Sprite& s) {
        s.corners[0] = {2.3f, 2, 1, 1}, s.corners[1] = {10, 2, 1, 1};
        s.corners[2] = {2.9f, 10, 1, 1}, s.corners[3] = {10, 10, 1, 1};
        s.textureFilter = 0;
    };
    (void)rect;
    // A new sprite has textureFilter 1, as the case with the empty setup shows, so the others
    // change it to keep the bilinear bit out of their key. The first case works on whole pixels,
    // where 2.3 and 2.9 are both 2; in the second, corner 2 at x 3 no longer lines up with corner
    // 0 at x 2.
    const Case cases[] = {
        {"truncated corners agree: aligned", [](Sprite& s) {
             s.corners[0] = {2.3f, 2, 1, 1}, s.corners[1] = {10, 2, 1, 1};
             s.corners[2] = {2.9f, 10, 1, 1}, s.corners[3] = {10, 10, 1, 1};
             s.textureFilter = 0;
         }, 0},
        {"general quad", [](Sprite& s) { s.corners[2].x = 3; s.textureFilter = 0; }, kKeyEdgeTest},
        {"depths within 0.0001", [](Sprite& s) { s.corners[3].z = 1.00005f; s.textureFilter = 0; }, 0},
        {"depth 1.0001", [](Sprite& s) { s.corners[1].z = 1.0001f; s.textureFilter = 0; }, kKeyPerspective},
        {"w takes no part", [](Sprite& s) {
             // Equal depths of 5 are as flat as equal depths of 1, and the differing q values set
             // no bit.
             for (int i = 0; i < 4; ++i) s.corners[i].z = 5, s.corners[i].q = float(i + 1);
             s.textureFilter = 0;
         }, 0},
        {"rate 254", [](Sprite& s) { s.blendRate = 254; s.textureFilter = 0; }, kKeyBlend},
        {"multiply alpha 0 alone", [](Sprite& s) { s.multiply = {255, 255, 255, 0}; s.textureFilter = 0; }, 0},
        {"add alpha 1", [](Sprite& s) { s.add = {0, 0, 0, 1}; s.textureFilter = 0; }, kKeyColor},
        {"multiply blue 254", [](Sprite& s) { s.multiply = {255, 255, 254, 255}; s.textureFilter = 0; }, kKeyColor},
        {"filter 1 is bilinear", [](Sprite&) {}, kKeyBilinear},
        {"filter 2 is not", [](Sprite& s) { s.textureFilter = 2; }, 0},
    };
    for (const Case& c : cases)
        for (bool simd : {false, true}) {
            renderer->SetSIMD(simd);
            // A new sprite for each round, so no field set by an earlier case carries over.
            set.Clear();
            // The position lies outside the 32 x 32 target, yet the rasterizer must still be
            // called: only the corners place this sprite.
            Sprite& s = Add(1, &plain, 100, 100);
            s.transformMode = 1;
            s.corners[0] = {2, 2, 1, 1}, s.corners[1] = {10, 2, 1, 1}, s.corners[2] = {2, 10, 1, 1};
            s.corners[3] = {10, 10, 1, 1};
            s.tex[0] = {0, 0}, s.tex[1] = {8, 0}, s.tex[2] = {0, 8};
            c.setup(s);
            // Emptied before each render, so a count of 1 belongs to this round alone.
            g_rec = {};
            renderer->RenderView(&target, 7, 7, set);  // the offset is not applied
            ASSERT_EQ(g_rec.calls, 1) << c.what;
            EXPECT_EQ(g_rec.key, c.key | (simd ? kKeySIMD : 0u)) << c.what;
            const QuadArgs& a = g_rec.args;
            EXPECT_EQ(a.destination, &target);
            EXPECT_EQ(a.source, &plain);
            // Texture coordinates are passed as pointers into the sprite itself, unlike the
            // corners, which are copied.
            EXPECT_EQ(a.tex0, &s.tex[0]);
            EXPECT_EQ(a.tex1, &s.tex[1]);
            EXPECT_EQ(a.tex2, &s.tex[2]);
            EXPECT_EQ(a.blendRate, s.blendRate);
            EXPECT_EQ(a.tables, &renderer->Tables());
            // Equal byte for byte, so neither the sprite's position nor the view offset was added
            // to the corners.
            EXPECT_EQ(std::memcmp(g_rec.c, s.corners, sizeof g_rec.c), 0) << c.what;
            EXPECT_NE(a.corner0, &s.corners[0]);  // a copy
            EXPECT_EQ(a.clip->left, 0);
            EXPECT_EQ(a.clip->width, 32);
            EXPECT_EQ(a.clip->height, 32);
            if (c.key & kKeyColor) {
                EXPECT_EQ(g_rec.mul.b, s.multiply.b);
                EXPECT_EQ(g_rec.add.a, s.add.a);
            }
            EXPECT_EQ(renderer->OpaqueFillCount(), 32 * 32);
        }
    // An alpha map sets bit 64; no surface calls nothing.
    set.Clear();
    Sprite& s = Add(1, &withAlpha, 0, 0);
    s.transformMode = 1;
    g_rec = {};
    renderer->RenderView(&target, 0, 0, set);
    // The filter and SIMD bits may be set too, so the test asks only for a value that the bits
    // below 64 cannot reach together: they add up to 63.
    EXPECT_GE(g_rec.key, 64u);
    s.SetSurface(nullptr);
    g_rec = {};
    renderer->RenderView(&target, 0, 0, set);
    EXPECT_EQ(g_rec.calls, 0);
}

TEST(SpriteHelpers, ClipClampAndOverlap) {
    // Ten of the 20 columns lie left of the target, so x moves to 0, the source starts at 10 and
    // 10 columns remain. Vertically everything fits.
    int dx = -10, dy = 5, sx = 0, sy = 0, w = 20, h = 10;
    EXPECT_TRUE(ClipToRect({0, 0, 800, 600}, dx, dy, sx, sy, w, h));
    EXPECT_EQ((std::vector<int>{dx, dy, sx, sy, w, h}), (std::vector<int>{0, 5, 10, 0, 10, 10}));
    // Near the ends of the int range nothing wraps into a wrong answer.
    dx = 2147483600, dy = 0, sx = 0, sy = 0, w = 100, h = 10;
    // The right edge would be 2147483700, above INT32_MAX; a wrapped sum would turn negative.
    EXPECT_FALSE(ClipToRect({0, 0, 800, 600}, dx, dy, sx, sy, w, h));
    dx = -2147483600, dy = 0, sx = 0, sy = 0, w = 2147483600, h = 10;
    // The right edge is exactly 0, so the rectangle only touches the target and no column is left.
    EXPECT_FALSE(ClipToRect({0, 0, 800, 600}, dx, dy, sx, sy, w, h));
    EXPECT_FALSE(RectsOverlap({2147483600, 0, 100, 10}, {0, 0, 10, 10}));
    const QuadColor c = ClampColor(-5, 0, 255, 300);
    EXPECT_EQ((std::vector<int>{c.r, c.g, c.b, c.a}), (std::vector<int>{0, 0, 255, 255}));
    // Alpha is the top byte, then r, g and b. A channel keeps its low byte only: 0x112 becomes
    // 0x12.
    EXPECT_EQ(PackColor({0x112, 0x34, 0x56, 0x78}), 0x78123456u);
    float m[16];
    // The angle is in degrees. The sine of 90 lands in m[1] and its negative in m[4]; the cosine
    // in m[0] need not come out as exactly 0, hence the tolerance.
    MatrixRotationZ(m, 90);
    EXPECT_NEAR(m[0], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(m[1], 1.0f);
    EXPECT_FLOAT_EQ(m[4], -1.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
}

TEST(SpriteSets, NumbersOrderAndSharedReferences) {
    SpriteSet set;
    for (int n : {1999, 2000, 2001, 2003}) set.Create(n);
    // The search starts at the given number and goes up: 2000 and 2001 are taken, so 2002 is the
    // first free one.
    EXPECT_EQ(set.GetUnusedNumber(2000), 2002);
    EXPECT_EQ(set.GetUnusedNumber(5), 5);
    set.Delete(2000);
    set.Delete(2003);
    EXPECT_EQ(set.GetUnusedNumber(2000), 2000);
    // The walk past INT32_MAX wraps to INT32_MIN and goes on over the numbers in
    // use there: the answer is never a number that a sprite has.
    set.Create(2147483647);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(set.GetUnusedNumber(2147483647), -2147483647 - 1);
    set.Create(2147483646);
    for (int n : {-2147483647 - 1, -2147483647, -2147483646}) set.Create(n);
    // Passes the two highest numbers, wraps, and passes the three lowest before it finds a free
    // one.
    EXPECT_EQ(set.GetUnusedNumber(2147483646), -2147483645);
    EXPECT_EQ(set.GetUnusedNumber(-2147483647 - 1), -2147483645);
    for (int n : {-2147483647 - 1, -2147483647, -2147483646, 2147483646, 2147483647}) set.Delete(n);

    // Equal z: smaller y first, then smaller x.
    Sprite a(1, nullptr, nullptr), b(2, nullptr, nullptr), c(3, nullptr, nullptr);
    // c and b tie on y, and c has the smaller x; a has the largest y and comes last, although it
    // was first in the list.
    a.y = 5, b.y = 1, c.y = 1, c.x = -3;
    std::vector<Sprite*> list = {&a, &b, &c};
    std::sort(list.begin(), list.end(), DrawSpriteBefore);
    EXPECT_EQ(list, (std::vector<Sprite*>{&c, &b, &a}));

    // Copies share the surface and the plug-in object, one reference each.
    testing::TestSurface s(2, 2);
    // A surface serves here as an object with a readable reference count; its pixels are not used.
    testing::TestSurface plugin(1, 1);
    Sprite* one = set.FindOrCreate(7);
    one->SetSurface(&s);
    one->pluginObject = &plugin;
    one->z = 9;
    // One reference is the test's own and one was added by SetSurface.
    EXPECT_EQ(s.count(), 2);
    SpriteSet copy;
    ASSERT_TRUE(copy.CopyFrom(set));
    EXPECT_EQ(s.count(), 3);
    EXPECT_EQ(plugin.count(), 2);
    EXPECT_EQ(copy.Find(7)->z, 9);
    // The copy is a new record with a count of its own, not a shared one.
    EXPECT_EQ(copy.Find(7)->refCount, 1);
    copy.RemovePluginObject(&plugin);
    // Gives back the copy's reference; the one held through set remains.
    EXPECT_EQ(plugin.count(), 1);
    copy.Clear();
    EXPECT_EQ(s.count(), 2);
    set.Clear();
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(plugin.count(), 0);  // the set's record held the test's reference
}

}  // namespace
}  // namespace dravel
