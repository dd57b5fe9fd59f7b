#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/decode_test_support.h"
#include "tests/support/std_images_test_support.h"

namespace {

using stdimages::Mapping;

class StdImageTest : public DecodeTest {
protected:
    void SetUp() override {
        DecodeTest::SetUp();
        ASSERT_TRUE(stdimages::Images().ok()) << "std_images.py failed (Pillow through MOORVALE_PYTHON)";
    }
};

struct PillowCase {
    const char* file;
    Mapping mapping;
    int format;
    bool flip = false;  // the reference is stored the other way up
};

TEST_F(StdImageTest, PillowImagesDecodeLikePillow) {
    const PillowCase cases[] = {
        // 8-bit BMP: the index is the alpha, the palette is not applied.
        {"bmp8_p.bmp", Mapping::Mask, kCGFormatBMP},
        {"bmp8_l.bmp", Mapping::Mask, kCGFormatBMP},
        {"bmp24.bmp", Mapping::Color, kCGFormatBMP},
        {"bmp24_w1.bmp", Mapping::Color, kCGFormatBMP},
        // 32-bit BMP: colour and alpha surface, the fourth byte ignored (the
        // reference holds colour only, so the expected alpha is 255).
        {"bmp32.bmp", Mapping::ColorAlpha, kCGFormatBMP},
        {"tga24.tga", Mapping::Color, kCGFormatTGA},
        {"tga32.tga", Mapping::ColorAlpha, kCGFormatTGA},
        {"tga24_rle.tga", Mapping::Color, kCGFormatTGA},
        {"tga32_rle.tga", Mapping::ColorAlpha, kCGFormatTGA},
        // The descriptor says top-left: still filled bottom-up.
        {"tga24_topleft.tga", Mapping::Color, kCGFormatTGA, true},
        {"png_l.png", Mapping::Mask, kCGFormatPNG},
        {"png_p.png", Mapping::Mask, kCGFormatPNG},
        {"png_rgb.png", Mapping::Color, kCGFormatPNG},
        {"png_rgba.png", Mapping::ColorAlpha, kCGFormatPNG},
        {"png_rgb16.png", Mapping::Color, kCGFormatPNG},
        {"png_rgb16_interlaced.png", Mapping::Color, kCGFormatPNG},
        {"png_rgb_interlaced.png", Mapping::Color, kCGFormatPNG},
        {"png_rgba_interlaced.png", Mapping::ColorAlpha, kCGFormatPNG},
        {"png_l_interlaced.png", Mapping::Mask, kCGFormatPNG},
    };
    WithBothFactories([&] {
        for (const PillowCase& c : cases) {
            SCOPED_TRACE(c.file);
            const std::vector<uint8_t> bytes = stdimages::File(c.file);
            ASSERT_FALSE(bytes.empty());
            EXPECT_EQ(decoder_->GetFormat(bytes.data(), int32_t(bytes.size())), c.format);
            fixtures::Image want;
            ASSERT_TRUE(stdimages::Expected(c.file, c.mapping, &want, c.flip));
            ICGSurface* s = Decode(bytes);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(stdimages::SameImage(Pixels(s), want));
            EXPECT_EQ(s->GetOffsetX(), 0);
            EXPECT_EQ(s->GetOffsetY(), 0);
            s->Release();
        }
    });
}

TEST_F(StdImageTest, PngKindsOutsideTheListAreRefused) {
    for (const char* f : {"png_rgba16.png", "png_l16.png", "png_la.png", "png_p4.png", "png_l1.png"}) {
        SCOPED_TRACE(f);
        const std::vector<uint8_t> bytes = stdimages::File(f);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(Decode(bytes), nullptr);
    }
}

// Every shorter prefix of a good file fails, read from a block of exactly its
// size so that ASan sees any read past it. (A TGA loses its footer and is no
// longer recognised; TgaDataCut keeps the footer.)
TEST_F(StdImageTest, TruncatedFilesFail) {
    for (const char* f : {"bmp8_p.bmp", "bmp24.bmp", "bmp24_w1.bmp", "bmp32.bmp", "tga24_rle.tga", "png_l.png",
                          "png_rgb.png", "png_rgba_interlaced.png", "png_rgb16.png"}) {
        SCOPED_TRACE(f);
        const std::vector<uint8_t> bytes = stdimages::File(f);
        ASSERT_FALSE(bytes.empty());
        for (size_t n = 0; n < bytes.size(); ++n) {
            ICGSurface* s = Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
            ASSERT_EQ(s, nullptr) << "prefix of " << n << " bytes";
        }
    }
}

std::vector<uint8_t> Le(int64_t v, int bytes) {
    std::vector<uint8_t> o;
    for (int i = 0; i < bytes; ++i) o.push_back(uint8_t(uint64_t(v) >> (8 * i)));
    return o;
}

void Append(std::vector<uint8_t>* a, const std::vector<uint8_t>& b) { a->insert(a->end(), b.begin(), b.end()); }

// ---- BMP made by hand: header fields the way a test needs them.
struct Bmp {
    int32_t width = 1, height = 1;
    int bits = 24;
    int32_t coloursUsed = 0;
    int paletteEntries = 0;  // written after the headers
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> f = {'B', 'M'};
        Append(&f, Le(0, 4));  // file size: not read
        Append(&f, Le(0, 4));
        Append(&f, Le(0x7777, 4));  // data offset: not read
        Append(&f, Le(40, 4));
        Append(&f, Le(width, 4));
        Append(&f, Le(height, 4));
        Append(&f, Le(1, 2));
        Append(&f, Le(bits, 2));
        Append(&f, Le(3, 4));  // compression: not read
        Append(&f, Le(0, 4));
        Append(&f, Le(0, 8));
        Append(&f, Le(coloursUsed, 4));
        Append(&f, Le(0, 4));
        f.resize(54 + size_t(paletteEntries) * 4, 0x33);
        Append(&f, pixels);
        return f;
    }
};

