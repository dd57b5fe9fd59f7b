// The sprite viewer's parts over a fake engine: the sort against the
// ordering it replaces, the snapshot, row texts, composition, the surface
// load's depth check, the status figures and the page preview's conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "debugger/sprite/dpsprite.h"
#include "debugger/sprite/engine_reads.h"
#include "platform/menu/menu.h"
#include "platform/window/headless.h"
#include "tests/support/headless_pump.h"
#include "tests/support/temp_game.h"

namespace {

// A plain surface of given depth over its own bytes.
class FakeSurface final : public ISurface {
public:
    FakeSurface(int w, int h, int bpp) : w_(w), h_(h), bpp_(bpp), pitch_(w * bpp / 8 + 4), bytes_(size_t(pitch_) * h) {}
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    uint8_t* GetPixelAddress(int x, int y) override { return bytes_.data() + size_t(y) * pitch_ + size_t(x) * (bpp_ / 8); }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return bpp_; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAMap() override { return false; }

private:
    int w_, h_, bpp_, pitch_;
    std::vector<uint8_t> bytes_;
};

struct Fake {
    std::map<int, dravel::SpriteDebugRecord> sprites;
    std::vector<int> numbers;
    std::vector<int> combined;
    int viewMode = 0;
    bool d3d = false;
    std::vector<std::pair<int, int>> pages;
    std::vector<ISurface*> previews;
};
Fake g_fake;

const dpsprite::EngineReads kFake{
    [](int** n, int* c) {
        g_fake.numbers.clear();
        for (auto& [k, v] : g_fake.sprites) g_fake.numbers.push_back(k);
        *c = int(g_fake.numbers.size());
        *n = g_fake.numbers.empty() ? nullptr : g_fake.numbers.data();
        return true;
    },
    [] { return true; },
    [] { return int32_t(g_fake.viewMode); },
    [] { return g_fake.d3d; },
    [](int32_t n, dravel::SpriteDebugRecord* out) {
        auto it = g_fake.sprites.find(n);
        if (it == g_fake.sprites.end()) return false;
        *out = it->second;
        return true;
    },
    [](int32_t n) { return std::find(g_fake.combined.begin(), g_fake.combined.end(), n) != g_fake.combined.end(); },
    [] { return g_fake.d3d ? int32_t(g_fake.pages.size()) : 0; },
    [](int32_t i) { return i >= 0 && size_t(i) < g_fake.previews.size() ? g_fake.previews[size_t(i)] : nullptr; },
    [](int32_t i, int32_t* w, int32_t* h) {
        if (i < 0 || size_t(i) >= g_fake.pages.size()) return false;
        *w = g_fake.pages[size_t(i)].first, *h = g_fake.pages[size_t(i)].second;
        return true;
    },
};

class SpriteViewerParts : public ::testing::Test {
protected:
    void SetUp() override {
        g_fake = Fake{};
        dpsprite::SetEngineReads(&kFake);
    }
    void TearDown() override { dpsprite::SetEngineReads(nullptr); }
    static void Add(int n, int x, int y, int z, int w, int h, int rate = 255, int method = 0, int show = 1) {
        dravel::SpriteDebugRecord r;
        r.x = x, r.y = y, r.z = z, r.width = w, r.height = h, r.blendRate = rate, r.drawMethod = method;
        r.show = uint8_t(show);
        g_fake.sprites[n] = r;
    }
};

// The ordering the list was first written with: pairs bubble-sorted by key,
// neighbours exchanged only when strictly out of order.
std::vector<dpsprite::SpriteRow> BubbleOrder(std::vector<dpsprite::SpriteRow> rows, uint32_t type) {
    const bool desc = type & dpsprite::kSortDescending;
    const uint32_t c = type & ~dpsprite::kSortDescending;
    if (c == 1) {
        if (desc) std::reverse(rows.begin(), rows.end());
        return rows;
    }
    auto key = [c](const dpsprite::SpriteRow& r) {
        return c == 2 ? r.x : c == 4 ? r.y : c == 8 ? r.width : c == 16 ? r.height : c == 32 ? r.rate : r.z;
    };
    const size_t n = rows.size();
    for (size_t p = 0; p < n; ++p)
        for (size_t i = 0; i + 1 < n - p; ++i)
            if (desc ? key(rows[i + 1]) > key(rows[i]) : key(rows[i + 1]) < key(rows[i])) std::swap(rows[i], rows[i + 1]);
    return rows;
}

TEST_F(SpriteViewerParts, StableSortMatchesTheBubbleSortOnEveryKey) {
    std::mt19937 rng(7);
    std::vector<dpsprite::SpriteRow> rows;
    for (int n = 0; n < 200; ++n) {
        dpsprite::SpriteRow r;
        r.number = n;
        r.x = int(rng() % 9) - 4, r.y = int(rng() % 5), r.width = int(rng() % 4), r.height = int(rng() % 3);
        r.rate = int(rng() % 256), r.z = int(rng() % 3) - 1;
        rows.push_back(r);
    }
    for (uint32_t c = 0; c < 7; ++c)
        for (uint32_t d : {0u, dpsprite::kSortDescending}) {
            std::vector<dpsprite::SpriteRow> mine = rows;
            dpsprite::OrderRows(mine, (1u << c) | d);
            const std::vector<dpsprite::SpriteRow> want = BubbleOrder(rows, (1u << c) | d);
            ASSERT_EQ(mine.size(), want.size());
            for (size_t i = 0; i < mine.size(); ++i) ASSERT_EQ(mine[i].number, want[i].number) << c << " " << d << " " << i;
        }
    // The two header columns without an order, and nonsense: listed as they are, none blank.
    for (uint32_t t : {128u, 256u, 0u, 3u, 128u | dpsprite::kSortDescending}) {
        std::vector<dpsprite::SpriteRow> mine = rows;
        dpsprite::OrderRows(mine, t);
        for (size_t i = 0; i < mine.size(); ++i) ASSERT_EQ(mine[i].number, int(i)) << t;
    }
}

TEST_F(SpriteViewerParts, SnapshotHidesCountsAndPutsPagesOnTop) {
    // No sprites: nothing listed, not even pages.
    g_fake.d3d = true;
    g_fake.pages = {{256, 128}};
    dpsprite::SpriteRowList list;
    dpsprite::TakeSnapshot(list, 1, false);
    EXPECT_TRUE(list.rows.empty());
    Add(3, 1, 2, 7, 10, 10);
    Add(4, 0, 0, 7, 10, 10, 255, 0, 0);
    Add(6, 0, 0, 2, 10, 10);
    g_fake.combined = {6};
    dpsprite::TakeSnapshot(list, 64, false);  // z ascending
    ASSERT_EQ(list.rows.size(), 4u);
    EXPECT_EQ(list.rows[0].number, -1);
    EXPECT_EQ(list.rows[0].width, 256);
    EXPECT_EQ(list.rows[1].number, 6);
    EXPECT_TRUE(list.rows[1].combined);
    EXPECT_EQ(list.rows[2].number, 3);
    EXPECT_EQ(list.rows[3].number, 4);
    EXPECT_EQ(list.shownCount, 2);
    dpsprite::TakeSnapshot(list, 64, true);
    EXPECT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.hiddenCount, 1);
    EXPECT_EQ(list.shownCount, 2);
}

