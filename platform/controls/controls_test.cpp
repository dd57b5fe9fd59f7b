// The standard controls worked by clicks and keys on the headless back end,
// their state read back through their own messages and the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/placement.h"
#include "platform/controls/resources.h"
#include "tests/support/temp_game.h"
#include "platform/window/headless.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;

namespace {

// One notification that reached the frame. FrameProc adds them and Codes picks them out by id.
// WM_NOTIFY codes are negative ints stored unsigned, so TVN_SELCHANGEDA (-402) is kept as
// 4294966894 and must be cast before it is compared.
struct Note {
    uint32_t msg;
    uint32_t id, code;
};
// Global because a window procedure is a plain function with no way to the fixture; SetUp empties
// it for each test.
std::vector<Note> g_notes;

// Records and then hands on to DefWindowProc, so listening does not change how the frame behaves.
// WM_COMMAND carries both values in wParam: id 103 with EN_CHANGE arrives as 0x03000067.
pw::LResult FrameProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg == pw::WM_COMMAND) g_notes.push_back({msg, pw::LoWord(wp), pw::HiWord(wp)});
    if (msg == pw::WM_NOTIFY) {
        // NmTreeView begins with its NmHdr, so the header can be read without knowing which notice
        // came.
        const auto* nm = reinterpret_cast<const pw::NmHdr*>(lp);
        g_notes.push_back({msg, static_cast<uint32_t>(nm->id), static_cast<uint32_t>(nm->code)});
    }
    return pw::DefWindowProc(w, msg, wp, lp);
}

// Gives each test a fresh headless desktop and a visible frame whose procedure records
// notifications. Input calls only queue or send messages to the controls, so the tests call Drain
// before they look at results or pixels.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        g_notes.clear();
        // Clears a registration left under this name before the asserted RegisterClass below.
        pw::UnregisterClass("ControlsTestFrame");
        pw::WindowClass c;
        c.name = "ControlsTestFrame";
        c.proc = &FrameProc;
        // A class background is given as the colour index plus one, as in Windows, so that index 0
        // differs from no background.
        c.background = pw::COLOR_BTNFACE + 1;
        ASSERT_TRUE(pw::RegisterClass(c));
        // The status bar tests rely on this place and size: with the frame at 0, 0, a bar docked
        // at its bottom ends at y = 300.
        frame = pw::CreateWindowEx(0, "ControlsTestFrame", "frame", pw::WS_OVERLAPPEDWINDOW | pw::WS_VISIBLE, 0, 0,
                                   400, 300, nullptr, 0, nullptr);
        ASSERT_NE(frame, nullptr);
        Drain();
    }
    void TearDown() override {
        // The window goes before its class, since Windows refuses to unregister a class that still
        // has windows.
        pw::DestroyWindow(frame);
        pw::UnregisterClass("ControlsTestFrame");
        hl::Reset();
    }
    void Drain() {
        pw::Msg m;
        // The bound ends the loop even if a window keeps causing new messages, such as a paint
        // that is asked for again each time; the test then fails on its checks instead of hanging.
        for (int i = 0; i < 20000 && pw::PeekMessage(m); ++i) pw::DispatchMessage(m);
    }
    // Uses EXPECT_NE because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    pw::WindowHandle Make(const char* cls, const char* text, uint32_t style, int x, int y, int w, int h, int id,
                          uint32_t ex = 0) {
        pw::WindowHandle c =
            pw::CreateWindowEx(ex, cls, text, pw::WS_CHILD | pw::WS_VISIBLE | style, x, y, w, h, frame, id, nullptr);
        EXPECT_NE(c, nullptr) << cls;
        return c;
    }
    // Keeps the order of arrival, which the edit test depends on, and mixes WM_COMMAND and
    // WM_NOTIFY codes, as msg is not looked at.
    std::vector<uint32_t> Codes(uint32_t id) {
        std::vector<uint32_t> out;
        for (const Note& n : g_notes)
            if (n.id == id) out.push_back(n.code);
        return out;
    }
    // The point is in the window's own pixels and the answer is 0xRRGGBB. A failed read marks the
    // test as failed and answers 0, which is also black.
    uint32_t Pixel(pw::WindowHandle w, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(hl::ReadPixel(w, {x, y}, &v));
        return v;
    }
    // Puts a ColorRef in the order Pixel answers in: Rgb(255, 0, 0) becomes 0xFF0000.
    static uint32_t Hex(pw::ColorRef c) {
        return (static_cast<uint32_t>(pw::RValue(c)) << 16) | (pw::GValue(c) << 8) | pw::BValue(c);
    }
    pw::WindowHandle frame = nullptr;
};

