/*
 * Checks the archive reader from the inside: the buffered index reader's fills, ZARArchive's
 * reading, loading and clearing, and the reference-counted blocks it hands out. The tests build
 * their input in a temporary folder, either as raw bytes or through ZarWriter, which can also
 * corrupt a field on purpose. Two counters serve as leak checks: the supplier's live decompressors
 * and LiveObjectCount for blocks. The latter is shared by the whole process, so a test compares it
 * with a value taken beforehand.
 */
#include "archiveloader/zar_archive.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archiveloader/zar_buffered_reader.h"
#include "archiveloader/zar_memory.h"
#include "archiveloader/zar_test_support.h"
#include "tests/fixtures/zar_writer.h"

using namespace zarloader;
using fixtures::ZarField;
using fixtures::ZarWriter;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The i / 251 term keeps the data from repeating every 256 bytes: byte 0 is 0, while byte 256 is
// 1792 + 1, which is 1 as a uint8_t.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 251);
    return v;
}

TEST(ZarBufferedReader, FillsAtLeast4096BytesAndStraddlesTheBuffer) {
    zartest::TempDir dir;
    std::vector<uint8_t> data(10000);
    // The values run from 1 to 255, so the zero put at 9500 is the sole string end in the file.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(1 + i % 255);
    data[9500] = 0;
    std::ofstream(dir / "f", std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 10000);

    BufferedFileReader r;
    ASSERT_TRUE(r.Open(dir / "f"));
    // The first fill takes 4096 bytes, which leaves two behind for the next read to straddle.
    std::vector<uint8_t> got(4094);
    ASSERT_TRUE(r.Read(got.data(), got.size()));
    EXPECT_EQ(r.FillCount(), 1);
    uint32_t v;
    ASSERT_TRUE(r.ReadU32(v));  // two bytes from this fill, two from the next
    EXPECT_EQ(v, uint32_t(data[4094]) | uint32_t(data[4095]) << 8 | uint32_t(data[4096]) << 16 |
                     uint32_t(data[4097]) << 24);
    EXPECT_EQ(r.FillCount(), 2);
    // 4094 bytes are still buffered, so this read copies them and needs 906 more; the third fill
    // then takes the 1808 bytes left in the file.
    std::vector<uint8_t> big(5000);  // larger than a fill: one read of the requested size
    ASSERT_TRUE(r.Read(big.data(), big.size()));
    EXPECT_TRUE(std::equal(big.begin(), big.end(), data.begin() + 4098));
    EXPECT_EQ(r.FillCount(), 3);
    std::string s;
    ASSERT_TRUE(r.ReadString(s));
    // Reading has reached offset 4098 + 5000 = 9098.
    EXPECT_EQ(s.size(), 9500u - 9098u);
    EXPECT_FALSE(r.ReadString(s));  // no zero byte before the end
}

TEST(ZarBufferedReader, FailsAtOnceWhenMoreIsNeededThanRemains) {
    zartest::TempDir dir;
    std::ofstream(dir / "f", std::ios::binary) << std::string("abc\0de", 6);
    BufferedFileReader r;
    ASSERT_TRUE(r.Open(dir / "f"));
    std::string s;
    ASSERT_TRUE(r.ReadString(s));
    EXPECT_EQ(s, "abc");
    uint32_t v;
    EXPECT_FALSE(r.ReadU32(v));  // only two bytes remain
    EXPECT_TRUE(r.Close());
    EXPECT_FALSE(r.ReadString(s));
}