TEST_F(SpriteViewerParts, RowTextsAndHeaderClicks) {
    dpsprite::SpriteRow r{12, -3, 40, 300, 200, 128, 5, 0, 3, true};
    EXPECT_EQ(dpsprite::FormatRow(r), "   12 (   -3,   40) [  300x  200] 128     5 ｽｸﾘｰﾝ   ○0");
    r.method = 9;  // an unknown method has no text
    EXPECT_EQ(dpsprite::FormatRow(r), "   12 (   -3,   40) [  300x  200] 128     5         ○0");
    // Wide values widen the text, never overflow it.
    dpsprite::SpriteRow big{-2147483647, -2147483647, -2147483647, -2147483647, -2147483647, -2147483647, -2147483647,
                            -2147483647, 0, false};
    EXPECT_LT(dpsprite::FormatRow(big).size(), 128u);
    uint32_t t = 1;
    t = dpsprite::NextSortType(t, 3);
    EXPECT_EQ(t, 8u);
    t = dpsprite::NextSortType(t, 3);
    EXPECT_EQ(t, 8u | dpsprite::kSortDescending);
    t = dpsprite::NextSortType(t, 3);
    EXPECT_EQ(t, 8u);
    EXPECT_EQ(dpsprite::NextSortType(t, 6), 64u);
}

