// The variable watch's model over the real script machine in debug mode: a
// script with a global of every kind, the texts, widths and scopes the views
// draw, and edits that the script then sees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <functional>

#include "base/interface_map.h"
#include "debugger/varwatch/var_app.h"
#include "debugger/varwatch/var_model.h"
#include "include/dpvariable.h"
#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/settingsstore.h"
#include "platform/window/headless.h"
#include "shell/startup/debug_host.h"
#include "shell/startup/services.h"
#include "include/ivmlibrary.h"
#include "include/vm_services.h"
#include "tests/fixtures/debuginfo_writer.h"
#include "tests/support/machine_test_support.h"
#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

namespace {

using dpvariable::CVarModel;
using dpvariable::Scope;
using dpvariable::ScopeKind;
using orvanevm::CPellamVM;
using orvanevm::testing::FakeMainSystem;
using orvanevm::testing::MachineRun;
using orvanevm::testing::Page;
using orvanevm::testing::Store;

// The values are the slot numbers of the globals, so the order here must follow the GLOB block in
// Script(). The script text also uses bare numbers for some of them (1 for kF, 6 for kA1, 14 for
// kF2), and WatchedRun::Go turns them into byte offsets, four bytes a slot; a new global in the
// middle has to be added in all of these places.
enum Global { kI, kF, kS, kB, kL, kBox, kA1, kA2, kA3, kR, kFn, kBoxes, kGo, kI2, kF2, kS2 };

// Builds the source in three stretches: fill the globals, spin at the label wait until go is
// nonzero, then copy i, f and s into i2, f2 and s2. The pause gives a test a moment when the
// values are known, and the copies show afterwards whether the script itself saw an edit.
std::string Script() {
    std::string src = R"(KEYC 0x58
STR0 { "hi" "" }
STRT { Box { int x  float y  string s } }
GLOB {
  int i  float f  string s  bool b  lint l  struct box struct=Box
  int_array a1  float_array a2 rank=2  string_array a3 rank=3  ref_int r  int27 fn
  struct_array boxes struct=Box  int go  int i2  float f2  string s2
}
FUNC {
  main { int n  string t }
  Box@Show { float z }
}
MAIN main
CODE {
main:
)";
    src += Store(kI, "  PUSH 5\n");
    // Slot 1 is f. The float is stored with its own F_ASSIGN, so the sequence is written out here;
    // the same holds for f2 in slot 14 below.
    src += "  PUSH_GLOBAL_PAGE\n  PUSH 1\n  F_PUSH 1.0\n  F_ASSIGN\n  POP\n";
    src += Page(kS) + "  S_PUSH \"hi\"\n  S_ASSIGN\n  S_POP\n";
    // A bool that holds 2 and not 1: the watch is expected to show "true" for it.
    src += Store(kB, "  PUSH 2\n");
    src += Store(kL, "  PUSH -7\n");
    // The slot of box holds the number of the struct's page, so the assignment goes to member 0 of
    // that page: x becomes 3, while y and s keep their initial values.
    src += Page(kBox) + "  PUSH 0\n  PUSH 3\n  ASSIGN\n  POP\n";
    // The operands before A_ALLOC are the slot, the sizes from the outermost in, and the rank.
    // Here slot 6 gets 3 elements with rank 1; the next two lines make a2 as 2 by 3 and a3 as 1 by
    // 2 by 3, and slot 11 gets two Box structs.
    src += "  PUSH_GLOBAL_PAGE\n  PUSH 6\n  PUSH 3\n  PUSH 1\n  A_ALLOC\n";
    src += "  PUSH_GLOBAL_PAGE\n  PUSH 7\n  PUSH 2\n  PUSH 3\n  PUSH 2\n  A_ALLOC\n";
    src += "  PUSH_GLOBAL_PAGE\n  PUSH 8\n  PUSH 1\n  PUSH 2\n  PUSH 3\n  PUSH 3\n  A_ALLOC\n";
    src += "  PUSH_GLOBAL_PAGE\n  PUSH 11\n  PUSH 2\n  PUSH 1\n  A_ALLOC\n";
    src += Page(kA1) + "  PUSH 1\n  PUSH 42\n  ASSIGN\n  POP\n";
    // 1 is the place of Box@Show in the FUNC block, counting main as 0. This must stay the last
    // store before the loop: WatchedRun::Go takes fn == 1 as the sign that every earlier global
    // has been filled.
    src += Store(kFn, "  PUSH 1\n");
    src += "wait:\n" + Page(kGo) + "  JUMP_IF_ZERO wait\n";
    // From here on the code runs only after go was set, so i2, f2 and s2 still have their initial
    // values while a test's action looks at them.
    src += Store(kI2, Page(kI));
    src += "  PUSH_GLOBAL_PAGE\n  PUSH 14\n" + Page(kF) + "  F_ASSIGN\n  POP\n";
    src += Page(kS2) + Page(kS) + "  S_ASSIGN\n  S_POP\n";
    src += "  PUSH 0\n  CALLSYS 0\nBox@Show:\n  RETURN\n}\n";
    return src;
}

// A pump through which the test acts as the developer while the script runs.
class DeveloperPump : public IWinMsg2 {
public:
    // The callback runs first, so an action can take place even on the last counted call. The
    // answer turns false at call 200000, which bounds a wait loop whose go is never set.
    bool Peek() override {
        if (onPeek) onPeek();
        return ++peeks < 200000;
    }
    bool IsAlive() override { return true; }
    std::function<void()> onPeek;
    int peeks = 0;
};

class DebugSystem : public FakeMainSystem {
public:
    // The interface travels as a void pointer, so the pump is cast to IWinMsg2 first; the pointer
    // then is the one a caller gets by casting back to that interface. The machine is null until
    // WatchedRun::Go sets it, and what is not handled here goes to the base class.
    void* GetInterface(const InterfaceID& id) override {
        if (IsEqualInterfaceID(id, IID_WinMsg2)) return static_cast<IWinMsg2*>(&pump);
        if (IsEqualInterfaceID(id, IID_VM)) return machine;
        return FakeMainSystem::GetInterface(id);
    }
    DeveloperPump pump;
    IVM* machine = nullptr;
};

// The script in debug mode with the model attached; the action runs once,
// at the first pump while the script waits for go.
class WatchedRun {
public:
    // The debug files are put into the game folder before Go calls Init, which is then expected to
    // come up in debug mode. They include code.DebugV, the group file the watch opens, so a test
    // that wants another one replaces it between construction and Go.
    explicit WatchedRun(const std::string& source = Script()) : run_(source) {
        orvanevm::testing::PutDebugInfo(run_, source);
    }
    TempGameFolder& Folder() { return run_.folder; }
    MachineRun& Run() { return run_; }
    DebugSystem& System() { return system_; }

