#pragma once
// Everything the sprite engine draws: the current and the previous-view sprite
// sets, the view size and offset, and the software renderer.
#include <cstdint>
#include <memory>
#include <string>

#include "include/cgimage.h"
#include "include/drawpluginmanager.h"
#include "include/graph.h"
#include "include/surface.h"
#include "include/window_services.h"
#include "sprite/core/d3d_plugin_manager.h"
#include "sprite/core/sprite.h"
#include "sprite/core/view_parts.h"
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
    uint8_t show = 0;  // the low byte the script stored
    // One update call, drawn or skipped; the figure is renewed once a second.
    void Tick();
};

struct CGMetrics {
    int32_t width = 0, height = 0, bitsPerPixel = 0, pitch = 0, alphaPitch = 0;
    bool hasPixel = false, hasAlpha = false;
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
    CDrawD3DPluginManager& D3DPlugins() { return d3dPlugins_; }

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

    // The per-run release: the Direct3D objects and the sprites' plug-in objects.
    void ReleaseDeviceObjects();

    // Frames, presentation, view mode, previous view and transitions.
    bool DrawFrame();
    bool DrawSoftware();
    bool DrawDirect3D();
    bool Present();
    bool SetViewMode(int32_t mode);
    int32_t ViewMode() const { return viewMode_; }
    // The switch is the low byte the script stored.
    void SetKeepPreviousView(uint8_t on);
    uint8_t KeepPreviousView() const { return keepPreviousView_; }
    bool CopyToPreviousView();
    bool BeginTransition(int32_t type);
    bool UpdateTransition(float rate);
    bool EndTransition();
    int32_t GetAntialiasLevel();
    D3DViewPart* Direct3DView() { return d3dView_.get(); }
    IMainSystem* MainSystem() { return main_; }
    DXPluginPart* Direct3DPlugin() { return dxPlugin_.get(); }

    // Sprite surfaces: each gives sprite n a surface, false leaving it as it was.
    bool SetCG(int32_t n, const char* name);
    bool SetCutCG(int32_t n, const char* name, int32_t x, int32_t y, int32_t w, int32_t h);
    bool SetCGFromFile(int32_t n, const char* path);
    bool Create(int32_t n, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t blend);
    bool CreatePixelOnly(int32_t n, int32_t w, int32_t h);
    bool CreateCopy(int32_t n, int32_t m);
    bool SaveCG(int32_t n, const char* fileName, IEncodeCG* encoder);
    int32_t GetAMapValue(int32_t n, int32_t x, int32_t y);
    bool GetPixelValue(int32_t n, int32_t x, int32_t y, int32_t* r, int32_t* g, int32_t* b);
    bool GetCGMetrics(const char* name, CGMetrics* out);
    // The Direct3D options switch, the low byte the script stored.
    uint8_t UsePower2Texture() const { return power2Textures_; }
    void SetUsePower2Texture(uint8_t on) { power2Textures_ = on; }

private:
    // Gives sprite n the surface s and drops the caller's reference to it.
    bool GiveSurface(int32_t n, ISurface* s);
    // A new surface of s's kind (colour and alpha, colour, alpha) at w x h; null for neither.
    ISurface* NewSurfaceLike(ISurface* s, int w, int h, int bitsPerPixel);
    void LeaveDirect3D();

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
    uint8_t power2Textures_ = 0;
    std::unique_ptr<CSoftRenderer> renderer_;
    int32_t viewMode_ = 0;
    uint8_t keepPreviousView_ = 1;
    FrameRateCounter frameRate_;
    CDrawD3DPluginManager d3dPlugins_{this};
    std::unique_ptr<DXPluginPart> dxPlugin_;
    std::unique_ptr<D3DViewPart> d3dView_;
};

}  // namespace dravel