TEST(ZarArchive, ReadsTheIndexThroughFewFills) {
    zartest::TempDir dir;
    ZarWriter w;
    for (int i = 0; i < 400; ++i) w.AddStored("folder\\entry_" + std::to_string(i) + ".BIN", Bytes("x"));
    ASSERT_TRUE(w.Write(dir / "a.zar"));
    size_t indexEnd = w.DataOffset(0);

    zartest::TestSupplier supplier;
    ZARArchive a;
    ASSERT_TRUE(a.Read(dir / "a.zar", &supplier));
    EXPECT_EQ(a.Index().size(), 400u);
    EXPECT_TRUE(a.Exists("FOLDER\\ENTRY_399.bin"));
    EXPECT_EQ(a.Path(), dir / "a.zar");
    // The per-byte name reads are served from the buffer.
    BufferedFileReader r;
    ASSERT_TRUE(r.Open(dir / "a.zar"));
    std::vector<uint8_t> sink(indexEnd);
    for (size_t i = 0; i < indexEnd; ++i) ASSERT_TRUE(r.Read(&sink[i], 1));
    // Every fill but the last takes 4096 bytes, so an index of 10000 bytes would need three fills:
    // 10000 / 4096 + 1.
    EXPECT_LE(r.FillCount(), int(indexEnd / 4096 + 1));
}

TEST(ZarArchive, EveryObjectAndDecompressorIsReleased) {
    zartest::TempDir dir;
    ZarWriter w;
    w.AddStored("s", Bytes("stored"));
    w.AddCompressed("c", Pattern(3000));
    ASSERT_TRUE(w.Write(dir / "a.zar"));
    zartest::TestSupplier supplier;
    int before = LiveObjectCount();
    {
        ZARArchive a;
        ASSERT_TRUE(a.Read(dir / "a.zar", &supplier));
        ASSERT_TRUE(a.Read(dir / "a.zar", &supplier));  // the first decompressor goes
        EXPECT_EQ(supplier.live, 1);
        IMemory* s = a.Load("S");
        IMemory* c = a.Load("c");
        ASSERT_TRUE(s && c);
        // The two blocks are counted; the archive itself is not.
        EXPECT_EQ(LiveObjectCount(), before + 2);
        a.Clear();
        EXPECT_EQ(supplier.live, 0);
        // Blocks outlive the archive.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(s->GetBuffer()), size_t(s->GetSize())), "stored");
        EXPECT_EQ(s->Release(), 0);
        EXPECT_EQ(c->Release(), 0);
    }
    EXPECT_EQ(LiveObjectCount(), before);
    // One for each Read; loading took no further ones.
    EXPECT_EQ(supplier.handedOut, 2);
}

TEST(ZarArchive, AFailedReadLeavesNothingBehind) {
    zartest::TempDir dir;
    ZarWriter w;
    w.AddStored("first", Bytes("1"));
    w.AddStored("second", Bytes("2"));
    w.Corrupt(ZarField::Count, 3);  // more records than the file holds
    ASSERT_TRUE(w.Write(dir / "a.zar"));
    zartest::TestSupplier supplier;
    ZARArchive a;
    EXPECT_FALSE(a.Read(dir / "a.zar", &supplier));
    // The first record is intact, so it must be dropped again when the third one turns out to be
    // missing.
    EXPECT_FALSE(a.Exists("first"));
    EXPECT_TRUE(a.Index().empty());
    EXPECT_TRUE(a.Path().empty());
    EXPECT_EQ(supplier.live, 0);
}

TEST(ZarMemory, BlockOperations) {
    CIMemory* m = CIMemory::Create();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetSize(), 0);
    EXPECT_EQ(m->GetBuffer(), nullptr);
    EXPECT_FALSE(m->Alloc(-1));
    EXPECT_FALSE(m->Resize(-1));
    EXPECT_TRUE(m->Alloc(0));
    EXPECT_EQ(m->GetBuffer(), nullptr);
    ASSERT_TRUE(m->Alloc(3));
    m->GetBuffer()[0] = 9;
    ASSERT_TRUE(m->Resize(5));  // keeps the bytes, new ones zero
    EXPECT_EQ(m->GetBuffer()[0], 9);
    EXPECT_EQ(m->GetBuffer()[4], 0);
    ASSERT_TRUE(m->Alloc(2));  // starts over with zero bytes
    EXPECT_EQ(m->GetBuffer()[0], 0);
    m->Free();
    EXPECT_EQ(m->GetSize(), 0);
    // Create gave one reference, so this makes two and the second Release below deletes the block.
    EXPECT_EQ(m->AddRef(), 2);
    EXPECT_EQ(m->Release(), 1);
    EXPECT_EQ(m->Release(), 0);
}

}  // namespace
