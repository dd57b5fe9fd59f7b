// The parts debugger's right-hand half on the headless back end, over a
// table of parts in place of the GUI parts engine: the state pane's tabs and
// line per sprite kind, the tree's paths with parent chains, a cycle and an
// orphan, scrolling, and the wheel target.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "debugger/parts/right_window.h"
#include "platform/responder.h"
#include "platform/window/headless.h"
#include "tests/support/headless_pump.h"

namespace hl = platform::win::headless;
namespace pw = platform::win;
namespace dp = dpparts;

namespace {

struct FakePart {
    int32_t parent = 0;
    int32_t kinds[4] = {0, 0, 0, 0};  // per state; 0: no sprite
};
std::map<int32_t, FakePart> g_parts;

bool Numbers(std::vector<int32_t>& out) {
    for (const auto& [n, p] : g_parts) out.push_back(n);
    return true;
}
bool Find(int32_t n, fenna::PartsDebugRecord* out) {
    auto it = g_parts.find(n);
    if (it == g_parts.end()) return false;
    *out = {};
    out->normalKind = it->second.kinds[1];
    out->parentPartsNumber = it->second.parent;
    return true;
}
bool HasState(int32_t n, int32_t s) {
    auto it = g_parts.find(n);
    return it != g_parts.end() && s >= 0 && s <= 3 && it->second.kinds[s] != 0;
}
int32_t StateType(int32_t n, int32_t s) { return HasState(n, s) ? g_parts[n].kinds[s] : 0; }
void Collect(int32_t, int32_t, std::vector<int>&) {}
bool Group(int32_t, bool*, bool*) { return false; }
bool Alpha(int32_t, int32_t) { return false; }
const dp::EngineReads kFake{Numbers, Find, HasState, StateType, Collect, Group, Alpha, Alpha};

void Pump(int rounds = 3) { testpump::PumpRounds(rounds, 5); }

struct Top : dp::CWindow {
    Top() : dp::CWindow(nullptr, "PartsRightTop", dp::ClassInfo{}) {}
    ~Top() override { destroyWindow(); }
    dp::LResult WndProc(dp::HWND w, uint32_t msg, dp::WParam wp, dp::LParam lp) override {
        return pw::DefWindowProc(w, msg, wp, lp);
    }
};

struct Recorder {
    Recorder() {
        pw::SetDrawRecorder([this](const pw::DrawRecord& r) {
            if (r.kind == pw::DrawRecord::Text) texts.push_back(r);
        });
    }
    ~Recorder() { pw::SetDrawRecorder(nullptr); }
    std::vector<pw::DrawRecord> texts;
};

class PartsRightHalf : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        platform::responder::Reset();
        g_parts.clear();
        dp::SetEngineReads(&kFake);
    }
    void TearDown() override {
        right.reset();
        top.destroyWindow();
        dp::SetEngineReads(nullptr);
        g_parts.clear();
        hl::Reset();
        platform::responder::Reset();
    }
    // The right pane as the main window makes it, here sized at once.
    void Open(int width, int height) {
        ASSERT_TRUE(top.cleateWindow("top", pw::WS_OVERLAPPEDWINDOW, 0, 0, width + 40, height + 60, nullptr, nullptr,
                                     nullptr));
        right = std::make_unique<dp::CRightWindow>(nullptr, &wheelTarget, &snapshot);
        ASSERT_TRUE(right->cleateWindow("RightWindow",
                                        pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS | pw::WS_CLIPCHILDREN, 0, 0,
                                        width, height, top.hwnd, nullptr, nullptr));
        ASSERT_NE(right->partsWindow, nullptr);
        ASSERT_NE(right->childWindow, nullptr);
        ASSERT_NE(right->grid, nullptr);
        // The main window's grid sizes the pane once it is made.
        pw::SendMessage(right->hwnd, pw::WM_SIZE, 0, pw::LParam(uint32_t(width) | uint32_t(height) << 16));
        Pump();
    }
    // One tick of the main window: a snapshot when asked, then both refreshes.
    void Tick(int32_t selected, bool takeSnapshot) {
        if (takeSnapshot)
            snapshot.Take();
        else
            snapshot.Keep();
        right->partsWindow->Refresh(selected);
        right->childWindow->Refresh();
        Pump(1);
    }
    pw::ScrollInfo Bar(dp::HWND w, int bar) {
        pw::ScrollInfo si;
        si.mask = pw::SIF_ALL;
        pw::GetScrollInfo(w, bar, &si);
        return si;
    }

    Top top;
    std::unique_ptr<dp::CRightWindow> right;
    dp::WheelTarget wheelTarget = nullptr;
    dp::PartsSnapshot snapshot;
};

