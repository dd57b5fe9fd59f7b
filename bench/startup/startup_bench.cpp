// startup_bench [ROUNDS]: starts the sample game (build/samples/game) ROUNDS
// times (default 7) headless and, when DISPLAY is set (run it under
// `xvfb-run -a`), on the X display, and reports the median wall time from
// the spawn to the first picture the program presents (told on stderr through
// MOORVALE_REPORT_FIRST_FRAME) and the peak resident memory of the run, which
// is ended by SIGTERM a second after that picture (its music playing). The references, started
// the same way in alternating rounds: this program re-run as a bare process
// that tells at once (headless), and as a bare SDL window that presents one
// picture through its window surface (X). Goals: 50 ms headless, 100 ms and
// 64 MB on the X display.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/timing.h"

extern char** environ;

namespace {
using bench::NowMs;
using bench::Median;

const char kTold[] = "first picture presented";

std::string SelfDir() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, size_t(n));
    return p.substr(0, p.find_last_of('/'));
}

struct Run {
    bool ok = false;
    double firstMs = 0;  // spawn to the line on stderr
    double peakMb = 0;   // ru_maxrss of the child
};

// Spawns argv with the extra environment, waits for the line, lets it run
// `linger` ms more, ends it with SIGTERM and collects its peak memory.
Run Measure(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, int linger) {
    Run r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& x : extraEnv)
            if (std::strncmp(*e, x.c_str(), x.find('=') + 1) == 0) replaced = true;
        if (!replaced) env.push_back(*e);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    pid_t pid = 0;
    const double t0 = NowMs();
    const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return r;
    }
    std::string seen;
    char buf[512];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, size_t(n));
        if (seen.find(kTold) != std::string::npos) {
            r.firstMs = NowMs() - t0;
            r.ok = true;
            break;
        }
    }
    if (r.ok) {
        timespec nap{linger / 1000, long(linger % 1000) * 1000000L};
        nanosleep(&nap, nullptr);
    }
    kill(pid, SIGTERM);
    // Keep the pipe drained so that the child never blocks on stderr while ending.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    rusage ru{};
    for (int i = 0; i < 500; ++i) {
        while (read(fds[0], buf, sizeof buf) > 0) {
        }
        if (wait4(pid, &status, WNOHANG, &ru) == pid) break;
        timespec nap{0, 10000000L};
        nanosleep(&nap, nullptr);
        if (i == 499) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &ru);
        }
    }
    close(fds[0]);
    r.peakMb = double(ru.ru_maxrss) / 1024.0;
    if (!r.ok) std::fprintf(stderr, "startup_bench: %s never told its first picture:\n%s\n", argv[0].c_str(), seen.c_str());
    return r;
}

// The bare SDL window: one picture through the window surface, then idle until SIGTERM.
int BareWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 240, 0);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s) return 1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGB(s->format, x, y, 128);
    SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(w);
    std::fprintf(stderr, "bare: %s\n", kTold);
    std::fflush(stderr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    for (;;) {
        SDL_PumpEvents();
        timespec t{0, 0};
        siginfo_t info;
        timespec wait{0, 10000000L};
        if (sigtimedwait(&set, &info, &wait) == SIGTERM) break;
        (void)t;
    }
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return BareWindow();
    if (argc > 1 && std::strcmp(argv[1], "--bare-process") == 0) {
        std::fprintf(stderr, "bare: %s\n", kTold);
        std::fflush(stderr);
        pause();
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string bin = SelfDir();
    const std::string program = bin + "/moorvale", game = bin + "/../samples/game", self = bin + "/startup_bench";
    char tmpl[] = "/tmp/moorvale-startup-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string tmp = tmpl;
    const std::vector<std::string> common = {"MOORVALE_REPORT_FIRST_FRAME=1", "MOORVALE_DOCUMENTS_DIR=" + tmp,
                                             "XDG_RUNTIME_DIR=" + tmp};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), common.begin(), common.end());
        return extra;
    };
    const bool x = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    std::vector<double> headless, headlessRef, onX, onXRef;
    double peakHeadless = 0, peakX = 0, peakXRef = 0;
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        Run a = Measure({program, game}, with({"MOORVALE_PLATFORM=headless"}), 1000);
        Run b = Measure({self, "--bare-process"}, common, 0);
        ok = ok && a.ok && b.ok;
        headless.push_back(a.firstMs);
        headlessRef.push_back(b.firstMs);
        peakHeadless = std::max(peakHeadless, a.peakMb);
        if (!x) continue;
        Run c = Measure({program, game}, with({"MOORVALE_PLATFORM=sdl"}), 1000);
        Run d = Measure({self, "--bare-window"}, common, 300);
        ok = ok && c.ok && d.ok;
        onX.push_back(c.firstMs);
        onXRef.push_back(d.firstMs);
        peakX = std::max(peakX, c.peakMb);
        peakXRef = std::max(peakXRef, d.peakMb);
    }
    std::string cleanup = "rm -rf '" + tmp + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "startup_bench: %s left behind\n", tmp.c_str());

    std::printf("sample game start-up, median of %d rounds (first picture from the spawn)\n", rounds);
    const double h = Median(headless), hr = Median(headlessRef);
    std::printf("  headless:      %7.1f ms (goal 50 ms: %s), bare process %.1f ms, ratio %.2f; peak %.1f MB\n", h,
                h <= 50 ? "met" : "MISSED", hr, hr > 0 ? h / hr : 0.0, peakHeadless);
    if (x) {
        const double s = Median(onX), sr = Median(onXRef);
        std::printf("  X display:     %7.1f ms (goal 100 ms: %s), bare SDL window %.1f ms, ratio %.2f\n", s,
                    s <= 100 ? "met" : "MISSED", sr, sr > 0 ? s / sr : 0.0);
        std::printf("  X peak memory: %7.1f MB (goal 64 MB: %s), bare SDL window %.1f MB, ratio %.2f\n", peakX,
                    peakX < 64 ? "met" : "MISSED", peakXRef, peakXRef > 0 ? peakX / peakXRef : 0.0);
    } else {
        std::printf("  no DISPLAY: the X figures need `xvfb-run -a %s`\n", argv[0]);
    }
    return ok ? 0 : 1;
}
