// A scene with every draw method, weights, colours, a clipper and a transformed
// sprite, drawn by the software renderer into the view and compared with its
// golden, tests/fixtures/sprite/scene.png. The golden guards against change;
// the per-pixel models of the blits and rasterizers are what check the bytes.
// MOORVALE_UPDATE_GOLDENS=1 writes the golden anew.
#include <cstdlib>
#include <string>

#include "platform/window/headless.h"
#include "tests/sprite_engine/sprite_engine_test_support.h"

namespace {

class SpriteScene : public SpriteEngineFixture {
protected:
    SpriteScene() : SpriteEngineFixture(160, 120) {}
};

// A sprite of w x h whose pixels come from a formula of (x, y).
template <class F>
void Paint(dravel::CPLAX& e, int n, int w, int h, bool alpha, F f) {
    if (alpha)
        e.SP_Create(n, w, h, 0, 0, 0, 255);
    else
        e.SP_CreatePixelOnly(n, w, h);
    ISurface* s = e.NumberToSurface()->Change(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = f(x, y);
            uint8_t* p = s->GetPixelAddress(x, y);
            p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
        }
}

TEST_F(SpriteScene, EveryDrawMethodMatchesTheGolden) {
    ASSERT_TRUE(Engine().Init(&main));
    dravel::CPLAX& e = Engine();
    dravel::CSpriteManager& m = *e.SpriteManager();
    // Background: a gradient under everything.
    Paint(e, 1, 160, 120, false, [](int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y * 2) << 8 | 96; });
    e.SP_SetZ(1, 0);
    // The four methods, each with a round alpha map.
    const uint32_t colours[4] = {0xFF3060C0, 0xFF806020, 0xFF40E0A0, 0xFFA02090};
    for (int i = 0; i < 4; ++i) {
        const uint32_t c = colours[i];
        Paint(e, 2 + i, 36, 36, true, [c](int x, int y) {
            const int dx = x - 18, dy = y - 18, d = dx * dx + dy * dy;
            const uint32_t a = d >= 324 ? 0 : uint32_t(255 - d * 255 / 324);
            return a << 24 | ((c + uint32_t(x * 4)) & 0xFFFFFF);
        });
        e.SP_SetPos(2 + i, 2 + i * 39, 2);
        e.SP_SetZ(2 + i, 1);
        e.SP_SetDrawMethod(2 + i, i);
    }
    // A blend rate, a colour modulation, an add at a rate.
    Paint(e, 6, 30, 30, false, [](int x, int) { return 0xFFF0F0F0u - uint32_t(x * 0x040404); });
    e.SP_SetPos(6, 4, 44);
    e.SP_SetBlendRate(6, 128);
    Paint(e, 7, 30, 30, true, [](int x, int y) { return uint32_t(x * 8) << 24 | 0xC0C0C0u | uint32_t(y * 2); });
    e.SP_SetPos(7, 40, 44);
    dravel::Sprite* s7 = m.Current().Find(7);
    s7->multiply = {255, 128, 64, 255};
    s7->add = {0, 0, 40, 0};
    Paint(e, 8, 30, 30, false, [](int, int y) { return 0xFF204060u + uint32_t(y * 3); });
    e.SP_SetPos(8, 76, 44);
    e.SP_SetDrawMethod(8, 1);
    e.SP_SetBlendRate(8, 200);
    // Clipped by a hidden sprite whose alpha falls from left to right, under the view offset.
    Paint(e, 9, 40, 30, false, [](int x, int y) { return 0xFFFFFFFFu - uint32_t((x + y) % 7) * 0x101010; });
    e.SP_SetPos(9, 112, 44);
    Paint(e, 10, 30, 24, true, [](int x, int) { return uint32_t(255 - x * 8) << 24; });
    e.SP_SetPos(10, 118, 48);
    e.SP_Show(10, false);
    m.Current().Find(9)->alphaClipper = 10;
    // A transformed sprite: a turned, bilinear quad.
    Paint(e, 11, 32, 32, true, [](int x, int y) {
        return ((x / 8 + y / 8) % 2 ? 0xFFFFD000u : 0xC00030FFu) - uint32_t(y) * 0x010000u;
    });
    dravel::Sprite* s11 = m.Current().Find(11);
    s11->transformMode = 1;
    const float v[24] = {30, 80, 0, 1, 0, 0, 70, 84, 0, 1, 32, 0, 26, 116, 0, 1, 0, 32, 66, 119, 0, 1, 32, 32};
    m.SetTransformPos(11, v);
    e.SP_SetZ(11, 2);
    // A sprite at draw method 2 with a surface area.
    Paint(e, 12, 60, 40, false, [](int x, int y) { return 0xFF000000u | uint32_t(x * 4) << 8 | uint32_t(y * 6); });
    e.SP_SetPos(12, 90, 82);
    e.SP_SetDrawMethod(12, 2);
    m.SetSurfaceArea(12, 10, 5, 40, 30);

    m.SetViewOffset(3, 0);
    m.Renderer()->RenderView(&main.surface, m.OffsetX(), m.OffsetY(), m.Current());

    ExpectMatchesGolden(main.surface.GetPixelAddress(0, 0), main.surface.GetPitch(), 160, 120, "sprite/scene.png",
                        "sprite_scene.png");
}

}  // namespace
