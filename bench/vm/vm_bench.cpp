// The script machine against Lua 5.4 and LuaJIT's interpreter (luajit -joff)
// on the same algorithms, side by side in one run: a 10^7-iteration loop
// (s += i & 7), once in generic instructions and once in shortcut forms,
// recursive fib(32) and 10^6 calls of a two-int native function (Lua: the C
// function math.max). Prints the times and the ratios Moorvale / Lua 5.4 and
// Moorvale / LuaJIT for each, and the cost of one native call over the same
// loop doing an addition. LuaJIT has no & operator: its loop says bit.band(i, 7).
// Usage: vm_bench [--quick] | --profile NAME [SIZE] | --lua NAME [SIZE] | --luajit NAME [SIZE]
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vm/image/hll.h"
#include "include/main_window_services.h"
#include "vm/machine/pellam_vm.h"
#include "include/native.h"
#include "include/shell_services.h"
#include "bench/support/machine_host.h"
#include "tools/vdbasm/vdbasm.h"
#include "include/window_services.h"

namespace {

using orvanevm::CPellamVM;

using Host = bench::MachineHost;

// Processor time rather than wall time: the machine may be shared, and both sides are measured alike.
double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double ChildSeconds() {
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Assembles, loads and runs one program; answers the run time (load excluded)
// and global 0 after the run.
bool RunMachine(const std::string& source, double* seconds, int32_t* result) {
    std::vector<uint8_t> image;
    std::string error;
    if (!AssembleVdb(source, &image, &error)) {
        std::fprintf(stderr, "assembly failed: %s\n", error.c_str());
        return false;
    }
    std::ofstream("bench.vdb", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                       static_cast<std::streamsize>(image.size()));
    Host host;
    CPellamVM vm;
    if (!vm.Init(&host)) return false;
    const double t0 = ThreadSeconds();
    vm.Run();
    *seconds = ThreadSeconds() - t0;
    return vm.Pages().ReadSlot(0, 0, result);
}

// `command` is the interpreter's command line without the script.
bool RunLua(const char* command, const std::string& script, double* seconds, std::string* output) {
    std::ofstream("bench.lua") << script;
    const double t0 = ChildSeconds();
    FILE* p = popen((std::string(command) + " bench.lua 2>/dev/null").c_str(), "r");
    if (!p) return false;
    char buf[256];
    output->clear();
    while (std::fgets(buf, sizeof buf, p)) *output += buf;
    const int rc = pclose(p);
    *seconds = ChildSeconds() - t0;
    return rc == 0;
}

std::string LoopProgram(int n) {
    return R"(
GLOB { int result }
FUNC { main { int i int s } }
MAIN main
CODE {
main:
loop:
  PUSH_LOCAL_PAGE
  PUSH 1
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 7
  AND
  PLUSA
  POP
  PUSH_LOCAL_PAGE
  PUSH 0
  INC
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH )" + std::to_string(n) +
           R"(
  LT
  JUMP_IF_NONZERO loop
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_LOCAL_PAGE
  PUSH 1
  REF
  ASSIGN
  POP
  RETURN
}
)";
}

// The same loop in the shortcut forms a compiler emits for it.
std::string ShortcutLoopProgram(int n) {
    return R"(
GLOB { int result }
FUNC { main { int i int s } }
MAIN main
CODE {
main:
loop:
  PUSH_LOCAL_PAGE
  PUSH 1
  SH_PUSH_LOCAL 0
  PUSH 7
  AND
  PLUSA
  POP
  SH_LOCAL_INC 0
  SH_IF_LOCAL_LT 0 )" + std::to_string(n) +
           R"( loop
  SH_GLOBAL_SET_LOCAL 0 1
  RETURN
}
)";
}

std::string FibProgram(int n) {
    return R"(
GLOB { int result }
FUNC { main  fib args=1 ret=int { int n } }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH )" + std::to_string(n) +
           R"(
  CALLFUNC fib
  ASSIGN
  POP
  RETURN
fib:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 2
  LT
  JUMP_IF_ZERO rec
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  RETURN
rec:
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 1
  SUB
  CALLFUNC fib
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 2
  SUB
  CALLFUNC fib
  ADD
  RETURN
}
)";
}

