/*
 * Runs the loader on real ZLD files that the WriteZldSet fixture writes into a temporary folder:
 * empty and copy-only folders, entries over several volumes, missing volumes, letter case and
 * damage. Every test gets a new component, because the loader keeps the result of a successful
 * scan; archives must therefore be written before the GetFile call that is to find them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "include/istring.h"
#include "tests/fixtures/table_writers.h"
#include "resources/zld/zld_loader.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ZldEntry;

struct TestString : IString {
    std::string s;
    const char* Get() override { return s.c_str(); }
    void Set(const char* t) override { s = t; }
};

// Each test runs in a fresh folder that becomes the current one, as the game folder is.
class Zld : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        // mkdtemp fills in the X characters in place, so this has to be a writable array.
        char tmpl[] = "/tmp/moorvale-zld-XXXXXX";
        dir_ = mkdtemp(tmpl);
        fs::current_path(dir_);
        zldloader::CreateComponent();
    }
    void TearDown() override {
        zldloader::DestroyComponent();
        // The process leaves the folder before it is deleted; otherwise the next SetUp would ask
        // for a current folder that no longer exists.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    IZLDFileManager3* Manager() {
        auto* m = static_cast<IZLDFileManager3*>(zldloader::GetInterface(IID_ZLDFileManager3));
        if (m) m->Release();  // the component keeps its own reference
        return m;
    }
    static std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
        std::vector<uint8_t> v(n);
        // Seed 1 gives 1, 14, 27, so data written with different seeds can be told apart.
        for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 13);
        return v;
    }
    fs::path old_;
    std::string dir_;
};

TEST_F(Zld, NoArchivesGivesEmptySets) {
    IZLDFile2* set = Manager()->GetFile(0);
    ASSERT_NE(set, nullptr);
    // A folder without archives is a successful scan: the set exists with no links, while numbers
    // outside 0 to 4 give null.
    EXPECT_EQ(set->GetCount(), 0);
    EXPECT_EQ(set->Load(1), nullptr);
    EXPECT_FALSE(set->IsExist(1));
    EXPECT_EQ(Manager()->GetFile(5), nullptr);
    EXPECT_EQ(Manager()->GetFile(-1), nullptr);
    EXPECT_FALSE(Manager()->Reserved(0));
}

TEST_F(Zld, OnlyCopiesFailTheScanEachTime) {
    // On disk names are UTF-8; the loader sees them as CP932.
    fixtures::WriteZldSet(dir_, reinterpret_cast<const char*>(u8"コピー Game"), 'W', 2, {{1, 0, "a", Bytes(10, 1)}});
    // Null here means the scan failed, and a failed scan is not remembered.
    EXPECT_EQ(Manager()->GetFile(1), nullptr);
    fixtures::WriteZldSet(dir_, "Game", 'W', 2, {{1, 0, "a", Bytes(10, 1)}});
    ASSERT_NE(Manager()->GetFile(1), nullptr);  // scanned again, now with a real set
    // The map fills whole sectors: 256 / 3 records after link 0.
    EXPECT_EQ(Manager()->GetFile(1)->GetCount(), 86);
}

TEST_F(Zld, ReadsEntriesAcrossVolumes) {
    // With its terminator this name fills the loader's 256-byte buffer exactly.
    std::string longName(255, 'n');
    // Each entry gives link, volume, name and data. Volumes count from 0 here, so 1 is GameWB.ZLD,
    // while the link map stores them from 1.
    fixtures::WriteZldSet(dir_, "Game", 'W', 5,
                          {{1, 0, "first", Bytes(300, 1)},
                           {2, 1, "second", Bytes(1000, 2)},
                           {3, 1, longName, {}},
                           {4, 0, "noname", Bytes(5, 3)}});
    IZLDFile2* set = Manager()->GetFile(1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetCount(), 86);
    for (int32_t link : {1, 2}) {
        IMemory* m = set->Load(link);
        ASSERT_NE(m, nullptr) << link;
        EXPECT_EQ(std::vector<uint8_t>(m->GetBuffer(), m->GetBuffer() + m->GetSize()),
                  Bytes(link == 1 ? 300 : 1000, uint8_t(link)));
        EXPECT_EQ(m->Release(), 0);
    }
    IMemory* empty = set->Load(3);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSize(), 0);
    empty->Release();
    EXPECT_STREQ(set->GetName(1), "first");
    EXPECT_EQ(std::string(set->GetName(3)), longName);
    const uint8_t* t = set->GetTime(2);
    ASSERT_NE(t, nullptr);
    // Looking at the last of the eight bytes would reveal a short or shifted read.
    EXPECT_EQ(t[7], 8);
    EXPECT_EQ(set->Load(0), nullptr);
    EXPECT_EQ(set->Load(5), nullptr);   // a link without an entry
    EXPECT_FALSE(set->IsExist(5));
    EXPECT_EQ(set->Load(86), nullptr);  // link = count
    // Index 1 is the letter B; with 26 names, 26 is the first index refused.
    EXPECT_STREQ(set->GetVolumeFileName(1), "GameWB.ZLD");
    EXPECT_EQ(set->GetVolumeFileName(26), nullptr);
    // Other sets have no links but their volume names are known.
    EXPECT_EQ(Manager()->GetFile(0)->GetCount(), 0);
    EXPECT_STREQ(Manager()->GetFile(0)->GetVolumeFileName(0), "GameGA.ZLD");
}

TEST_F(Zld, DataLocationAfterLoadIsTheDataOffset) {
    fixtures::WriteZldSet(dir_, "Game", 'B', 2, {{1, 0, "music", Bytes(64, 9)}});
    IZLDFile2* set = Manager()->GetFile(4);
    // Loading first fills the cached location, so the call below is answered from what Load
    // stored.
    IMemory* m = set->Load(1);
    ASSERT_NE(m, nullptr);
    m->Release();
    TestString file;
    int32_t off = -1, size = -1;
    ASSERT_TRUE(set->GetDataLocation(1, &file, &off, &size));
    EXPECT_EQ(file.s, "GameBA.ZLD");
    EXPECT_EQ(size, 64);
    // The bytes at the location are the entry's data.
    FILE* f = std::fopen("GameBA.ZLD", "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, off, SEEK_SET);
    std::vector<uint8_t> got(64);
    ASSERT_EQ(std::fread(got.data(), 1, 64, f), 64u);
    std::fclose(f);
    EXPECT_EQ(got, Bytes(64, 9));
}

TEST_F(Zld, MissingVolumeIsAbsentUntilItAppears) {
    fixtures::WriteZldSet(dir_, "Game", 'W', 3, {{1, 0, "a", Bytes(8, 1)}, {2, 2, "c", Bytes(8, 2)}});
    fs::rename("GameWC.ZLD", "hold");
    IZLDFile2* set = Manager()->GetFile(1);
    // The map in volume A still lists link 2, so it exists, but its data cannot be reached while
    // GameWC.ZLD is away.
    EXPECT_TRUE(set->IsExist(2));
    EXPECT_FALSE(set->IsExistData(2));
    TestString file;
    int32_t off, size;
    EXPECT_FALSE(set->GetDataLocation(2, &file, &off, &size));
    fs::rename("hold", "GameWC.ZLD");
    // The failed call cached nothing, so the same set succeeds now without a new scan.
    ASSERT_TRUE(set->GetDataLocation(2, &file, &off, &size));
    EXPECT_GT(off, 0);
    EXPECT_EQ(size, 8);
}

TEST_F(Zld, VolumeLettersResolveWhateverTheirCase) {
    fixtures::WriteZldSet(dir_, "Game", 'W', 2, {{1, 0, "a", Bytes(8, 1)}});
    // Whichever file the scan meets first, the name it builds for volume A, GameWA.ZLD or
    // gameWA.ZLD, differs in case from the file on disk.
    fs::rename("GameWA.ZLD", "gamewa.zld");
    IZLDFile2* set = Manager()->GetFile(1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetCount(), 86);
    IMemory* m = set->Load(1);
    ASSERT_NE(m, nullptr);
    m->Release();
}

TEST_F(Zld, DamagedFilesGiveNoLinksOrAbsentEntries) {
    ZldEntry noNul{1, 0, "x", Bytes(8, 1)};
    noNul.noNul = true;
    ZldEntry badHead{2, 0, "y", Bytes(8, 2)};
    // Close to the 32-bit limit, so that adding the entry offset must not wrap round to a
    // believable position.
    badHead.headerSize = 0x7FFFFF00;
    fixtures::WriteZldSet(dir_, "Game", 'W', 3, {noNul, badHead});
    IZLDFile2* set = Manager()->GetFile(1);
    EXPECT_EQ(set->GetName(1), nullptr);
    EXPECT_EQ(set->Load(2), nullptr);
    TestString file;
    int32_t off, size;
    EXPECT_FALSE(set->GetDataLocation(2, &file, &off, &size));

    // A link map whose end lies before its start, or past the file, means no links.
    for (uint8_t p1 : {uint8_t(0), uint8_t(0xFF)}) {
        // Without a new component the finished scan would be reused and the changed map not read.
        zldloader::CreateComponent();
        std::FILE* f = std::fopen("GameWA.ZLD", "r+b");
        // Bytes 3 to 5 hold the map's end in sectors: 0 lies before the start, and FFFFFF is
        // almost 4 GB, far past the end of the file.
        std::fseek(f, 3, SEEK_SET);
        uint8_t bad[3] = {p1, p1, p1};
        std::fwrite(bad, 1, 3, f);
        std::fclose(f);
        EXPECT_EQ(Manager()->GetFile(1)->GetCount(), 0);
    }
}

}  // namespace