TEST(PartsStateLine, OneLinePerSpriteKind) {
    const std::map<int32_t, std::string> kinds = {
        {1, "SpriteType : ＣＧ1"},       {2, "SpriteType : ループＣＧ1"},  {3, "SpriteType : テキスト1"},
        {4, "SpriteType : 水平ゲージ1"}, {5, "SpriteType : 垂直ゲージ1"}, {6, "SpriteType : 数字1"},
        {7, "SpriteType : 矩形判定1"},   {8, "SpriteType : フラッシュ1"}, {9, "SpriteType : 構築1"},
        {0, ""},                         {10, ""},                        {-1, ""},
    };
    for (const auto& [kind, line] : kinds) EXPECT_EQ(dp::StateLine(kind), line) << kind;
}

TEST_F(PartsRightHalf, GridPlacesTheStatePaneAboveTheTree) {
    Open(300, 400);
    EXPECT_EQ(right->grid->name, "DPPartsSubSplitWindow");
    EXPECT_EQ(right->grid->minWidth, 50);
    EXPECT_EQ(right->grid->minHeight, 20);
    const pw::Rect a = spritekit::PlaceOf(right->partsWindow->hwnd), b = spritekit::PlaceOf(right->childWindow->hwnd);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(b.top, a.bottom + 8);
    EXPECT_EQ(b.bottom, 400);
    EXPECT_EQ(pw::GetClassName(right->partsWindow->hwnd), "DPPartsPartsWindow");
    EXPECT_EQ(pw::GetClassName(right->childWindow->hwnd), "DPPartsChildWindow");
    EXPECT_EQ(pw::GetClassName(right->hwnd), "RightWindow");
    ASSERT_EQ(right->partsWindow->tabs.cells.size(), 3u);
    EXPECT_EQ(right->partsWindow->tabs.cells[1].title, " ｵﾝｶｰｿﾙ ");
}

// Every kind in every state: the chosen tab picks the state, a part without
// a sprite there or no selection shows nothing.
TEST_F(PartsRightHalf, StatePaneShowsTheKindOfTheChosenState) {
    for (int32_t k = 1; k <= 10; ++k) g_parts[k].kinds[1] = g_parts[k].kinds[2] = g_parts[k].kinds[3] = k;
    g_parts[20].kinds[1] = 1;   // no on-cursor or pressed sprite
    g_parts[21].kinds[1] = 12;  // a kind of no name
    g_parts[22].kinds[1] = 1, g_parts[22].kinds[3] = 8;  // a Flash movie when pressed
    Open(300, 400);
    dp::CPartsWindow& pane = *right->partsWindow;
    for (int32_t tab = 0; tab < 3; ++tab) {
        pane.chosenTab = tab;
        for (int32_t k = 1; k <= 10; ++k) {
            Tick(k, false);
            const std::string want = dp::StateLine(k);
            EXPECT_EQ(pane.lines, want.empty() ? std::vector<std::string>{} : std::vector<std::string>{want}) << k;
        }
    }
    pane.chosenTab = 0;
    for (int32_t n : {-2, 0, 21, 99}) {
        Tick(n, false);
        EXPECT_TRUE(pane.lines.empty()) << n;
    }
    Tick(20, false);
    EXPECT_EQ(pane.lines, std::vector<std::string>{"SpriteType : ＣＧ1"});
    pane.chosenTab = 1;
    Tick(20, false);
    EXPECT_TRUE(pane.lines.empty());

    // Choosing " ｷｰﾀﾞｳﾝ " by a click shows part 22's Flash movie, its marker drawn blank.
    Recorder rec;
    const int mid = pane.tabs.Left(2) + (pane.tabs.Right(2) - pane.tabs.Left(2)) / 2;
    ASSERT_TRUE(hl::Click(pane.hwnd, {mid, 12}));
    Pump();
    EXPECT_EQ(pane.chosenTab, 2);
    EXPECT_EQ(wheelTarget, &pane);
    rec.texts.clear();
    Tick(22, false);
    EXPECT_EQ(pane.lines, std::vector<std::string>{"SpriteType : フラッシュ1"});
    bool drawn = false;
    for (const auto& t : rec.texts)
        if (t.text == "SpriteType : フラッシュ ") drawn = t.rect.left == 8 && t.rect.top == 8;
    EXPECT_TRUE(drawn);
    // The chosen tab is drawn pressed: black on light grey.
    for (const auto& t : rec.texts)
        if (t.text == " ｷｰﾀﾞｳﾝ ") {
            EXPECT_EQ(t.color, 0u);
        }
    // A click below the tabs keeps the chosen tab.
    ASSERT_TRUE(hl::Click(pane.hwnd, {mid, 40}));
    Pump();
    EXPECT_EQ(pane.chosenTab, 2);
    // The lines are remade only when the part or the tab changes.
    g_parts[22].kinds[3] = 3;
    Tick(22, false);
    EXPECT_EQ(pane.lines, std::vector<std::string>{"SpriteType : フラッシュ1"});
    Tick(-2, false);
    Tick(22, false);
    EXPECT_EQ(pane.lines, std::vector<std::string>{"SpriteType : テキスト1"});
}

