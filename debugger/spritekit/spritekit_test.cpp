// The sprite viewer's window kit in both flavours, on the headless back end:
// the handle map, the failure boxes, the grid's placement, fit and dragged
// borders, and the records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/spritekit/split_window.h"
#include "platform/responder.h"
#include "platform/window/headless.h"
#include "tests/support/headless_pump.h"
#include "tests/support/temp_game.h"

namespace hl = platform::win::headless;
namespace sk = spritekit;
namespace pw = platform::win;

namespace {

void Pump(int rounds = 3, int advance = 5) { testpump::PumpRounds(rounds, uint64_t(advance)); }

struct Pane : sk::Window {
    Pane(const std::string& name, const sk::KitFlavour& f = sk::kSpriteViewerKit)
        : sk::Window(nullptr, name, sk::ClassInfo{}, f) {}
    ~Pane() override { destroyWindow(); }
    sk::LResult WndProc(sk::HWND w, uint32_t msg, sk::WParam wp, sk::LParam lp) override {
        heard.push_back(msg);
        return pw::DefWindowProc(w, msg, wp, lp);
    }
    std::vector<uint32_t> heard;
};

std::vector<std::pair<std::string, std::string>> Boxes() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : platform::responder::Records())
        if (r.kind == platform::responder::Record::Kind::MessageBox) out.emplace_back(r.text, r.caption);
    return out;
}

class SpriteKit : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        platform::responder::Reset();
    }
    void TearDown() override {
        hl::Reset();
        platform::responder::Reset();
    }
    TempGameFolder game;
};

TEST_F(SpriteKit, MapRoutesMessagesAndTheClassComesBackAfterDestruction) {
    const size_t before = sk::Window::MapSize();
    {
        Pane a("KitProbe");
        ASSERT_TRUE(a.cleateWindow("KitProbe", pw::WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr, nullptr));
        EXPECT_TRUE(a.registered);
        EXPECT_EQ(sk::Window::FromHandle(a.hwnd), &a);
        EXPECT_EQ(sk::Window::MapSize(), before + 1);
        EXPECT_NE(std::find(a.heard.begin(), a.heard.end(), uint32_t(pw::WM_NCCREATE)), a.heard.end());
        EXPECT_NE(std::find(a.heard.begin(), a.heard.end(), uint32_t(pw::WM_CREATE)), a.heard.end());
        EXPECT_TRUE(pw::IsWindowVisible(a.hwnd));
        // Destroying and creating again: registered anew.
        a.destroyWindow();
        EXPECT_FALSE(a.registered);
        EXPECT_EQ(sk::Window::MapSize(), before);
        ASSERT_TRUE(a.cleateWindow("KitProbe", pw::WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr, nullptr));
        // The window closed from outside forgets its handle; the object's destroy gives the class back.
        pw::DestroyWindow(a.hwnd);
        EXPECT_EQ(a.hwnd, nullptr);
    }
    EXPECT_EQ(sk::Window::MapSize(), before);
    EXPECT_FALSE(pw::GetClassInfo("KitProbe", nullptr));
    EXPECT_TRUE(Boxes().empty());
}

// The two flavours' failure boxes: a second object of a class name fails to
// register; a window that cannot be made (a child of no parent) fails to create.
TEST_F(SpriteKit, FailureBoxesOfBothFlavours) {
    struct Case {
        const sk::KitFlavour* flavour;
        std::vector<std::pair<std::string, std::string>> boxes;
    } cases[] = {
        {&sk::kSpriteViewerKit,
         {{"ウィンドウクラス登録失敗", "Window/addWindowClass/error"}, {"ウィンドウ生成失敗", "Window/cleateWindow/error"}}},
        {&sk::kPartsDebuggerKit,
         {{"ウィンドウクラス登録失敗\nTwin", "CWindow/addWindowClass/error"},
          {"ウィンドウ生成失敗\nOrphan", "CWindow/cleateWindow/error\n"}}},
    };
    for (const Case& c : cases) {
        platform::responder::Reset();
        Pane a("Twin", *c.flavour), b("Twin", *c.flavour), orphan("Orphan", *c.flavour);
        ASSERT_TRUE(a.cleateWindow("Twin", pw::WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr, nullptr));
        EXPECT_FALSE(b.cleateWindow("Twin", pw::WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr, nullptr));
        EXPECT_FALSE(b.registered);
        sk::HWND none = reinterpret_cast<sk::HWND>(uintptr_t(0x10));
        EXPECT_FALSE(orphan.cleateWindow("Orphan", pw::WS_CHILD, 0, 0, 10, 10, none, nullptr, nullptr));
        EXPECT_EQ(Boxes(), c.boxes);
    }
}

