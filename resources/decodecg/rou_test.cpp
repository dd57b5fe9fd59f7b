/*
 * Images are encoded to ROU, compared with the fixture writer's bytes, then decoded and compared
 * with the source pixels. Other tests override header fields or cut bytes off: colour of another
 * depth must be skipped with alpha intact, and inconsistent files must decode to null. Surfaces
 * are released by the test that received them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/decode_test_support.h"
#include "resources/decodecg/encode_cg.h"

namespace {

using fixtures::Image;
using fixtures::RouField;
using fixtures::RouOptions;

class RouTest : public DecodeTest {};

// Gives the bytes a decode should return. Missing alpha is 255 without a further condition, since
// ROU files without either plane are refused.
std::vector<uint8_t> Expected(Image img) {
    for (size_t i = 0; i < img.bgra.size(); i += 4) {
        if (!img.color) img.bgra[i] = img.bgra[i + 1] = img.bgra[i + 2] = 0;
        if (!img.alpha) img.bgra[i + 3] = 255;
    }
    return img.bgra;
}

TEST_F(RouTest, RoundTrip) {
    IEncodeCG* enc = encodecg::CreateInterface(IID_EncodeROU);
    ASSERT_NE(enc, nullptr);
    // The last member is the exact file size: the header, 3 bytes per pixel for colour and 1 for
    // alpha.
    const struct { int w, h; bool color, alpha; size_t size; } cases[] = {
        {2, 1, true, true, 68 + 6 + 2}, {2, 1, true, false, 68 + 6}, {2, 1, false, true, 68 + 2},
        {5, 7, true, true, 68 + 35 * 4}, {1, 1, false, true, 69},
    };
    uint32_t seed = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.color << c.alpha);
        Image img = fixtures::RandomImage(c.w, c.h, seed++, c.color, c.alpha);
        ISurface* src = MakeSurface(img);
        IMemory* m = enc->Encode(src, nullptr);
        src->Release();
        ASSERT_NE(m, nullptr);
        std::vector<uint8_t> file(m->GetBuffer(), m->GetBuffer() + m->GetSize());
        m->Release();
        EXPECT_EQ(file.size(), c.size);
        // The program's writer and the fixture writer agree byte for byte.
        EXPECT_EQ(file, fixtures::WriteROU(img));
        ICGSurface* s = Decode(file);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->HasPixel(), c.color);
        EXPECT_EQ(s->HasAMap(), c.alpha);
        EXPECT_EQ(Pixels(s).bgra, Expected(img));
        s->Release();
    }
    enc->Release();
}

TEST_F(RouTest, ColourWithAnotherDepthIsSkipped) {
    Image img = fixtures::RandomImage(3, 2, 8);
    RouOptions o;
    // Only the depth field changes; the colour block keeps its 3x2x3 = 18 bytes, which the reader
    // has to step over to reach alpha.
    o.overrides = {{RouField::Depth, 32}};
    ICGSurface* s = Decode(fixtures::WriteROU(img, o));
    ASSERT_NE(s, nullptr);
    const Image got = Pixels(s);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(got.bgra[size_t(i) * 4], 0);
        EXPECT_EQ(got.bgra[size_t(i) * 4 + 3], img.bgra[size_t(i) * 4 + 3]);  // alpha still read after the colour block
    }
    s->Release();
}

TEST_F(RouTest, BadFilesAreRefused) {
    const Image img = fixtures::RandomImage(4, 3, 11);
    // Builds a file with the given fields overridden and, optionally, bytes cut off.
    const auto with = [&](std::vector<fixtures::Override<RouField>> ov, int truncate = 0) {
        RouOptions o;
        o.overrides = std::move(ov);
        o.truncate = truncate;
        return fixtures::WriteROU(img, o);
    };
    // The 4x3 image has 36 colour and 12 alpha bytes. Sizes 35 and 13 keep the sum at 48, so the
    // range check passes and only the row check can refuse. Likewise, alpha size 11 comes with one
    // byte cut, so that the blocks still match the file's length.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"version 1", with({{RouField::Version, 1}})},
        {"both sizes 0", with({{RouField::ColorSize, 0}, {RouField::AlphaSize, 0}})},
        {"both sizes negative", with({{RouField::ColorSize, -1}, {RouField::AlphaSize, -1}})},
        {"colour past the end", with({{RouField::ColorSize, 37}})},
        {"colour size below the rows", with({{RouField::ColorSize, 35}, {RouField::AlphaSize, 13}})},
        {"alpha past the end", with({{RouField::AlphaSize, 13}})},
        {"alpha size below the rows", with({{RouField::AlphaSize, 11}}, 1)},
        {"skipped colour rows missing", with({{RouField::Depth, 32}, {RouField::ColorSize, 1}})},
        {"width grown", with({{RouField::Width, 5}})},
        {"height grown", with({{RouField::Height, 4}})},
        {"width 0", with({{RouField::Width, 0}})},
        {"width above the cap", with({{RouField::Width, 100000}})},
        {"huge product", with({{RouField::Width, 30000}, {RouField::Height, 30000}})},
        {"header size past the end", with({{RouField::HeaderSize, 1000}})},
        {"header size negative", with({{RouField::HeaderSize, -68}})},
        {"truncated", with({}, 1)},
    };
    WithBothFactories([&] {
        for (const auto& c : cases) {
            ICGSurface* s = Decode(c.file);
            EXPECT_EQ(s, nullptr) << c.what;
            if (s) s->Release();
        }
    });
    const std::vector<uint8_t> good = fixtures::WriteROU(img);
    // Anything shorter than the 68-byte header fails ReadROU's first check.
    for (size_t n = 3; n < 68; ++n) EXPECT_EQ(Decode(std::vector<uint8_t>(good.begin(), good.begin() + n)), nullptr);
}

}  // namespace