// Scrolled sideways, the tabs are still drawn unscrolled; a click hits the tab drawn under it.
TEST_F(PartsRightHalf, TabHitTestUsesTheTabsAsDrawn) {
    g_parts[5].kinds[1] = g_parts[5].kinds[2] = 2;
    Open(100, 300);
    dp::CPartsWindow& pane = *right->partsWindow;
    Tick(5, false);
    ASSERT_EQ(pane.lines.size(), 1u);
    pw::SendMessage(pane.hwnd, pw::WM_HSCROLL, pw::SB_PAGEDOWN, 0);
    const int h = pane.horizontal.Position();
    ASSERT_GT(h, 40);
    Recorder rec;
    Tick(5, false);
    for (const auto& t : rec.texts)
        if (t.text == " ｵﾝｶｰｿﾙ ") {
            EXPECT_EQ(t.rect.left, 44);
        }
    // " ｵﾝｶｰｿﾙ " is drawn at [44, 92); with the scroll counted the click would land on " ｷｰﾀﾞｳﾝ ".
    ASSERT_TRUE(hl::Click(pane.hwnd, {60, 10}));
    Pump();
    EXPECT_EQ(pane.chosenTab, 1);
    EXPECT_EQ(pane.tabs.pressed, 1);
    Tick(5, false);
    EXPECT_EQ(pane.lines, std::vector<std::string>{"SpriteType : ループＣＧ1"});
}

TEST_F(PartsRightHalf, TreePathsLeaveOutCyclesAndOrphans) {
    for (int32_t n : {1, 3, 5, 7, 20, 21, 30, 40, 50, 60}) g_parts[n].kinds[1] = 1;
    g_parts[5].parent = 1, g_parts[3].parent = 1, g_parts[7].parent = 5;
    g_parts[20].parent = 21, g_parts[21].parent = 20;  // a cycle
    g_parts[30].parent = 30;                           // its own parent
    g_parts[40].parent = 99;                           // an orphan: 99 is not there
    g_parts[50].parent = 7, g_parts[50].kinds[1] = 0;  // no normal sprite: a root
    g_parts[60].parent = 40;                           // under the orphan
    Open(300, 400);
    Recorder rec;
    Tick(-2, true);
    const std::vector<std::string> want = {
        " - 00000000011",
        " - 0000000001 - 00000000031",
        " - 0000000001 - 00000000051",
        " - 0000000001 - 0000000005 - 00000000071",
        " - 00000000501",
    };
    dp::CChildWindow& tree = *right->childWindow;
    EXPECT_EQ(tree.pageLines, want);
    EXPECT_EQ(tree.totalLines, 5);
    EXPECT_EQ(tree.longestLine, 40);
    const pw::ScrollInfo v = Bar(tree.hwnd, pw::SB_VERT), hz = Bar(tree.hwnd, pw::SB_HORZ);
    EXPECT_EQ(v.max, 5);  // range 6
    EXPECT_EQ(hz.max, 6 * 42 - 1);
    // Drawn with the marker as a blank, one line every 12 pixels from the margin.
    std::vector<std::string> drawn;
    for (const auto& t : rec.texts)
        if (t.rect.top >= 8 && t.text.rfind(" - ", 0) == 0) drawn.push_back(t.text);
    ASSERT_GE(drawn.size(), 5u);
    EXPECT_EQ(drawn[3], " - 0000000001 - 0000000005 - 0000000007 ");

    // The tree is remade only on a snapshot tick.
    g_parts[8].kinds[1] = 1, g_parts[8].parent = 3;
    Tick(-2, false);
    EXPECT_EQ(tree.pageLines, want);
    Tick(-2, true);
    ASSERT_EQ(tree.pageLines.size(), 6u);
    EXPECT_EQ(tree.pageLines[2], " - 0000000001 - 0000000003 - 00000000081");
}

