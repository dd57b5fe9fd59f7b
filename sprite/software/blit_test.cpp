/*
 * Checks the blit routines against a second calculation of each pixel. Model works out the
 * expected value with plain integers, and one test compares every member with it over whole
 * surfaces. Another compares each pixel-loop member with its SIMD partner, and the last runs cases
 * with results worked out by hand. Blit packs the arguments and calls through kBlit, so the order
 * of that table is tested too.
 */
#include "sprite/software/blit.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "sprite/sprite_test_support.h"

namespace dravel {
namespace {

using testing::TestSurface;

// Built on first use and kept for the rest of the process, so all tests share one set.
const BlendTables& Tables() {
    static const BlendTables* t = [] {
        auto* p = new BlendTables;
        BuildBlendTables(*p);
        return p;
    }();
    return *t;
}

// The per-pixel model written straight from the family's description, with
// plain integer arithmetic (no tables but the saturation the text names).
uint32_t Model(int method, unsigned key, uint32_t s, uint32_t d, uint32_t k, int rate, const QuadColor& add,
               const QuadColor& mul) {
    // Bit 0 of the key is never looked at, so a member and its SIMD twin are held to the same
    // expected pixel.
    auto byte = [](uint32_t v, int i) { return int(v >> (8 * i) & 255); };
    auto sat = [](int v) { return v > 255 ? 255 : v; };
    auto shr8 = [](int v) { return v >> 8; };  // arithmetic: floors
    int sc[4] = {byte(s, 0), byte(s, 1), byte(s, 2), byte(s, 3)};
    if (key & 2) {
        const int a[4] = {add.b, add.g, add.r, add.a}, m[4] = {mul.b, mul.g, mul.r, mul.a};
        for (int i = 0; i < 4; ++i) sc[i] = sat(a[i] + shr8(sc[i] * m[i]));
    }
    // The order of the factors does not matter, because a single shift follows the whole product.
    // Colour adds no factor.
    std::vector<int> f;
    if (key & 16) f.push_back(sc[3]);
    if (key & 8) f.push_back(rate);
    if (key & 4) f.push_back(byte(k, 3));
    const bool weighted = !f.empty();
    int w = 0;
    if (f.size() == 1) w = f[0];
    if (f.size() == 2) w = (f[0] * f[1]) >> 8;
    if (f.size() == 3) w = (f[0] * f[1] * f[2]) >> 16;
    if (method == 0 && !weighted) return uint32_t(sc[0] | sc[1] << 8 | sc[2] << 16 | sc[3] << 24);
    uint32_t out = d & 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const int dc = byte(d, i), s1 = sc[i];
        int r = 0;
        switch (method) {
            case 0: r = dc + shr8((s1 - dc) * w); break;
            case 1: r = weighted ? sat(dc + shr8(s1 * w)) : sat(dc + s1); break;
            default: {
                // Screen is written in another form, d + s - floor(d * s / 255), which equals the
                // table's entry for every pair: 128 and 128 give 256 - 64 = 192.
                const int m = method == 2 ? shr8(s1 * dc) : dc + s1 - (dc * s1) / 255;
                r = weighted ? dc + shr8((m - dc) * w) : m;
            }
        }
        // Checked before packing, since a value outside 0..255 would spill into the neighbouring
        // bytes.
        EXPECT_TRUE(r >= 0 && r <= 255);
        out |= uint32_t(r) << (8 * i);
    }
    return out;
}

void Blit(unsigned member, TestSurface& dst, int tx, int ty, TestSurface& src, int sx, int sy, int w, int h,
          TestSurface* clip, int cx, int cy, int rate, const QuadColor& add, const QuadColor& mul) {
    const BlitArgs a{&dst, tx, ty, &src, sx, sy, w, h, clip, cx, cy, rate, &add, &mul, &Tables()};
    kBlit[member](a);
}

// Member 32 * 2 + 5 = 69 is method 2 with the clip and SIMD bits. The two address checks pin both
// ends of kBlit.
TEST(BlitFamily, NamesFollowTheMethodAndKeyWords) {
    EXPECT_STREQ(BlitName(0), "BlitNormalPlain");
    EXPECT_STREQ(BlitName(32 * 2 + 5), "BlitMultiplyClipSIMD");
    EXPECT_STREQ(BlitName(32 * 3 + 31), "BlitScreenAlphaBlendClipColorSIMD");
    EXPECT_STREQ(BlitName(32 + 26), "BlitAddAlphaBlendColor");
    EXPECT_EQ(BlitName(128), nullptr);
    EXPECT_EQ(kBlit[0], &BlitNormalPlain);
    EXPECT_EQ(kBlit[127], &BlitScreenAlphaBlendClipColorSIMD);
}

// The products round down: 128 * 128 / 255 is 64.25 and gives 64. Screening with 0 keeps the other
// value, and screening with 255 gives 255.
TEST(BlitFamily, TablesHoldTheirDefiningValues) {
    const BlendTables& t = Tables();
    EXPECT_EQ(t.saturation[255], 255);
    EXPECT_EQ(t.saturation[300], 255);
    EXPECT_EQ(t.saturation[17], 17);
    EXPECT_EQ(t.multiply[128 * 256 + 128], 64);
    EXPECT_EQ(t.multiply[200 * 256 + 255], 200);
    EXPECT_EQ(t.screen[128 * 256 + 128], 192);
    EXPECT_EQ(t.screen[0 * 256 + 77], 77);
    EXPECT_EQ(t.screen[77 * 256 + 255], 255);
}

// Every member against the model: random edge-heavy pixels, widths 1..20 and
// 37, every target x modulo 4 and both base alignments, rates at the turns.
TEST(BlitFamily, EveryMemberMatchesThePerPixelModel) {
    // The fixed seed starts every run from the same random sequence, so a failure can be repeated.
    std::mt19937 rng(33);
    const int widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 17, 20, 37};
    const int rates[] = {1, 128, 254, 77};
    const QuadColor adds[] = {{0, 0, 0, 1}, {40, 200, 255, 0}, {255, 255, 255, 255}};
    const QuadColor muls[] = {{255, 255, 255, 255}, {128, 0, 254, 255}, {255, 255, 255, 0}};
    for (unsigned member = 0; member < kBlitMembers; ++member) {
        const int method = int(member / 32);
        const unsigned key = member % 32;
        // Counts 15 widths * 2 shifts * 4 target positions = 120 rounds per member, and picks the
        // rate, colours and offsets of each round.
        int round = 0;
        for (int w : widths)
            for (int shift : {0, 8})
                for (int tx = 0; tx < 4; ++tx, ++round) {
                    const int h = 3;
                    // The clipper gets the opposite shift to the target, 8 against 0 or 0 against
                    // 8.
                    TestSurface dst(48, 5, true, shift), src(48, 5, key & 16), clip(48, 5, false, 8 - shift);
                    dst.Randomize(rng);
                    src.Randomize(rng);
                    clip.Randomize(rng);
                    // Copied before the blit, because the expected pixel depends on the old
                    // target, which the blit overwrites.
                    TestSurface before(48, 5);
                    for (int y = 0; y < 5; ++y)
                        for (int x = 0; x < 48; ++x) before.Set(x, y, dst.At(x, y));
                    const int rate = rates[round % 4];
                    const QuadColor& add = adds[round % 3];
                    const QuadColor& mul = muls[(round / 3) % 3];
                    // The members do no clipping, so the offsets must keep the widest row inside
                    // 48 pixels: 3 + 37 = 40 in the target, 4 + 37 = 41 in the source and 6 + 37 =
                    // 43 in the clipper. The last row used is 4, in the clipper.
                    const int sx = round % 5, sy = 1, cx = (round + 2) % 7, cy = 2, ty = 1;
                    Blit(member, dst, tx, ty, src, sx, sy, w, h, &clip, cx, cy, rate, add, mul);
                    // The whole surface is compared, not just the rectangle, so a write outside it
                    // fails as well.
                    for (int y = 0; y < 5; ++y)
                        for (int x = 0; x < 48; ++x) {
                            uint32_t want = before.At(x, y);
                            const bool inside = x >= tx && x < tx + w && y >= ty && y < ty + h;
                            if (inside)
                                want = Model(method, key, src.At(sx + x - tx, sy + y - ty), before.At(x, y),
                                             clip.At(cx + x - tx, cy + y - ty), rate, add, mul);
                            ASSERT_EQ(dst.At(x, y), want)
                                << BlitName(member) << " w=" << w << " tx=" << tx << " shift=" << shift << " at "
                                << x << "," << y;
                        }
                }
    }
}