    // Runs the whole script on the calling thread, with the action called from inside vm.Run(). An
    // ASSERT that fails in the action leaves only the action: go is still set afterwards, and the
    // script runs to its end. When Go returns, the machine still holds its pages, and the tests
    // read the copied globals from there.
    void Go(const std::function<void(CVarModel&)>& action) {
        CPellamVM& vm = *run_.vm;
        ASSERT_TRUE(vm.Init(&system_));
        ASSERT_TRUE(vm.IsDebugMode());
        // Set after Init, so during Init the system answers null for IID_VM.
        system_.machine = &vm;
        model_.Attach(static_cast<IVMDebug*>(vm.GetInterface(IID_VMDebug)),
                      static_cast<IVMDebugPage3*>(vm.GetInterface(IID_VMDebugPage3)),
                      static_cast<IVMDebugVdbFile*>(vm.GetInterface(IID_VMDebugVdbFile)));
        ASSERT_TRUE(model_.debug() && model_.pages() && model_.vdb());
        // With a trace callback the machine runs its step loop, which pumps.
        auto* setter = static_cast<IVMSetTraceCallback*>(vm.GetInterface(IID_VMSetTraceCallback));
        ASSERT_NE(setter, nullptr);
        ASSERT_TRUE(setter->SetTraceCallback(&trace_));
        bool done = false;
        system_.pump.onPeek = [&] {
            if (done) return;
            // The script has reached its wait loop once fn is set.
            IMemory* g = model_.pages()->GetPage(model_.pages()->GetGlobalPage());
            int32_t w = 0;
            // The global page may not exist yet or be too short in the first peeks. The 13 slots
            // up to go take 52 bytes, which covers both the read of fn at byte 40 and the write of
            // go at byte 48.
            if (!g || g->GetSize() < 4 * (kGo + 1)) return;
            std::memcpy(&w, g->GetBuffer() + 4 * kFn, 4);
            if (w != 1) return;
            // Set before the action and not after it, so a peek that arrives while the action is
            // at work cannot start it a second time.
            done = true;
            action(model_);
            // Writes 1, low byte first, straight into the slot of go. This bypasses the model, so
            // the script gets out of its loop even if the action changed or broke something in the
            // watch.
            std::memcpy(g->GetBuffer() + 4 * kGo, "\1\0\0\0", 4);
        };
        EXPECT_TRUE(vm.Run());
        // The callback is taken back before the checks, so the machine no longer points at trace_
        // once Go is done.
        setter->SetTraceCallback(nullptr);
        EXPECT_TRUE(done) << "the script reached its wait loop";
        // The machine's own error dialogs; the watch's two dialogs are not errors.
        for (const auto& d : run_.Dialogs())
            if (d.dialogId != dpvariable::kInputDialog && d.dialogId != dpvariable::kSearchDialog)
                ADD_FAILURE() << orvanevm::testing::MessageOf(d);
    }

private:
    // Counts nothing and stops nothing; it is there because the machine needs a callback to run
    // the loop that pumps.
    struct NoTrace : IVMTraceCallback {
        bool OnTrace(int) override { return true; }
    };
    NoTrace trace_;
    MachineRun run_;
    DebugSystem system_;
    // Declared last and so destroyed first, before run_ with the machine whose interfaces Attach
    // handed to it.
    CVarModel model_;
};

// The pointers are borrowed. A text built at run time has to live until ExpectRows returns, which
// is why the tests keep such strings in named locals or build them within the call itself.
struct Row {
    const char* name;
    const char* type;
    const char* value;
};

// The count is asserted first, because the loop indexes want by the model's row number. A row
// without a name and a row with an empty name compare alike, as "", which is how the array rows
// are written in the tests.
void ExpectRows(const CVarModel& m, const Scope& s, const std::vector<Row>& want) {
    std::vector<std::string> keep;
    ASSERT_EQ(m.Count(s), int(want.size()));
    for (int r = 0; r < m.Count(s); ++r) {
        SCOPED_TRACE(r);
        std::string t, v;
        EXPECT_TRUE(m.GetTypeText(s, r, &t));
        EXPECT_TRUE(m.GetValueText(s, r, &v));
        EXPECT_EQ(m.GetName(s, r).value_or(""), want[size_t(r)].name);
        EXPECT_EQ(t, want[size_t(r)].type);
        EXPECT_EQ(v, want[size_t(r)].value);
    }
}

// Widths are in characters, one for each column of a view.
void ExpectWidths(const CVarModel& m, const Scope& s, int type, int name, int value) {
    const dpvariable::ScopeWidths w = m.Widths(s);
    EXPECT_EQ(w.type, type);
    EXPECT_EQ(w.name, name);
    EXPECT_EQ(w.value, value);
}

// Reads the raw 32-bit word: the number itself for an int, the page number for a string, struct or
// array. The index is passed as a row of the globals, so it names the right variable only while
// all globals are shown. A failed read is reported and answers -1.
int32_t ValueOf(const CVarModel& m, int global) {
    int32_t w = -1;
    EXPECT_TRUE(m.GetValue({ScopeKind::Globals, -1}, global, &w));
    return w;
}

// Every row text by the type table: plain values as they are, pages as their
// number in seven places, arrays with their rank, structs by name.
TEST(VarWatchScript, TextsWidthsAndScopesOfEveryKindOfGlobal) {
    WatchedRun run;
    run.Go([](CVarModel& m) {
        ASSERT_TRUE(m.Open("code.DebugV"));
        const Scope g{ScopeKind::Globals, -1};
        // Page numbers depend on the order in which the machine hands out pages, so they are read
        // from the running script and not written down as constants.
        const int box = ValueOf(m, kBox), a1 = ValueOf(m, kA1), a2 = ValueOf(m, kA2), a3 = ValueOf(m, kA3),
                  boxes = ValueOf(m, kBoxes);
        // Page 12 comes out as "<     12>", nine characters in all. The longest int has 11
        // characters, so with the brackets and the end mark it takes 14 of the 16 bytes.
        auto boxed = [](int v) {
            char b[16];
            std::snprintf(b, sizeof b, "<%7d>", v);
            return std::string(b);
        };
        const std::string bx = boxed(box), b1 = boxed(a1), b2 = boxed(a2), b3 = boxed(a3), bb = boxed(boxes);
        // The values come from the script's first stretch: b holds 2 and reads "true", fn holds 1
        // and reads as the function's name, and r, which the script never sets, shows -1 as its
        // page. The last four rows are still zero or empty because go has not been set.
        ExpectRows(m, g,
                   {{"i", "int", "5"},
                    {"f", "float", "1.00000"},
                    {"s", "string", "\"hi\""},
                    {"b", "bool", "true"},
                    {"l", "lint", "-7"},
                    {"box", "Box", bx.c_str()},
                    {"a1", "array@int", b1.c_str()},
                    {"a2", "array@float@2", b2.c_str()},
                    {"a3", "array@string@3", b3.c_str()},
                    {"r", "ref int", "<     -1>"},
                    {"fn", "functype", "&Box@Show"},
                    {"boxes", "array@Box", bb.c_str()},
                    {"go", "int", "0"},
                    {"i2", "int", "0"},
                    {"f2", "float", "0.00000"},
                    {"s2", "string", "\"\""}});
        // The longest texts decide: "array@string@3" has 14 characters, "boxes" has 5, and both
        // "<%7d>" and "&Box@Show" have 9.
        ExpectWidths(m, g, 14, 5, 9);

        // One struct page: member widths by the value lengths (int as nine places).
        const Scope st{ScopeKind::Struct, box};
        ExpectRows(m, st, {{"x", "int", "3"}, {"y", "float", "0.00000"}, {"s", "string", "\"\""}});
        // The type width is that of "string", 6; every member name is a single letter.
        ExpectWidths(m, st, 6, 1, 9);

        // Rank 1: the elements themselves; no names, no type column.
        const Scope r1{ScopeKind::Array, a1};
        ExpectRows(m, r1, {{"", "int", "0"}, {"", "int", "42"}, {"", "int", "0"}});
        // The width 2 is that of "42", the longest element. The rows do answer a type text, but
        // the column is given no width.
        ExpectWidths(m, r1, 0, 0, 2);
        // Rank 2 and 3: the rows are arrays again, down to the elements.
        const Scope r2{ScopeKind::Array, a2};
        ASSERT_EQ(m.Count(r2), 2);
        // The two outer elements of a2 must be different pages, each holding its own three floats.
        // The second page number, in row, is then opened as a scope of its own.
        int32_t first = -1, row = -1;
        ASSERT_TRUE(m.GetValue(r2, 0, &first));
        ASSERT_TRUE(m.GetValue(r2, 1, &row));
        EXPECT_NE(first, row);
        // The strings made by boxed() live until the whole call has ended, so the borrowed
        // pointers in the rows stay valid here.
        ExpectRows(m, r2, {{"", "array@float", boxed(first).c_str()}, {"", "array@float", boxed(row).c_str()}});
        ExpectRows(m, {ScopeKind::Array, row}, {{"", "float", "0.00000"}, {"", "float", "0.00000"}, {"", "float", "0.00000"}});
        const Scope r3{ScopeKind::Array, a3};
        ASSERT_EQ(m.Count(r3), 1);
        std::string t;
        ASSERT_TRUE(m.GetTypeText(r3, 0, &t));
        EXPECT_EQ(t, "array@string@2");
        // Here row is the cursor down through a3, which is 1 by 2 by 3: first the page with two
        // arrays, then the second of them with three strings. In the second step the scope is
        // built from the old number before the call overwrites row.
        ASSERT_TRUE(m.GetValue(r3, 0, &row));
        ASSERT_EQ(m.Count({ScopeKind::Array, row}), 2);
        ASSERT_TRUE(m.GetValue({ScopeKind::Array, row}, 1, &row));
        ExpectRows(m, {ScopeKind::Array, row}, {{"", "string", "\"\""}, {"", "string", "\"\""}, {"", "string", "\"\""}});
        int et = -1;
        // Asked by page number and not by scope and row: the page of boxes answers that its
        // elements are structs.
        EXPECT_TRUE(m.GetElementType(boxes, &et));
        EXPECT_EQ(et, dpvariable::kTypeStruct);

        // The current function, the stack and the page list.
        ExpectRows(m, {ScopeKind::Function, -1}, {{"n", "int", "0"}, {"t", "string", "\"\""}});
        EXPECT_EQ(m.GetCurrentFunctionName().value_or(""), "main");
        const Scope stack{ScopeKind::Stack, -1};
        ASSERT_EQ(m.Count(stack), 1) << "only main runs";
        // Frame 0 is the innermost one; with main alone on the stack it is also the current local
        // page.
        EXPECT_EQ(m.GetFramePage(0), m.pages()->GetCurrentLocalPage());
        EXPECT_EQ(m.GetFrameLabel(0).value_or("?"), "main");
        std::string label;
        // The label follows the kind of the page: a fixed text for the globals, the function name
        // with brackets for locals, the quoted text for a string, the type name for a struct, and
        // element type and rank for an array.
        ASSERT_TRUE(m.GetPageLabel(m.pages()->GetGlobalPage(), &label));
        EXPECT_EQ(label, "ｸﾞﾛｰﾊﾞﾙﾍﾟｰｼﾞ");
        ASSERT_TRUE(m.GetPageLabel(m.pages()->GetCurrentLocalPage(), &label));
        EXPECT_EQ(label, "main()");
        ASSERT_TRUE(m.GetPageLabel(ValueOf(m, kS), &label));
        EXPECT_EQ(label, "\"hi\"");
        ASSERT_TRUE(m.GetPageLabel(box, &label));
        EXPECT_EQ(label, "Box");
        ASSERT_TRUE(m.GetPageLabel(a3, &label));
        EXPECT_EQ(label, "array@string@3");
        ASSERT_TRUE(m.GetPageLabel(boxes, &label));
        EXPECT_EQ(label, "array@Box");
        // The page list has a row for each page number, so it must be longer than any number in
        // use, that of boxes included.
        EXPECT_GT(m.Count({ScopeKind::Pages, -1}), boxes);
        int sum = 0;
        // A page number can be without a page, and such numbers add nothing to the sum. The lower
        // bound checked below is the global page alone: 16 slots of 4 bytes, 64 bytes.
        for (int p = 0; p < m.pages()->GetNumofPage(); ++p)
            if (IMemory* mem = m.pages()->GetPage(p)) sum += mem->GetSize();
        EXPECT_EQ(m.GetMemoryUsage(), sum);
        EXPECT_GE(sum, 16 * 4);
    });
}

// Edits through the model as the value dialog makes them; the script then
// copies the three globals, so it is the script that sees the new values.
TEST(VarWatchScript, EditedValuesAreWhatTheScriptSees) {
    WatchedRun run;
    std::string copied;
    run.Go([&](CVarModel& m) {
        ASSERT_TRUE(m.Open("code.DebugV"));
        const Scope g{ScopeKind::Globals, -1};
        int32_t w = 0;
        // The parser answers the word as it is stored, whatever the type: "123" becomes the
        // integer 123, and "2.5" below becomes the bits of the float 2.5. WriteValue therefore
        // needs no type.
        ASSERT_TRUE(CVarModel::ParseValue(dpvariable::kTypeInt, "123", &w));
        ASSERT_TRUE(m.WriteValue(g, kI, w));
        ASSERT_TRUE(CVarModel::ParseValue(dpvariable::kTypeFloat, "2.5", &w));
        ASSERT_TRUE(m.WriteValue(g, kF, w));
        // The slot of s holds a page number, not characters, so text has a call of its own and
        // does not go through ParseValue and WriteValue.
        ASSERT_TRUE(m.WriteString(g, kS, "新しい名前"));
        // Text that does not parse as the type leaves the variable as it was.
        EXPECT_FALSE(CVarModel::ParseValue(dpvariable::kTypeInt, "abc", &w));
        EXPECT_FALSE(m.WriteValue(g, 99, 1)) << "no such row";
        // The array has three elements, 0 to 2, so index 3 is the first one past the end.
        EXPECT_FALSE(m.WriteValue({ScopeKind::Array, ValueOf(m, kA1)}, 3, 1)) << "beyond the page";
        // A struct member and an array element are written in their pages.
        ASSERT_TRUE(m.WriteValue({ScopeKind::Struct, ValueOf(m, kBox)}, 0, 77));
        ASSERT_TRUE(m.WriteValue({ScopeKind::Array, ValueOf(m, kA1)}, 2, -9));
    });
    // Go has returned, so the script has passed its loop and made its copies. Page 0 is the global
    // page: i2 and f2 show that the script read the edited i and f, and the struct and array pages
    // are reached through the numbers in their slots.
    MachineRun& r = run.Run();
    EXPECT_EQ(r.Slot(0, kI2), 123);
    EXPECT_FLOAT_EQ(r.FloatSlot(0, kF2), 2.5f);
    const int32_t s2 = r.Slot(0, kS2);
    EXPECT_NE(s2, r.Slot(0, kS)) << "a copy of the text";
    EXPECT_EQ(r.Slot(r.Slot(0, kBox), 0), 77);
    EXPECT_EQ(r.Slot(r.Slot(0, kA1), 2), -9);
    IMemory* text = static_cast<IVMDebugPage3*>(r.vm->GetInterface(IID_VMDebugPage3))->GetPage(s2);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(text->GetBuffer()), "新しい名前");
}

