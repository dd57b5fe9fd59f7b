/*
 * Drives the zlib objects through the interfaces that CreateInterface returns, with plain zlib and
 * Python as outside referees. Inputs supplies the sizes and contents, and kLevels pairs compressor
 * identifiers with the level each should carry. Compress hands back a block that the test owns,
 * and blocks, compressors and the decompressor are let go by Release, since no smart pointer holds
 * them here. The tests share no objects, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/lomba/lomba.h"
#include "tests/support/test_env.h"

namespace {

struct Level {
    InterfaceID id;
    int level;
};
// -1 is Z_DEFAULT_COMPRESSION, which the compressor stores as it is, so Level() answers -1 and not
// the level zlib picks for it.
const Level kLevels[] = {
    {IID_CompressorDefault, -1}, {IID_CompressorLevel1, 1}, {IID_CompressorLevel9, 9}, {IID_CompressorLevel0, 0}};

// The downcast is unchecked, so the identifier must be one of the four in kLevels. The caller
// takes over the object's single count.
ICompressor* NewCompressor(const InterfaceID& id) { return static_cast<ICompressor*>(lomba::CreateInterface(id)); }
IDecompressor* NewDecompressor() { return static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor)); }

std::vector<uint8_t> Bytes(IMemory* m) {
    return std::vector<uint8_t>(m->GetBuffer(), m->GetBuffer() + m->GetSize());
}

// The fixed seed makes the random block the same on every run. Random bytes hardly compress, which
// tests the room Compress allows for growth, while the repeated sentence shrinks greatly.
std::vector<std::vector<uint8_t>> Inputs() {
    std::vector<std::vector<uint8_t>> v;
    v.push_back({});
    v.push_back({0x5A});
    std::mt19937 rng(7);
    std::vector<uint8_t> random(65536);
    for (auto& b : random) b = uint8_t(rng());
    v.push_back(random);
    std::vector<uint8_t> text;
    while (text.size() < (1u << 20)) {
        const char* s = "the quick brown fox jumps over the lazy dog ";
        // 44 is the sentence with its last space but without the terminating zero; 23832 copies
        // give 1048608 bytes, the first size past the limit.
        text.insert(text.end(), s, s + 44);
    }
    v.push_back(text);
    return v;
}

}  // namespace

TEST(Lomba, IdentifiersMakeDistinctObjects) {
    for (const auto& l : kLevels) {
        IInterface* a = lomba::CreateInterface(l.id);
        IInterface* b = lomba::CreateInterface(l.id);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a, b);
        EXPECT_EQ(static_cast<lomba::CZlibCompressor*>(a)->Level(), l.level);
        // The object starts at 1, so AddRef answers 2, and the second Release answers 0 after
        // deleting it; a must not be touched after that.
        EXPECT_EQ(a->AddRef(), 2);
        EXPECT_EQ(a->Release(), 1);
        EXPECT_EQ(a->Release(), 0);
        b->Release();
    }
    EXPECT_EQ(lomba::CreateInterface(MakeID("{EDC55CD4-613C-43B9-A515-EC5472F5690D}")), nullptr);
}

TEST(Lomba, EveryLevelRoundTrips) {
    auto inputs = Inputs();
    IDecompressor* d = NewDecompressor();
    for (const auto& l : kLevels) {
        ICompressor* c = NewCompressor(l.id);
        for (const auto& in : inputs) {
            SCOPED_TRACE(testing::Message() << "level " << l.level << " size " << in.size());
            IMemory* z = c->Compress(in.data(), int32_t(in.size()));
            ASSERT_NE(z, nullptr);
            ASSERT_GT(z->GetSize(), 0);
            // The block holds exactly one stream: zlib itself agrees on the length.
            std::vector<uint8_t> check(in.size() + 1);
            // The extra byte keeps the buffer non-empty for the empty input, and leaves room for a
            // stream that inflates to more than it should.
            uLongf n = uLongf(check.size());
            uLong srcLen = uLong(z->GetSize());
            ASSERT_EQ(uncompress2(check.data(), &n, z->GetBuffer(), &srcLen), Z_OK);
            // uncompress2 writes back how many source bytes it used, so a block with stray bytes
            // after the stream would fail here.
            EXPECT_EQ(srcLen, uLong(z->GetSize()));
            EXPECT_EQ(n, in.size());

            std::vector<uint8_t> out(in.size());
            // For the empty input out.data() may be null with length 0, which InflateUpTo covers
            // with its spare byte.
            EXPECT_TRUE(d->Decompress(out.data(), int32_t(out.size()), z->GetBuffer(), z->GetSize()));
            EXPECT_EQ(out, in);
            if (!in.empty()) {
                // For the one-byte input this buffer has size 0, so a stream with content is also
                // tried with no room at all.
                std::vector<uint8_t> shorter(in.size() - 1);
                EXPECT_FALSE(d->Decompress(shorter.data(), int32_t(shorter.size()), z->GetBuffer(), z->GetSize()));
                // A stream cut short fails as well.
                EXPECT_FALSE(d->Decompress(out.data(), int32_t(out.size()), z->GetBuffer(), z->GetSize() - 1));
            }
            z->Release();
        }
        c->Release();
    }
    d->Release();
}

TEST(Lomba, LargerDestinationSucceedsAndKeepsTheTail) {
    ICompressor* c = NewCompressor(IID_CompressorLevel9);
    const uint8_t in[] = {1, 2, 3, 4, 5};
    IMemory* z = c->Compress(in, 5);
    ASSERT_NE(z, nullptr);
    // 0xEE does not occur in the input, so any write past the five inflated bytes would show in
    // the tail.
    std::vector<uint8_t> out(13, 0xEE);
    IDecompressor* d = NewDecompressor();
    EXPECT_TRUE(d->Decompress(out.data(), 13, z->GetBuffer(), z->GetSize()));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5), std::vector<uint8_t>(in, in + 5));
    for (size_t i = 5; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
    // Corrupt data and negative lengths fail.
    std::vector<uint8_t> bad = Bytes(z);
    // The last byte belongs to the Adler-32 trailer: the data still inflates, and only the
    // checksum comparison fails.
    bad[bad.size() - 1] ^= 0x55;
    EXPECT_FALSE(d->Decompress(out.data(), 13, bad.data(), int32_t(bad.size())));
    EXPECT_FALSE(d->Decompress(out.data(), -1, z->GetBuffer(), z->GetSize()));
    EXPECT_FALSE(d->Decompress(out.data(), 13, z->GetBuffer(), -1));
    z->Release();
    d->Release();
    c->Release();
}

TEST(Lomba, CompressEdgeCases) {
    ICompressor* c = NewCompressor(IID_CompressorDefault);
    // A null source is accepted when the length is 0. The result is still a full stream, with
    // header, empty final block and checksum, so it is small but not empty.
    IMemory* z = c->Compress(nullptr, 0);
    ASSERT_NE(z, nullptr);
    EXPECT_GT(z->GetSize(), 0);
    EXPECT_LT(z->GetSize(), 16);
    uint8_t one = 0;
    IDecompressor* d = NewDecompressor();
    EXPECT_TRUE(d->Decompress(&one, 0, z->GetBuffer(), z->GetSize()));
    // The block's own rules: 0 refused and the block unchanged, Free empties it.
    int32_t size = z->GetSize();
    EXPECT_FALSE(z->Alloc(0));
    EXPECT_FALSE(z->Resize(-3));
    EXPECT_EQ(z->GetSize(), size);
    EXPECT_TRUE(z->Resize(size + 4));
    // The last of the four bytes gained by growing must read as zero.
    EXPECT_EQ(z->GetBuffer()[size + 3], 0);
    z->Free();
    EXPECT_EQ(z->GetBuffer(), nullptr);
    EXPECT_EQ(z->GetSize(), 0);
    // Free drops only the bytes; the block object lives on and still needs its final Release.
    EXPECT_EQ(z->AddRef(), 2);
    EXPECT_EQ(z->Release(), 1);
    EXPECT_EQ(z->Release(), 0);
    // 2 x length + 1024 at or below 0, and any negative length.
    EXPECT_EQ(c->Compress(&one, -512), nullptr);
    EXPECT_EQ(c->Compress(&one, -600), nullptr);
    // For -1 the capacity would be 1022, which the capacity test accepts, so it is the check on
    // negative lengths that refuses it.
    EXPECT_EQ(c->Compress(&one, -1), nullptr);
    d->Release();
    c->Release();
}

// Python's zlib reads what we write and writes what we read.
TEST(Lomba, InteroperatesWithPythonZlib) {
    // The environment variable wins over the system Python; with neither, the test is skipped and
    // not failed.
    std::string py = std::getenv("MOORVALE_PYTHON") ? std::getenv("MOORVALE_PYTHON") : "";
    if (py.empty() && std::system("test -x /usr/bin/python3") == 0) py = "/usr/bin/python3";
    if (py.empty()) GTEST_SKIP() << "no Python";
    std::string dir = testing::TempDir();
    std::string a = dir + "/lomba_a.bin", b = dir + "/lomba_b.bin", r = dir + "/lomba_r.bin";
    std::vector<uint8_t> in;
    for (int i = 0; i < 5000; ++i) in.push_back(uint8_t(i * i % 251));
    ICompressor* c = NewCompressor(IID_CompressorLevel1);
    IMemory* z = c->Compress(in.data(), int32_t(in.size()));
    ASSERT_NE(z, nullptr);
    {
        // The inner scope closes both files, and so flushes them, before Python opens them.
        std::ofstream f(a, std::ios::binary);
        f.write(reinterpret_cast<const char*>(z->GetBuffer()), z->GetSize());
        std::ofstream g(b, std::ios::binary);
        g.write(reinterpret_cast<const char*>(in.data()), std::streamsize(in.size()));
    }
    // Python inflates the first file, compares it with the plain bytes in the second and writes
    // its own level 9 stream to the third. A failed assert ends Python with a non-zero status,
    // which the check on system catches.
    std::string cmd = py + " -c \"import zlib,sys; d=zlib.decompress(open(sys.argv[1],'rb').read());"
                      " assert d==open(sys.argv[2],'rb').read(); open(sys.argv[3],'wb').write(zlib.compress(d,9))\" " +
                      a + " " + b + " " + r;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(r, std::ios::binary);
    std::vector<uint8_t> pz((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> out(in.size());
    IDecompressor* d = NewDecompressor();
    EXPECT_TRUE(d->Decompress(out.data(), int32_t(out.size()), pz.data(), int32_t(pz.size())));
    EXPECT_EQ(out, in);
    d->Release();
    z->Release();
    c->Release();
}
