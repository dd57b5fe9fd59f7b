/*
 * Runs the codec on generated pictures and compares the results by signal-to-noise ratio, since
 * JPEG loses detail and exact pixels cannot be expected. The writer's output is checked at the
 * byte level, read back by the codec itself and then by the external djpeg program, which must be
 * on the PATH. Files made directly with libjpeg cover the colour spaces and the progressive form
 * that the writer does not produce, and they also serve as the source for truncated data.
 */
#include "platform/jpegcodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>

namespace platform {
namespace {

// A smooth picture (what a screenshot mostly is), BGR, rows of `stride` bytes.
std::vector<uint8_t> Picture(int w, int h, size_t stride) {
    // The bytes past w * 3 in each row keep 0xEE, so an encoder that read the padding as pixels
    // would spoil the comparison.
    std::vector<uint8_t> px(stride * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[y * stride + x * 3];
            // All three formulas stay within a byte: blue runs from 40 to below 210, green from
            // 200 down to above 50, and red between 28 and 228. No wrap-around puts a hard edge
            // into the picture.
            p[0] = uint8_t(40 + 170 * x / w);
            p[1] = uint8_t(200 - 150 * y / h);
            p[2] = uint8_t(128 + 100 * std::sin((x + y) / 9.0));
        }
    return px;
}

// Peak signal-to-noise ratio in decibels over the pixel bytes, with the padding of both images
// left out. A mean squared error of 1 gives about 48 dB; the 35 dB asked for below allows about
// 20.6, or some 4.5 levels per channel. Equal images return 99 in place of a division by zero.
double Psnr(const uint8_t* a, size_t strideA, const uint8_t* b, size_t strideB, int w, int h) {
    double se = 0;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * 3; ++i) {
            const double d = double(a[y * strideA + i]) - b[y * strideB + i];
            se += d * d;
        }
    const double mse = se / (double(w) * h * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
        char t[] = "/tmp/jpegcodec_test_XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sampling factors of a frame header: one byte (h << 4 | v) per component.
std::vector<int> SamplingOf(const std::vector<uint8_t>& jpg, int* sofMarker) {
    // Starts behind the two-byte start marker and steps from segment to segment. The big-endian
    // length counts its own two bytes but not the marker, hence the step of 2 + len: a first
    // segment of length 16 at offset 2 leads to offset 20.
    for (size_t i = 2; i + 4 <= jpg.size();) {
        if (jpg[i] != 0xFF) return {};
        const int marker = jpg[i + 1];
        const size_t len = size_t(jpg[i + 2]) << 8 | jpg[i + 3];
        if (marker >= 0xC0 && marker <= 0xC2 && i + 2 + len <= jpg.size()) {
            *sofMarker = marker;
            std::vector<int> s;
            // The component count is at i + 9. Three bytes per component follow, with the
            // identifier first and the sampling byte second, so the first sampling byte is at i +
            // 11.
            for (int c = 0; c < jpg[i + 9]; ++c) s.push_back(jpg[i + 11 + c * 3]);
            return s;
        }
        i += 2 + len;
    }
    return {};
}

// A JPEG made straight with libjpeg, for colour spaces the codec must refuse or accept.
std::vector<uint8_t> MakeWithLibjpeg(int w, int h, int components, J_COLOR_SPACE cs, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // With a null buffer libjpeg allocates one itself, and buf and len are final only after
    // jpeg_finish_compress. The caller has to free it.
    unsigned char* buf = nullptr;
    unsigned long len = 0;
    jpeg_mem_dest(&c, &buf, &len);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = cs;
    jpeg_set_defaults(&c);
    // The scan script depends on the colour space that jpeg_set_defaults chose, so it comes after
    // that call and before compression starts.
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * components);
    while (c.next_scanline < c.image_height) {
        // A repeatable pattern that wraps at 256; its content does not matter to the tests, which
        // look only at results and sizes.
        for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 7 + c.next_scanline * 3);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(buf, buf + len);
    std::free(buf);
    return out;
}

TEST(JpegCodec, WriterOutputIsBaselineJfif422AndReadsBack) {
    const int w = 67, h = 45;
    const size_t stride = w * 3 + 5;  // padded source rows
    const std::vector<uint8_t> src = Picture(w, h, stride);
    std::vector<uint8_t> jpg;
    ASSERT_TRUE(EncodeJpegBGR(src.data(), w, h, stride, kJpegWriteQuality, &jpg));
    // Start marker, APP0 marker, a length of 16 and the zero-terminated JFIF tag.
    const uint8_t jfif[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
    ASSERT_GT(jpg.size(), sizeof jfif);
    EXPECT_TRUE(std::equal(jfif, jfif + sizeof jfif, jpg.begin()));
    int sof = 0;
    // 0x21 is two samples across and one down for luma, against 0x11 for both chroma components:
    // colour halved horizontally only. The frame marker 0xC0 stands for baseline.
    EXPECT_EQ(SamplingOf(jpg, &sof), (std::vector<int>{0x21, 0x11, 0x11}));
    EXPECT_EQ(sof, 0xC0);

    int rw = 0, rh = 0;
    ASSERT_TRUE(ReadJpegSize(jpg.data(), jpg.size(), &rw, &rh));
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    // Rounds 201 up to 208, which leaves 7 padding bytes per row. The source stride is 206, so
    // mixing up the two strides would show in the comparison.
    const size_t outStride = (w * 3 + 15) & ~15;
    std::vector<uint8_t> back(outStride * h, 0xAB);
    ASSERT_TRUE(DecodeJpegBGR(jpg.data(), jpg.size(), w, h, back.data(), outStride));
    const double psnr = Psnr(src.data(), stride, back.data(), outStride, w, h);
    EXPECT_GT(psnr, 35.0);
    RecordProperty("psnr_db", std::to_string(psnr));
    for (int y = 0; y < h; ++y)
        for (size_t i = size_t(w) * 3; i < outStride; ++i) ASSERT_EQ(back[y * outStride + i], 0xAB) << "padding written";

    // Read back by an independent program too (PPM is RGB).
    TempDir dir;
    const std::string file = dir.path + "/shot.jpg", ppm = dir.path + "/shot.ppm";
    ASSERT_TRUE(WriteJpegFile(file, src.data(), w, h, stride));
    // The file must hold exactly the bytes encoded in memory above; the same input and quality
    // give the same output.
    EXPECT_EQ(ReadAll(file), jpg);
    ASSERT_EQ(std::system(("djpeg -ppm -outfile '" + ppm + "' '" + file + "'").c_str()), 0);
    const std::vector<uint8_t> p = ReadAll(ppm);
    const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ASSERT_EQ(p.size(), head.size() + size_t(w) * h * 3);
    ASSERT_EQ(std::string(p.begin(), p.begin() + head.size()), head);
    std::vector<uint8_t> bgr(p.begin() + head.size(), p.end());
    // djpeg writes red first, so red and blue change places before the comparison.
    for (size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    EXPECT_GT(Psnr(src.data(), stride, bgr.data(), size_t(w) * 3, w, h), 35.0);
}

TEST(JpegCodec, WriterRefusesBadArguments) {
    const std::vector<uint8_t> src = Picture(4, 4, 12);
    std::vector<uint8_t> out;
    EXPECT_FALSE(EncodeJpegBGR(nullptr, 4, 4, 12, 90, &out));
    EXPECT_FALSE(EncodeJpegBGR(src.data(), 0, 4, 12, 90, &out));
    // Four pixels need 12 bytes, one more than this stride.
    EXPECT_FALSE(EncodeJpegBGR(src.data(), 4, 4, 11, 90, &out));
    EXPECT_FALSE(EncodeJpegBGR(src.data(), 4, 4, 12, 0, &out));
    // The stride fits the width here, so the size limit alone refuses the call. It does so before
    // reading a row, which matters because src holds only 48 bytes.
    EXPECT_FALSE(EncodeJpegBGR(src.data(), 70000, 1, 210000, 90, &out));
    EXPECT_FALSE(WriteJpegFile("C:\\shot.jpg", src.data(), 4, 4, 12));
}

TEST(JpegCodec, ColourSpaces) {
    const struct {
        const char* what;
        std::vector<uint8_t> jpg;
        bool decodes;
    } cases[] = {
        {"baseline", MakeWithLibjpeg(19, 7, 3, JCS_RGB, false), true},
        {"progressive", MakeWithLibjpeg(19, 7, 3, JCS_RGB, true), true},
        {"greyscale", MakeWithLibjpeg(19, 7, 1, JCS_GRAYSCALE, false), true},
        {"CMYK", MakeWithLibjpeg(19, 7, 4, JCS_CMYK, false), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        EXPECT_EQ(ReadJpegSize(c.jpg.data(), c.jpg.size(), &w, &h), c.decodes);
        std::vector<uint8_t> rows(64 * 7);
        // A stride of 64 covers the 57 bytes that 19 pixels need. The call is made for the refused
        // file as well, so both entry points must agree on what decodes.
        EXPECT_EQ(DecodeJpegBGR(c.jpg.data(), c.jpg.size(), 19, 7, rows.data(), 64), c.decodes);
        if (c.decodes) {
            // Checks both sizes at once: 19 * 100 + 7.
            EXPECT_EQ(w * 100 + h, 1907);
        }
    }
}

TEST(JpegCodec, BadDataFailsWithoutLeavingTheProcess) {
    const std::vector<uint8_t> jpg = MakeWithLibjpeg(33, 17, 3, JCS_RGB, false);
    const std::vector<uint8_t> prog = MakeWithLibjpeg(33, 17, 3, JCS_RGB, true);
    // Room for 17 rows of 100 bytes, where 33 pixels need 99. In the first three calls a wrong
    // width, a wrong height and a stride of 98 must each be refused before any row is written.
    std::vector<uint8_t> rows(100 * 17);
    // Wrong size asked for, rows too short.
    EXPECT_FALSE(DecodeJpegBGR(jpg.data(), jpg.size(), 34, 17, rows.data(), 102));
    EXPECT_FALSE(DecodeJpegBGR(jpg.data(), jpg.size(), 33, 16, rows.data(), 100));
    EXPECT_FALSE(DecodeJpegBGR(jpg.data(), jpg.size(), 33, 17, rows.data(), 98));
    int w, h;
    EXPECT_FALSE(ReadJpegSize(nullptr, 10, &w, &h));
    EXPECT_FALSE(ReadJpegSize(jpg.data(), 0, &w, &h));
    const std::vector<uint8_t> junk(300, 0x5A);
    EXPECT_FALSE(ReadJpegSize(junk.data(), junk.size(), &w, &h));
    // Every shorter prefix fails, in the header and in the image data alike;
    // each prefix sits in a block of its own, so ASan sees a read past it.
    for (const std::vector<uint8_t>* file : {&jpg, &prog}) {
        // The longest prefix lacks just the last byte, so even a cut inside the end marker has to
        // fail.
        for (size_t n = 0; n < file->size(); ++n) {
            std::vector<uint8_t> cut(file->begin(), file->begin() + n);
            ASSERT_FALSE(DecodeJpegBGR(cut.data(), cut.size(), 33, 17, rows.data(), 100)) << n;
        }
    }
    // The whole files decode with the same arguments, which shows that the failures above came
    // from the cut and not from the size or stride.
    ASSERT_TRUE(DecodeJpegBGR(jpg.data(), jpg.size(), 33, 17, rows.data(), 100));
    ASSERT_TRUE(DecodeJpegBGR(prog.data(), prog.size(), 33, 17, rows.data(), 100));
}

}  // namespace
}  // namespace platform
