// Part texts and construction text commands over arbitrary bytes (script
// strings and save data reach both): pieces added, the top line deleted, laid
// out and drawn over a sprite engine stand-in that makes every sprite 10 x 16.
#include <cstdint>
#include <string>
#include <vector>

#include "include/istring.h"
#include "parts/construction_sprite.h"
#include "parts/sprite_seam.h"
#include "parts/text_sprite.h"

namespace {

class StubOps final : public dravel::ISpriteOps {
public:
    bool Ready() override { return true; }
    bool GetViewSize(int* w, int* h) override { return *w = 800, *h = 600, true; }
    int GetUnusedNumber(int n) override { return n; }
    bool SetCG(int, IString*) override { return false; }
    bool SetCGFromFile(int, IString*) override { return false; }
    bool SetCutCG(int, IString*, int, int, int, int) override { return false; }
    int GetCGFormat(IString*) override { return 0; }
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
    ISurface* GetSurface(int) override { return nullptr; }
    bool GetSize(int, int* w, int* h) override { return *w = 10, *h = 16, true; }
    bool GetPos(int, int*, int*) override { return false; }
    bool SetAlphaClipper(int, int) override { return true; }
    IInputDevice2* InputDevice() override { return nullptr; }
    IKeyState* KeyState() override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static StubOps ops;
    fenna::SetSpriteOps(&ops);
    fenna::EngineFields engine;
    fenna::Camera camera = fenna::Camera::Default(800, 600);
    // Pieces are cut at 0xFF 0xFF; the first byte picks the spacings.
    const std::string all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces(1);
    for (size_t i = 1; i < all.size(); ++i) {
        if (i + 1 < all.size() && all[i] == '\xFF' && all[i + 1] == '\xFF') {
            pieces.emplace_back();
            ++i;
            continue;
        }
        pieces.back() += all[i];
    }
    const int space = size ? int(int8_t(data[0])) : 0;
    {
        auto* t = new fenna::CTextSprite(&engine);
        t->SetCharSpace(space);
        t->SetLineSpace(-space);
        for (const std::string& p : pieces) t->AddText(p);
        t->SetTransform(10, 20, 1 + (size % 9), 1, 1, 0, 0, 0);
        const size_t records = t->Records().size();
        t->DeleteTopLine();
        t->SetTransform(10, 20, 5, 1, 1, 0, 0, 0);
        std::vector<int> numbers;
        t->GetSpriteNumbers(numbers);
        size_t glyphs = 0;
        for (fenna::TextLine* l : t->Lines()) glyphs += l->Glyphs().size();
        if (numbers.size() != glyphs || t->Records().size() > records) __builtin_trap();
        t->Release();
    }
    {
        auto* c = new fenna::CConstructionSprite(&engine, &camera);
        c->AddCreate(64, 32);
        fenna::TextStyle style;
        style.size = space;
        for (const std::string& p : pieces) c->AddDrawText(space, -space, p, style, space, space);
        (void)c->Build();
        c->Release();
    }
    fenna::SetSpriteOps(nullptr);
    return 0;
}
