#pragma once
// One sprite-engine sprite owned by a sprite kind, with the operations the
// kinds share: loads, mirroring, fills, placement through the camera, the
// folder strings.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "include/graph.h"
#include "include/surface.h"
#include "parts/camera.h"

namespace fenna {

// The inputs and the result of the last transformed placement: an idle frame
// hands the same corners on without working them out again.
struct PlacementCache {
    int x, y, originMode, w, h;
    float mx, my, rx, ry, rz;
    common::Matrix4 matrix;
    int viewWidth, viewHeight;
    float middleZ;
    float corners[24];
    bool Matches(int x, int y, int originMode, float mx, float my, float rx, float ry, float rz, int w, int h,
                 const Camera& camera) const;
    void Store(int x, int y, int originMode, float mx, float my, float rx, float ry, float rz, int w, int h,
               const Camera& camera);
};

struct SpriteHolder {
    int number = -1;                           // -1: no sprite yet
    const int* firstNumber = nullptr;          // the engine's first part-sprite number
    ISurfaceFactory* const* surfaceFactory = nullptr;
    IGraph3* const* graph = nullptr;

    // Deletes the sprite when there is one.
    void Release();
    // The empty name deletes the sprite and succeeds; a failed load keeps the number.
    bool LoadCG(std::string_view name);
    bool LoadCGFromFile(std::string_view path);
    bool LoadCutCG(std::string_view name, int x, int y, int w, int h);
    // Mirror modes: 0 as stored, 1 left-right, 2 top-bottom; others fail after the load.
    bool LoadCGMirrored(std::string_view name, int mirror);
    bool LoadCGFromFileMirrored(std::string_view path, int mirror);
    // A w x h sprite with pixels and alpha map, black and opaque, under a new number.
    bool Create(int w, int h);

    bool SetPos(int x, int y);
    bool SetArea(int x, int y, int w, int h);
    bool SetTransformMode(int mode);
    bool SetTransformPos(const float values[24]);
    ISurface* GetSurface();
    int GetWidth();
    int GetHeight();
    // True = reject: no sprite, or the normalised rectangle leaves the surface.
    bool IsRectInside(int x, int y, int w, int h);
    bool Fill(int x, int y, int w, int h, int r, int g, int b);
    bool FillAMap(int x, int y, int w, int h, int a);
    bool FillAlphaColor(int x, int y, int w, int h, int r, int g, int b, int a);
    bool FillWithAlpha(int x, int y, int w, int h, int r, int g, int b, int a);
    bool BlendAMap(int x, int y, ISurface* source, int w, int h);
    bool IsPtIn(int x, int y, bool pixel);

    // Places the sprite at (x, y) by the origin mode: plain for zoom 1 and
    // whole turns, else through the camera; w and h are the sprite's size.
    // A cache, when given, spares working out unchanged corners again.
    void Place(int x, int y, int originMode, float mx, float my, float rx, float ry, float rz, int w, int h,
               const Camera& camera, PlacementCache* cache = nullptr);

private:
    template <class Load>
    bool LoadWith(std::string_view name, Load load);
    bool Mirror(int mode);
    bool CanDraw();
};

// A placement is plain at zoom exactly 1 and rotations that are whole multiples of 360.
inline bool IsWholeTurns(float r) { return r == 0.0f || (r == std::trunc(r) && std::fmod(r, 360.0f) == 0.0f); }
inline bool IsPlainPlacement(float mx, float my, float rx, float ry, float rz) {
    return mx == 1.0f && my == 1.0f && IsWholeTurns(rx) && IsWholeTurns(ry) && IsWholeTurns(rz);
}
// The four corners (x, y, z, w, u, v each) of the transformed placement; false
// when any value is not finite.
bool TransformedCorners(int x, int y, int originMode, float mx, float my, float rx, float ry, float rz, int w, int h,
                        const Camera& camera, float out[24]);

// The main system's folders (ending in '\'), empty without the path service.
std::string GetGameFolderString();
std::string GetSaveFolderString();

}  // namespace fenna
