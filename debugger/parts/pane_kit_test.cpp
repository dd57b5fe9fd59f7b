// The parts debugger's pane kit on the headless back end: the title strip's
// cells, drawing and hit test, the line area's colours, numbers and press
// selection, the scroll bars and the kit's parts-debugger flavour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/parts/pane_kit.h"
#include "platform/responder.h"
#include "platform/window/headless.h"

namespace hl = platform::win::headless;
namespace pw = platform::win;
namespace dp = dpparts;

namespace {

struct Recorder {
    Recorder() {
        pw::SetDrawRecorder([this](const pw::DrawRecord& r) { records.push_back(r); });
    }
    ~Recorder() { pw::SetDrawRecorder(nullptr); }
    std::vector<pw::DrawRecord> Texts() const {
        std::vector<pw::DrawRecord> out;
        for (const auto& r : records)
            if (r.kind == pw::DrawRecord::Text) out.push_back(r);
        return out;
    }
    std::vector<pw::DrawRecord> records;
};

struct Pane : dp::CWindow {
    explicit Pane(const std::string& name) : dp::CWindow(nullptr, name, dp::PaneClass()) {}
    ~Pane() override { destroyWindow(); }
    dp::LResult WndProc(dp::HWND w, uint32_t msg, dp::WParam wp, dp::LParam lp) override {
        return pw::DefWindowProc(w, msg, wp, lp);
    }
    void OnWheel(dp::WParam wp) override { wheels.push_back(wp); }
    std::vector<dp::WParam> wheels;
};

class PartsPaneKit : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        platform::responder::Reset();
    }
    void TearDown() override {
        hl::Reset();
        platform::responder::Reset();
    }
};

constexpr pw::ColorRef kStrip = pw::Rgb(180, 180, 180);

void MakeStrip(dp::HeaderBar& bar, int width) {
    bar.margin = 8;
    bar.fontHeight = 12;
    bar.font.height = 12;
    bar.font.colour = pw::Rgb(255, 255, 255);
    ASSERT_TRUE(bar.font.Create());
    bar.background = kStrip;
    ASSERT_TRUE(bar.buffer.Create(width, 24, nullptr));
}

TEST_F(PartsPaneKit, CellsAddHideAndHitWithStrictBoundaries) {
    dp::HeaderBar bar;
    MakeStrip(bar, 400);
    for (const char* t : {" 通常 ", "   ", "", " ｵﾝｶｰｿﾙ ", " ｷｰﾀﾞｳﾝ ", " ｵﾝｶｰｿﾙ"}) bar.AddCell(t);
    ASSERT_EQ(bar.cells.size(), 4u);  // the blank titles were never added
    EXPECT_EQ(bar.pressed, 0);
    // Widths: 6, 8, 8 and 7 bytes of 6 pixels from x = 8: [8,44) [44,92) [92,140) [140,182).
    struct Hit {
        int h, x, y, want;
    } hits[] = {
        {0, 9, 5, 0},    {0, 43, 5, 0},   {0, 44, 5, -1},  {0, 45, 5, 1},  {0, 8, 5, -1},  {0, 91, 23, 1},
        {0, 91, 24, -1}, {0, 92, 5, -1},  {0, 100, 5, 2},  {0, 150, 5, 3},  {0, 182, 5, -1}, {30, 15, 5, 1},
        {30, 13, 5, 0},
    };
    for (const Hit& h : hits) {
        const int before = bar.pressed;
        EXPECT_EQ(bar.HitTest(h.h, h.x, h.y), h.want) << h.h << "," << h.x << "," << h.y;
        EXPECT_EQ(bar.pressed, h.want >= 0 ? h.want : before);
    }
    // Hiding by exact title: " ｵﾝｶｰｿﾙ " goes, " ｵﾝｶｰｿﾙ" stays; the cells after it move left and keep their index.
    bar.HideCell(" ｵﾝｶｰｿﾙ ");
    bar.HideCell("通常");
    EXPECT_TRUE(bar.cells[0].shown);
    EXPECT_FALSE(bar.cells[1].shown);
    EXPECT_TRUE(bar.cells[3].shown);
    EXPECT_EQ(bar.HitTest(0, 50, 5), 2);   // [44,92) now
    EXPECT_EQ(bar.HitTest(0, 100, 5), 3);  // [92,134)
    EXPECT_EQ(bar.HitTest(0, 141, 5), -1);
    EXPECT_EQ(bar.Left(3), 92);
    EXPECT_EQ(bar.Right(3), 134);
    EXPECT_EQ(bar.Right(1), bar.Left(1));
}