// The group file decides which globals exist for the watch: its folder
// groups, the check boxes, and the filter in the byte order of the names.
TEST(VarWatchScript, GroupsCheckBoxesAndFilter) {
    WatchedRun run;
    // Replaces the group file that the constructor wrote. It has to be in place before Open, which
    // reads the names and their groups.
    run.Folder().Put("code.DebugV", [] {
        std::vector<std::pair<std::string, std::string>> entries = {
            {"i", "src\\System\\sys.vdbs"}, {"f", "src\\ui\\menu.vdbs"}, {"s", "script.vdbs"},
            {"l", "src\\ui\\deep\\x.vdbs"}, {"box", "src\\script.vdbs"},  {"boxes", "src\\データ\\d.vdbs"},
            {"s2", "src\\script.vdbs"}, {"a1", "src\\script.vdbs"}};
        const std::vector<uint8_t> v = fixtures::WriteDebugV(entries);
        return std::string(v.begin(), v.end());
    }());
    run.Go([](CVarModel& m) {
        ASSERT_TRUE(m.Open("code.DebugV"));
        // The numbers of the groups do not follow the first mention in the file: ui is met before
        // the root group there, yet has the higher number. The check boxes below address groups by
        // these numbers.
        ASSERT_EQ(m.GetGroupCount(), 4);
        EXPECT_EQ(m.GetGroupName(0), "System");
        EXPECT_EQ(m.GetGroupName(1), "ルート");
        EXPECT_EQ(m.GetGroupName(2), "ui");
        EXPECT_EQ(m.GetGroupName(3), "データ");
        // A number without a group answers the root group's name.
        EXPECT_EQ(m.GetGroupName(9), "ルート");
        auto shown = [&] {
            std::vector<int> out;
            for (int r = 0; r < m.Count({ScopeKind::Globals, -1}); ++r) out.push_back(m.GetShownGlobal(r));
            return out;
        };
        EXPECT_EQ(shown(), (std::vector<int>{kI, kF, kS, kL, kBox, kA1, kBoxes, kS2})) << "index order; b is not named";
        // Group 0 is System, which holds only i. Group 7 does not exist, and unchecking it must
        // change nothing.
        m.SetGroupChecked(0, false);
        m.SetGroupChecked(7, false);
        EXPECT_EQ(shown(), (std::vector<int>{kF, kS, kL, kBox, kA1, kBoxes, kS2}));
        // Filtering changes the order as well as the set: boxes has a higher index than s but
        // comes first, since "b" sorts before "s".
        m.Filter(std::string("s"));
        EXPECT_EQ(shown(), (std::vector<int>{kBoxes, kS, kS2})) << "matches in the byte order of their names";
        // Group 3 holds boxes alone. The list is made anew from the stored filter and the
        // remaining groups, which leaves s and s2.
        m.SetGroupChecked(3, false);
        EXPECT_EQ(shown(), (std::vector<int>{kS, kS2})) << "the stored filter stays";
        m.Filter(std::string("b"));
        EXPECT_EQ(shown(), (std::vector<int>{kBox})) << "b itself is not in the group file";
        // An empty filter matches everything and brings back index order. Group 3 is still
        // unchecked, so i returns but boxes does not.
        m.Filter(std::string(""));
        m.SetGroupChecked(0, true);
        EXPECT_EQ(shown(), (std::vector<int>{kI, kF, kS, kL, kBox, kA1, kS2}));
    });
}