// The parts debugger's panes run the destroy step in WM_DESTROY: a pane whose
// parent goes forgets its handle, and its object makes a window again.
TEST_F(SpriteKit, DestroyStepOnWmDestroyAndGreyFillFollowTheFlavour) {
    for (const sk::KitFlavour* f : {&sk::kSpriteViewerKit, &sk::kPartsDebuggerKit}) {
        Pane top("KitTop", *f), child("KitChild", *f);
        ASSERT_TRUE(top.cleateWindow("KitTop", pw::WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr));
        ASSERT_TRUE(child.cleateWindow("KitChild", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 50, 50, top.hwnd, nullptr,
                                       nullptr));
        top.destroyWindow();
        EXPECT_EQ(child.hwnd, nullptr);
        ASSERT_TRUE(top.cleateWindow("KitTop", pw::WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr));
        EXPECT_TRUE(child.cleateWindow("KitChild", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 50, 50, top.hwnd, nullptr,
                                       nullptr));
        EXPECT_TRUE(Boxes().empty());
        sk::BackBuffer b(*f);
        ASSERT_TRUE(b.Create(10, 3, nullptr));
        EXPECT_EQ(b.pitch, 48);
        b.FillGrey();
        const uint32_t px = uint32_t(b.pixels[0]) | uint32_t(b.pixels[1]) << 8 | uint32_t(b.pixels[2]) << 16;
        EXPECT_EQ(px, f->backBufferGreyFill ? 0xC8C8C8u : 0u);
    }
    sk::BackBuffer none;
    EXPECT_FALSE(none.Create(0, 10, nullptr));
    EXPECT_EQ(none.dc, nullptr);
}

TEST_F(SpriteKit, ScrollStateRequests) {
    Pane p("KitScroll");
    ASSERT_TRUE(p.cleateWindow("KitScroll", pw::WS_OVERLAPPEDWINDOW | pw::WS_VSCROLL, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr));
    sk::ScrollState s{pw::SB_VERT, p.hwnd, 10, 100};
    s.Apply();
    pw::ScrollInfo si;
    ASSERT_TRUE(pw::GetScrollInfo(p.hwnd, pw::SB_VERT, &si));
    EXPECT_EQ(si.max, 99);
    EXPECT_EQ(si.page, 10u);
    struct Step {
        uint32_t code;
        int want;
    } steps[] = {{pw::SB_LINEDOWN, 1}, {pw::SB_BOTTOM, 2}, {pw::SB_PAGEDOWN, 12}, {pw::SB_LINEUP, 11},
                 {pw::SB_TOP, 10},     {pw::SB_PAGEUP, 0},  {pw::SB_LINEUP, 0},   {pw::SB_ENDSCROLL, 0}};
    for (const Step& st : steps) {
        s.Scroll(st.code);
        EXPECT_EQ(s.Position(), st.want) << st.code;
    }
    sk::ScrollState empty{pw::SB_VERT, p.hwnd, 0, 0};
    empty.Apply();
    ASSERT_TRUE(pw::GetScrollInfo(p.hwnd, pw::SB_VERT, &si));
    EXPECT_EQ(si.max, 0);
}