TEST_F(PartsPaneKit, StripDrawsPressedAndHoveredCells) {
    dp::HeaderBar bar;
    MakeStrip(bar, 300);
    for (const char* t : {" 通常 ", " ｵﾝｶｰｿﾙ ", " ｷｰﾀﾞｳﾝ "}) bar.AddCell(t);
    bar.HideCell(" ｵﾝｶｰｿﾙ ");
    bar.pressed = 2;
    Recorder rec;
    struct Case {
        int h, mx, my;
        pw::ColorRef back0, text0, back2, text2;
    } cases[] = {
        // The mouse away: white on the strip, the pressed cell black on light grey.
        {0, 300, 5, kStrip, pw::Rgb(255, 255, 255), pw::Rgb(240, 240, 240), 0},
        // Hover wins over pressed; the text stays black.
        {0, 50, 5, kStrip, pw::Rgb(255, 255, 255), pw::Rgb(220, 220, 220), 0},
        {0, 20, 5, pw::Rgb(220, 220, 220), pw::Rgb(255, 255, 255), pw::Rgb(240, 240, 240), 0},
        // Below the strip nothing hovers.
        {0, 20, 24, kStrip, pw::Rgb(255, 255, 255), pw::Rgb(240, 240, 240), 0},
    };
    for (const Case& c : cases) {
        rec.records.clear();
        bar.Paint(c.h, c.mx, c.my);
        ASSERT_FALSE(rec.records.empty());
        EXPECT_EQ(rec.records[0].kind, pw::DrawRecord::Fill);
        EXPECT_EQ(rec.records[0].color, kStrip);
        EXPECT_EQ(rec.records[0].rect, (pw::Rect{0, 0, 300, 24}));
        const auto texts = rec.Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, " 通常 ");
        EXPECT_EQ(texts[0].rect.left, 8);
        EXPECT_EQ(texts[0].rect.top, 6);
        EXPECT_EQ(texts[0].back, c.back0) << c.mx;
        EXPECT_EQ(texts[0].color, c.text0);
        EXPECT_EQ(texts[1].text, " ｷｰﾀﾞｳﾝ ");
        EXPECT_EQ(texts[1].rect.left, 44);  // the hidden cell takes no room
        EXPECT_EQ(texts[1].back, c.back2) << c.mx;
        EXPECT_EQ(texts[1].color, c.text2);
    }
    // Scrolled sideways, cells are drawn h pixels to the left and hovered where they are drawn.
    rec.records.clear();
    bar.Paint(20, 30, 5);
    const auto texts = rec.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rect.left, -12);
    EXPECT_EQ(texts[1].rect.left, 24);
    EXPECT_EQ(texts[1].back, pw::Rgb(220, 220, 220));
}