int Max(int a, int b) { return a > b ? a : b; }
const NativeFunction kBenchLibrary[] = {MOORVALE_NATIVE(Max)};

class BenchRegistry : public orvanevm::ILibraryRegistry {
public:
    bool IsBuiltInLibrary(const std::string& library, orvanevm::HLLBinding* binding) override {
        binding->moduleName = library;
        return library == "Bench";
    }
    const NativeFunction* GetBuiltInLibraryFunction(const orvanevm::HLLBinding&, const std::string& function) override {
        return FindNativeFunction(kBenchLibrary, std::size(kBenchLibrary), function.c_str());
    }
};

// s = max(i, 3) for i below n, through the native call or (for the base
// line) the same words through an addition.
std::string NativeProgram(int n, bool call) {
    return R"(
GLOB { int result }
FUNC { main { int i int s } }
HLL0 { Bench { Max ret=int { int a  int b } } }
MAIN main
CODE {
main:
loop:
  PUSH_LOCAL_PAGE
  PUSH 1
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH 3
  )" + std::string(call ? "CALLHLL Bench Max" : "ADD") + R"(
  ASSIGN
  POP
  PUSH_LOCAL_PAGE
  PUSH 0
  INC
  PUSH_LOCAL_PAGE
  PUSH 0
  REF
  PUSH )" + std::to_string(n) +
           R"(
  LT
  JUMP_IF_NONZERO loop
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH_LOCAL_PAGE
  PUSH 1
  REF
  ASSIGN
  POP
  RETURN
}
)";
}

std::string LuaNative(int n) {
    return "local n = " + std::to_string(n) +
           "\nlocal max = math.max\nlocal i, s = 0, 0\nwhile i < n do\n  s = max(i, 3)\n  i = i + 1\nend\nprint(s)\n";
}

// The time of one native call: the loop with the call less the loop with an addition.
bool NativeCallCost(int n) {
    double with = 1e9, without = 1e9;
    int32_t r = 0;
    for (int round = 0; round < 3; ++round) {
        double t;
        if (!RunMachine(NativeProgram(n, true), &t, &r)) return false;
        with = std::min(with, t);
        if (!RunMachine(NativeProgram(n, false), &t, &r)) return false;
        without = std::min(without, t);
    }
    std::printf("%-22s %.1f ns per call (loop %.1f ns per turn with the call, %.1f with an addition)\n",
                "native call", (with - without) * 1e9 / n, with * 1e9 / n, without * 1e9 / n);
    return true;
}

// LuaJIT's dialect has no bitwise operators: `jit` picks its bit library call.
std::string LuaLoop(int n, bool jit = false) {
    return "local n = " + std::to_string(n) + "\nlocal i, s = 0, 0\nwhile i < n do\n  s = s + " +
           (jit ? "bit.band(i, 7)" : "(i & 7)") + "\n  i = i + 1\nend\nprint(s)\n";
}

std::string LuaFib(int n) {
    return "local function fib(n)\n  if n < 2 then return n end\n  return fib(n - 1) + fib(n - 2)\nend\nprint(fib(" +
           std::to_string(n) + "))\n";
}

// The best of a few alternating runs of each, so that a busy machine disturbs all alike.
bool Compare(const char* name, const std::string& program, const std::string& lua, const std::string& luajit,
             int32_t expected) {
    double vmSeconds = 1e9, luaSeconds = 1e9, jitSeconds = 1e9;
    int32_t result = 0;
    std::string luaOut, jitOut;
    for (int round = 0; round < 3; ++round) {
        double t;
        if (!RunMachine(program, &t, &result)) {
            std::fprintf(stderr, "%s: machine run failed\n", name);
            return false;
        }
        vmSeconds = std::min(vmSeconds, t);
        if (!RunLua("lua5.4", lua, &t, &luaOut)) {
            std::fprintf(stderr, "%s: lua5.4 failed (is it installed?)\n", name);
            return false;
        }
        luaSeconds = std::min(luaSeconds, t);
        if (!RunLua("luajit -joff", luajit, &t, &jitOut)) {
            std::fprintf(stderr, "%s: luajit -joff failed (is it installed?)\n", name);
            return false;
        }
        jitSeconds = std::min(jitSeconds, t);
    }
    const bool ok = result == expected && std::atoi(luaOut.c_str()) == expected && std::atoi(jitOut.c_str()) == expected;
    std::printf("%-22s moorvale %7.3f s  lua5.4 %7.3f s  luajit -joff %7.3f s  ratio %.2f / %.2f  %s\n", name,
                vmSeconds, luaSeconds, jitSeconds, vmSeconds / luaSeconds, vmSeconds / jitSeconds,
                ok ? "results agree" : "RESULTS DIFFER");
    return ok;
}

}  // namespace

