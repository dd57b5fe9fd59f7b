// The source debugger's model on a script the machine really runs: the
// assembler's debug information agrees with the fixture writer's, switches
// the machine into debug mode, and every step mode stops where a developer
// expects it to.
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "debugger/analysis/analysis_model.h"
#include "debugger/analysis/system_folders.h"
#include "include/bytereader.h"
#include "include/vm_services.h"
#include "tests/fixtures/debuginfo_writer.h"
#include "tests/debugger_script/stepping_script_test_support.h"
#include "tests/support/machine_test_support.h"
#include "tools/vdbasm/vdbasm.h"

namespace {

using dpanalysis::AnalysisModel;
using dpanalysis::DebugInfo;
using dpanalysis::SourceLine;
using orvanevm::CPellamVM;
using orvanevm::testing::FakeMainSystem;
using orvanevm::testing::MachineRun;

const char* const kScript = debugger_testing::kSteppingScript;

// 0-based line of the first line holding text.
int LineOf(const std::string& source, const std::string& text) {
    // Takes the first match, so the text must not occur on an earlier line than the one meant.
    const size_t at = source.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return int(std::count(source.begin(), source.begin() + std::ptrdiff_t(at), '\n'));
}

// The landmarks of kScript, searched for so that they follow when lines are added to the script. a
// to d are lines of main, f1 to f3 lines of f, leaf1 and leaf2 lines of leaf.
struct Lines {
    int a = LineOf(kScript, "PUSH 1  POP");
    int b = LineOf(kScript, "CALLFUNC f  POP");
    int c = LineOf(kScript, "PUSH 3  POP");
    int d = LineOf(kScript, "PUSH 0  CALLSYS 0");
    int f1 = LineOf(kScript, "PUSH 7  POP");
    int f2 = LineOf(kScript, "CALLFUNC leaf  POP");
    int f3 = LineOf(kScript, "PUSH 1  RETURN");
    // The newline belongs to the search: it passes over a line where more code follows PUSH 2.
    int leaf1 = LineOf(kScript, "PUSH 2\n");
    // The brace at the start of the next line singles out the RETURN that ends the code block; the
    // earlier ones have something else after them.
    int leaf2 = LineOf(kScript, "  RETURN\n}");
};

// Unpacks the payload of a DebugA file: the packed size is at byte 16, the unpacked size at byte
// 20, both little-endian, and the zlib data starts at byte 24. The file must hold at least those
// 24 bytes.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& file) {
    const uint32_t packed = LoadLE32(file.data() + 16);
    std::vector<uint8_t> out(LoadLE32(file.data() + 20));
    uLongf n = out.size();
    EXPECT_EQ(uncompress(out.data(), &n, file.data() + 24, packed), Z_OK);
    // uncompress sets n to the number of bytes it really wrote, so a payload shorter than the
    // header states shows up as a shorter result.
    out.resize(n);
    return out;
}

// Reports the parser's reason itself and also returns the result, so that a caller can wrap it in
// ASSERT_TRUE and stop before it uses an incomplete info.
bool Parse(const std::vector<uint8_t>& b, DebugInfo* info) {
    std::string why;
    const bool ok = dpanalysis::ParseDebugInfo(b.data(), b.size(), info, &why);
    EXPECT_TRUE(ok) << why;
    return ok;
}

// What the assembler should write for kScript, by the fixture writer.
fixtures::DebugAWriter Expected(const std::vector<uint32_t>& offsets) {
    const Lines L;
    fixtures::DebugAWriter w;
    w.key = 0x58;
    // These offsets come from the assembler's own output, so comparing with this writer proves
    // nothing about them. The test checks them against the machine's function entries first.
    w.lineTables = {offsets};
    w.sources = {{"script.vdbs", kScript}};
    w.functions = {
        {0, "main", 0, 0, 0, "", {}, "src\\script.vdbs", uint32_t(L.a)},
        {1, "f", 0, 10, 0, "", {{10, 0, "", "a"}}, "src\\script.vdbs", uint32_t(L.f1)},
        {2, "leaf", 0, 10, 0, "", {}, "src\\script.vdbs", uint32_t(L.leaf1)},
    };
    // Builds one occurrence of a name in the source. Here kind 0 goes with the two globals and
    // kind 1 with a, the variable of function 1, f.
    auto occ = [](uint32_t kind, const char* name, int line, int column, int index, uint32_t type, uint32_t fn) {
        fixtures::DebugOccurrence o;
        o.kind = kind;
        o.name = name;
        o.line = line;
        o.column = column;
        // One past the last character: name at column 21 ends at 25.
        o.endColumn = column + int(std::strlen(name));
        o.index = index;
        o.type = type;
        o.function = fn;
        o.extra = 0xFFFFFFFF;
        return o;
    };
    // Unlike the landmarks in Lines, these lines and columns are fixed numbers, so moving the
    // declaration of g, name or a within kScript means changing them here.
    w.occurrences = {{occ(0, "g", 1, 11, 0, 10, 0), occ(0, "name", 1, 21, 1, 12, 0), occ(1, "a", 4, 18, 0, 10, 1)}};
    return w;
}

