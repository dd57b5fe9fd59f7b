// Resume saves: a script saved at one call continues behind it after a load
// with the very same page table; changed images, older layouts, comments and
// files that must be refused without touching the machine.
#include <cstring>

#include "vm/saves/save_bytes.h"
#include "vm/saves/save_io.h"
#include "tests/support/save_test_support.h"

namespace orvanevm::testing {
namespace {

using saves::ResumeLoadResult;

// Slot numbers of the globals in the order of Program's GLOB line, phase 0 to mode 9. The script
// text pushes the same numbers by hand (PUSH 9 reads mode, PUSH 8 sets through), so moving a
// global means changing the GLOB line, the script and this enum together.
enum { kPhase, kOk, kAfter, kText, kP, kArr, kLanded, kFnv, kThrough, kMode };

// main calls work(5); work saves, and on its first pass changes a global and
// loads again. With mode set, main loads at once instead.
std::string Program(const std::string& workCrc = "0x22", const std::string& extra = "") {
    // Gives every name in extra a label with a bare RETURN, so the functions added to the FUNC
    // line have code. "x1 x2" yields "x1:" and "x2:", each followed by RETURN; an empty extra
    // yields nothing.
    std::string extraLabels;
    for (size_t at = 0; at < extra.size();) {
        size_t end = extra.find(' ', at);
        // The last name has no space behind it and runs to the end of the text. For "x1 x2" at
        // goes 0, 3, 6, and 6 is past the size of 5, which ends the loop.
        if (end == std::string::npos) end = extra.size();
        // Two spaces in a row make end equal at; without this test they would produce a label with
        // no name.
        if (end > at) extraLabels += extra.substr(at, end - at) + ":\n  RETURN\n";
        at = end + 1;
    }
    // The ASSIGN behind CALLSYS 8 can run twice. First it puts the save's 1 into after and work
    // goes on to the load; the load resumes behind CALLSYS 8 with a 0 on the stack, so after
    // becomes 0 and the jump reaches loaded, which counts landed. Through is set only behind a
    // CALLSYS 9, so it shows that a load came back without replacing the state. The key is pushed
    // before the file name because the calls pop the file name first.
    return R"(
VERS 6
STR0 { "key" "r.sav" }
STRT { P { int x string name } }
GLOB { int phase int ok int after string text struct p struct=P int_array arr int landed int27 fnv int through int mode }
FUNC { main crc=0x11 { int i }  work args=1 crc=)" +
           workCrc + R"( { int n string t } )" + extra + R"( f2 f3 }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 9
  REF
  JUMP_IF_NONZERO doload
  PUSH 5
  CALLFUNC work
  RETURN
doload:
  S_PUSH "key"
  S_PUSH "r.sav"
  CALLSYS 9
  PUSH_GLOBAL_PAGE
  PUSH 8
  PUSH 1
  ASSIGN
  POP
  RETURN
work:
  PUSH_GLOBAL_PAGE
  PUSH 0
  INC
  PUSH_GLOBAL_PAGE
  PUSH 2
  S_PUSH "key"
  S_PUSH "r.sav"
  PUSH_GLOBAL_PAGE
  PUSH 1
  CALLSYS 8
  ASSIGN
  POP
  PUSH_GLOBAL_PAGE
  PUSH 2
  REF
  JUMP_IF_ZERO loaded
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 100
  ASSIGN
  POP
  S_PUSH "key"
  S_PUSH "r.sav"
  CALLSYS 9
  PUSH_GLOBAL_PAGE
  PUSH 8
  PUSH 1
  ASSIGN
  POP
  RETURN
loaded:
  PUSH_GLOBAL_PAGE
  PUSH 6
  INC
  RETURN
f2:
  RETURN
f3:
  RETURN
)" + extraLabels + "}\n";
}

