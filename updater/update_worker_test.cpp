/*
 * Drives a real UpdateWorker against a temporary installation and package folder, then compares
 * the files, the installed-file list, the progress marks and the message with what is expected. A
 * test writes a package, reads its entries back, starts the worker and joins it before looking at
 * any result. Refusals and cancels are judged by a snapshot of the installation taken before the
 * run, which must be equal afterwards. The test hooks place a cancel at an exact check, so most
 * cancel cases need no timing. The last two tests compare Crc32 with a second implementation and
 * with the standard check value.
 */
#include "updater/update_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>

#include "tests/fixtures/update_writers.h"
#include "tests/support/temp_game.h"
#include "updater/install_list.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

// b.dat is listed with CRC 1 so that an entry carried over unchanged can be told from a rewritten
// one. a.dat is on disk but not listed, so its line after an update is a new one.
const char kOldList[] =
    "#InstallerSetupFileVersion = 1\r\n#InstallFileList {\r\n\"data\\b.dat\", 3, 0x00000001\r\n}\r\n";
// The last part of the key, GameA, decides which package folder besides CommonFiles is installed.
const char kKey[] = "Software\\Velqsoft\\Orvane\\GameA";

// An installation (install/) with an installed-file list and an old data file,
// and a package folder (pkg/) beside it.
class WorkerTest : public ::testing::Test {
public:
    void SetUp() override {
        tmp_.Put("install\\InstallInfo\\InstallFiles.ini", kOldList);
        tmp_.Put("install\\data\\b.dat", "old");
        tmp_.Put("install\\a.dat", "old a");
    }
    std::string Install() const { return tmp_.GameDir() + "/install"; }
    std::string Package() const { return tmp_.GameDir() + "/pkg"; }

    // files are written to the package and listed; first holds entries that are listed without a
    // file being written for them. The entries are read back from Update.ifo, so the worker gets
    // them as the updater would. A failed ASSERT here leaves this function but not the test that
    // called it.
    void WritePackage(std::vector<std::pair<std::string, std::string>> files, std::vector<fixtures::IfoEntry> first = {}) {
        fixtures::IfoPackage p;
        p.entries = std::move(first);
        ASSERT_TRUE(fixtures::WriteUpdatePackage(Package(), p, files));
        entries_.clear();
        UpdatePackage read;
        ASSERT_TRUE(ReadUpdatePackage(Package() + "/UpdateFiles/Update.ifo", &read));
        entries_ = read.entries;
    }
    // Runs the worker to its end.
    void Run(std::string key = kKey) {
        marks_.clear();
        // The hook fills marks_ without a lock; the Join below puts its writes before any read by
        // the test. A value reported twice in a row is kept once.
        worker_.SetProgressHookForTest([this](int p) {
            if (marks_.empty() || marks_.back() != p) marks_.push_back(p);
        });
        // Several tests run the same worker_ again, so Start has to drop the failure, message and
        // cancel request of the run before.
        ASSERT_TRUE(worker_.Start(Install(), Package(), entries_, key));
        worker_.Join();
    }
    // Every file below the installation, hidden ones too, with its bytes.
    std::map<std::string, std::string> Installed() const {
        // Keys use '/', as in "data/b.dat", while the list and the package use '\\'. A temporary
        // file left beside its target would show up as an extra key.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(Install()))
            if (e.is_regular_file())
                out[fs::relative(e.path(), Install()).string()] = tmp_.Get("install\\" + fs::relative(e.path(), Install()).string());
        return out;
    }
    std::string List() const { return tmp_.Get("install\\InstallInfo\\InstallFiles.ini"); }

    // Declared before worker_, so the worker is destroyed first, while the folder object still
    // exists.
    TempGameFolder tmp_;
    UpdateWorker worker_;
    std::vector<UpdateFileEntry> entries_;
    std::vector<int> marks_;
};