TEST_F(ControlsTest, PushButtonTellsItsParentUnlessDisabled) {
    pw::WindowHandle b = Make(pw::kButtonClass, "OK", pw::BS_PUSHBUTTON, 10, 10, 80, 24, 101);
    hl::Click(b, {40, 12});
    Drain();
    EXPECT_EQ(Codes(101), (std::vector<uint32_t>{pw::BN_CLICKED}));
    // Drops the first click's note, so the empty list below speaks for the disabled button alone.
    g_notes.clear();
    pw::EnableWindow(b, false);
    hl::Click(b, {40, 12});
    Drain();
    EXPECT_TRUE(Codes(101).empty());
    // A press that leaves the button before release is no click.
    pw::EnableWindow(b, true);
    hl::MouseButton(b, {40, 12}, 1, true);
    hl::MouseMoveTo(b, {200, 200});
    // The point is counted from the button's corner and lies outside its 80 x 24 pixels, though
    // the release is still sent to the button.
    hl::MouseButton(b, {200, 200}, 1, false);
    Drain();
    EXPECT_TRUE(Codes(101).empty());
}

TEST_F(ControlsTest, CheckBoxTogglesByClickAndSpace) {
    pw::WindowHandle c = Make(pw::kButtonClass, "wrap", pw::BS_AUTOCHECKBOX, 10, 10, 120, 20, 102);
    EXPECT_EQ(pw::SendMessage(c, pw::BM_GETCHECK, 0, 0), pw::BST_UNCHECKED);
    hl::Click(c, {5, 10});
    Drain();
    EXPECT_EQ(pw::SendMessage(c, pw::BM_GETCHECK, 0, 0), pw::BST_CHECKED);
    // The tick is drawn in the box.
    int ink = 0;
    // Counting dark pixels in the leftmost 13 columns leaves the exact shape of the tick free.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 13; ++x) ink += Pixel(c, x, y) == Hex(pw::GetSysColor(pw::COLOR_WINDOWTEXT));
    EXPECT_GT(ink, 5);
    hl::PressKey(c, "Space");
    Drain();
    EXPECT_EQ(pw::SendMessage(c, pw::BM_GETCHECK, 0, 0), pw::BST_UNCHECKED);
    // One note is from the mouse and one from Space; asking with BM_GETCHECK adds none.
    EXPECT_EQ(Codes(102), (std::vector<uint32_t>{pw::BN_CLICKED, pw::BN_CLICKED}));
}

TEST_F(ControlsTest, EditTakesTypedCp932TextAndTellsUpdateBeforeChange) {
    pw::WindowHandle e = Make(pw::kEditClass, "", pw::ES_AUTOHSCROLL, 10, 10, 150, 22, 103, pw::WS_EX_CLIENTEDGE);
    // The click also gives the edit the focus, which is why EN_SETFOCUS is the first code expected
    // below.
    hl::Click(e, {5, 5});
    hl::TypeText(e, "ab\xE6\xBC\xA2");  // "ab" and a kanji, as the desktop sends them (UTF-8)
    Drain();
    EXPECT_EQ(pw::GetFocus(), e);
    // The kanji went in as three UTF-8 bytes and is held as two CP932 bytes, so this literal has
    // to be compiled as CP932 too.
    EXPECT_EQ(pw::GetWindowText(e), "ab漢");
    const auto codes = Codes(103);
    // Asserted, because the lines below index the first three codes. The later characters add
    // codes of their own, hence at least three.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], pw::EN_SETFOCUS);
    EXPECT_EQ(codes[1], pw::EN_UPDATE);
    EXPECT_EQ(codes[2], pw::EN_CHANGE);
    // Backspace takes the whole two-byte character; Home and Delete the first.
    hl::PressKey(e, "Backspace");
    // Backspace has left "ab"; Home and Delete then take the "a", which leaves "b".
    hl::PressKey(e, "Home");
    hl::PressKey(e, "Delete");
    Drain();
    EXPECT_EQ(pw::GetWindowText(e), "b");
    // Limited and read-only edits refuse more.
    pw::SendMessage(e, pw::EM_LIMITTEXT, 2, 0);
    // The caret is still at the front after Delete, so End is needed for "x" to land behind "b".
    // That reaches the limit of 2, and "y" and "z" are refused.
    hl::PressKey(e, "End");
    hl::TypeText(e, "xyz");
    Drain();
    EXPECT_EQ(pw::GetWindowText(e), "bx");
    pw::SendMessage(e, pw::EM_SETREADONLY, 1, 0);
    hl::PressKey(e, "Backspace");
    Drain();
    EXPECT_EQ(pw::GetWindowText(e), "bx");
}

