// The resume loader over arbitrary payloads (raw, or a valid save of any
// layout version with bytes changed), then a save and a teardown of whatever
// it loaded.
#include "tests/fuzz/save_fuzz_support.h"
#include "vm/saves/resume_save.h"

// Builds one valid payload per layout version on the first run, then gives each input a new
// machine, so nothing an earlier input loaded is still in it. The payload from Mutated goes
// through comment reading, comment rewriting and loading in turn, and a machine that loaded is
// saved again and torn down.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!savefuzz::Setup()) return 0;
    static savefuzz::MainSystem system;
    static std::vector<std::vector<uint8_t>> valid = [] {
        std::vector<std::vector<uint8_t>> out;
        auto vm = savefuzz::NewMachine(&system);
        if (!vm) return out;
        savefuzz::Fill(*vm);
        const std::string comments[] = {"one", "two"};
        for (int32_t v = 0; v <= orvanevm::saves::kResumeVersion; ++v) {
            std::vector<uint8_t> p;
            orvanevm::saves::BuildResumePayload(*vm, "key", comments, v, &p);
            out.push_back(std::move(p));
        }
        return out;
    }();
    if (valid.empty()) return 0;
    auto vm = savefuzz::NewMachine(&system);
    if (!vm) return 0;
    // The last byte picks the layout version: with three payloads, 7 gives 7 % 3 = 1. Inputs of
    // zero or one byte take the newest layout.
    const size_t version = size > 1 ? data[size - 1] % valid.size() : valid.size() - 1;
    const std::vector<uint8_t> payload = savefuzz::Mutated(valid[version], data, size);
    std::string detail;
    std::vector<std::string> comments;
    orvanevm::saves::ReadResumeComments(payload, "key", &comments);
    std::vector<uint8_t> rewritten;
    orvanevm::saves::RewriteResumeComments(payload, "key", comments, &rewritten);
    if (orvanevm::saves::LoadResumePayload(*vm, "key", payload, &detail) == orvanevm::saves::ResumeLoadResult::kLoaded) {
        std::vector<uint8_t> again;
        // Saving has to come before TearDown, which releases the pages.
        orvanevm::saves::BuildResumePayload(*vm, "key", comments, orvanevm::saves::kResumeVersion, &again);
        savefuzz::TearDown(*vm);
    }
    platform::responder::Reset();
    return 0;
}
