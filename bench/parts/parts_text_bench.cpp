// A part's text of 2,000 characters (50 rows of 40) against the sprite
// engine's own text sprites making the same characters, in one run over the
// real sprite engine on a fake main system with a small FNA font:
//   set:     SetText of the whole text, against deleting and making the same
//            2,000 text sprites with SP_SetTextSprite;
//   refresh: the parts engine's idle Update each frame, against the same
//            sprite-engine calls (place and seven setters per character) made directly.
// Both sides are timed alternately; medians in microseconds.
//     parts_text_bench [seconds per case, default 1]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/interface_map.h"
#include "bench/support/timing.h"
#include "include/fenna_gui_engine.h"
#include "include/sprite_engine.h"
#include "parts/engine.h"
#include "parts/string_wrapper.h"
#include "parts/text_sprite.h"
#include "sprite/core/engine_test_support.h"
#include "sprite/core/plax.h"
#include "sprite/text/glyph_cache.h"
#include "sprite/text/text_library.h"
#include "tests/fixtures/fna_writer.h"
#include "tests/support/temp_game.h"

namespace {

std::vector<uint8_t> Font() {
    fixtures::FnaFileSpec spec;
    fixtures::FnaSizeSpec s{64, 8, 159, {}};
    std::vector<std::string> pic(64, std::string(40, '.'));
    // The pattern is inset by 8 rows and 4 columns. Pixels whose x + y divides by 3 stay empty, so
    // the glyph has many edges instead of being one solid block.
    for (int y = 8; y < 56; ++y)
        for (int x = 4; x < 36; ++x)
            if ((x + y) % 3) pic[size_t(y)][size_t(x)] = '#';
    const std::vector<uint8_t> rows = fixtures::FnaRows(pic, 40, 64);
    // Covers the 94 printable ASCII characters after the space, all with the same picture. '!'
    // (0x21) gets glyph code 1 and '~' (0x7E) gets 94.
    for (int code = 0x21; code <= 0x7E; ++code) s.glyphs.push_back({code - 0x20, 40, rows});
    spec.fonts.push_back({{s}});
    return fixtures::WriteFna(spec);
}

struct Call {
    int n, x, y;
};

// One pass over all characters per setter, eight passes in all, so 2,000 characters make 16,000
// calls. The colours are neutral: nothing added, multiplied by 255. Each number must belong to a
// living sprite, as the last pass uses the result of Find unchecked.
__attribute__((noinline)) void Direct(dravel::CPLAX& e, const std::vector<Call>& calls) {
    for (const Call& c : calls) e.SP_SetPos(c.n, c.x, c.y);
    for (const Call& c : calls) e.SP_SetZ(c.n, 1);
    for (const Call& c : calls) e.SP_Show(c.n, true);
    for (const Call& c : calls) e.SP_SetBlendRate(c.n, 255);
    for (const Call& c : calls) e.SP_SetDrawMethod(c.n, 0);
    for (const Call& c : calls) dravel::SP_SetAddColor(c.n, 0, 0, 0, 0);
    for (const Call& c : calls) dravel::SP_SetMultipleColor(c.n, 255, 255, 255);
    for (const Call& c : calls) e.SpriteManager()->Current().Find(c.n)->alphaClipper = -1;
}

__attribute__((noinline)) void DirectMake(dravel::CPLAX& e, const std::string& text, int first) {
    // The text style is set once, ahead of the loop, and applies to every sprite made after it.
    dravel::SP_SetTextSpriteType(256);
    dravel::SP_SetTextSpriteSize(16);
    dravel::SP_SetTextSpriteColor(255, 255, 255);
    dravel::SP_SetTextSpriteBoldWeight(0.0f);
    dravel::SP_SetTextSpriteEdgeWeight(0.0f);
    dravel::SP_SetTextSpriteEdgeColor(0, 0, 0);
    int n = first;
    for (char ch : text) {
        // A line break takes no sprite number, so the 2,000 characters fill first to first + 1999
        // without a gap.
        if (ch == '\n') continue;
        // Repeated rounds reuse the same numbers, so the sprite of the previous round is removed
        // before the new one is made.
        e.SP_Delete(n);
        // The view covers one byte, which is a whole character because the text is plain ASCII.
        fenna::CStringWrapper s(std::string_view(&ch, 1));
        dravel::SP_SetTextSprite(n++, &s);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    setenv("MOORVALE_PLATFORM", "headless", 0);

    TempGameFolder game;
    const std::vector<uint8_t> font = Font();
    game.Put("benchFont.fnl", std::string(font.begin(), font.end()));
    dravel::testing::FakeEngineSystem main(800, 600);
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    drawpluginmanager::CreateComponent();
    dravel::CreateComponent();
    base::CreateInterfaceMap();
    *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&main);
    if (!dravel::CurrentEngine()->Init(&main)) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    dravel::CPLAX& e = *dravel::CurrentEngine();
    // The name must match the file put into the game folder above.
    e.SpriteManager()->TextCache().Renderer().SetFontPath("benchFont.fnl");

    std::string text;
    for (int row = 0; row < 50; ++row) {
        // Cycles through '!' to '~', the characters the font has. Index 94, in row 2 at column 14,
        // starts again at '!'.
        for (int i = 0; i < 40; ++i) text += char('!' + (row * 40 + i) % 94);
        // No break after the last row, so the text is 2,000 characters and 49 breaks.
        if (row != 49) text += '\n';
    }

    fenna::CreateComponent();
    fenna::CFennaGUIEngine& parts = *fenna::Engine();
    parts.Init();
    fenna::CParts& part = *parts.PartsList()->GetParts(1);
    part.x = 20, part.y = 10;
    // The cast relies on the requested kind giving a CTextSprite; nothing checks it at run time.
    auto* t = static_cast<fenna::CTextSprite*>(part.GetSprite(1, fenna::kKindText));
    fenna::TextStyle style;
    // The same font type that DirectMake sets, so both sides draw from the same font.
    style.fontType = 256;
    t->SetStyle(style);
    t->SetCharSpace(1);
    t->SetLineSpace(2);
    // Warm the glyph cache for both sides.
    t->SetText(text);
    // Also creates sprites 20000 to 21999, which Direct needs to find later.
    DirectMake(e, text, 20000);
    // Places the part's sprites, so that the positions copied below are the final ones.
    parts.Update(16, false);

    std::vector<Call> calls;
    std::vector<int> numbers;
    t->GetSpriteNumbers(numbers);
    for (int n : numbers) {
        dravel::Sprite* s = e.SpriteManager()->Current().Find(n);
        // The shift must land on the sprites made by DirectMake. This holds while the part's own
        // numbers run from 8000 without a gap: 8000 + 12000 = 20000.
        calls.push_back({n + 12000, s->x, s->y});  // the reference's own sprites
    }

    std::printf("%-10s %12s %12s %8s\n", "case", "parts us", "direct us", "ratio");
    {
        // Both sides rebuild the full text in each turn, the reference under its own numbers, so
        // neither removes the other's sprites.
        const auto [a, b] = bench::AlternatingMediansUs(
            seconds, [&] { t->SetText(text); }, [&] { DirectMake(e, text, 20000); });
        std::printf("%-10s %12.1f %12.1f %8.2f\n", "set", a, b, a / b);
    }
    {
        // An untimed pass after the last SetText, so that the refresh case measures idle updates
        // only.
        parts.Update(16, false);
        const auto [a, b] = bench::AlternatingMediansUs(
            seconds, [&] { parts.Update(16, false); }, [&] { Direct(e, calls); });
        std::printf("%-10s %12.1f %12.1f %8.2f\n", "refresh", a, b, a / b);
    }

    // The parts engine goes first, while the sprite engine that holds its sprites is still there.
    fenna::DestroyComponent();
    dravel::DestroyComponent();
    drawpluginmanager::DestroyComponent();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
    base::DestroyInterfaceMap();
    return 0;
}