TEST_F(PartsPaneKit, LineNumbersFromTheFirstTwelveBytes) {
    struct Case {
        const char* line;
        int32_t want;
    } cases[] = {
        {"        42 x1", 42},  {"42abc", 42},        {"   ", 0},          {"abc 12", 0},
        {" - 0000000042 - 0000000007", 0},            {"000000000012345", 12}, {"", 0},
        {"  4294967295 ", -1}, {"999999999999", -1},  {"       -5 1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dp::LineNumber(c.line), c.want) << c.line;
}

TEST_F(PartsPaneKit, LinesShowSelectionHoverAndHiddenParts) {
    dp::TextPane pane;
    pane.margin = 8;
    pane.font.height = 12;
    pane.font.colour = 0;
    ASSERT_TRUE(pane.font.Create());
    ASSERT_TRUE(pane.buffer.Create(200, 100, nullptr));
    EXPECT_EQ(pane.selected, -2);
    const std::vector<std::string> lines = {"    1 CG  1", "    5 ﾙｰﾌﾟ0", "   12 text1", "no number 1"};
    Recorder rec;
    // The mouse over line 2 (y 8 + 24 .. 8 + 36), a press at line 1 without the click flag: nothing selected.
    pane.pressY = 8 + 12 + 3;
    EXPECT_FALSE(pane.Paint(lines, 0, 8 + 24 + 1, false));
    EXPECT_EQ(pane.selected, -2);
    EXPECT_EQ(pane.hovered, 12);
    ASSERT_EQ(rec.records[0].kind, pw::DrawRecord::Fill);
    EXPECT_EQ(rec.records[0].color, pw::Rgb(255, 255, 255));
    auto texts = rec.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "    1 CG   ");  // the marker drawn as a blank
    EXPECT_EQ(texts[0].rect.left, 8);
    EXPECT_EQ(texts[0].rect.top, 8);
    EXPECT_EQ(texts[1].rect.top, 20);
    EXPECT_EQ(texts[0].color, 0u);
    EXPECT_EQ(texts[1].color, pw::Rgb(200, 200, 200));  // hidden part: grey
    EXPECT_EQ(texts[2].color, 0u);                      // and black again after it
    EXPECT_EQ(texts[2].back, pw::Rgb(255, 230, 230));
    EXPECT_EQ(texts[0].back, pw::Rgb(255, 255, 255));

    // With the click flag, the pressed line is selected (and hovered); it stays selected afterwards.
    rec.records.clear();
    EXPECT_TRUE(pane.Paint(lines, 0, 90, true));
    EXPECT_EQ(pane.selected, 5);
    EXPECT_EQ(pane.hovered, 5);
    texts = rec.Texts();
    EXPECT_EQ(texts[1].back, pw::Rgb(255, 200, 200));
    rec.records.clear();
    pane.Paint(lines, 16, 8 + 12 + 1, false);  // hover over the selected line wins
    texts = rec.Texts();
    EXPECT_EQ(texts[1].back, pw::Rgb(255, 230, 230));
    EXPECT_EQ(texts[0].rect.left, 8 - 16);
    // A line without digits in its first 12 bytes selects 0.
    pane.pressY = 8 + 36 + 2;
    pane.Paint(lines, 0, 90, true);
    EXPECT_EQ(pane.selected, 0);
    // A few pixels above the first line still count as it (the division truncates toward zero).
    pane.pressY = 8 - 5;
    pane.Paint(lines, 0, 90, true);
    EXPECT_EQ(pane.selected, 1);
    // The owner's rules: numbers from a list, no line above the first, a tint.
    dp::TextPane::Rules rules;
    const std::vector<int32_t> numbers = {-1, 7, 8, 9};
    rules.numbers = &numbers;
    rules.truncateTowardZero = false;
    rules.tint = [](int32_t n, pw::ColorRef back) { return n == 9 ? pw::Rgb(1, 2, 3) : back; };
    EXPECT_FALSE(pane.Paint(lines, 0, 90, true, rules));
    pane.pressY = 8 + 12;
    rec.records.clear();
    EXPECT_TRUE(pane.Paint(lines, 0, 2, true, rules));
    EXPECT_EQ(pane.selected, 7);
    EXPECT_EQ(pane.hovered, 7);
    texts = rec.Texts();
    EXPECT_EQ(texts[3].back, pw::Rgb(1, 2, 3));
}

TEST_F(PartsPaneKit, MissingBuffersDrawNothing) {
    dp::TextPane pane;
    dp::HeaderBar bar;
    EXPECT_FALSE(pane.buffer.Create(0, 10, nullptr));
    EXPECT_FALSE(bar.buffer.Create(10, -1, nullptr));
    Recorder rec;
    pane.pressY = 9;
    EXPECT_FALSE(pane.Paint({"1 1"}, 0, 9, true));
    bar.AddCell("a");
    bar.Paint(0, 0, 0);
    EXPECT_EQ(bar.HitTest(0, 9, 0), -1);  // a strip without a buffer is 0 pixels tall
    EXPECT_TRUE(rec.records.empty());
    EXPECT_EQ(pane.selected, -2);
}

TEST_F(PartsPaneKit, ScrollBarsAndTheWheel) {
    Pane p("PartsKitScroll");
    ASSERT_TRUE(p.cleateWindow("PartsKitScroll", pw::WS_OVERLAPPEDWINDOW | pw::WS_VSCROLL | pw::WS_HSCROLL, 0, 0, 300,
                               200, nullptr, nullptr, nullptr));
    dp::CGuiVScrollBar v;
    dp::CGuiHScrollBar h;
    EXPECT_EQ(v.bar, pw::SB_VERT);
    EXPECT_EQ(h.bar, pw::SB_HORZ);
    v.window = h.window = p.hwnd;
    v.page = 10, v.range = 101;
    v.Apply();
    h.page = 300, h.range = 600;
    h.Apply();
    struct Step {
        int delta, want;
    } steps[] = {{-120, 3}, {-240, 9}, {120, 6}, {-60, 6}, {-120 * 40, 91}, {360, 82}, {120 * 100, 0}};
    for (const Step& s : steps) {
        v.Wheel(pw::WParam(uint32_t(uint16_t(int16_t(s.delta))) << 16));
        EXPECT_EQ(v.Position(), s.want) << s.delta;
    }
    h.Scroll(pw::SB_PAGEDOWN);
    EXPECT_EQ(h.Position(), 300);
    EXPECT_EQ(v.Position(), 0);
    // The wheel target names the pane pressed last; the main window hands it the wheel.
    dp::WheelTarget target = nullptr;
    dp::WheelTarget* slot = &target;
    *slot = &p;
    target->OnWheel(0x00780000);
    ASSERT_EQ(p.wheels.size(), 1u);
    EXPECT_EQ(p.wheels[0], pw::WParam(0x00780000));
}

// The panes' one look: black lines, and white titles on grey, of the pane's line height and margin.
TEST_F(PartsPaneKit, PanesSetUpTheirLinesAndStripAlike) {
    dp::TextPane text;
    text.font.colour = pw::Rgb(1, 2, 3);
    text.SetUp(6, 14);
    EXPECT_EQ(text.margin, 6);
    EXPECT_EQ(text.font.height, 14);
    EXPECT_EQ(text.font.colour, 0u);
    EXPECT_TRUE(text.font.font);
    dp::HeaderBar strip;
    strip.SetUp(5, 13);
    EXPECT_EQ(strip.margin, 5);
    EXPECT_EQ(strip.fontHeight, 13);
    EXPECT_EQ(strip.font.height, 13);
    EXPECT_EQ(strip.font.colour, pw::Rgb(255, 255, 255));
    EXPECT_EQ(strip.background, pw::Rgb(180, 180, 180));
    EXPECT_TRUE(strip.font.font);
}

// The kit in the parts debugger's flavour: its boxes name the class, its
// back buffer has no grey fill, its grid's bars are windows of the same flavour.
TEST_F(PartsPaneKit, TheKitInThePartsDebuggersFlavour) {
    Pane top("PartsKitTop"), twin("PartsKitTop"), a("PartsKitA"), b("PartsKitB");
    ASSERT_TRUE(top.cleateWindow("top", pw::WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr));
    EXPECT_FALSE(twin.cleateWindow("twin", pw::WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr));
    std::vector<std::pair<std::string, std::string>> boxes;
    for (const auto& r : platform::responder::Records())
        if (r.kind == platform::responder::Record::Kind::MessageBox) boxes.emplace_back(r.text, r.caption);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "ウィンドウクラス登録失敗\nPartsKitTop");
    EXPECT_EQ(boxes[0].second, "CWindow/addWindowClass/error");
    dp::BackBuffer buffer;
    ASSERT_TRUE(buffer.Create(4, 4, nullptr));
    buffer.FillGrey();
    EXPECT_EQ(buffer.pixels[0] | buffer.pixels[1] | buffer.pixels[2], 0);
    pw::Rect client;
    pw::GetClientRect(top.hwnd, client);
    for (Pane* p : {&a, &b})
        ASSERT_TRUE(p->cleateWindow(p->className, pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 100, 100, top.hwnd, nullptr,
                                    nullptr));
    dp::CSplitWindow grid;
    ASSERT_TRUE(grid.Create("PartsKitGrid", top.hwnd, nullptr, 1, 2, 8, pw::Rgb(210, 210, 210)));
    ASSERT_EQ(grid.heightBars.size(), 1u);
    EXPECT_EQ(&grid.heightBars[0]->flavour, &spritekit::kPartsDebuggerKit);
    EXPECT_TRUE(grid.SetPane(&a, 0, 0));
    EXPECT_TRUE(grid.SetPane(&b, 0, 1));
    grid.minWidth = 50, grid.minHeight = 20;
    grid.Fit(client.Width(), client.Height());
    grid.Fit(client.Width(), client.Height());
    EXPECT_EQ(spritekit::PlaceOf(a.hwnd), (pw::Rect{0, 0, client.Width(), 100}));
    EXPECT_EQ(spritekit::PlaceOf(b.hwnd), (pw::Rect{0, 108, client.Width(), client.Height()}));
    // A pane's window closed with its parent forgets its handle at once.
    top.destroyWindow();
    EXPECT_EQ(a.hwnd, nullptr);
}

}  // namespace
