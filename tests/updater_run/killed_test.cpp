#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/updater_run/updater_run_support.h"
#include "updater/install_list.h"

namespace {

// Killed at any moment, the updater leaves each installed file whole: the old
// bytes or the new ones, never a mix; the list too is the old one or the new.
TEST(KilledUpdater, LeavesEveryFileOldOrNew) {
    constexpr int kFiles = 24;
    auto oldBytes = [](int i) { return std::string(1 << 20, char('a' + i)); };
    auto newBytes = [](int i) { return std::string(3 << 19, char('A' + i)); };
    auto name = [](int i) { return "data\\f" + std::to_string(100 + i) + ".dat"; };
    bool completed = false;
    int interrupted = 0;  // runs killed with copies under way
    for (int delayMs : {30, 80, 150, 250, 400, 600, 900, 1300, 2000, 3000}) {
        SCOPED_TRACE(delayMs);
        UpdaterRun u;
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 0; i < kFiles; ++i) {
            u.tmp.Put("install\\" + name(i), oldBytes(i));
            files.push_back({"GameA\\" + name(i), newBytes(i)});
        }
        const std::string oldList = u.tmp.Get("install\\InstallInfo\\InstallFiles.ini");
        u.WritePackage(u.package, files);
        const int pid = u.StartAndGetPid({"yes", "yes"});
        ASSERT_GT(pid, 0);
        usleep(useconds_t(delayMs) * 1000);
        kill(pid, SIGKILL);
        int st = 0;
        waitpid(pid, &st, 0);
        completed = completed || (WIFEXITED(st) && WEXITSTATUS(st) == 0);
        for (const auto& e : std::filesystem::directory_iterator(u.Install() + "/data"))
            if (e.path().filename().string()[0] == '.') {
                ++interrupted;
                break;
            }
        int fresh = 0;
        for (int i = 0; i < kFiles; ++i) {
            const std::string now = u.tmp.Get("install\\" + name(i));
            EXPECT_TRUE(now == oldBytes(i) || now == newBytes(i)) << name(i) << " has " << now.size() << " bytes";
            fresh += now == newBytes(i);
        }
        const std::string list = u.tmp.Get("install\\InstallInfo\\InstallFiles.ini");
        std::vector<updater::UpdateFileEntry> entries;
        EXPECT_TRUE(list == oldList || (updater::ParseInstallFileList(list, &entries) && entries.size() == kFiles + 1));
        // The new list only follows the last file.
        if (list != oldList) {
            EXPECT_EQ(fresh, kFiles);
        }
        if (completed) break;
    }
    EXPECT_TRUE(completed) << "the update never got to its end";
    EXPECT_GT(interrupted, 0) << "no kill came while files were being copied";
}

}  // namespace
