#pragma once
// The text-sprite cache: one rendered surface per (style, text), handed out
// again for the same request; the least recently used go when the pixel
// memory held reaches the budget.
#include <cstdint>
#include <map>
#include <string>

#include "include/surface.h"
#include "sprite/core/sprite_manager.h"
#include "sprite/text/glyph_renderer.h"

namespace dravel {

struct GlyphKey {
    TextStyle style;
    std::string text;
};

// Field by field in the style's order, then the text bytes. Weights compare
// by value; NaN weights (which a script can set) sort after every number and
// among themselves by their bits, so the order stays a strict weak order.
bool operator<(const GlyphKey& a, const GlyphKey& b);

class GlyphCache {
public:
    GlyphCache() = default;
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The surface of the text in the style; one reference for the caller, or null.
    ISurface* Get(const TextStyle& style, const std::string& text);
    void Clear();

    FontGlyphRenderer& Renderer() { return renderer_; }
    int64_t ByteCount() const { return byteCount_; }
    size_t EntryCount() const { return entries_.size(); }
    // A surface made elsewhere put into the cache as if rendered (tests).
    void Insert(const TextStyle& style, const std::string& text, ISurface* s);

private:
    struct Entry {
        ISurface* surface;
        int32_t stamp;
    };
    void Trim();
    void Store(const GlyphKey& key, ISurface* s);

    std::map<GlyphKey, Entry> entries_;
    int64_t byteCount_ = 0;
    // Trimming starts when the count reaches the budget and stops below the target.
    static constexpr int64_t budget_ = 16777216;
    static constexpr int64_t target_ = 8388608;
    FontGlyphRenderer renderer_;
    int32_t nextStamp_ = 0;
};

}  // namespace dravel
