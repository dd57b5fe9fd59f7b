// Texture pages: block sizes and places, dedupe, compaction and merging, the
// upload into the page texture and the debugger's page picture.
#include "sprite/d3d/texture_pages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sprite/d3d/d3d_test_support.h"

namespace dravel {
namespace {

using testing::KindSurface;

// Every test here drives a TexturePageSet on the shared test device and checks what Place handed
// out, through the returned rectangle, the page's entries or texels read back from the page
// texture. The fixture creates the surface factory and graph components first, then binds them to
// a new set with the default 1024 page and 32 cell. Source surfaces come from Make and belong to
// the fixture, while a page holds one extra reference on each surface it has placed. Compaction
// starts from two filled pages, and its tests choose which images are used again before the next
// Compact.
class Pages : public testing::SharedDeviceTest {
protected:
    void SetUp() override {
        testing::SharedDeviceTest::SetUp();
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        factory = surfacefactory::GetInterface(IID_SurfaceFactoryUnshared);
        graph3 = graph::GetInterface(IID_Graph3);
        ASSERT_TRUE(graph3 && graph3->Init());
        set = std::make_unique<TexturePageSet>();
        set->Bind(factory, graph3);
    }
    void TearDown() override {
        // The set goes first: its destructor runs Clear, which needs the factory and graph it was
        // bound to still alive.
        set.reset();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
        testing::SharedDeviceTest::TearDown();
    }
    // The fixture's own hold counts as 1, so a count of 2 in the tests means that a page holds the
    // surface too. The single fill colour lets one texel tell which image it came from.
    KindSurface* Make(int w, int h, uint32_t colour = 0xFF00FF00u) {
        surfaces.push_back(std::make_unique<KindSurface>(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) surfaces.back()->Set(x, y, colour);
        return surfaces.back().get();
    }
    // Valid only after a successful Place on that page, since neither a missing page nor an empty
    // entry list is checked.
    const PageEntry& Last(int page = 0) { return set->Page(page)->entries.back(); }

    ISurfaceFactory* factory = nullptr;
    IGraph3* graph3 = nullptr;
    std::vector<std::unique_ptr<KindSurface>> surfaces;  // outlive the set
    std::unique_ptr<TexturePageSet> set;
};

TEST_F(Pages, BlockSizesAndKinds) {
    // The block side is the larger dimension rounded up to a power of two, at least the cell; a
    // half block serves when the other dimension fits in half of it. So 33x16 gives a side of 64
    // and, as 16 <= 32, a 64x32 block. 1x1 keeps the whole 32 cell, because a cell is not halved.
    struct Case {
        int w, h, bw, bh, kind;
    } cases[] = {{20, 20, 32, 32, 0}, {33, 16, 64, 32, 2}, {16, 100, 64, 128, 1}, {64, 64, 64, 64, 0},
                 {1024, 1024, 1024, 1024, 0}, {1, 1, 32, 32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        // An empty set puts each image at 0,0 of page 0, which is where Last and the rectangle
        // checks look.
        set->Clear();
        PageRect r;
        ASSERT_NE(set->Place(c.w, c.h, Make(c.w, c.h), &r), nullptr);
        const PageEntry& e = Last();
        EXPECT_EQ(e.blockWidthMinus1 + 1, c.bw);
        EXPECT_EQ(e.blockHeightMinus1 + 1, c.bh);
        EXPECT_EQ(e.blockKind, c.kind);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right, c.w);
        EXPECT_EQ(r.bottom, c.h);
    }
    PageRect r;
    // One pixel over the page side is refused even at height 1, as no block is larger than the
    // page.
    EXPECT_EQ(set->Place(1025, 1, Make(1025, 1), &r), nullptr);
}

TEST_F(Pages, HalfBlocksFillANodeLeftThenRight) {
    PageRect a, b, c;
    ASSERT_TRUE(set->Place(16, 100, Make(16, 100), &a));
    ASSERT_TRUE(set->Place(16, 100, Make(16, 100), &b));
    ASSERT_TRUE(set->Place(16, 100, Make(16, 100), &c));
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(b.left, 64);  // the right half of the same 128 node
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(c.left, 128);  // the next 128 node
}

TEST_F(Pages, PlacesAndUsedSizes) {
    // Blocks are taken in quadrant order. The first four fill one 64 node, and the fifth opens the
    // next node at x 64.
    const int want[5][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}, {64, 0}};
    // The used size grows to powers of two: the fifth block ends at x 96, yet the width becomes
    // 128 while the height stays 64.
    const int used[5][2] = {{32, 32}, {64, 32}, {64, 64}, {64, 64}, {128, 64}};
    D3DTexture* page = nullptr;
    for (int i = 0; i < 5; ++i) {
        PageRect r;
        D3DTexture* t = set->Place(32, 32, Make(32, 32), &r);
        ASSERT_NE(t, nullptr);
        if (i == 0) page = t;
        EXPECT_EQ(t, page);
        EXPECT_EQ(r.left, want[i][0]) << i;
        EXPECT_EQ(r.top, want[i][1]) << i;
        int w = 0, h = 0;
        ASSERT_TRUE(set->GetPageTexture(0, &w, &h));
        EXPECT_EQ(w, used[i][0]) << i;
        EXPECT_EQ(h, used[i][1]) << i;
    }
    int w, h;
    EXPECT_FALSE(set->GetPageTexture(-1, &w, &h));
    EXPECT_FALSE(set->GetPageTexture(set->PageCount(), &w, &h));
    // A null output pointer gives false even though page 0 exists.
    EXPECT_FALSE(set->GetPageTexture(0, nullptr, &h));
    EXPECT_EQ(set->GetPage(-1), nullptr);
    EXPECT_EQ(set->GetPage(1), nullptr);
}

TEST_F(Pages, SameSurfaceTwiceIsOnePlace) {
    KindSurface* s = Make(20, 10);
    PageRect r1, r2;
    D3DTexture* t1 = set->Place(20, 10, s, &r1);
    // Another image goes in between, so the repeated Place has to find an earlier entry and not
    // just the latest one.
    set->Place(32, 32, Make(32, 32), &r2);
    D3DTexture* t2 = set->Place(20, 10, s, &r2);
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(r1.left, r2.left);
    EXPECT_EQ(r1.right, r2.right);
    EXPECT_EQ(r2.bottom, 10);
    EXPECT_EQ(set->Page(0)->entries.size(), 2u);
    EXPECT_EQ(set->Page(0)->entries[0].useCount, 2);
    EXPECT_EQ(s->count(), 2);  // one reference held by the page
}

TEST_F(Pages, UnusableSetPlacesNothing) {
    // Without a graph Usable() is false, and Place must return null before it makes a page.
    set->Bind(factory, nullptr);
    PageRect r;
    EXPECT_EQ(set->Place(10, 10, Make(10, 10), &r), nullptr);
    EXPECT_EQ(set->PageCount(), 0);
}

// Page 0 full of four 512 blocks (A B C D), page 1 holding E (512) and F (256).
class Compaction : public Pages {
protected:
    void SetUp() override {
        Pages::SetUp();
        // Four 512 blocks fill the 1024 page, so the fifth image opens page 1 and the 256 one
        // joins it there.
        for (int i = 0; i < 6; ++i) s[i] = Make(i == 5 ? 256 : 512, i == 5 ? 256 : 512, 0xFF000000u | uint32_t(i));
        PageRect r;
        for (KindSurface* p : s) ASSERT_NE(set->Place(p->GetWidth(), p->GetHeight(), p, &r), nullptr);
        ASSERT_EQ(set->PageCount(), 2);
        set->Compact();  // 100 % and 31.25 %: kept apart; the counts start again
        ASSERT_EQ(set->PageCount(), 2);
    }
    // Placing an image that is already on a page adds a use, not an entry, so this marks which
    // images survive the next Compact.
    void Use(std::initializer_list<int> which) {
        PageRect r;
        for (int i : which) ASSERT_NE(set->Place(s[i]->GetWidth(), s[i]->GetHeight(), s[i], &r), nullptr);
    }
    KindSurface* s[6];
};

TEST_F(Compaction, PagesThatFitTogetherMerge) {
    Use({0, 1, 4, 5});  // 50 % + 31.25 %
    set->Compact();
    ASSERT_EQ(set->PageCount(), 1);
    const auto& e = set->Page(0)->entries;
    ASSERT_EQ(e.size(), 4u);
    // Largest blocks first, in collection order: A, B, E, then F.
    EXPECT_EQ(e[0].surface, s[0]);
    EXPECT_EQ(e[1].surface, s[1]);
    EXPECT_EQ(e[2].surface, s[4]);
    EXPECT_EQ(e[3].surface, s[5]);
    // E is third and takes the bottom-left 512 quadrant; F then takes the first quarter of the
    // bottom-right one.
    EXPECT_EQ(e[2].x, 0);
    EXPECT_EQ(e[2].y, 512);
    EXPECT_EQ(e[3].x, 512);
    EXPECT_EQ(e[3].y, 512);
    EXPECT_TRUE(set->Page(0)->changed);
    // The unused images are let go.
    EXPECT_EQ(s[2]->count(), 1);
    EXPECT_EQ(s[3]->count(), 1);
    // E moved to another page but is still held exactly once by the set.
    EXPECT_EQ(s[4]->count(), 2);
}

TEST_F(Compaction, PagesThatDoNotFitStay) {
    // The sum is 106.25 % of a page, so no merge is possible even though D is unused.
    Use({0, 1, 2, 4, 5});  // 75 % + 31.25 %
    set->Compact();
    EXPECT_EQ(set->PageCount(), 2);
}

TEST_F(Compaction, UnusedFollowingPageGoes) {
    Use({0});
    set->Compact();
    EXPECT_EQ(set->PageCount(), 1);
    EXPECT_EQ(s[4]->count(), 1);
    EXPECT_EQ(s[5]->count(), 1);
}

TEST_F(Pages, UploadWritesEveryEntryWithPadding) {
    PageRect r;
    set->Place(20, 20, Make(20, 20, 0xFF112233u), &r);
    set->Place(32, 32, Make(32, 32, 0xFF445566u), &r);
    set->UploadAll();
    const TexturePage* page = set->Page(0);
    EXPECT_FALSE(page->changed);
    D3DTexture* t = page->texture.get();
    ASSERT_NE(t->Texture(), nullptr);
    EXPECT_EQ(t->TextureWidth(), 64);
    EXPECT_EQ(t->TextureHeight(), 32);
    EXPECT_EQ(Texel(t->Texture(), 19, 19), 0xFF112233u);
    EXPECT_EQ(Texel(t->Texture(), 21, 21), 0xFF112233u);  // two columns and rows of padding
    EXPECT_EQ(Texel(t->Texture(), 22, 22), 0u);
    EXPECT_EQ(Texel(t->Texture(), 32, 0), 0xFF445566u);
    EXPECT_EQ(Texel(t->Texture(), 63, 31), 0xFF445566u);

    // Device loss and reset: the page comes back with the same pixels.
    set->ReleaseTextures();
    // Only the Direct3D texture goes; the D3DTexture object stays, so t remains valid across the
    // loss.
    EXPECT_EQ(t->Texture(), nullptr);
    set->ReuploadAll();
    ASSERT_NE(t->Texture(), nullptr);
    EXPECT_EQ(Texel(t->Texture(), 21, 0), 0xFF112233u);
    EXPECT_EQ(Texel(t->Texture(), 40, 10), 0xFF445566u);
}

TEST_F(Pages, PagePictureHasTheCellGrid) {
    PageRect r;
    set->Place(32, 32, Make(32, 32, 0xFF0000FFu), &r);
    set->Place(32, 32, Make(32, 32, 0xFF0000FFu), &r);
    ISurface* image = set->GetPage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 64);
    EXPECT_EQ(image->GetHeight(), 32);
    EXPECT_EQ(set->GetPage(0), image);  // kept until the next upload
    auto at = [&](int x, int y) { return *reinterpret_cast<uint32_t*>(image->GetPixelAddress(x, y)); };
    // The two shades are compared with each other, so the test fixes where the line lies and not
    // its colour.
    const uint32_t plain = at(0, 0), line = at(32, 0);
    EXPECT_NE(plain, line);
    // The line lies on the first column of the second cell. Column 0 and row 0 stay plain, so the
    // outer edge has no line.
    for (int y = 0; y < 32; ++y) {
        EXPECT_EQ(at(32, y), line) << y;
        for (int x : {0, 31, 33, 63}) EXPECT_EQ(at(x, y), plain) << x << "," << y;
    }
}

}  // namespace
}  // namespace dravel
