// The parts engine's way into the sprite engine: every operation goes to the
// current engine object, so the adapter survives a restart of the components.
#include "include/sprite_ops.h"

#include "sprite/core/plax.h"

namespace dravel {
namespace {

// Holds no state of its own, so one shared object is enough. Operations take one of three ways: an
// engine method, a free SP_ or CG_ function, or the sprite manager directly. Where a method looks
// the engine or manager up itself, a missing one gives false, null or a plain default instead of a
// crash.
class EngineOps final : public ISpriteOps {
public:
    bool Ready() override {
        CPLAX* e = CurrentEngine();
        return e && e->SpriteManager() && e->MainSurface();
    }
    // Both outputs are written on either path, 0 x 0 without a main surface, so the pointers must
    // not be null.
    bool GetViewSize(int* width, int* height) override {
        CPLAX* e = CurrentEngine();
        IMainSurface* s = e ? e->MainSurface() : nullptr;
        *width = s ? s->GetWidth() : 0;
        *height = s ? s->GetHeight() : 0;
        return s != nullptr;
    }
    // Without a manager n comes back unchanged, so the result alone does not prove that the number
    // was checked.
    int GetUnusedNumber(int n) override {
        CSpriteManager* m = Manager();
        return m ? m->GetUnusedNumber(n) : n;
    }
    bool SetCG(int n, IString* name) override { return SP_SetCG(n, name); }
    bool SetCGFromFile(int n, IString* path) override { return SP_SetCGFromFile(n, path); }
    bool SetCutCG(int n, IString* name, int x, int y, int w, int h) override { return SP_SetCutCG(n, name, x, y, w, h); }
    int GetCGFormat(IString* name) override { return CG_GetFormat(name); }
    // The text is checked at both levels, the string object and its characters, before the manager
    // gets the raw pointer.
    bool SetTextSprite(int n, IString* text) override {
        CSpriteManager* m = Manager();
        return m && text && text->Get() && m->SetTextSprite(n, text->Get());
    }
    // The manager has one current style, so these values stay in force until the next change. The
    // casts wrap and do not clamp: 256 becomes 0, 300 becomes 44 and -1 becomes 255. Both alphas
    // are fixed at 255, since the incoming values bring none that is used.
    void SetTextStyle(const TextStyleValues& v) override {
        CSpriteManager* m = Manager();
        if (!m) return;
        // Colours keep their low byte, as the script's text-style functions do.
        TextStyle& s = m->CurrentTextStyle();
        s.fontType = v.fontType;
        s.size = v.size;
        s.r = uint8_t(v.red), s.g = uint8_t(v.green), s.b = uint8_t(v.blue), s.a = 255;
        s.boldWeight = v.boldWeight;
        s.edgeWeight = v.edgeWeight;
        s.edgeR = uint8_t(v.edgeRed), s.edgeG = uint8_t(v.edgeGreen), s.edgeB = uint8_t(v.edgeBlue), s.edgeA = 255;
    }
    bool SetDashTextSprite(int n, int w, int h) override {
        CSpriteManager* m = Manager();
        return m && m->SetDashTextSprite(n, w, h);
    }
    bool Create(int n, int w, int h, int r, int g, int b, int a) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_Create(n, w, h, r, g, b, a);
    }
    bool CreatePixelOnly(int n, int w, int h) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_CreatePixelOnly(n, w, h);
    }
    bool Delete(int n) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_Delete(n);
    }
    bool SetPos(int n, int x, int y) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_SetPos(n, x, y);
    }
    bool SetZ(int n, int z) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_SetZ(n, z);
    }
    bool SetBlendRate(int n, int rate) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_SetBlendRate(n, rate);
    }
    bool SetShow(int n, bool show) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_Show(n, show);
    }
    bool SetDrawMethod(int n, int method) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_SetDrawMethod(n, method);
    }
    bool SetAddColor(int n, int r, int g, int b, int a) override { return SP_SetAddColor(n, r, g, b, a); }
    bool SetMultiplyColor(int n, int r, int g, int b) override { return SP_SetMultipleColor(n, r, g, b); }
    bool SetTransformMode(int n, int mode) override { return SP_SetSpriteTransformMode(n, mode); }
    bool SetTransformPos(int n, const float v[24]) override {
        CSpriteManager* m = Manager();
        return m && m->SetTransformPos(n, v);
    }
    // Each call stands to the left of "&& ok", so it runs even after an earlier one failed. If
    // SP_Show fails, the blend rate, draw method and colours are still applied and the result is
    // false. Written as "ok && call", the first failure would skip the rest.
    bool SetState(int n, const SpriteState& s) override {
        CPLAX* e = CurrentEngine();
        if (!e) return false;
        bool ok = e->SP_SetZ(n, s.z);
        ok = e->SP_Show(n, s.show) && ok;
        ok = e->SP_SetBlendRate(n, s.blendRate) && ok;
        ok = e->SP_SetDrawMethod(n, s.drawMethod) && ok;
        ok = SP_SetAddColor(n, s.add[0], s.add[1], s.add[2], 0) && ok;
        ok = SP_SetMultipleColor(n, s.multiply[0], s.multiply[1], s.multiply[2]) && ok;
        // The clipper is written straight into the record. Find makes no record, so a sprite that
        // does not exist by now gives false whatever the calls above returned.
        Sprite* r = e->SpriteManager() ? e->SpriteManager()->Current().Find(n) : nullptr;
        if (!r) return false;
        r->alphaClipper = s.alphaClipper;
        return ok;
    }
    // Puts the sprite back to transform mode 0 at a plain position, then applies the common state.
    // SetState is called before ok is tested, so a failed position does not keep the state from
    // being set.
    bool SetPlainState(int n, int x, int y, const SpriteState& s) override {
        CPLAX* e = CurrentEngine();
        if (!e) return false;
        bool ok = SP_SetSpriteTransformMode(n, 0);
        ok = e->SP_SetPos(n, x, y) && ok;
        return SetState(n, s) && ok;
    }
    bool IsPtIn(int n, int x, int y) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_IsPtIn(n, x, y);
    }
    bool IsPtInRect(int n, int x, int y) override {
        CPLAX* e = CurrentEngine();
        return e && e->SP_IsPtInRect(n, x, y);
    }
    // The sprite takes its own reference; the caller keeps its own and still has to release it.
    bool SetSpriteSurface(int n, ISurface* surface) override {
        CSpriteManager* m = Manager();
        return m && m->SetSpriteSurface(n, surface);
    }
    bool SetSurfaceArea(int n, int x, int y, int w, int h) override {
        CSpriteManager* m = Manager();
        return m && m->SetSurfaceArea(n, x, y, w, h);
    }
    void SetViewOffset(int x, int y) override {
        if (CSpriteManager* m = Manager()) m->SetViewOffset(x, y);
    }
    // The pointer is borrowed: no reference is added, so it holds only while the sprite keeps this
    // surface. A caller that needs it past the next change of surface must call AddRef.
    ISurface* GetSurface(int n) override {
        Sprite* s = Record(n);
        return s ? s->surface : nullptr;
    }
    // Without a record the outputs stay untouched, unlike GetViewSize, so the result must be
    // tested before they are read.
    bool GetSize(int n, int* w, int* h) override {
        Sprite* s = Record(n);
        if (!s) return false;
        *w = s->width, *h = s->height;
        return true;
    }
    bool GetPos(int n, int* x, int* y) override {
        Sprite* s = Record(n);
        if (!s) return false;
        *x = s->x, *y = s->y;
        return true;
    }
    // Changes an existing record only. SetSurfaceArea, by contrast, goes through FindOrCreate and
    // may make one.
    bool SetAlphaClipper(int n, int clipper) override {
        Sprite* s = Record(n);
        if (!s) return false;
        s->alphaClipper = clipper;
        return true;
    }
    IInputDevice2* InputDevice() override {
        CPLAX* e = CurrentEngine();
        return e ? e->InputDevice() : nullptr;
    }
    IKeyState* KeyState() override {
        CPLAX* e = CurrentEngine();
        return e ? e->KeyState() : nullptr;
    }

private:
    // Null covers both a missing engine and an engine without a manager. The result is for use
    // within one call; keeping it would tie the adapter to an engine that a restart replaces.
    static CSpriteManager* Manager() {
        CPLAX* e = CurrentEngine();
        return e ? e->SpriteManager() : nullptr;
    }
    // Looks in the current set only, not the previous view's, and creates nothing. The pointer is
    // good until the record is deleted or replaced by a new one of the same number.
    static Sprite* Record(int n) {
        CSpriteManager* m = Manager();
        return m ? m->Current().Find(n) : nullptr;
    }
};

EngineOps g_ops;

}  // namespace

// The caller gets a pointer to a static object and must not delete it. It may keep the pointer,
// because the engine is looked up at call time.
ISpriteOps* EngineSpriteOps() { return &g_ops; }

}  // namespace dravel