TEST_F(WorkerTest, CopiesVerifiesAndListsWithItsProgressMarks) {
    const std::string big(2621440, 'b');  // two and a half chunks
    WritePackage({{"CommonFiles\\a.dat", "new a"}, {"GameA\\data\\b.dat", big}, {"GameB\\c.dat", "other game"}},
                 {});
    // An entry of CRC 0 is copied and listed, not verified.
    tmp_.Put("pkg\\UpdateFiles\\Files\\CommonFiles\\z.dat", "zzz");
    // Added by hand, after the package was read, to set the CRC to 0.
    entries_.push_back({"CommonFiles\\z.dat", 3, 0});
    Run();
    EXPECT_FALSE(worker_.Failed()) << worker_.Message();
    // Four entries share 0 to 40, ten points each, and 40 to 90, 12.5 each rounded down: 52, 65,
    // 77. The chunks of b.dat end at 2/5, 4/5 and the whole, giving 14, 18, 20 while copying and
    // 57, 62, 65 while verifying. c.dat uses up its share although it is not installed. The last
    // entry has no CRC to check, so 77 is followed directly by 100.
    EXPECT_EQ(marks_, (std::vector<int>{0, 10, 14, 18, 20, 30, 40, 52, 57, 62, 65, 77, 100}));
    const auto files = Installed();
    EXPECT_EQ(files.at("a.dat"), "new a");
    EXPECT_EQ(files.at("data/b.dat"), big);
    EXPECT_EQ(files.at("z.dat"), "zzz");
    EXPECT_EQ(files.count("c.dat"), 0u);
    // The three installed files and InstallFiles.ini.
    EXPECT_EQ(files.size(), 4u);  // no temporary file is left
    // The old line of b.dat is replaced, not doubled, and a.dat comes before it although it is
    // new. The version line of the old list is not written back, and a blank line ends the text.
    EXPECT_EQ(List(), "#InstallFileList {\r\n"
                      "\"a.dat\", 5, 0x" + [] {
                          char b[9];
                          std::snprintf(b, sizeof b, "%08x", fixtures::Crc32Of("new a"));
                          return std::string(b);
                      }() + "\r\n"
                      "\"data\\b.dat\", 2621440, 0x" + [&] {
                          char b[9];
                          std::snprintf(b, sizeof b, "%08x", fixtures::Crc32Of(big));
                          return std::string(b);
                      }() + "\r\n"
                      "\"z.dat\", 3, 0x00000000\r\n}\r\n\r\n");
    // The copy keeps the source's last write.
    struct stat src{}, dst{};
    ASSERT_EQ(stat((Package() + "/UpdateFiles/Files/GameA/data/b.dat").c_str(), &src), 0);
    ASSERT_EQ(stat((Install() + "/data/b.dat").c_str(), &dst), 0);
    EXPECT_EQ(src.st_mtim.tv_sec, dst.st_mtim.tv_sec);
    EXPECT_EQ(src.st_mtim.tv_nsec, dst.st_mtim.tv_nsec);
    // z.dat was not verified, so the status still names the file before it.
    EXPECT_EQ(worker_.Status(), "(確認) data\\b.dat");
}

// With the key ending in GameA, three paths are passed over without an error: another game's
// folder, CommonFiles in the wrong case, and a path with no folder at all.
TEST_F(WorkerTest, WhatEachGameKeyTakes) {
    WritePackage({{"GameB\\a.dat", "b"}, {"commonfiles\\a.dat", "case"}, {"top.dat", "top"}});
    Run();
    EXPECT_FALSE(worker_.Failed()) << worker_.Message();
    EXPECT_EQ(Installed().at("a.dat"), "old a");
    EXPECT_EQ(Installed().count("top.dat"), 0u);
    EXPECT_EQ(marks_.back(), 100);
    // Nothing taken: the list is still read and written back whole.
    EXPECT_EQ(List(), "#InstallFileList {\r\n\"data\\b.dat\", 3, 0x00000001\r\n}\r\n\r\n");
    // With an empty game key a path without '\' is taken whole.
    Run("");
    EXPECT_FALSE(worker_.Failed()) << worker_.Message();
    EXPECT_EQ(Installed().at("top.dat"), "top");
}

