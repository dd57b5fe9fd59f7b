// ZCX tables: the header, the inflate and the payload.
#include <cstdint>

#include "platform/responder.h"
#include "resources/zcx/zcx_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zcxloader::ZCXState st;
    if (st.LoadFromMemory("f.zcx", data, size)) {
        int32_t v;
        for (int32_t l = 0; l < 4; ++l) st.GetDataInt(l, 0, &v);
    }
    platform::responder::Reset();
    return 0;
}