TEST_F(SpriteViewerParts, ComposeZoomAndDepths) {
    dpsprite::BitmapImage img;
    ASSERT_TRUE(img.Create(3, 1));
    img.SetSource(0, 0, 10, 20, 30, 0);
    img.SetSource(1, 0, 10, 20, 30, 255);
    img.SetSource(2, 0, 200, 100, 0, 128);
    img.ComposeAll(90, 80, 70);
    auto px = [&](int x) { const uint8_t* p = img.PixelAt(x, 0); return std::vector<int>{p[0], p[1], p[2], p[3]}; };
    EXPECT_EQ(px(0), (std::vector<int>{90, 80, 70, 0}));     // alpha 0: the background exactly
    EXPECT_EQ(px(1), (std::vector<int>{10, 20, 30, 255}));   // alpha 255: the source exactly
    EXPECT_EQ(px(2), (std::vector<int>{90 + 128 * 110 / 255, 80 + 128 * 20 / 255, 70 - 128 * 70 / 255, 128}));
    img.ShowAlpha();
    EXPECT_EQ(px(2), (std::vector<int>{128, 128, 128, 255}));
    uint8_t b = 0, g = 0, r = 0;
    EXPECT_FALSE(img.GetColour(3, 0, &b, &g, &r));
    EXPECT_FALSE(img.Create(0, 4));

    FakeSurface s24(4, 2, 24), s32(4, 2, 32), s16(4, 2, 16), s8(4, 2, 8);
    s24.GetPixelAddress(1, 1)[2] = 99;
    EXPECT_TRUE(img.Load(&s24, 0));
    ASSERT_TRUE(img.GetColour(1, 1, &b, &g, &r));
    EXPECT_EQ(r, 99);
    uint8_t a = 0;
    ASSERT_TRUE(img.GetAlpha(1, 1, &a));
    EXPECT_EQ(a, 255);
    EXPECT_TRUE(img.Load(&s32, 0));
    // Other depths are not read at all: the image stays empty.
    EXPECT_FALSE(img.Load(&s16, 0));
    EXPECT_TRUE(img.Empty());
    EXPECT_FALSE(img.Load(&s8, 0));
    EXPECT_FALSE(img.Load(nullptr, 0));

    dpsprite::ViewWindow view(nullptr);
    std::vector<uint32_t> steps;
    for (int k = 0; k < 5; ++k) view.ZoomIn(), steps.push_back(view.zoom);
    EXPECT_EQ(steps, (std::vector<uint32_t>{2, 4, 8, 16, 16}));
    for (int k = 0; k < 6; ++k) view.ZoomOut();
    EXPECT_EQ(view.zoom, 1u);
}

TEST_F(SpriteViewerParts, StatusFigures) {
    EXPECT_EQ(dpsprite::RoundUpToPowerOfTwo(300), 512u);
    EXPECT_EQ(dpsprite::RoundUpToPowerOfTwo(512), 512u);
    EXPECT_EQ(dpsprite::RoundUpToPowerOfTwo(1), 1u);
    EXPECT_EQ(dpsprite::RoundUpToPowerOfTwo(0), 0u);
    Add(1, 0, 0, 0, 300, 200);
    Add(2, 0, 0, 0, 16, 16, 255, 0, 0);  // hidden: no texture of its own is counted
    dpsprite::SpriteRowList list;
    dpsprite::TakeSnapshot(list, 1, false);
    // Software mode: no DX figures.
    EXPECT_EQ(dpsprite::StatusText(list),
              " 表示数/総数 = 1 / 2 SurfaceMem：235.375 KB DXPartsMem + DXCombineMem = DXMem：0 + 0 = 0 KB");
    // Direct3D: the 300 x 200 sprite takes a 512 x 256 texture (512 KB); a page of 300 x 100 one of 512 x 128.
    g_fake.viewMode = 1;
    g_fake.d3d = true;
    g_fake.pages = {{300, 100}};
    dpsprite::TakeSnapshot(list, 1, false);
    EXPECT_EQ(dpsprite::StatusText(list),
              " 表示数/総数 = 1 / 3 SurfaceMem：352.562 KB DXPartsMem + DXCombineMem = DXMem：512 + 256 = 768 KB");
    g_fake.combined = {1};
    dpsprite::TakeSnapshot(list, 1, false);
    EXPECT_NE(dpsprite::StatusText(list).find("DXMem：0 + 256 = 256 KB"), std::string::npos);
}

