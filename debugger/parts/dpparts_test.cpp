// The parts debugger's plug-in and main window on the headless back end over
// a table of parts: the menu, the snapshot every eleventh tick, the status
// counts, selection, sorting by the header, the hover dimming and its
// restoring on leave, on close and on destroy, the hand-off to the sprite
// viewer's list, and the placement that comes back at the next open.
#include "debugger/parts/dpparts.h"

#include <gtest/gtest.h>

#include "debugger/parts/parts_engine_fake_test_support.h"
#include "debugger/sprite/dpsprite.h"
#include "debugger/sprite/engine_reads.h"
#include "platform/menu/menu.h"
#include "platform/window/headless.h"
#include "tests/support/headless_pump.h"
#include "tests/support/temp_game.h"

namespace {

namespace hl = platform::win::headless;
namespace pw = platform::win;
namespace pm = platform::menu;
using dpparts::testing::FakeParts;
using dpparts::testing::FakePartsScope;

void Pump(int ms) { testpump::PumpFor(ms, 4); }

std::string StatusOf(pw::WindowHandle bar) {
    std::string text;
    pw::SendMessage(bar, pw::SB_GETTEXTA, 0, reinterpret_cast<pw::LParam>(&text));
    return text;
}

std::vector<int32_t> Numbers(const dpparts::CListWindow& list) {
    std::vector<int32_t> out;
    for (const dpparts::PartsRow& r : list.table.rows) out.push_back(r.number);
    return out;
}

class DPPartsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        fake.Add(1, 1, 255);
        fake.Add(2, 3, 80);
        fake.Add(5, 8, 200, false);
        fake.Add(7, 1, 10);
        fake.Add(9, 0);
        fake.parts[9].kinds[1] = 0;
        ASSERT_TRUE(dpparts::CreatePlugin(nullptr));
    }
    void TearDown() override {
        dpparts::DestroyPlugin();
        hl::Reset();
    }
    // The centre of row i of the table (client pixels of the list pane).
    static pw::Point Row(int i) { return {60, 24 + 8 + 12 * i + 6}; }

    TempGameFolder game;
    FakeParts fake;
    FakePartsScope scope{fake};
};

TEST_F(DPPartsWindow, TheTableFollowsThePartsEveryEleventhTick) {
    dpparts::DPParts& p = *dpparts::Current();
    EXPECT_STREQ(p.GetMenuName(), "ﾊﾟｰﾂ(&P)");
    ASSERT_TRUE(p.Open());
    dpparts::CMainWindow& m = *p.mainWindow;
    ASSERT_TRUE(m.hwnd);
    EXPECT_EQ(pw::GetWindowText(m.hwnd), "ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ");
    pw::WindowPlacement wp;
    ASSERT_TRUE(pw::GetWindowPlacement(m.hwnd, &wp));
    EXPECT_EQ(wp.normal, (pw::Rect{100, 100, 700, 500}));
    // The menu: "ファイル" with "終了", "設定" with "リスト項目".
    pm::MenuHandle bar = pm::GetMenu(m.hwnd);
    ASSERT_EQ(pm::GetMenuItemCount(bar), 2);
    std::string text;
    pm::GetMenuItemText(bar, 0, pm::MF_BYPOSITION, &text);
    EXPECT_EQ(text, "ファイル");
    pm::GetMenuItemText(pm::GetSubMenu(bar, 1), 0, pm::MF_BYPOSITION, &text);
    EXPECT_EQ(text, "リスト項目");

    // Until the eleventh tick the table is empty and every count 0.
    EXPECT_EQ(StatusOf(m.statusBar), "***** StatusBar *****");
    for (int t = 0; t < 10; ++t) m.Tick();
    EXPECT_TRUE(m.list->table.rows.empty());
    EXPECT_EQ(StatusOf(m.statusBar), "CG:0 ﾙｰﾌﾟ:0 ﾃｷｽﾄ:0 横G:0 縦G:0 数字:0 判定:0 swf:0 構築:0 計:0");
    m.Tick();
    EXPECT_EQ(m.snapshot.taken, 1);
    EXPECT_EQ(Numbers(*m.list), (std::vector<int32_t>{1, 2, 5, 7, 9}));
    // Part 9 (no normal sprite) is in no figure; the total is the sum of the nine.
    EXPECT_EQ(StatusOf(m.statusBar), "CG:2 ﾙｰﾌﾟ:0 ﾃｷｽﾄ:1 横G:0 縦G:0 数字:0 判定:0 swf:1 構築:0 計:4");
    m.Tick();
    EXPECT_EQ(m.snapshot.taken, 0);
    fake.Add(4, 6);
    for (int t = 0; t < 9; ++t) m.Tick();
    EXPECT_EQ(m.list->table.rows.size(), 5u);
    m.Tick();
    EXPECT_EQ(m.list->table.rows.size(), 6u);
    EXPECT_EQ(m.list->lines[2].back(), '1');  // part 4 is shown, part 5 hidden
    EXPECT_EQ(m.list->lines[3].back(), '0');
    fake.parts.erase(4);

    // "リスト項目" does nothing; "終了" closes, and the plug-in opens again.
    pw::SendMessage(m.hwnd, pw::WM_COMMAND, dpparts::kCommandListItems, 0);
    EXPECT_TRUE(m.hwnd);
    pw::SendMessage(m.hwnd, pw::WM_COMMAND, dpparts::kCommandExit, 0);
    EXPECT_FALSE(m.hwnd);
    ASSERT_TRUE(p.Open());
    EXPECT_TRUE(p.mainWindow->hwnd);
}

