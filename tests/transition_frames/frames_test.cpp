// Frames of every software effect family at rates 0.25, 0.5 and 0.75 between
// two CGs loaded through the CG manager. Each transition is driven the way
// the sprite engine's software renderer drives it: the leaving scene drawn
// into the after picture and the coming one into the before picture, then
// Update on the main surface, whose frame is written as a PNG and compared
// with tests/fixtures/transitions/. With MOORVALE_WRITE_TRANSITION_GOLDENS set
// to a folder the frames are written there instead (to make the goldens).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "include/cgimage.h"
#include "include/cgmanager.h"
#include "include/graph.h"
#include "include/surface.h"
#include "include/view_transition.h"
#include "platform/pathmap.h"
#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"
#include "transitions/random.h"

namespace {

constexpr int kW = 160, kH = 120;

// The leaving scene: a warm gradient, a grid and a bright block at the top
// left, so that mirrors, turns and shifts show.
fixtures::Image OldScene() {
    fixtures::Image img;
    img.width = kW, img.height = kH, img.alpha = false;
    img.bgra.resize(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = img.At(x, y);
            const bool grid = x % 20 == 0 || y % 20 == 0;
            const bool mark = x >= 8 && x < 40 && y >= 8 && y < 30;
            p[0] = uint8_t(grid ? 30 : 40 + y / 2);
            p[1] = uint8_t(grid ? 30 : 60 + x / 2);
            p[2] = uint8_t(grid ? 30 : 200 - y / 3);
            if (mark) p[0] = 250, p[1] = 250, p[2] = 250;
            p[3] = 255;
        }
    return img;
}

// The coming scene: cool rings around a point right of the centre and a
// diagonal stripe.
fixtures::Image NewScene() {
    fixtures::Image img;
    img.width = kW, img.height = kH, img.alpha = false;
    img.bgra.resize(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = img.At(x, y);
            const int dx = x - 100, dy = y - 50;
            const int ring = (dx * dx + dy * dy) / 120 % 2;
            const bool stripe = (x + y) % 40 < 6;
            p[0] = uint8_t(stripe ? 20 : ring ? 230 : 150);
            p[1] = uint8_t(stripe ? 220 : ring ? 160 : 90 + x / 4);
            p[2] = uint8_t(stripe ? 240 : ring ? 40 : 20 + y / 2);
            p[3] = 255;
        }
    return img;
}

std::string FixtureDir() {
    const char* src = std::getenv("MOORVALE_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/fixtures/transitions/";
}

bool WritePng(const std::string& path, ISurface* s) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(s->GetWidth());
    img.height = uint32_t(s->GetHeight());
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> px;
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x) {
            const uint8_t* p = s->GetPixelAddress(x, y);
            px.insert(px.end(), {p[0], p[1], p[2], 255});
        }
    return png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_BGRA;
    w = int(img.width), h = int(img.height);
    out.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out.data(), 0, nullptr) != 0;
}

// One type of each effect family and setting.
const int kTypes[] = {53, 6, 12, 13, 45, 46, 48, 24, 7, 8, 9, 43, 44, 36,
                      20, 21, 22, 23, 25, 26, 28, 29, 14, 15, 16, 17,
                      47, 49, 34, 40, 41, 50, 51, 35, 37, 31, 39, 54, 55, 56, 57, 58, 59, 60};
const float kRates[] = {0.25f, 0.5f, 0.75f};

class TransitionFrames : public ::testing::Test {
protected:
    void SetUp() override {
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        graph::GetInterface(IID_Graph3)->Init();
        decodecg::CreateComponent();
        cgmanager::CreateComponent();
        const std::vector<uint8_t> zfa = fixtures::WriteZFA({{"old.qnt", 1, fixtures::WriteQNT(OldScene())},
                                                             {"new.qnt", 2, fixtures::WriteQNT(NewScene())}});
        game_.Put("codeCG.zfa", std::string(zfa.begin(), zfa.end()));
        system_.gameFolder = platform::ToProgramPath(game_.GameDir()) + "\\";
    }
    void TearDown() override {
        cgmanager::DestroyComponent();
        decodecg::DestroyComponent();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
    }

    TempGameFolder game_;
    FakeMainSystem system_;
    ResponderScope responder_;
};

TEST_F(TransitionFrames, EveryFamilyMatchesItsGoldens) {
    ICGManager* cg = cgmanager::GetManager();
    ASSERT_TRUE(cg->Init(&system_, 16 << 20));
    ISurface* old = cg->LoadSurface("old");
    ISurface* coming = cg->LoadSurface("new");
    ASSERT_NE(old, nullptr);
    ASSERT_NE(coming, nullptr);
    IGraph3* g = graph::GetInterface(IID_Graph3);
    ISurface* screen = surfacefactory::GetInterface(IID_SurfaceFactoryShared)->CreatePixelOnly(kW, kH, 32);
    auto* t = static_cast<IViewTransition*>(viewtrans::CreateInterface(IID_ViewTransition));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->Create(kW, kH));

    const char* writeTo = std::getenv("MOORVALE_WRITE_TRANSITION_GOLDENS");
    const std::string out = writeTo ? std::string(writeTo) + "/" : game_.Root() + "/";
    int compared = 0;
    for (int type : kTypes) {
        viewtrans::ResetRandom();
        g->Copy(screen, 0, 0, old, 0, 0, kW, kH);  // the screen shows the leaving scene
        ASSERT_TRUE(t->Begin(type)) << type;
        for (float rate : kRates) {
            g->Copy(t->GetAfterSurface(), 0, 0, old, 0, 0, kW, kH);
            g->Copy(t->GetBeforeSurface(), 0, 0, coming, 0, 0, kW, kH);
            ASSERT_TRUE(t->Update(screen, rate));
            char name[64];
            std::snprintf(name, sizeof name, "type%02d_%03d.png", type, int(rate * 100));
            ASSERT_TRUE(WritePng(out + name, screen)) << name;
            if (writeTo) continue;
            int w1, h1, w2, h2;
            std::vector<uint8_t> frame, golden;
            ASSERT_TRUE(ReadPng(out + name, w1, h1, frame)) << name;
            ASSERT_TRUE(ReadPng(FixtureDir() + name, w2, h2, golden)) << "missing golden " << name;
            ASSERT_EQ(w1, w2);
            ASSERT_EQ(h1, h2);
            EXPECT_TRUE(frame == golden) << "frame differs from its golden: " << name;
            ++compared;
        }
        ASSERT_TRUE(t->End());
    }
    if (!writeTo) {
        EXPECT_EQ(compared, int(std::size(kTypes) * std::size(kRates)));
    }
    t->Release();
    screen->Release();
    coming->Release();
    old->Release();
}

}  // namespace
