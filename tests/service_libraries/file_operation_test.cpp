// FileOperation over a temporary game folder (the current folder), with
// Shift-JIS names, local times and links a deletion must not follow; and
// InstallInfo's probe of the machine-wide settings.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "include/service_libraries.h"
#include "libraries/install_info/install_info.h"
#include "platform/textcodec.h"
#include "tests/service_libraries/native_call_test_support.h"
#include "tests/support/temp_game.h"

namespace {

namespace fs = std::filesystem;
using namespace nativecall;

// Checks the file functions against real files in a temporary game folder made anew for each test.
// Paths reach the library as Shift-JIS text with backslashes, while the tests look at the outcome
// through game and std::filesystem; N and Cp932Names convert between the two namings. The time
// test also switches the process's time zone, which LocalZone restores. The InstallInfo tests
// stand apart from the fixture: they write a machine.ini under the temporary root and ask whether
// a title counts as installed.
class FileOperation : public ::testing::Test {
protected:
    bool Do(const char* fn, const std::string& path) {
        Text p(path);
        return Yes(kFileOperationLibrary, fn, {Str(&p)});
    }
    std::string N(const char* cp932) const { return game.Native(cp932); }
    std::vector<std::string> Cp932Names(const char* folder) const {
        std::vector<std::string> names;
        for (const std::string& n : game.NamesIn(folder)) names.push_back(platform::Utf8ToCp932Name(n));
        return names;
    }
    // Takes the write bit from owner, group and others. On POSIX, deleting a file depends on its
    // folder's permission and not on the file's own, so the library has to look at this bit itself
    // to refuse.
    void ReadOnly(const char* cp932) const { fs::permissions(N(cp932), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove); }
    TempGameFolder game;
};

TEST_F(FileOperation, ExistDeleteAndCopy) {
    game.Put("a.txt", "A");
    game.Put("b.txt", "old B");
    game.PutFolder("a_dir");
    // A pattern is answered by its first match alone: '.' (0x2E) sorts before '_' (0x5F), so "a*"
    // finds a.txt and counts as no folder, although a_dir matches too.
    struct Case {
        const char* path;
        bool file, folder;
    } cases[] = {
        {"a.txt", true, false},    {"A.TXT", true, false},   {"a_dir", false, true}, {"missing", false, false},
        {"a*", true, false},       // the first match by bytes is a.txt
        {"a_*", false, true},      {"*.none", false, false}, {"", false, false},     {"C:\\a.txt", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Do("ExistFile", c.path), c.file) << c.path;
        EXPECT_EQ(Do("ExistFolder", c.path), c.folder) << c.path;
    }
    Text dst("b.txt"), src("a.txt"), none("none.txt");
    EXPECT_TRUE(Yes(kFileOperationLibrary, "CopyFile", {Str(&dst), Str(&src)}));
    EXPECT_EQ(game.Get("b.txt"), "A");
    EXPECT_FALSE(Yes(kFileOperationLibrary, "CopyFile", {Str(&dst), Str(&none)}));
    EXPECT_EQ(game.Get("b.txt"), "A");

    ReadOnly("b.txt");
    EXPECT_FALSE(Do("DeleteFile", "b.txt"));  // the read-only attribute holds
    EXPECT_FALSE(Yes(kFileOperationLibrary, "CopyFile", {Str(&dst), Str(&src)}));
    EXPECT_TRUE(game.Exists("b.txt"));
    EXPECT_FALSE(Do("DeleteFile", "a_dir"));
    EXPECT_TRUE(Do("DeleteFile", "a.txt"));
    EXPECT_FALSE(game.Exists("a.txt"));
    EXPECT_FALSE(Do("DeleteFile", "a.txt"));
}

TEST_F(FileOperation, SizeOfAFile) {
    game.Put("five.bin", "12345");
    game.PutFolder("dir");
    Text five("five.bin"), missing("missing.bin"), dir("dir");
    // size starts at -1 so that a 0 afterwards proves the failed call wrote it.
    int32_t size = -1;
    EXPECT_TRUE(Yes(kFileOperationLibrary, "GetFileSize", {Str(&five), Slot(&size)}));
    EXPECT_EQ(size, 5);
    size = -1;
    EXPECT_FALSE(Yes(kFileOperationLibrary, "GetFileSize", {Str(&missing), Slot(&size)}));
    EXPECT_EQ(size, 0);
    size = -1;
    EXPECT_FALSE(Yes(kFileOperationLibrary, "GetFileSize", {Str(&dir), Slot(&size)}));
    EXPECT_EQ(size, 0);
}

// Switches the process to another time zone until the end of the scope. old_ stays empty when TZ
// was not set, which lets the destructor tell unset from set to nothing. tzset must follow each
// change, or the C library may go on using the earlier zone.
class LocalZone {
public:
    explicit LocalZone(const char* tz) {
        if (const char* old = getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~LocalZone() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST_F(FileOperation, TimesInLocalTime) {
    // In a POSIX TZ value the sign is reversed: JST-9 means nine hours ahead of UTC.
    LocalZone zone("JST-9");
    game.Put("t.txt", "x");
    // 2023-11-14 22:13:20 UTC is Wednesday 2023-11-15 07:13:20 in Japan.
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, N("t.txt").c_str(), times, 0), 0);
    Text path("t.txt");
    for (const char* fn : {"GetFileLastWriteTime", "GetFileLastAccessTime"}) {
        // Order of the slots: year, month, day, weekday counted from Sunday as 0, hour, minute,
        // second; the 3 below is Wednesday.
        int32_t v[7] = {-1, -1, -1, -1, -1, -1, -1};
        EXPECT_TRUE(Yes(kFileOperationLibrary, fn,
                        {Str(&path), Slot(&v[0]), Slot(&v[1]), Slot(&v[2]), Slot(&v[3]), Slot(&v[4]), Slot(&v[5]), Slot(&v[6])}))
            << fn;
        EXPECT_EQ(std::vector<int32_t>(v, v + 7), (std::vector<int32_t>{2023, 11, 15, 3, 7, 13, 20})) << fn;
    }
    // Creation: the birth time where the file system keeps one, else the last write.
    int32_t c[7] = {};
    EXPECT_TRUE(Yes(kFileOperationLibrary, "GetFileCreationTime",
                    {Str(&path), Slot(&c[0]), Slot(&c[1]), Slot(&c[2]), Slot(&c[3]), Slot(&c[4]), Slot(&c[5]), Slot(&c[6])}));
    // utimensat cannot set a birth time, so only ranges can be checked; the year test holds both
    // for a new birth time and for the 2023 last write.
    EXPECT_GE(c[0], 2023);
    EXPECT_TRUE(c[1] >= 1 && c[1] <= 12 && c[3] >= 0 && c[3] <= 6);
    // A missing file or a folder: all seven 0.
    game.PutFolder("d");
    for (const char* p : {"missing.txt", "d"}) {
        Text m(p);
        int32_t v[7] = {9, 9, 9, 9, 9, 9, 9};
        EXPECT_FALSE(Yes(kFileOperationLibrary, "GetFileCreationTime",
                         {Str(&m), Slot(&v[0]), Slot(&v[1]), Slot(&v[2]), Slot(&v[3]), Slot(&v[4]), Slot(&v[5]), Slot(&v[6])}));
        EXPECT_EQ(std::vector<int32_t>(v, v + 7), std::vector<int32_t>(7, 0)) << p;
    }
}

TEST_F(FileOperation, CreateFolderLevelByLevel) {
    EXPECT_TRUE(Do("CreateFolder", "one\\two\\three"));
    EXPECT_TRUE(fs::is_directory(game.GameDir() + "/one/two/three"));
    EXPECT_TRUE(Do("CreateFolder", "one\\two\\three"));  // all there already
    EXPECT_TRUE(Do("CreateFolder", "one\\two\\four\\"));
    EXPECT_TRUE(fs::is_directory(game.GameDir() + "/one/two/four"));
    // 表 and ソ end in 0x5C: only the real backslash separates.
    EXPECT_TRUE(Do("CreateFolder", "表示\\ソフト"));
    // A split at any 0x5C byte would cut 表 in two and leave other names here.
    EXPECT_EQ(Cp932Names(""), (std::vector<std::string>{"one", "表示"}));
    EXPECT_EQ(Cp932Names("表示"), std::vector<std::string>{"ソフト"});
    // A level that is a file cannot be made.
    game.Put("file", "x");
    EXPECT_FALSE(Do("CreateFolder", "file\\below"));
    // Drives and network shares are skipped, and then refused by the path layer.
    EXPECT_FALSE(Do("CreateFolder", "C:\\x"));
    EXPECT_FALSE(Do("CreateFolder", "\\\\server\\share\\x"));
}

TEST_F(FileOperation, ListsOfFilesAndFolders) {
    for (const char* f : {"b.txt", "B.txt", "表.txt", "a.txt", ".hidden", "sub\\inner.txt"}) game.Put(f, "x");
    game.PutFolder(".cache");
    game.PutFolder("ソ");
    StringArray names;
    // Three old items make sure that the list replaces what the array held.
    names.items.resize(3);
    Text here("."), none("no such folder");
    EXPECT_TRUE(Yes(kFileOperationLibrary, "GetFileList", {Str(&here), Arr(&names)}));
    // .hidden is left out and sub is not entered; the folder list below does include .cache.
    EXPECT_EQ(names.Names(), (std::vector<std::string>{"B.txt", "a.txt", "b.txt", "表.txt"}));  // by bytes
    EXPECT_TRUE(Yes(kFileOperationLibrary, "GetFolderList", {Str(&here), Arr(&names)}));
    EXPECT_EQ(names.Names(), (std::vector<std::string>{".cache", "sub", "ソ"}));
    EXPECT_TRUE(Yes(kFileOperationLibrary, "GetFileList", {Str(&none), Arr(&names)}));
    EXPECT_TRUE(names.Names().empty());
    Text sub("sub");
    // Filling the array is the step that fails here: sub holds one file, so the list needs an
    // element.
    names.refuseAlloc = true;
    EXPECT_FALSE(Yes(kFileOperationLibrary, "GetFileList", {Str(&sub), Arr(&names)}));
}

TEST_F(FileOperation, DeleteFolderStopsAtAReadOnlyFile) {
    for (const char* f : {"top\\a\\1.txt", "top\\b\\2.txt", "top\\c\\3.txt", "top\\4.txt"}) game.Put(f, "x");
    ReadOnly("top\\b\\2.txt");
    EXPECT_FALSE(Do("DeleteFolder", "top"));
    // 4.txt sorts before a and is still there, so a level's subfolders are deleted before its own
    // files.
    EXPECT_EQ(Cp932Names("top"), (std::vector<std::string>{"4.txt", "b", "c"}));  // a went, c was not reached
    EXPECT_TRUE(game.Exists("top\\b\\2.txt"));
    fs::permissions(N("top\\b\\2.txt"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(Do("DeleteFolder", "top"));
    EXPECT_FALSE(game.Exists("top"));
    EXPECT_FALSE(Do("DeleteFolder", "top"));
}

TEST_F(FileOperation, DeleteFolderLeavesHiddenFilesAndTheirFolder) {
    game.Put("h\\.keep", "x");
    game.Put("h\\shown.txt", "x");
    game.Put("h\\.dir\\inner", "x");
    // .dir goes with its content, but .keep stays and holds its folder in place, so the result is
    // false although the rest was deleted.
    EXPECT_FALSE(Do("DeleteFolder", "h"));
    EXPECT_EQ(Cp932Names("h"), std::vector<std::string>{".keep"});  // hidden folders go, hidden files stay
}

TEST_F(FileOperation, DeleteFolderNeverFollowsALink) {
    game.Put("outside\\precious.txt", "keep me");
    game.Put("tree\\表\\file.txt", "x");
    // The links are made through native paths, and both point outside the tree: one to a folder,
    // one to a file. Following either would lose precious.txt.
    fs::create_directory_symlink(game.GameDir() + "/outside", N("tree\\表\\link"));
    fs::create_symlink(game.GameDir() + "/outside/precious.txt", N("tree\\filelink"));
    EXPECT_TRUE(Do("DeleteFolder", "tree"));
    EXPECT_FALSE(game.Exists("tree"));
    EXPECT_EQ(game.Get("outside\\precious.txt"), "keep me");
    // A path that is itself a link to a folder removes only the link.
    fs::create_directory_symlink(game.GameDir() + "/outside", N("alias"));
    EXPECT_TRUE(Do("DeleteFolder", "alias"));
    EXPECT_FALSE(fs::is_symlink(N("alias")));
    EXPECT_EQ(game.Get("outside\\precious.txt"), "keep me");
    EXPECT_FALSE(Do("DeleteFolder", "outside\\precious.txt"));  // not a folder
}

// The path is reduced first, and the folder it then names is deleted: x\y\..\z becomes x\z, so x
// stays with y and 3.txt. A path that comes out at the game folder or above it is refused.
TEST_F(FileOperation, DeleteFolderResolvesDotsBeforeActing) {
    struct Case {
        const char* path;
        bool result;
        std::vector<std::string> left;  // what the game folder holds afterwards
    } cases[] = {
        {"x\\y\\..", true, {"keep"}},           // names x: x goes, whole
        {"x\\.\\y", true, {"keep", "x"}},       // names x\y
        {"x\\y\\..\\z", true, {"keep", "x"}},
        {"x\\..", false, {"keep", "x"}},         // the current folder: nothing is done
        {"x\\y\\..\\..\\..", false, {"keep", "x"}},
        {".", false, {"keep", "x"}},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case, because an earlier one may have removed x or part of it.
        for (const char* f : {"x\\y\\1.txt", "x\\z\\2.txt", "x\\3.txt", "keep\\4.txt"}) game.Put(f, "x");
        EXPECT_EQ(Do("DeleteFolder", c.path), c.result) << c.path;
        EXPECT_EQ(Cp932Names(""), c.left) << c.path;
        EXPECT_TRUE(game.Exists("keep\\4.txt")) << c.path;
        if (std::string(c.path) == "x\\.\\y") {
            EXPECT_EQ(Cp932Names("x"), (std::vector<std::string>{"3.txt", "z"}));
        }
        if (!c.result) {
            EXPECT_TRUE(game.Exists("x\\y\\1.txt")) << c.path;
        }
    }
}

TEST_F(FileOperation, StarDotMatchesNamesWithoutAnExtension) {
    game.Put("w\\a.txt", "x");
    // A final dot in a pattern stands for no extension: *. skips a.txt and matches noext, and a*.
    // finds nothing even at the end because a.txt has one.
    EXPECT_FALSE(Do("ExistFile", "w\\*."));
    game.Put("w\\noext", "x");
    EXPECT_TRUE(Do("ExistFile", "w\\*."));
    EXPECT_TRUE(Do("ExistFile", "w\\no*."));
    EXPECT_FALSE(Do("ExistFile", "w\\a*."));
}

TEST(InstallInfo, TheKnownTitleAndTheMachineKey) {
    TempGameFolder game;
    const std::string known = "試験用";  // a test title; the build supplies the real one
    EXPECT_FALSE(installinfo::IsInstalled(known, known));  // no key yet
    // A section without values is enough. The stream is a temporary, closed at the end of the
    // statement, so the file is complete before IsInstalled reads it.
    std::ofstream(game.Root() + "/machine.ini") << "[SOFTWARE\\VelqSoftGames\\Halvegrin]\n";
    EXPECT_TRUE(installinfo::IsInstalled(known, known));
    EXPECT_EQ(known.size(), 6u);
    // The title must match whole: empty text, one character more, the first four bytes and the
    // key's last part all fail.
    for (const std::string& other : {std::string(), known + "2", known.substr(0, 4), std::string("Halvegrin")})
        EXPECT_FALSE(installinfo::IsInstalled(other, known)) << other;
    EXPECT_FALSE(installinfo::IsInstalled("", ""));  // a build without a title knows nothing
    // The script's call uses the build's title.
    Text title(known);
    // The build decides which title it knows, so the expected value is worked out from KnownTitle
    // and not fixed.
    EXPECT_EQ(Yes(kInstallInfoLibrary, "IsInstalledGame", {Str(&title)}), installinfo::KnownTitle() == known);
    Text empty("");
    EXPECT_FALSE(Yes(kInstallInfoLibrary, "IsInstalledGame", {Str(&empty)}));
}

TEST(InstallInfo, TheDefaultBuildKnowsItsTitle) {
    TempGameFolder game;
    std::ofstream(game.Root() + "/machine.ini") << "[SOFTWARE\\VelqSoftGames\\Halvegrin]\n";
    const std::string title(installinfo::KnownTitle());
    ASSERT_EQ(title, "ハルヴ");
    EXPECT_EQ(title.size(), 6u);  // three two-byte characters
    Text t(title);
    EXPECT_TRUE(Yes(kInstallInfoLibrary, "IsInstalledGame", {Str(&t)}));
}

}  // namespace
