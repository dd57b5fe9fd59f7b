/*
 * Setup comes first: it moves the process into a temporary folder and writes the image assembled
 * from kSource there. NewMachine then initialises a machine on a MainSystem, whose stub services
 * give fixed answers, and Fill gives its globals contents to save. Mutated damages a payload built
 * from such a machine, and TearDown releases what a load left behind. Fill depends on the order of
 * kSource's globals and struct members, so the two must change together.
 */
#pragma once
// A small machine for the save loaders' fuzz targets: headless services, an
// assembled image with globals, structs (one holding arrays of itself) and
// functions, in a temporary folder that is the current directory.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vm/machine/pellam_vm.h"
#include "include/main_window_services.h"
#include "platform/responder.h"
#include "include/shell_services.h"
#include "tools/vdbasm/vdbasm.h"
#include "include/window_services.h"
#include "tests/support/fake_ini.h"

namespace savefuzz {

// Structs are numbered by their place in STRT: struct=0 is P and struct=1 is Q, so qs inside Q
// holds elements of Q itself.
inline const char* const kSource = R"(
VERS 6
OBJG { "A" "B" }
STRT {
  P { int x string name }
  Q { int_array xs struct_array qs struct=1 struct p struct=0 }
}
GLOB {
  int a group=A
  float f
  string s group=B
  struct p struct=0
  struct q struct=1
  int_array grid rank=2
  string_array names
  struct_array ps struct=0
  int27_array fns
  ref_string r
  int27 fn
  lint big
}
FUNC { main crc=0x11 { int i string t }  work args=1 crc=0x22 { int n struct q struct=1 } f2 f3 }
MAIN main
CODE {
main:
  PUSH 5
  CALLFUNC work
  RETURN
work:
  RETURN
f2:
  RETURN
f3:
  RETURN
}
)";

class WinMsg : public IWinMsg2 {
public:
    bool Peek() override { return false; }
    bool IsAlive() override { return true; }
};
class Window : public IWindow {
public:
    void* GetHandle() override { return nullptr; }
    IRect* GetRect() override { return nullptr; }
};
class Timer : public ITimer {
public:
    void Reset() override {}
    uint32_t Get() override { return 0; }
};
class Ini : public FakeIni {
public:
    Ini() { gameName = regName = "fuzz"; }
};
class Path : public IOrvanePath {
public:
    const char* GetGameFolder() override { return ".\\"; }
    const char* GetModuleFolder() override { return ".\\"; }
    const char* GetSaveFolder() override { return ".\\"; }
};
class MainSystem : public IMainSystem {
public:
    // Each cast selects the interface's own subobject before the pointer becomes void*, because
    // the caller can only cast it back to that interface. The objects are members, so the pointers
    // last no longer than this system. An unlisted id gives null.
    void* GetInterface(const InterfaceID& id) override {
        if (IsEqualInterfaceID(id, IID_WinMsg2)) return static_cast<IWinMsg2*>(&winMsg);
        if (IsEqualInterfaceID(id, IID_Window)) return static_cast<IWindow*>(&window);
        if (IsEqualInterfaceID(id, IID_Timer)) return static_cast<ITimer*>(&timer);
        if (IsEqualInterfaceID(id, IID_OrvanePath)) return static_cast<IOrvanePath*>(&path);
        if (IsEqualInterfaceID(id, IID_OrvaneIni)) return static_cast<IOrvaneIni*>(&ini);
        if (IsEqualInterfaceID(id, IID_OrvaneIni2)) return static_cast<IOrvaneIni2*>(&ini);
        return nullptr;
    }
    WinMsg winMsg;
    Window window;
    Timer timer;
    Ini ini;
    Path path;
};