TEST_F(DecodeTest, BmpPaletteSizesAndRows) {
    // An 8-bit 2x2 mask: rows of 4 bytes, bottom row first.
    const std::vector<uint8_t> rows = {10, 20, 0, 0, 30, 40, 0, 0};
    const struct {
        const char* what;
        int32_t coloursUsed;
        int paletteEntries;
        bool ok;
    } cases[] = {
        {"16 colours: pixels at 54 + 64", 16, 16, true},
        {"0 means 256: pixels at 54 + 1024", 0, 256, true},
        {"256 colours", 256, 256, true},
        {"1 colour", 1, 1, true},
        {"257 colours refused", 257, 257, false},
        {"negative count refused", -1, 0, false},
        {"palette past the end refused", 200, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bmp b;
        b.width = 2;
        b.height = 2;
        b.bits = 8;
        b.coloursUsed = c.coloursUsed;
        b.paletteEntries = c.paletteEntries;
        b.pixels = c.ok ? rows : std::vector<uint8_t>();
        ICGSurface* s = Decode(b.Bytes());
        if (!c.ok) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->HasPixel());
        EXPECT_TRUE(s->HasAMap());
        const fixtures::Image got = Pixels(s);
        const uint8_t want[] = {255, 255, 255, 30, 255, 255, 255, 40, 255, 255, 255, 10, 255, 255, 255, 20};
        EXPECT_EQ(got.bgra, std::vector<uint8_t>(want, want + 16));
        s->Release();
    }
}

TEST_F(DecodeTest, BmpBadHeadersAreRefused) {
    const auto make = [](int32_t w, int32_t h, int bits, size_t pixelBytes) {
        Bmp b;
        b.width = w;
        b.height = h;
        b.bits = bits;
        b.pixels.assign(pixelBytes, 7);
        return b.Bytes();
    };
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
    } cases[] = {
        {"24-bit 1x2, rows of 4 bytes", make(1, 2, 24, 8), true},
        {"last row's padding missing", make(1, 2, 24, 7), false},
        {"32-bit 2x1", make(2, 1, 32, 8), true},
        {"16 bits", make(2, 1, 16, 8), false},
        {"1 bit", make(8, 1, 1, 4), false},
        {"negative height (top-down)", make(1, -2, 24, 8), false},
        {"zero width", make(0, 2, 24, 8), false},
        {"huge size from a small file", make(0x7FFFFFFF, 0x7FFFFFFF, 24, 8), false},
        {"53 bytes", [&] { auto f = make(1, 1, 24, 4); f.resize(53); return f; }(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ICGSurface* s = Decode(c.file);
        EXPECT_EQ(s != nullptr, c.ok);
        if (s) s->Release();
    }
}

// ---- TGA made by hand: 18-byte header, the given data, a 2.0 footer.
std::vector<uint8_t> Tga(int type, int w, int h, int bits, const std::vector<uint8_t>& data, int idLength = 0,
                         int descriptor = 0) {
    std::vector<uint8_t> f = {uint8_t(idLength), 0, uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Append(&f, Le(w, 2));
    Append(&f, Le(h, 2));
    f.push_back(uint8_t(bits));
    f.push_back(uint8_t(descriptor));
    Append(&f, data);
    Append(&f, Le(0, 8));
    const char sig[] = "TRUEVISION-XFILE.";
    f.insert(f.end(), sig, sig + sizeof sig);
    return f;
}

// Pixels of a 24-bit TGA given as one letter each (its blue value); '.' marks
// a pixel left as the surface was made.
std::string Letters(const fixtures::Image& img) {
    std::string s;
    for (int y = 0; y < img.height; ++y) {
        if (y) s += '/';
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.At(x, y);
            s += p[3] == 0 ? '.' : char(p[0]);
        }
    }
    return s;
}

TEST_F(DecodeTest, TgaPackets) {
    const auto px = [](char c) { return std::vector<uint8_t>{uint8_t(c), 0x11, 0x22}; };
    const auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> o;
        for (const auto& p : parts) Append(&o, p);
        return o;
    };
    const struct {
        const char* what;
        int w, h;
        std::vector<uint8_t> data;
        std::string want;  // top row first; empty: refused (the image is wide enough
                           // that the footer's bytes, read as packets, do not fill it)
    } cases[] = {
        {"run 0x82: three equal pixels", 3, 1, cat({{0x82}, px('a')}), "aaa"},
        {"raw 0x01: two pixels", 2, 1, cat({{0x01}, px('a'), px('b')}), "ab"},
        {"bottom row first", 2, 2, cat({{0x81}, px('a'), {0x01}, px('b'), px('c')}), "bc/aa"},
        // A run crossing the row end goes on in the next row.
        {"run across rows", 2, 2, cat({{0x82}, px('a'), {0x00}, px('b')}), "ab/aa"},
        {"raw across rows", 3, 2, cat({{0x03}, px('a'), px('b'), px('c'), px('d'), {0x81}, px('e')}), "dee/abc"},
        // The part of a packet beyond the image is dropped, whatever follows.
        {"run past the image", 2, 1, cat({{0xFF}, px('a')}), "aa"},
        {"raw past the image", 1, 1, cat({{0x02}, px('a'), px('b')}), "a"},
        {"packets run out", 100, 1, cat({{0x81}, px('a')}), ""},
        {"raw packet short of pixels", 100, 1, cat({{0x02}, px('a'), px('b')}), ""},
        {"run pixel cut", 100, 1, {0x81, 'a', 0x11}, ""},
        {"no packets", 100, 1, {}, ""},
        {"two runs of 128", 256, 1, cat({{0xFF}, px('a'), {0xFF}, px('b')}),
         std::string(128, 'a') + std::string(128, 'b')},
    };
    WithBothFactories([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<uint8_t> file = Tga(10, c.w, c.h, 24, c.data);
            ICGSurface* s = Decode(file);
            if (c.want.empty()) {
                EXPECT_EQ(s, nullptr);
                continue;
            }
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->HasPixel());
            EXPECT_FALSE(s->HasAMap());
            EXPECT_EQ(Letters(Pixels(s)), c.want);
            s->Release();
        }
    });
}

