// The log window component: its lines, the position file, and the window on
// the headless back end (coalesced refresh, auto-scroll, save as, finalizer).
#include "debugger/logwindow/log_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/interface_map.h"
#include "include/component.h"
#include "include/main_window_services.h"
#include "include/shell_services.h"
#include "platform/dialogs/dialogs.h"
#include "platform/window/headless.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;
using Lines = std::vector<std::string>;

namespace {

// Each case feeds its texts in separate Add calls, so "a" followed by "b\n" shows that a line
// stays open between calls. In the trail byte case 0x81 takes the 0x0A with it, and the z lands on
// the same line.
TEST(BriselLines, AppendingAndClearing) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        Lines lines;
    } cases[] = {
        {"pieces join, a line feed ends the line", {"a", "b\n", "c"}, {"ab", "c"}},
        {"a final line feed leaves an empty line", {"x\n"}, {"x", ""}},
        {"a carriage return is a byte", {"a\r\nb"}, {"a\r", "b"}},
        {"a trail byte 0x0A does not end the line", {std::string("\x81\x0Az")}, {std::string("\x81\x0Az")}},
        {"a final lead byte stays one byte", {std::string("q\x82")}, {std::string("q\x82")}},
    };
    for (const Case& c : cases) {
        brisel::LogLines l;
        for (const std::string& t : c.texts) l.Add(t);
        EXPECT_EQ(l.lines, c.lines) << c.what;
    }
    brisel::LogLines l;
    l.Add("abcd\nxy");
    // The longest line is "abcd" with 4 bytes; the later and shorter "xy" must not lower the
    // figure.
    EXPECT_EQ(l.longest, 4);
    l.Clear();
    EXPECT_EQ(l.lines, Lines{""});
    EXPECT_EQ(l.longest, 0);
    // The list keeps one empty line even after Clear, so the saved text is one bare line end and
    // not zero bytes.
    EXPECT_EQ(l.SaveBytes(), "\r\n");
    l.Add("x\n");
    // "x\n" makes two lines, "x" and an empty one, and both get their CR LF.
    EXPECT_EQ(l.SaveBytes(), "x\r\n\r\n");
}

TEST(BriselPositionFile, RoundTripAndDamagedForms) {
    const brisel::WindowPos p{-20, 30, 700, 500};
    const std::vector<uint8_t> bytes = brisel::EncodePos(p);
    // Four bytes of tag, four of version and four fields of four bytes make 24.
    ASSERT_EQ(bytes.size(), 24u);
    // The length 8 is passed because the text holds zero bytes; without it the string would end
    // after "BFL".
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("BFL\0\0\0\0\0", 8));
    brisel::WindowPos q;
    ASSERT_TRUE(brisel::DecodePos(bytes, &q));
    EXPECT_EQ(q.x, -20);
    EXPECT_EQ(q.y, 30);
    EXPECT_EQ(q.width, 700);
    EXPECT_EQ(q.height, 500);
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Bad> bad;
    // Copies the good record and changes a single byte, so a refusal can come from that byte
    // alone.
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = bytes;
        b[at] = v;
        return b;
    };
    bad.push_back({"version 1", with(4, 1)});
    // Sixteen bytes hold the tag, the version, x and y; width and height are gone.
    bad.push_back({"ends after y", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16)});
    bad.push_back({"empty", {}});
    bad.push_back({"another tag", with(2, 'X')});
    bad.push_back({"tag without its zero", with(3, 'X')});
    // The width starts at byte 16, so byte 18 adds 0x100000 to it: 700 becomes 1049276.
    bad.push_back({"a width past the window layer's limit", with(18, 0x10)});
    // Byte 23 is the top byte of the little-endian height, and 0x80 there sets the sign bit.
    bad.push_back({"a negative height", with(23, 0x80)});
    for (const Bad& b : bad) {
        brisel::WindowPos r;
        EXPECT_FALSE(brisel::DecodePos(b.bytes, &r)) << b.what;
    }
}

// A main system with the per-run release list and a main window.
struct Main : IMainSystem, ISetCallback, IWindow {
    std::vector<IInterface*> added;
    // Set to false, it makes the lookup of ISetCallback give null, as the last test needs.
    bool hasCallbacks = true;
    // The cast to the interface comes before the change to void*. With several bases their
    // addresses can differ, and a caller that casts the void* back needs the one of that very
    // interface.
    void* GetInterface(const InterfaceID& id) override {
        if (id == IID_SetCallback) return hasCallbacks ? static_cast<ISetCallback*>(this) : nullptr;
        if (id == IID_Window) return static_cast<IWindow*>(this);
        return nullptr;
    }
    void Add(IInterface* o) override { added.push_back(o); }
    void* GetHandle() override { return nullptr; }
    IRect* GetRect() override { return nullptr; }
};