TEST_F(WorkerTest, NoEntriesGoStraightToTheList) {
    WritePackage({});
    Run();
    EXPECT_FALSE(worker_.Failed());
    // 0 is not reported: the progress already stands there, and its first change is to 100.
    EXPECT_EQ(marks_, (std::vector<int>{100}));
}

// Every refusal comes before anything changes: the installation, its list and
// its folders are as they were, and no temporary file is left behind.
TEST_F(WorkerTest, RefusalsLeaveTheInstallationAsItWas) {
    // message is a fragment looked for in the worker's message. prepare runs after the package is
    // written, so it can damage the package or the installation.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<fixtures::IfoEntry> entries;
        std::string message;
        std::function<void(WorkerTest&)> prepare;
    };
    auto crcOf = fixtures::Crc32Of;
    // Starts with the bracket that closes the source path, so it matches whatever the paths are.
    const std::string copyFailed = "】\nファイルのコピーに失敗しました";
    // The first six cases are bad paths, then comes a size exactly at the limit, which is already
    // refused. The CRC and list cases fail after the copying, when a.dat has a finished temporary
    // copy that must still not reach its place. The corrupted file differs from its entry by one
    // flipped CRC bit.
    const Case cases[] = {
        {"a parent step", {{"CommonFiles\\..\\x.dat", "x"}}, {}, "のパスが正しくない", nullptr},
        {"a dot step", {{"CommonFiles\\.\\x.dat", "x"}}, {}, "のパスが正しくない", nullptr},
        {"a rooted path", {}, {{"CommonFiles\\\\etc\\x.dat", 1, 0}}, "のパスが正しくない", nullptr},
        {"a colon", {}, {{"CommonFiles\\c:x.dat", 1, 0}}, "のパスが正しくない", nullptr},
        {"a slash", {}, {{"CommonFiles\\data/x.dat", 1, 0}}, "のパスが正しくない", nullptr},
        {"no file name", {}, {{"CommonFiles\\", 1, 0}}, "のパスが正しくない", nullptr},
        {"2 GiB", {}, {{"CommonFiles\\big.dat", 0x80000000u, 0}}, "は2GB以上ある", nullptr},
        {"a missing folder", {{"CommonFiles\\nofolder\\x.dat", "x"}}, {}, copyFailed, nullptr},
        {"a folder in the file's place", {{"CommonFiles\\data", "x"}}, {}, copyFailed, nullptr},
        {"a missing source", {}, {{"CommonFiles\\gone.dat", 1, 0}}, copyFailed, nullptr},
        {"a read-only file", {{"CommonFiles\\data\\b.dat", "new"}}, {}, copyFailed,
         [](WorkerTest& t) { chmod((t.Install() + "/data/b.dat").c_str(), 0444); }},
        {"a corrupted package file", {}, {{"CommonFiles\\data\\b.dat", 3, crcOf("new") ^ 1}},
         "のCRCが一致しませんでした", [](WorkerTest& t) { t.tmp_.Put("pkg\\UpdateFiles\\Files\\CommonFiles\\data\\b.dat", "new"); }},
        {"no installed-file list", {{"CommonFiles\\data\\b.dat", "new"}}, {}, "の読み込みに失敗しました",
         [](WorkerTest& t) { fs::remove(t.Install() + "/InstallInfo/InstallFiles.ini"); }},
        {"a list that does not read", {{"CommonFiles\\data\\b.dat", "new"}}, {}, "の読み込みに失敗しました",
         [](WorkerTest& t) { t.tmp_.Put("install\\InstallInfo\\InstallFiles.ini", "#InstallFileList {\"a\", 1, 5}"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the previous case must not remain, or an entry meant to have no source could
        // find one.
        fs::remove_all(Package());
        SetUp();
        chmod((Install() + "/data/b.dat").c_str(), 0644);
        // A good entry first, which would otherwise be installed.
        auto files = c.files;
        files.insert(files.begin(), {"CommonFiles\\a.dat", "new a"});
        WritePackage(files, c.entries);
        if (c.prepare) c.prepare(*this);
        // Taken after prepare, so a list that the case removed or spoiled counts as part of the
        // state to keep.
        const auto before = Installed();
        Run();
        EXPECT_TRUE(worker_.Failed());
        EXPECT_NE(worker_.Message().find(c.message), std::string::npos) << worker_.Message();
        EXPECT_EQ(Installed(), before);
        // 100 stands for a recorded update, so a refused one must stop below it.
        EXPECT_LT(marks_.empty() ? 0 : marks_.back(), 100);
    }
    chmod((Install() + "/data/b.dat").c_str(), 0644);
}

TEST_F(WorkerTest, AMissingFolderNamesTheDestinationFirst) {
    WritePackage({{"CommonFiles\\nofolder\\x.dat", "x"}});
    Run();
    EXPECT_EQ(worker_.Message(), "コピー先【 " + Install() + "\\nofolder\\x.dat 】\nコピー元【 " + Package() +
                                     "\\UpdateFiles\\Files\\CommonFiles\\nofolder\\x.dat 】\nファイルのコピーに失敗しました");
}

// A cancel seen at any check leaves every file and the list as they were.
TEST_F(WorkerTest, CancelAtEachCheckPointChangesNothing) {
    // Gives b.dat two chunks, so a check inside it can be met a first and a second time.
    const std::string big(1572864, 'n');  // a chunk and a half
    // chunk counts from 0. copyMessage is true for a cancel inside a file's copy, which ends as a
    // failed copy; between entries or while verifying, the request alone ends the run without a
    // failure.
    struct Case {
        CheckPoint where;
        size_t entry;
        int chunk;  // which time at that place
        bool copyMessage;
    };
    const Case cases[] = {
        {CheckPoint::CopyEntry, 0, 0, false}, {CheckPoint::CopyEntry, 1, 0, false},
        {CheckPoint::CopyChunk, 1, 0, true},  {CheckPoint::CopyChunk, 1, 1, true},
        {CheckPoint::VerifyEntry, 0, 0, false}, {CheckPoint::VerifyEntry, 1, 0, false},
        {CheckPoint::VerifyChunk, 1, 0, false}, {CheckPoint::VerifyChunk, 1, 1, false},
    };
    WritePackage({{"CommonFiles\\a.dat", "new a"}, {"CommonFiles\\data\\b.dat", big}});
    const auto before = Installed();
    for (const Case& c : cases) {
        // The digits are place, entry and chunk: 111 is the second CopyChunk of entry 1.
        SCOPED_TRACE(int(c.where) * 100 + int(c.entry) * 10 + c.chunk);
        int seen = 0;
        worker_.SetCheckHookForTest([&](CheckPoint where, size_t entry) {
            // seen counts visits to the chosen place only. With chunk 1 the first visit compares 0
            // and goes on, the second compares 1 and cancels.
            if (where == c.where && entry == c.entry && seen++ == c.chunk) worker_.SignalCancel();
        });
        Run();
        // The hook refers to seen and c, which end with this pass of the loop, so it must not
        // outlive them.
        worker_.SetCheckHookForTest(nullptr);
        // A higher count would mean the worker came to the same place again after the request.
        EXPECT_EQ(seen, c.chunk + 1);
        EXPECT_EQ(worker_.Failed(), c.copyMessage);
        if (c.copyMessage) {
            EXPECT_NE(worker_.Message().find("ファイルのコピーに失敗しました"), std::string::npos);
        }
        EXPECT_TRUE(marks_.empty() || marks_.back() < 100);
        EXPECT_EQ(Installed(), before);
    }
}

// The user's cancel: it waits for the worker and leaves the cancel message,
// unless every phase had finished by then.
TEST_F(WorkerTest, TheUsersCancel) {
    WritePackage({{"CommonFiles\\a.dat", "new a"}, {"CommonFiles\\data\\b.dat", "new b"}});
    const auto before = Installed();
    // One cancel arrives before the second file is copied, the other when nothing can be
    // interrupted any more.
    for (CheckPoint at : {CheckPoint::CopyEntry, CheckPoint::ListPhase}) {
        // Set on the worker thread and polled here, hence atomic. It also keeps the hook from
        // sleeping twice.
        std::atomic<bool> reached{false};
        worker_.SetCheckHookForTest([&](CheckPoint where, size_t entry) {
            if (where == at && entry == (at == CheckPoint::CopyEntry ? 1u : 0u) && !reached) {
                reached = true;
                usleep(200000);  // the cancel arrives while the worker is here
            }
        });
        ASSERT_TRUE(worker_.Start(Install(), Package(), entries_, kKey));
        while (!reached) usleep(1000);
        worker_.Cancel();
        EXPECT_FALSE(worker_.IsRunning());
        if (at == CheckPoint::CopyEntry) {
            // Unlike SignalCancel alone at the same check, Cancel marks the run as failed and
            // leaves its own message.
            EXPECT_TRUE(worker_.Failed());
            EXPECT_EQ(worker_.Message(),
                      "アップデートを中止しました。\n\nコピー中だったファイルは破損している可能性が高いため、\n"
                      "再度アップデートすることをおすすめします");
            EXPECT_EQ(Installed(), before);
        } else {
            // The list phase is not interrupted: the whole update was done.
            EXPECT_FALSE(worker_.Failed()) << worker_.Message();
            EXPECT_EQ(Installed().at("data/b.dat"), "new b");
        }
    }
    // The hook refers to the loop's reached, which is gone by now, so it has to be removed before
    // the next Run.
    worker_.SetCheckHookForTest(nullptr);
    // After the end a cancel changes nothing.
    Run();
    worker_.Cancel();
    EXPECT_FALSE(worker_.Failed());
}

TEST(Crc32, FoldedAndPlainPathsAgreeWithZlib) {
    std::string bytes(5000, '\0');
    uint32_t seed = 7;
    for (auto& c : bytes) {
        // A fixed seed and wrapping unsigned arithmetic give the same bytes in every run, so a
        // failure can be repeated.
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    // The lengths lie on and beside multiples of 16 and 64, where a block-wise path hands over to
    // its tail.
    for (size_t len : {0, 1, 15, 16, 63, 64, 65, 79, 80, 127, 128, 200, 1000, 4096, 4999, 5000}) {
        for (size_t offset : {0, 1, 7}) {
            // Length 5000 fits at offset 0 only; 4999 also fits at 1 but not at 7.
            if (offset + len > bytes.size()) continue;
            const std::string part = bytes.substr(offset, len);
            const auto* p = reinterpret_cast<const uint8_t*>(part.data());
            const uint32_t want = fixtures::Crc32Of(part);
            EXPECT_EQ(Crc32(0, p, len), want) << len << " at " << offset;
            // Continued from a running value, in two pieces.
            EXPECT_EQ(Crc32(Crc32(0, p, len / 3), p + len / 3, len - len / 3), want) << len;
            // The switch is global, so it is set back at once; EXPECT does not return, so the
            // reset is reached even after a mismatch.
            CrcFallbackForTest() = true;
            EXPECT_EQ(Crc32(0, p, len), want) << len;
            CrcFallbackForTest() = false;
        }
    }
}

TEST(Crc32, StandardCheckValue) {
    const std::string s = "123456789";
    // 0xCBF43926 is the published CRC-32 of these nine digits, so this test does not depend on the
    // fixture's own CRC.
    EXPECT_EQ(Crc32(0, reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
}

}  // namespace
}  // namespace updater