// ---- the window, opened from the debug plug-ins menu ---------------------------------

namespace pw = platform::win;
namespace hl = platform::win::headless;

// Each round empties the queue and then moves the headless clock, so what a timer posts in one
// round is handled in the next; the default moves the clock by 15 ms in all. The limit of 10000
// messages keeps windows that go on posting to each other from holding a test forever, and a quit
// message is dropped.
void PumpWindows(int ms = 5) {
    for (int round = 0; round < 3; ++round) {
        pw::Msg msg;
        for (int i = 0; i < 10000 && pw::PeekMessage(msg); ++i) {
            if (msg.message == pw::WM_QUIT) continue;
            pw::TranslateMessage(msg);
            pw::DispatchMessage(msg);
        }
        hl::Advance(uint64_t(ms));
    }
}

// The pointer to the local string travels in the message's LParam. That works because SendMessage
// returns only after the status bar has handled the message and filled the text.
std::string StatusLine(pw::WindowHandle status) {
    std::string text;
    pw::SendMessage(status, pw::SB_GETTEXTA, 0, reinterpret_cast<pw::LParam>(&text));
    return text;
}

// The host attaches the component's plug-in as in debug mode; its menu
// command 40010 (the only built plug-in here) opens the watch.
class WatchFromTheMenu : public ::testing::Test {
protected:
    // The interface map has to exist before the plug-in is created, and TearDown goes the other
    // way round. The headless reset on both sides keeps windows, hooks and clock of one test out
    // of the next.
    void SetUp() override {
        hl::Reset();
        base::CreateInterfaceMap();
        ASSERT_TRUE(dpvariable::CreatePlugin(nullptr));
    }
    void TearDown() override {
        dpvariable::DestroyPlugin();
        base::DestroyInterfaceMap();
        hl::Reset();
    }
    // Attaches and opens while the script waits; answers whether the window opened.
    bool AttachAndOpen(WatchedRun& run, startup::DebugPluginHost& host, startup::CPellamDebug& access) {
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&run.System());
        access.Set(nullptr, &run.System());
        EXPECT_TRUE(host.AttachDebugPlugins(&access));
        EXPECT_EQ(host.Count(), 1);
        host.OpenDebugPlugin(0);
        // No window is a regular outcome, not a failure: the group file test relies on the false
        // answer, so the decision is left to the caller.
        dpvariable::CApp* app = dpvariable::Current();
        return app && pw::IsWindow(app->Handle());
    }
};