// Values a save should carry beyond plain words: texts, a struct, an array, a function value.
void FillState(CPellamVM& vm) {
    // Text, struct and array slots hold the number of another page, so each value is reached by
    // reading the slot and then writing to the page it names.
    CMemoryFrameManager& pages = vm.Pages();
    const int32_t g = pages.GlobalPageNumber();
    int32_t w = -1;
    pages.ReadSlot(g, kText, &w);
    pages.SetText(w, "保存した");
    pages.ReadSlot(g, kP, &w);
    // Slot 0 of the struct is x, a plain word; slot 1 is name, which again holds the number of a
    // text page.
    pages.WriteSlot(w, 0, 7);
    int32_t name = -1;
    pages.ReadSlot(w, 1, &name);
    pages.SetText(name, "pn");
    pages.ReadSlot(g, kArr, &w);
    // One dimension of three elements; the 42 goes into the last one, index 2.
    ArrayDims dims = {3, 0, 0, 0};
    pages.AllocArray(w, 1, dims, false);
    pages.WriteSlot(w, 2, 42);
    // Function numbers follow the FUNC line: main 0, work 1, f2 2, f3 3.
    pages.WriteSlot(g, kFnv, 3);  // f3
}

// Inside the tests the bare name ResumeSave means this fixture, so the function under test must be
// called as saves::ResumeSave.
class ResumeSave : public ::testing::Test {
protected:
    SaveCallsScope calls;
};

// Runs the script through its save and its load. The state is filled and dumped just before the
// save, disturbed just before the load and dumped again after it; equal dumps mean that nothing
// from between the two calls survived.
TEST_F(ResumeSave, LoadContinuesBehindTheSavingCallWithTheSamePageTable) {
    MachineRun run(Program());
    InstallSaveCalls();
    run.folder.PutFolder("save");
    std::string atSave, afterLoad;
    // Filling here rather than before the run puts the values into the recorded state, and the
    // dump is taken after filling so that it describes the same state as the file.
    Hooks().beforeSave = [&](CPellamVM& vm) {
        FillState(vm);
        atSave = DumpMachine(vm);
    };
    Hooks().beforeLoad = [&](CPellamVM& vm) {
        // Pages made and texts changed after the save all go.
        vm.Pages().CreateTemporaryString("junk");
        vm.Pages().CreateTemporaryString("more junk");
        int32_t w = -1;
        vm.Pages().ReadSlot(vm.Pages().GlobalPageNumber(), kText, &w);
        vm.Pages().SetText(w, "changed");
    };
    Hooks().afterLoad = [&](CPellamVM& vm) { afterLoad = DumpMachine(vm); };
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(Hooks().saves, 1);
    EXPECT_EQ(Hooks().loads, 1);
    ASSERT_EQ(Hooks().lastLoad, ResumeLoadResult::kLoaded);
    EXPECT_EQ(afterLoad, atSave);
    const int32_t g = 0;  // released when main returned, still in the table
    EXPECT_EQ(run.Slot(g, kPhase), 1);  // not the 100 set after the save
    // The reference to after was pushed before the save call, so this 0 arrives only if the value
    // stack came back along with the instruction pointer.
    EXPECT_EQ(run.Slot(g, kAfter), 0);
    EXPECT_EQ(run.Slot(g, kLanded), 1);
    // The restored position is in front of the code that sets through, and the jump to loaded
    // passes it by.
    EXPECT_EQ(run.Slot(g, kThrough), 0);
    // The reference holds what it held when the state was recorded, not the 1 written after.
    EXPECT_EQ(run.Slot(g, kOk), 0);
    // The message about main having ended is expected on a normal finish; a second entry would
    // mean that a save or load reported something.
    ASSERT_EQ(run.Errors().size(), 1u);
    EXPECT_EQ(run.Errors()[0].rfind("main関数の処理が終わりました。", 0), 0u);
}

// The file a first run leaves, and the state it recorded.
struct Saved {
    std::string file;
    std::string state;
    std::vector<std::vector<uint8_t>> payloads;  // by version
};

