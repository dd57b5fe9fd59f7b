#pragma once
// The engine fields that every part and every sprite kind reads through the
// engine: replacing a component in the engine is seen by every existing part.
#include <map>

#include "include/compress.h"
#include "include/graph.h"
#include "include/surface.h"

namespace fenna {

struct GroupFlags {
    bool decideOnCursor = true;
    bool decideByClick = true;
};

// The part sounds' channel pool (parts/sound_pool.h) and the movie archive;
// their places are kept here so parts and kinds take them the same way.
class SoundChannelPool;
class FlashArchive;

struct EngineFields {
    int firstPartsSpriteNumber = 8000;
    ISurfaceFactory* surfaceFactory = nullptr;
    IGraph3* graph = nullptr;
    IDecompressor* decompressor = nullptr;
    std::map<int, int> thumbnailCGTable;
    std::map<int, GroupFlags> groupFlags;
    SoundChannelPool* soundChannelPool = nullptr;
    FlashArchive* flashArchive = nullptr;
};

}  // namespace fenna
