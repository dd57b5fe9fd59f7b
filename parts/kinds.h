#pragma once
// The state-sprite kinds a part's slots hold: the CG sprite (kind 1), the hit
// rectangle (kind 7), the numeral, gauge and looping kinds (display_kinds.h),
// and the kinds still to come, which hold nothing yet and answer every query
// with its default.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "include/ref.h"
#include "parts/camera.h"
#include "parts/display_kinds.h"
#include "parts/engine_fields.h"
#include "parts/sprite_holder.h"
#include "parts/sprite_seam.h"
#include "include/parts_sprite.h"

namespace fenna {

class CCGSprite final : public SpriteLook<CCGSprite> {
public:
    static constexpr const char* kSavePrefix = "<save>";
    CCGSprite(EngineFields* engine, const Camera* camera);
    ~CCGSprite() override;

    // Loads the CG (or, after "<save>", the image file of the save folder)
    // with the mirror mode; false keeps name, mirror and image as they were.
    bool SetCG(std::string_view name, int mirror);
    const std::string& GetCGName() const { return name_; }
    int GetMirror() const { return mirror_; }
    int GetReductionSize() const { return reductionSize_; }
    bool GetThumbnailMode() const { return thumbnailMode_; }

    int GetType() override { return kKindCG; }
    void SetTransform(int x, int y, int originMode, float magX, float magY, float rotX, float rotY,
                      float rotZ) override;
    // Inline: a part's refresh reaches them without a virtual call.
    bool IsCreated() override { return holder_.number != -1; }
    int GetSpriteNumber() override { return holder_.number; }
    void GetSpriteNumbers(std::vector<int>& out) override { out.push_back(holder_.number); }
    bool IsPtIn(int x, int y, bool pixelDecide) override { return holder_.IsPtIn(x, y, pixelDecide); }
    void Step(int) override {}
    bool SetThumbnailReductionSize(int size) override {
        reductionSize_ = size;
        return true;
    }
    bool SetThumbnailMode(bool on) override;

    // A whole refresh in one go: the same as SetTransform, SetZ, SetShow,
    // SetBlendRate, SetDrawMethod, SetAddColor, SetMultiplyColor and
    // SetAlphaClipperSpriteNumber in that order.
    void Refresh(int x, int y, int originMode, float mx, float my, float rx, float ry, float rz, int z, bool show,
                 int rate, int method, const int add[3], const int multiply[3], int clipper);
    // The sprite's width, 0 without one.
    int GetWidth() const { return width_; }
    // The part's flag of this slot: whether the sprite has an image, kept
    // up to date here so the refresh need not ask (null: none).
    void SetLiveFlag(bool* flag) {
        live_ = flag;
        NoteLive();
    }

private:
    friend class SpriteLook<CCGSprite>;
    template <class F>
    void EachSprite(F f) {
        if (holder_.number != -1) f(holder_.number);
    }
    // What every refresh reads comes first, in one cache line.
    SpriteHolder holder_;
    int width_ = 0, height_ = 0;  // the sprite's size, read once per load
    bool thumbnailMode_ = false;
    int reductionSize_ = 0;
    const Camera* camera_;
    std::unique_ptr<PlacementCache> placement_;  // made at the first transformed placement
    std::string name_;
    int mirror_ = 0;
    const std::map<int, int>* thumbnailTable_;
    bool* live_ = nullptr;
    void ReadSize();
    void NoteLive() {
        if (live_) *live_ = holder_.number != -1;
    }
};

class CRectangleDetectionSprite final : public RefCounted<ISprite> {
public:
    void SetSize(int w, int h) { width_ = w, height_ = h; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    int GetType() override { return kKindRectangleDetection; }
    void SetTransform(int x, int y, int, float, float, float, float, float) override { x_ = x, y_ = y; }
    void SetZ(int) override {}
    void SetShow(bool) override {}
    void SetBlendRate(int) override {}
    void SetDrawMethod(int) override {}
    void SetAlphaClipperSpriteNumber(int) override {}
    void SetAddColor(int, int, int) override {}
    void SetMultiplyColor(int, int, int) override {}
    bool IsCreated() override { return true; }
    int GetSpriteNumber() override { return -1; }
    void GetSpriteNumbers(std::vector<int>&) override {}
    bool IsPtIn(int x, int y, bool) override;
    void Step(int) override {}
    bool SetThumbnailReductionSize(int) override { return true; }
    bool SetThumbnailMode(bool) override { return true; }

private:
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};


// A kind whose own class is not built yet (looping CG, gauges, numeral,
// Flash): it owns no engine sprite, has nothing to show and
// never hits, so a part shows the slot fallback instead. Each kind's own class
// takes its place in MakeSprite.
template <int Kind>
class CPendingSprite final : public RefCounted<ISprite> {
public:
    int GetType() override { return Kind; }
    void SetTransform(int, int, int, float, float, float, float, float) override {}
    void SetZ(int) override {}
    void SetShow(bool) override {}
    void SetBlendRate(int) override {}
    void SetDrawMethod(int) override {}
    void SetAlphaClipperSpriteNumber(int) override {}
    void SetAddColor(int, int, int) override {}
    void SetMultiplyColor(int, int, int) override {}
    bool IsCreated() override { return false; }
    int GetSpriteNumber() override { return -1; }
    void GetSpriteNumbers(std::vector<int>&) override {}
    bool IsPtIn(int, int, bool) override { return false; }
    void Step(int) override {}
    bool SetThumbnailReductionSize(int) override { return true; }
    bool SetThumbnailMode(bool) override { return true; }
};


// A new sprite of the kind for a part (null for a number outside 1..9).
Ref<ISprite> MakeSprite(int kind, EngineFields* engine, const Camera* camera);

// A "<save>" name's rest is a plain name below the save folder: neither absolute nor with a ".." step.
bool IsSafeSaveName(std::string_view rest);

}  // namespace fenna