// A two-column grid like the sprite viewer's: the single bar stops minWidth
// short of either edge and waits there until the cursor comes back; the last
// column takes every change of the client size.
TEST_F(SpriteKit, TwoColumnGridFitsAndDragsWithinLimits) {
    for (const sk::KitFlavour* f : {&sk::kSpriteViewerKit, &sk::kPartsDebuggerKit}) {
        Pane top("GridTop", *f), left("GridLeft", *f), right("GridRight", *f);
        ASSERT_TRUE(top.cleateWindow("GridTop", pw::WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr, nullptr));
        pw::Rect client;
        pw::GetClientRect(top.hwnd, client);
        ASSERT_TRUE(left.cleateWindow("GridLeft", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 200, 0, top.hwnd, nullptr, nullptr));
        ASSERT_TRUE(right.cleateWindow("GridRight", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 100, 50, top.hwnd, nullptr,
                                       nullptr));
        sk::CSplitWindow grid(*f);
        ASSERT_TRUE(grid.Create("G", top.hwnd, nullptr, 2, 1, 0, 0, 8, 0x102030));
        ASSERT_EQ(grid.widthBars.size(), 1u);
        EXPECT_EQ(grid.widthBars[0]->className, "G_x_0");
        EXPECT_EQ(&grid.widthBars[0]->flavour, f);
        EXPECT_TRUE(grid.SetPane(&right, 1, 0));
        EXPECT_TRUE(grid.SetPane(&left, 0, 0));
        EXPECT_FALSE(grid.SetPane(&left, 2, 0));
        EXPECT_FALSE(grid.SetPane(&left, 0, 1));
        grid.minWidth = 50;
        grid.minHeight = 20;
        // The first fit places the bar; the second (the owner's WM_SIZE) settles the last column.
        grid.Fit(client.Width(), client.Height());
        grid.Fit(client.Width(), client.Height());
        EXPECT_EQ(sk::PlaceOf(left.hwnd), (pw::Rect{0, 0, 200, client.Height()}));
        EXPECT_EQ(sk::PlaceOf(grid.widthBars[0]->hwnd), (pw::Rect{200, 0, 208, client.Height()}));
        EXPECT_EQ(sk::PlaceOf(right.hwnd), (pw::Rect{208, 0, client.Width(), client.Height()}));
        // Growing widens only the last column; shrinking past its left edge keeps it wide enough.
        grid.Fit(client.Width() + 40, client.Height());
        EXPECT_EQ(sk::PlaceOf(left.hwnd).Width(), 200);
        EXPECT_EQ(sk::PlaceOf(right.hwnd).right, client.Width() + 40);
        grid.Fit(100, client.Height());
        EXPECT_GE(sk::PlaceOf(right.hwnd).Width(), 50);
        grid.Fit(client.Width(), client.Height());

        // The bar is painted in the grid's colour with its lighter and darker stripes.
        Pump();
        uint32_t rgb = 0;
        ASSERT_TRUE(hl::ReadPixel(grid.widthBars[0]->hwnd, {4, 10}, &rgb));
        EXPECT_EQ(rgb, 0x302010u);
        ASSERT_TRUE(hl::ReadPixel(grid.widthBars[0]->hwnd, {0, 10}, &rgb));
        EXPECT_EQ(rgb, 0x443424u);
        ASSERT_TRUE(hl::ReadPixel(grid.widthBars[0]->hwnd, {7, 10}, &rgb));
        EXPECT_EQ(rgb, 0x1C0CFCu);  // each byte less 20, modulo 256

        // Press on the bar, move: the drag starts; the owner's polls move it.
        // The owner polls all the time; the cursor's way onto the bar is behind it.
        ASSERT_TRUE(hl::MouseMoveTo(grid.widthBars[0]->hwnd, {4, 50}));
        Pump(1, 1);
        grid.PollDrag();
        ASSERT_TRUE(hl::MouseButton(grid.widthBars[0]->hwnd, {4, 50}, 1, true));
        ASSERT_TRUE(hl::MouseMoveTo(grid.widthBars[0]->hwnd, {5, 50}));
        Pump(1, 1);
        EXPECT_TRUE(grid.dragging);
        EXPECT_TRUE(grid.widthBars[0]->active);
        grid.PollDrag();
        EXPECT_EQ(grid.dragColumn, 0);
        auto moveBy = [&](int dx) {
            const pw::Point at = pw::ScreenToClient(top.hwnd, hl::CursorPos());
            ASSERT_TRUE(hl::MouseMoveTo(top.hwnd, {at.x + dx, 50}));
            Pump(1, 1);
            grid.PollDrag();
        };
        moveBy(-100);
        EXPECT_EQ(sk::PlaceOf(left.hwnd).Width(), 200 - 100 + 1);
        EXPECT_EQ(sk::PlaceOf(right.hwnd).left, sk::PlaceOf(grid.widthBars[0]->hwnd).right);
        moveBy(-300);  // past the left limit: the bar waits at minWidth
        EXPECT_EQ(sk::PlaceOf(grid.widthBars[0]->hwnd).left, 50);
        moveBy(100);   // the cursor has not come back far enough yet
        EXPECT_EQ(sk::PlaceOf(grid.widthBars[0]->hwnd).left, 50);
        moveBy(1000);  // past the right limit
        EXPECT_EQ(sk::PlaceOf(grid.widthBars[0]->hwnd).left, client.Width() - 8 - 50);
        EXPECT_EQ(sk::PlaceOf(right.hwnd).Width(), 50);
        ASSERT_TRUE(hl::MouseButton(top.hwnd, pw::ScreenToClient(top.hwnd, hl::CursorPos()), 1, false));
        Pump(1, 1);
        EXPECT_FALSE(grid.dragging);
        grid.PollDrag();
        EXPECT_FALSE(grid.widthBars[0]->active);
        const int at = sk::PlaceOf(grid.widthBars[0]->hwnd).left;
        moveBy(-200);  // no drag any more
        EXPECT_EQ(sk::PlaceOf(grid.widthBars[0]->hwnd).left, at);
    }
}