// Checks the assembler's debug information against two other sources: the function entries in the
// machine's image, then the fixture writer. The order counts, because the writer is fed with the
// line offsets that the first part has checked.
TEST(DebuggerScript, AssemblerAndFixtureWriterAgree) {
    std::vector<uint8_t> image;
    VdbDebugInfo debug;
    std::string error;
    ASSERT_TRUE(AssembleVdbWithDebugInfo(kScript, "script.vdbs", &image, &debug, &error)) << error;
    DebugInfo fromAsm;
    ASSERT_TRUE(Parse(debug.debugA, &fromAsm));
    const Lines L;
    // The line table, from the machine's own view of the image.
    MachineRun run(kScript);
    ASSERT_TRUE(run.Init());
    int32_t f = -1, leaf = -1, mainFn = -1;
    ASSERT_TRUE(run.vm->Image().FindFunctionNumber("f", &f));
    ASSERT_TRUE(run.vm->Image().FindFunctionNumber("leaf", &leaf));
    ASSERT_TRUE(run.vm->Image().FindFunctionNumber("main", &mainFn));
    const uint32_t mainAt = uint32_t(run.vm->Image().GetFunction(mainFn)->entry);
    const uint32_t fAt = uint32_t(run.vm->Image().GetFunction(f)->entry);
    const uint32_t leafAt = uint32_t(run.vm->Image().GetFunction(leaf)->entry);
    ASSERT_EQ(fromAsm.lineTables.size(), 1u);
    const std::vector<uint32_t>& t = fromAsm.lineTables[0].offsets;
    // One entry for each line, with the text after the last newline counted as a line: n newlines
    // give n + 1 entries.
    ASSERT_EQ(t.size(), size_t(std::count(kScript, kScript + std::strlen(kScript), '\n') + 1));
    EXPECT_EQ(t[size_t(L.a)], mainAt);
    EXPECT_EQ(t[size_t(L.b)], mainAt + 8) << "PUSH (6 bytes) and POP (2)";
    EXPECT_EQ(t[size_t(L.f1)], fAt);
    EXPECT_EQ(t[size_t(L.leaf1)], leafAt);
    // PUSH 2 on the line before takes 6 bytes, so the RETURN starts 6 bytes after the entry.
    EXPECT_EQ(t[size_t(L.leaf2)], leafAt + 6);
    EXPECT_EQ(t[size_t(L.a - 1)], dpanalysis::kNoCode) << "a label's line has no code";
    EXPECT_EQ(t[0], dpanalysis::kNoCode);

    // Byte for byte what the independent writer makes of the same content.
    const fixtures::DebugAWriter expected = Expected(t);
    // Compared after unpacking, because the same content can be compressed to different bytes.
    const std::vector<uint8_t> got = Inflate(debug.debugA), want = expected.Payload();
    EXPECT_EQ(got.size(), want.size());
    // Given both ends, mismatch stops at the end of the shorter payload. They are equal only if
    // both iterators reached their end; otherwise the distance from the start names the first
    // differing byte.
    const auto diff = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    EXPECT_TRUE(diff.first == got.end() && diff.second == want.end())
        << "first difference at payload byte " << (diff.first - got.begin());
    DebugInfo fromWriter;
    // Sends the writer's complete file through the same parser, which covers the header that the
    // payload comparison leaves out.
    ASSERT_TRUE(Parse(expected.Build(), &fromWriter));
    EXPECT_EQ(fromWriter.keyCode, fromAsm.keyCode);
    EXPECT_EQ(fromWriter.sources[0].text, fromAsm.sources[0].text);
    EXPECT_EQ(fromWriter.functions.size(), fromAsm.functions.size());
    EXPECT_EQ(fromAsm.FindFunction("f")->variables[0].name, "a");

    // The group file names every global.
    EXPECT_EQ(debug.debugV, fixtures::WriteDebugV({{"g", "src\\script.vdbs"}, {"name", "src\\script.vdbs"}}));
}