// For instruction counts under a profiler: `--profile NAME` runs only the
// machine's side of one program once (the quick sizes), `--lua NAME` prints
// Lua's side and `--luajit NAME` LuaJIT's; NAME is loop, shortcuts, fib or native. A third argument sets
// the size (the loop count, or fib's n) for a run long enough to sample.
int Profile(const std::string& mode, const std::string& name, int size) {
    const int loops = size > 0 ? size : 1000000, fibN = size > 0 ? size : 25;
    if (mode == "--lua" || mode == "--luajit") {
        const std::string s = name == "fib"      ? LuaFib(fibN)
                              : name == "native" ? LuaNative(loops)
                                                 : LuaLoop(loops, mode == "--luajit");
        std::fputs(s.c_str(), stdout);
        return 0;
    }
    setenv("MOORVALE_PLATFORM", "headless", 1);
    char dir[] = "/tmp/moorvale-vm-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    static BenchRegistry registry;
    orvanevm::SetScriptLibraryRegistry(&registry);
    const std::string program = name == "fib"         ? FibProgram(fibN)
                                : name == "shortcuts" ? ShortcutLoopProgram(loops)
                                : name == "native"    ? NativeProgram(loops, true)
                                                      : LoopProgram(loops);
    double t;
    int32_t r = 0;
    const bool ok = RunMachine(program, &t, &r);
    unlink("bench.vdb");
    rmdir(dir);
    std::printf("%s: %d in %.3f s\n", name.c_str(), r, t);
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 2 && (std::string(argv[1]) == "--profile" || std::string(argv[1]) == "--lua" ||
                     std::string(argv[1]) == "--luajit"))
        return Profile(argv[1], argv[2], argc > 3 ? std::atoi(argv[3]) : 0);
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    // The main function's end is reported in the error dialog; headless answers it.
    setenv("MOORVALE_PLATFORM", "headless", 1);
    char dir[] = "/tmp/moorvale-vm-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    const int loops = quick ? 1000000 : 10000000;
    const int fibN = quick ? 25 : 32;
    int64_t loopSum = 0;
    for (int i = 0; i < loops; ++i) loopSum += i & 7;
    auto fib = [](auto&& self, int n) -> int32_t { return n < 2 ? n : self(self, n - 1) + self(self, n - 2); };
    bool ok = true;
    std::printf("processor time, best of 3 runs each; Lua's includes starting the interpreter (about 1 ms);\n"
                "ratios: moorvale / lua5.4 and moorvale / luajit -joff (its loop uses bit.band(i, 7) for i & 7)\n");
    ok &= Compare(("loop 10^" + std::to_string(quick ? 6 : 7)).c_str(), LoopProgram(loops), LuaLoop(loops), LuaLoop(loops, true),
                  static_cast<int32_t>(loopSum));
    ok &= Compare(("loop 10^" + std::to_string(quick ? 6 : 7) + " shortcuts").c_str(), ShortcutLoopProgram(loops),
                  LuaLoop(loops), LuaLoop(loops, true), static_cast<int32_t>(loopSum));
    ok &= Compare(("fib(" + std::to_string(fibN) + ")").c_str(), FibProgram(fibN), LuaFib(fibN), LuaFib(fibN),
                  fib(fib, fibN));
    static BenchRegistry registry;
    orvanevm::SetScriptLibraryRegistry(&registry);
    const int calls = 1000000;
    ok &= Compare("native call 10^6", NativeProgram(calls, true), LuaNative(calls), LuaNative(calls),
                  calls - 1);
    ok &= NativeCallCost(calls);
    unlink("bench.vdb");
    unlink("bench.lua");
    rmdir(dir);
    return ok ? 0 : 1;
}