TEST_F(DPPartsWindow, ClicksSelectAndSortAndTheHoverComesBack) {
    dpparts::DPParts& p = *dpparts::Current();
    ASSERT_TRUE(p.Open());
    Pump(200);
    dpparts::CMainWindow& m = *p.mainWindow;
    dpparts::CListWindow& list = *m.list;
    ASSERT_EQ(Numbers(list), (std::vector<int32_t>{1, 2, 5, 7, 9}));
    EXPECT_EQ(list.SelectedNumber(), -2);

    // A click on a line selects its part.
    ASSERT_TRUE(hl::Click(list.hwnd, Row(3)));
    Pump(40);
    EXPECT_EQ(list.SelectedNumber(), 7);
    // Resting on row 1 dims part 2; row 3 puts it back and dims part 7.
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, Row(1)));
    Pump(40);
    EXPECT_EQ(fake.parts[2].record.alpha, 100);
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, Row(3)));
    Pump(40);
    EXPECT_EQ(fake.parts[2].record.alpha, 80);
    EXPECT_EQ(fake.parts[7].record.alpha, 100);
    // Below the last row: back.
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, Row(12)));
    Pump(40);
    EXPECT_EQ(fake.parts[7].record.alpha, 10);
    // Leaving the pane for another window: back as well.
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, Row(0)));
    Pump(40);
    EXPECT_EQ(fake.parts[1].record.alpha, 100);
    ASSERT_TRUE(hl::MouseMoveTo(m.statusBar, {5, 5}));
    Pump(40);
    EXPECT_EQ(fake.parts[1].record.alpha, 255);

    // "α" (the third shown title) sorts by alpha at the next snapshot; again, the other way.
    const pw::Point alphaTitle{(list.header.Left(4) + list.header.Right(4)) / 2, 12};
    ASSERT_TRUE(hl::Click(list.hwnd, alphaTitle));
    Pump(200);
    EXPECT_EQ(Numbers(list), (std::vector<int32_t>{9, 7, 2, 5, 1}));
    ASSERT_TRUE(hl::Click(list.hwnd, alphaTitle));
    Pump(200);
    EXPECT_EQ(Numbers(list), (std::vector<int32_t>{1, 5, 2, 7, 9}));
    EXPECT_EQ(list.SelectedNumber(), 7);  // a click on a title selects nothing

    // The wheel goes to the pane pressed last.
    EXPECT_EQ(m.wheelTarget, &list);

    // Closing while a part is dimmed gives it back its alpha.
    ASSERT_TRUE(hl::MouseMoveTo(list.hwnd, Row(0)));
    Pump(40);
    EXPECT_EQ(fake.parts[1].record.alpha, 100);
    pw::SendMessage(m.hwnd, pw::WM_CLOSE, 0, 0);
    EXPECT_FALSE(m.hwnd);
    EXPECT_EQ(fake.parts[1].record.alpha, 255);

    // Destroyed with the plug-in (program end, restart) while dimmed: also back.
    ASSERT_TRUE(p.Open());
    Pump(200);
    ASSERT_TRUE(hl::MouseMoveTo(p.mainWindow->list->hwnd, Row(3)));
    Pump(40);
    EXPECT_EQ(fake.parts[7].record.alpha, 100);
    dpparts::DestroyPlugin();
    EXPECT_EQ(fake.parts[7].record.alpha, 10);
    ASSERT_TRUE(dpparts::CreatePlugin(nullptr));
}

