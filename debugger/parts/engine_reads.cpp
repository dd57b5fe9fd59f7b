/*
 * Sends the debugger's engine reads through one replaceable table of function pointers, with
 * number and state checks in front. Each helper asks Engine() anew, so a table set between two
 * calls serves the second. The pointer is kept and the table is not copied, so a replacement must
 * live until it is swapped out again.
 */
#include "debugger/parts/engine_reads.h"

namespace dpparts {

namespace {
const EngineReads kEngine{fenna::GetPartsNumbersForDebug,         fenna::FindPartsForDebug,
                          fenna::HasPartsStateSpriteForDebug,     fenna::GetPartsStateSpriteTypeForDebug,
                          fenna::CollectPartsStateSpriteNumbersForDebug, fenna::FindPartsGroupFlags,
                          fenna::SetPartsAlphaForDebug,           fenna::RestorePartsAlphaForDebug};
const EngineReads* g_reads = &kEngine;
}  // namespace

const EngineReads& Engine() { return *g_reads; }
void SetEngineReads(const EngineReads* reads) { g_reads = reads ? reads : &kEngine; }

bool ReadShownPart(int32_t number, fenna::PartsDebugRecord* out) {
    const EngineReads& e = Engine();
    if (number <= 0 || !e.hasStateSprite(number, 1)) return false;
    return e.find(number, out);
}

int32_t ParentOf(int32_t number) {
    fenna::PartsDebugRecord r;
    return ReadShownPart(number, &r) ? r.parentPartsNumber : 0;
}

int32_t StateKind(int32_t number, int32_t state) {
    const EngineReads& e = Engine();
    if (number <= 0 || state < 0 || state > 3 || !e.hasStateSprite(number, state)) return 0;
    return e.stateSpriteType(number, state);
}

bool CollectPartSprites(int part, std::vector<int> out[3]) {
    const EngineReads& e = Engine();
    if (part <= 0 || !e.hasStateSprite(part, 1)) return false;
    // State s fills out[s - 1]; the list of a state without a sprite is not touched and keeps what
    // it held.
    for (int s = 1; s <= 3; ++s)
        if (e.hasStateSprite(part, s)) e.collect(part, s, out[s - 1]);
    return true;
}

}  // namespace dpparts
