// The parts engine's Load over arbitrary words (4 bytes each, little-endian):
// whatever the words, the load ends with true or false, every count stays
// within the data and a saved scene loads back.
#include <cstdint>
#include <cstring>
#include <vector>

#include "include/fenna_gui_engine.h"
#include "parts/engine.h"
#include "parts/save_data.h"
#include "tests/fuzz/parts_stub_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static parts_fuzz::StubOps ops;
    fenna::SetSpriteOps(&ops);
    static const bool created = fenna::CreateComponent();
    (void)created;
    fenna::CFennaGUIEngine& engine = *fenna::Engine();
    // The parts list comes first: it stands even where a component is missing here.
    if (!engine.PartsList()) engine.Init();
    std::vector<int32_t> words(size / 4);
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
    const int mode = engine.GetMode();
    const bool loaded = fenna::LoadWords(engine, words.data(), words.size());
    if (engine.GetMode() != mode) __builtin_trap();
    if (loaded) {
        // What loaded saves, and that loads again.
        std::vector<int32_t> again;
        if (fenna::SaveWords(engine, again) && !fenna::LoadWords(engine, again.data(), again.size()))
            __builtin_trap();
    }
    if (engine.PartsList()) engine.PartsList()->ReleaseAllParts();
    return 0;
}
