// The machine's 10^7-turn loop (s += i & 7, in a function main calls) in
// debug mode, with the source debugger's trace callback installed: with no
// breakpoint, with 1,000 breakpoints none of which is hit, and in step-over
// mode over the function (which the loop never leaves), each against the
// same loop without a callback, timed in the same run. Prints the times and
// the ratio to the loop without a callback (goal: at most 1.3).
// The debugger gives the machine its trace watch, so that the machine runs
// its fast loop where nothing can stop; --no-watch leaves it out.
// Usage: debugger_bench [--quick] [--no-watch] [--profile CASE]  (CASE: none, trace, breakpoints, stepover)
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "debugger/analysis/analysis_model.h"
#include "include/main_window_services.h"
#include "include/shell_services.h"
#include "include/vm_services.h"
#include "include/window_services.h"
#include "bench/support/machine_host.h"
#include "tools/vdbasm/vdbasm.h"
#include "vm/machine/pellam_vm.h"

namespace {

using orvanevm::CPellamVM;

struct Host : bench::MachineHost {
    // The run ends once the script has stopped or the debugger holds it.
    bool Peek() override {
        ++peeks;
        return vm && vm->IsExecuting() && !(model && model->trace.paused());
    }
    CPellamVM* vm = nullptr;
    dpanalysis::AnalysisModel* model = nullptr;
    int peeks = 0;
};

double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string Program(int n) {
    return R"(KEYC 0x0DB6
GLOB { int result }
FUNC { main  work { int i int s } }
MAIN main
CODE {
main:
  CALLFUNC work
  PUSH 0  CALLSYS 0
work:
loop:
  PUSH_LOCAL_PAGE  PUSH 1  PUSH_LOCAL_PAGE  PUSH 0  REF  PUSH 7  AND  PLUSA  POP
  PUSH_LOCAL_PAGE  PUSH 0  INC
  PUSH_LOCAL_PAGE  PUSH 0  REF  PUSH )" + std::to_string(n) + R"(  LT  JUMP_IF_NONZERO loop
  PUSH_GLOBAL_PAGE  PUSH 0  PUSH_LOCAL_PAGE  PUSH 1  REF  ASSIGN  POP
  RETURN
}
)";
}

enum Case { kNone, kTrace, kBreakpoints, kStepOver };
const char* const kCaseNames[] = {"none", "trace", "breakpoints", "stepover"};

bool g_written = false;
bool g_watch = true;  // --no-watch: the callback alone, called after every instruction

// One run; answers the run time (loading excluded) and global 0.
bool RunCase(Case c, int n, double* seconds, int32_t* result) {
    if (!g_written) {
        std::vector<uint8_t> image;
        VdbDebugInfo debug;
        std::string error;
        if (!AssembleVdbWithDebugInfo(Program(n), "bench.vdbs", &image, &debug, &error)) {
            std::fprintf(stderr, "assembly failed: %s\n", error.c_str());
            return false;
        }
        std::ofstream("bench.vdb", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        std::ofstream("bench.DebugA", std::ios::binary)
            .write(reinterpret_cast<const char*>(debug.debugA.data()), std::streamsize(debug.debugA.size()));
        g_written = true;
    }
    Host host;
    CPellamVM vm;
    host.vm = &vm;
    if (!vm.Init(&host) || !vm.IsDebugMode()) {
        std::fprintf(stderr, "the machine is not in debug mode\n");
        return false;
    }
    dpanalysis::AnalysisModel model;
    if (c != kNone) {
        if (!model.LoadDebugInfo("bench.DebugA")) return false;
        model.Attach(static_cast<IVMDebug*>(vm.GetInterface(IID_VMDebug)),
                     static_cast<IVMDebugPage3*>(vm.GetInterface(IID_VMDebugPage3)),
                     static_cast<IVMDebugVdbFile*>(vm.GetInterface(IID_VMDebugVdbFile)));
        host.model = &model;
        auto* setter = static_cast<IVMSetTraceCallback*>(vm.GetInterface(IID_VMSetTraceCallback));
        auto* watch = static_cast<IVMSetTraceWatch*>(vm.GetInterface(IID_VMSetTraceWatch));
        if (!model.InstallTrace(setter, g_watch ? watch : nullptr)) return false;
        if (c == kBreakpoints) {
            // Offsets past the code: never an instruction the loop reaches.
            for (int k = 0; k < 1000; ++k) model.breakpoints.Toggle(0, k, uint32_t(1000000 + 2 * k));
        } else if (c == kStepOver) {
            // Standing on main's call: step over it, into a function that loops throughout.
            model.trace.Pause();
            model.trace.RunToNextLine(false);
        }
    }
    const double t0 = ThreadSeconds();
    vm.Run();
    *seconds = ThreadSeconds() - t0;
    if (c == kStepOver && !model.trace.paused()) {
        std::fprintf(stderr, "step over did not stop after the function\n");
        return false;
    }
    return vm.Pages().ReadSlot(0, 0, result);
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    int profile = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) quick = true;
        if (!std::strcmp(argv[i], "--no-watch")) g_watch = false;
        if (!std::strcmp(argv[i], "--profile") && i + 1 < argc) {
            for (int c = 0; c < 4; ++c)
                if (!std::strcmp(argv[i + 1], kCaseNames[c])) profile = c;
        }
    }
    setenv("MOORVALE_PLATFORM", "headless", 1);
    char dir[] = "/tmp/moorvale-debugger-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    const int n = quick ? 1000000 : 10000000;
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += i & 7;
    bool ok = true;
    if (profile >= 0) {
        double t;
        int32_t r = 0;
        ok = RunCase(Case(profile), n, &t, &r);
        std::printf("%s: %.3f s\n", kCaseNames[profile], t);
    } else {
        double best[4] = {1e9, 1e9, 1e9, 1e9};
        for (int round = 0; round < 5; ++round) {
            for (int c = 0; c < 4; ++c) {
                double t;
                int32_t r = 0;
                if (!RunCase(Case(c), n, &t, &r) || r != int32_t(sum)) {
                    std::fprintf(stderr, "%s: run failed or wrong result\n", kCaseNames[c]);
                    ok = false;
                    continue;
                }
                best[c] = std::min(best[c], t);
            }
        }
        std::printf("processor time, best of 5 alternating runs; loop of 10^%d turns in debug mode\n", quick ? 6 : 7);
        const char* labels[] = {"no callback", "trace, no breakpoint", "trace, 1000 breakpoints not hit",
                                "trace, step over a function never left"};
        for (int c = 0; c < 4; ++c) {
            std::printf("%-40s %8.3f s", labels[c], best[c]);
            if (c) std::printf("   ratio %.2f  %s", best[c] / best[0], best[c] / best[0] <= 1.3 ? "(goal met)" : "(goal 1.3 missed)");
            std::printf("\n");
        }
    }
    unlink("bench.vdb");
    unlink("bench.DebugA");
    rmdir(dir);
    return ok ? 0 : 1;
}
