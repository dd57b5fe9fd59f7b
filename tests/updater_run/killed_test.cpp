/*
 * Kills the updater at chosen moments of a 24-file update and checks that no installed file or
 * list is left half-written. Look polls the install folder from outside to tell how far the
 * process has come, and a Moment decides from that snapshot whether to send the kill. Once the
 * process has been reaped, each file is compared with its whole old and new contents. One run is
 * left to finish as a control.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/updater_run/updater_run_support.h"
#include "updater/install_list.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 24;
// Old files are 1 MiB of a lower-case letter, new ones 1.5 MiB of the upper-case one. The
// different sizes let Look recognise a replaced file without reading it.
std::string OldBytes(int i) { return std::string(1 << 20, char('a' + i)); }
std::string NewBytes(int i) { return std::string(3 << 19, char('A' + i)); }
std::string Name(int i) { return "data\\f" + std::to_string(100 + i) + ".dat"; }

struct Seen {
    int temporaries = 0;  // copies under way beside their targets
    int replaced = 0;     // targets that already hold the new bytes' size
};

// The folder changes while it is being read. If a file vanishes before its size is taken,
// file_size returns the largest value instead of throwing, so the file is not counted. The 3-byte
// b.dat matches neither test.
Seen Look(const UpdaterRun& u) {
    Seen s;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(u.Install() + "/data", ec)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.') ++s.temporaries;
        else if (e.file_size(ec) == NewBytes(0).size()) ++s.replaced;
    }
    return s;
}

// Killed at any moment, the updater leaves each installed file whole: the old
// bytes or the new ones, never a mix; the list too is the old one or the new.
TEST(KilledUpdater, LeavesEveryFileOldOrNew) {
    struct Moment {
        const char* what;
        std::function<bool(const Seen&)> now;  // null: never killed
    };
    // Waiting for 12 temporaries at once works because copies gather beside their targets before
    // they are moved into place.
    const Moment moments[] = {
        {"the first copy under way", [](const Seen& s) { return s.temporaries > 0; }},
        {"half the copies made", [](const Seen& s) { return s.temporaries >= kFiles / 2; }},
        {"the first file replaced", [](const Seen& s) { return s.replaced > 0; }},
        {"never", nullptr},
    };
    int killedMidway = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        UpdaterRun u;
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 0; i < kFiles; ++i) {
            u.tmp.Put("install\\" + Name(i), OldBytes(i));
            files.push_back({"GameA\\" + Name(i), NewBytes(i)});
        }
        const std::string oldList = u.tmp.Get("install\\InstallInfo\\InstallFiles.ini");
        u.WritePackage(u.package, files);
        const int pid = u.StartAndGetPid({"yes", "yes"});
        ASSERT_GT(pid, 0);
        int st = 0;
        bool ended = false;
        // Without a condition the loop is skipped. ended records that waitpid has already reaped
        // the process, which must not be waited for again.
        while (m.now && !(ended = waitpid(pid, &st, WNOHANG) == pid)) {
            if (m.now(Look(u))) {
                // SIGKILL cannot be caught, so the updater gets no chance to tidy up. The process
                // is not yet reaped, so the id cannot belong to another one.
                kill(pid, SIGKILL);
                ++killedMidway;
                break;
            }
            usleep(200);
        }
        // Also reaps a killed process, so nothing is still writing when the files are read.
        if (!ended) waitpid(pid, &st, 0);
        if (!m.now) {
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the update did not get to its end";
        }
        int fresh = 0;
        for (int i = 0; i < kFiles; ++i) {
            const std::string now = u.tmp.Get("install\\" + Name(i));
            EXPECT_TRUE(now == OldBytes(i) || now == NewBytes(i)) << Name(i) << " has " << now.size() << " bytes";
            fresh += now == NewBytes(i);
        }
        const std::string list = u.tmp.Get("install\\InstallInfo\\InstallFiles.ini");
        std::vector<updater::UpdateFileEntry> entries;
        // The new list holds 25 entries: the 24 files and b.dat, which was listed before and is
        // kept.
        EXPECT_TRUE(list == oldList || (updater::ParseInstallFileList(list, &entries) && entries.size() == kFiles + 1));
        // The new list only follows the last file.
        if (list != oldList) {
            EXPECT_EQ(fresh, kFiles);
        }
    }
    // A fast update may slip past one moment between two polls, so a single kill over all the runs
    // is enough.
    EXPECT_GT(killedMidway, 0) << "no kill came while the update was under way";
}

}  // namespace