TEST_F(ControlsTest, ComboOpensAListAndTakesTheClickedLine) {
    pw::WindowHandle c = Make(pw::kComboBoxClass, "", pw::CBS_DROPDOWNLIST, 10, 10, 120, 22, 104);
    // The pointer is to the loop variable, so the combo has to copy each text before SendMessage
    // returns; CB_GETLBTEXT below shows that it did.
    for (std::string_view s : {std::string_view("一"), std::string_view("two"), std::string_view("三")})
        pw::SendMessage(c, pw::CB_ADDSTRING, 0, reinterpret_cast<pw::LParam>(&s));
    EXPECT_EQ(pw::SendMessage(c, pw::CB_GETCOUNT, 0, 0), 3);
    // Adding lines selects none of them.
    EXPECT_EQ(pw::SendMessage(c, pw::CB_GETCURSEL, 0, 0), pw::CB_ERR);
    hl::Click(c, {60, 10});
    Drain();
    EXPECT_EQ(pw::SendMessage(c, pw::CB_GETDROPPEDSTATE, 0, 0), 1);
    // The list lies under the field: its second line is 16 + 8 pixels below the field's bottom.
    hl::Click(c, {60, 22 + 16 + 8});
    Drain();
    EXPECT_EQ(pw::SendMessage(c, pw::CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(pw::SendMessage(c, pw::CB_GETCURSEL, 0, 0), 1);
    std::string text;
    pw::SendMessage(c, pw::CB_GETLBTEXT, 1, reinterpret_cast<pw::LParam>(&text));
    EXPECT_EQ(text, "two");
    const auto codes = Codes(104);
    // Searched for instead of comparing the whole list, so notifications for opening and closing
    // may stand beside it.
    EXPECT_NE(std::find(codes.begin(), codes.end(), pw::CBN_SELCHANGE), codes.end());
    hl::PressKey(c, "Down");
    Drain();
    EXPECT_EQ(pw::SendMessage(c, pw::CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(pw::SendMessage(c, pw::CB_SETCURSEL, 7, 0), pw::CB_ERR);
}

TEST_F(ControlsTest, ProgressBarFillsItsShare) {
    pw::WindowHandle p = Make(pw::kProgressClass, "", 0, 10, 10, 204, 20, 105);
    // Here wParam is the low end and lParam the high end of the range.
    pw::SendMessage(p, pw::PBM_SETRANGE32, 0, 200);
    pw::SendMessage(p, pw::PBM_SETPOS, 100, 0);
    EXPECT_EQ(pw::SendMessage(p, pw::PBM_GETPOS, 0, 0), 100);
    pw::SendMessage(p, pw::PBM_SETPOS, 1000, 0);  // clamped
    EXPECT_EQ(pw::SendMessage(p, pw::PBM_GETPOS, 0, 0), 200);
    pw::SendMessage(p, pw::PBM_SETPOS, 50, 0);
    Drain();
    const uint32_t hi = Hex(pw::GetSysColor(pw::COLOR_HIGHLIGHT));
    // 50 of 200 is a quarter, about 51 of the 204 pixels, so x = 4 is filled and x = 150 is not.
    EXPECT_EQ(Pixel(p, 4, 10), hi);
    EXPECT_NE(Pixel(p, 150, 10), hi);
}

TEST_F(ControlsTest, StatusBarDocksAndKeepsItsPartsTexts) {
    // Made with no size at all: the bar takes its place and width from the parent when it is
    // created.
    pw::WindowHandle s = Make(pw::kStatusClass, "", 0, 0, 0, 0, 0, 106);
    pw::Rect r;
    pw::GetWindowRect(s, r);
    EXPECT_EQ(r, (pw::Rect{0, 300 - pw::kStatusBarHeight, 400, 300}));
    const int rights[] = {100, 250, -1};
    // The edges give the parts 0 to 100, 100 to 250, and 250 to the bar's end.
    EXPECT_EQ(pw::SendMessage(s, pw::SB_SETPARTS, 3, reinterpret_cast<pw::LParam>(rights)), 1);
    const std::string_view t1 = "行 12", bad = "x";
    EXPECT_EQ(pw::SendMessage(s, pw::SB_SETTEXTA, 1, reinterpret_cast<pw::LParam>(&t1)), 1);
    // There are parts 0 to 2, so part 9 is refused with 0.
    EXPECT_EQ(pw::SendMessage(s, pw::SB_SETTEXTA, 9, reinterpret_cast<pw::LParam>(&bad)), 0);
    std::string got;
    pw::SendMessage(s, pw::SB_GETTEXTA, 1, reinterpret_cast<pw::LParam>(&got));
    EXPECT_EQ(got, "行 12");
    Drain();
    int ink = 0;
    // Looks at the columns of part 1 only, so a text drawn in another part would not count.
    for (int x = 100; x < 250; ++x)
        for (int y = 0; y < pw::kStatusBarHeight; ++y) ink += Pixel(s, x, y) == Hex(pw::GetSysColor(pw::COLOR_BTNTEXT));
    EXPECT_GT(ink, 10);
    pw::SetClientSize(frame, 500, 320);  // the frame passes its WM_SIZE on
    // The message carries a size of 0 x 0, yet the bar must end up 500 wide: it measures its
    // parent and does not use the message's size.
    pw::SendMessage(s, pw::WM_SIZE, 0, 0);
    pw::GetWindowRect(s, r);
    EXPECT_EQ(r, (pw::Rect{0, 320 - pw::kStatusBarHeight, 500, 320}));
}

// The caller owns the bitmap and deletes it. Each square leaves a margin of 3 pixels on all four
// sides, so the picture is the same whichever row comes first.
pw::GdiObject Strip() {
    // Three 16 x 15 pictures: red, green, blue squares on magenta.
    std::vector<uint8_t> px(48 * 15 * 4);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 48; ++x) {
            // The bytes are blue, green, red, alpha. At x = 20, y = 5 the picture is k = 1 and the
            // column within it 4, so the pixel is inside the square: 0, 255, 0, green.
            uint8_t* p = &px[(y * 48 + x) * 4];
            const bool in = x % 16 >= 3 && x % 16 < 13 && y >= 3 && y < 12;
            const int k = x / 16;
            p[0] = in ? (k == 2 ? 255 : 0) : 255;
            p[1] = in ? (k == 1 ? 255 : 0) : 0;
            p[2] = in ? (k == 0 ? 255 : 0) : 255;
            p[3] = 255;
        }
    return pw::CreateBitmapFromPixels(48, 15, 32, px.data(), 48 * 4);
}

TEST_F(ControlsTest, ToolbarClicksCheckButtonsAndShowsTipsAfterADelay) {
    pw::WindowHandle tb = Make(pw::kToolbarClass, "", pw::TBSTYLE_FLAT | pw::TBSTYLE_TOOLTIPS, 0, 0, 0, 0, 107);
    pw::GdiObject strip = Strip();
    EXPECT_EQ(pw::SendMessage(tb, pw::TB_SETSTRIP, pw::MakeWParam(16, 15), reinterpret_cast<pw::LParam>(strip)), 1);
    pw::DeleteObject(strip);  // the toolbar keeps its own copy
    // Pictures 0 and 2 are used and 1 is passed over, so a toolbar that counted buttons instead of
    // reading the index would show green.
    pw::TbButton buttons[3];
    buttons[0] = {0, 201, pw::TBSTATE_ENABLED, pw::TBSTYLE_BUTTON, "走る"};
    buttons[1] = {0, 0, 0, pw::TBSTYLE_SEP, ""};
    buttons[2] = {2, 202, pw::TBSTATE_ENABLED, pw::TBSTYLE_CHECK, "watch"};
    pw::SendMessage(tb, pw::TB_ADDBUTTONS, 3, reinterpret_cast<pw::LParam>(buttons));
    Drain();
    // Button 1 spans x 2..25; the separator 25..33; button 3 33..56.
    EXPECT_EQ(Pixel(tb, 2 + 11, 2 + 11), 0xFF0000u);  // red picture, magenta left out
    EXPECT_EQ(Pixel(tb, 33 + 11, 2 + 11), 0x0000FFu);
    // Near the button's corner there is no square, so the button face must show there and not the
    // strip's magenta.
    EXPECT_EQ(Pixel(tb, 2 + 4, 2 + 4), Hex(pw::GetSysColor(pw::COLOR_BTNFACE)));
    hl::Click(tb, {40, 10});
    Drain();
    EXPECT_EQ(pw::SendMessage(tb, pw::TB_ISBUTTONCHECKED, 202, 0), 1);
    // The id is the button's command, not the toolbar's 107, and a check button reports its click
    // like a plain one.
    EXPECT_EQ(Codes(202), (std::vector<uint32_t>{pw::BN_CLICKED}));
    // Disabled: no command.
    pw::SendMessage(tb, pw::TB_ENABLEBUTTON, 201, 0);
    EXPECT_EQ(pw::SendMessage(tb, pw::TB_ISBUTTONENABLED, 201, 0), 0);
    hl::Click(tb, {10, 10});
    Drain();
    EXPECT_TRUE(Codes(201).empty());
    // Hovering: the tip shows after its delay, and goes when the mouse leaves.
    hl::MouseMoveTo(tb, {44, 10});
    Drain();
    std::string tip;
    // The mouse rests on the button but no time has passed on the headless clock, so no tip is up
    // yet.
    EXPECT_EQ(pw::SendMessage(tb, pw::TB_GETSHOWNTIP, 0, reinterpret_cast<pw::LParam>(&tip)), 0);
    // Moves the headless clock past the 500 ms delay without waiting; the Drain after it lets the
    // due messages run.
    hl::Advance(pw::kTooltipDelayMs + 10);
    Drain();
    EXPECT_EQ(pw::SendMessage(tb, pw::TB_GETSHOWNTIP, 0, reinterpret_cast<pw::LParam>(&tip)), 1);
    EXPECT_EQ(tip, "watch");
    // The tip starts at the button's left edge, 33, and 2 pixels under its bottom, 2 + 22; one
    // more pixel each way gives (34, 27).
    EXPECT_EQ(Pixel(frame, 33 + 1, 2 + 22 + 2 + 1), Hex(pw::GetSysColor(pw::COLOR_INFOBK)));  // inside its frame
    hl::MouseMoveTo(frame, {200, 200});
    Drain();
    EXPECT_EQ(pw::SendMessage(tb, pw::TB_GETSHOWNTIP, 0, reinterpret_cast<pw::LParam>(&tip)), 0);
}

// Set by the test from SetWindowProc's answer; TreeSub needs it to pass messages on, and with null
// CallWindowProc would answer 0 for each of them.
pw::WndProc g_treeOld = nullptr;
int g_treeSeen = 0;
// Counts presses and passes every message on, so the tree goes on working underneath.
pw::LResult TreeSub(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg == pw::WM_LBUTTONDOWN) ++g_treeSeen;
    return pw::CallWindowProc(g_treeOld, w, msg, wp, lp);
}

// Leaves after at TVI_LAST, so siblings stand in the order of the calls, and textLen at -1, so the
// text is read up to its terminator. The const_cast is needed because TvItem uses the same pointer
// for a buffer to fill.
pw::TreeItem Insert(pw::WindowHandle tv, pw::TreeItem parent, const char* text, int image) {
    pw::TvInsertStruct is;
    is.parent = parent;
    is.item.mask = pw::TVIF_TEXT | pw::TVIF_IMAGE | pw::TVIF_SELECTEDIMAGE;
    is.item.text = const_cast<char*>(text);
    is.item.image = is.item.selectedImage = image;
    return reinterpret_cast<pw::TreeItem>(pw::SendMessage(tv, pw::TVM_INSERTITEMA, 0, reinterpret_cast<pw::LParam>(&is)));
}

TEST_F(ControlsTest, TreeViewExpandsSelectsAndCanBeSubclassed) {
    pw::WindowHandle tv =
        Make(pw::kTreeViewClass, "", pw::TVS_HASBUTTONS | pw::TVS_HASLINES | pw::TVS_LINESATROOT | pw::WS_VSCROLL, 10,
             10, 200, 100, 108, pw::WS_EX_CLIENTEDGE);
    pw::GdiObject strip = Strip();
    pw::ImageList images = pw::ImageListCreate(strip, 16, pw::Rgb(255, 0, 255));
    pw::DeleteObject(strip);
    EXPECT_EQ(pw::ImageListCount(images), 3);
    pw::SendMessage(tv, pw::TVM_SETIMAGELIST, 0, reinterpret_cast<pw::LParam>(images));
    pw::TreeItem root = Insert(tv, pw::TVI_ROOT, "関数", 0);
    pw::TreeItem kid = Insert(tv, root, "main", 1);
    Insert(tv, root, "sub", 2);
    for (int i = 0; i < 10; ++i) Insert(tv, pw::TVI_ROOT, "more", 0);
    // 1 + 2 + 10 items: the two children count although their parent is still closed.
    EXPECT_EQ(pw::SendMessage(tv, pw::TVM_GETCOUNT, 0, 0), 13);
    g_treeOld = pw::SetWindowProc(tv, &TreeSub);
    ASSERT_NE(g_treeOld, nullptr);
    Drain();
    // The root's button is left of its picture: clicking it expands.
    hl::Click(tv, {2 + 8, 9});
    Drain();
    pw::TvItem it;
    it.mask = pw::TVIF_STATE;
    it.item = root;
    pw::SendMessage(tv, pw::TVM_GETITEMA, 0, reinterpret_cast<pw::LParam>(&it));
    EXPECT_TRUE(it.state & pw::TVIS_EXPANDED);
    // The subclass saw the press and the tree still expanded, so the message went through both
    // procedures.
    EXPECT_EQ(g_treeSeen, 1);
    // The second row is the child; clicking its text selects it.
    hl::Click(tv, {80, 18 + 9});
    Drain();
    EXPECT_EQ(pw::SendMessage(tv, pw::TVM_GETNEXTITEM, pw::TVGN_CARET, 0), reinterpret_cast<pw::LResult>(kid));
    const auto codes = Codes(108);
    EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<uint32_t>(pw::TVN_SELCHANGEDA)), codes.end());
    // Exactly "main" and its terminator, so a miscount of one in the size check would cut the
    // text.
    char buf[5];
    it.mask = pw::TVIF_TEXT;
    it.item = kid;
    it.text = buf;
    it.textMax = sizeof buf;
    pw::SendMessage(tv, pw::TVM_GETITEMA, 0, reinterpret_cast<pw::LParam>(&it));
    EXPECT_EQ(std::string(buf), "main");
    hl::PressKey(tv, "Down");
    Drain();
    EXPECT_NE(pw::SendMessage(tv, pw::TVM_GETNEXTITEM, pw::TVGN_CARET, 0), reinterpret_cast<pw::LResult>(kid));
    // 13 rows in 96 pixels: the bar is there and scrolls.
    pw::ScrollInfo si;
    pw::GetScrollInfo(tv, pw::SB_VERT, &si);
    // The open root makes 13 rows, numbered 0 to 12. The edges take 4 of the 100 pixels, and 96 /
    // 18 gives 5 whole rows to a page.
    EXPECT_EQ(si.max, 12);
    EXPECT_EQ(si.page, 5u);
    // Bad items are refused.
    it.item = reinterpret_cast<pw::TreeItem>(0x42);
    EXPECT_EQ(pw::SendMessage(tv, pw::TVM_GETITEMA, 0, reinterpret_cast<pw::LParam>(&it)), 0);
    EXPECT_EQ(pw::SendMessage(tv, pw::TVM_DELETEITEM, 0, 0x42), 0);
    // The tree goes first because it keeps the image list without owning it.
    pw::DestroyWindow(tv);
    EXPECT_TRUE(pw::ImageListDestroy(images));
}