// Runs the script once and collects what later tests load: the finished file, the dump of the
// state and that same state in every layout, with payloads[v] holding layout v.
Saved SaveOnce() {
    Saved out;
    MachineRun run(Program());
    InstallSaveCalls();
    run.folder.PutFolder("save");
    Hooks().beforeSave = [&](CPellamVM& vm) {
        // Keeps the first capture: a further save would append nine more payloads and break the
        // index by version.
        if (!out.state.empty()) return;
        FillState(vm);
        out.state = DumpMachine(vm);
        for (int32_t v = 0; v <= saves::kResumeVersion; ++v) {
            std::vector<uint8_t> p;
            EXPECT_TRUE(saves::BuildResumePayload(vm, "key", {}, v, &p));
            out.payloads.push_back(std::move(p));
        }
    };
    // By the time the script reaches its load, the save call has written the file, so this is the
    // earliest hook that can fetch it.
    Hooks().beforeLoad = [&](CPellamVM& vm) { out.file = run.folder.Get("save\\r.sav"); (void)vm; };
    EXPECT_TRUE(run.InitAndRun());
    // The hooks hold references to the locals out and run, so they are cleared before both go out
    // of scope. This also resets the counters and lastLoad for the next machine.
    Hooks() = SaveCallHooks();
    return out;
}

// A run of `source` that loads the file at once.
struct Loader {
    // The hooks capture this, so a Loader must stay where it was built for as long as they are
    // installed. Building another one replaces them.
    explicit Loader(const std::string& source, const std::string& file) : run(source) {
        InstallSaveCalls();
        run.folder.Put("save\\r.sav", file);
        Hooks().beforeLoad = [this](CPellamVM& vm) { before = DumpMachine(vm); };
        Hooks().afterLoad = [this](CPellamVM& vm) { after = DumpMachine(vm); };
    }
    // Mode is written between Init and Run: the global page has to exist first, and main tests
    // mode before anything else, jumping to doload when it is 1.
    bool Run() {
        if (!run.Init()) return false;
        run.vm->Pages().WriteSlot(run.vm->Pages().GlobalPageNumber(), kMode, 1);
        return run.vm->Run();
    }
    // The global page is page 0 here; it is released when main returns.
    int32_t Global(int32_t i) { return run.Slot(0, i); }
    MachineRun run;
    std::string before, after;
};

// The check value of work goes from 0x22 in the file to 0x23 in the image. The load is refused,
// the dialog is answered with continue, and main goes on behind CALLSYS 9.
TEST_F(ResumeSave, ChangedFunctionIsRefusedAndContinueLeavesTheState) {
    const Saved saved = SaveOnce();
    ASSERT_FALSE(saved.file.empty());
    Loader l(Program("0x23"), saved.file);
    // The answer is queued before the run because the dialog comes up in the middle of it.
    l.run.responder.Answer({base::usernotice::kIdContinue});
    std::string afterDialog;
    ASSERT_TRUE(l.Run());
    EXPECT_EQ(Hooks().lastLoad, ResumeLoadResult::kMismatch);
    EXPECT_EQ(l.run.Errors().front(), "セーブファイル【 r.sav 】\nの関数CRCが一致していないのでロードできません");
    // An empty dump shows that the afterLoad hook did not fire for a refused load.
    EXPECT_TRUE(l.after.empty());
    // Continued behind the load call, on the untouched state.
    EXPECT_EQ(l.Global(kThrough), 1);
    EXPECT_EQ(l.Global(kLanded), 0);
}

TEST_F(ResumeSave, DebugModeMismatchNamesTheFunctionAndBothCheckValues) {
    const Saved saved = SaveOnce();
    Loader l("KEYC 0x1234\n" + Program("0x23"), saved.file);
    std::string header = "VDBG";
    // The length is given because the bytes contain NULs; a plain += would stop after the \x03.
    // The second word, 34 12 00 00, reads little-endian as 0x1234 and matches the KEYC line of the
    // program.
    header.append("\x03\x00\x00\x00", 4);
    header += "KEYC";
    header.append("\x34\x12\x00\x00", 4);
    l.run.folder.Put("code.DebugA", header);
    l.run.responder.Answer({base::usernotice::kIdContinue});
    ASSERT_TRUE(l.Run());
    ASSERT_TRUE(l.run.vm->IsDebugMode());
    EXPECT_EQ(l.run.Errors().front(),
              "セーブファイル【 r.sav 】\nの【 work 元CRC 00000023 セーブデータCRC 00000022 】"
              "関数CRCが一致していないのでロードできません");
    EXPECT_EQ(l.Global(kThrough), 1);
}