// A SIMD member and its per-pixel twin write the same bytes on a wide random rectangle.
TEST(BlitFamily, SIMDTwinsAgreeOnWideRows) {
    std::mt19937 rng(7);
    // Even numbers have the SIMD bit clear, so member + 1 is the twin.
    for (unsigned member = 0; member < kBlitMembers; member += 2) {
        // b holds the same pixels as a but is built with a different shift. The 299 pixels drawn
        // below are not a multiple of four, so a row cannot consist of full groups alone.
        TestSurface src(300, 8, true), clip(300, 8, false), a(301, 8, true), b(301, 8, true, 8);
        src.Randomize(rng);
        clip.Randomize(rng);
        a.Randomize(rng);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 301; ++x) b.Set(x, y, a.At(x, y));
        const QuadColor add{3, 0, 250, 9}, mul{200, 255, 17, 128};
        // The second pass draws over the result of the first. Both targets still match at that
        // point, because the assertion has just held.
        for (int tx : {0, 1}) {
            Blit(member, a, tx, 0, src, 0, 0, 299, 8, &clip, 1, 0, 99, add, mul);
            Blit(member + 1, b, tx, 0, src, 0, 0, 299, 8, &clip, 1, 0, 99, add, mul);
            ASSERT_EQ(a.Rows(), b.Rows()) << BlitName(member) << " tx=" << tx;
        }
    }
}

