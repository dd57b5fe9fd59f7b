/*
 * Drives the updater as a separate process with scripted answers, then compares its exit code, the
 * boxes it recorded and the install folder with what that outcome must leave behind. The Flow
 * fixture gets an installation from UpdaterRun and writes a two-file package in SetUp; a test then
 * alters settings, package or files before calling Run. Run waits for the process to end, so the
 * record and the files are final when they are checked. Expected texts are compared as CP932
 * bytes, the encoding Shown converts to.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/instance_lock.h"
#include "platform/textcodec.h"
#include "tests/support/spawn.h"
#include "tests/support/test_env.h"
#include "tests/updater_run/updater_run_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kAborted = "アップデートを中止しました";

// The default version matches the newVersion that UpdaterRun puts in its package, so a test that
// changes one must pass the other.
std::string LastQuestion(const UpdaterRun& r, const std::string& version = "1.01") {
    return "インストールフォルダ【 " + r.Install() + " 】\nに、バージョン【 " + version +
           " 】のアップデートファイルをコピーします。\n\nよろしいですか？";
}

class Flow : public ::testing::Test {
protected:
    // The first folder of a package name is dropped on installing: CommonFiles\data\b.dat replaces
    // install\data\b.dat, while GameA\a.dat becomes the new file install\a.dat. The pair covers
    // both overwriting and adding.
    void SetUp() override {
        r.WritePackage(r.package, {{"CommonFiles\\data\\b.dat", "new b"}, {"GameA\\a.dat", "new a"}});
    }
    // Compares the list byte for byte with the text the UpdaterRun constructor writes, so the two
    // literals must change together. A changed b.dat, an added a.dat or a rewritten list each make
    // it false.
    bool Unchanged() const {
        return r.tmp.Get("install\\data\\b.dat") == "old" && !r.tmp.Exists("install\\a.dat") &&
               r.tmp.Get("install\\InstallInfo\\InstallFiles.ini") ==
                   "#InstallFileList {\r\n\"data\\b.dat\", 3, 0x00000001\r\n}\r\n";
    }
    UpdaterRun r;
};

TEST_F(Flow, ASuccessfulUpdate) {
    EXPECT_EQ(r.Run({"yes", "yes"}), 0);
    const auto shown = r.Shown();
    // Fatal on a mismatch, because the lines below index up to shown[3].
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, r.package.confirmation);  // shown as it is, "%" and all
    EXPECT_EQ(shown[0].kind, "box ok result 6");
    EXPECT_EQ(shown[1].text, LastQuestion(r));
    EXPECT_EQ(shown[2].kind, "dialog 103 result 0");
    EXPECT_EQ(shown[3].text, "アップデートに成功しました");
    EXPECT_EQ(r.tmp.Get("install\\data\\b.dat"), "new b");
    EXPECT_EQ(r.tmp.Get("install\\a.dat"), "new a");
    // Each size is 5, the length of "new a" and "new b". The two lines take 24 and 29 characters,
    // 53 in all, so they fit the buffer with their terminator.
    char line[96];
    std::snprintf(line, sizeof line, "\"a.dat\", 5, 0x%08x\r\n\"data\\b.dat\", 5, 0x%08x\r\n",
                  fixtures::Crc32Of("new a"), fixtures::Crc32Of("new b"));
    // The entry for b.dat is replaced, not repeated, and a.dat comes first although SetUp names it
    // second. The written list also ends with one more line break than the list it replaces.
    EXPECT_EQ(r.tmp.Get("install\\InstallInfo\\InstallFiles.ini"), std::string("#InstallFileList {\r\n") + line + "}\r\n\r\n");
}

TEST_F(Flow, EachDeclinedQuestionEndsWithMinusOneAndChangesNothing) {
    // An exit status keeps only the low eight bits, so the program's -1 arrives here as 255.
    EXPECT_EQ(r.Run({"no"}), 255);
    EXPECT_EQ(r.ShownTexts(), (std::vector<std::string>{r.package.confirmation, kAborted}));
    EXPECT_TRUE(Unchanged());
    // A second run on the same installation is valid only because the first left it unchanged. Its
    // boxes stand alone, since the previous record is deleted at each start.
    EXPECT_EQ(r.Run({"yes", "no"}), 255);
    EXPECT_EQ(r.ShownTexts(), (std::vector<std::string>{r.package.confirmation, LastQuestion(r), kAborted}));
    EXPECT_TRUE(Unchanged());
    // The folder is missing: the search question, declined or agreed.
    r.SetMachineConfig(std::string("[") + UpdaterRun::kKey + "]\nInstallPath=text:" + r.Install() + "-moved\n");
    const std::string search = "インストールフォルダ\n【 " + r.Install() +
                               "-moved 】\nがみつかりませんでした\n\nドライブレターが変更されている可能性があります。\n"
                               "他のドライブを検索してもよろしいですか？";
    EXPECT_EQ(r.Run({"yes", "no"}), 255);
    EXPECT_EQ(r.ShownTexts(), (std::vector<std::string>{r.package.confirmation, search, kAborted}));
    EXPECT_EQ(r.Run({"yes", "yes"}), 255);
    EXPECT_EQ(r.ShownTexts(), (std::vector<std::string>{r.package.confirmation, search,
                                                        "インストールフォルダは他のドライブにもみつかりませんでした"}));
    // Looks at the real install folder, which the settings stopped naming when "-moved" was added
    // to the path.
    EXPECT_TRUE(Unchanged());
}

TEST_F(Flow, NoticesThatStopTheUpdate) {
    // One way to stop an update: prepare spoils a complete setup, answers lead up to the failure,
    // and notice must be the last box shown.
    struct Case {
        const char* what;
        std::function<void(UpdaterRun&)> prepare;
        std::vector<std::string> answers;
        std::string notice;
    };
    const std::string longPath(2048, 'x');
    // The corrupted file "bad a" is as long as the "new a" it replaces, so its size gives nothing
    // away and only the CRC can tell them apart.
    const Case cases[] = {
        {"no package", [](UpdaterRun& u) { fs::remove(u.PackageFolder() + "/UpdateFiles/Update.ifo"); }, {},
         "アップデート情報ファイルの読み込みに失敗しました"},
        {"no key gives a folder",
         [&](UpdaterRun& u) {
             fixtures::IfoPackage p = u.package;
             // Each key fails in its own way: an empty name, a key absent from the settings, an
             // empty path, a 2048-character path, and a key whose valid folder is stored under
             // Other instead of InstallPath.
             p.keys = {"", "Software\\Nobody", "Software\\Empty", "Software\\Long", "Software\\NoValue"};
             u.WritePackage(p, {});
             u.SetMachineConfig("[Software\\Empty]\nInstallPath=text:\n[Software\\Long]\nInstallPath=text:" +
                                longPath + "\n[Software\\NoValue]\nOther=text:" + u.Install() + "\n");
         },
         {"yes"}, "インストールフォルダ情報がみつかりませんでした。\nゲームがインストールされていない可能性があります"},
        {"a version with a line break",
         [](UpdaterRun& u) { u.tmp.Put("install\\Version.txt", "1.00\r\n"); }, {"yes"},
         "現在のバージョン【 1.00\r\n 】に\nバージョン【 1.01 】をアップデートできません"},
        {"an unknown version not accepted",
         [](UpdaterRun& u) { fs::remove(u.Install() + "/Version.txt"); }, {"yes"},
         "現在のバージョン【 Unknown 】に\nバージョン【 1.01 】をアップデートできません"},
        {"a version that cannot be read",
         [](UpdaterRun& u) {
             // A socket where the file should be: there, but no file to read.
             fs::remove(u.Install() + "/Version.txt");
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             // The structure starts zeroed and at most size minus one bytes are copied, so the
             // path stays terminated. It has to fit sun_path for the socket to appear at the name
             // the updater looks for.
             std::strncpy(a.sun_path, (u.Install() + "/Version.txt").c_str(), sizeof a.sun_path - 1);
             ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             // Closing the descriptor does not remove the name bind created, so the entry is still
             // there when the updater runs.
             close(s);
         },
         {"yes"}, "現在のバージョン取得に失敗しました"},
        {"a corrupted package file",
         [](UpdaterRun& u) { u.tmp.Put("package\\UpdateFiles\\Files\\GameA\\a.dat", "bad a"); }, {"yes", "yes"},
         "コピー先ファイル【 " + std::string() + "%INSTALL%\\a.dat 】のCRCが一致しませんでした\n"
         "ファイルの書き込みに失敗した可能性があります"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new installation for each case, so that damage done by one prepare cannot reach the
        // next.
        UpdaterRun u;
        u.WritePackage(u.package, {{"CommonFiles\\data\\b.dat", "new b"}, {"GameA\\a.dat", "new a"}});
        c.prepare(u);
        EXPECT_EQ(u.Run(c.answers), 255);
        const auto texts = u.ShownTexts();
        ASSERT_FALSE(texts.empty());
        std::string want = c.notice;
        // The install folder differs for each UpdaterRun and is unknown when the table is built,
        // so the 9-character marker is filled in here.
        if (auto at = want.find("%INSTALL%"); at != std::string::npos) want.replace(at, 9, u.Install());
        EXPECT_EQ(texts.back(), want);
        // This holds for the corrupted package too: b.dat arrives intact there, yet one bad file
        // keeps the whole update from being installed.
        EXPECT_EQ(u.tmp.Get("install\\data\\b.dat"), "old");
        EXPECT_FALSE(u.tmp.Exists("install\\a.dat"));
    }
}

TEST_F(Flow, TheUnknownVersionAppliesWhenTheUpdateAcceptsIt) {
    fs::remove(r.Install() + "/Version.txt");
    fixtures::IfoPackage p = r.package;
    // Without Version.txt the program takes the version to be "Unknown" and looks for that word
    // among the accepted versions like any other. With the default list, 0.99 and 1.00, the same
    // installation is refused.
    p.accepted = {"Unknown"};
    r.WritePackage(p, {{"GameA\\a.dat", "new a"}});
    EXPECT_EQ(r.Run({"yes", "yes"}), 0);
    EXPECT_EQ(r.tmp.Get("install\\a.dat"), "new a");
}

TEST_F(Flow, TheRunningGameRefusesTheUpdateAndAnEmptyLockNameSkipsTheCheck) {
    platform::InstanceLock game;
    ASSERT_TRUE(game.Acquire(r.package.mutex));
    // The lock is checked after the confirmation, so the second "yes" is never asked for.
    EXPECT_EQ(r.Run({"yes", "yes"}), 255);
    EXPECT_EQ(r.ShownTexts(), (std::vector<std::string>{r.package.confirmation,
                                                        "ゲームが実行中なのでアップデートできません。\nアップデートを中止します"}));
    EXPECT_TRUE(Unchanged());
    fixtures::IfoPackage p = r.package;
    // The test still holds the first lock here, but the package no longer names one, so the update
    // goes through.
    p.mutex = "";
    r.WritePackage(p, {{"GameA\\a.dat", "new a"}});
    EXPECT_EQ(r.Run({"yes", "yes"}), 0);
}

TEST_F(Flow, TheGameCannotStartWhileTheUpdateRuns) {
    // A large update keeps the program busy; meanwhile its lock is held.
    fixtures::IfoPackage p = r.package;
    std::vector<std::pair<std::string, std::string>> files;
    // 24 files of 4 MiB make 96 MiB, enough work for the polling below to catch the lock while it
    // is held.
    for (int i = 0; i < 24; ++i) files.push_back({"GameA\\f" + std::to_string(i) + ".dat", std::string(4 << 20, char('a' + i))});
    r.WritePackage(p, files);
    const int pid = r.StartAndGetPid({"yes", "yes"});
    // waitpid treats 0 and -1 as "any child", so only a real process id may go further.
    ASSERT_GT(pid, 0);
    bool sawHeld = false;
    // Polls about every 2 ms, for at least 4 seconds if the lock never shows. If the process ends
    // first, the loop stops with sawHeld false and the test fails.
    for (int i = 0; i < 2000 && !sawHeld; ++i) {
        int st = 0;
        if (waitpid(pid, &st, WNOHANG) == pid) break;
        sawHeld = platform::IsInstanceRunning(p.mutex);
        usleep(2000);
    }
    int st = 0;
    // The process must be gone before the last check, which expects the lock to have been released
    // with it.
    waitpid(pid, &st, 0);
    EXPECT_TRUE(sawHeld);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_FALSE(platform::IsInstanceRunning(p.mutex));
}

}  // namespace

namespace {

TEST(FlowPaths, AnInstallPathEndingInASeparatorOrInProgramFormWorks) {
    for (std::string tail : {"/", "\\"}) {
        SCOPED_TRACE(tail);
        UpdaterRun r;
        r.WritePackage(r.package, {{"GameA\\a.dat", "new a"}});
        std::string path = r.Install() + tail;
        // The second round turns every separator round, not just the last: /tmp/x/install becomes
        // \tmp\x\install\. Both forms must lead to the same folder.
        if (tail == "\\")
            for (char& c : path)
                if (c == '/') c = '\\';
        r.SetMachineConfig(std::string("[") + UpdaterRun::kKey + "]\nInstallPath=text:" + path + "\n");
        // On a failure the last box is printed, since it usually names the reason the update
        // stopped.
        EXPECT_EQ(r.Run({"yes", "yes"}), 0) << (r.ShownTexts().empty() ? "" : r.ShownTexts().back());
        EXPECT_EQ(r.tmp.Get("install\\a.dat"), "new a");
    }
}

}  // namespace
