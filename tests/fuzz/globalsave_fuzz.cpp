// The global-save loader over arbitrary payloads (raw, or a valid save with
// bytes changed), then a save of whatever it loaded.
#include "tests/fuzz/save_fuzz_support.h"
#include "vm/saves/global_save.h"

// Loads a payload into a fresh machine and, if that succeeds, collects and serializes the globals
// again. The output is not compared with the payload.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!savefuzz::Setup()) return 0;
    static savefuzz::MainSystem system;
    // Built once from a filled machine; if that machine cannot be made, it stays empty for the
    // whole process.
    static std::vector<uint8_t> valid = [] {
        auto vm = savefuzz::NewMachine(&system);
        if (!vm) return std::vector<uint8_t>();
        savefuzz::Fill(*vm);
        orvanevm::saves::CGlobalSaveData d;
        int32_t count;
        orvanevm::saves::CollectGlobals(*vm, "K", "", &d, &count);
        return orvanevm::saves::SerializeGlobalSave(d);
    }();
    auto vm = savefuzz::NewMachine(&system);
    if (!vm) return 0;
    const std::vector<uint8_t> payload = savefuzz::Mutated(valid, data, size);
    int32_t count;
    // Bit 2 of the first byte selects group A, provided a second byte follows.
    const char* group = size > 1 && (data[0] & 4) ? "A" : "";
    if (orvanevm::saves::LoadGlobalsFromPayload(*vm, "K", "f.sav", payload, group, &count)) {
        orvanevm::saves::CGlobalSaveData d;
        orvanevm::saves::CollectGlobals(*vm, "K", "", &d, &count);
        orvanevm::saves::SerializeGlobalSave(d);
    }
    savefuzz::TearDown(*vm);
    platform::responder::Reset();
    return 0;
}
