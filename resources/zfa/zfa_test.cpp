/*
 * Tests the archive reader on files built by the fixture writer and placed in a temporary game
 * folder. Loader holds the interface under test and releases it at the end of its scope, and
 * Contents turns a returned block into bytes that can be compared. The tests go from name keys and
 * the closed state through loading, replaced records and bad entries to damaged archives, and end
 * with the memory block by itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/archive_writers.h"
#include "tests/support/cp932.h"
#include "tests/support/temp_game.h"
#include "resources/zfa/zfa_loader.h"

namespace {

using fixtures::Override;
using fixtures::WriteZFA;
using fixtures::ZfaField;
using fixtures::ZfaOptions;
using fixtures::ZfaRecord;

std::string AsText(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
// Makes a pattern that differs by seed, so swapped or shifted entries show up: seed 1 gives 1, 8,
// 15 and so on, modulo 256.
std::vector<uint8_t> Data(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}
// Takes over the block's reference and releases it after copying. Null gives an empty vector, so
// comparing with non-empty data also proves that the load succeeded.
std::vector<uint8_t> Contents(IMemory* m) {
    if (!m) return {};
    std::vector<uint8_t> v(m->GetBuffer(), m->GetBuffer() + m->GetSize());
    m->Release();
    return v;
}

// A loader owned by the test; released at the end of the scope.
struct Loader {
    IZFALoader* p = zfaloader::CreateInterface(IID_ZFALoader);
    ~Loader() { SafeRelease(p); }
    IZFALoader* operator->() { return p; }
};

// The last '.' is cut before letters and separators are changed, and double-byte characters pass
// through untouched.
TEST(ZfaName, NormalisationInItsOrder) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"BG\\Title01.png", "bg\\title01"},
        {"bg/title01.bmp", "bg\\title01"},
        {"bg\\title01", "bg\\title01"},
        {"A.B.C", "a.b"},                      // only the last extension goes
        {"Dir.X/File", "dir"},                 // the last '.' wherever it is
        {"", ""},
        {".png", ""},
        {Cp932(u8"ア画像.QNT"), Cp932(u8"ア画像")},  // 83 41: the trail 'A' stays a capital
        {Cp932(u8"表/X"), Cp932(u8"表") + "\\x"},    // 95 5C: the trail '\' is no separator
        {Bytes({'A', 0x83}), Bytes({'a', 0x83})},  // a lone lead byte at the end
    };
    // Compared as hex so that a failure shows the bytes, which may not print as text.
    for (const Case& c : cases) EXPECT_EQ(Hex(zfaloader::NormaliseName(c.in.c_str())), Hex(c.out)) << c.in;
    EXPECT_EQ(zfaloader::NormaliseName(nullptr), "");
}

TEST(Zfa, IdentifierAndClosedState) {
    EXPECT_EQ(zfaloader::CreateInterface(MakeID("{00000000-0000-0000-0000-000000000000}")), nullptr);
    Loader z;
    ASSERT_NE(z.p, nullptr);
    // Before an archive is open, each query must give its empty answer without reading a file.
    EXPECT_EQ(z->GetCount(), 0);
    EXPECT_FALSE(z->IsRebuilt());
    EXPECT_FALSE(z->ExistByName("a"));
    EXPECT_FALSE(z->ExistByNumber(1));
    EXPECT_EQ(z->LoadByName("a"), nullptr);
    EXPECT_EQ(z->LoadByNumber(1), nullptr);
    EXPECT_EQ(z->GetNameByIndex(0), nullptr);
    EXPECT_EQ(z->GetNumberByIndex(0), 0);
    EXPECT_FALSE(z->Open("missing.zfa"));
    EXPECT_EQ(z->GetCount(), 0);
}

TEST(Zfa, LoadsByNormalisedNameAndByNumber) {
    TempGameFolder game;
    ZfaOptions opt;
    opt.base = 4096;  // data well after the table: offsets are relative to it
    game.Put("Arc.zfa", AsText(WriteZFA({{"BG\\Title01.png", 7, Data(300, 1)},
                                         {"ev/ev_02.qnt", 3, Data(20, 2), 5},
                                         {"aaa.bmp", 0, Data(1, 3)},
                                         {"neg", -4, Data(9, 4)}},
                                        opt)));
    Loader z;
    ASSERT_TRUE(z->Open("arc.zfa"));  // found case-insensitively
    EXPECT_TRUE(z->IsRebuilt());
    EXPECT_EQ(z->GetCount(), 4);
    EXPECT_EQ(Contents(z->LoadByName("bg/title01.bmp")), Data(300, 1));
    EXPECT_EQ(Contents(z->LoadByName("bg\\TITLE01")), Data(300, 1));
    EXPECT_EQ(Contents(z->LoadByNumber(7)), Data(300, 1));
    // The record was stored as "ev/ev_02.qnt": case, separator and extension all differ here, and
    // the key "ev\ev_02" is still the same.
    EXPECT_EQ(Contents(z->LoadByName("EV\\EV_02.png")), Data(20, 2));
    EXPECT_EQ(Contents(z->LoadByNumber(3)), Data(20, 2));
    // Only numbers above 0 are indexed.
    EXPECT_TRUE(z->ExistByName("aaa"));
    EXPECT_FALSE(z->ExistByNumber(0));
    EXPECT_FALSE(z->ExistByNumber(-4));
    EXPECT_EQ(z->LoadByNumber(-4), nullptr);
    EXPECT_EQ(Contents(z->LoadByName("neg")), Data(9, 4));
    // Ascending normalised names, stored names given back.
    const char* expect[] = {"aaa.bmp", "BG\\Title01.png", "ev/ev_02.qnt", "neg"};
    // In the same order as the names above: sorted by key, not by number or position in the
    // archive.
    const int32_t numbers[] = {0, 7, 3, -4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(z->GetNameByIndex(i), expect[i]);
        EXPECT_EQ(z->GetNumberByIndex(i), numbers[i]);
    }
    EXPECT_EQ(z->GetNameByIndex(4), nullptr);
    EXPECT_EQ(z->GetNameByIndex(-1), nullptr);
    EXPECT_EQ(z->GetNumberByIndex(4), 0);
    // Each load is a block of its own.
    IMemory* a = z->LoadByNumber(7);
    IMemory* b = z->LoadByNumber(7);
    ASSERT_TRUE(a && b);
    // Both blocks are alive at this point, so different addresses prove that the buffer is not
    // shared.
    EXPECT_NE(a->GetBuffer(), b->GetBuffer());
    a->Release();
    b->Release();
}

TEST(Zfa, LaterRecordWinsUnderEachKey) {
    TempGameFolder game;
    // The keys are "a" and 1, then "a" and 2, then "b" and 2. The second record takes "a" from the
    // first, and the third takes number 2 from the second.
    game.Put("a.zfa", AsText(WriteZFA({{"a.png", 1, Data(4, 1)}, {"A.bmp", 2, Data(5, 2)}, {"b", 2, Data(6, 3)}})));
    Loader z;
    ASSERT_TRUE(z->Open("a.zfa"));
    EXPECT_EQ(z->GetCount(), 2);  // "a" once, "b"
    EXPECT_STREQ(z->GetNameByIndex(0), "A.bmp");
    // The second record lost its number but still answers for its name.
    EXPECT_EQ(Contents(z->LoadByName("a")), Data(5, 2));
    // The replaced record still answers for its number, which nobody took over.
    EXPECT_EQ(Contents(z->LoadByNumber(1)), Data(4, 1));
    EXPECT_EQ(Contents(z->LoadByNumber(2)), Data(6, 3));
}

TEST(Zfa, BadEntriesFailAloneWhileOthersLoad) {
    TempGameFolder game;
    // Each of the three faulty records has another reason to fail: a size beyond the file, an
    // offset beyond the file and a size of zero. Open accepts them all, because it checks the
    // table and not the data.
    ZfaRecord past{"past", 1, Data(10, 1)};
    past.size = 1 << 20;  // runs past the end of the file
    ZfaRecord far{"far", 2, Data(10, 2)};
    far.offset = 0xFFFFFFF0;  // plus the base: beyond 4 GiB, never wrapped back into the file
    ZfaRecord empty{"empty", 3, {}};
    game.Put("a.zfa", AsText(WriteZFA({past, far, empty, {"good", 4, Data(8, 4)}})));
    Loader z;
    ASSERT_TRUE(z->Open("a.zfa"));
    // The record is indexed and reported as existing although its data cannot be loaded.
    EXPECT_TRUE(z->ExistByName("past"));
    EXPECT_EQ(z->LoadByName("past"), nullptr);
    EXPECT_EQ(z->LoadByName("far"), nullptr);
    EXPECT_EQ(z->LoadByName("empty"), nullptr);
    EXPECT_EQ(Contents(z->LoadByName("good")), Data(8, 4));
}

TEST(Zfa, FileReopenedForEachLoad) {
    TempGameFolder game;
    game.Put("a.zfa", AsText(WriteZFA({{"x", 1, Data(8, 1)}})));
    Loader z;
    ASSERT_TRUE(z->Open("a.zfa"));
    // Replaces the archive with an empty file after it was opened, so the load finds no data while
    // the index in memory still knows the name.
    game.Put("a.zfa", "");
    EXPECT_EQ(z->LoadByName("x"), nullptr);
    EXPECT_TRUE(z->ExistByName("x"));
    // Open on an open object answers true and reads nothing.
    EXPECT_TRUE(z->Open("nothing-here.zfa"));
    EXPECT_EQ(z->GetCount(), 1);
}

TEST(Zfa, NotRebuiltAndEmptyArchive) {
    TempGameFolder game;
    ZfaOptions opt;
    opt.rebuilt = false;
    // An archive with no records is valid: it opens and has a count of 0.
    game.Put("a.zfa", AsText(WriteZFA({}, opt)));
    Loader z;
    ASSERT_TRUE(z->Open("a.zfa"));
    EXPECT_FALSE(z->IsRebuilt());
    EXPECT_EQ(z->GetCount(), 0);
}

// Damaged archives: Open fails, nothing is indexed and nothing outside the
// buffers is touched (the ASan run checks the latter).
TEST(Zfa, MalformedArchivesFailCleanly) {
    const std::vector<ZfaRecord> good = {{"one.png", 1, Data(16, 1)}, {"two.png", 2, Data(16, 2)}};
    // Overwrites one header field of the valid archive with v.
    auto with = [&](ZfaField f, int64_t v) {
        ZfaOptions o;
        o.overrides.push_back({f, v});
        return WriteZFA(good, o);
    };
    // Changes the second record and leaves the first valid, so the case also shows that a record
    // parsed before the fault is not kept.
    auto record = [&](auto change) {
        std::vector<ZfaRecord> r = good;
        change(r[1]);
        return WriteZFA(r);
    };
    // Changes the table by delta in the writer, for the cases where the stream and its stated size
    // disagree.
    auto table = [&](int delta) {
        ZfaOptions o;
        o.tableDelta = delta;
        return WriteZFA(good, o);
    };
    auto cut = [&](int n) {
        ZfaOptions o;
        o.truncate = n;
        return WriteZFA({{"one.png", 1, {}}}, o);  // no data: the cut lands in the table
    };
    const std::vector<uint8_t> valid = WriteZFA(good);
    // The block size is at offset 32, after the 28-byte header and the block's first word. Two
    // bytes are enough for an archive this small.
    const uint32_t blockSize = uint32_t(valid[32] | valid[33] << 8);
    // valid[36] is the low byte of the unpacked table size and stands for the whole while the
    // table is below 256 bytes. The files of 27 and 43 bytes end one byte short of the first
    // header and of both headers together.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"bad magic", with(ZfaField::Magic, 0x68637241716C6576)},  // "velqArch"
        {"version 2", with(ZfaField::Version, 2)},
        {"version 0", with(ZfaField::Version, 0)},
        {"block size below its header", with(ZfaField::BlockSize, 15)},
        {"block size of its header only", with(ZfaField::BlockSize, 16)},
        {"block past the file", with(ZfaField::BlockSize, int64_t(blockSize) + 1000)},
        {"huge block", with(ZfaField::BlockSize, 0xFFFFFFFF)},
        {"table size beyond any inflate", with(ZfaField::UnpackedSize, 0x7FFFFFFF)},
        {"table size one more", with(ZfaField::UnpackedSize, valid[36] + 1)},
        {"table size one less", with(ZfaField::UnpackedSize, valid[36] - 1)},
        {"more records than the table holds", with(ZfaField::Count, 3)},
        {"count of two billion", with(ZfaField::Count, 2000000000)},
        {"stream longer than the table", table(+5)},
        {"stream shorter than the table", table(-5)},
        {"name longer than its field", record([](ZfaRecord& r) { r.nameLength = int64_t(r.name.size()) + 1; })},
        {"name field past the table", record([](ZfaRecord& r) { r.nameField = 1000; })},
        {"name field that wraps 32 bits", record([](ZfaRecord& r) { r.nameField = 0xFFFFFFF8; })},
        {"name length that wraps 32 bits",
         record([](ZfaRecord& r) { r.nameLength = 0xFFFFFFFF, r.nameField = 0xFFFFFFFF; })},
        {"file of 27 bytes", std::vector<uint8_t>(valid.begin(), valid.begin() + 27)},
        {"file of 43 bytes", std::vector<uint8_t>(valid.begin(), valid.begin() + 43)},
        {"table cut short", cut(3)},
        {"empty file", {}},
    };
    TempGameFolder game;
    for (const Case& c : cases) {
        game.Put("bad.zfa", AsText(c.file));
        // A new loader for each case, because an open one would answer true without reading the
        // file.
        Loader z;
        EXPECT_FALSE(z->Open("bad.zfa")) << c.what;
        EXPECT_EQ(z->GetCount(), 0) << c.what;
        EXPECT_FALSE(z->ExistByName("one")) << c.what;
        // The same bytes straight from memory.
        auto* direct = static_cast<zfaloader::CZFALoader*>(zfaloader::CreateInterface(IID_ZFALoader));
        // Goes past the file checks in Open, so the parser has to refuse the same bytes by its own
        // checks.
        EXPECT_FALSE(direct->OpenFromMemory(c.file.data(), c.file.size(), "bad.zfa")) << c.what;
        direct->Release();
    }
    game.Put("good.zfa", AsText(valid));
    Loader z;
    // The unaltered archive opens, so the failures above come from the changes and not from the
    // base data.
    EXPECT_TRUE(z->Open("good.zfa"));
}

TEST(Zfa, MaterialsBlockRefusesEmptySizes) {
    zfaloader::CMaterialsData* m = zfaloader::CMaterialsData::Create();
    // Sizes below 1 are refused and the block stays empty, with a null buffer.
    EXPECT_FALSE(m->Alloc(0));
    EXPECT_FALSE(m->Alloc(-1));
    EXPECT_EQ(m->GetBuffer(), nullptr);
    ASSERT_TRUE(m->Alloc(3));
    m->GetBuffer()[0] = 9;
    ASSERT_TRUE(m->Resize(5));
    // Growing from 3 to 5 bytes must keep the first byte. The buffer is fetched again because it
    // may have moved.
    EXPECT_EQ(m->GetBuffer()[0], 9);
    EXPECT_EQ(m->GetSize(), 5);
    // A refused size leaves the five bytes in place; Free is what empties the block.
    EXPECT_FALSE(m->Resize(0));
    m->Free();
    EXPECT_EQ(m->GetSize(), 0);
    EXPECT_EQ(m->GetBuffer(), nullptr);
    EXPECT_EQ(m->AddRef(), 2);
    EXPECT_EQ(m->Release(), 1);
    // The last release deletes the block, so m must not be used after this line.
    EXPECT_EQ(m->Release(), 0);
}

}  // namespace
