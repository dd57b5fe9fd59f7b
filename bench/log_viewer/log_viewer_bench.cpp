// log_viewer_bench [LINES]: the whole program in debug mode on a script that
// appends LINES (default 100,000) lines of mixed markup (a colour tag, a file
// link, plain text) to a log page through OutputLog, pumping every 64 lines,
// four times in one run: with the log viewer closed, open on that page
// (every append then marks the shown page), closed again and open again.
// Prints each wall time and the ratio of the open phases to the closed ones
// (goal: at most 1.2). Headless unless DISPLAY is
// set and MOORVALE_PLATFORM is empty (run it under `xvfb-run -a`), where the
// real clock drives the viewer's redraws.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "bench/support/timing.h"
#include "debugger/logviewer/output_log.h"
#include "platform/window/win.h"
#include "shell/startup/main_system.h"
#include "tests/support/temp_game.h"
#include "tools/vdbasm/vdbasm.h"
#include "vm/machine/pellam_vm.h"
#include "vm/syscalls/system_calls.h"

namespace {
using bench::NowMs;

double g_marks[5] = {0, 0, 0, 0, 0};
bool g_opened = false;
size_t g_lines = 0;

std::string Loop(const std::string& label, int lines) {
    const std::string n = std::to_string(lines);
    return "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 0\n  ASSIGN\n  POP\n" + label + ":\n" +
           "  PUSH 1\n  S_PUSH \"<color=ff8800>log line of a storm <file \\\"src\\\\main.vdbs\\\" 12>main.vdbs</file> "
           "and its tail\\n\"\n  CALLHLL OutputLog Output\n"
           "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  INC\n"
           "  SH_PUSH_GLOBAL 0\n  PUSH 64\n  MOD\n  JUMP_IF_NONZERO " + label + "_skip\n  CALLSYS 20\n" + label +
           "_skip:\n  SH_PUSH_GLOBAL 0\n  PUSH " + n + "\n  LT\n  JUMP_IF_NONZERO " + label + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const char* display = std::getenv("DISPLAY");
    const char* platformEnv = std::getenv("MOORVALE_PLATFORM");
    const bool onX = display && *display && (!platformEnv || !*platformEnv);
    if (!onX) setenv("MOORVALE_PLATFORM", "headless", 1);
    TempGameFolder game;
    game.Put("VelqStart.ini", "GameName = \"LogBench\"\nBootName = \"moorvale-logviewer-bench\"\nCodeName = \"code.vdb\"\n"
                              "ViewWidth = 320\nViewHeight = 240\n");
    const std::string src = std::string("KEYC 0x58\nGLOB { int i }\nFUNC { main }\nMAIN main\n") +
                            "STR0 { \"bench\" \"<color=ff8800>log line of a storm <file \\\"src\\\\main.vdbs\\\" "
                            "12>main.vdbs</file> and its tail\\n\" }\n"
                            "HLL0 { OutputLog { Create ret=int { string name }  Output { int page  string text } } }\n"
                            "CODE {\nmain:\n  S_PUSH \"bench\"\n  CALLHLL OutputLog Create\n  POP\n"
                            "  PUSH 0\n  CALLSYS 13\n" +
                            Loop("closed1", lines) + "  PUSH 1\n  CALLSYS 13\n" + Loop("open1", lines) +
                            "  PUSH 2\n  CALLSYS 13\n" + Loop("closed2", lines) + "  PUSH 3\n  CALLSYS 13\n" +
                            Loop("open2", lines) + "  PUSH 4\n  CALLSYS 13\n  PUSH 0\n  CALLSYS 0\n}\n";
    std::vector<uint8_t> image;
    VdbDebugInfo debug;
    std::string error;
    if (!AssembleVdbWithDebugInfo(src, "bench.vdbs", &image, &debug, &error)) {
        std::fprintf(stderr, "assembly: %s\n", error.c_str());
        return 2;
    }
    game.Put("code.vdb", std::string(image.begin(), image.end()));
    game.Put("code.DebugA", std::string(debug.debugA.begin(), debug.debugA.end()));
    orvanevm::SetSystemCall(13, [](orvanevm::CPellamVM& vm) {
        int32_t phase = 0;
        vm.PopValue(&phase);
        if (phase < 0 || phase > 4) return;
        g_marks[phase] = NowMs();
        dplogviewer::COutputLog* log = dplogviewer::Current();
        if (phase == 2 && log) {
            log->Close();
            g_marks[2] = NowMs();
        }
        if ((phase == 1 || phase == 3) && log) {
            g_opened = log->Open();
            log->Tabs().SelectTab(1);
            // The opening and the window's first showing are not the appends' cost.
            for (int i = 0; i < 20; ++i) {
                platform::win::Msg m;
                while (platform::win::PeekMessage(m))
                    if (m.message != platform::win::WM_QUIT) platform::win::DispatchMessage(m);
                platform::win::Sleep(5);
            }
            g_marks[phase] = NowMs();
        }
        if (phase == 4 && log && log->Page(1)) g_lines = log->Page(1)->LineCount();
    });
    app::UseProgramLibraryRegistry();
    const std::string dir = game.GameDir();
    const char* args[] = {"moorvale", dir.c_str()};
    const int rc = startup::ProgramMain(2, args, app::ProgramParts());
    orvanevm::SetSystemCall(13, nullptr);
    if (rc != 0 || !g_opened || g_marks[4] == 0) {
        std::fprintf(stderr, "the run failed (rc %d, viewer %s)\n", rc, g_opened ? "open" : "not open");
        return 1;
    }
    const double c1 = g_marks[1] - g_marks[0], o1 = g_marks[2] - g_marks[1];
    const double c2 = g_marks[3] - g_marks[2], o2 = g_marks[4] - g_marks[3];
    std::printf("log viewer bench (%s, debug mode): %d lines of mixed markup per phase, %zu lines on the page\n",
                onX ? "X display" : "headless", lines, g_lines);
    std::printf("  viewer closed: %9.1f ms, %9.1f ms\n  viewer open:   %9.1f ms, %9.1f ms\n", c1, c2, o1, o2);
    std::printf("  ratio open / closed: %.3f (goal <= 1.2)\n", (o1 + o2) / (c1 + c2));
    return 0;
}
