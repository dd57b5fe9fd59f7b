// The sprite manager's text members: made with the manager, bound at its Init.
#include <new>

#include "sprite/core/helpers.h"
#include "sprite/core/plax.h"
#include "sprite/core/sprite_manager.h"
#include "sprite/text/char_sprite.h"
#include "sprite/text/glyph_cache.h"
#include "sprite/text/glyph_renderer.h"
#include "sprite/text/text_library.h"

namespace dravel {

namespace {

// Every operation goes through the current engine's validating sprite
// operations (which report refused values) and its text-sprite function.
class EngineHost final : public CharSpriteHost {
public:
    int32_t GetUnusedNumber(int32_t first) override {
        CPLAX* e = CurrentEngine();
        // Without a sprite manager the answer is first itself, unchecked; SetTextSprite then
        // answers false for it.
        return e && e->SpriteManager() ? e->SpriteManager()->GetUnusedNumber(first) : first;
    }
    // Overwrites the same style that the script's own calls use. It has to be called before
    // SetTextSprite, which takes no style of its own.
    void SetCurrentTextStyle(const TextStyle& style) override {
        CPLAX* e = CurrentEngine();
        if (e && e->SpriteManager()) e->SpriteManager()->CurrentTextStyle() = style;
    }
    bool SetTextSprite(int32_t n, const std::string& character) override {
        // The wrapper may go at the return, because SP_SetTextSprite copies the text out of it.
        CStringWrapper text(character);
        return SP_SetTextSprite(n, &text);
    }
    bool Delete(int32_t n) override { return CurrentEngine() && CurrentEngine()->SP_Delete(n); }
    bool SetPos(int32_t n, int32_t x, int32_t y) override { return CurrentEngine() && CurrentEngine()->SP_SetPos(n, x, y); }
    bool SetZ(int32_t n, int32_t z) override { return CurrentEngine() && CurrentEngine()->SP_SetZ(n, z); }
    bool SetBlendRate(int32_t n, int32_t rate) override {
        return CurrentEngine() && CurrentEngine()->SP_SetBlendRate(n, rate);
    }
    bool Show(int32_t n, bool show) override { return CurrentEngine() && CurrentEngine()->SP_Show(n, show); }
};

}  // namespace

// One host for all callers, made at the first call. It holds no engine pointer, so it can stay
// when the engine changes.
CharSpriteHost& EngineCharSpriteHost() {
    static EngineHost host;
    return host;
}

CSpriteManager::CSpriteManager(IMainSystem* main)
    : main_(main),
      glyphCache_(std::make_unique<GlyphCache>()),
      dashRenderer_(std::make_unique<GlyphRenderer>()),
      charSprites_(std::make_unique<CharSpriteTable>()) {}

// The constructor makes the renderers without factory_ and graph_; they get them here. Only the
// glyph cache's renderer is given the font path.
void CSpriteManager::BindText() {
    glyphCache_->Renderer().SetFontPath(fontPath_);
    glyphCache_->Renderer().Bind(factory_, graph_);
    dashRenderer_->Bind(factory_, graph_);
}

bool CSpriteManager::SetTextSprite(int32_t n, const std::string& text) {
    ISurface* s = glyphCache_->Get(textStyle_, text);
    if (!s) return false;
    const bool ok = SetSpriteSurface(n, s);
    // Drops the reference that Get handed over, whether or not the sprite took the surface; a
    // return before this line would leak it.
    s->Release();
    return ok;
}

bool CSpriteManager::SetDashTextSprite(int32_t n, int32_t width, int32_t height) {
    // The bar is drawn on a raster four times the size each way: refuse before it grows.
    if (!OutsideSurfaceSizeFits(width, height)) return false;
    // Uses the same textStyle_ as SetTextSprite, but draws at each call and does not go through
    // the glyph cache.
    ISurface* s = dashRenderer_->RenderText(width, height, textStyle_);
    if (!s) return false;
    const bool ok = SetSpriteSurface(n, s);
    s->Release();
    return ok;
}

}  // namespace dravel