TEST_F(WatchFromTheMenu, NoWindowWithoutASoundGroupFile) {
    // In the two count cases the last four bytes are the count, low byte first: FF FF FF FF reads
    // as -1 and FF FF FF 7F as 2147483647, with no entries behind either. Their explicit length of
    // 12 keeps the zero bytes, which would otherwise end the string.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing", ""},
        {"truncated", "VDG3\1\0\0\0\2\0\0\0a\0src\\a\0"},
        {"negative count", std::string("VDG3\1\0\0\0\xFF\xFF\xFF\xFF", 12)},
        {"huge count", std::string("VDG3\1\0\0\0\xFF\xFF\xFF\x7F", 12)},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        WatchedRun run;
        // An empty text stands for no file at all. The constructor has already written a group
        // file, so it must be removed, and the assertion confirms that there was one.
        if (file.empty()) {
            ASSERT_EQ(std::remove(run.Folder().Native("code.DebugV").c_str()), 0);
        } else {
            run.Folder().Put("code.DebugV", file);
        }
        const ComponentDescriptor* table[] = {&kDPVariableComponent};
        startup::ComponentDebugPlugins source(table, 1);
        startup::DebugPluginHost host(&source);
        startup::CPellamDebug access;
        // Starts as true so that the check below fails if the action never ran.
        bool opened = true;
        run.Go([&](CVarModel&) {
            opened = AttachAndOpen(run, host, access);
            // Detached inside the action, while the script still waits and the machine is alive;
            // the other window tests do the same.
            host.DetachDebugPlugins();
        });
        EXPECT_FALSE(opened);
        EXPECT_TRUE(run.Run().Boxes().empty()) << "no message";
    }
}

TEST_F(WatchFromTheMenu, FrameStatusLineCheckBoxesAndPause) {
    WatchedRun run;
    // Three groups for four globals: i in System, f in ui, and s with go in the root group. The
    // counts of boxes and rows below follow from this.
    run.Folder().Put("code.DebugV", [] {
        const std::vector<uint8_t> v = fixtures::WriteDebugV(
            {{"i", "src\\System\\a.vdbs"}, {"f", "src\\ui\\b.vdbs"}, {"s", "src\\c.vdbs"}, {"go", "src\\c.vdbs"}});
        return std::string(v.begin(), v.end());
    }());
    const ComponentDescriptor* table[] = {&kDPVariableComponent};
    startup::ComponentDebugPlugins source(table, 1);
    startup::DebugPluginHost host(&source);
    startup::CPellamDebug access;
    // The model handed in is left alone: the window has its own, reached through app.Model(), on
    // the same machine.
    run.Go([&](CVarModel&) {
        ASSERT_TRUE(AttachAndOpen(run, host, access));
        dpvariable::CApp& app = *dpvariable::Current();
        EXPECT_EQ(app.GroupFilePath(), "code.DebugV");
        EXPECT_EQ(pw::GetWindowText(app.Handle()), "変数デバッガ");
        EXPECT_EQ(std::string(app.GetMenuName()), "変数(&V)");
        pw::Rect client;
        ASSERT_TRUE(pw::GetClientRect(app.Handle(), client));
        EXPECT_EQ(client.Width(), 1024);
        EXPECT_EQ(client.Height(), 768);
        // A second opening only activates the frame.
        pw::WindowHandle first = app.Handle();
        EXPECT_TRUE(app.Open());
        EXPECT_EQ(app.Handle(), first);

        // The status line after a second.
        hl::Advance(1000);
        PumpWindows();
        // The division drops the remainder, so 1500 bytes would read as 1 KB.
        EXPECT_EQ(StatusLine(app.StatusBar()), "ﾒﾓﾘ使用量 " + std::to_string(app.Model().GetMemoryUsage() / 1024) +
                                                  " KB, ｶﾚﾝﾄ関数 = main");

        // One box per group; a click hides the group's globals.
        const auto& boxes = app.CheckBoxes().Boxes();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(pw::GetWindowText(boxes[0]), "System");
        EXPECT_EQ(pw::GetWindowText(boxes[1]), "ルート");
        EXPECT_EQ(pw::GetWindowText(boxes[2]), "ui");
        CVarModel& m = app.Model();
        EXPECT_EQ(m.Count({ScopeKind::Globals}), 4);
        // Unchecking System takes i away, so the four rows become three.
        ASSERT_TRUE(hl::Click(boxes[0], {10, 10}));
        PumpWindows();
        EXPECT_EQ(pw::SendMessage(boxes[0], pw::BM_GETCHECK, 0, 0), pw::BST_UNCHECKED);
        EXPECT_FALSE(m.IsGroupChecked(0));
        EXPECT_EQ(m.Count({ScopeKind::Globals}), 3);

        // Pause and resume; the toolbar shows the last command given.
        auto enabled = [&](uint32_t cmd) {
            return pw::SendMessage(app.Toolbar(), pw::TB_ISBUTTONENABLED, cmd, 0) != 0;
        };
        ASSERT_NE(app.Toolbar(), nullptr);
        EXPECT_EQ(pw::SendMessage(app.Toolbar(), pw::TB_BUTTONCOUNT, 0, 0), 3);
        EXPECT_FALSE(enabled(dpvariable::kCommandResume));
        EXPECT_TRUE(enabled(dpvariable::kCommandPause));
        // Sent and not posted, so the command has been carried out when the next line looks at the
        // run flag. The resume further down has to come before the action ends, since the same
        // machine then goes on with the script.
        pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpvariable::kCommandPause, 0);
        EXPECT_FALSE(run.Run().vm->RunFlag());
        EXPECT_TRUE(enabled(dpvariable::kCommandResume));
        EXPECT_FALSE(enabled(dpvariable::kCommandPause));
        pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpvariable::kCommandResume, 0);
        EXPECT_TRUE(run.Run().vm->RunFlag());
        EXPECT_FALSE(enabled(dpvariable::kCommandResume));
        // Closing takes away only the window. The app object and its model stay, which is why app
        // and m are used again below, and the old handle is kept in first to show that this very
        // window has gone.
        pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpvariable::kCommandClose, 0);
        PumpWindows();
        EXPECT_FALSE(pw::IsWindow(first));
        // The group state stays for the next opening, and the box remembers it.
        host.OpenDebugPlugin(0);
        ASSERT_TRUE(pw::IsWindow(app.Handle()));
        ASSERT_EQ(app.CheckBoxes().Boxes().size(), 3u);
        EXPECT_EQ(pw::SendMessage(app.CheckBoxes().Boxes()[0], pw::BM_GETCHECK, 0, 0), pw::BST_UNCHECKED);
        EXPECT_EQ(m.Count({ScopeKind::Globals}), 3);
        // Detaching also closes a window that is still open.
        host.DetachDebugPlugins();
        EXPECT_FALSE(pw::IsWindow(app.Handle()));
    });
}