// Empties the queue, then moves the headless clock on by 20 ms, which is past the 15 ms refresh
// delay, so a refresh timer set before the call is due by the second round. Time moved in the last
// round is not followed by another drain.
void Pump() {
    for (int round = 0; round < 3; ++round) {
        pw::Msg m;
        // The cap ends a round even if handling messages keeps producing new ones.
        for (int i = 0; i < 10000 && pw::PeekMessage(m); ++i) {
            if (m.message == pw::WM_QUIT) continue;
            pw::TranslateMessage(m);
            pw::DispatchMessage(m);
        }
        hl::Advance(20);
    }
}

class BriselWindow : public ::testing::Test {
protected:
    // The interface map must exist before the main system is registered in it, and both are in
    // place before the component is created.
    void SetUp() override {
        hl::Reset();
        base::CreateInterfaceMap();
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&main);
        ASSERT_TRUE(brisel::CreateComponent(nullptr));
    }
    // Undoes SetUp in reverse, so the component goes while the interface map and the main system
    // are still there.
    void TearDown() override {
        brisel::DestroyComponent();
        base::DestroyInterfaceMap();
        hl::Reset();
    }
    TempGameFolder game;
    ResponderScope responder;
    Main main;
    // Asks for the current viewer at each use; valid between SetUp and TearDown, as Current() is
    // null outside the component's life.
    brisel::CBriselLogViewer& V() { return *brisel::Current(); }
};

TEST_F(BriselWindow, OpensWritesScrollsSavesAndCloses) {
    EXPECT_EQ(V().IsOpenedViewer(), 0);
    EXPECT_TRUE(V().CloseViewer());  // closed: true
    ASSERT_TRUE(V().OpenViewer());
    EXPECT_EQ(V().IsOpenedViewer(), 1);
    // Opening put one object on the main system's release list; it is released by hand further
    // down.
    ASSERT_EQ(main.added.size(), 1u);
    pw::WindowHandle w = V().Window().Handle();
    EXPECT_EQ(pw::GetWindowText(w), "ログビューワ");
    pw::WindowPlacement wp;
    ASSERT_TRUE(pw::GetWindowPlacement(w, &wp));
    EXPECT_EQ(wp.normal.left, 0);  // no folder: the default place, no file
    EXPECT_EQ(wp.normal.Width(), 640);
    // Opening again changes nothing; a title set now shows at the next open.
    V().SetWindowTitleName("次の題");
    EXPECT_TRUE(V().OpenViewer());
    EXPECT_EQ(V().Window().Handle(), w);
    EXPECT_EQ(pw::GetWindowText(w), "ログビューワ");

    // 200 line feeds give 201 lines, the last one empty.
    for (int i = 0; i < 200; ++i) V().AddText(("line " + std::to_string(i) + "\n").c_str());
    EXPECT_TRUE(V().Window().PaintPending());  // drawn at the next pump, not now
    Pump();
    EXPECT_FALSE(V().Window().PaintPending());
    // Auto-scroll: the view stands at the end of the range from before the
    // refresh (here the one line the window opened with), so a second
    // refresh reaches the last page of the first 200 lines.
    EXPECT_EQ(pw::GetScrollPos(w, pw::SB_VERT), 0);
    // Goes into that empty last line, so the count stays 201 and the scroll range ends at 200.
    V().AddText("more");
    Pump();
    pw::ScrollInfo si;
    si.mask = pw::SIF_ALL;
    ASSERT_TRUE(pw::GetScrollInfo(w, pw::SB_VERT, &si));
    EXPECT_EQ(si.max, 200);
    // The last page starts at max - page + 1: a page of 30 rows would put the position at 171 and
    // show rows 171 to 200.
    EXPECT_EQ(pw::GetScrollPos(w, pw::SB_VERT), 200 - int(si.page) + 1);
    // The text is on the screen: the first cell of a shown line is inked.
    bool ink = false;
    for (int y = 0; y < 16 && !ink; ++y)
        for (int x = 4; x < 12 && !ink; ++x) {
            // Reset to white before each read, so a read that leaves the value alone is not taken
            // for ink.
            uint32_t rgb = 0xFFFFFF;
            hl::ReadPixel(w, {x, y}, &rgb);
            ink = rgb == 0;
        }
    EXPECT_TRUE(ink);
    // End and Home do nothing; Up moves one line.
    const int pos = pw::GetScrollPos(w, pw::SB_VERT);
    pw::SendMessage(w, pw::WM_KEYDOWN, pw::VK_HOME, 0);
    EXPECT_EQ(pw::GetScrollPos(w, pw::SB_VERT), pos);
    pw::SendMessage(w, pw::WM_KEYDOWN, pw::VK_UP, 0);
    EXPECT_EQ(pw::GetScrollPos(w, pw::SB_VERT), pos - 1);

    // Save as: the timestamped name, then the result box captioned with the title.
    V().ClearText();
    V().AddText("x\n");
    // The answer must be waiting before the command is sent, because SendMessage returns after the
    // window has handled it, dialog included.
    responder.Answer(platform::kSaveFileSave);
    pw::SendMessage(w, pw::WM_COMMAND, brisel::kCommandSaveAs, 0);
    std::string saved;
    // No break here: the last dialog record wins.
    for (const auto& r : responder.Records())
        if (r.kind == platform::responder::Record::Kind::Dialog) saved = r.text;
    // rfind with position 0 can match at the very start alone, so this tests for a prefix.
    ASSERT_EQ(saved.rfind("Log", 0), 0u) << saved;
    EXPECT_NE(saved.find("年"), std::string::npos);
    EXPECT_EQ(game.Get(saved), "x\r\n\r\n");
    ASSERT_FALSE(responder.BoxTexts().empty());
    EXPECT_EQ(responder.BoxTexts().back(), "【 " + saved + " 】\n保存しました");
    // Still the old title, though another was set above: the window keeps the one it was opened
    // with.
    EXPECT_EQ(responder.BoxCaptions().back(), "ログビューワ");

    // The auto-scroll item turns it off.
    pw::SendMessage(w, pw::WM_COMMAND, brisel::kCommandAutoScroll, 0);
    EXPECT_FALSE(V().AutoScroll());

    // The finalizer closes the window once; the text stays.
    main.added[0]->Release();
    EXPECT_EQ(V().IsOpenedViewer(), 0);
    ASSERT_TRUE(V().OpenViewer());
    // The title set during the first opening shows now that the window is made again.
    EXPECT_EQ(pw::GetWindowText(V().Window().Handle()), "次の題");
    main.added[0]->Release();  // released already: no target
    EXPECT_EQ(V().IsOpenedViewer(), 1);
    EXPECT_TRUE(V().CloseViewer());
    // Neither the finalizer nor CloseViewer clears the text; it is what was added before saving.
    EXPECT_EQ(V().Lines().lines, (Lines{"x", ""}));
}