// The cases the family's description works through, one row each.
TEST(BlitFamily, WorkedExamples) {
    struct Case {
        const char* what;
        int method;
        unsigned key;
        uint32_t s, d, k;
        int rate;
        QuadColor add, mul;
        uint32_t want;
    };
    const QuadColor none{0, 0, 0, 0}, white{255, 255, 255, 255};
    // Some of the sums: alpha 255 gives 255 * 255 >> 8 = 254, or 0xFE. Two factors of 255 give
    // weight 254, then 255 * 254 >> 8 = 253, or 0xFD. Three factors of 128 give 32, then 255 * 32
    // >> 8 = 31, or 0x1F.
    const Case cases[] = {
        {"normal plain copies alpha too", 0, 0, 0x12345678, 0xFFFFFFFF, 0, 255, none, white, 0x12345678},
        {"rate 128: 255 over 0", 0, 8, 0x00FFFFFF, 0xAA000000, 0, 128, none, white, 0xAA7F7F7F},
        {"rate 128: 0 over 255", 0, 8, 0x00000000, 0x00FFFFFF, 0, 128, none, white, 0x007F7F7F},
        {"alpha 255 is not exact", 0, 16, 0xFFFFFFFF, 0x00000000, 0, 255, none, white, 0x00FEFEFE},
        {"add alpha 1 modulates", 0, 2, 0xFFFFFFFF, 0, 0, 255, {0, 0, 0, 1}, white, 0xFFFEFEFE},
        {"multiply 255 x 255", 2, 0, 0x00FFFFFF, 0x00FFFFFF, 0, 255, none, white, 0x00FEFEFE},
        {"multiply 255 x 128", 2, 0, 0x00FFFFFF, 0x00808080, 0, 255, none, white, 0x007F7F7F},
        {"add saturates", 1, 0, 0x00646464, 0x00C8C8C8, 0, 255, none, white, 0x00FFFFFF},
        {"add weighted 128", 1, 8, 0x00646464, 0x00C8C8C8, 0, 128, none, white, 0x00FAFAFA},
        {"screen 0 keeps", 3, 0, 0x00000000, 0x00123456, 0, 255, none, white, 0x00123456},
        {"screen 255", 3, 0, 0x00FFFFFF, 0x00123456, 0, 255, none, white, 0x00FFFFFF},
        {"screen 128 with 128", 3, 0, 0x00808080, 0x00808080, 0, 255, none, white, 0x00C0C0C0},
        {"two factors 255, 255 give weight 254", 0, 20, 0xFFFFFFFF, 0, 0xFF000000, 255, none, white, 0x00FDFDFD},
        {"three factors 128 give 32", 0, 28, 0x80FFFFFF, 0, 0x80000000, 128, none, white, 0x001F1F1F},
        {"fresh clipper hides", 0, 4, 0xFFFFFFFF, 0x00112233, 0x00FFFFFF, 255, none, white, 0x00112233},
    };
    for (const Case& c : cases)
        for (unsigned simd : {0u, 1u}) {
            TestSurface dst(8, 1), src(8, 1), clip(8, 1);
            for (int x = 0; x < 8; ++x) dst.Set(x, 0, c.d), src.Set(x, 0, c.s), clip.Set(x, 0, c.k);
            // Every key in the list is even, so OR-ing in simd selects the twin. On a target
            // aligned to 4 bytes, at most 3 of the 8 pixels come before the boundary, so at least
            // one full group runs.
            Blit(unsigned(c.method * 32) + (c.key | simd), dst, 0, 0, src, 0, 0, 8, 1, &clip, 0, 0, c.rate, c.add,
                 c.mul);
            for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.At(x, 0), c.want) << c.what << " simd=" << simd << " x=" << x;
        }
}

}  // namespace
}  // namespace dravel
