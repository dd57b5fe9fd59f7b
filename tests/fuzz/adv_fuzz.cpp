// The ADV backlog and scene loads over arbitrary int arrays: headers that
// pass, then anything. A load either refuses or leaves a usable state whose
// save reloads to itself.
#include <cstdint>
#include <cstring>
#include <vector>

#include "libraries/adv/adv_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool scenes = data[0] & 1;
    std::vector<int32_t> ints = {65, 68, scenes ? 83 : 76, 0, scenes ? 3 : 0};
    for (size_t i = 1; i + 4 <= size; i += 4) {
        int32_t v;
        std::memcpy(&v, data + i, 4);
        // Small counts more often than not, so loads get past their first count.
        if (data[i] & 0x80) v = static_cast<int8_t>(data[i + 1]);
        ints.push_back(v);
    }
    sulvan::ADVEngineState s;
    if (scenes) {
        if (s.LoadScenes(ints)) {
            const std::vector<int32_t> again = s.SaveScenes();
            sulvan::ADVEngineState t;
            if (!t.LoadScenes(again) || t.SaveScenes() != again) __builtin_trap();
        }
    } else if (s.LoadLog(ints)) {
        s.AddText("x");
        s.AddNewLine();
        s.AddVoice(1);
        for (int p = -1; p <= static_cast<int>(s.Pages().size()); ++p) {
            (void)s.GetNumofLogText(p);
            (void)s.GetLogText(p, 0);
            (void)s.GetLogVoice(p, 0);
        }
        sulvan::ADVEngineState t;
        if (!t.LoadLog(s.SaveLog())) __builtin_trap();
    }
    return 0;
}
