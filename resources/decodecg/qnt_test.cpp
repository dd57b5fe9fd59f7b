/*
 * Random images are turned into QNT files, decoded, and compared with the source pixels. Files
 * come both from the fixture writer and from the program's encoder, and ExpectDecodes holds the
 * two to the same result. Damaged files are made by overriding header fields, changing plane
 * lengths or truncating, and must decode to null. Further tests cover the encoder's refusals, its
 * reference counts and the memory block type. Each test releases the surfaces, encoders and blocks
 * it obtains.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/decode_test_support.h"
#include "resources/decodecg/encode_cg.h"
#include "common/zlib_util.h"

namespace {

using fixtures::Image;
using fixtures::QntField;
using fixtures::QntOptions;

// What a decode must give for an image: alpha 255 without alpha data, colour
// bytes 0 without colour data.
Image Expected(Image img) {
    for (size_t i = 0; i < img.bgra.size(); i += 4) {
        if (!img.color) img.bgra[i] = img.bgra[i + 1] = img.bgra[i + 2] = 0;
        // Without alpha data the byte depends on colour: the colour copy writes 255, but with
        // neither plane nothing is copied and it stays 0.
        if (!img.alpha) img.bgra[i + 3] = img.color ? 255 : 0;
    }
    return img;
}

class QntTest : public DecodeTest {
protected:
    // Compares size, planes, offset and pixels, then releases the surface. The ASSERT ends only
    // this helper, so a calling test goes on to its next image after a failed decode.
    void ExpectDecodes(const std::vector<uint8_t>& file, const Image& want, int ox = 0, int oy = 0) {
        ICGSurface* s = Decode(file);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetWidth(), want.width);
        EXPECT_EQ(s->GetHeight(), want.height);
        // A file with neither plane also reports colour, matching the surface kind ReadQNT picks.
        EXPECT_EQ(s->HasPixel(), want.color || !want.alpha);
        EXPECT_EQ(s->HasAMap(), want.alpha);
        EXPECT_EQ(s->GetOffsetX(), ox);
        EXPECT_EQ(s->GetOffsetY(), oy);
        EXPECT_EQ(Pixels(s).bgra, Expected(want).bgra);
        s->Release();
    }
};

struct Shape {
    int w, h;
    bool color, alpha;
};
// Odd sizes exercise the padding to even planes; 1x1 is stored as 2x2. Single rows and columns
// reach the prediction cases that have only one neighbour. The case with neither plane has its own
// test below.
const Shape kShapes[] = {
    {1, 1, true, true}, {1, 1, true, false}, {1, 1, false, true}, {2, 2, true, true},
    {3, 5, true, true}, {7, 4, true, false}, {4, 7, false, true}, {33, 17, true, true},
    {64, 1, true, true}, {1, 31, false, true}, {100, 61, true, false},
};

TEST_F(QntTest, FixtureFilesDecode) {
    WithBothFactories([&] {
        // Declared inside the lambda, so every run of it starts from the same seed and sees the
        // same images.
        uint32_t seed = 1;
        for (const Shape& sh : kShapes) {
            SCOPED_TRACE(testing::Message() << sh.w << "x" << sh.h << " color " << sh.color << " alpha " << sh.alpha);
            Image img = fixtures::RandomImage(sh.w, sh.h, seed++, sh.color, sh.alpha);
            ExpectDecodes(fixtures::WriteQNT(img), img);
        }
    });
}

TEST_F(QntTest, EncodeDecodeIsExact) {
    IEncodeCG* enc = encodecg::CreateInterface(IID_EncodeQNT);
    ASSERT_NE(enc, nullptr);
    uint32_t seed = 100;
    for (const Shape& sh : kShapes) {
        SCOPED_TRACE(testing::Message() << sh.w << "x" << sh.h << " color " << sh.color << " alpha " << sh.alpha);
        Image img = fixtures::RandomImage(sh.w, sh.h, seed++, sh.color, sh.alpha);
        ISurface* src = MakeSurface(img);
        IMemory* m = enc->Encode(src, nullptr);
        ASSERT_NE(m, nullptr);
        // The bytes are copied out because the block is released on the next line.
        std::vector<uint8_t> file(m->GetBuffer(), m->GetBuffer() + m->GetSize());
        m->Release();
        src->Release();
        // The header as the format fixes it.
        ASSERT_GE(file.size(), 68u);
        EXPECT_EQ(decodecg::LoadI32(&file[4]), 2);
        EXPECT_EQ(decodecg::LoadI32(&file[8]), 68);
        EXPECT_EQ(decodecg::LoadI32(&file[20]), sh.w);
        EXPECT_EQ(decodecg::LoadI32(&file[24]), sh.h);
        EXPECT_EQ(decodecg::LoadI32(&file[28]), 24);
        EXPECT_EQ(decodecg::LoadI32(&file[32]), 1);
        // A size above 0 is what marks a plane as present, so it must agree with the shape's
        // flags.
        EXPECT_EQ(decodecg::LoadI32(&file[36]) > 0, sh.color);
        EXPECT_EQ(decodecg::LoadI32(&file[40]) > 0, sh.alpha);
        const int32_t colorSize = decodecg::LoadI32(&file[36]), alphaSize = decodecg::LoadI32(&file[40]);
        // The streams follow the header without gaps, and nothing trails them.
        EXPECT_EQ(file.size(), 68u + colorSize + alphaSize);
        // The planes cover the size rounded up to even (1 x 1: 2 x 2 x 3 bytes).
        const size_t cells = size_t((sh.w + 1) & ~1) * size_t((sh.h + 1) & ~1);
        // Sized for colour and reused for alpha, which needs only a third of it.
        std::vector<uint8_t> plane(cells * 3);
        if (sh.color) {
            // Checks the unpacked length apart from ReadQNT, so an encoder and decoder that shared
            // a wrong plane size would still be caught. For 1x31 the alpha plane is 2 x 32 = 64
            // bytes.
            EXPECT_TRUE(InflateExact(plane.data(), cells * 3, &file[68], size_t(colorSize)));
        }
        if (sh.alpha) {
            // Without colour, colorSize is 0 and alpha starts right at 68.
            EXPECT_TRUE(InflateExact(plane.data(), cells, &file[68 + colorSize], size_t(alphaSize)));
        }
        ExpectDecodes(file, img);
        // And the fixture writer's own file of the same image decodes the same.
        QntOptions nine;
        nine.level = 9;
        ExpectDecodes(fixtures::WriteQNT(img, nine), img);
    }
    enc->Release();
}

TEST_F(QntTest, VersionsDecodeIdentically) {
    Image img = fixtures::RandomImage(9, 6, 42);
    for (int version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        QntOptions o;
        o.version = version;
        // The negative offset shows that the field is read as signed.
        o.offsetX = -12;
        o.offsetY = 345;
        const std::vector<uint8_t> f = fixtures::WriteQNT(img, o);
        // Taking each header off leaves the streams, whose total length must not depend on the
        // version: 48 header bytes for version 0, 68 for the others.
        EXPECT_EQ(f.size() - (version == 0 ? 48 : 68), fixtures::WriteQNT(img).size() - 68);
        ExpectDecodes(f, img, -12, 345);
    }
}

TEST_F(QntTest, NeitherPlaneGivesAnEmptyColourSurface) {
    Image img = fixtures::RandomImage(3, 2, 5, false, false);
    ICGSurface* s = Decode(fixtures::WriteQNT(img));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->HasPixel());
    EXPECT_FALSE(s->HasAMap());
    // The alpha bytes are 0 as well, not 255, because the colour copy that would set them is
    // skipped.
    for (uint8_t b : Pixels(s).bgra) EXPECT_EQ(b, 0);
    s->Release();
}

// One damaged file: the options that produce it and the text printed if it is accepted.
struct BadCase {
    const char* what;
    QntOptions opt;
};

TEST_F(QntTest, BadFilesAreRefused) {
    const Image img = fixtures::RandomImage(5, 3, 9);
    // Changes a single field of an otherwise good file, so each case tests one fault.
    const auto ov = [](QntField f, int64_t v) {
        QntOptions o;
        o.overrides = {{f, v}};
        return o;
    };
    // The 5x3 image is stored as 6x4 cells, 72 colour bytes. Width 7 would need 8x4x3 = 96 and
    // height 1 only 6x2x3 = 36, so the stream fits neither. Width 6 or height 4 would round to the
    // same planes and prove nothing here.
    const BadCase cases[] = {
        {"version 3", ov(QntField::Version, 3)},
        {"version -1", ov(QntField::Version, -1)},
        {"version with the top bit", ov(QntField::Version, int64_t(0x80000002))},
        {"depth 32 with colour", ov(QntField::Depth, 32)},
        {"depth 0 with colour", ov(QntField::Depth, 0)},
        {"width 0", ov(QntField::Width, 0)},
        {"height -1", ov(QntField::Height, -1)},
        {"width above the cap", ov(QntField::Width, 40000)},
        {"huge product", [] { QntOptions o; o.overrides = {{QntField::Width, 30000}, {QntField::Height, 30000}}; return o; }()},
        {"width larger than the planes", ov(QntField::Width, 7)},
        {"height smaller than the planes", ov(QntField::Height, 1)},
        {"colour data past the end", ov(QntField::ColorSize, 100000)},
        {"alpha data past the end", ov(QntField::AlphaSize, 100000)},
        {"header size past the end", ov(QntField::HeaderSize, 1000)},
        {"header size negative", ov(QntField::HeaderSize, -4)},
        {"header size off by one", ov(QntField::HeaderSize, 69)},
        {"colour size cutting the stream", ov(QntField::ColorSize, 10)},
        {"colour plane one byte short", [] { QntOptions o; o.colorPlaneDelta = -1; return o; }()},
        {"colour plane one byte long", [] { QntOptions o; o.colorPlaneDelta = 1; return o; }()},
        {"alpha plane one byte short", [] { QntOptions o; o.alphaPlaneDelta = -1; return o; }()},
        {"alpha plane one byte long", [] { QntOptions o; o.alphaPlaneDelta = 1; return o; }()},
        {"file truncated", [] { QntOptions o; o.truncate = 3; return o; }()},
    };
    WithBothFactories([&] {
        for (const BadCase& c : cases) {
            ICGSurface* s = Decode(fixtures::WriteQNT(img, c.opt));
            EXPECT_EQ(s, nullptr) << c.what;
            // EXPECT lets the loop go on, so a surface returned by mistake still has to be
            // released.
            if (s) s->Release();
        }
    });
    // Headers cut anywhere are refused without reading past the data.
    const std::vector<uint8_t> good = fixtures::WriteQNT(img);
    // The lengths stop at different checks in ReadQNT: below 8 and below 12 at the early ones,
    // below 44 at the field block, and from 44 to 67 where the streams no longer fit in the file.
    for (size_t n = 3; n < 68; ++n) {
        ICGSurface* s = Decode(std::vector<uint8_t>(good.begin(), good.begin() + n));
        EXPECT_EQ(s, nullptr) << n;
        if (s) s->Release();
    }
}

TEST_F(QntTest, ImplausibleUnpackedSizeIsRefusedBeforeAllocating) {
    // 8192 x 8192 claims a 200 MB colour plane from a 10-byte stream.
    Image img = fixtures::RandomImage(2, 2, 1, true, false);
    QntOptions o;
    // Only the header changes; the stream still unpacks to the 12 bytes of a 2x2 image.
    o.overrides = {{QntField::Width, 8192}, {QntField::Height, 8192}};
    EXPECT_EQ(Decode(fixtures::WriteQNT(img, o)), nullptr);
}

TEST_F(QntTest, EncoderRefusals) {
    IEncodeCG* enc = encodecg::CreateInterface(IID_EncodeQNT);
    ASSERT_NE(enc, nullptr);
    EXPECT_EQ(enc->Encode(nullptr, nullptr), nullptr);
    // A new encoder starts with one reference, so AddRef gives 2, and the final Release below
    // drops the last one.
    EXPECT_EQ(enc->AddRef(), 2);
    EXPECT_EQ(enc->Release(), 1);
    enc->Release();
    // An identifier that belongs to no encoder yields null.
    EXPECT_EQ(encodecg::CreateInterface(IID_DecodeCG), nullptr);
    for (const InterfaceID& id : {IID_EncodeQNT, IID_EncodePMS, IID_EncodeROU}) {
        IEncodeCG* e = encodecg::CreateInterface(id);
        ASSERT_NE(e, nullptr);
        e->Release();
    }
}

TEST(EncoderMemory, BlockRules) {
    IMemory* m = encodecg::MemoryFromBytes({1, 2, 3});
    ASSERT_NE(m, nullptr);
    // Refused sizes must leave the block as it was, which the size check after them confirms.
    EXPECT_FALSE(m->Resize(0));
    EXPECT_FALSE(m->Alloc(-1));
    EXPECT_EQ(m->GetSize(), 3);
    EXPECT_TRUE(m->Resize(5));
    // Growing keeps the old bytes and fills the new ones with 0.
    EXPECT_EQ(std::vector<uint8_t>(m->GetBuffer(), m->GetBuffer() + 5), (std::vector<uint8_t>{1, 2, 3, 0, 0}));
    EXPECT_TRUE(m->Alloc(2));
    EXPECT_EQ(m->GetBuffer()[1], 2);
    // Free drops the bytes but not the object, so the reference count still works afterwards.
    m->Free();
    EXPECT_EQ(m->GetBuffer(), nullptr);
    EXPECT_EQ(m->GetSize(), 0);
    EXPECT_EQ(m->AddRef(), 2);
    EXPECT_EQ(m->Release(), 1);
    // The count reaches 0 here, so `m` must not be used again.
    EXPECT_EQ(m->Release(), 0);
}

}  // namespace