// Stopping at the dialog still lets Run return true; the difference from continuing is that
// through stays 0 and the machine no longer executes.
TEST_F(ResumeSave, StopAtTheMismatchStopsTheScript) {
    const Saved saved = SaveOnce();
    Loader l(Program("0x23"), saved.file);
    l.run.responder.Answer({base::usernotice::kIdStop});
    ASSERT_TRUE(l.Run());
    EXPECT_EQ(l.Global(kThrough), 0);
    EXPECT_FALSE(l.run.vm->IsExecuting());
}

TEST_F(ResumeSave, MismatchDetailNamesTheFunctionAndBothCheckValues) {
    const Saved saved = SaveOnce();
    MachineRun run(Program("0x23"));
    ASSERT_TRUE(run.Init());
    const std::string before = DumpMachine(*run.vm);
    std::string detail;
    // Calls the loader directly on a machine that was set up but not run, so neither a dialog nor
    // a hook is involved and the bare result and detail can be compared.
    EXPECT_EQ(saves::LoadResumePayload(*run.vm, "key", saved.payloads[8], &detail), ResumeLoadResult::kMismatch);
    EXPECT_EQ(detail, "work 元CRC 00000023 セーブデータCRC 00000022");
    EXPECT_EQ(DumpMachine(*run.vm), before);
}

// Putting x1 and x2 in front of f2 moves f3 from number 3 to 5. The saved 3 must therefore come
// back as 5, which works only when function values are matched by name.
TEST_F(ResumeSave, FunctionValuesFollowTheirNamesIntoARebuiltImage) {
    const Saved saved = SaveOnce();
    Loader l(Program("0x22", "x1 x2"), saved.file);  // f3 becomes function 5
    ASSERT_TRUE(l.Run());
    ASSERT_EQ(Hooks().lastLoad, ResumeLoadResult::kLoaded);
    EXPECT_EQ(l.Global(kFnv), 5);
    EXPECT_EQ(l.Global(kLanded), 1);
}

TEST_F(ResumeSave, EveryOlderLayoutLoadsToTheSameState) {
    const Saved saved = SaveOnce();
    // Versions 0 to 8 make nine payloads; a shorter list would be indexed past its end below.
    ASSERT_EQ(saved.payloads.size(), 9u);
    for (int32_t v = 0; v <= saves::kResumeVersion; ++v) {
        SCOPED_TRACE(v);
        std::string file;
        {
            // The payload is turned into a file by the same writer that saves use. This machine is
            // gone before the Loader starts, and only the file's bytes pass between them.
            MachineRun writer(Program());
            ASSERT_TRUE(writer.Init());
            writer.folder.PutFolder("save");
            ASSERT_TRUE(saves::WriteSaveFolderFile(*writer.vm, "save", "r.sav", saved.payloads[static_cast<size_t>(v)]));
            file = writer.folder.Get("save\\r.sav");
        }
        Loader l(Program(), file);
        ASSERT_TRUE(l.Run());
        ASSERT_EQ(Hooks().lastLoad, ResumeLoadResult::kLoaded);
        // Every layout is compared with the one dump taken at the save, so an older layout may not
        // lose any value that the dump shows.
        EXPECT_EQ(l.after, saved.state);
        EXPECT_EQ(l.Global(kLanded), 1);
    }
}

TEST_F(ResumeSave, KeyAndVersionMessages) {
    const Saved saved = SaveOnce();
    MachineRun run(Program());
    ASSERT_TRUE(run.Init());
    std::string detail;
    EXPECT_EQ(saves::LoadResumePayload(*run.vm, "other", saved.payloads[8], &detail), ResumeLoadResult::kFailed);
    std::vector<uint8_t> v9 = saved.payloads[8];
    // The version word follows the four bytes of the magic, so index 4 is its low byte; 9 is one
    // past kResumeVersion.
    v9[4] = 9;
    EXPECT_EQ(saves::LoadResumePayload(*run.vm, "key", v9, &detail), ResumeLoadResult::kFailed);
    std::vector<uint8_t> noMagic = saved.payloads[8];
    noMagic[0] = 'X';
    EXPECT_EQ(saves::LoadResumePayload(*run.vm, "key", noMagic, &detail), ResumeLoadResult::kFailed);
    // Three loads failed but two messages are expected: a wrong magic is refused silently.
    EXPECT_EQ(run.Boxes(), (std::vector<std::string>{"セーブファイルのキーコードが一致しません",
                                                     "このセーブデータバージョン【 9 】は未対応です"}));
    EXPECT_FALSE(saves::ReportResumeLoadFailure(*run.vm, "r.sav", ResumeLoadResult::kFailed, ""));
    EXPECT_EQ(run.Errors().back(), "セーブファイル【 r.sav 】のロードに失敗しました\nプログラムを停止します");
}

