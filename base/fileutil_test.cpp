/*
 * Checks the file calls against what is really on disk, with a fresh TempGameFolder in each test
 * except the resource one. Many paths differ in case from the stored names, so the path mapping is
 * exercised along with the readers and writers. Failures are brought about by missing folders,
 * entries of the wrong kind, over-long names and renames made to fail on request.
 */
#include "base/fileutil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/cp932.h"
#include "base/shellmemory.h"
#include "tests/support/temp_game.h"

namespace base {

namespace {

TEST(CFileReader, Bounds) {
    TempGameFolder game;
    game.Put("data.bin", std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
    CFileReader r;
    ASSERT_TRUE(r.Open("DATA.BIN"));
    EXPECT_EQ(r.GetSize(), 7u);
    EXPECT_FALSE(r.Seek(7));  // to the size: fails
    EXPECT_TRUE(r.Seek(6));
    // From 4 of 7 bytes three remain: a read of four is refused without moving, and a read of
    // three ends at position 7, which Seek itself refuses to go to.
    EXPECT_TRUE(r.Seek(4));
    uint8_t b[4] = {};
    EXPECT_FALSE(r.Read(b, 4));  // 3 left
    EXPECT_EQ(r.GetPosition(), 4u);
    EXPECT_TRUE(r.Read(b, 3));
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(r.GetPosition(), 7u);
    EXPECT_TRUE(r.Seek(0));
    int32_t v;
    EXPECT_TRUE(r.ReadInt(&v));
    EXPECT_EQ(v, 0x04030201);
    EXPECT_TRUE(r.Close());
    EXPECT_TRUE(r.Close());
    // Close also sets the size to 0, so neither a read nor a seek to 0 gets through.
    EXPECT_FALSE(r.Read(b, 1));
    EXPECT_FALSE(r.Seek(0));
}

TEST(CFileReader, StringsAndTags) {
    TempGameFolder game;
    // Bytes 0 to 3 are the tag, 4 to 7 are abc with its zero, and 8 to 11 are tail with no zero
    // after it. The length is given because the literal has zeros inside.
    game.Put("s.bin", std::string("WS\0\0abc\0tail", 12));
    CFileReader r;
    ASSERT_TRUE(r.Open("s.bin"));
    std::string t;
    EXPECT_TRUE(r.ReadTag(&t));
    EXPECT_EQ(t, "WS");
    EXPECT_TRUE(r.ReadString(&t));
    EXPECT_EQ(t, "abc");
    EXPECT_FALSE(r.ReadString(&t));  // no zero before the end
    EXPECT_EQ(r.GetPosition(), 8u);
    // Reading the same four bytes again shows that the failed ReadString moved the file back as
    // well as the position.
    EXPECT_TRUE(r.ReadTag(&t));
    EXPECT_EQ(t, "tail");
    EXPECT_FALSE(r.ReadTag(&t));
}

TEST(CFileReader, MissingOrUnreadableGivesFalse) {
    TempGameFolder game;
    game.PutFolder("folder");
    CFileReader r;
    EXPECT_FALSE(r.Open("missing.bin"));
    EXPECT_FALSE(r.Open("folder"));
    // Paths that start from a drive or a server do not open.
    EXPECT_FALSE(r.Open("C:\\game\\data.bin"));
    EXPECT_FALSE(r.Open("\\\\server\\share\\data.bin"));
    EXPECT_FALSE(r.Open(std::string(10000, 'a')));  // over-long: refused by the system, no overrun
    std::vector<uint8_t> v;
    EXPECT_FALSE(ReadFileToVector("folder", &v));
    EXPECT_FALSE(ReadFileToVector(std::string(5000, 'x') + "\\" + std::string(300, 'y'), &v));
}

TEST(WholeFiles, ReadAndWriteThroughThePathMapper) {
    TempGameFolder game;
    game.Put("Code.vdb", "VDB");
    std::vector<uint8_t> v;
    ASSERT_TRUE(ReadFileToVector("code.VDB", &v));
    EXPECT_EQ(std::string(v.begin(), v.end()), "VDB");

    game.PutFolder("表");
    // The zero in the middle shows that whole-file writes go by length and do not stop at a text
    // end.
    std::vector<uint8_t> w = {'s', 'j', 0, 'x'};
    // In CP932 the second byte of both 表 and ソ is 0x5C, the same as the separator, so splitting
    // the path byte by byte would cut it in the wrong places.
    ASSERT_TRUE(WriteVectorToFile(w, "表\\ソ.dat"));
    EXPECT_EQ(game.Get("表\\ソ.dat"), std::string("sj\0x", 4));
    ASSERT_TRUE(WriteVectorToFile({}, "empty.dat"));
    EXPECT_TRUE(game.Exists("empty.dat"));
    // v still holds the earlier bytes here, so an empty result shows that they were replaced.
    ASSERT_TRUE(ReadFileToVector("empty.dat", &v));
    EXPECT_TRUE(v.empty());

    CMemory m;
    EXPECT_FALSE(ReadFileToMemory("empty.dat", &m));  // the shell's blocks refuse size 0
    ASSERT_TRUE(ReadFileToMemory("表\\ソ.dat", &m));
    EXPECT_EQ(m.GetSize(), 4);
    // This kind of block accepts size 0 and then has no buffer. It is given back with Release, not
    // deleted.
    CIMemory* cm = CIMemory::Create();
    EXPECT_TRUE(ReadFileToMemory("empty.dat", cm));
    EXPECT_EQ(cm->GetBuffer(), nullptr);
    cm->Release();
    EXPECT_TRUE(WriteMemoryToFile("copy.dat", &m));
    EXPECT_EQ(game.Get("copy.dat"), std::string("sj\0x", 4));
}

TEST(WholeFiles, WriteReplacesACaseTwinInsteadOfCreatingOne) {
    TempGameFolder game;
    game.Put("Save\\A.sav", "old");
    ASSERT_TRUE(WriteVectorToFile({'n', 'e', 'w'}, "save\\a.sav"));
    // Folder and file both keep the case they had on disk; only the content changes.
    EXPECT_EQ(game.NamesIn(""), std::vector<std::string>{"Save"});
    EXPECT_EQ(game.NamesIn("Save"), std::vector<std::string>{"A.sav"});
    EXPECT_EQ(game.Get("Save\\A.sav"), "new");
}

TEST(WholeFiles, FailedRenameKeepsTheOldFile) {
    TempGameFolder game;
    game.Put("settings.sav", "old content");
    // Makes the next rename fail, so the write gets as far as its temporary file and has to clean
    // it up.
    platform::FailNextRenamesForTest(1);
    EXPECT_FALSE(WriteVectorToFile({'x'}, "settings.sav"));
    EXPECT_EQ(game.Get("settings.sav"), "old content");
    EXPECT_EQ(game.NamesIn(""), std::vector<std::string>{"settings.sav"});  // no temporary left behind

    platform::FailNextRenamesForTest(1);
    {
        CFileWriter w;
        ASSERT_TRUE(w.Open("settings.sav"));
        EXPECT_TRUE(w.WriteInt(1));
        // The destructor calls Close again at the end of the scope; the old content must outlast
        // that too, though just one failure was asked for.
        EXPECT_FALSE(w.Close());
    }
    EXPECT_EQ(game.Get("settings.sav"), "old content");
    // Leaves no forced failure behind for the tests that follow.
    platform::FailNextRenamesForTest(0);
}

TEST(WholeFiles, WriteIntoAMissingFolderFails) {
    TempGameFolder game;
    EXPECT_FALSE(WriteVectorToFile({'x'}, "nofolder\\a.sav"));
    // The write does not create the folder on its way.
    EXPECT_FALSE(game.Exists("nofolder"));
}

TEST(CFileWriter, WritesLittleEndianAndOnlyOnClose) {
    TempGameFolder game;
    game.Put("w.bin", "previous");
    {
        CFileWriter w;
        ASSERT_TRUE(w.Open("W.BIN"));
        EXPECT_TRUE(w.WriteInt(0x01020304));
        EXPECT_TRUE(w.WriteZero());
        EXPECT_TRUE(w.WriteString("表", true));
        EXPECT_TRUE(w.WriteString("", false));
        // Four bytes for the integer, one for the zero, three for the two-byte 表 with its
        // terminator, and none for the empty text: 8.
        EXPECT_EQ(w.GetPosition(), 8u);
        EXPECT_EQ(game.Get("w.bin"), "previous");  // still the old file while writing
    }
    // No Close was called: the destructor at the end of the scope put the file in place.
    EXPECT_EQ(game.Get("w.bin"), std::string("\x04\x03\x02\x01\0表\0", 8));
}

TEST(Listings, SortedFilesWithoutHiddenOrSystemEntries) {
    TempGameFolder game;
    game.Put("dir\\b.png", "");
    game.Put("dir\\A.png", "");
    game.Put("dir\\.hidden", "");
    game.PutFolder("dir\\c");
    game.PutFolder("dir\\.git");
    ASSERT_EQ(mkfifo(game.Native("dir\\pipe").c_str(), 0600), 0);  // the system kind of entry
    // The old entry must vanish, since a listing replaces the content of the vector.
    std::vector<std::string> names = {"stale"};
    ListFilesInFolder("DIR", &names);
    EXPECT_EQ(names, (std::vector<std::string>{"A.png", "b.png"}));
    // A separator at the end of the folder path is accepted.
    ListFoldersInFolder("dir\\", &names);
    EXPECT_EQ(names, (std::vector<std::string>{".git", "c"}));
    ListFilesInFolder("missing", &names);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(IsHiddenFile("dir\\.hidden"));
    EXPECT_TRUE(IsSystemFile("dir\\pipe"));
    EXPECT_FALSE(IsSystemFile("dir\\b.png"));
    EXPECT_TRUE(IsFileExist("dir\\pipe"));  // not a folder, though no listing shows it
}

TEST(Listings, ByteOrderKnowsNothingOfShiftJis) {
    TempGameFolder game;
    for (const char* n : {"b", "B", "表", "ab", "a", "ｱ"}) game.Put(std::string("d\\") + n, "");
    std::vector<std::string> names;
    ListFilesInFolder("d", &names);
    // B is 42 and a is 61 in hex, so the capital comes first; a precedes ab as its prefix.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b", "表", "ｱ"}));  // ｱ = B1 after 表 = 95
}

TEST(Existence, WildcardsInTheLastComponent) {
    TempGameFolder game;
    game.Put("save\\Slot01.SAV", "");
    // A folder with a file's extension, so that *.sav matches one entry of each kind.
    game.PutFolder("save\\sub.sav");
    struct {
        const char* path;
        bool file, folder;
    } cases[] = {
        {"save\\slot01.sav", true, false}, {"SAVE", false, true},        {"save\\", false, true},
        {"save\\*.sav", true, true},       {"save\\slot??.sav", true, false}, {"save\\slot?.sav", false, false},
        {"save\\*", true, true},           {"save\\*.*", true, true},       {"save\\x*", false, false},
        {"s*\\slot01.sav", false, false},  // wildcards only in the last component
        {"nothing", false, false},         {"C:\\save", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFileExist(c.path), c.file) << c.path;
        EXPECT_EQ(IsDirectoryExist(c.path), c.folder) << c.path;
    }
}

TEST(Folders, MakeDirectoryIsOneLevel) {
    TempGameFolder game;
    EXPECT_TRUE(MakeDirectory("new"));
    EXPECT_FALSE(MakeDirectory("NEW"));  // exists already, in another case
    // Fails because the parent a does not exist.
    EXPECT_FALSE(MakeDirectory("a\\b"));
    EXPECT_TRUE(IsDirectoryExist("new"));
}

TEST(CFileFinder, WalksMatchesInByteOrder) {
    TempGameFolder game;
    game.Put("f\\b.txt", "");
    game.Put("f\\a.TXT", "");
    game.Put("f\\c.bin", "");
    CFileFinder finder;
    std::string n;
    // The pattern ignores case, so a.TXT matches, and c.bin is left out.
    ASSERT_TRUE(finder.FindFirst("f\\*.txt", &n));
    EXPECT_EQ(n, "a.TXT");
    ASSERT_TRUE(finder.FindNext(&n));
    EXPECT_EQ(n, "b.txt");
    EXPECT_FALSE(finder.FindNext(&n));
    // The used-up finder can start a new search; without a match FindFirst itself answers false.
    EXPECT_FALSE(finder.FindFirst("f\\*.png", &n));
}

TEST(Resources, LoadRegisteredResource) {
    CMemory m;
    // A missing resource has size 0, which a CMemory refuses.
    EXPECT_FALSE(LoadResourceToMemory(nullptr, &m, "PSO", 999));
    const uint8_t blob[] = {1, 2, 3};
    RegisterResource("PSO", 106, blob, sizeof blob);
    // The default arguments name the type and id just registered.
    ASSERT_TRUE(LoadResourceToMemory(nullptr, &m));
    EXPECT_EQ(m.GetSize(), 3);
    EXPECT_EQ(m.GetBuffer()[2], 3);
}

}  // namespace

}  // namespace base
