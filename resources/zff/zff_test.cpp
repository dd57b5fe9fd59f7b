/*
 * Checks the movie decoder against files built by the WriteZFF fixture: round trips, the extent of
 * the scrambling, rejected headers, reference counts and archive names. Movie supplies predictable
 * bytes, Decoder keeps one decoder for a test and releases it, and Contents copies a block for
 * comparison. Blocks that Decode returns belong to the test, which releases them itself.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/fixtures/archive_writers.h"
#include "include/cgimage.h"
#include "resources/zff/zff_decoder.h"

namespace {

using fixtures::WriteZFF;
using fixtures::ZffField;
using fixtures::ZffOptions;

// As 31 is odd, no value repeats within 256 bytes: Movie(3) is 5, 36, 67.
std::vector<uint8_t> Movie(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + 5);
    return v;
}

struct Decoder {
    IDecodeZFF* p = decodezff::CreateInterface(IID_DecodeZFF);
    ~Decoder() { SafeRelease(p); }
    IMemory* Decode(const std::vector<uint8_t>& f) { return p->Decode(f.data(), int32_t(f.size())); }
};

std::vector<uint8_t> Contents(IMemory* m) {
    std::vector<uint8_t> v;
    if (m->GetSize()) v.assign(m->GetBuffer(), m->GetBuffer() + m->GetSize());
    return v;
}

TEST(Zff, Identifier) {
    EXPECT_EQ(decodezff::CreateInterface(IID_DecodeCG), nullptr);
    Decoder d;
    ASSERT_NE(d.p, nullptr);
    // The decoder starts with one reference, so the count ends at 1 and that one is left for the
    // destructor.
    EXPECT_EQ(d.p->AddRef(), 2);
    EXPECT_EQ(d.p->Release(), 1);
}

TEST(Zff, MoviesOfEverySizeComeBackWhole) {
    Decoder d;
    // 63, 64 and 65 straddle the end of the scrambled part, so an XOR that stopped one byte early
    // or late would show.
    for (size_t n : {size_t(0), size_t(1), size_t(10), size_t(16), size_t(63), size_t(64), size_t(65), size_t(100)}) {
        const std::vector<uint8_t> file = WriteZFF(Movie(n));
        const std::vector<uint8_t> before = file;
        IMemory* m = d.Decode(file);
        ASSERT_NE(m, nullptr) << n;
        EXPECT_EQ(m->GetSize(), int32_t(n));
        EXPECT_EQ(Contents(m), Movie(n)) << n;
        if (n == 0) {
            EXPECT_EQ(m->GetBuffer(), nullptr);
        }
        EXPECT_EQ(file, before);  // the input is not changed
        m->Release();
    }
}

TEST(Zff, OnlyTheFirst64BytesAreScrambled) {
    const std::vector<uint8_t> file = WriteZFF(Movie(100));
    for (size_t i = 0; i < 100; ++i) {
        // This reads the stored file, not decoder output: the movie follows the 16-byte header,
        // and its byte 17 is XORed with key byte 1.
        const uint8_t stored = file[16 + i];
        if (i < 64)
            EXPECT_EQ(stored, uint8_t(Movie(100)[i] ^ kZFFKey[i % 16])) << i;
        else
            EXPECT_EQ(stored, Movie(100)[i]) << i;
    }
}

TEST(Zff, HeaderFaultsGiveNull) {
    const std::vector<uint8_t> movie = Movie(40);
    const int64_t size = 16 + 40;
    struct Case {
        const char* what;
        ZffField field;
        int64_t value;
    } cases[] = {
        {"magic", ZffField::Magic, 0x0046465A + 0x01000000},  // "ZFF\1"
        {"magic case", ZffField::Magic, 0x0066667A},
        {"version 2", ZffField::Version, 2},
        {"version 0", ZffField::Version, 0},
        {"size one more", ZffField::TotalSize, size + 1},
        {"size one less", ZffField::TotalSize, size - 1},
        {"marker", ZffField::Marker, 1235},
    };
    Decoder d;
    // Each case spoils one field of an otherwise correct file, so a null result points to that
    // field.
    for (const Case& c : cases) {
        ZffOptions o;
        o.overrides.push_back({c.field, c.value});
        EXPECT_EQ(d.Decode(WriteZFF(movie, o)), nullptr) << c.what;
    }
    const std::vector<uint8_t> good = WriteZFF(movie);
    // The bytes behind the pointer are a good file; only the length given is shorter than the
    // header.
    for (int32_t n : {0, 1, 15}) EXPECT_EQ(d.p->Decode(good.data(), n), nullptr) << n;
    EXPECT_EQ(d.p->Decode(nullptr, 16), nullptr);
    EXPECT_EQ(d.p->Decode(good.data(), -1), nullptr);
}

TEST(Zff, DecodesAreIndependentBlocks) {
    Decoder d;
    const std::vector<uint8_t> file = WriteZFF(Movie(30));
    IMemory* a = d.Decode(file);
    IMemory* b = d.Decode(file);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->GetBuffer(), b->GetBuffer());
    // The change would appear in b if the two decodes shared a buffer.
    a->GetBuffer()[0] ^= 0xFF;
    EXPECT_EQ(Contents(b), Movie(30));
    a->Release();
    b->Release();
}

TEST(Zff, BlockAcceptsAnySizeAndMayBeReleasedElsewhere) {
    decodezff::CMemory* m = decodezff::CMemory::Create();
    EXPECT_TRUE(m->Alloc(0));
    EXPECT_EQ(m->GetBuffer(), nullptr);
    EXPECT_FALSE(m->Alloc(-1));
    ASSERT_TRUE(m->Alloc(4));
    m->GetBuffer()[3] = 7;
    // Growing keeps the old bytes, so the 7 at index 3 survives.
    ASSERT_TRUE(m->Resize(8));
    EXPECT_EQ(m->GetBuffer()[3], 7);
    EXPECT_TRUE(m->Resize(0));
    EXPECT_EQ(m->GetSize(), 0);
    // References taken and dropped from several threads at once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([m] {
            // Each AddRef is paired with a Release while the creator's reference is still held, so
            // the count cannot reach 0 before the threads are joined.
            for (int i = 0; i < 1000; ++i) {
                m->AddRef();
                m->GetSize();
                m->Release();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(m->Release(), 0);
}

TEST(Zff, MovieArchiveIsNamedAfterTheScriptImage) {
    EXPECT_EQ(decodezff::MovieArchivePath("\\games\\moor\\", "code.vdb"), "\\games\\moor\\codeZFF.zfa");
    EXPECT_EQ(decodezff::MovieArchivePath("\\g\\", "Main"), "\\g\\MainZFF.zfa");
    // Only the last extension is dropped; an earlier dot stays.
    EXPECT_EQ(decodezff::MovieArchivePath("\\g\\", "a.b.vdb"), "\\g\\a.bZFF.zfa");
}

}  // namespace