TEST_F(ControlsTest, PlacementAndViewValuesGoToTheSettingsStore) {
    TempGameFolder game;
    const char* key = "Software\\Velqsoft\\OrvaneIDE\\KitTest";
    EXPECT_FALSE(pw::RestoreWindowPlacement(frame, key));  // nothing stored yet
    pw::WindowPlacement p;
    // The sides are left, top, right and bottom, so this is a window of 333 x 222.
    p.normal = {120, 80, 120 + 333, 80 + 222};
    ASSERT_TRUE(pw::SetWindowPlacement(frame, p));
    ASSERT_TRUE(pw::SaveWindowPlacement(frame, key));
    // Moves the window away from the saved place, so that the restore below has something to
    // change.
    p.normal = {0, 0, 100, 100};
    pw::SetWindowPlacement(frame, p);
    ASSERT_TRUE(pw::RestoreWindowPlacement(frame, key));
    pw::WindowPlacement q;
    pw::GetWindowPlacement(frame, &q);
    EXPECT_EQ(q.normal, (pw::Rect{120, 80, 453, 302}));
    // A size no window may have is refused and changes nothing.
    EXPECT_TRUE(pw::SaveViewValue(key, "Width", 100000));
    EXPECT_FALSE(pw::RestoreWindowPlacement(frame, key));
    pw::GetWindowPlacement(frame, &q);
    EXPECT_EQ(q.normal.Width(), 333);
    EXPECT_EQ(pw::LoadViewValue(key, "Split", 7), 7u);
    EXPECT_TRUE(pw::SaveViewValue(key, "Split", 240));
    // Saved as "Split" and asked for as "split": names match whatever their case.
    EXPECT_EQ(pw::LoadViewValue(key, "split", 7), 240u);
}