// A one-column, two-row grid (the viewer's left column): the height bar
// drags the same way with y; a 2 x 2 grid's cross bar moves both.
TEST_F(SpriteKit, RowsAndCrossBars) {
    Pane top("CrossTop"), a("CA"), b("CB"), c("CC"), d("CD");
    ASSERT_TRUE(top.cleateWindow("CrossTop", pw::WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr, nullptr));
    pw::Rect client;
    pw::GetClientRect(top.hwnd, client);
    for (Pane* p : {&a, &b, &c, &d})
        ASSERT_TRUE(p->cleateWindow(p->className, pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 100, 80, top.hwnd, nullptr,
                                    nullptr));
    sk::CSplitWindow grid;
    ASSERT_TRUE(grid.Create("X", top.hwnd, nullptr, 2, 2, 0, 0, 8, 0xD2D2D2));
    ASSERT_EQ(grid.crossBars.size(), 1u);
    EXPECT_EQ(grid.crossBars[0][0]->className, "X_c_0_0");
    EXPECT_EQ(grid.heightBars[0]->className, "X_y_0");
    grid.SetPane(&a, 0, 0), grid.SetPane(&b, 1, 0), grid.SetPane(&c, 0, 1), grid.SetPane(&d, 1, 1);
    grid.minWidth = 50, grid.minHeight = 20;
    grid.Fit(client.Width(), client.Height());
    grid.Fit(client.Width(), client.Height());
    EXPECT_EQ(sk::PlaceOf(grid.crossBars[0][0]->hwnd), (pw::Rect{100, 80, 108, 88}));
    EXPECT_EQ(sk::PlaceOf(d.hwnd), (pw::Rect{108, 88, client.Width(), client.Height()}));
    Pump();
    ASSERT_TRUE(hl::MouseMoveTo(grid.crossBars[0][0]->hwnd, {3, 3}));
    Pump(1, 1);
    grid.PollDrag();
    ASSERT_TRUE(hl::MouseButton(grid.crossBars[0][0]->hwnd, {3, 3}, 1, true));
    ASSERT_TRUE(hl::MouseMoveTo(grid.crossBars[0][0]->hwnd, {4, 4}));
    Pump(1, 1);
    ASSERT_TRUE(grid.dragging);
    grid.PollDrag();
    ASSERT_TRUE(hl::MouseMoveTo(top.hwnd, {104 + 30, 84 + 40}));  // 30 right and 40 down of the press
    Pump(1, 1);
    grid.PollDrag();
    EXPECT_EQ(grid.dragRow, 0);
    EXPECT_EQ(grid.dragColumn, 0);
    // The press was at (103, 83), the drag went 1 + 30 right and 1 + 40 down.
    EXPECT_EQ(sk::PlaceOf(grid.crossBars[0][0]->hwnd).left, 131);
    EXPECT_EQ(sk::PlaceOf(grid.crossBars[0][0]->hwnd).top, 121);
    EXPECT_EQ(sk::PlaceOf(a.hwnd).Width(), 131);
    EXPECT_EQ(sk::PlaceOf(a.hwnd).Height(), 121);
    EXPECT_EQ(sk::PlaceOf(b.hwnd).Height(), 121);
    EXPECT_EQ(sk::PlaceOf(c.hwnd).Width(), 131);
    EXPECT_EQ(sk::PlaceOf(d.hwnd).left, 139);
    EXPECT_EQ(sk::PlaceOf(d.hwnd).top, 129);
    EXPECT_EQ(sk::PlaceOf(grid.heightBars[0]->hwnd).top, 121);
    EXPECT_EQ(sk::PlaceOf(grid.widthBars[0]->hwnd).left, 131);
    ASSERT_TRUE(hl::MouseButton(top.hwnd, {134, 124}, 1, false));
    Pump(1, 1);
    grid.PollDrag();
    EXPECT_FALSE(grid.crossBars[0][0]->active);
}

}  // namespace