TEST_F(DPPartsWindow, OpenTwiceGivesOneWindowWhereTheFirstWas) {
    dpparts::DPParts& p = *dpparts::Current();
    ASSERT_TRUE(p.Open());
    Pump(50);
    pw::MoveWindow(p.mainWindow->hwnd, 130, 80, 620, 440, true);
    Pump(50);
    ASSERT_TRUE(p.Open());
    Pump(50);
    pw::WindowPlacement wp;
    ASSERT_TRUE(pw::GetWindowPlacement(p.mainWindow->hwnd, &wp));
    EXPECT_EQ(wp.normal, (pw::Rect{130, 80, 750, 520}));
    p.Close();
    EXPECT_FALSE(p.mainWindow);
}

TEST_F(DPPartsWindow, TheSelectedPartGoesToTheSpriteViewersList) {
    ASSERT_TRUE(dpsprite::CreatePlugin(nullptr));
    dpparts::DPParts& p = *dpparts::Current();
    ASSERT_TRUE(p.Open());
    Pump(200);
    // The viewer closed: nothing to hand to.
    ASSERT_TRUE(hl::Click(p.mainWindow->list->hwnd, Row(1)));
    Pump(40);
    EXPECT_EQ(p.mainWindow->list->SelectedNumber(), 2);
    dpsprite::DPSprite& viewer = *dpsprite::Current();
    ASSERT_TRUE(viewer.Open());
    Pump(40);
    EXPECT_EQ(viewer.mainWindow->sub->list->body.markedPart, 2);
    // A fresh parts window has no selection: the viewer is told -2.
    ASSERT_TRUE(p.Open());
    Pump(40);
    EXPECT_EQ(viewer.mainWindow->sub->list->body.markedPart, -2);
    // The collector the viewer marks with is the parts debugger's.
    fake.parts[2].sprites[1] = {8001};
    fake.parts[2].kinds[2] = 1;
    fake.parts[2].sprites[2] = {8002, 8003};
    std::vector<int> marked[3];
    ASSERT_TRUE(dpsprite::CurrentPartSpriteCollector()(2, marked));
    EXPECT_EQ(marked[0], (std::vector<int>{8001}));
    EXPECT_EQ(marked[1], (std::vector<int>{8002, 8003}));
    EXPECT_TRUE(marked[2].empty());
    dpsprite::DestroyPlugin();
}

}  // namespace
namespace {

// The mouse wheel goes to the pane pressed last: three lines a notch.
TEST_F(DPPartsWindow, TheWheelScrollsThePanePressedLast) {
    for (int n = 100; n < 200; ++n) fake.Add(n, 1);
    dpparts::DPParts& p = *dpparts::Current();
    ASSERT_TRUE(p.Open());
    Pump(200);
    dpparts::CMainWindow& m = *p.mainWindow;
    pw::SendMessage(m.hwnd, pw::WM_MOUSEWHEEL, pw::WParam(uint32_t(-240) << 16), 0);  // no target yet
    EXPECT_EQ(m.list->vertical.Position(), 0);
    ASSERT_TRUE(hl::Click(m.list->hwnd, Row(0)));
    Pump(20);
    pw::SendMessage(m.hwnd, pw::WM_MOUSEWHEEL, pw::WParam(uint32_t(-240) << 16), 0);
    EXPECT_EQ(m.list->vertical.Position(), 6);
    EXPECT_EQ(m.list->lines[0].substr(0, 12), "         101");  // rows 1, 2, 5, 7, 9, 100, 101, ...
    pw::SendMessage(m.hwnd, pw::WM_MOUSEWHEEL, pw::WParam(uint32_t(120) << 16), 0);
    EXPECT_EQ(m.list->vertical.Position(), 3);
}

// The two halves fill the client area above the status bar, the state pane above the tree.
TEST_F(DPPartsWindow, TheGridFillsTheWindow) {
    dpparts::DPParts& p = *dpparts::Current();
    ASSERT_TRUE(p.Open());
    Pump(200);
    dpparts::CMainWindow& m = *p.mainWindow;
    pw::Rect client, bar;
    pw::GetClientRect(m.hwnd, client);
    pw::GetClientRect(m.statusBar, bar);
    const int bottom = client.Height() - bar.Height();
    EXPECT_EQ(spritekit::PlaceOf(m.list->hwnd), (pw::Rect{0, 0, 400, bottom}));
    EXPECT_EQ(spritekit::PlaceOf(m.right->hwnd), (pw::Rect{408, 0, client.Width(), bottom}));
    const pw::Rect state = spritekit::PlaceOf(m.right->partsWindow->hwnd);
    const pw::Rect tree = spritekit::PlaceOf(m.right->childWindow->hwnd);
    EXPECT_EQ(state.left, 0);
    EXPECT_EQ(state.top, 0);
    EXPECT_EQ(tree.top, state.bottom + 8);
    EXPECT_EQ(tree.bottom, bottom);
    EXPECT_EQ(tree.right, client.Width() - 408);
}

}  // namespace