TEST_F(ControlsTest, EditKeepsWholeCharactersWhateverBytesArrive) {
    pw::WindowHandle e = Make(pw::kEditClass, "", 0, 10, 10, 150, 22, 109);
    pw::SetFocusWindow(e);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    uint32_t seed = 99;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, as the lowest bits of such a generator repeat after few steps.
        const unsigned b = (seed >> 16) & 0xFF;
        pw::SendMessage(e, pw::WM_CHAR, b, 1);
        // Every seventh step also presses a key, Backspace when i is even and Left when it is odd,
        // so bytes arrive in the middle of the text and between the two halves of a character.
        if (i % 7 == 0) pw::SendMessage(e, pw::WM_KEYDOWN, i % 2 ? pw::VK_LEFT : pw::VK_BACK, 0);
    }
    const std::string t = pw::GetWindowText(e);
    size_t at = 0;
    while (at < t.size()) {
        const unsigned char b = static_cast<unsigned char>(t[at]);
        // The CP932 ranges for the first byte of a two-byte character. A walk from the start must
        // find a valid second byte after each of them, and no control character at the start of
        // any character.
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        ASSERT_TRUE(!lead || pw::IsDoubleByteAt(t, at)) << "a lone lead byte at " << at;
        at += lead ? 2 : 1;
        EXPECT_GE(b, 0x20u);
    }
}

