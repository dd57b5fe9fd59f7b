/*
 * Keeps one sprite-engine sprite per holder and does its loading, drawing and placing through
 * Sprites(), with number as the only link to it. A load or Create sets number, Release puts it
 * back to -1, and the other operations do nothing or fail while it is -1. Fills check their
 * rectangle against the sprite's size before they reach the graph. Place sends either an integer
 * position or four corners projected through the camera, and may reuse corners kept in a
 * PlacementCache.
 */
#include "parts/sprite_holder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "include/component.h"
#include "include/interface_map.h"
#include "include/shell_services.h"
#include "parts/numbers.h"
#include "parts/sprite_seam.h"
#include "parts/string_wrapper.h"

namespace fenna {

void SpriteHolder::Release() {
    if (number != -1) Sprites().Delete(number);
    number = -1;
}

// The shared path of the three loads: load gets the number and the text and does the engine call.
// Without firstNumber even the empty name fails, and no sprite is touched.
template <class Load>
bool SpriteHolder::LoadWith(std::string_view name, Load load) {
    if (!firstNumber) return false;
    if (name.empty()) {
        Release();
        return true;
    }
    // A sprite that exists is loaded again under its own number, so the number others hold stays
    // good. A new number is stored only once the load has succeeded.
    const int n = number != -1 ? number : Sprites().GetUnusedNumber(*firstNumber);
    CStringWrapper text(name);
    if (!load(n, &text)) return false;
    number = n;
    return true;
}

bool SpriteHolder::LoadCG(std::string_view name) {
    return LoadWith(name, [](int n, IString* s) { return Sprites().SetCG(n, s); });
}

bool SpriteHolder::LoadCGFromFile(std::string_view path) {
    return LoadWith(path, [](int n, IString* s) { return Sprites().SetCGFromFile(n, s); });
}

bool SpriteHolder::LoadCutCG(std::string_view name, int x, int y, int w, int h) {
    return LoadWith(name, [&](int n, IString* s) { return Sprites().SetCutCG(n, s, x, y, w, h); });
}

// Builds a flipped copy of the sprite's surface and hands it to the sprite in place of the old
// one. Mode 0 succeeds before anything is looked up, so it needs neither surface, factory nor
// graph.
bool SpriteHolder::Mirror(int mode) {
    if (mode == 0) return true;
    if (mode != 1 && mode != 2) return false;
    ISurface* old = GetSurface();
    ISurfaceFactory* factory = surfaceFactory ? *surfaceFactory : nullptr;
    IGraph3* g = graph ? *graph : nullptr;
    if (!old || !factory || !g) return false;
    const int w = old->GetWidth(), h = old->GetHeight();
    ISurface* fresh = nullptr;
    // The copy gets the same planes as the old surface, pixels, alpha map or both, because the
    // flips below run for each plane the old one has. A surface with neither leaves fresh null and
    // fails.
    if (old->HasPixel() && old->HasAMap())
        fresh = factory->Create(w, h, old->GetBitsPerPixel());
    else if (old->HasPixel())
        fresh = factory->CreatePixelOnly(w, h, old->GetBitsPerPixel());
    else if (old->HasAMap())
        fresh = factory->CreateAMapOnly(w, h);
    if (!fresh) return false;
    if (mode == 1) {
        if (old->HasPixel()) g->CopyReverseLR(fresh, 0, 0, old, 0, 0, w, h);
        if (old->HasAMap()) g->CopyReverseAMapLR(fresh, 0, 0, old, 0, 0, w, h);
    } else {
        if (old->HasPixel()) g->CopyReverseUD(fresh, 0, 0, old, 0, 0, w, h);
        if (old->HasAMap()) g->CopyReverseAMapUD(fresh, 0, 0, old, 0, 0, w, h);
    }
    const bool ok = Sprites().SetSpriteSurface(number, fresh);
    // Runs whether or not the sprite took the surface, so this method keeps no hold on it either
    // way.
    fresh->Release();
    return ok;
}

// The empty name has just deleted the sprite, and Mirror would fail for want of a surface, so it
// returns true first. When Mirror itself fails, the sprite stays loaded and unflipped though the
// result is false.
bool SpriteHolder::LoadCGMirrored(std::string_view name, int mirror) {
    if (!LoadCG(name)) return false;
    return name.empty() || Mirror(mirror);
}

bool SpriteHolder::LoadCGFromFileMirrored(std::string_view path, int mirror) {
    if (!LoadCGFromFile(path)) return false;
    return path.empty() || Mirror(mirror);
}

// A bad size is refused before Release, so the old sprite survives it. If the engine's Create
// fails, the old sprite is already gone and number stays -1.
bool SpriteHolder::Create(int w, int h) {
    if (!firstNumber || w < 1 || h < 1) return false;
    Release();
    const int n = Sprites().GetUnusedNumber(*firstNumber);
    if (!Sprites().Create(n, w, h, 0, 0, 0, 255)) return false;
    number = n;
    return true;
}

bool SpriteHolder::SetPos(int x, int y) { return number != -1 && Sprites().SetPos(number, x, y); }
bool SpriteHolder::SetArea(int x, int y, int w, int h) {
    return number != -1 && Sprites().SetSurfaceArea(number, x, y, w, h);
}
bool SpriteHolder::SetTransformMode(int mode) { return number != -1 && Sprites().SetTransformMode(number, mode); }
bool SpriteHolder::SetTransformPos(const float v[24]) { return number != -1 && Sprites().SetTransformPos(number, v); }
ISurface* SpriteHolder::GetSurface() { return number != -1 ? Sprites().GetSurface(number) : nullptr; }

int SpriteHolder::GetWidth() {
    int w = 0, h = 0;
    return number != -1 && Sprites().GetSize(number, &w, &h) ? w : 0;
}
int SpriteHolder::GetHeight() {
    int w = 0, h = 0;
    return number != -1 && Sprites().GetSize(number, &w, &h) ? h : 0;
}

// Negative sizes reach left or up from (x, y), so the edges are sorted first. On a surface 100
// wide, x 90 with w 10 ends at 100 and passes, w 11 is rejected; x 10 with w -10 spans 0 to 10 and
// passes.
bool SpriteHolder::IsRectInside(int x, int y, int w, int h) {
    int sw = 0, sh = 0;
    if (number == -1 || !Sprites().GetSize(number, &sw, &sh)) return true;
    // In 64 bits: x + w must not wrap back inside the surface.
    const int64_t x2 = int64_t(x) + w, y2 = int64_t(y) + h;
    const int64_t left = std::min<int64_t>(x, x2), right = std::max<int64_t>(x, x2);
    const int64_t top = std::min<int64_t>(y, y2), bottom = std::max<int64_t>(y, y2);
    return left < 0 || top < 0 || right > sw || bottom > sh;
}

bool SpriteHolder::CanDraw() { return firstNumber && graph && number != -1; }

namespace {
struct Norm {
    int x, y, w, h;
};
// Turns a negative size into a positive one with the same area: x 10, w -4 becomes x 6, w 4. It
// must run after IsRectInside, which has shown that x + w lies on the surface and so fits an int.
Norm Normalise(int x, int y, int w, int h) {
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    return {x, y, w, h};
}
}  // namespace

// The body of every drawing method. It reads x, y, w and h from the method around it and declares
// g, s and r there, which is why the colour parameters are called cr, cg and cb. A graph pointer
// that is set but points to null counts as success with nothing drawn.
#define FENNA_DRAW(call)                               \
    if (!CanDraw() || IsRectInside(x, y, w, h)) return false; \
    IGraph3* g = *graph;                               \
    if (!g) return true;                               \
    ISurface* s = GetSurface();                        \
    if (!s) return false;                              \
    const Norm r = Normalise(x, y, w, h);              \
    call;                                              \
    return true

bool SpriteHolder::Fill(int x, int y, int w, int h, int cr, int cg, int cb) {
    FENNA_DRAW(g->Fill(s, r.x, r.y, r.w, r.h, cr, cg, cb));
}
bool SpriteHolder::FillAMap(int x, int y, int w, int h, int a) { FENNA_DRAW(g->FillAMap(s, r.x, r.y, r.w, r.h, a)); }
bool SpriteHolder::FillAlphaColor(int x, int y, int w, int h, int cr, int cg, int cb, int a) {
    FENNA_DRAW(g->FillAlphaColor(s, r.x, r.y, r.w, r.h, cr, cg, cb, a));
}
bool SpriteHolder::FillWithAlpha(int x, int y, int w, int h, int cr, int cg, int cb, int a) {
    FENNA_DRAW(g->FillWithAlpha(s, r.x, r.y, r.w, r.h, cr, cg, cb, a));
}
// The source is read from its top left corner; a negative w or h only moves the target rectangle
// and does not flip the source.
bool SpriteHolder::BlendAMap(int x, int y, ISurface* source, int w, int h) {
    if (!source) return false;
    FENNA_DRAW(g->BlendAMap(s, r.x, r.y, source, 0, 0, r.w, r.h));
}
#undef FENNA_DRAW

bool SpriteHolder::IsPtIn(int x, int y, bool pixel) {
    if (number == -1) return false;
    return pixel ? Sprites().IsPtIn(number, x, y) : Sprites().IsPtInRect(number, x, y);
}

// Takes each corner from view space back through the camera's inverse, zooms and turns it there,
// and projects it again. The sprite's origin is the centre of that work; x and y are added only at
// the end, in pixels.
bool TransformedCorners(int x, int y, int originMode, float mx, float my, float rx, float ry, float rz, int w, int h,
                        const Camera& cam, float out[24]) {
    using common::Matrix4;
    using common::Vec3;
    const float W = float(cam.width), H = float(cam.height);
    const float fw = float(w), fh = float(h);
    const float ox = OriginShiftXf(originMode, fw);
    // The corners are laid out with y pointing up, while the shift is for y pointing down, hence
    // the minus. Their order is top left, top right, bottom left, bottom right, and u and v follow
    // the same order in sprite pixels.
    const float oy = -OriginShiftYf(originMode, fh);
    const float cx[4] = {ox, ox + fw, ox, ox + fw};
    const float cy[4] = {oy, oy, oy - fh, oy - fh};
    const float u[4] = {0, fw, 0, fw}, v[4] = {0, 0, fh, fh};
    Matrix4 rotY, rotX, rotZ;
    // A matrix is filled only for an angle that is not 0, and the loop below uses it under the
    // same test; the two tests must stay alike.
    if (ry != 0.0f) common::MatrixRotationY(rotY, -ry);
    if (rx != 0.0f) common::MatrixRotationX(rotX, -rx);
    if (rz != 0.0f) common::MatrixRotationZ(rotZ, -rz);
    for (int i = 0; i < 4; ++i) {
        // Pixels become fractions of half the view: in a view 640 wide, 160 pixels give 0.5.
        Vec3 p = common::Vec3TransformCoord(cam.inverse, {cx[i] / (W / 2.0f), cy[i] / (H / 2.0f), cam.middleZ});
        const float keptZ = p.z;
        // The depth is set aside so that zoom and turns work about the sprite's own plane, then
        // added back before the projection. Turning with the depth still in would swing the sprite
        // around the camera's origin.
        p.z = 0.0f;
        p.x *= mx;
        p.y *= my;
        if (ry != 0.0f) p = common::Vec3TransformCoord(rotY, p);
        if (rx != 0.0f) p = common::Vec3TransformCoord(rotX, p);
        if (rz != 0.0f) p = common::Vec3TransformCoord(rotZ, p);
        p.z += keptZ;
        const float in[4] = {p.x, p.y, p.z, 1.0f};
        float c[4];
        Transform4(cam.matrix, in, c);
        // The perspective divide. With c[3] at 0 the values stay undivided, and c[3] itself is
        // handed on unchanged in o[3].
        if (c[3] != 0.0f) c[0] /= c[3], c[1] /= c[3], c[2] /= c[3];
        float* o = out + i * 6;
        // Back to pixels: 0.5 in a view 640 wide lands 160 right of x. y is subtracted because it
        // points down on the screen.
        o[0] = float(x) + c[0] * (W / 2.0f);
        o[1] = float(y) - c[1] * (H / 2.0f);
        o[2] = c[2];
        o[3] = c[3];
        o[4] = u[i];
        o[5] = v[i];
    }
    for (int i = 0; i < 24; ++i)
        if (!std::isfinite(out[i])) return false;
    return true;
}

bool PlacementCache::Matches(int px, int py, int origin, float zx, float zy, float ax, float ay, float az, int pw,
                             int ph, const Camera& camera) const {
    // Compared bit for bit, so a NaN never matches and -0 is not 0.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    return x == px && y == py && originMode == origin && w == pw && h == ph && same(mx, zx) && same(my, zy) &&
           same(rx, ax) && same(ry, ay) && same(rz, az) && viewWidth == camera.width &&
           viewHeight == camera.height && same(middleZ, camera.middleZ) &&
           std::memcmp(&matrix, &camera.matrix, sizeof matrix) == 0;
}

// Stores the inputs only; the caller must copy the corners in as well, or the next match hands on
// old ones.
void PlacementCache::Store(int px, int py, int origin, float zx, float zy, float ax, float ay, float az, int pw,
                           int ph, const Camera& camera) {
    x = px, y = py, originMode = origin, w = pw, h = ph;
    mx = zx, my = zy, rx = ax, ry = ay, rz = az;
    matrix = camera.matrix;
    viewWidth = camera.width, viewHeight = camera.height;
    middleZ = camera.middleZ;
}

// Chooses between the integer position and the projected corners. The plain way leaves the cache
// untouched, so a later return to the same zoom and turn can still match it.
void SpriteHolder::Place(int x, int y, int originMode, float mx, float my, float rx, float ry, float rz, int w, int h,
                         const Camera& camera, PlacementCache* cache) {
    if (number == -1) return;
    if (IsPlainPlacement(mx, my, rx, ry, rz)) {
        SetTransformMode(0);
        SetPos(x + OriginShiftX(originMode, w), y + OriginShiftY(originMode, h));
        return;
    }
    if (w <= 0 || h <= 0) return;
    if (cache && cache->Matches(x, y, originMode, mx, my, rx, ry, rz, w, h, camera)) {
        // The mode is sent again even on a match, since a plain placement in between may have set
        // it to 0.
        SetTransformMode(1);
        SetTransformPos(cache->corners);
        return;
    }
    float corners[24];
    // A projection that gives no finite corner leaves the sprite where it was.
    if (!TransformedCorners(x, y, originMode, mx, my, rx, ry, rz, w, h, camera, corners)) return;
    // Mode and corners are sent only after the corners proved finite, and only such corners enter
    // the cache, so a match needs no second test.
    SetTransformMode(1);
    SetTransformPos(corners);
    if (cache) {
        cache->Store(x, y, originMode, mx, my, rx, ry, rz, w, h, camera);
        std::memcpy(cache->corners, corners, sizeof corners);
    }
}

namespace {
// Looked up anew on each call; null when the main system is not there or does not offer the path
// interface.
IOrvanePath* PathService() {
    auto* main = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    return main ? static_cast<IOrvanePath*>(main->GetInterface(IID_OrvanePath)) : nullptr;
}
// A std::string must not be built from a null pointer, so null becomes the empty text.
std::string Text(const char* s) { return s ? s : ""; }
}  // namespace

std::string GetGameFolderString() {
    IOrvanePath* p = PathService();
    return p ? Text(p->GetGameFolder()) : std::string();
}

std::string GetSaveFolderString() {
    IOrvanePath* p = PathService();
    return p ? Text(p->GetSaveFolder()) : std::string();
}

}  // namespace fenna