TEST_F(BriselWindow, PositionFileKeepsThePlaceAndADamagedOneIsIgnored) {
    game.PutFolder("save");
    // Set before opening, since the place is read from this folder as the window opens.
    V().SetSaveFolderName("save");
    ASSERT_TRUE(V().OpenViewer());
    pw::WindowHandle w = V().Window().Handle();
    pw::MoveWindow(w, 40, 50, 500, 300, true);
    pw::WindowPlacement before;
    // The stored place is compared with what the window layer reports, not with the numbers given
    // to MoveWindow.
    ASSERT_TRUE(pw::GetWindowPlacement(w, &before));
    ASSERT_TRUE(V().CloseViewer());
    // Closing the window is what writes the file.
    const std::string file = game.Get("save\\LogViewerWindowPos.sav");
    ASSERT_EQ(file.size(), 24u);
    brisel::WindowPos p;
    ASSERT_TRUE(brisel::DecodePos(std::vector<uint8_t>(file.begin(), file.end()), &p));
    EXPECT_EQ(p.x, before.normal.left);
    EXPECT_EQ(p.width, before.normal.Width());
    ASSERT_TRUE(V().OpenViewer());
    pw::WindowPlacement again;
    ASSERT_TRUE(pw::GetWindowPlacement(V().Window().Handle(), &again));
    EXPECT_EQ(again.normal, before.normal);
    ASSERT_TRUE(V().CloseViewer());
    // Version 1: the default place.
    std::string damaged = file;
    // Byte 4 is the low byte of the version. The rest still holds the moved place, so getting the
    // default shows that the record is refused as a whole.
    damaged[4] = 1;
    game.Put("save\\LogViewerWindowPos.sav", damaged);
    ASSERT_TRUE(V().OpenViewer());
    ASSERT_TRUE(pw::GetWindowPlacement(V().Window().Handle(), &again));
    EXPECT_EQ(again.normal.left, 0);
    EXPECT_EQ(again.normal.Width(), 640);
    V().CloseViewer();
}

TEST_F(BriselWindow, OpenFailsWithoutTheMainSystemsServices) {
    // Switched off after SetUp made the component, so it is opening that fails, and it leaves no
    // window behind.
    main.hasCallbacks = false;
    EXPECT_FALSE(V().OpenViewer());
    EXPECT_EQ(V().IsOpenedViewer(), 0);
}

}  // namespace