TEST_F(ResumeSave, CommentsAreRewrittenKeepingTheVersionAndTheState) {
    MachineRun run(Program());
    run.folder.PutFolder("save");
    ASSERT_TRUE(run.Init());
    CPellamVM& vm = *run.vm;
    ASSERT_TRUE(saves::ResumeSave(vm, "save", "c.sav", "key"));
    // Starts non-empty, so the check for an empty list also proves that reading replaces the old
    // contents instead of appending.
    std::vector<std::string> comments = {"x"};
    ASSERT_TRUE(saves::ResumeReadComments(vm, "save", "c.sav", "key", &comments));
    EXPECT_TRUE(comments.empty());
    // The empty line in the middle must keep its place; dropping it would shift "three" to index
    // 1.
    const std::vector<std::string> written = {"一行目", "", "three"};
    ASSERT_TRUE(saves::ResumeWriteComments(vm, "save", "c.sav", "key", written));
    ASSERT_TRUE(saves::ResumeReadComments(vm, "save", "c.sav", "key", &comments));
    EXPECT_EQ(comments, written);
    EXPECT_FALSE(saves::ResumeReadComments(vm, "save", "c.sav", "other", &comments));
    EXPECT_FALSE(saves::ResumeWriteComments(vm, "save", "missing.sav", "key", written));
    // Names never climb out of the save folder.
    for (const char* outside : {"..\\c.sav", "sub\\..\\..\\c.sav", "\\c.sav", "C:\\c.sav"})
        EXPECT_FALSE(saves::ResumeSave(vm, "save", outside, "key")) << outside;
    EXPECT_FALSE(run.folder.Exists("c.sav"));
    // A new save of the same name keeps them.
    ASSERT_TRUE(saves::ResumeSave(vm, "save", "c.sav", "key"));
    ASSERT_TRUE(saves::ResumeReadComments(vm, "save", "c.sav", "key", &comments));
    EXPECT_EQ(comments, written);
    std::vector<uint8_t> payload;
    ASSERT_TRUE(saves::ReadSaveFolderFile(vm, "save", "c.sav", &payload));
    EXPECT_EQ(payload[4], saves::kResumeVersion);
    const std::string before = DumpMachine(vm);
    // A page made after the save must be gone once the load has replaced the page table, or the
    // dumps differ.
    vm.Pages().CreateTemporaryString("junk");
    std::string detail;
    ASSERT_EQ(saves::ResumeLoad(vm, "save", "c.sav", "key", &detail), ResumeLoadResult::kLoaded);
    EXPECT_EQ(DumpMachine(vm), before);
}

TEST_F(ResumeSave, MemoryNamesStayOffTheDisk) {
    MachineRun run(Program());
    ASSERT_TRUE(run.Init());
    CPellamVM& vm = *run.vm;
    const std::string before = DumpMachine(vm);
    ASSERT_TRUE(saves::ResumeSave(vm, "save", "<memory>slot1", "key"));
    EXPECT_FALSE(run.folder.Exists("save"));
    ASSERT_TRUE(saves::ResumeWriteComments(vm, "save", "<memory>slot1", "key", std::vector<std::string>{"c"}));
    vm.Pages().CreateTemporaryString("junk");
    std::string detail;
    ASSERT_EQ(saves::ResumeLoad(vm, "save", "<memory>slot1", "key", &detail), ResumeLoadResult::kLoaded);
    EXPECT_EQ(DumpMachine(vm), before);
    // Memory names are compared with case, so Slot1 does not find slot1.
    EXPECT_EQ(saves::ResumeLoad(vm, "save", "<memory>Slot1", "key", &detail), ResumeLoadResult::kFailed);
    EXPECT_TRUE(run.folder.NamesIn("").size() <= 1u);  // code.vdb only
}

