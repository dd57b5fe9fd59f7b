// The text-sprite cache: one surface per (style, text), alpha bytes in the
// key, the trim at the budget before the lookup, failures that store nothing.
#include "sprite/text/glyph_cache.h"

#include <gtest/gtest.h>

#include <cmath>

#include "include/ref.h"
#include "tests/support/text_test_support.h"
#include "tests/support/temp_game.h"

namespace {

class GlyphCacheTest : public dravel::testing::TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        const std::vector<uint8_t> bytes = fixtures::WriteFna(dravel::testing::OneGlyphFont());
        game.Put("codeFont.fnl", std::string(bytes.begin(), bytes.end()));
        cache.Renderer().Bind(factory, graph);
        cache.Renderer().SetFontPath("codeFont.fnl");
    }
    void TearDown() override {
        cache.Clear();
        cache.Renderer().Reset();
        TextFixture::TearDown();
    }
    static dravel::TextStyle FontStyle() {
        dravel::TextStyle s;
        s.fontType = 256;
        s.size = 24;
        return s;
    }
    TempGameFolder game;
    dravel::GlyphCache cache;
};

TEST_F(GlyphCacheTest, SameRequestSameSurface) {
    Ref<ISurface> a = Ref<ISurface>::Adopt(cache.Get(FontStyle(), "A"));
    ASSERT_TRUE(a);
    const int64_t bytes = cache.ByteCount();
    EXPECT_EQ(bytes, 12 * 24 * 4);
    Ref<ISurface> b = Ref<ISurface>::Adopt(cache.Get(FontStyle(), "A"));
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(cache.EntryCount(), 1u);
    EXPECT_EQ(cache.ByteCount(), bytes);  // nothing rendered the second time
    // The caller's references and the cache's own.
    a->AddRef();
    EXPECT_EQ(a->Release(), 3);

    // The alpha bytes take no part in rendering but are part of the key.
    dravel::TextStyle other = FontStyle();
    other.a = 254;
    Ref<ISurface> c = Ref<ISurface>::Adopt(cache.Get(other, "A"));
    ASSERT_TRUE(c);
    EXPECT_NE(c.Get(), a.Get());
    other = FontStyle();
    other.edgeA = 0;
    Ref<ISurface> d = Ref<ISurface>::Adopt(cache.Get(other, "A"));
    EXPECT_NE(d.Get(), a.Get());
    EXPECT_NE(d.Get(), c.Get());
    EXPECT_EQ(cache.EntryCount(), 3u);
    // NaN weights are keys like any other: the same request finds its entry.
    other = FontStyle();
    other.boldWeight = std::nanf("");
    Ref<ISurface> e1 = Ref<ISurface>::Adopt(cache.Get(other, "A"));
    Ref<ISurface> e2 = Ref<ISurface>::Adopt(cache.Get(other, "A"));
    ASSERT_TRUE(e1);
    EXPECT_EQ(e1.Get(), e2.Get());
    EXPECT_EQ(cache.EntryCount(), 4u);
}

TEST_F(GlyphCacheTest, FailedRenderingStoresNothing) {
    dravel::TextStyle s = FontStyle();
    s.size = -4;
    EXPECT_EQ(cache.Get(s, "A"), nullptr);
    s.size = 1 << 29;
    EXPECT_EQ(cache.Get(s, "A"), nullptr);
    EXPECT_EQ(cache.EntryCount(), 0u);
    EXPECT_EQ(cache.ByteCount(), 0);
}

// Sixteen 1 MiB surfaces bring the count to exactly 16 MiB: the next request
// first drops the nine oldest (the count falls below 8 MiB), then is served.
TEST_F(GlyphCacheTest, TrimAtTheBudgetLeavesLessThanTheTarget) {
    std::vector<Ref<ISurface>> held;
    Ref<ISurface> again;
    for (int i = 0; i < 16; ++i) {
        held.push_back(Ref<ISurface>::Adopt(factory->Create(512, 512, 32)));
        ASSERT_TRUE(held.back());
        dravel::TextStyle s = FontStyle();
        s.size = 100 + i;
        if (i == 15) {
            // Touch the first one before the last goes in: it becomes recently used.
            dravel::TextStyle first = FontStyle();
            first.size = 100;
            again = Ref<ISurface>::Adopt(cache.Get(first, "x"));
            EXPECT_EQ(again.Get(), held[0].Get());
        }
        cache.Insert(s, "x", held.back().Get());
    }
    EXPECT_EQ(cache.ByteCount(), 16777216);

    Ref<ISurface> a = Ref<ISurface>::Adopt(cache.Get(FontStyle(), "A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(cache.ByteCount(), 7 * 1048576 + 12 * 24 * 4);
    EXPECT_EQ(cache.EntryCount(), 8u);
    // Gone: the nine least recently used (sizes 101..109); kept: 100 and 110..115.
    again = nullptr;
    for (int i = 0; i < 16; ++i) {
        held[size_t(i)]->AddRef();
        const int count = held[size_t(i)]->Release();
        const bool kept = i == 0 || i >= 10;
        EXPECT_EQ(count, kept ? 2 : 1) << i;
    }
    // Below the budget nothing is trimmed.
    Ref<ISurface> b = Ref<ISurface>::Adopt(cache.Get(FontStyle(), "A"));
    EXPECT_EQ(cache.EntryCount(), 8u);
}

TEST_F(GlyphCacheTest, ClearKeepsHeldSurfacesAlive) {
    Ref<ISurface> a = Ref<ISurface>::Adopt(cache.Get(FontStyle(), "A"));
    ASSERT_TRUE(a);
    cache.Clear();
    EXPECT_EQ(cache.ByteCount(), 0);
    a->AddRef();
    EXPECT_EQ(a->Release(), 1);  // only the holder's reference is left
    EXPECT_EQ(a->GetWidth(), 12);
    Ref<ISurface> b = Ref<ISurface>::Adopt(cache.Get(FontStyle(), "A"));
    ASSERT_TRUE(b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(dravel::testing::AlphaOf(a.Get()), dravel::testing::AlphaOf(b.Get()));
}

TEST(GlyphKeyOrder, FieldsThenTextBytes) {
    dravel::GlyphKey a{{}, "A"}, b{{}, "A"};
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    b.text = "\x82\xA0";  // unsigned bytes: 0x82 sorts after 'A'
    EXPECT_TRUE(a < b);
    b = a;
    b.style.edgeA = 0;
    EXPECT_TRUE(b < a);
    b = a;
    b.style.boldWeight = std::nanf("");
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    dravel::GlyphKey c = b;
    EXPECT_FALSE(b < c);
    EXPECT_FALSE(c < b);
}

}  // namespace
