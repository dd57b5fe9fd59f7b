/*
 * Tests the JPEG reader and the ZJP reader, which joins a JPEG with an alpha mask. Reference JPEGs
 * are decoded and compared with the expected pixels. ZJP files are put together from one of those
 * JPEGs and generated masks, then damaged one field at a time to see that each is refused. The
 * fixtures build on each other: the decoder comes first, then the check for the reference images,
 * then the JPEG and its expected pixels that the ZJP tests share.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/decode_test_support.h"
#include "tests/support/std_images_test_support.h"
#include "tests/fixtures/zjp_writer.h"
#include "include/zjpkey.h"

namespace {

using fixtures::ZjpField;
using fixtures::ZjpOptions;
using stdimages::Mapping;

class JpegTest : public DecodeTest {
protected:
    // The base set-up must run first because it creates the decoder. A fatal failure here keeps
    // the test body from running without its reference images.
    void SetUp() override {
        DecodeTest::SetUp();
        ASSERT_TRUE(stdimages::Images().ok()) << "std_images.py failed (Pillow through MOORVALE_PYTHON)";
    }
};

// The image as djpeg decodes it, alpha 255.
fixtures::Image Djpeg(const char* file) {
    fixtures::Image img;
    // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. On
    // failure the image is still returned and the comparison in the caller goes on.
    EXPECT_TRUE(stdimages::Expected(file, Mapping::Color, &img)) << file;
    return img;
}

TEST_F(JpegTest, JfifFilesDecodeLikeDjpeg) {
    for (const char* f : {"jpg_420.jpg", "jpg_422.jpg", "jpg_444.jpg", "jpg_progressive.jpg", "jpg_grey.jpg"}) {
        SCOPED_TRACE(f);
        const std::vector<uint8_t> bytes = stdimages::File(f);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(decoder_->GetFormat(bytes.data(), int32_t(bytes.size())), kCGFormatJPEG);
        ICGSurface* s = Decode(bytes);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(stdimages::SameImage(Pixels(s), Djpeg(f)));
        EXPECT_EQ(s->GetOffsetX(), 0);
        s->Release();
    }
}

// JPEG surfaces come from the factory with locked counts, whatever factory
// the other readers use: a decoder-side factory set here is not asked.
TEST_F(JpegTest, SurfaceComesFromTheSharedFactory) {
    TightFactory tight;
    // The factory is a local object, so the null call at the end of the test has to restore the
    // chosen one before it goes out of scope.
    decodecg::SetDecoderSurfaceFactory(&tight);
    ICGSurface* s = Decode(stdimages::File("jpg_420.jpg"));  // 17 wide
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetPitch(), 80);  // the memory surfaces' padded rows, not 17 * 4
    EXPECT_TRUE(s->HasPixel());
    EXPECT_FALSE(s->HasAMap());
    s->Release();
    // The counter-check: 13 * 4 = 52 is an unpadded row, which shows that the tight factory really
    // was in use while the JPEG was decoded.
    s = Decode(stdimages::File("bmp24.bmp"));  // 13 wide, from the decoder's factory
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetPitch(), 13 * 4);
    s->Release();
    decodecg::SetDecoderSurfaceFactory(nullptr);
}

TEST_F(JpegTest, CmykIsRefused) {
    const std::vector<uint8_t> bytes = stdimages::File("jpg_cmyk.jpg");
    // Detection looks only at the signature and accepts the file; the refusal has to come from the
    // reader.
    ASSERT_EQ(decoder_->GetFormat(bytes.data(), int32_t(bytes.size())), kCGFormatJPEG);
    EXPECT_EQ(Decode(bytes), nullptr);
}

TEST_F(JpegTest, TruncatedJpegFails) {
    for (const char* f : {"jpg_420.jpg", "jpg_progressive.jpg"}) {
        SCOPED_TRACE(f);
        const std::vector<uint8_t> bytes = stdimages::File(f);
        // Tries every proper prefix, from no bytes at all up to one byte short of the whole file.
        for (size_t n = 0; n < bytes.size(); ++n)
            ASSERT_EQ(Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n)), nullptr) << n;
    }
}

// An 8-bit PMS mask of the given size: value (x * 7 + y * 31) & 0xFF.
std::vector<uint8_t> PmsMask(int w, int h) {
    std::vector<uint8_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.push_back(uint8_t(x * 7 + y * 31));
    fixtures::PmsOptions o;
    o.bpp = 8;
    o.width = w;
    o.height = h;
    o.pixelStream = fixtures::PmsLiterals8(v);
    return fixtures::WritePMS(o);
}

// Must stay the same formula as in PmsMask, because the expected alpha of both mask formats is
// taken from here. The sum wraps at 256: at (16, 8) it is 112 + 248 = 360, stored as 104.
uint8_t MaskValue(int x, int y) { return uint8_t(x * 7 + y * 31); }

// The same mask as an 8-bit BMP (bottom-up rows of 4-byte multiples).
std::vector<uint8_t> BmpMask(int w, int h) {
    // 54 bytes of headers and 256 palette entries of 4 bytes. The palette stays zero, so the
    // expected mask values can only come from the pixel indices themselves.
    std::vector<uint8_t> f(54 + 1024, 0);
    f[0] = 'B';
    f[1] = 'M';
    // Writes the low n bytes of v, lowest first.
    const auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + i] = uint8_t(v >> (8 * i));
    };
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, 8, 2);
    // Rounds up to a multiple of 4: a width of 17 gives rows of 20 bytes, the last three of them
    // zero.
    const int row = (w + 3) & ~3;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < row; ++x) f.push_back(x < w ? MaskValue(x, h - 1 - r) : 0);
    return f;
}

class ZjpTest : public JpegTest {
protected:
    void SetUp() override {
        JpegTest::SetUp();
        jpeg_ = stdimages::File("jpg_420.jpg");  // 17 x 9
        color_ = Djpeg("jpg_420.jpg");
    }
    // The size is fixed at 17 x 9 because the reader refuses a JPEG whose own size differs from
    // the header's. An empty mask means a file without a mask stream.
    ZjpOptions Options(bool withJpeg, std::vector<uint8_t> mask) const {
        ZjpOptions o;
        o.width = 17;
        o.height = 9;
        if (withJpeg) o.jpeg = jpeg_;
        o.mask = std::move(mask);
        return o;
    }
    std::vector<uint8_t> jpeg_;
    fixtures::Image color_;
};

// The larger mask, 20 x 11, is accepted because the reader only asks that it cover the image; its
// top left 17 x 9 values are used.
TEST_F(ZjpTest, ColourAndMask) {
    const struct {
        const char* what;
        bool jpeg;
        std::vector<uint8_t> mask;
    } cases[] = {
        {"JPEG and PMS mask", true, PmsMask(17, 9)},
        {"JPEG and BMP mask", true, BmpMask(17, 9)},
        {"JPEG and a larger mask", true, PmsMask(20, 11)},
        {"JPEG only", true, {}},
        {"PMS mask only", false, PmsMask(17, 9)},
        {"BMP mask only", false, BmpMask(17, 9)},
    };
    WithBothFactories([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const std::vector<uint8_t> file = fixtures::WriteZJP(Options(c.jpeg, c.mask));
            EXPECT_EQ(decoder_->GetFormat(file.data(), int32_t(file.size())), kCGFormatZJP);
            ICGSurface* s = Decode(file);  // also checks the file is unchanged
            ASSERT_NE(s, nullptr);
            fixtures::Image want;
            if (c.jpeg) {
                want = color_;
                // Without a mask the reader passes on the JPEG's colour-only surface, so no alpha
                // is reported although byte 3 of each pixel is 255.
                want.alpha = !c.mask.empty();
            } else {
                want.width = 17;
                want.height = 9;
                want.color = false;
                want.alpha = true;
                // A file with only a mask gives black pixels whose byte 3 carries the mask.
                want.bgra.assign(17 * 9 * 4, 0);
            }
            if (!c.mask.empty())
                for (int y = 0; y < 9; ++y)
                    for (int x = 0; x < 17; ++x) want.At(x, y)[3] = MaskValue(x, y);
            EXPECT_TRUE(stdimages::SameImage(Pixels(s), want));
            EXPECT_EQ(s->GetOffsetX(), 0);
            EXPECT_EQ(s->GetOffsetY(), 0);
            s->Release();
        }
    });
}

// The JPEG inside need not open with a JFIF segment.
TEST_F(ZjpTest, JpegWithoutJfifSegment) {
    // The ZJP reader hands the stream straight to the JPEG decoder without format detection, so
    // the JFIF signature that detection asks for is not needed here.
    ASSERT_EQ(jpeg_[3], 0xE0);
    // The segment length is big-endian and counts its own two bytes but not the marker, hence the
    // added 2. A length of 16 makes a segment of 18 bytes.
    const size_t app0 = 2 + (size_t(jpeg_[4]) << 8 | jpeg_[5]);
    std::vector<uint8_t> bare(jpeg_.begin(), jpeg_.begin() + 2);
    bare.insert(bare.end(), jpeg_.begin() + 2 + app0, jpeg_.end());
    ZjpOptions o = Options(true, {});
    o.jpeg = bare;
    ICGSurface* s = Decode(fixtures::WriteZJP(o));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(stdimages::SameImage(Pixels(s), color_));
    s->Release();
}

TEST_F(ZjpTest, BadFilesAreRefused) {
    // Builds a file that is valid except for the header fields overridden and the bytes cut from
    // its end, so each case fails for one reason.
    const auto with = [&](bool jpeg, std::vector<uint8_t> mask, std::vector<fixtures::Override<ZjpField>> ov,
                          int truncate = 0) {
        ZjpOptions o = Options(jpeg, std::move(mask));
        o.overrides = std::move(ov);
        o.truncate = truncate;
        return fixtures::WriteZJP(o);
    };
    const std::vector<uint8_t> mask = PmsMask(17, 9);
    // The JPEG follows the 36-byte header and the mask follows the JPEG.
    const int64_t jpegEnd = 36 + int64_t(jpeg_.size());
    const int64_t fileSize = jpegEnd + int64_t(mask.size());
    ZjpOptions plain = Options(true, mask);
    // The reader unscrambles the first bytes regardless, which spoils a stream that was stored
    // plain.
    plain.scramble = false;
    // The inner file is a complete mask-only ZJP of the right size, so only the rule against
    // nesting can refuse it.
    ZjpOptions nested = Options(true, {});
    nested.mask = fixtures::WriteZJP(Options(false, mask));
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"version 1", with(true, mask, {{ZjpField::Version, 1}})},
        {"no stream", with(false, {}, {})},
        {"header of 35 bytes", [&] { auto f = with(true, {}, {}); f.resize(35); return f; }()},
        {"width differs from the JPEG's", with(true, mask, {{ZjpField::Width, 16}})},
        {"height differs from the JPEG's", with(true, {}, {{ZjpField::Height, 10}})},
        {"mask smaller than the image", with(true, PmsMask(16, 9), {})},
        {"mask not an image", with(true, std::vector<uint8_t>(40, 0x42), {})},
        {"mask is itself a ZJP file", fixtures::WriteZJP(nested)},
        {"JPEG stream past the end", with(true, mask, {{ZjpField::JpegSize, fileSize}})},
        {"mask stream past the end", with(true, mask, {}, 1)},
        {"scrambled bytes past the end", with(true, mask, {{ZjpField::MaskOffset, fileSize - 8},
                                                            {ZjpField::MaskSize, 8}})},
        {"streams not scrambled", fixtures::WriteZJP(plain)},
        {"JPEG cut short", with(true, {}, {{ZjpField::JpegSize, int64_t(jpeg_.size()) - 2}})},
        {"mask only, image size 0", with(false, mask, {{ZjpField::Width, 0}})},
        {"mask only, huge image", with(false, mask, {{ZjpField::Width, 1 << 30}, {ZjpField::Height, 1 << 30}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.file), nullptr);
    }
    // A stream whose offset lies outside the file is refused, not taken as
    // missing: a file cut where its mask starts does not lose the mask.
    EXPECT_EQ(Decode(with(true, mask, {{ZjpField::MaskOffset, fileSize}})), nullptr);
    // A negative offset is refused before it is ever used to reach into the data.
    EXPECT_EQ(Decode(with(true, mask, {{ZjpField::JpegOffset, -1}})), nullptr);
    EXPECT_EQ(Decode(with(true, mask, {}, int(mask.size()))), nullptr);
    // Size 0 marks a missing stream whatever the offset says.
    ICGSurface* s = Decode(with(true, mask, {{ZjpField::MaskSize, 0}}));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->HasAMap());
    s->Release();
    // With the JPEG gone the mask alone still makes an image, one without colour.
    s = Decode(with(true, mask, {{ZjpField::JpegSize, 0}, {ZjpField::JpegOffset, 0}}));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->HasPixel());
    s->Release();
}

TEST_F(ZjpTest, TruncatedFilesFail) {
    for (bool jpeg : {true, false}) {
        const std::vector<uint8_t> file = fixtures::WriteZJP(Options(jpeg, PmsMask(17, 9)));
        // The mask is the last stream and the header still gives its full size, so any cut past
        // the header leaves it reaching beyond the end. Shorter prefixes fail the header check.
        for (size_t n = 0; n < file.size(); ++n)
            ASSERT_EQ(Decode(std::vector<uint8_t>(file.begin(), file.begin() + n)), nullptr) << jpeg << " " << n;
    }
}

}  // namespace
