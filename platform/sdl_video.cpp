#include "platform/sdl_video.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace platform {
namespace {

// A box's helper child left behind by a killed program would keep the box,
// and the program's window through its copy of the display connection, for
// ever. Only children forked while a box opens are tied to us: programs we
// start ourselves (the web browser) live on.
thread_local bool t_inNativeBox = false;
pid_t g_forkingParent = 0;
std::atomic<unsigned long> g_boxesShown{0};

void NoteForkingParent() { g_forkingParent = getpid(); }

void EndChildWithParent() {
    if (!t_inNativeBox) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_forkingParent) _exit(1);  // the parent is gone already
}

}  // namespace

bool EnsureSdlVideo() {
    static std::mutex mu;
    std::lock_guard<std::mutex> l(mu);
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // The window layer handles SIGINT and SIGTERM itself (InstallEndSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

int ShowSdlMessageBox(const SDL_MessageBoxData* data, int* pressed) {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(NoteForkingParent, nullptr, EndChildWithParent); });
    t_inNativeBox = true;
    ++g_boxesShown;
    const int r = SDL_ShowMessageBox(data, pressed);
    t_inNativeBox = false;
    ++g_boxesShown;
    return r;
}

unsigned long OwnBoxesShown() { return g_boxesShown.load(); }

}  // namespace platform