// A texture page's preview is converted once, and again only when the page
// makes a new one; a sprite is converted when the hovered number changes.
TEST_F(SpriteViewerParts, PagePreviewIsConvertedOnlyWhenItChanges) {
    FakeSurface page(8, 8, 32), page2(8, 8, 32), sprite(2, 2, 32);
    g_fake.d3d = true;
    g_fake.pages = {{8, 8}};
    g_fake.previews = {&page};
    Add(0, 0, 0, 0, 2, 2);
    g_fake.sprites[0].surface = &sprite;
    dpsprite::SampleWindow sample(nullptr);
    for (int tick = 0; tick < 5; ++tick) sample.Select(-1);
    EXPECT_EQ(sample.conversions, 1u);
    g_fake.previews = {&page2};
    sample.Select(-1);
    EXPECT_EQ(sample.conversions, 2u);
    sample.Select(0);
    sample.Select(0);
    EXPECT_EQ(sample.conversions, 3u);
    EXPECT_EQ(sample.image.Width(), 2);
    sample.Select(42);  // no such sprite: the picture stays
    EXPECT_EQ(sample.image.Width(), 2);
    EXPECT_EQ(sample.current, 42);
}

namespace hl = platform::win::headless;
namespace pw = platform::win;

void Pump(int ms) { testpump::PumpFor(ms, 10); }

// Open on an open window makes a new one at the same place; the settings
// written at each close (placement from the restored rectangle, pane sizes,
// colours, hide, sort, plane buttons) come back at the next open.
TEST_F(SpriteViewerParts, OpenAgainAndTheSettingsComeBack) {
    hl::Reset();
    TempGameFolder game;
    Add(1, 0, 0, 0, 8, 8);
    Add(2, 0, 0, 0, 8, 8, 255, 0, 0);
    ASSERT_TRUE(dpsprite::CreatePlugin(nullptr));
    dpsprite::DPSprite& p = *dpsprite::Current();
    EXPECT_STREQ(p.GetMenuName(), "ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝ(&S)");
    ASSERT_TRUE(p.Open());
    Pump(100);
    pw::WindowPlacement wp;
    ASSERT_TRUE(pw::GetWindowPlacement(p.mainWindow->hwnd, &wp));
    EXPECT_EQ(wp.normal, (pw::Rect{100, 100, 700, 500}));
    EXPECT_EQ(pw::GetWindowText(p.mainWindow->hwnd), "ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝﾃﾞﾊﾞｯｶﾞ");
    // Change what is kept: place, hide, the sort, a plane button, a pane width.
    pw::MoveWindow(p.mainWindow->hwnd, 120, 90, 640, 420, true);
    pw::SendMessage(p.mainWindow->hwnd, pw::WM_COMMAND, dpsprite::kCommandHide, 0);
    p.mainWindow->sub->list->sortType = 64 | dpsprite::kSortDescending;
    p.mainWindow->sub->list->header.pressed = 6;
    pw::SendMessage(p.mainWindow->view->toolBar, pw::TB_CHECKBUTTON, dpsprite::kCommandAlpha, 0);
    Pump(100);
    EXPECT_EQ(p.mainWindow->rows.rows.size(), 1u);
    const int subWidth = spritekit::PlaceOf(p.mainWindow->sub->hwnd).Width();
    pw::ShowWindow(p.mainWindow->hwnd, pw::SW_MINIMIZE);
    ASSERT_TRUE(p.Open());  // closes the old window, which saves, and opens anew
    Pump(100);
    dpsprite::MainWindow& m = *p.mainWindow;
    ASSERT_TRUE(pw::GetWindowPlacement(m.hwnd, &wp));
    EXPECT_EQ(wp.normal, (pw::Rect{120, 90, 760, 510}));
    EXPECT_EQ(m.hideFlag, 8);
    EXPECT_TRUE(platform::menu::IsMenuItemChecked(platform::menu::GetMenu(m.hwnd), dpsprite::kCommandHide,
                                                  platform::menu::MF_BYCOMMAND));
    EXPECT_EQ(m.sub->list->sortType, 64u | dpsprite::kSortDescending);
    EXPECT_EQ(m.sub->list->header.pressed, 6);
    EXPECT_FALSE(pw::SendMessage(m.view->toolBar, pw::TB_ISBUTTONCHECKED, dpsprite::kCommandAlpha, 0));
    EXPECT_TRUE(pw::SendMessage(m.view->toolBar, pw::TB_ISBUTTONCHECKED, dpsprite::kCommandColour, 0));
    EXPECT_EQ(spritekit::PlaceOf(m.sub->hwnd).Width(), subWidth);
    // The close box ends the window; the object stays until the next open or the release.
    pw::SendMessage(m.hwnd, pw::WM_CLOSE, 0, 0);
    EXPECT_EQ(m.hwnd, nullptr);
    ASSERT_TRUE(p.mainWindow);
    dpsprite::DestroyPlugin();
    EXPECT_EQ(dpsprite::Current(), nullptr);
    hl::Reset();
}

}  // namespace
