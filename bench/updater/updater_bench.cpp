// updater_bench [ROUNDS] [FOLDER]: makes an update package of 200 files
// totalling 256 MiB (sizes from 64 KiB to about 2.6 MiB) in FOLDER (default:
// the system's temporary folder), then, ROUNDS times (default 5) in
// alternating order, applies it to an installation with the update worker
// (copy through temporary files, CRC-32 verify, rename, installed-file list)
// and copies the same files with `cp` into an empty folder. Each timed run
// writes into a fresh folder; the worker's flushes to disk are part of its
// time. Reports the median of each and the ratio worker / cp (goal: 2.0 at most).
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/timing.h"
#include "tests/fixtures/update_writers.h"
#include "updater/update_worker.h"

extern char** environ;

namespace {
using bench::NowMs;
using bench::Median;

namespace fs = std::filesystem;

int Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path root = fs::path(argc > 2 ? argv[2] : fs::temp_directory_path().string()) /
                          ("moorvale-updater-bench-" + std::to_string(getpid()));
    constexpr int kFiles = 200;
    constexpr uint64_t kTotal = 256ull << 20;
    // Sizes rising from 64 KiB in equal steps, the last file taking the remainder.
    std::vector<uint64_t> sizes(kFiles);
    uint64_t sum = 0;
    for (int i = 0; i < kFiles - 1; ++i) {
        sizes[i] = (64u << 10) + uint64_t(i) * 12831;
        sum += sizes[i];
    }
    sizes[kFiles - 1] = kTotal - sum;
    std::vector<std::pair<std::string, std::string>> files;
    uint32_t seed = 12345;
    for (int i = 0; i < kFiles; ++i) {
        std::string bytes(sizes[i], '\0');
        for (auto& c : bytes) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        char name[64];
        std::snprintf(name, sizeof name, "CommonFiles\\data\\file%03d.dat", i);
        files.push_back({name, std::move(bytes)});
    }
    if (!fixtures::WriteUpdatePackage((root / "pkg").string(), {}, files)) {
        std::fprintf(stderr, "updater_bench: cannot write the package under %s\n", root.c_str());
        return 1;
    }
    files.clear();
    updater::UpdatePackage package;
    if (!updater::ReadUpdatePackage((root / "pkg" / "UpdateFiles" / "Update.ifo").string(), &package)) return 1;
    std::vector<std::string> cpArgs = {"cp"};
    for (const auto& e : fs::directory_iterator(root / "pkg" / "UpdateFiles" / "Files" / "CommonFiles" / "data"))
        cpArgs.push_back(e.path().string());
    std::sort(cpArgs.begin() + 1, cpArgs.end());
    Spawn({"sync"});

    std::vector<double> worker, cp, copyMs, verifyMs;
    for (int r = 0; r < rounds; ++r) {
        for (int which = 0; which < 2; ++which) {
            const bool workerFirst = r % 2 == 0;
            const bool runWorker = (which == 0) == workerFirst;
            const fs::path dest = root / ("run" + std::to_string(r) + (runWorker ? "w" : "c"));
            if (runWorker) {
                fs::create_directories(dest / "data");
                fs::create_directories(dest / "InstallInfo");
                std::ofstream(dest / "InstallInfo" / "InstallFiles.ini") << "#InstallFileList {\r\n}\r\n";
                updater::UpdateWorker w;
                double t40 = 0, t90 = 0;
                w.SetProgressHookForTest([&](int p) {
                    if (p >= 40 && !t40) t40 = NowMs();
                    if (p >= 90 && !t90) t90 = NowMs();
                });
                const double t0 = NowMs();
                if (!w.Start(dest.string(), (root / "pkg").string(), package.entries, "Software\\Bench")) return 1;
                w.Join();
                worker.push_back(NowMs() - t0);
                copyMs.push_back(t40 - t0);
                verifyMs.push_back(t90 - t40);
                if (w.Failed()) {
                    std::fprintf(stderr, "updater_bench: the update failed\n");
                    return 1;
                }
            } else {
                fs::create_directories(dest / "data");
                std::vector<std::string> args = cpArgs;
                args.push_back((dest / "data").string());
                const double t0 = NowMs();
                if (Spawn(args) != 0) return 1;
                cp.push_back(NowMs() - t0);
            }
            fs::remove_all(dest);
            Spawn({"sync"});  // neither run pays for the other's writes
        }
    }
    fs::remove_all(root);
    const double mw = Median(worker), mc = Median(cp);
    std::printf("update of 200 files, 256 MiB: worker %.1f ms, cp %.1f ms (medians of %d), ratio %.2f (goal <= 2.00)\n",
                mw, mc, rounds, mw / mc);
    std::printf("  worker phases: copy %.1f ms, verify %.1f ms, list and renames %.1f ms\n", Median(copyMs),
                Median(verifyMs), mw - Median(copyMs) - Median(verifyMs));
    return 0;
}