// Once per process: headless platform, a folder holding the image.
inline bool Setup() {
    // The static runs the lambda once and keeps its answer, so after a failure later calls return
    // false without trying again.
    static bool ok = [] {
        setenv("MOORVALE_PLATFORM", "headless", 1);
        char dir[] = "/tmp/moorvale-savefuzz-XXXXXX";
        // mkdtemp writes the real name over the X's in dir; after chdir, the relative name
        // code.vdb refers to this folder.
        if (!mkdtemp(dir) || chdir(dir) != 0) return false;
        std::vector<uint8_t> image;
        std::string error;
        if (!AssembleVdb(kSource, &image, &error)) return false;
        FILE* f = std::fopen("code.vdb", "wb");
        if (!f) return false;
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
        return true;
    }();
    return ok;
}

inline std::unique_ptr<orvanevm::CPellamVM> NewMachine(MainSystem* system) {
    auto vm = std::make_unique<orvanevm::CPellamVM>();
    if (!vm->Init(system)) return nullptr;
    return vm;
}

// Values in every kind of global, so that a payload of this machine reaches every record kind.
inline void Fill(orvanevm::CPellamVM& vm) {
    using namespace orvanevm;
    CMemoryFrameManager& pages = vm.Pages();
    const int32_t g = pages.GlobalPageNumber();
    auto slot = [&](int32_t p, int32_t i) {
        int32_t w = -1;
        pages.ReadSlot(p, i, &w);
        return w;
    };
    pages.WriteSlot(g, 0, 5);
    // Slot numbers follow GLOB: s is 2, p is 3, q is 4. String and struct slots hold page numbers,
    // so slot(slot(g, 3), 1) is the page of p's name.
    pages.SetText(slot(g, 2), "text");
    pages.SetText(slot(slot(g, 3), 1), "pn");
    ArrayDims two = {2, 0, 0, 0}, grid = {3, 2, 0, 0};
    pages.AllocArray(slot(g, 5), 2, grid, false);
    pages.AllocArray(slot(g, 6), 1, two, false);
    pages.SetText(slot(slot(g, 6), 1), "second");
    pages.AllocArray(slot(g, 7), 1, two, false);
    pages.AllocArray(slot(g, 8), 1, two, false);
    pages.WriteSlot(slot(g, 8), 0, 3);
    const int32_t q = slot(g, 4);
    pages.AllocArray(slot(q, 0), 1, two, false);
    pages.AllocArray(slot(q, 1), 1, two, false);
    pages.WriteSlot(g, 10, 2);
}

// Input bytes into a payload: raw when the first byte is odd, otherwise
// (offset, xor) byte triples applied to a valid payload.
inline std::vector<uint8_t> Mutated(const std::vector<uint8_t>& valid, const uint8_t* data, size_t size) {
    if (size > 0 && (data[0] & 1)) return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> out = valid;
    for (size_t k = 1; k + 2 < size && !out.empty(); k += 3) {
        // Two bytes make an offset up to 65535, wrapped to the payload: 0x01 0x02 is 258, which
        // lands on byte 58 of 100.
        const size_t at = (size_t{data[k]} << 8 | data[k + 1]) % out.size();
        out[at] ^= data[k + 2];
    }
    // Bit 1 of the first byte also cuts the payload: a last byte of 20 gives 140, so 100 bytes
    // shrink to 40. The remainder is below the old size, so this never grows the payload, but it
    // can empty it.
    if (size > 0 && !out.empty() && (data[0] & 2)) out.resize(size_t{data[size - 1]} * 7 % out.size());
    return out;
}

// What the machine would do with a loaded state: frames returned, globals released.
inline void TearDown(orvanevm::CPellamVM& vm) {
    orvanevm::CMemoryFrameManager& pages = vm.Pages();
    const orvanevm::FixedStack& locals = vm.LocalPageStack();
    for (int32_t d = 0; d < locals.Count(); ++d) {
        const int32_t p = locals.FromTop(d);
        // The page numbers come from a loaded payload, so negative ones and those without a page
        // are skipped.
        if (p >= 0 && pages.GetPage(p)) {
            pages.ReleaseMembers(p);
            pages.ReleasePage(p);
        }
    }
    pages.ReleaseGlobalPage();
}

}  // namespace savefuzz
