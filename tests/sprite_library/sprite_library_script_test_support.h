/*
 * Builds a test program as assembler text, runs it on a real machine and lets tests read the
 * outcome from the program's globals. A Script gathers instructions, texts and functions as its
 * methods are chained, and Source() wraps them in the sections the assembler expects. The
 * fixture's Run() assembles that text, hands the engine a main system whose machine is the one
 * just built, and executes it. Scripts address globals by number, so the k constants must match
 * the order in which Source() declares them.
 */
#pragma once
// An assembled script that calls the "DravelSpriteEngine" library through the
// machine's native calls, over an engine started on the sprite tests' fake
// main system whose machine is the real one running the script.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "base/interface_map.h"
#include "base/usernotice.h"
#include "include/cgimage.h"
#include "include/cgmanager.h"
#include "include/drawpluginmanager.h"
#include "include/graph.h"
#include "include/sprite_engine.h"
#include "platform/pathmap.h"
#include "sprite/core/engine_test_support.h"
#include "sprite/core/plax.h"
#include "tests/support/machine_test_support.h"

namespace spritelib::testing {

using orvanevm::testing::MachineRun;

// A script argument.
struct Arg {
    // The kind decides which field Push() reads: Slot and Page keep a global's number in i, Raw
    // keeps assembler text in s.
    enum Kind { Int, Float, Text, Slot, Page, Raw } kind;
    int i = 0;
    float f = 0;
    std::string s;
};
inline Arg I(int v) { return {Arg::Int, v, 0, {}}; }
inline Arg F(float v) { return {Arg::Float, 0, v, {}}; }
inline Arg S(std::string t) { return {Arg::Text, 0, 0, std::move(t)}; }
// Emits two values, the global page and the slot number, so the callee can write to the slot; P()
// adds a REF and so passes what the slot holds.
inline Arg R(int global) { return {Arg::Slot, global, 0, {}}; }  // ref int of a global
inline Arg P(int global) { return {Arg::Page, global, 0, {}}; }  // the page a global holds
inline Arg Code(std::string c) { return {Arg::Raw, 0, 0, std::move(c)}; }

// Globals of every script: ints 0..kInts-1, then strings, arrays and structs.
constexpr int kInts = 160;
// With 160 ints, t0 is slot 160, a0 is 168, the structs are 172 to 175 and the float array is 176.
constexpr int kText0 = kInts;       // string t0..t7
constexpr int kArray0 = kInts + 8;  // int_array a0..a3
constexpr int kStruct7 = kInts + 12, kStruct6 = kInts + 13, kStructFloat3 = kInts + 14, kStruct8 = kInts + 15;
constexpr int kFloatArray = kInts + 16;

// Generated from the library's own table, so the declared types follow it. A test can put a name
// in skip and redeclare that function in extra.
inline std::string Declarations(const std::set<std::string>& skip = {}, const std::string& extra = "") {
    std::string out = "HLL0 { DravelSpriteEngine {\n";
    for (size_t k = 0; k < kDravelSpriteEngineLibrary.count; ++k) {
        const NativeFunction& f = kDravelSpriteEngineLibrary.table[k];
        if (skip.count(f.name)) continue;
        out += std::string("  ") + f.name + " ret=" + std::to_string(f.returnType) + " {";
        for (int p = 0; p < f.paramCount; ++p) out += " " + std::to_string(f.paramTypes[p]) + " p" + std::to_string(p);
        out += " }\n";
    }
    // Extra lands before both closing braces, so it counts as part of the same library block.
    return out + extra + "} }\n";
}

class Script {
public:
    // A call whose result goes to int global g (or none).
    Script& Call(const std::string& fn, std::vector<Arg> args = {}, int g = -1) {
        std::string c;
        // The destination goes on the stack before the arguments, so that it lies beneath the
        // result when ASSIGN runs; POP then drops the value ASSIGN leaves. With g at -1, nothing
        // is emitted after the call to consume a result.
        if (g >= 0) c += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n";
        for (const Arg& a : args) c += Push(a);
        c += "  CALLHLL DravelSpriteEngine " + fn + "\n";
        if (g >= 0) c += "  ASSIGN\n  POP\n";
        code_ += c;
        return *this;
    }
    // The text is not scanned for strings, so a literal in it reaches STR0 only if SetText() or an
    // S() argument uses the same text.
    Script& Raw(const std::string& c) {
        code_ += c;
        return *this;
    }
    // Allocates int_array global a (0..3), or the float array for -1, with the dimensions.
    Script& Alloc(int a, std::vector<int> dims) {
        // The dimension count follows the dimensions: Alloc(1, {2, 3}) pushes slot 169, then 2, 3
        // and finally 2.
        code_ += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(a < 0 ? kFloatArray : kArray0 + a) + "\n";
        for (int d : dims) code_ += "  PUSH " + std::to_string(d) + "\n";
        code_ += "  PUSH " + std::to_string(dims.size()) + "\n  A_ALLOC\n";
        return *this;
    }
    // Only appends code: the value is set when the script gets there, in sequence with the calls
    // around it.
    Script& SetInt(int g, int v) {
        code_ += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n  PUSH " + std::to_string(v) + "\n  ASSIGN\n  POP\n";
        return *this;
    }
    Script& SetText(int t, const std::string& v) {
        texts_.insert(v);
        // A string slot is dereferenced with REF first, because S_ASSIGN works on the string the
        // slot refers to, unlike the int ASSIGN with its page and slot.
        code_ += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kText0 + t) + "\n  REF\n  S_PUSH \"" + v +
                 "\"\n  S_ASSIGN\n  S_POP\n";
        return *this;
    }