// Clicks at a row of a view (16 pixels a row, from the top line shown).
void ClickRow(dpvariable::CVarWnd& v, int row, int button = 1) {
    // Aims at the middle of the row: row 5 covers the pixels 80 to 95 and is clicked at 88. Rows
    // count from the top line shown, so a row equals an index only in a view that is not scrolled.
    ASSERT_TRUE(hl::Click(v.Handle(), {20, row * 16 + 8}, button));
    PumpWindows();
}

// There is no pumping between the two clicks, because PumpWindows moves the clock; both clicks
// fall at the same headless time and so count as a double click.
void DoubleClickRow(dpvariable::CVarWnd& v, int row) {
    ASSERT_TRUE(hl::Click(v.Handle(), {20, row * 16 + 8}));
    ASSERT_TRUE(hl::Click(v.Handle(), {20, row * 16 + 8}));
    PumpWindows();
}

// Types the text over what the value dialog shows, then Enter.
void AnswerValueDialog(const std::string& text) {
    // The hook runs later, when a double click opens the dialog, so the text is captured by value.
    // It stays in force until another hook replaces it or null is set, and each new answer must be
    // given before the double click that needs it.
    hl::SetDialogHook([text](pw::WindowHandle dlg, int id) {
        EXPECT_EQ(id, dpvariable::kInputDialog);
        pw::WindowHandle edit = pw::GetDlgItem(dlg, dpvariable::kInputEdit);
        hl::Click(edit, {5, 5});
        // The click may put the caret anywhere in the text, so End comes first; 24 backspaces are
        // then more than enough for values such as "1.00000".
        hl::PressKey(edit, "End");
        for (int k = 0; k < 24; ++k) hl::PressKey(edit, "Backspace");
        hl::TypeText(edit, text);
        hl::PressKey(edit, "Return");
    });
}

std::string DialogText(pw::WindowHandle dlg, uintptr_t id) { return pw::GetDlgItemText(dlg, id); }

// The developer's round: filter, open a struct and arrays, edit three values,
// search, and walk back; the script then copies the edited values.
TEST_F(WatchFromTheMenu, FilterExpandEditSearchAndWalkBack) {
    WatchedRun run;
    const ComponentDescriptor* table[] = {&kDPVariableComponent};
    startup::ComponentDebugPlugins source(table, 1);
    startup::DebugPluginHost host(&source);
    startup::CPellamDebug access;
    std::vector<std::string> shownInDialog;
    run.Go([&](CVarModel&) {
        ASSERT_TRUE(AttachAndOpen(run, host, access));
        dpvariable::CApp& app = *dpvariable::Current();
        // The window's own model. ValueOf reads through it, which is right here because the group
        // file names all 16 globals and the filter is emptied before the first use.
        CVarModel& probe = app.Model();
        PumpWindows();
        dpvariable::CVarWnd& globals = app.View(dpvariable::kModeGlobals);
        dpvariable::CVarWnd& detail = app.View(dpvariable::kModeDetail);
        app.Tabs().SelectTab(dpvariable::kModeGlobals);
        PumpWindows();
        ASSERT_EQ(globals.GetLineCount(), 16);

        // Filter: the names containing "box", in byte order; back to all.
        ASSERT_TRUE(hl::Click(app.FilterBox(), {5, 5}));
        ASSERT_TRUE(hl::TypeText(app.FilterBox(), "box"));
        PumpWindows();
        EXPECT_EQ(app.Tabs().Selected(), dpvariable::kModeGlobals);
        ASSERT_EQ(globals.GetLineCount(), 2);
        EXPECT_EQ(app.Model().GetShownGlobal(0), kBox);
        EXPECT_EQ(app.Model().GetShownGlobal(1), kBoxes);
        // One backspace for each letter of "box"; the list is back in index order, so the enum
        // values serve as rows again from here on.
        for (int k = 0; k < 3; ++k) hl::PressKey(app.FilterBox(), "Backspace");
        PumpWindows();
        ASSERT_EQ(globals.GetLineCount(), 16);

        // Expand the struct: its members in the detail view.
        ClickRow(globals, kBox);
        EXPECT_EQ(globals.Selected(), kBox);
        EXPECT_EQ(detail.TopPage(), ValueOf(probe, kBox));
        EXPECT_EQ(detail.GetLineCount(), 3);
        // An array of rank 2: its rows are arrays, one opened from the other.
        ClickRow(globals, kA2);
        ASSERT_EQ(detail.Stack().size(), 1u) << "a click in the globals opens anew";
        EXPECT_EQ(detail.GetLineCount(), 2);
        // A click in the detail view puts the page on top of the stack, while a click in the
        // globals starts a new stack. Row 1 of a2 is its second inner array, with three floats.
        ClickRow(detail, 1);
        ASSERT_EQ(detail.Stack().size(), 2u);
        EXPECT_EQ(detail.GetLineCount(), 3);
        // The struct array, then one struct element of it.
        ClickRow(globals, kBoxes);
        ClickRow(detail, 1);
        ASSERT_EQ(detail.Stack().size(), 2u);
        EXPECT_EQ(probe.pages()->GetPageKind(detail.TopPage()), dpvariable::kPageStruct);
        // Walking back restores the outer page's row.
        ClickRow(detail, 0, 3);
        ASSERT_EQ(detail.Stack().size(), 1u);
        EXPECT_EQ(detail.TopPage(), ValueOf(probe, kBoxes));
        EXPECT_EQ(detail.Selected(), 1);
        ClickRow(detail, 0, 3);
        EXPECT_EQ(detail.Stack().size(), 1u) << "the first page stays";
        // A click on a plain global goes back one page.
        ClickRow(globals, kI);
        EXPECT_TRUE(detail.Stack().empty());

        // Edits through dialog 103; a text that does not parse changes nothing.
        AnswerValueDialog("123");
        DoubleClickRow(globals, kI);
        AnswerValueDialog("2.5");
        DoubleClickRow(globals, kF);
        AnswerValueDialog("renamed");
        DoubleClickRow(globals, kS);
        // "many" is no number, so l must still hold the -7 that the script stored.
        AnswerValueDialog("many");
        DoubleClickRow(globals, kL);
        hl::SetDialogHook(nullptr);
        EXPECT_EQ(ValueOf(probe, kI), 123);
        std::string text;
        ASSERT_TRUE(probe.GetValueText({ScopeKind::Globals}, kF, &text));
        EXPECT_EQ(text, "2.50000");
        ASSERT_TRUE(probe.GetValueText({ScopeKind::Globals}, kS, &text));
        EXPECT_EQ(text, "\"renamed\"");
        EXPECT_EQ(ValueOf(probe, kL), -7);

        // Search down for "s" with dialog 108: s, boxes, s2, then the end box.
        hl::SetDialogHook([&](pw::WindowHandle dlg, int id) {
            EXPECT_EQ(id, dpvariable::kSearchDialog);
            pw::WindowHandle field = pw::GetDlgItem(dlg, dpvariable::kSearchCombo);
            hl::Click(field, {5, 5});
            hl::TypeText(field, "s");
            for (int k = 0; k < 4; ++k) hl::Click(pw::GetDlgItem(dlg, dpvariable::kSearchDown), {10, 10});
            hl::Click(pw::GetDlgItem(dlg, dpvariable::kSearchCancel), {10, 10});
            shownInDialog.push_back(DialogText(dlg, dpvariable::kSearchCombo));
        });
        // With no row selected the search begins at the top; otherwise the row left selected by
        // the edits would be the starting point.
        globals.Select(-1);
        pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpvariable::kCommandSearch, 0);
        hl::SetDialogHook(nullptr);
        EXPECT_EQ(globals.Selected(), kS2);
        // The type column of the globals goes and comes back.
        const int wide = globals.GetMaxColumns();
        pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpvariable::kCommandTypeNames, 0);
        EXPECT_FALSE(globals.typeNames);
        // The widest type text, 14 characters, is what the globals lose with the column.
        EXPECT_EQ(globals.GetMaxColumns(), wide - int(std::strlen("array@string@3")));
        pw::SendMessage(app.Handle(), pw::WM_COMMAND, dpvariable::kCommandTypeNames, 0);
        EXPECT_EQ(globals.GetMaxColumns(), wide);
        host.DetachDebugPlugins();
    });
    const std::vector<std::string> boxes = run.Run().Boxes();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "検索終了しました"), 1) << "searching down from the last match";
    platform::settings::Value v;
    ASSERT_TRUE(platform::settings::Read(platform::settings::Scope::User, dpvariable::kSettingsKey, "Search00", &v));
    EXPECT_EQ(v.bytes.substr(0, 1), "s");
    // The script copied what the dialog wrote.
    MachineRun& r = run.Run();
    // These are the copies made after the loop, so an edit that had only changed the window's
    // display would fail here.
    EXPECT_EQ(r.Slot(0, kI2), 123);
    EXPECT_FLOAT_EQ(r.FloatSlot(0, kF2), 2.5f);
    IMemory* copied = static_cast<IVMDebugPage3*>(r.vm->GetInterface(IID_VMDebugPage3))->GetPage(r.Slot(0, kS2));
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(copied->GetBuffer()), "renamed");
}