TEST(DebuggerScript, StructsGetTheirMethodsAsClassRecords) {
    // The part before the @ ties a function to a struct. Menu@0, the constructor, and Menu@Open
    // belong to Menu; Other@1 has the same form, but there is no struct Other, so it has to stay
    // an ordinary function.
    const char* src = R"(KEYC 1
STRT { Menu ctor=Menu@0 { int x } }
FUNC { main  Menu@0  Menu@Open  Other@1 }
MAIN main
CODE {
main:
  PUSH 0  CALLSYS 0
Menu@0:
  RETURN
Menu@Open:
  RETURN
Other@1:
  RETURN
}
)";
    std::vector<uint8_t> image;
    VdbDebugInfo debug;
    std::string error;
    ASSERT_TRUE(AssembleVdbWithDebugInfo(src, "menu.vdbs", &image, &debug, &error)) << error;
    DebugInfo info;
    ASSERT_TRUE(Parse(debug.debugA, &info));
    ASSERT_EQ(info.classes.size(), 1u);
    EXPECT_EQ(info.classes[0].name, "Menu");
    ASSERT_EQ(info.classes[0].methods.size(), 2u);
    EXPECT_EQ(info.classes[0].methods[1].name, "Menu@Open");
    // The number is the place in the FUNC list, not among the methods: main is 0, Menu@0 is 1,
    // Menu@Open is 2.
    EXPECT_EQ(info.classes[0].methods[1].number, 2u);
    ASSERT_EQ(info.functions.size(), 2u) << "main, and Other@1 of no struct";
    EXPECT_EQ(info.functions[1].name, "Other@1");
}

// The machine reads the header the assembler wrote: the same key gives debug mode.
TEST(DebuggerScript, TheAssemblersDebugInformationSwitchesOnDebugMode) {
    for (const char* key : {"0x58", "0x59"}) {
        std::string src = kScript;
        std::vector<uint8_t> image;
        VdbDebugInfo debug;
        std::string error;
        ASSERT_TRUE(AssembleVdbWithDebugInfo(src, "script.vdbs", &image, &debug, &error)) << error;
        // src is changed only now, after assembling. The debug information thus keeps key 0x58 in
        // both turns, while the machine's image gets the key of this turn.
        MachineRun run(src.replace(src.find("0x58"), 4, key));
        // The file has to be in the folder before Init, which settles whether the machine is in
        // debug mode.
        run.folder.Put("code.DebugA", std::string(debug.debugA.begin(), debug.debugA.end()));
        EXPECT_EQ(run.folder.Get("code.DebugA").size(), debug.debugA.size());
        ASSERT_TRUE(run.Init());
        EXPECT_EQ(run.vm->IsDebugMode(), std::string(key) == "0x58") << key;
    }
}

