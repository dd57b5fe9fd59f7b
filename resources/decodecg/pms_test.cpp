/*
 * Builds small PMS images in memory, decodes them and compares the result with BGRA bytes worked
 * out by hand. Token streams, good and malformed, and altered headers go through
 * fixtures::WritePMS into Decode, and DecodePixels copies the pixels out and releases the surface.
 * The writer is tested the other way round: PlaneSurface and GreyPalette feed IEncodeCG, and the
 * file it returns is checked byte by byte in places, then decoded again. Pattern supplies source
 * pixels chosen to bring out the writer's tokens, and Tokens16 walks the encoded stream to prove
 * that they appear.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/support/decode_test_support.h"
#include "resources/decodecg/encode_cg.h"

namespace {

using fixtures::PmsField;
using fixtures::PmsOptions;

// Low byte first, as the stream stores a pixel. That order matters because the decoder tells a
// literal from a token by the first byte: below 0xF8 it starts a pixel.
std::vector<uint8_t> Px(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// Lets a stream be written as a mix of raw token bytes and whole pixels from Px.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The BGRA bytes a decoded RGB565 pixel must have.
std::vector<uint8_t> Expand(const std::vector<uint16_t>& px, const std::vector<uint8_t>& alpha = {}) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < px.size(); ++i) {
        uint8_t b, g, r;
        fixtures::FromRGB565(px[i], &b, &g, &r);
        // Without an alpha list each pixel is opaque. A list that is given must be at least as
        // long as px, since it is indexed pixel by pixel.
        out.insert(out.end(), {b, g, r, alpha.empty() ? uint8_t(255) : alpha[i]});
    }
    return out;
}

// Alpha-only pixels: colour 0, the value in byte 3.
std::vector<uint8_t> Masks(const std::vector<uint8_t>& v) {
    std::vector<uint8_t> out;
    for (uint8_t a : v) out.insert(out.end(), {0, 0, 0, a});
    return out;
}

// X is the odd one out: its low byte is 0xFF, which would be read as a token, so as a literal it
// needs the 0xF8 escape in front. The other four have low bytes below 0xF8 and can stand bare.
constexpr uint16_t A = 0x001F, B = 0x07E0, R = 0xF800, X = 0x00FF, C = 0x1234;

class PmsTest : public DecodeTest {
protected:
    std::vector<uint8_t> DecodePixels(const PmsOptions& o) {
        ICGSurface* s = Decode(fixtures::WritePMS(o));
        // A failed decode gives an empty vector, so a comparison with expected pixels reports a
        // mismatch instead of dereferencing null.
        if (!s) return {};
        // The bytes are copied out before Release, as the surface may be gone afterwards.
        std::vector<uint8_t> px = Pixels(s).bgra;
        s->Release();
        return px;
    }
};

TEST_F(PmsTest, Literals) {
    // Pure blue and pure green in RGB565 expand to 255.
    PmsOptions o;
    o.width = 3;
    o.height = 1;
    o.pixelStream = {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8};
    EXPECT_EQ(DecodePixels(o), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}));
}

// want holds four BGRA bytes per pixel, so its size is w * h * 4. An empty alpha means the file is
// written without alpha bytes. The text in what is printed when the case fails.
struct TokenCase {
    const char* what;
    int bpp, w, h;
    std::vector<uint8_t> stream, alpha;
    std::vector<uint8_t> want;
};

TEST_F(PmsTest, TokenTables) {
    // 0xF9: shared byte 101 10 011 with l = 11 1010 01 gives red 10111, green 101010, blue 01101.
    const uint16_t g1 = uint16_t(23 << 11 | 42 << 5 | 13), g2 = uint16_t(20 << 11 | 32 << 5 | 12);
    // The count byte n is biased, and differently per token and depth. At 16 bits 0xFC gives n + 2
    // pairs, 0xFD gives n + 3 pixels, 0xFF copies n + 2 pixels from the row above and 0xF9 gives n
    // + 1 pixels. At 8 bits n = 0 already means six values for 0xFC, four for 0xFD and three for
    // 0xFE and 0xFF. Alpha streams use the 8-bit rules: {0xFF, 0x00} there copies three bytes,
    // while the 16-bit stream beside it needs n = 1 for three pixels.
    const TokenCase cases[] = {
        {"16-bit: 0xFC alternation, 0xFF, 0xFB, 0xFA, 0xFE, 0xF8 escape", 16, 4, 3,
         Join({{0xFC, 0x00}, Px(A), Px(B),                   // row 0: A B A B
               {0xFF, 0x00, 0xFA, 0xFB},                     // row 1: A B (B) (A)
               {0xFE, 0x00}, Px(R), {0xF8}, Px(X)}),         // row 2: A B R X
         {},
         Expand({A, B, A, B, A, B, B, A, A, B, R, X})},
        {"16-bit: 0xFD fill, 0xF9 group", 16, 4, 2,
         Join({{0xFD, 0x01}, Px(C), {0xF9, 0x03, 0xB3, 0xE9, 0x00, 0xE9, 0x00}}),
         {},
         Expand({C, C, C, C, g1, g2, g1, g2})},
        {"16-bit: 0xFD with n = 0 gives three pixels", 16, 3, 1, Join({{0xFD, 0x00}, Px(R)}), {}, Expand({R, R, R})},
        {"16-bit: 0xFF with n = 0 copies two pixels", 16, 2, 2, Join({Px(A), Px(B), {0xFF, 0x00}}), {},
         Expand({A, B, A, B})},
        {"16-bit: 0xFC n = 1 gives six pixels", 16, 6, 1, Join({{0xFC, 0x01}, Px(R), Px(C)}), {},
         Expand({R, C, R, C, R, C})},
        {"16-bit with an alpha stream; alpha copies take the alpha bytes", 16, 3, 2,
         Join({{0xFD, 0x00}, Px(A), {0xFF, 0x01}}),
         {0x10, 0xF8, 0xFF, 0x30, 0xFF, 0x00},
         Expand({A, A, A, A, A, A}, {0x10, 0xFF, 0x30, 0x10, 0xFF, 0x30})},
        {"8-bit: 0xFC, 0xFD, 0xF9 skipped, 0xF8 escape, 0xFE, 0xFA/0xFB skipped, 0xFF", 8, 6, 3,
         {0xFC, 0x00, 0x01, 0x02,                          // row 0: 1 2 1 2 1 2
          0xFD, 0x00, 0x80, 0xF9, 0xF8, 0xFE, 0x05,        // row 1: 80 80 80 80 FE 05
          0xFE, 0x00, 0xFA, 0xFB, 0xFF, 0x00},             // row 2: 1 2 1 | 80 FE 05
         {},
         Masks({1, 2, 1, 2, 1, 2, 0x80, 0x80, 0x80, 0x80, 0xFE, 5, 1, 2, 1, 0x80, 0xFE, 5})},
        {"8-bit: 0xFD n = 0 gives four values", 8, 4, 1, {0xFD, 0x00, 0x80}, {}, Masks({0x80, 0x80, 0x80, 0x80})},
        {"8-bit: 0xF9 alone produces nothing", 8, 1, 1, {0xF9, 0x07}, {}, Masks({7})},
    };
    WithBothFactories([&] {
    for (const TokenCase& c : cases) {
        PmsOptions o;
        o.bpp = c.bpp;
        o.width = c.w;
        o.height = c.h;
        o.pixelStream = c.stream;
        o.alphaStream = c.alpha;
        // EXPECT rather than ASSERT, so one bad case does not hide those after it.
        EXPECT_EQ(DecodePixels(o), c.want) << c.what;
    }
    });
}

// An 8-bit image has no colour plane: its values become the alpha map. A 16-bit image has colour,
// and an alpha map just when an alpha stream is present.
TEST_F(PmsTest, SurfaceKindsAndOffsets) {
    struct Kind {
        int bpp;
        bool alphaStream, pixel, amap;
    } kinds[] = {{16, false, true, false}, {16, true, true, true}, {8, false, false, true}};
    for (const Kind& k : kinds) {
        PmsOptions o;
        o.bpp = k.bpp;
        o.width = 2;
        o.height = 1;
        o.offsetX = 17;
        // A negative offset shows that the field is read back with its sign.
        o.offsetY = -3;
        o.pixelStream = k.bpp == 16 ? fixtures::PmsLiterals16({1, 2}) : fixtures::PmsLiterals8({1, 2});
        if (k.alphaStream) o.alphaStream = {9, 9};
        ICGSurface* s = Decode(fixtures::WritePMS(o));
        ASSERT_NE(s, nullptr) << k.bpp;
        EXPECT_EQ(s->HasPixel(), k.pixel);
        EXPECT_EQ(s->HasAMap(), k.amap);
        EXPECT_EQ(s->GetOffsetX(), 17);
        EXPECT_EQ(s->GetOffsetY(), -3);
        s->Release();
    }
}

struct Crafted {
    const char* what;
    int bpp, w, h;
    std::vector<uint8_t> stream;
};

// Streams that cross the image end, the row end, or copy from above row 0:
// each fails cleanly (run under ASan: nothing is read or written outside).
TEST_F(PmsTest, CraftedStreamsFail) {
    // The literals ahead of a token move the write position to the spot under test. With w = 4,
    // two literals and a fill of three reach column 5, past the row end though still inside the
    // image. The shifted copies need a column check, not just a bounds check: up-left at the start
    // of row 2 with w = 2 would read index 4 - 2 - 1 = 1, a valid pixel of row 0, and up-right at
    // index 8 with w = 3 would read index 6, a pixel of the current row.
    const Crafted cases[] = {
        {"16: fill past the image", 16, 4, 1, Join({{0xFD, 0xFF}, Px(A)})},
        {"16: alternation past the image", 16, 4, 2, Join({Px(A), Px(A), Px(A), Px(A), {0xFC, 0xFF}, Px(A), Px(B)})},
        {"16: fill across a row end", 16, 4, 2, Join({Px(A), Px(A), {0xFD, 0x00}, Px(B), Px(A), Px(A), Px(A), Px(A)})},
        {"16: fill one past the last pixel", 16, 4, 2, Join({Px(A), Px(A), Px(A), Px(A), Px(A), Px(A), {0xFD, 0x00}, Px(B)})},
        {"16: group past the image", 16, 2, 1, {0xF9, 0x02, 0x00, 1, 2, 3}},
        {"16: copy above on row 0", 16, 4, 2, {0xFF, 0x00}},
        {"16: copy two above on row 1", 16, 2, 2, Join({Px(A), Px(A), {0xFE, 0x00}})},
        {"16: up-left at row 0", 16, 2, 2, Join({Px(A), {0xFB}})},
        {"16: up-right at row 0", 16, 2, 2, {0xFA}},
        {"16: up-left at the start of row 1", 16, 2, 2, Join({Px(A), Px(A), {0xFB}})},
        {"16: up-left at the start of row 2", 16, 2, 3, Join({Px(A), Px(A), Px(A), Px(A), {0xFB}, Px(A)})},
        {"16: up-right at the last column", 16, 2, 2, Join({Px(A), Px(A), Px(A), {0xFA}})},
        {"16: up-right at the last column of row 2", 16, 3, 3,
         Join({Px(A), Px(A), Px(A), Px(A), Px(A), Px(A), Px(A), Px(A), {0xFA}})},
        {"16: copy above running past the image", 16, 2, 2, Join({Px(A), Px(A), Px(A), {0xFF, 0x00}})},
        {"16: stream ends early", 16, 4, 4, Join({Px(A), Px(A)})},
        {"16: stream ends inside a token", 16, 4, 1, {0xFC, 0x00, 0x01}},
        {"16: stream ends inside a literal", 16, 1, 1, {0x01}},
        {"8: fill past the image", 8, 4, 1, {0xFD, 0xFF, 1}},
        {"8: alternation past the image", 8, 5, 1, {0xFC, 0x00, 1, 2}},
        {"8: fill across a row end", 8, 6, 2, {1, 0xFD, 0x00, 2, 1, 1, 1, 1, 1, 1}},
        {"8: copy above on row 0", 8, 4, 2, {0xFF, 0x00}},
        {"8: copy two above on row 1", 8, 3, 2, {1, 1, 1, 0xFE, 0x00}},
        {"8: copy above past the image", 8, 3, 2, {1, 1, 1, 1, 0xFF, 0x00}},
        {"8: only skipped bytes", 8, 2, 2, {0xF9, 0xFA, 0xFB, 0xF9}},
        {"8: stream ends early", 8, 4, 4, {1, 2, 3}},
    };
    WithBothFactories([&] {
    for (const Crafted& c : cases) {
        PmsOptions o;
        o.bpp = c.bpp;
        o.width = c.w;
        o.height = c.h;
        o.pixelStream = c.stream;
        ICGSurface* s = Decode(fixtures::WritePMS(o));
        EXPECT_EQ(s, nullptr) << c.what;
        // Reached with a surface only when the expectation has failed; releasing it avoids a leak
        // on top.
        if (s) s->Release();
    }
    });
    // A bad alpha stream fails the image too.
    PmsOptions o;
    o.width = 2;
    o.height = 1;
    o.pixelStream = fixtures::PmsLiterals16({1, 2});
    // An 8-bit fill with n = 0 writes four values, but the image has two pixels. The colour stream
    // is valid, so the failure comes from the alpha.
    o.alphaStream = {0xFD, 0x00, 7};
    EXPECT_EQ(Decode(fixtures::WritePMS(o)), nullptr);
}

TEST_F(PmsTest, BadHeadersFail) {
    PmsOptions good;
    good.width = 2;
    good.height = 2;
    good.pixelStream = fixtures::PmsLiterals16({1, 2, 3, 4});
    // Writes the good image with a single header field replaced, so each case below differs from a
    // decodable file in one value.
    const auto with = [&](PmsField f, int64_t v) {
        PmsOptions o = good;
        o.overrides = {{f, v}};
        return fixtures::WritePMS(o);
    };
    // The width of 30000 is about plausibility, not the cap: with two rows it asks for 60000
    // pixels from a stream of four literals. Offset 72 is 64 plus those four two-byte literals, so
    // no stream byte is left to read.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"depth 24", with(PmsField::Bpp, 24)},
        {"depth 32", with(PmsField::Bpp, 32)},
        {"width 0", with(PmsField::Width, 0)},
        {"height negative", with(PmsField::Height, -2)},
        {"width above the cap", with(PmsField::Width, 1 << 20)},
        {"more pixels than the stream could hold", with(PmsField::Width, 30000)},
        {"stream offset past the end", with(PmsField::PixelOffset, 100000)},
        {"stream offset at the end", with(PmsField::PixelOffset, 72)},
        {"alpha offset past the end", with(PmsField::AuxOffset, 0xFFFFFFF0)},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.file), nullptr) << c.what;
    const std::vector<uint8_t> file = fixtures::WritePMS(good);
    // The unaltered file must decode; otherwise the failures above would prove nothing about the
    // altered fields.
    ICGSurface* s = Decode(file);
    ASSERT_NE(s, nullptr);
    s->Release();
    // Cuts the same good file to lengths from 3 to 39 bytes, and each prefix must be refused.
    for (size_t n = 3; n < 40; ++n) EXPECT_EQ(Decode(std::vector<uint8_t>(file.begin(), file.begin() + n)), nullptr);
}

// A surface with 8 or 24 bits per pixel and, optionally, a separate alpha
// plane: the only kind the PMS writer accepts.
class PlaneSurface final : public ISurface {
public:
    PlaneSurface(int w, int h, int bpp, bool alpha) : w_(w), h_(h), bpp_(bpp), alpha_(alpha) {
        // Rows are padded to a multiple of four bytes: 7 pixels at 24 bits take 21 bytes and get a
        // pitch of 24.
        pitch_ = (w * bpp / 8 + 3) & ~3;
        pixels_.resize(size_t(pitch_) * h);
        // Five bytes wider than the image, so an encoder that steps through the alpha plane by
        // width or by the colour pitch picks up wrong values.
        apitch_ = alpha ? w + 5 : 0;
        amap_.resize(size_t(apitch_) * h);
    }
    // The tests keep these objects on the stack, so the reference counting is a stub and Release
    // must not delete.
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    uint8_t* GetPixelAddress(int x, int y) override { return &pixels_[size_t(y * pitch_ + x * bpp_ / 8)]; }
    // Goes by alpha_ alone. With fakeAlpha_ set, HasAMap says true while this still returns null,
    // which is the contradiction WriterRefusals needs.
    uint8_t* GetAMapAddress(int x, int y) override { return alpha_ ? &amap_[size_t(y * apitch_ + x)] : nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return bpp_; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return apitch_; }
    bool HasPixel() override { return true; }
    bool HasAMap() override { return alpha_ || fakeAlpha_; }
    bool fakeAlpha_ = false;  // reports alpha without a plane

private:
    int w_, h_, bpp_;
    bool alpha_;
    int pitch_, apitch_;
    std::vector<uint8_t> pixels_, amap_;
};

// Every channel of every colour has a different value, so a swapped channel or a shifted entry
// shows in the file: colour 1 is 11, 12, 13.
class GreyPalette final : public ICGPalette {
public:
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    int GetNumofColor() override { return 3; }
    int Reserved() override { return 0; }
    void GetColor(int i, int* r, int* g, int* b) override {
        *r = 10 * i + 1;
        *g = 10 * i + 2;
        *b = 10 * i + 3;
    }
};

// Rows that give every token of the writer something to find: fills,
// alternations, copies from two rows above, shifted copies (up-right and
// up-left), a slow gradient (shared high bits), noise and escapes.
uint8_t Hash(int x, int y, int ch) {
    uint32_t h = uint32_t(x * 73856093) ^ uint32_t(y * 19349663) ^ uint32_t(ch * 83492791);
    h ^= h >> 13;
    h *= 0x5bd1e995;
    return uint8_t(h >> 15);
}

uint8_t Pattern(int x, int y, int ch) {
    // Rows repeat in tens. Row 2 equals row 0 for the copy from two above, row 4 is row 3 shifted
    // for up-right, row 6 is row 5 shifted for up-left, and row 7 starts as a copy of row 6.
    // Recursion stays within the ten and ends after at most two steps, as in 7 to 6 to 5.
    switch (y % 10) {
    case 0: return uint8_t(x / 5 * 40 + ch);
    case 1: return uint8_t((x % 2) * 200 + ch);
    case 2: return Pattern(x, y - 2, ch);
    case 3: return Hash(x, y, ch);
    case 4: return Pattern(x + 1, y - 1, ch);
    case 5: return Hash(x, y, ch);
    // Column 0 has no left neighbour, so it gets a fixed value instead of x = -1.
    case 6: return x == 0 ? 7 : Pattern(x - 1, y - 1, ch);
    case 7: return x < 10 ? Pattern(x, y - 1, ch) : uint8_t(x + ch * 50);
    case 8: return x % 3 ? uint8_t(0xF8 + (x % 8)) : Hash(x, y, ch);
    default: return uint8_t(x / 2 + ch * 50);
    }
}

// The first bytes of the tokens of a 16-bit stream that runs to the file end.
std::set<int> Tokens16(const std::vector<uint8_t>& f, size_t at) {
    // Literals are all recorded as 0, since their first byte is pixel data; tokens are recorded by
    // their own value.
    std::set<int> seen;
    while (at < f.size()) {
        const int c = f[at];
        seen.insert(c < 0xF8 ? 0 : c);
        // Whole token lengths in bytes for 0xF8 to 0xFF. The -1 stands for 0xF9, whose length
        // depends on n: token, n and the shared byte, then n + 1 low bytes, so n = 3 takes 7.
        static const int len[8] = {3, -1, 1, 1, 6, 4, 2, 2};
        at += c < 0xF8 ? 2 : c == 0xF9 ? 3 + f[at + 1] + 1 : size_t(len[c - 0xF8]);
    }
    return seen;
}

TEST_F(PmsTest, WriterRoundTrips) {
    // One encoder serves all the images, so state left over from an earlier one would show up in a
    // later one.
    IEncodeCG* enc = encodecg::CreateInterface(IID_EncodePMS);
    ASSERT_NE(enc, nullptr);
    GreyPalette pal;
    // The 300 x 20 image goes through the ten row patterns twice. The 600 wide one has an
    // alternating row longer than a single 16-bit 0xFC can cover, 2 * (255 + 2) = 514 pixels, so
    // the writer has to split it.
    const struct { int w, h; } sizes[] = {{1, 1}, {2, 3}, {7, 6}, {33, 13}, {300, 20}, {600, 2}};
    for (auto sz : sizes)
        for (int bpp : {8, 24})
            for (bool alpha : {false, true}) {
                // An 8-bit image already decodes to an alpha map, so a second alpha plane is not
                // tried.
                if (bpp == 8 && alpha) continue;
                SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " bpp " << bpp << " alpha " << alpha);
                PlaneSurface src(sz.w, sz.h, bpp, alpha);
                std::vector<uint8_t> want;
                for (int y = 0; y < sz.h; ++y)
                    for (int x = 0; x < sz.w; ++x) {
                        uint8_t* p = src.GetPixelAddress(x, y);
                        for (int ch = 0; ch < bpp / 8; ++ch) p[ch] = Pattern(x, y, ch);
                        uint8_t a = 255;
                        // Taken one row further down the pattern, so that the alpha differs from
                        // the colour beside it.
                        if (alpha) a = *src.GetAMapAddress(x, y) = Pattern(x, y + 1, 0);
                        if (bpp == 8) {
                            want.insert(want.end(), {0, 0, 0, p[0]});
                        } else {
                            uint8_t b, g, r;
                            // The file keeps 16 bits per pixel, so the low bits of a 24-bit source
                            // are lost. The expected colour makes the same trip through RGB565 and
                            // back.
                            fixtures::FromRGB565(fixtures::ToRGB565(p[0], p[1], p[2]), &b, &g, &r);
                            want.insert(want.end(), {b, g, r, a});
                        }
                    }
                IMemory* m = enc->Encode(&src, &pal);
                ASSERT_NE(m, nullptr);
                std::vector<uint8_t> file(m->GetBuffer(), m->GetBuffer() + m->GetSize());
                m->Release();
                EXPECT_EQ(decodecg::LoadU16(&file[2]), 2);
                EXPECT_EQ(decodecg::LoadU16(&file[4]), 64);
                EXPECT_EQ(file[6], bpp == 8 ? 8 : 16);
                EXPECT_EQ(file[7], alpha ? 8 : 0);
                EXPECT_EQ(decodecg::LoadU16(&file[10]), bpp == 8 ? 0 : 0xFFFF);
                if (bpp == 8) {
                    // The palette starts at 64 and the pixels at 832, which is 64 plus room for
                    // 256 entries of three bytes, although GreyPalette has three colours. Those
                    // fill bytes 64 to 72, and byte 73, the first unused one, must be zero.
                    EXPECT_EQ(decodecg::LoadI32(&file[32]), 832);
                    EXPECT_EQ(decodecg::LoadI32(&file[36]), 64);
                    EXPECT_EQ(std::vector<uint8_t>(&file[64], &file[73]), (std::vector<uint8_t>{1, 2, 3, 11, 12, 13, 21, 22, 23}));
                    EXPECT_EQ(file[73], 0);
                }
                // Needs a file without alpha, because Tokens16 reads on to the end of the file and
                // would take alpha bytes for tokens. Only this size has enough rows and columns to
                // ask for the full set, so a change to Pattern can break this check.
                if (bpp == 24 && !alpha && sz.w == 300) {
                    EXPECT_EQ(Tokens16(file, 64), (std::set<int>{0, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}));
                }
                ICGSurface* d = Decode(file);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(Pixels(d).bgra, want);
                d->Release();
            }
    enc->Release();
}

TEST_F(PmsTest, WriterRefusals) {
    IEncodeCG* enc = encodecg::CreateInterface(IID_EncodePMS);
    GreyPalette pal;
    PlaneSurface ok(4, 4, 24, false);
    EXPECT_EQ(enc->Encode(nullptr, &pal), nullptr);
    EXPECT_EQ(enc->Encode(&ok, nullptr), nullptr);
    PlaneSurface deep(4, 4, 32, false);
    EXPECT_EQ(enc->Encode(&deep, &pal), nullptr);
    PlaneSurface fake(4, 4, 24, false);
    // The surface now claims an alpha map but hands out a null address for it; the writer has to
    // refuse.
    fake.fakeAlpha_ = true;
    EXPECT_EQ(enc->Encode(&fake, &pal), nullptr);
    // The plain surface is encoded last, which shows that the refusals came from the inputs and
    // left the encoder usable.
    IMemory* m = enc->Encode(&ok, &pal);
    ASSERT_NE(m, nullptr);
    m->Release();
    enc->Release();
}

}  // namespace
