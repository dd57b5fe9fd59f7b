#pragma once
// Everything the sprite engine draws: the current and the previous-view sprite
// sets, the view size and offset, and the software renderer.
#include <cstdint>
#include <memory>
#include <string>

#include "include/drawpluginmanager.h"
#include "include/graph.h"
#include "include/surface.h"
#include "include/window_services.h"
#include "sprite/core/sprite.h"
#include "sprite/software/soft_renderer.h"

class IMainSystem;

namespace dravel {

class IIntArray;

struct TextStyle {
    int32_t fontType = 0;
    int32_t size = 16;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float boldWeight = 0.0f;
    float edgeWeight = 0.0f;
    uint8_t edgeR = 0, edgeG = 0, edgeB = 0, edgeA = 255;
};

struct FrameRateCounter {
    int32_t frames = 0;
    uint32_t windowStart = 0;
    float framesPerSecond = 0.0f;
    ITimer* timer = nullptr;
    bool show = false;
};

class CSpriteManager {
public:
    explicit CSpriteManager(IMainSystem* main) : main_(main) {}
    ~CSpriteManager();
    CSpriteManager(const CSpriteManager&) = delete;
    CSpriteManager& operator=(const CSpriteManager&) = delete;

    bool Init(IMainSurface* mainSurface, IGraph3* graph, ISurfaceFactory* factory, IDrawPluginDrawer* drawer,
              ITimer* timer, const char* codeFileName);

    SpriteSet& Current() { return current_; }
    SpriteSet& Previous() { return previous_; }
    CSoftRenderer* Renderer() { return renderer_.get(); }
    IMainSurface* MainSurface() { return mainSurface_; }
    const std::string& FontPath() const { return fontPath_; }
    int32_t ViewWidth() const { return viewWidth_; }
    int32_t ViewHeight() const { return viewHeight_; }
    int32_t OffsetX() const { return offsetX_; }
    int32_t OffsetY() const { return offsetY_; }
    void SetViewOffset(int32_t x, int32_t y) { offsetX_ = x, offsetY_ = y; }
    TextStyle& CurrentTextStyle() { return textStyle_; }
    FrameRateCounter& FrameRate() { return frameRate_; }

    // The sprite's surface to draw into: a surface someone else also holds is
    // first replaced by the sprite's own copy. Null without record or surface.
    ISurface* GetWritableSurface(int32_t n);

    bool CreateSprite(int32_t n) { return current_.Create(n); }
    int32_t GetUnusedNumber(int32_t n) const { return current_.GetUnusedNumber(n); }
    bool SetSpriteSurface(int32_t n, ISurface* surface);
    bool SetPos(int32_t n, int32_t x, int32_t y);
    bool SetZ(int32_t n, int32_t z);
    bool SetBlendRate(int32_t n, int32_t rate);
    bool SetShow(int32_t n, bool show);
    bool SetDrawMethod(int32_t n, int32_t method);
    bool SetBrightness(int32_t n, int32_t v);
    bool SetSurfaceArea(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h);
    bool GetSurfaceArea(int32_t n, int32_t* x, int32_t* y, int32_t* w, int32_t* h);
    bool SetTransformPos(int32_t n, const float values[24]);
    void EnumSpriteNumbers(IIntArray* out);

    // Drops the Direct3D objects of a run; the software path holds none.
    void ReleaseDeviceObjects() { current_.ReleasePluginObjects(); previous_.ReleasePluginObjects(); }

private:
    IMainSystem* main_;
    IMainSurface* mainSurface_ = nullptr;
    IDrawPluginDrawer* drawer_ = nullptr;
    IGraph3* graph_ = nullptr;
    ISurfaceFactory* factory_ = nullptr;
    IUpdateResult* updateResult_ = nullptr;
    std::string fontPath_;
    TextStyle textStyle_;
    int32_t viewWidth_ = 0, viewHeight_ = 0;
    int32_t offsetX_ = 0, offsetY_ = 0;
    SpriteSet current_, previous_;
    bool power2Textures_ = false;
    std::unique_ptr<CSoftRenderer> renderer_;
    int32_t viewMode_ = 0;
    bool keepPreviousView_ = true;
    FrameRateCounter frameRate_;
};

}  // namespace dravel