// The pages view opens any page and edits a string page in place; the stack
// view opens a frame's locals.
TEST_F(WatchFromTheMenu, PagesAndStackViews) {
    WatchedRun run;
    const ComponentDescriptor* table[] = {&kDPVariableComponent};
    startup::ComponentDebugPlugins source(table, 1);
    startup::DebugPluginHost host(&source);
    startup::CPellamDebug access;
    run.Go([&](CVarModel&) {
        ASSERT_TRUE(AttachAndOpen(run, host, access));
        dpvariable::CApp& app = *dpvariable::Current();
        CVarModel& m = app.Model();
        dpvariable::CVarWnd& pages = app.View(dpvariable::kModePages);
        dpvariable::CVarWnd& stack = app.View(dpvariable::kModeStack);
        dpvariable::CVarWnd& detail = app.View(dpvariable::kModeDetail);
        PumpWindows();
        EXPECT_EQ(app.Tabs().Selected(), dpvariable::kModePages) << "the first tab";
        EXPECT_EQ(pages.GetLineCount(), m.pages()->GetNumofPage());
        const int box = ValueOf(m, kBox), text = ValueOf(m, kS);
        // The row in the pages view is the page number itself. ClickRow does not scroll, so both
        // numbers must lie among the rows that are visible from the start.
        ASSERT_LT(std::max(box, text), 40) << "both rows are on the screen";
        ClickRow(pages, box);
        EXPECT_EQ(pages.Selected(), box);
        EXPECT_EQ(detail.TopPage(), box);
        std::string shown;
        hl::SetDialogHook([&](pw::WindowHandle dlg, int) {
            // Read before anything is typed: the dialog offers the bare text hi, while the views
            // show it in quotes.
            shown = pw::GetDlgItemText(dlg, dpvariable::kInputEdit);
            pw::WindowHandle edit = pw::GetDlgItem(dlg, dpvariable::kInputEdit);
            hl::Click(edit, {5, 5});
            hl::PressKey(edit, "End");
            for (int k = 0; k < 4; ++k) hl::PressKey(edit, "Backspace");
            hl::TypeText(edit, "yo");
            hl::PressKey(edit, "Return");
        });
        DoubleClickRow(pages, text);
        hl::SetDialogHook(nullptr);
        EXPECT_EQ(shown, "hi");
        std::string value;
        ASSERT_TRUE(m.GetValueText({ScopeKind::Globals}, kS, &value));
        EXPECT_EQ(value, "\"yo\"");
        // An empty text is refused by the dialog: nothing changes.
        AnswerValueDialog("");
        DoubleClickRow(pages, text);
        hl::SetDialogHook(nullptr);
        ASSERT_TRUE(m.GetValueText({ScopeKind::Globals}, kS, &value));
        EXPECT_EQ(value, "\"yo\"");

        app.Tabs().SelectTab(dpvariable::kModeStack);
        PumpWindows();
        ASSERT_EQ(stack.GetLineCount(), 1);
        ClickRow(stack, 0);
        // The frame's row opens the page with main's locals in the detail view.
        EXPECT_EQ(detail.TopPage(), m.pages()->GetCurrentLocalPage());
        EXPECT_EQ(detail.GetLineCount(), 2) << "main's n and t";
        host.DetachDebugPlugins();
    });
}