TEST(DebuggerScript, TheSampleGameAssemblesWithDebugInformation) {
    const char* dir = std::getenv("MOORVALE_SOURCE_DIR");
    // The variable must name the root of the source tree; without it the test fails and is not
    // skipped.
    ASSERT_NE(dir, nullptr);
    // Binary mode keeps the line ends as they are in the file, which the comparison of the stored
    // text below relies on.
    std::ifstream in(std::string(dir) + "/samples/game/main.vdbs", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<uint8_t> image;
    VdbDebugInfo debug;
    std::string error;
    ASSERT_TRUE(AssembleVdbWithDebugInfo(ss.str(), "main.vdbs", &image, &debug, &error)) << error;
    DebugInfo info;
    ASSERT_TRUE(Parse(debug.debugA, &info));
    ASSERT_EQ(info.sources.size(), 1u);
    EXPECT_NE(info.FindFunction("main"), nullptr);
    const auto& offsets = info.lineTables[0].offsets;
    // A loose lower bound: the sample may change freely, but a line table with next to no code in
    // it fails.
    EXPECT_GT(std::count_if(offsets.begin(), offsets.end(), [](uint32_t v) { return v != dpanalysis::kNoCode; }), 50);
    // The text is stored as Shift-JIS, as the debugger shows it.
    std::string cp932;
    ASSERT_TRUE(Utf8ToCp932(ss.str(), &cp932));
    EXPECT_EQ(info.sources[0].text, cp932);
}

// ---- stepping through a run ---------------------------------------------------------

// A pump through which the test acts as the developer while the machine stands paused.
class DeveloperPump : public IWinMsg2 {
public:
    bool Peek() override {
        if (onPeek) onPeek();
        // From the 100000th poll on the answer is false, which bounds a run whose pause nobody
        // ends.
        return ++peeks < 100000;
    }
    bool IsAlive() override { return true; }
    std::function<void()> onPeek;
    int peeks = 0;
};

class DebugSystem : public FakeMainSystem {
public:
    void* GetInterface(const InterfaceID& id) override {
        // Answers for the message interface alone and leaves the other requests to the base class.
        // The cast to IWinMsg2 comes before the pointer turns into void*, since the receiver casts
        // it back to that very type.
        if (IsEqualInterfaceID(id, IID_WinMsg2)) return static_cast<IWinMsg2*>(&pump);
        return FakeMainSystem::GetInterface(id);
    }
    DeveloperPump pump;
};

// One run of kScript under the debugger: at every pause the next action runs
// with the model; the lines of the stops are recorded.
class SteppingRun {
public:
    using Action = std::function<void(AnalysisModel&)>;

    // withWatch: the machine is given the debugger's trace watch (its fast
    // loop where nothing can stop); without, it traces every instruction.
    explicit SteppingRun(bool withWatch, const std::vector<uint8_t>* debugA = nullptr, const char* source = kScript)
        : run_(source), withWatch_(withWatch) {
        orvanevm::testing::PutDebugInfo(run_, source);
        // Written after PutDebugInfo, so that a given debugA is what the machine and the model
        // find under this name.
        if (debugA) run_.folder.Put("code.DebugA", std::string(debugA->begin(), debugA->end()));
    }
    TempGameFolder& Folder() { return run_.folder; }

    // Runs to the end; answers the (file, line) of every stop.
    std::vector<SourceLine> Run(const std::function<void(AnalysisModel&)>& before, std::vector<Action> actions) {
        CPellamVM& vm = *run_.vm;
        EXPECT_TRUE(vm.Init(&system_));
        EXPECT_TRUE(vm.IsDebugMode());
        auto* debug = static_cast<IVMDebug*>(vm.GetInterface(IID_VMDebug));
        auto* pages = static_cast<IVMDebugPage3*>(vm.GetInterface(IID_VMDebugPage3));
        auto* file = static_cast<IVMDebugVdbFile*>(vm.GetInterface(IID_VMDebugVdbFile));
        auto* setter = static_cast<IVMSetTraceCallback*>(vm.GetInterface(IID_VMSetTraceCallback));
        EXPECT_TRUE(debug && pages && file && setter);
        EXPECT_TRUE(model_.LoadDebugInfo("code.DebugA"));
        model_.Attach(debug, pages, file);
        auto* watch = static_cast<IVMSetTraceWatch*>(vm.GetInterface(IID_VMSetTraceWatch));
        if (withWatch_) {
            EXPECT_NE(watch, nullptr);
        }
        EXPECT_TRUE(model_.InstallTrace(setter, withWatch_ ? watch : nullptr));
        // Comes last in the set-up, when the debug information is loaded and the trace installed,
        // so that it can set breakpoints by file and line. Nothing has run yet.
        before(model_);
        std::vector<SourceLine> stops;
        size_t next = 0;
        model_.onStop = [&] { stops.push_back(model_.CurrentLine()); };
        system_.pump.onPeek = [&] {
            // Polls while the machine runs, or while the trace is not paused, are passed over. At
            // a pause one action is used up, and it has to let the machine go on itself by a step,
            // a run or Resume; otherwise the next poll spends the following action on the same
            // stop.
            if (vm.RunFlag() || !model_.trace.paused()) return;
            if (next < actions.size()) actions[next++](model_);
            else model_.trace.Resume();
        };
        EXPECT_TRUE(vm.Run());
        EXPECT_TRUE(run_.Errors().empty());
        // Catches a run with fewer stops than actions. Extra stops do not fail here; they show in
        // the returned list.
        EXPECT_EQ(next, actions.size()) << "every action had its stop";
        // Members are destroyed in reverse order, model_ before run_, so the machine must not be
        // left with a callback that leads into the model.
        setter->SetTraceCallback(nullptr);
        return stops;
    }
    AnalysisModel& Model() { return model_; }

private:
    MachineRun run_;
    bool withWatch_;
    DebugSystem system_;
    AnalysisModel model_;
};

// Each test of this suite runs twice, with the trace watch and with every instruction traced, and
// both ways have to stop at the same lines.
class WithAndWithoutWatch : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(DebuggerScript, WithAndWithoutWatch, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Watched" : "EveryInstruction"; });

TEST_P(WithAndWithoutWatch, StepInOverOutAndRunToLine) {
    const Lines L;
    SteppingRun run(GetParam());
    auto record = [&](AnalysisModel& m) { m.trace.ToggleBreakpoint(0, L.b); };
    const std::vector<SourceLine> stops = run.Run(record, {
        [](AnalysisModel& m) { m.trace.LineStep(false); },        // at b: step in
        [](AnalysisModel& m) { m.trace.RunToNextLine(false); },   // at f1: over
        [](AnalysisModel& m) { m.trace.RunToNextLine(false); },   // at f2: over the call of leaf
        [](AnalysisModel& m) { m.trace.RunToFunctionEnd(); },     // at f3: out
        [&](AnalysisModel& m) {                                    // back at b: run to line d
            // Toggling a breakpoint that is set clears it, so the one on d is all that can stop
            // the run from here.
            m.trace.ToggleBreakpoint(0, L.b);
            EXPECT_TRUE(m.trace.InsertBreakpointAndRun(0, L.d));
        },
    });
    // The breakpoint on b gives the first stop and each of the five actions the next one, six in
    // all. The step out of f ends on b again and not on c, as the POP after the call on that line
    // has still to run.
    const std::vector<SourceLine> expected{{0, L.b}, {0, L.f1}, {0, L.f2}, {0, L.f3}, {0, L.b}, {0, L.d}};
    EXPECT_EQ(stops, expected);
}

TEST_P(WithAndWithoutWatch, TheCallStackAtAStopInsideTwoCalls) {
    const Lines L;
    SteppingRun run(GetParam());
    std::vector<std::string> names;
    // leaf2 is a line of leaf, which f calls, and f is called from main.
    run.Run([&](AnalysisModel& m) { m.trace.ToggleBreakpoint(0, L.leaf2); },
            {[&](AnalysisModel& m) {
                for (int i = 0; i < m.callStack.Count(); ++i) names.push_back(m.callStack.GetShownName(i));
                m.trace.Resume();
            }});
    // The list runs from the outer call to the inner one.
    EXPECT_EQ(names, (std::vector<std::string>{"f", "leaf"})) << "main, the outermost, is not listed";
}

// The same image with its functions split over two files, f and leaf in a
// system folder: the fixture writer over the assembler's offsets.
std::vector<uint8_t> TwoFiles(const std::vector<uint32_t>& offsets, int firstSystemLine) {
    std::vector<uint32_t> user = offsets, system = offsets;
    for (size_t i = 0; i < offsets.size(); ++i) (int(i) < firstSystemLine ? system : user)[i] = dpanalysis::kNoCode;
    fixtures::DebugAWriter w;
    w.key = 0x58;
    w.lineTables = {user, system};
    // Both files have the same text, so a line number from Lines fits either; only the file index
    // tells them apart. The folder in the second name is what the system folder list is matched
    // with.
    w.sources = {{"script.vdbs", kScript}, {"System\\lib.vdbs", kScript}};
    w.occurrences = {{}, {}};
    return w.Build();
}

TEST_P(WithAndWithoutWatch, LineStepsSkipSystemFilesByTheSysFolderFile) {
    const Lines L;
    std::vector<uint8_t> image;
    VdbDebugInfo debug;
    std::string error;
    ASSERT_TRUE(AssembleVdbWithDebugInfo(kScript, "script.vdbs", &image, &debug, &error)) << error;
    DebugInfo info;
    ASSERT_TRUE(Parse(debug.debugA, &info));
    // The split lies one line above the first code of f, which leaves main in file 0 and puts f
    // and leaf in file 1.
    const std::vector<uint8_t> two = TwoFiles(info.lineTables[0].offsets, L.f1 - 1);

    struct Case {
        const char* what;
        const char* ini;  // null: no file
        bool skip;        // mode 2 or 1
        SourceLine stop;
    };
    // In the first four cases the list names the system folder, so the step from b passes over f
    // and stops at c. They differ in line ends and letter case, and one starts with a blank line.
    // In the last three f is stepped into and the stop is f1 in file 1.
    const Case cases[] = {
        {"CR LF", "Other\\\r\nSYSTEM\\\r\n", true, {0, L.c}},
        {"LF", "Other\\\nsystem\\\n", true, {0, L.c}},
        {"lone CR", "Other\\\rSystem\\\r", true, {0, L.c}},
        {"no final line end", "\r\nSystem\\", true, {0, L.c}},
        {"no system folder matches", "Sys\\tem\\\r\n", true, {1, L.f1}},
        {"no file: mode 2 is mode 1", nullptr, true, {1, L.f1}},
        {"mode 1 steps into the system file", "System\\\r\n", false, {1, L.f1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppingRun run(GetParam(), &two);
        if (c.ini) run.Folder().Put(dpanalysis::kSystemFolderFile, c.ini);
        const std::vector<SourceLine> stops = run.Run(
            [&](AnalysisModel& m) {
                // Called even when the case wrote no file, so that reading a missing list is
                // covered too.
                m.trace.ReadSystemFolders(dpanalysis::kSystemFolderFile);
                m.trace.ToggleBreakpoint(0, L.b);
            },
            {[&](AnalysisModel& m) { m.trace.LineStep(c.skip); }});
        // The breakpoint on b and the end of the one step.
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_EQ(stops[0], (SourceLine{0, L.b}));
        EXPECT_EQ(stops[1], c.stop);
    }
}

// A loop whose lines the machine runs as fused forms: a breakpoint inside
// one still stops every turn, and a step over its function, called twice,
// stops right after each call.
const char* const kLoop = R"(KEYC 0x58
GLOB { int result }
FUNC { main  work { int i int s } }
MAIN main
CODE {
main:
  CALLFUNC work
  CALLFUNC work
  PUSH 0  CALLSYS 0
work:
loop:
  PUSH_LOCAL_PAGE  PUSH 1  PUSH_LOCAL_PAGE  PUSH 0  REF  PUSH 7  AND  PLUSA  POP
  PUSH_LOCAL_PAGE  PUSH 0  INC
  PUSH_LOCAL_PAGE  PUSH 0  REF  PUSH 5  LT  JUMP_IF_NONZERO loop
  PUSH_GLOBAL_PAGE  PUSH 0  PUSH_LOCAL_PAGE  PUSH 1  REF  ASSIGN  POP
  RETURN
}
)";

TEST_P(WithAndWithoutWatch, ABreakpointInsideAFusedRunStopsEveryTurn) {
    const int test = LineOf(kLoop, "PUSH 5  LT");
    SteppingRun run(GetParam(), nullptr, kLoop);
    // The test line comes after INC, so each call of work reaches it with i from 1 to 5 and leaves
    // the loop at 5. That makes five stops a call and ten for the two calls.
    std::vector<SteppingRun::Action> resumes(10, [](AnalysisModel& m) { m.trace.Resume(); });
    const std::vector<SourceLine> stops =
        run.Run([&](AnalysisModel& m) { ASSERT_TRUE(m.trace.ToggleBreakpoint(0, test)); }, resumes);
    EXPECT_EQ(stops, std::vector<SourceLine>(10, SourceLine{0, test})) << "five turns, two calls";
}

TEST_P(WithAndWithoutWatch, StepOverAFunctionThatLoops) {
    // The search text runs over a line end and so finds the first of the two calls. first + 1 is
    // then the second call and first + 2 the line after it.
    const int first = LineOf(kLoop, "CALLFUNC work\n  CALLFUNC");
    SteppingRun run(GetParam(), nullptr, kLoop);
    const std::vector<SourceLine> stops = run.Run(
        [&](AnalysisModel& m) { ASSERT_TRUE(m.trace.ToggleBreakpoint(0, first + 1)); },
        {[](AnalysisModel& m) {
             // Clears the breakpoint the machine stands on, so that the next stop can come from
             // the step alone.
             m.trace.ToggleBreakpoint(0, m.CurrentLine().line);
             m.trace.RunToNextLine(false);
         },
         [](AnalysisModel& m) { m.trace.RunToFunctionEnd(); }});
    // The breakpoint on the second call, the line after it, then the end of
    // main: the run-to-end from main stops nowhere, as main never returns to a caller.
    ASSERT_GE(stops.size(), 2u);
    EXPECT_EQ(stops[0], (SourceLine{0, first + 1}));
    // The turns of the loop in work pass without a stop; the step ends on the line after the call.
    EXPECT_EQ(stops[1], (SourceLine{0, first + 2}));
}

}  // namespace
