/*
 * Keeps the table of engine calls and the part-sprite collector in use. Both are bare pointers
 * shared by the whole program, so an installed table must outlive its use.
 */
#include "debugger/sprite/engine_reads.h"

namespace dpsprite {

namespace {
// Filled by position, so the order must follow EngineReads' fields.
const EngineReads kEngine{dravel::GetSpriteNumberList, dravel::HasSpriteManager,    dravel::GetSpriteViewMode,
                          dravel::HasDirect3DView,     dravel::FindSpriteRecord,    dravel::HasCombinedTexture,
                          dravel::GetTexturePageCount, dravel::GetTexturePagePreview, dravel::GetTexturePageSize};
const EngineReads* g_reads = &kEngine;
PartSpriteCollector g_collect = nullptr;
}  // namespace

const EngineReads& Engine() { return *g_reads; }
void SetEngineReads(const EngineReads* reads) { g_reads = reads ? reads : &kEngine; }
void SetPartSpriteCollector(PartSpriteCollector collect) { g_collect = collect; }
PartSpriteCollector CurrentPartSpriteCollector() { return g_collect; }

}  // namespace dpsprite
