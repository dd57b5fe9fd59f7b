#pragma once
// Test harness of the script machine: a main system with the services the
// machine takes (a pump that answers a given number of times, a window, a
// clock, the start-up file's code name), a temporary game folder holding the
// assembled image, and what the headless responder recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "include/main_window_services.h"
#include "vm/machine/pellam_vm.h"
#include "tests/support/fake_ini.h"
#include "tests/support/responder_access.h"
#include "include/shell_services.h"
#include "tests/support/temp_game.h"
#include "base/usernotice.h"
#include "tools/vdbasm/vdbasm.h"
#include "include/window_services.h"

namespace orvanevm::testing {

class FakeWinMsg : public IWinMsg2 {
public:
    bool Peek() override {
        ++peeks;
        return peeks <= answersTrue;
    }
    bool IsAlive() override { return true; }
    int peeks = 0;
    int answersTrue = 0;  // then false: the run ends
};

class FakeWindow : public IWindow {
public:
    void* GetHandle() override { return nullptr; }
    IRect* GetRect() override { return nullptr; }
};

class FakeTimer : public ITimer {
public:
    void Reset() override { now = 0; }
    uint32_t Get() override { return now; }
    uint32_t now = 0;
};

class FakePath : public IOrvanePath {
public:
    const char* GetGameFolder() override { return ".\\"; }
    const char* GetModuleFolder() override { return ".\\"; }
    const char* GetSaveFolder() override { return ".\\"; }
};

class FakeMainSystem : public IMainSystem {
public:
    void* GetInterface(const InterfaceID& id) override {
        if (IsEqualInterfaceID(id, IID_WinMsg2)) return withWinMsg ? static_cast<IWinMsg2*>(&winMsg) : nullptr;
        if (IsEqualInterfaceID(id, IID_Window)) return withWindow ? static_cast<IWindow*>(&window) : nullptr;
        if (IsEqualInterfaceID(id, IID_Timer)) return withTimer ? static_cast<ITimer*>(&timer) : nullptr;
        if (IsEqualInterfaceID(id, IID_OrvanePath)) return withPath ? static_cast<IOrvanePath*>(&path) : nullptr;
        if (IsEqualInterfaceID(id, IID_OrvaneIni)) return withIni ? static_cast<IOrvaneIni*>(&ini) : nullptr;
        if (IsEqualInterfaceID(id, IID_OrvaneIni2)) return withIni ? static_cast<IOrvaneIni2*>(&ini) : nullptr;
        return nullptr;
    }
    FakeWinMsg winMsg;
    FakeWindow window;
    FakeTimer timer;
    FakeIni ini;
    FakePath path;
    bool withWinMsg = true, withWindow = true, withTimer = true, withPath = true, withIni = true;
};

// What a dialog's edit control showed, with the line feeds the machine gave it.
inline std::string MessageOf(const platform::responder::Record& r) {
    std::string out;
    for (size_t k = 0; k < r.text.size(); ++k) {
        if (r.text[k] == '\r' && k + 1 < r.text.size() && r.text[k + 1] == '\n') continue;
        out += r.text[k];
    }
    return out;
}

// One machine over one assembled source, in a game folder of its own.
class MachineRun {
public:
    explicit MachineRun(const std::string& source, bool assemble = true) {
        if (assemble) {
            std::vector<uint8_t> image;
            std::string error;
            ok_ = AssembleVdb(source, &image, &error);
            EXPECT_TRUE(ok_) << error;
            folder.Put("code.vdb", std::string(image.begin(), image.end()));
        }
        vm = std::make_unique<CPellamVM>();
    }
    bool Init() { return ok_ && vm->Init(&system); }
    // Init, then Run until the pump answers false.
    bool InitAndRun() {
        if (!Init()) return false;
        return vm->Run();
    }
    // Machine error dialogs shown so far, as their messages.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& r : responder.Records())
            if (r.kind == platform::responder::Record::Kind::Dialog) out.push_back(MessageOf(r));
        return out;
    }
    std::vector<platform::responder::Record> Dialogs() const {
        std::vector<platform::responder::Record> out;
        for (const auto& r : responder.Records())
            if (r.kind == platform::responder::Record::Kind::Dialog) out.push_back(r);
        return out;
    }
    std::vector<std::string> Boxes() const { return responder.BoxTexts(); }
    // Slot i of page p (the global page is page 0 in these programs).
    int32_t Slot(int32_t p, int32_t i) const {
        int32_t w = 0;
        EXPECT_TRUE(vm->Pages().ReadSlot(p, i, &w)) << "page " << p << " slot " << i;
        return w;
    }
    float FloatSlot(int32_t p, int32_t i) const {
        int32_t w = Slot(p, i);
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }

    ResponderScope responder;
    TempGameFolder folder;
    FakeMainSystem system;
    std::unique_ptr<CPellamVM> vm;

private:
    bool ok_ = true;
};

// The debug information vdbasm writes for a source (code.DebugA and
// code.DebugV), put beside the run's image: with the image's key the machine
// is in debug mode and the debugger's model can load it.
inline VdbDebugInfo PutDebugInfo(MachineRun& run, const std::string& source,
                                 const std::string& sourceName = "script.vdbs") {
    std::vector<uint8_t> image;
    VdbDebugInfo debug;
    std::string error;
    EXPECT_TRUE(AssembleVdbWithDebugInfo(source, sourceName, &image, &debug, &error)) << error;
    run.folder.Put("code.DebugA", std::string(debug.debugA.begin(), debug.debugA.end()));
    run.folder.Put("code.DebugV", std::string(debug.debugV.begin(), debug.debugV.end()));
    return debug;
}

// The message the main function's return reports.
inline std::string MainEnded(int stack, int pages) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "main関数の処理が終わりました。\nVMスタック残り = %d\n実在ページ数 = %d", stack, pages);
    return buf;
}

// Assembler lines: the value code leaves on the stack stored into global g,
// and the page global g holds pushed.
inline std::string Store(int g, const std::string& code) {
    return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n" + code + "  ASSIGN\n  POP\n";
}
inline std::string Page(int g) { return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n  REF\n"; }

}  // namespace orvanevm::testing
