/*
 * Takes the manager from Init to teardown, and reads or changes one sprite record of the current
 * set at a time by its number. Init must succeed before sprites are used, because Bind hands both
 * sets the factory and graph that their records work with. The setters reach a record through
 * FindOrCreate, so naming an unused number makes a record with the defaults, and they return false
 * when none can be had. GetWritableSurface uses Find instead and makes no record.
 */
#include "sprite/core/sprite_manager.h"

#include <new>
#include <vector>

#include "include/component.h"
#include "include/sjis.h"
#include "include/shell_services.h"
#include "sprite/core/helpers.h"

namespace dravel {

// The renderer goes first because Init gave it graph_ through SetGraph. The sets are cleared by
// hand because their records hold plain pointers to the factory and graph, while the sets' own
// destructors would run only after both were released. drawer_ is left alone, since Init takes no
// reference to it.
CSpriteManager::~CSpriteManager() {
    renderer_.reset();
    current_.Clear();
    previous_.Clear();
    power2Textures_ = false;
    SafeRelease(mainSurface_);
    SafeRelease(graph_);
    SafeRelease(factory_);
}

bool CSpriteManager::Init(IMainSurface* mainSurface, IGraph3* graph, ISurfaceFactory* factory,
                          IDrawPluginDrawer* drawer, ITimer* timer, const char* codeFileName) {
    mainSurface_ = mainSurface;
    graph_ = graph;
    factory_ = factory;
    drawer_ = drawer;
    // These references are taken before the first failure return, so the destructor's releases
    // balance even when Init gives false.
    if (mainSurface_) mainSurface_->AddRef();
    if (graph_) graph_->AddRef();
    if (factory_) factory_->AddRef();
    if (!main_) return false;
    updateResult_ = static_cast<IUpdateResult*>(main_->GetInterface(IID_UpdateResult));
    auto* path = static_cast<IOrvanePath*>(main_->GetInterface(IID_OrvanePath));
    if (!path) return false;
    // The code file's name without its extension (the last point, Shift-JIS aware).
    const std::string code = codeFileName ? codeFileName : "";
    size_t dot = std::string::npos;
    for (size_t i = 0; i < code.size(); ++i) {
        if (IsSjisLead(code[i]) && i + 1 < code.size()) {
            ++i;
            continue;
        }
        if (code[i] == '.') dot = i;
    }
    const char* folder = path->GetGameFolder();
    // With no point found, dot is still npos and substr keeps the whole name: "game" gives
    // "gameFont.fnl" and "a.b.c" gives "a.bFont.fnl". A null folder or file name counts as empty
    // text.
    fontPath_ = std::string(folder ? folder : "") + code.substr(0, dot) + "Font.fnl";
    current_.Bind(factory_, graph_);
    previous_.Bind(factory_, graph_);
    viewWidth_ = mainSurface_ ? mainSurface_->GetWidth() : 0;
    viewHeight_ = mainSurface_ ? mainSurface_->GetHeight() : 0;
    offsetX_ = offsetY_ = 0;
    renderer_.reset(new (std::nothrow) CSoftRenderer);
    if (!renderer_) return false;
    renderer_->SetGraph(graph_);
    if (!renderer_->CreateTransition(viewWidth_, viewHeight_)) return false;
    frameRate_ = FrameRateCounter{};
    frameRate_.timer = timer;
    frameRate_.windowStart = timer ? timer->Get() : 0;
    return true;
}

// Copy on write: drawing into a shared surface would also change the picture of its other holders.
// AddRef returns the new count, so one less is the count before the call; a sprite and a cache
// together make AddRef return 3 and count 2, which leads to a copy.
ISurface* CSpriteManager::GetWritableSurface(int32_t n) {
    Sprite* sp = current_.Find(n);
    if (!sp || !sp->surface) return nullptr;
    ISurface* s = sp->surface;
    // A count above 1 means a cache, another set or another sprite shares it.
    const int count = s->AddRef() - 1;
    s->Release();
    if (count <= 1 || !graph_) return s;
    if (!s->HasPixel() && !s->HasAMap()) {
        sp->SetSurface(nullptr);
        return nullptr;
    }
    ISurface* copy = NewSurfaceLike(s, s->GetWidth(), s->GetHeight(), 32);
    if (!copy) return nullptr;
    graph_->CopyWithAlphaMap(copy, 0, 0, s, 0, 0, s->GetWidth(), s->GetHeight());
    // The copy starts with the reference held here and SetSurface adds the sprite's, so the
    // Release below leaves the sprite as sole holder. The next call then finds a count of 1 and
    // returns the same surface.
    sp->SetSurface(copy);
    copy->Release();
    return sp->surface;
}

bool CSpriteManager::SetSpriteSurface(int32_t n, ISurface* surface) {
    Sprite* sp = current_.FindOrCreate(n);
    return sp && sp->SetSurface(surface);
}

bool CSpriteManager::SetPos(int32_t n, int32_t x, int32_t y) {
    Sprite* sp = current_.FindOrCreate(n);
    if (!sp) return false;
    sp->x = x, sp->y = y;
    return true;
}

bool CSpriteManager::SetZ(int32_t n, int32_t z) {
    Sprite* sp = current_.FindOrCreate(n);
    if (!sp) return false;
    sp->z = z;
    return true;
}

bool CSpriteManager::SetBlendRate(int32_t n, int32_t rate) {
    Sprite* sp = current_.FindOrCreate(n);
    if (!sp) return false;
    sp->blendRate = rate;
    return true;
}

bool CSpriteManager::SetShow(int32_t n, bool show) {
    Sprite* sp = current_.FindOrCreate(n);
    if (!sp) return false;
    sp->show = show;
    return true;
}

bool CSpriteManager::SetDrawMethod(int32_t n, int32_t method) {
    Sprite* sp = current_.FindOrCreate(n);
    if (!sp) return false;
    sp->drawMethod = method;
    return true;
}

bool CSpriteManager::SetBrightness(int32_t n, int32_t v) {
    Sprite* sp = current_.FindOrCreate(n);
    if (!sp) return false;
    sp->SetMultiplyBrightness(v);
    return true;
}

bool CSpriteManager::SetSurfaceArea(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
    Sprite* sp = current_.FindOrCreate(n);
    if (!sp) return false;
    sp->area = {x, y, w, h};
    return true;
}

// Reading an unused number also creates its record, whose area is 0, 0, 0, 0. Null outputs are
// skipped.
bool CSpriteManager::GetSurfaceArea(int32_t n, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
    Sprite* sp = current_.FindOrCreate(n);
    if (!sp) return false;
    if (x) *x = sp->area.x;
    if (y) *y = sp->area.y;
    if (w) *w = sp->area.w;
    if (h) *h = sp->area.h;
    return true;
}

// v holds six floats for each corner: four for the corner, then two for its texture coordinate.
// Corner 2, for example, reads v[12] to v[15] and then v[16] and v[17].
bool CSpriteManager::SetTransformPos(int32_t n, const float v[24]) {
    Sprite* sp = current_.FindOrCreate(n);
    if (!sp) return false;
    for (int i = 0; i < 4; ++i) {
        sp->corners[i] = {v[6 * i], v[6 * i + 1], v[6 * i + 2], v[6 * i + 3]};
        sp->tex[i] = {v[6 * i + 4], v[6 * i + 5]};
    }
    return true;
}

void CSpriteManager::EnumSpriteNumbers(IIntArray* out) {
    if (!out) return;
    std::vector<int32_t> numbers;
    current_.GetNumbers(numbers);
    out->Clear();
    out->Reserve(int(numbers.size()));
    for (int32_t n : numbers) out->PushBack(n);
}

}  // namespace dravel
