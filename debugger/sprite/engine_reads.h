#pragma once
// What the sprite viewer reads of the sprite engine, as one table of calls:
// by default the engine's own debugger reads (include/sprite_engine.h); a
// test or benchmark may put its own table in place.
#include <cstdint>
#include <vector>

#include "include/sprite_engine.h"

namespace dpsprite {

struct EngineReads {
    bool (*numbers)(int** numbers, int* count);
    bool (*hasManager)();
    int32_t (*viewMode)();
    bool (*hasDirect3DView)();
    bool (*find)(int32_t n, dravel::SpriteDebugRecord* out);
    bool (*combined)(int32_t n);
    int32_t (*pageCount)();
    ISurface* (*pagePreview)(int32_t i);
    bool (*pageSize)(int32_t i, int32_t* width, int32_t* height);
};

const EngineReads& Engine();
// Null puts the engine's own reads back.
void SetEngineReads(const EngineReads* reads);

// The GUI parts engine's sprite numbers of part `part` in its states 1, 2
// and 3 (each empty when that state holds no sprite); false when the part is
// not there or has no state-1 sprite. The parts debugger provides it; while
// none is set no row is marked.
using PartSpriteCollector = bool (*)(int part, std::vector<int> out[3]);
void SetPartSpriteCollector(PartSpriteCollector collect);
PartSpriteCollector CurrentPartSpriteCollector();

}  // namespace dpsprite
