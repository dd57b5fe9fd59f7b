#pragma once
// The state-sprite contract of the GUI parts engine ("FennaGUIEngine"): what every kind of
// sprite that a part's state slot holds must do. The nine kinds, the parts
// debugger and the Flash player implement or read it, so it crosses borders.
#include <cstdint>
#include <vector>

#include "include/interface.h"

namespace fenna {

enum SpriteKind : int {
    kKindCG = 1,
    kKindLoopCG = 2,
    kKindText = 3,
    kKindHGauge = 4,
    kKindVGauge = 5,
    kKindNumeral = 6,
    kKindRectangleDetection = 7,
    kKindFlash = 8,
    kKindConstruction = 9,
};

// Counted (AddRef/Release of IInterface); the part holds one reference per slot.
class ISprite : public IInterface {
public:
    virtual int GetType() = 0;  // a SpriteKind
    // x, y: the part's composed screen position; the origin mode (1..9) says
    // which point of the sprite lies there. Zooms are >= 0 and finite,
    // rotations in degrees and finite.
    virtual void SetTransform(int x, int y, int originMode, float magX, float magY, float rotX, float rotY,
                              float rotZ) = 0;
    virtual void SetZ(int z) = 0;  // kinds pass at least 1 on
    virtual void SetShow(bool show) = 0;
    virtual void SetBlendRate(int rate) = 0;  // kinds clamp into 0..255
    virtual void SetDrawMethod(int method) = 0;
    virtual void SetAlphaClipperSpriteNumber(int n) = 0;  // -1 none
    virtual void SetAddColor(int r, int g, int b) = 0;
    virtual void SetMultiplyColor(int r, int g, int b) = 0;
    // Something to show: decides the slot fallback.
    virtual bool IsCreated() = 0;
    // The one engine sprite, -1 when there is none or there are several.
    virtual int GetSpriteNumber() = 0;
    // Appends every engine sprite number in use.
    virtual void GetSpriteNumbers(std::vector<int>& out) = 0;
    virtual bool IsPtIn(int x, int y, bool pixelDecide) = 0;
    virtual void Step(int elapsedMs) = 0;
    // The CG kind only; every other kind answers true.
    virtual bool SetThumbnailReductionSize(int size) = 0;
    virtual bool SetThumbnailMode(bool on) = 0;

protected:
    virtual ~ISprite() = default;
};

}  // namespace fenna
