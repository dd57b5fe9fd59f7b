#pragma once
// What the parts debugger reads of the GUI parts engine, as one table of
// calls: by default the engine's own debugger reads (include/parts_debug.h),
// which never create a part or a group entry; a test or benchmark may put a
// table of its own in place. The panes go through the helpers below, which
// apply the debugger's rule that a part's values are read only while its
// normal state (1) holds a sprite.
#include <cstdint>
#include <vector>

#include "include/parts_debug.h"

namespace dpparts {

struct EngineReads {
    bool (*numbers)(std::vector<int32_t>& out);
    bool (*find)(int32_t number, fenna::PartsDebugRecord* out);
    bool (*hasStateSprite)(int32_t number, int32_t state);
    int32_t (*stateSpriteType)(int32_t number, int32_t state);
    void (*collect)(int32_t number, int32_t state, std::vector<int>& out);
    bool (*groupFlags)(int32_t group, bool* decideOnCursor, bool* decideByClick);
    bool (*setAlpha)(int32_t number, int32_t alpha);
    bool (*restoreAlpha)(int32_t number, int32_t alpha);
};

const EngineReads& Engine();
// Null puts the engine's own reads back.
void SetEngineReads(const EngineReads* reads);

// The part's values when it exists and its normal state holds a sprite; else false and `out` untouched.
bool ReadShownPart(int32_t number, fenna::PartsDebugRecord* out);
// The parent number the tree uses: 0 when the part has no sprite in state 1.
int32_t ParentOf(int32_t number);
// The sprite kind of the part's state (1 normal, 2 on-cursor, 3 pressed); 0 when it holds none.
int32_t StateKind(int32_t number, int32_t state);
// The sprite viewer's marking: the sprite numbers of the part's states 1, 2
// and 3 (each only when it holds a sprite); false when the part is not there
// or has no state-1 sprite.
bool CollectPartSprites(int part, std::vector<int> out[3]);

}  // namespace dpparts