// The walk stops whatever the links say: a node listed under itself and
// under a root of the same number comes once.
TEST_F(PartsRightHalf, WalkNeverLoops) {
    std::vector<dp::PartNode> nodes(3);
    nodes[0] = {5, 0, {}};
    nodes[1] = {5, 5, {}};
    nodes[2] = {6, 5, {}};
    nodes[0].children = {&nodes[1], &nodes[2]};
    nodes[1].children = {&nodes[1], &nodes[2], &nodes[0]};
    const auto walk = dp::CChildWindow::Walk(nodes);
    ASSERT_EQ(walk.size(), 3u);
    EXPECT_EQ(walk[1].up, 0);
    EXPECT_EQ(walk[2].up, 1);
    EXPECT_EQ(dp::CChildWindow::PathLine(walk, 2), " - 0000000005 - 0000000005 - 00000000061");
    // A long ring of parents and a long chain: the ring is left out, the chain is one deep path.
    g_parts.clear();
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n <= 400; ++n) {
        g_parts[n].kinds[1] = 1;
        g_parts[n].parent = n <= 200 ? (n == 1 ? 200 : n - 1) : (n == 201 ? 0 : n - 1);
        numbers.push_back(n);
    }
    const auto tree = dp::CChildWindow::BuildNodes(numbers);
    const auto steps = dp::CChildWindow::Walk(tree);
    ASSERT_EQ(steps.size(), 200u);
    EXPECT_EQ(steps.back().depth, 199);
    EXPECT_EQ(steps.front().node->number, 201);
}

TEST_F(PartsRightHalf, ScrollingAndTheWheelTarget) {
    for (int32_t n = 1; n <= 60; ++n) g_parts[n].kinds[1] = 1;
    g_parts[100].kinds[1] = 4, g_parts[100].kinds[2] = 4;
    Open(300, 400);
    dp::CChildWindow& tree = *right->childWindow;
    dp::CPartsWindow& state = *right->partsWindow;
    Tick(100, true);
    const int page = (spritekit::PlaceOf(tree.hwnd).Height() - 8) / 12;
    ASSERT_GT(page, 5);
    ASSERT_EQ(int(tree.pageLines.size()), page);
    EXPECT_EQ(tree.pageLines[0], " - 00000000011");
    Tick(100, false);

    // A press makes a pane the wheel target; the main window hands it the wheel.
    ASSERT_TRUE(hl::Click(tree.hwnd, {20, 20}));
    Pump();
    EXPECT_EQ(wheelTarget, &tree);
    EXPECT_EQ(tree.text.pressY, 20);
    wheelTarget->OnWheel(pw::WParam(uint32_t(uint16_t(int16_t(-240))) << 16));  // two notches down
    EXPECT_EQ(tree.vertical.Position(), 6);
    // Between snapshots the stored page is drawn again; the next snapshot starts it at the position.
    EXPECT_EQ(tree.pageLines[0], " - 00000000011");
    Tick(100, false);
    EXPECT_EQ(tree.vertical.Position(), 6);
    EXPECT_EQ(tree.pageLines[0], " - 00000000011");
    Tick(100, true);
    EXPECT_EQ(tree.pageLines[0], " - 00000000071");
    pw::SendMessage(tree.hwnd, pw::WM_VSCROLL, pw::SB_LINEDOWN, 0);
    EXPECT_EQ(tree.vertical.Position(), 7);
    wheelTarget->OnWheel(pw::WParam(uint32_t(uint16_t(int16_t(120 * 10))) << 16));
    EXPECT_EQ(tree.vertical.Position(), 0);

    ASSERT_TRUE(hl::Click(state.hwnd, {200, 60}));
    Pump();
    EXPECT_EQ(wheelTarget, &state);
    EXPECT_EQ(state.chosenTab, 0);
    wheelTarget->OnWheel(pw::WParam(uint32_t(uint16_t(int16_t(-120))) << 16));
    EXPECT_EQ(tree.vertical.Position(), 0);  // the tree did not move
    EXPECT_EQ(state.lines, std::vector<std::string>{"SpriteType : 水平ゲージ1"});
}

TEST_F(PartsRightHalf, ClosingTakesThePanesAndTheirClassesAlong) {
    const size_t before = spritekit::Window::MapSize();
    Open(300, 400);
    ASSERT_TRUE(hl::Click(right->childWindow->hwnd, {20, 20}));
    Pump();
    ASSERT_NE(wheelTarget, nullptr);
    // The main window closes: the right pane's WM_DESTROY takes the panes and the grid.
    top.destroyWindow();
    EXPECT_EQ(right->partsWindow, nullptr);
    EXPECT_EQ(right->childWindow, nullptr);
    EXPECT_EQ(right->grid, nullptr);
    EXPECT_EQ(wheelTarget, nullptr);
    EXPECT_EQ(right->hwnd, nullptr);
    right.reset();
    EXPECT_EQ(spritekit::Window::MapSize(), before);
    for (const char* c : {"RightWindow", "DPPartsPartsWindow", "DPPartsChildWindow", "DPPartsSubSplitWindow_y_0"})
        EXPECT_FALSE(pw::GetClassInfo(c, nullptr)) << c;
    EXPECT_TRUE(platform::responder::Records().empty());
}

}  // namespace