    // Game messages of the image, and script functions besides main (name, body).
    Script& Messages(std::vector<std::string> m) {
        // Replaces any earlier list and keeps the given order; when it is empty, Source() writes
        // no MSG0 section.
        messages_ = std::move(m);
        return *this;
    }
    Script& Function(const std::string& name, const std::string& body) {
        // The body is copied as it stands after main's code, so it must bring its own RETURN.
        functions_ += name + ":\n" + body;
        names_ += "  " + name;
        return *this;
    }

    std::string Source(const std::string& declarations = Declarations()) const {
        std::string src = "VERS 6\nFUNC { main" + names_ + " }\nMAIN main\n";
        if (!messages_.empty()) {
            src += "MSG0 {";
            for (const std::string& m : messages_) src += " \"" + m + "\"";
            src += " }\n";
        }
        src += "STRT { M7 { int a int b int c int d int e int f int g }  M6 { int a int b int c int d int e int f }"
               "  MF { int a int b int c float d int e int f int g }"
               "  M8 { int a int b int c int d int e int f int g int h } }\n";
        // The set yields each text once and in sorted order, so an entry's position says nothing
        // about when the script uses it.
        src += "STR0 {";
        for (const std::string& t : texts_) src += " \"" + t + "\"";
        src += " }\nGLOB {";
        // This order fixes the global numbers. A global added before the end shifts those after
        // it, and the constants above must move with them.
        for (int g = 0; g < kInts; ++g) src += " int g" + std::to_string(g);
        for (int t = 0; t < 8; ++t) src += " string t" + std::to_string(t);
        for (int a = 0; a < 4; ++a) src += " int_array a" + std::to_string(a);
        src += " struct m7 struct=M7  struct m6 struct=M6  struct mf struct=MF  struct m8 struct=M8  float_array fa }\n";
        // The RETURN added here ends main, which keeps it from running on into the functions that
        // follow.
        return src + declarations + "CODE {\nmain:\n" + code_ + "  RETURN\n" + functions_ + "}\n";
    }

private:
    std::string Push(const Arg& a) {
        char buf[64];
        switch (a.kind) {
            case Arg::Int: return "  PUSH " + std::to_string(a.i) + "\n";
            // Nine significant digits are enough to restore any finite float exactly; 0.1f becomes
            // 0.100000001.
            case Arg::Float: std::snprintf(buf, sizeof buf, "  F_PUSH %.9g\n", double(a.f)); return buf;
            case Arg::Text: texts_.insert(a.s); return "  S_PUSH \"" + a.s + "\"\n";
            case Arg::Slot: return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(a.i) + "\n";
            case Arg::Page: return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(a.i) + "\n  REF\n";
            case Arg::Raw: return a.s;
        }
        return {};
    }
    std::string code_, functions_, names_;
    std::set<std::string> texts_;
    std::vector<std::string> messages_;
};

// Services whose effects the tests read back.
class RecordingInput final : public IInputDevice2 {
public:
    void ClearAll() override {
        ++clearAll;
        down.clear();
    }
    bool IsKeyDown(int vk) override { return down.count(vk) > 0; }
    bool GetCursorPos(int* x, int* y) override {
        *x = cursorX, *y = cursorY;
        // The coordinates are written even when this returns false.
        return cursorReadable;
    }
    bool SetCursorPos(int, int) override { return true; }
    void ClearKey(int vk) override {
        cleared.push_back(vk);
        // The key also leaves the down set, so a later IsKeyDown() reports it as released until
        // the test adds it again.
        down.erase(vk);
    }
    std::set<int> down;
    std::vector<int> cleared;
    int clearAll = 0;
    int cursorX = 12, cursorY = 34;
    bool cursorReadable = true;
};

class CountingWheel final : public IMouseWheel {
public:
    // Zeroes both counts, so the nonzero starting values let a test tell a read before the reset
    // from one after it.
    int Reset() override {
        ++resets;
        forward = back = 0;
        return 0;
    }
    int GetForward() override { return forward; }
    int GetBack() override { return back; }
    int forward = 3, back = 5, resets = 0;
};