TEST_F(DecodeTest, TgaHeaderFields) {
    const std::vector<uint8_t> two = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> two32 = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
    } cases[] = {
        {"type 2, 24 bits", Tga(2, 2, 1, 24, two), true},
        {"type 2, 32 bits", Tga(2, 2, 1, 32, two32), true},
        // The identification field is not skipped: data is read from 18.
        {"identification length ignored", Tga(2, 2, 1, 24, two, 5), true},
        {"top-left origin ignored", Tga(2, 2, 1, 24, two, 0, 0x20), true},
        {"type 1", Tga(1, 2, 1, 24, two), false},
        {"type 3", Tga(3, 2, 1, 24, two), false},
        {"16 bits", Tga(2, 3, 1, 16, two), false},
        {"width 0", Tga(2, 0, 1, 24, two), false},
        {"height 0", Tga(2, 2, 0, 24, two), false},
        {"beyond the size cap", Tga(10, 65535, 65535, 24, {0xFF, 1, 2, 3}), false},
        {"more pixels than the packets could give", Tga(10, 2000, 100, 24, {0xFF, 1, 2, 3}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ICGSurface* s = Decode(c.file);
        EXPECT_EQ(s != nullptr, c.ok);
        if (s) {
            const fixtures::Image got = Pixels(s);
            EXPECT_EQ(got.At(0, 0)[0], 1);
            EXPECT_EQ(got.At(1, 0)[2], c.file[16] == 32 ? 7 : 6);
            EXPECT_EQ(got.At(1, 0)[3], c.file[16] == 32 ? 8 : 255);
            s->Release();
        }
    }
}

// Pixel data cut short with the footer kept (so the file is still a TGA):
// no read outside the data; raw data shorter than the image by more than the
// footer's 26 bytes is refused.
TEST_F(DecodeTest, TgaDataCut) {
    for (const char* f : {"tga24.tga", "tga32.tga", "tga24_rle.tga", "tga32_rle.tga"}) {
        SCOPED_TRACE(f);
        const std::vector<uint8_t> bytes = stdimages::File(f);
        ASSERT_GT(bytes.size(), 18u + 26u);
        const std::vector<uint8_t> footer(bytes.end() - 26, bytes.end());
        const size_t data = bytes.size() - 26 - 18;
        for (size_t cut = 1; cut <= data; ++cut) {
            std::vector<uint8_t> file(bytes.begin(), bytes.end() - 26 - cut);
            Append(&file, footer);
            ICGSurface* s = Decode(file);
            if (bytes[2] == 2 && cut > 26) {
                ASSERT_EQ(s, nullptr) << cut;
            }
            if (s) s->Release();
        }
    }
}

}  // namespace
