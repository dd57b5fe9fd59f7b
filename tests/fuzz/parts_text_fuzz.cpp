// Part texts and construction text commands over arbitrary bytes (script
// strings and save data reach both): pieces added, the top line deleted, laid
// out and drawn over a sprite engine stand-in that makes every sprite 10 x 16.
#include <cstdint>
#include <string>
#include <vector>

#include "parts/construction_sprite.h"
#include "parts/sprite_seam.h"
#include "parts/text_sprite.h"
#include "tests/fuzz/parts_stub_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static parts_fuzz::StubOps ops;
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