TEST_F(ControlsTest, HelpersMakeToolbarsStatusBarsIconListsAndSortTrees) {
    pw::GdiObject strip = Strip();
    pw::TbButton b[2];
    b[0] = {1, 301, pw::TBSTATE_ENABLED, pw::TBSTYLE_BUTTON, "a"};
    b[1] = {2, 302, pw::TBSTATE_ENABLED, pw::TBSTYLE_CHECK, "b"};
    pw::WindowHandle tb = pw::CreateToolbarEx(frame, pw::WS_VISIBLE | pw::TBSTYLE_TOOLTIPS, 110, strip, 16, 15, b, 2);
    pw::DeleteObject(strip);
    ASSERT_NE(tb, nullptr);
    pw::Rect r;
    // TB_GETITEMRECT goes by index, here 1, while TB_ISBUTTONCHECKED below goes by command, 302.
    ASSERT_EQ(pw::SendMessage(tb, pw::TB_GETITEMRECT, 1, reinterpret_cast<pw::LParam>(&r)), 1);
    hl::Click(tb, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Drain();
    EXPECT_EQ(pw::SendMessage(tb, pw::TB_ISBUTTONCHECKED, 302, 0), 1);
    EXPECT_EQ(pw::SendMessage(tb, pw::TB_GETITEMRECT, 5, reinterpret_cast<pw::LParam>(&r)), 0);
    // Three buttons are announced with no array to read them from, so no toolbar is made.
    EXPECT_EQ(pw::CreateToolbarEx(frame, 0, 111, nullptr, 16, 15, nullptr, 3), nullptr);

    pw::WindowHandle sb = pw::CreateStatusWindow(pw::WS_VISIBLE, "***** StatusBar *****", frame, 112);
    std::string text;
    pw::SendMessage(sb, pw::SB_GETTEXTA, 0, reinterpret_cast<pw::LParam>(&text));
    // The text given at creation is held in part 0.
    EXPECT_EQ(text, "***** StatusBar *****");
    pw::GetWindowRect(sb, r);
    EXPECT_EQ(r.bottom, 300);

    pw::ImageList icons = pw::ImageListCreateEmpty(16, 16, pw::kTransparentColor);
    pw::GdiObject icon = pw::LoadIcon(pw::kToolIcon);
    EXPECT_EQ(pw::ImageListAdd(icons, icon), 0);
    // The same icon is added again and gets an index of its own, as the list does not look for
    // duplicates.
    EXPECT_EQ(pw::ImageListAdd(icons, icon), 1);
    // The list is drawn from later in this test, so it must hold its own copy of the picture by
    // now.
    pw::DeleteObject(icon);
    pw::GdiObject big = pw::LoadIcon(pw::kMainWindowIcon);
    EXPECT_EQ(pw::ImageListAdd(icons, big), -1);  // not the list's size
    pw::DeleteObject(big);
    EXPECT_EQ(pw::ImageListCount(icons), 2);

    pw::WindowHandle tv = Make(pw::kTreeViewClass, "", 0, 10, 40, 150, 100, 113);
    pw::SendMessage(tv, pw::TVM_SETIMAGELIST, 0, reinterpret_cast<pw::LParam>(icons));
    const char* names[] = {"c", "a", "b"};
    for (int i = 0; i < 3; ++i) {
        pw::TvInsertStruct is;
        is.item.mask = pw::TVIF_TEXT | pw::TVIF_PARAM | pw::TVIF_IMAGE;
        is.item.text = const_cast<char*>(names[i]);
        // The letter also goes into param, which is what the comparison gets; it does not see the
        // text.
        is.item.param = names[i][0];
        is.item.image = 1;
        pw::SendMessage(tv, pw::TVM_INSERTITEMA, 0, reinterpret_cast<pw::LParam>(&is));
    }
    // The parent stays TVI_ROOT, so the top level is sorted.
    pw::TvSortCb cb;
    cb.compare = [](intptr_t a, intptr_t b, intptr_t) { return static_cast<int>(a - b); };
    EXPECT_EQ(pw::SendMessage(tv, pw::TVM_SORTCHILDRENCB, 0, reinterpret_cast<pw::LParam>(&cb)), 1);
    std::string order;
    // Walks the top level by asking for the item after the last one, and ends when the answer is
    // 0.
    for (auto it = pw::SendMessage(tv, pw::TVM_GETNEXTITEM, pw::TVGN_ROOT, 0); it;
         it = pw::SendMessage(tv, pw::TVM_GETNEXTITEM, pw::TVGN_NEXT, it)) {
        pw::TvItem item;
        item.mask = pw::TVIF_PARAM;
        item.item = reinterpret_cast<pw::TreeItem>(it);
        pw::SendMessage(tv, pw::TVM_GETITEMA, 0, reinterpret_cast<pw::LParam>(&item));
        order += static_cast<char>(item.param);
    }
    EXPECT_EQ(order, "abc");
    Drain();
    // The icon's glass (light blue) is drawn at the row's picture.
    EXPECT_EQ(Pixel(tv, 2 + 3, 1 + 3), 0x9CC8F0u);
    pw::DestroyWindow(tv);
    pw::ImageListDestroy(icons);
}

}  // namespace
