// Native calls through the call instruction's marshalling, against the bare
// thunk and a plain call, per call.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdint>

#include "vm/image/vdbfile.h"
#include "include/native.h"
#include "vm/native/native_call.h"
#include "vm/native/native_values.h"
#include "vm/pages/page_manager.h"

namespace {

// Nothing here writes g_sink, so it stays 0 and Add returns a + b. The noinline on both functions
// keeps their bodies out of the callers, so that a real call is timed.
int g_sink = 0;
__attribute__((noinline)) int Add(int a, int b) { return a + b + g_sink; }
__attribute__((noinline)) IString* Echo(IString* s) { return s; }

// Entry 0 is Add and entry 1 is Echo; the constructor below and BM_ThunkOnly pick them by index,
// so the order matters.
const NativeFunction kTable[] = {MOORVALE_NATIVE(Add), MOORVALE_NATIVE(Echo)};

// The least a machine must offer the instruction: a word stack with checks.
struct BenchMachine {
    // Members are built in this order: pages takes the address of program, and values takes those
    // of pages and image.
    orvanevm::CVdbFile image;
    orvanevm::PageProgram program;
    orvanevm::CMemoryFrameManager pages{&program, nullptr};
    orvanevm::NativeValues values{&pages, &image};
    int32_t stack[64];
    int32_t sp = 0;

    // Registers one library at index 0 with Add as function 0 and Echo as function 1, the pairs
    // the benchmarks pass to ExecuteCallHll. The table entries are static, so their addresses stay
    // valid after lib is gone.
    BenchMachine() {
        orvanevm::HLLLibraryInfo lib;
        lib.name = "Bench";
        lib.functionCount = 2;
        lib.functions.resize(2);
        lib.functions[0] = {"Add", 10, 2, {10, 10}, &kTable[0]};
        lib.functions[1] = {"Echo", 12, 1, {12}, &kTable[1]};
        image.libraries.push_back(lib);
    }
    // sp counts the words in use, so the top is stack[sp - 1]; an empty stack fails and leaves *v
    // untouched.
    bool PopValue(int32_t* v) {
        if (sp <= 0) return false;
        *v = stack[--sp];
        return true;
    }
    bool PushValue(int32_t v) {
        // The bound repeats the length of the stack array; change both together.
        if (sp >= 64) return false;
        stack[sp++] = v;
        return true;
    }
    bool ReportMachineError(const char*, ...) { return false; }
    bool ReportInstructionError(const char*, const char*, ...) { return false; }
    orvanevm::CMemoryFrameManager& Pages() { return pages; }
    const orvanevm::CVdbFile& Image() const { return image; }
    IMainSystem* MainSystem() { return nullptr; }
};

void BM_CallInstructionTwoInts(benchmark::State& state) {
    BenchMachine vm;
    int32_t i = 0;
    for (auto _ : state) {
        vm.stack[0] = i++;
        vm.stack[1] = 3;
        // Set anew each turn, as the call moves sp. With 5 and 3 pushed, the result 8 is read at
        // stack[0], where a push onto the emptied stack lands.
        vm.sp = 2;
        if (!orvanevm::ExecuteCallHll(vm, vm.values, 0, 0)) state.SkipWithError("call failed");
        benchmark::DoNotOptimize(vm.stack[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
// The same fixed count for all four benchmarks keeps their figures comparable and i far from
// overflow.
BENCHMARK(BM_CallInstructionTwoInts)->Iterations(1000000);

// A temporary string in, a new temporary string out, both pages recycled.
void BM_CallInstructionStringEcho(benchmark::State& state) {
    BenchMachine vm;
    for (auto _ : state) {
        vm.stack[0] = vm.pages.CreateTemporaryString("text");
        vm.sp = 1;
        if (!orvanevm::ExecuteCallHll(vm, vm.values, 0, 1)) state.SkipWithError("call failed");
        // stack[0] now holds the returned string's page, no longer the argument's. Releasing it
        // inside the loop makes page handling part of the measured time.
        vm.pages.ReleasePage(vm.stack[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallInstructionStringEcho)->Iterations(1000000);

// Fills the argument slots directly, without stack or machine; the gap to
// BM_CallInstructionTwoInts is the cost of the instruction around the thunk.
void BM_ThunkOnly(benchmark::State& state) {
    NativeArg args[2];
    NativeRet ret;
    int32_t i = 0;
    for (auto _ : state) {
        args[0].i = i++;
        args[1].i = 3;
        kTable[0].thunk(args, &ret);
        benchmark::DoNotOptimize(ret.i);
    }
}
BENCHMARK(BM_ThunkOnly)->Iterations(1000000);

void BM_PlainCall(benchmark::State& state) {
    int32_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Add(i++, 3));
}
BENCHMARK(BM_PlainCall)->Iterations(1000000);

}  // namespace

BENCHMARK_MAIN();