class Restart final : public IReset2 {
public:
    void Reset() override {}
    // Reset() leaves this flag alone; it stays true until a test changes it.
    bool IsResetting() override { return resetting; }
    bool resetting = true;
};

class VideoMemory final : public IVideoMemoryStatus {
public:
    // The counts are constants: the object is a member of WithMachine and lives as long as it
    // does, whatever callers release.
    int AddRef() override { return 2; }
    int Release() override { return 1; }
    uint32_t GetFree() override { return free; }
    uint32_t GetTotal() override { return total; }
    uint32_t total = 1000, free = 400;
};

// The fake main system with the real machine in place of its fake one, and
// the services above in place of the fake's.
class WithMachine final : public IMainSystem {
public:
    // Both pointers are borrowed and must outlive their use through this object.
    WithMachine(IMainSystem* base, IVM* vm) : base_(base), vm_(vm) {}
    void* GetInterface(const InterfaceID& id) override {
        // The cast to the interface matters because a void* carries no type, and the receiver will
        // treat the address as that interface.
        if (id == IID_VM) return static_cast<IVM*>(vm_);
        if (id == IID_InputDevice2 || id == IID_InputDevice) return static_cast<IInputDevice2*>(&input);
        if (id == IID_MouseWheel) return static_cast<IMouseWheel*>(&wheel);
        if (id == IID_Reset2) return static_cast<IReset2*>(&restart);
        if (id == IID_VideoMemoryStatus) return static_cast<IVideoMemoryStatus*>(&video);
        return base_->GetInterface(id);
    }
    RecordingInput input;
    CountingWheel wheel;
    Restart restart;
    VideoMemory video;

private:
    IMainSystem* base_;
    IVM* vm_;
};

class SpriteLibraryScript : public ::testing::Test {
protected:
    void SetUp() override {
        app::UseProgramLibraryRegistry();
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        decodecg::CreateComponent();
        cgmanager::CreateComponent();
        drawpluginmanager::CreateComponent();
        dravel::CreateComponent();
        base::CreateInterfaceMap();
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&main);
    }
    void TearDown() override {
        // The run goes first, while the components still exist; these are then destroyed in the
        // reverse of their creation order, and the interface map last.
        run.reset();
        dravel::DestroyComponent();
        drawpluginmanager::DestroyComponent();
        cgmanager::DestroyComponent();
        decodecg::DestroyComponent();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
        base::DestroyInterfaceMap();
    }
    dravel::CPLAX& Engine() { return *dravel::CurrentEngine(); }
    dravel::CSpriteManager& Manager() { return *Engine().SpriteManager(); }

    // Assembles, binds, starts the engine (and the CG manager on the files
    // given) on the script's machine, then lets `before` prepare and runs.
    void Run(const Script& script, const std::vector<std::pair<std::string, std::string>>& files = {},
             const std::function<void()>& before = {}) {
        run = std::make_unique<MachineRun>(script.Source());
        machine = std::make_unique<WithMachine>(&main, run->vm.get());
        for (const auto& [name, bytes] : files) run->folder.Put(name, bytes);
        main.gameFolder = platform::ToProgramPath(run->folder.GameDir()) + "\\";
        // The manager gets the plain fake system, after the files and game folder are in place. A
        // failed ASSERT leaves only Run(), so the calling test goes on unless it checks for the
        // failure.
        ASSERT_TRUE(cgmanager::GetManager()->Init(&main, 64 << 20));
        ASSERT_TRUE(run->Init());
        ASSERT_TRUE(Engine().Init(machine.get()));
        // The engine is initialised by now but no script instruction has run, so this is the place
        // to set up state the script will meet.
        if (before) before();
        // Every report is answered "continue", so the script runs to its end.
        for (int i = 0; i < 64; ++i) run->responder.Answer(base::usernotice::kIdContinue);
        run->vm->Run();
    }
    // Page 0 is the global page, so g is the same number the script pushes.
    int32_t G(int g) const { return run->Slot(0, g); }
    // A string global holds the number of a page with the text, hence two lookups; T(2) goes
    // through slot 162.
    std::string T(int t) const { return run->vm->Pages().GetText(run->Slot(0, kText0 + t)); }
    // Engine reports, without the machine's notice that main ended.
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        for (const std::string& e : run->Errors())
            if (e.rfind("main関数の処理が終わりました", 0) != 0) out.push_back(e);
        return out;
    }

    // Declared before run and machine so that it is destroyed after them; machine keeps a pointer
    // to it.
    dravel::testing::FakeEngineSystem main{64, 48};
    std::unique_ptr<MachineRun> run;
    std::unique_ptr<WithMachine> machine;
};

}  // namespace spritelib::testing
