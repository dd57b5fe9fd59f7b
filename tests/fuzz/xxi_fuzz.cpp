// XXI text (as stored, nibble-swapped) and XI2 binary tables.
#include <cstdint>

#include "platform/responder.h"
#include "resources/xxi/xxi_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xxi::CApp text;
    text.LoadFromMemory(data, size, "f.xxi");
    xxi::CApp2 bin;
    bin.LoadFromMemory(data, size, "f.xi2");
    for (int l = -1; l < 3; ++l) {
        text.GetDWORD(l, 0);
        bin.GetString(l, 0);
    }
    platform::responder::Reset();
    return 0;
}
