#pragma once
// The parts engine's headless rig: the real sprite engine over the sprite
// engine's fake main system (an 800 x 600 main surface), the CG manager over a
// temporary game folder with small QNT images, and the parts engine made and
// started for one test. Tests read the sprite records and the rendered main surface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "include/cgmanager.h"
#include "include/fenna_gui_engine.h"
#include "parts/engine.h"
#include "platform/pathmap.h"
#include "sprite/core/engine_fixture_test_support.h"
#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"

namespace parts_testing {

// Opaque, every pixel its own colour: blue = x * 8, green = y * 8, red = 200.
inline fixtures::Image Pattern(int w, int h) {
    fixtures::Image img;
    img.width = w, img.height = h, img.alpha = false;
    img.bgra.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.At(x, y);
            p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 8), p[2] = 200, p[3] = 255;
        }
    return img;
}

class PartsRig : public dravel::testing::EngineFixture {
protected:
    PartsRig() : EngineFixture(800, 600) {}
    // Whether the sprite engine's Init runs in SetUp (a test of use before Init says no).
    virtual bool InitSpriteEngine() { return true; }
    // CGs a test adds to the archive beside "pic" and "small".
    virtual std::vector<fixtures::ZfaRecord> MoreCGs() { return {}; }
    void SetUp() override {
        EngineFixture::SetUp();
        decodecg::CreateComponent();
        cgmanager::CreateComponent();
        std::vector<fixtures::ZfaRecord> cgs = {{"pic.qnt", 1, fixtures::WriteQNT(Pattern(20, 10))},
                                                {"small.qnt", 2, fixtures::WriteQNT(Pattern(5, 3))}};
        for (fixtures::ZfaRecord& r : MoreCGs()) cgs.push_back(std::move(r));
        const std::vector<uint8_t> zfa = fixtures::WriteZFA(cgs);
        game_.Put("codeCG.zfa", std::string(zfa.begin(), zfa.end()));
        const std::vector<uint8_t> thumb = fixtures::WriteQNT(Pattern(6, 4));
        game_.Put("save\\thumb.qnt", std::string(thumb.begin(), thumb.end()));
        cgSystem_.gameFolder = platform::ToProgramPath(game_.GameDir()) + "\\";
        main.gameFolder = cgSystem_.gameFolder;
        main.saveFolder = cgSystem_.gameFolder + "save\\";
        ASSERT_TRUE(cgmanager::GetManager()->Init(&cgSystem_, 16 << 20));
        if (InitSpriteEngine()) {
            ASSERT_TRUE(Init());
        }
        fenna::CreateComponent();
        ASSERT_TRUE(Parts().Init());
    }
    void TearDown() override {
        fenna::DestroyComponent();
        cgmanager::DestroyComponent();
        decodecg::DestroyComponent();
        EngineFixture::TearDown();
    }
    fenna::CFennaGUIEngine& Parts() { return *fenna::Engine(); }
    fenna::CPartsList& List() { return *Parts().PartsList(); }
    fenna::CParts& Part(int n) { return *List().GetParts(n); }
    // The sprite record behind a part's slot, null when it has none.
    dravel::Sprite* Record(int part, int slot) {
        fenna::ISprite* s = List().GetParts(part)->StateSprite(slot);
        const int n = s ? s->GetSpriteNumber() : -1;
        return n > 0 ? Manager().Current().Find(n) : nullptr;
    }
    // Renders the current sprites onto the black main surface.
    void Render() {
        for (int y = 0; y < main.surface.GetHeight(); ++y)
            std::memset(main.surface.GetPixelAddress(0, y), 0, size_t(main.surface.GetWidth()) * 4);
        Manager().Renderer()->RenderView(&main.surface, Manager().OffsetX(), Manager().OffsetY(), Manager().Current());
    }
    // Blue, green, red of the main surface at (x, y).
    std::vector<int> Pixel(int x, int y) {
        const uint8_t* p = main.surface.GetPixelAddress(x, y);
        return {p[0], p[1], p[2]};
    }

    TempGameFolder game_;
    FakeMainSystem cgSystem_;
    ResponderScope responder_;
};

}  // namespace parts_testing
