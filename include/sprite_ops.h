#pragma once
// The sprite engine as the GUI parts engine drives it: the sprite operations,
// the few record fields it reads and writes, the view offset and the input
// services the engine holds. The parts engine calls nothing else of the
// sprite engine, so a test can put a recording layer in between.
#include <cstdint>

#include "include/surface.h"

class IString;
class IInputDevice2;
class IKeyState;

namespace dravel {

// What a refresh sets on one sprite besides its place, in one call.
struct SpriteState {
    int z;
    bool show;
    int blendRate;
    int drawMethod;
    int add[3];       // with an alpha term of 0
    int multiply[3];
    int alphaClipper;  // written into the record
};

// The text style the sprite engine's text renderer draws in; the alphas are always 255.
struct TextStyleValues {
    int fontType;
    int size;
    int red, green, blue;
    float boldWeight;
    float edgeWeight;
    int edgeRed, edgeGreen, edgeBlue;
};

class ISpriteOps {
public:
    // The engine exists and its Init succeeded: records, view size and main surface are there.
    virtual bool Ready() = 0;
    // The main surface's size; false (0, 0) before Init.
    virtual bool GetViewSize(int* width, int* height) = 0;
    virtual int GetUnusedNumber(int n) = 0;

    virtual bool SetCG(int n, IString* name) = 0;
    virtual bool SetCGFromFile(int n, IString* path) = 0;
    virtual bool SetCutCG(int n, IString* name, int x, int y, int width, int height) = 0;
    virtual int GetCGFormat(IString* name) = 0;
    // Sprite n shows the text's first character in the current text style (from the glyph cache).
    virtual bool SetTextSprite(int n, IString* text) = 0;
    virtual void SetTextStyle(const TextStyleValues& style) = 0;
    // Sprite n shows a width x height bar (a run of dashes) in the current text style.
    virtual bool SetDashTextSprite(int n, int width, int height) = 0;
    virtual bool Create(int n, int width, int height, int r, int g, int b, int alpha) = 0;
    virtual bool CreatePixelOnly(int n, int width, int height) = 0;
    virtual bool Delete(int n) = 0;

    virtual bool SetPos(int n, int x, int y) = 0;
    virtual bool SetZ(int n, int z) = 0;
    virtual bool SetBlendRate(int n, int rate) = 0;
    virtual bool SetShow(int n, bool show) = 0;
    virtual bool SetDrawMethod(int n, int method) = 0;
    virtual bool SetAddColor(int n, int r, int g, int b, int alpha) = 0;
    virtual bool SetMultiplyColor(int n, int r, int g, int b) = 0;
    virtual bool SetTransformMode(int n, int mode) = 0;
    // For corners top-left, top-right, bottom-left, bottom-right: x, y, z, w, u, v.
    virtual bool SetTransformPos(int n, const float values[24]) = 0;
    // The same as SetZ, SetShow, SetBlendRate, SetDrawMethod, SetAddColor,
    // SetMultiplyColor and SetAlphaClipper in that order.
    virtual bool SetState(int n, const SpriteState& state) = 0;
    // SetTransformMode (0) and SetPos, then SetState.
    virtual bool SetPlainState(int n, int x, int y, const SpriteState& state) = 0;
    virtual bool IsPtIn(int n, int x, int y) = 0;
    virtual bool IsPtInRect(int n, int x, int y) = 0;

    // Sprite manager operations.
    virtual bool SetSpriteSurface(int n, ISurface* surface) = 0;
    virtual bool SetSurfaceArea(int n, int x, int y, int width, int height) = 0;
    virtual void SetViewOffset(int x, int y) = 0;

    // Record fields; false (and nothing written) without a record.
    virtual ISurface* GetSurface(int n) = 0;  // no reference added; null without record or surface
    virtual bool GetSize(int n, int* width, int* height) = 0;
    virtual bool GetPos(int n, int* x, int* y) = 0;
    virtual bool SetAlphaClipper(int n, int clipper) = 0;

    // Services of the engine; null before Init (the key state may be null after it).
    virtual IInputDevice2* InputDevice() = 0;
    virtual IKeyState* KeyState() = 0;

protected:
    ~ISpriteOps() = default;
};

// The sprite engine's own implementation; it follows the current engine object.
ISpriteOps* EngineSpriteOps();

}  // namespace dravel
