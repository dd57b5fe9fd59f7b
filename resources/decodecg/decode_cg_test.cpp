/*
 * Checks how the decoder recognises image data from its first or last bytes, and what it returns
 * when it can or cannot decode. Small builders assemble byte strings at the edge of each
 * signature, and the detection table runs them through both the decoder object and the free
 * function. The other tests cover refused input, lookups in the format table, the reference count
 * of a returned image and a decoder that outlives its component. All of them rely on the fixture
 * having started the surface factory and the decoder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/decode_test_support.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }
// The XFILE text with its dot is 17 characters, so the NUL brings it to 18 bytes. The TARGA text
// has no dot and comes to 17, which is why the case with one NUL expects -1 and the accepted one
// adds two zero bytes by hand.
std::vector<uint8_t> Footer(const std::string& sig) {
    std::vector<uint8_t> f = Text(sig);
    f.push_back(0);
    return f;
}
// The signature ends with the NUL at index 10, so a size of 10 cuts that NUL off and 11 is the
// shortest complete one. Larger sizes are padded with zeros.
std::vector<uint8_t> Jfif(size_t size) {
    std::vector<uint8_t> j = Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0});
    j.resize(size, 0);
    return j;
}
std::vector<uint8_t> Png(size_t size) {
    std::vector<uint8_t> p = Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    p.resize(size, 0);
    return p;
}

struct FormatCase {
    const char* what;
    std::vector<uint8_t> data;
    int code;
};

TEST_F(DecodeTest, FormatDetectionTable) {
    const FormatCase cases[] = {
        {"empty", {}, -1},
        {"PM only, 2 bytes", Text("PM"), -1},
        {"PM, 3 bytes", Text("PMx"), kCGFormatPMS},
        {"BM, 3 bytes", Text("BMx"), kCGFormatBMP},
        {"BM shorter than a BMP header", Cat(Text("BM"), Zeros(20)), kCGFormatBMP},
        {"QNT", Text("QNT"), kCGFormatQNT},
        {"QN", Text("QN"), -1},
        {"QNX", Text("QNX"), -1},
        {"ROU", Text("ROU"), kCGFormatROU},
        {"ZJP", Text("ZJP"), kCGFormatZJP},
        {"lower case qnt", Text("qnt"), -1},
        {"JFIF of 10 bytes", Jfif(10), -1},
        {"JFIF of 11 bytes", Jfif(11), kCGFormatJPEG},
        {"JFIF without NUL", [] { auto j = Jfif(20); j[10] = 'X'; return j; }(), -1},
        {"JPEG with Exif first", [] { auto j = Jfif(20); j[3] = 0xE1; return j; }(), -1},
        {"JPEG with another tag", [] { auto j = Jfif(20); j[6] = 'E'; return j; }(), -1},
        {"PNG signature of 8 bytes", Png(8), -1},
        {"PNG signature of 9 bytes", Png(9), kCGFormatPNG},
        {"PNG signature damaged", [] { auto p = Png(20); p[4] = 0x0A; return p; }(), -1},
        {"TGA footer XFILE alone", Footer("TRUEVISION-XFILE."), kCGFormatTGA},
        {"TARGA text with one NUL only", Cat(Zeros(40), Footer("TRUEVISION-TARGA")), -1},
        {"TGA footer without final NUL", Cat(Zeros(10), Text("TRUEVISION-XFILE.x")), -1},
        {"TGA footer one byte short", Text("RUEVISION-XFILE.") , -1},
        {"TGA footer with text after NUL",
         Cat(Zeros(4), Cat(Text("TRUEVISION-TARGA"), Bytes({0, 0}))), kCGFormatTGA},
        {"TGA footer misspelt", Cat(Zeros(4), Footer("TRUEVISION-TARGB.")), -1},
        {"QNT wins over a TGA footer", Cat(Text("QNT"), Cat(Zeros(10), Footer("TRUEVISION-XFILE."))), kCGFormatQNT},
        {"PM wins over a TGA footer", Cat(Text("PM"), Cat(Zeros(10), Footer("TRUEVISION-XFILE."))), kCGFormatPMS},
        {"PM wins over a JFIF-looking rest", Cat(Text("PM"), Jfif(20)), kCGFormatPMS},
        {"nothing", Zeros(64), -1},
    };
    // Both entry points must agree on every case. The empty case goes to the decoder as a null
    // pointer with size 0.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(decoder_->GetFormat(c.data.empty() ? nullptr : c.data.data(), int32_t(c.data.size())), c.code)
            << c.what;
        EXPECT_EQ(decodecg::DetectFormat(c.data.data(), int64_t(c.data.size())), c.code) << c.what;
    }
    // A null pointer must be refused on its own account, even when the size claims there is data.
    EXPECT_EQ(decoder_->GetFormat(nullptr, 100), -1);
}

TEST_F(DecodeTest, DecodeRefusesNothingToDecode) {
    const std::vector<uint8_t> pm = Text("PM");
    EXPECT_EQ(decoder_->Decode(nullptr, 10), nullptr);
    EXPECT_EQ(decoder_->Decode(pm.data(), 0), nullptr);
    EXPECT_EQ(decoder_->Decode(pm.data(), -5), nullptr);
    EXPECT_EQ(Decode(pm), nullptr);
    EXPECT_EQ(Decode(Zeros(64)), nullptr);
    EXPECT_EQ(Decode(Cat(Text("BM"), Zeros(20))), nullptr);  // recognised, the reader fails
}

TEST_F(DecodeTest, TableNamesEveryCodeOnce) {
    size_t n = 0;
    const decodecg::FormatEntry* t = decodecg::FormatTable(&n);
    ASSERT_EQ(n, 8u);
    // Comparing each row's address with the table's bounds shows that the lookup returns a row of
    // the table itself and not a copy.
    for (int code = 0; code < 8; ++code) {
        const decodecg::FormatEntry* e = decodecg::FindFormat(code);
        ASSERT_NE(e, nullptr) << code;
        EXPECT_GE(e, t);
        EXPECT_LT(e, t + n);
    }
    // -1 is also what detection returns for unknown data, so looking up a failed detection gives
    // null.
    EXPECT_EQ(decodecg::FindFormat(-1), nullptr);
    EXPECT_EQ(decodecg::FindFormat(8), nullptr);
}

TEST_F(DecodeTest, ImageCountingAndForwarding) {
    fixtures::Image img = fixtures::RandomImage(5, 3, 7);
    ICGSurface* s = Decode(fixtures::WriteROU(img));
    ASSERT_NE(s, nullptr);
    ISurface* inner = static_cast<decodecg::CCGSurface*>(s)->GetSurface();
    EXPECT_EQ(s->GetPitch(), inner->GetPitch());
    // Five pixels of 4 bytes make 20, and the row is padded to 32.
    EXPECT_EQ(s->GetPitch(), 32);
    EXPECT_EQ(s->GetPixelAddress(2, 1), inner->GetPixelAddress(2, 1));
    EXPECT_EQ(s->GetBitsPerPixel(), 32);
    EXPECT_EQ(s->GetAMapAddress(0, 0), nullptr);
    EXPECT_EQ(s->Reserved(5), 0);
    EXPECT_EQ(s->GetOffsetX(), 0);
    EXPECT_EQ(s->GetOffsetY(), 0);
    EXPECT_EQ(s->AddRef(), 2);
    EXPECT_EQ(s->Release(), 1);
    EXPECT_EQ(s->Release(), 0);  // frees the image and its unshared surface (ASan checks)
}

TEST_F(DecodeTest, DecoderLifecycle) {
    // GetDecoder adds no reference: the component holds the first one, so this AddRef makes two.
    // DestroyComponent gives up the component's, and the last Release below then returns 0.
    IDecodeCG2* d = decodecg::GetDecoder();
    EXPECT_EQ(d->AddRef(), 2);
    decodecg::DestroyComponent();  // a holder keeps it, and it still decodes
    EXPECT_EQ(decodecg::GetDecoder(), nullptr);
    fixtures::Image img = fixtures::RandomImage(2, 2, 3);
    std::vector<uint8_t> rou = fixtures::WriteROU(img);
    ICGSurface* s = d->Decode(rou.data(), int32_t(rou.size()));
    ASSERT_NE(s, nullptr);
    s->Release();
    // From here on the fixture's decoder_ points at a freed object, so the rest of the test
    // fetches the decoder anew.
    EXPECT_EQ(d->Release(), 0);
    // A decoder without a surface factory decodes nothing.
    surfacefactory::DestroyComponent();
    // Creating the decoder succeeds without a surface factory; it is Decode that then returns
    // null.
    ASSERT_TRUE(decodecg::CreateComponent());
    EXPECT_EQ(decodecg::GetDecoder()->Decode(rou.data(), int32_t(rou.size())), nullptr);
}

}  // namespace
