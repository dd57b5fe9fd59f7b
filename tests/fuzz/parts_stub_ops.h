/*
 * Answers the sprite interface with fixed results and keeps no state, so one static object can
 * serve every run and nothing carries over between inputs. Creating, moving and deleting succeed
 * for any sprite number, while hit tests and position queries return false.
 */
#pragma once
// A sprite engine stand-in for the parts engine's fuzz targets.
#include "include/istring.h"
#include "parts/sprite_seam.h"

namespace parts_fuzz {

// Every call succeeds except the CG loads; every sprite is 10 x 16.
class StubOps final : public dravel::ISpriteOps {
public:
    bool Ready() override { return true; }
    // The comma expression fills both outputs and then yields true, so neither pointer may be
    // null.
    bool GetViewSize(int* w, int* h) override { return *w = 800, *h = 600, true; }
    // Nothing is reserved: two requests with 100 both give 100.
    int GetUnusedNumber(int n) override { return n; }
    bool SetCG(int, IString*) override { return false; }
    bool SetCGFromFile(int, IString*) override { return false; }
    bool SetCutCG(int, IString*, int, int, int, int) override { return false; }
    int GetCGFormat(IString*) override { return 0; }
    // Refuses a null string object as well as one whose Get returns null.
    bool SetTextSprite(int, IString* s) override { return s && s->Get(); }
    void SetTextStyle(const dravel::TextStyleValues&) override {}
    bool SetDashTextSprite(int, int w, int h) override { return w > 0 && h > 0; }
    bool Create(int, int, int, int, int, int, int) override { return true; }
    bool CreatePixelOnly(int, int, int) override { return true; }
    bool Delete(int) override { return true; }
    bool SetPos(int, int, int) override { return true; }
    bool SetZ(int, int) override { return true; }
    bool SetBlendRate(int, int) override { return true; }
    bool SetShow(int, bool) override { return true; }
    bool SetDrawMethod(int, int) override { return true; }
    bool SetAddColor(int, int, int, int, int) override { return true; }
    bool SetMultiplyColor(int, int, int, int) override { return true; }
    bool SetTransformMode(int, int) override { return true; }
    bool SetTransformPos(int, const float*) override { return true; }
    bool SetState(int, const dravel::SpriteState&) override { return true; }
    bool SetPlainState(int, int, int, const dravel::SpriteState&) override { return true; }
    bool IsPtIn(int, int, int) override { return false; }
    bool IsPtInRect(int, int, int) override { return false; }
    bool SetSpriteSurface(int, ISurface*) override { return true; }
    bool SetSurfaceArea(int, int, int, int, int) override { return true; }
    void SetViewOffset(int, int) override {}
    // Null even after SetSpriteSurface has returned true, because no surface is kept.
    ISurface* GetSurface(int) override { return nullptr; }
    // Any number, even one never created, has this size.
    bool GetSize(int, int* w, int* h) override { return *w = 10, *h = 16, true; }
    // Fails without writing the outputs, so a caller must not read them.
    bool GetPos(int, int*, int*) override { return false; }
    bool SetAlphaClipper(int, int) override { return true; }
    IInputDevice2* InputDevice() override { return nullptr; }
    IKeyState* KeyState() override { return nullptr; }
};

}  // namespace parts_fuzz