// ---- the same window on a real X server -------------------------------------------------

bool PumpFor(uint64_t ms) {
    // Goes by the platform's tick count and not by a fixed number of rounds, because a real X
    // server delivers events in its own time. The short wait between two drains keeps the loop
    // from spinning, and a quit message ends it early with false.
    const uint64_t end = pw::TickCount64() + ms;
    while (pw::TickCount64() < end) {
        pw::Msg m;
        while (pw::PeekMessage(m)) {
            if (m.message == pw::WM_QUIT) return false;
            pw::TranslateMessage(m);
            pw::DispatchMessage(m);
        }
        pw::WaitMessage(10);
    }
    return true;
}

// On X the pointer is really moved and pressed by xdotool, so the click takes the way of a user's
// click through the server. That needs screen coordinates, while the headless platform takes the
// client point directly.
bool ClickOnScreen(pw::WindowHandle w, pw::Point client) {
    if (std::getenv("MOORVALE_PLATFORM") && std::string(std::getenv("MOORVALE_PLATFORM")) == "headless")
        return hl::Click(w, client);
    const pw::Point p = pw::ClientToScreen(w, client);
    return testspawn::Run({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}, {}) == 0;
}

// Run by the test below in a child process, headless or on Xvfb
// (MOORVALE_VARWATCH_SHOTS names the folder): the watch opened, the globals
// tab chosen and the struct opened by a click, then the frame's picture, its
// place, and on X the screen.
TEST_F(WatchFromTheMenu, ShotChild) {
    // Without the folder the test skips itself, so an ordinary run of the whole binary does not
    // write pictures.
    const char* dir = std::getenv("MOORVALE_VARWATCH_SHOTS");
    if (!dir) GTEST_SKIP() << "run by VarWatchXvfb";
    WatchedRun run;
    const ComponentDescriptor* table[] = {&kDPVariableComponent};
    startup::ComponentDebugPlugins source(table, 1);
    startup::DebugPluginHost host(&source);
    startup::CPellamDebug access;
    run.Go([&](CVarModel&) {
        ASSERT_TRUE(AttachAndOpen(run, host, access));
        dpvariable::CApp& app = *dpvariable::Current();
        ASSERT_TRUE(PumpFor(500));
        app.Tabs().SelectTab(dpvariable::kModeGlobals);
        ASSERT_TRUE(PumpFor(300));
        // The row of box is clicked at 5 * 16 + 8 = 88, which holds as long as the list is neither
        // filtered nor scrolled.
        ASSERT_TRUE(ClickOnScreen(app.View(dpvariable::kModeGlobals).Handle(), {20, kBox * 16 + 8}));
        ASSERT_TRUE(PumpFor(700));
        EXPECT_EQ(app.View(dpvariable::kModeDetail).TopPage(), ValueOf(app.Model(), kBox)) << "the click reached the row";
        std::ofstream places(std::string(dir) + "/places.txt");
        // The size is that of the frame as drawn, and the position is that of the client area on
        // the screen. Together they tell where in the full screen picture the frame is to be
        // found.
        const auto f = hl::LastFrame(app.Handle());
        pw::Rect r;
        pw::GetClientScreenRect(app.Handle(), r);
        places << "frame " << r.left << ' ' << r.top << ' ' << f.width << ' ' << f.height << '\n';
        places.close();
        ASSERT_TRUE(hl::WritePng(std::string(dir) + "/frame.png", f.width, f.height, f.pixels.data(), f.width * 4));
        // An unset or an empty variable both count as X here; XvfbRound passes the empty one.
        if (!std::getenv("MOORVALE_PLATFORM") || std::string(std::getenv("MOORVALE_PLATFORM")) != "headless") {
            ASSERT_EQ(testspawn::Run({"import", "-window", "root", std::string(dir) + "/screen.png"}, {}), 0);
        }
        host.DetachDebugPlugins();
    });
}

// Starts this same binary twice, limited to ShotChild: once headless and once under Xvfb, each
// with its own folder, and then has a script compare the two. Where a tool is absent the test is
// skipped and does not fail.
void XvfbRound(bool windowManager) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/import", "/usr/bin/xdotool"}) {
        if (access(tool, X_OK) != 0) GTEST_SKIP() << "no " << tool;
    }
    if (windowManager && access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "no openbox";
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    namespace fs = std::filesystem;
    // The process number and the ending "-wm" keep parallel runs and the two variants out of each
    // other's folders.
    const fs::path base =
        fs::temp_directory_path() / ("moorvale-varwatch-" + std::to_string(getpid()) + (windowManager ? "-wm" : ""));
    const fs::path shown = base / "x", headless = base / "headless";
    fs::create_directories(shown);
    fs::create_directories(headless);
    const std::string self = BinDir() + "/debugger_script_tests";
    const std::string filter = "--gtest_filter=WatchFromTheMenu.ShotChild";
    ASSERT_EQ(testspawn::Run({self, filter}, {{"MOORVALE_PLATFORM", "headless"},
                                              {"MOORVALE_VARWATCH_SHOTS", headless.string()}}),
              0);
    // The option -a lets xvfb-run look for a free display number, and the screen of 1280 by 1024
    // has room for the client area of 1024 by 768.
    std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
    if (windowManager) {
        // In sh -c the words after the command text become $0 and $1, here the binary and its
        // filter, so a path with blanks needs no further quoting. The pause gives openbox a second
        // to start before the window appears.
        argv.insert(argv.end(), {"sh", "-c", "openbox & sleep 1; \"$0\" \"$1\"", self, filter});
    } else {
        argv.insert(argv.end(), {self, filter});
    }
    // The empty platform name overrides one inherited from the parent, which would otherwise make
    // this child headless too.
    ASSERT_EQ(testspawn::Run(argv, {{"MOORVALE_PLATFORM", ""}, {"MOORVALE_VARWATCH_SHOTS", shown.string()},
                              {"ASAN_OPTIONS", "detect_leaks=0"}}),
              0);
    // A skipped test also ends with exit code 0, so the picture is the evidence that the child
    // really ran on X.
    ASSERT_TRUE(fs::exists(shown / "screen.png"));
    EXPECT_EQ(testspawn::Run({py, SourceDir() + "/tests/window_kit/compare_shots.py", shown.string(), headless.string()}, {}),
              0);
    // Reached even when the comparison fails, as that is only an EXPECT. After a failed ASSERT
    // above, the folder with the pictures stays behind.
    fs::remove_all(base);
}

TEST(VarWatchXvfb, TheScreenShowsWhatTheHeadlessWatchDrew) { XvfbRound(false); }
TEST(VarWatchXvfb, TheSameUnderAWindowManager) { XvfbRound(true); }

}  // namespace