TEST_F(ResumeSave, PositionOutsideEveryFunctionFailsTheSave) {
    // Main's entry is start, behind the first RETURN. Offset 0 lies in front of it and belongs to
    // no function, so the position cannot be turned into a name and an offset.
    MachineRun run("FUNC { main entry=start }\nMAIN main\nCODE {\n  RETURN\nstart:\n  RETURN\n}\n");
    ASSERT_TRUE(run.Init());
    const std::vector<int32_t> locals = {-1, run.vm->LocalPageNumber()}, kinds = {4, 0}, returns = {-1};
    ASSERT_TRUE(run.vm->RestoreFrames(0, {}, returns, locals, kinds, {}));
    std::vector<uint8_t> payload;
    EXPECT_FALSE(saves::BuildResumePayload(*run.vm, "key", {}, 8, &payload));
    EXPECT_EQ(run.Boxes(), std::vector<std::string>{"ＩＰ変換に失敗しました"});
}

// States no running machine has, written as files: the loader refuses each
// and leaves its own machine exactly as it was.
TEST_F(ResumeSave, CorruptStatesAreRefusedBeforeAnythingChanges) {
    // One way to break a valid state: corrupt edits the source machine, whose global page is g,
    // before its state is written in the given layout.
    struct Case {
        const char* name;
        std::function<void(CPellamVM&, int32_t g)> corrupt;
        int32_t version = 8;
    };
    // Reads the page number held in slot i of page p; -1 remains when the read fails.
    auto slot = [](CPellamVM& vm, int32_t p, int32_t i) {
        int32_t w = -1;
        vm.Pages().ReadSlot(p, i, &w);
        return w;
    };
    // Replaces the frame stacks but keeps the code offset, with an empty value stack, so that the
    // frames are the part the loader has to object to.
    auto frames = [](CPellamVM& vm, std::vector<int32_t> locals, std::vector<int32_t> kinds,
                     std::vector<int32_t> returns, std::vector<int32_t> thisPages) {
        ASSERT_TRUE(vm.RestoreFrames(vm.CodeOffset(), {}, returns, locals, kinds, thisPages));
    };
    const std::vector<Case> cases = {
        {"member type", [](CPellamVM& vm, int32_t g) { vm.Pages().GetPage(g)->memberTypes.data[0] = 12; }},
        {"member count", [](CPellamVM& vm, int32_t g) { vm.Pages().GetPage(g)->memberTypes.length -= 1; }},
        {"reference count", [&](CPellamVM& vm, int32_t g) { vm.Pages().GetPage(slot(vm, g, kText))->refCount = 0; }},
        {"array level", [&](CPellamVM& vm, int32_t g) { vm.Pages().GetPage(slot(vm, g, kArr))->level = 6; }},
        {"array rank", [&](CPellamVM& vm, int32_t g) { vm.Pages().GetPage(slot(vm, g, kArr))->rank = 9; }},
        {"array type", [&](CPellamVM& vm, int32_t g) { vm.Pages().GetPage(slot(vm, g, kArr))->arrayType = 12; }},
        {"text without end", [&](CPellamVM& vm, int32_t g) {
             // Three bytes without a NUL: taking this block as a text would read past its end.
             CMemoryFrame* t = vm.Pages().GetPage(slot(vm, g, kText));
             t->block.SetLength(3);
             std::memcpy(t->block.data, "abc", 3);
         }},
        {"struct slot holds a text", [&](CPellamVM& vm, int32_t g) {
             // The page number exists but names a page of the wrong kind, so checking only for
             // existence would let it through.
             vm.Pages().WriteSlot(g, kP, slot(vm, g, kText));
         }},
        {"text slot holds a missing page", [&](CPellamVM& vm, int32_t g) { vm.Pages().WriteSlot(g, kText, 5000); }},
        {"array holds itself", [&](CPellamVM& vm, int32_t g) {
             // The single four-byte slot names the array's own page, so a walk down through the
             // elements would come back to where it began.
             const int32_t a = slot(vm, g, kArr);
             CMemoryFrame* p = vm.Pages().GetPage(a);
             p->level = 1;
             p->rank = 2;
             p->allocated = true;
             p->block.SetLength(4);
             p->Slots()[0] = a;
         }},
        {"local stack names a text", [&](CPellamVM& vm, int32_t g) {
             frames(vm, {-1, slot(vm, g, kText)}, {4, 0}, {-1}, {});
         }},
        {"no local page", [&](CPellamVM& vm, int32_t) { frames(vm, {-1}, {4}, {-1}, {}); }},
        {"call kind", [&](CPellamVM& vm, int32_t) { frames(vm, {-1, vm.LocalPageNumber()}, {4, 7}, {-1}, {}); }},
        {"return offset", [&](CPellamVM& vm, int32_t) { frames(vm, {-1, vm.LocalPageNumber()}, {4, 0}, {-5}, {}); }},
        {"this page", [&](CPellamVM& vm, int32_t g) {
             frames(vm, {-1, vm.LocalPageNumber()}, {4, 0}, {-1}, {slot(vm, g, kText)});
         }},
        {"global page", [&](CPellamVM& vm, int32_t g) { vm.Pages().SetGlobalPageNumber(slot(vm, g, kText)); }},
        {"old layout, bad function number", [&](CPellamVM& vm, int32_t) {
             // Program has the functions 0 to 3, so 77 names none of them.
             vm.Pages().GetPage(vm.LocalPageNumber())->owner = 77;
         }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> payload;
        {
            MachineRun source(Program());
            ASSERT_TRUE(source.Init());
            FillState(*source.vm);
            c.corrupt(*source.vm, source.vm->Pages().GlobalPageNumber());
            // Writing must succeed even for these states; otherwise the refusal would come from
            // the writer and the loader would go untested.
            ASSERT_TRUE(saves::BuildResumePayload(*source.vm, "key", {}, c.version, &payload));
            source.vm->Pages().DestroyAllPages();  // the corrupt pages are never torn down
        }
        MachineRun run(Program());
        ASSERT_TRUE(run.Init());
        const std::string before = DumpMachine(*run.vm);
        std::string detail;
        EXPECT_EQ(saves::LoadResumePayload(*run.vm, "key", payload, &detail), ResumeLoadResult::kFailed);
        EXPECT_EQ(DumpMachine(*run.vm), before);
    }
}

TEST_F(ResumeSave, EveryTruncationAndByteFlipFailsCleanlyOrLoads) {
    const Saved saved = SaveOnce();
    MachineRun run(Program());
    ASSERT_TRUE(run.Init());
    std::string detail;
    for (int32_t v : {3, 8}) {
        const std::vector<uint8_t>& full = saved.payloads[static_cast<size_t>(v)];
        const std::string before = DumpMachine(*run.vm);
        // Covers every proper prefix, the empty one included. The full payload is left out because
        // it would load.
        for (size_t n = 0; n < full.size(); ++n) {
            std::span<const uint8_t> cut(full.data(), n);
            ASSERT_NE(saves::LoadResumePayload(*run.vm, "key", cut, &detail), ResumeLoadResult::kLoaded) << n;
            ASSERT_EQ(DumpMachine(*run.vm), before) << n;
        }
    }
    // A fixed seed repeats the same 600 flips on every run, so the round printed by a failure can
    // be reproduced.
    uint32_t seed = 99;
    for (int round = 0; round < 600; ++round) {
        std::vector<uint8_t> bad = saved.payloads[8];
        seed = seed * 1103515245u + 12345u;
        // Bits 8 and up of the seed choose the byte, bits 4 to 6 the bit in it. The first round
        // makes the seed 1873839200, which flips bit 6, the mask 0x40.
        bad[(seed >> 8) % bad.size()] ^= static_cast<uint8_t>(1u << ((seed >> 4) % 8));
        // Taken anew each round, because a flip that still loads replaces the machine's state.
        const std::string state = DumpMachine(*run.vm);
        if (saves::LoadResumePayload(*run.vm, "key", bad, &detail) != ResumeLoadResult::kLoaded) {
            ASSERT_EQ(DumpMachine(*run.vm), state) << round;
        }
    }
}

}  // namespace
}  // namespace orvanevm::testing
