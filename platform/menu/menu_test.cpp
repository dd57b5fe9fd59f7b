// Menus on the headless back end: navigation by keys and mouse, what reaches
// the window, greying, and the drawn picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/menu/menu.h"
#include "platform/responder.h"
#include "platform/window/headless.h"
#include "platform/window/win.h"

namespace pw = platform::win;
namespace pm = platform::menu;
namespace hl = platform::win::headless;

namespace {

// What the window procedure received, in order of arrival. Tests clear it between phases, so each
// check counts only the messages of its own script.
std::vector<pw::Msg> g_log;

// Logging comes before the early return, so system commands are recorded even though they never
// get to DefWindowProc. Without that return, the SC_CLOSE choices below would get default handling
// in the middle of a test.
pw::LResult Proc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg == pw::WM_COMMAND || msg == pw::WM_SYSCOMMAND || msg == pw::WM_MENUSELECT || msg == pw::WM_INITMENU ||
        msg == pw::WM_KEYDOWN || msg == pw::WM_LBUTTONDOWN || msg == pw::WM_CHAR)
        g_log.push_back({w, msg, wp, lp});
    if (msg == pw::WM_SYSCOMMAND) return 0;  // the test window stays as it is
    return pw::DefWindowProc(w, msg, wp, lp);
}

// The menu tree the tests navigate. By position, file holds 101, a separator, the grey 102, the
// pop-up sub (111, 112) and 103; help holds only 201. The expected commands depend on this order,
// so a new item here shifts the key paths and positions used below.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        g_log.clear();
        pw::WindowDesc d;
        d.clientWidth = 400;
        d.clientHeight = 300;
        w = pw::CreateWindow(d, &Proc, nullptr);
        ASSERT_NE(w, nullptr);
        pw::ShowWindow(w, pw::SW_SHOW);
        bar = pm::CreateMenu();
        file = pm::CreatePopupMenu();
        help = pm::CreatePopupMenu();
        sub = pm::CreatePopupMenu();
        pm::AppendMenu(file, pm::MF_STRING, 101, "開く(&O)");
        pm::AppendMenu(file, pm::MF_SEPARATOR, 0, "");
        pm::AppendMenu(file, pm::MF_STRING | pm::MF_GRAYED, 102, "保存(&S)");
        pm::AppendMenu(sub, pm::MF_STRING, 111, "その一(&1)");
        pm::AppendMenu(sub, pm::MF_STRING, 112, "その二(&2)");
        pm::AppendMenu(file, pm::MF_POPUP, reinterpret_cast<uintptr_t>(sub), "詳しく(&D)");
        pm::AppendMenu(file, pm::MF_STRING, 103, "終了(&X)\tAlt+F4");
        pm::AppendMenu(help, pm::MF_STRING, 201, "情報(&A)");
        pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(file), "ﾌｧｲﾙ(&F)");
        pm::AppendMenu(bar, pm::MF_POPUP, reinterpret_cast<uintptr_t>(help), "ﾍﾙﾌﾟ(&H)");
        ASSERT_TRUE(pm::SetMenu(w, bar));
    }
    void TearDown() override {
        // A test may have destroyed the window already, hence the check. Destroying the window
        // leaves its menus alive, so the bar is destroyed separately and takes the pop-ups it
        // holds with it.
        if (pw::IsWindow(w)) pw::DestroyWindow(w);
        pm::DestroyMenu(bar);
        hl::Reset();
    }
    // Plays a script by emptying the message queue before each of 50 clock steps, so input due at
    // one time is handled before the next falls due. Script times must stay well below 50. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void Run(const std::string& script) {
        std::string err;
        ASSERT_TRUE(hl::AddScript(script, &err)) << err;
        for (int i = 0; i < 50; ++i) {
            pw::Msg m;
            while (pw::PeekMessage(m)) pw::DispatchMessage(m);
            hl::Advance(1);
        }
    }
    // Keys pressed and released in turn at time t.
    static std::string Keys(std::initializer_list<const char*> names) {
        std::string s;
        for (const char* n : names) s += std::string("at 0 key down ") + n + "\nat 0 key up " + n + "\n";
        return s;
    }
    // For WM_COMMAND the command is the low word of wParam, the high word being a notification
    // code; for other messages the whole wParam is returned.
    std::vector<uint32_t> Commands(uint32_t message = pw::WM_COMMAND) const {
        std::vector<uint32_t> out;
        for (const auto& m : g_log)
            if (m.message == message) out.push_back(message == pw::WM_COMMAND ? pw::LoWord(m.wParam) : uint32_t(m.wParam));
        return out;
    }
    // Tells whether the key reached the window itself; keys taken by an open menu never get into
    // the log.
    bool SawKey(int vk) const {
        return std::any_of(g_log.begin(), g_log.end(),
                           [vk](const pw::Msg& m) { return m.message == pw::WM_KEYDOWN && int(m.wParam) == vk; });
    }
    pw::WindowHandle w = nullptr;
    pm::MenuHandle bar = nullptr, file = nullptr, help = nullptr, sub = nullptr;
};

// The first Down after F10 opens the entry with its first item selected, and later ones move. So
// in the 112 case three Downs go to 101, past the separator to the grey 102, then to the pop-up
// item; Right opens it on 111 and the last Down reaches 112.
TEST_F(MenuTest, KeyboardPathsChooseTheirItems) {
    struct Case {
        const char* what;
        std::vector<const char*> keys;
        std::vector<uint32_t> commands;
    } cases[] = {
        {"F10, Enter opens the first entry, Enter takes its first item", {"F10", "Return", "Return"}, {101}},
        {"Alt alone selects the bar", {"Alt", "Down", "Return"}, {101}},
        {"Down skips the separator and the grey item stays", {"F10", "Down", "Down", "Return"}, {}},
        {"Up wraps to the last item", {"F10", "Down", "Up", "Return"}, {103}},
        {"Right opens the next entry", {"F10", "Right", "Down", "Return"}, {201}},
        {"Left wraps to the last entry", {"F10", "Left", "Return", "Return"}, {201}},
        {"Right on a pop-up item opens it", {"F10", "Down", "Down", "Down", "Right", "Down", "Return"}, {112}},
        {"a mnemonic in the open menu", {"F10", "Down", "X"}, {103}},
        {"a mnemonic in a submenu", {"F10", "Down", "D", "2"}, {112}},
        {"Esc closes level by level", {"F10", "Down", "Escape", "Escape", "Return"}, {}},
        {"a grey item's mnemonic does nothing", {"F10", "Down", "S", "Escape", "Escape"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_log.clear();
        std::string s;
        for (const char* k : c.keys) s += std::string("at 0 key down ") + k + "\nat 0 key up " + k + "\n";
        Run(s);
        // Some cases end with a menu still open, such as Enter on the grey item. Closing it here
        // keeps that state out of the next case, which shares the same window.
        pm::CloseMenus(w);
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_FALSE(pm::IsMenuOpen(w));
    }
}

TEST_F(MenuTest, AltLetterOpensTheEntryAndKeysStayWithTheMenu) {
    // H goes down while Alt is held and opens help. A is then the mnemonic of 201, whose choice
    // closes the menu, so B finds none open.
    Run("at 0 key down Alt\nat 0 key down H\nat 0 key up H\nat 0 key up Alt\n" + Keys({"A", "B"}));
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{201}));
    // While the menu was open, A went to it; B came after it closed.
    EXPECT_FALSE(SawKey('A'));
    EXPECT_TRUE(SawKey('B'));
    // The window heard the menu open and close.
    const auto init = std::count_if(g_log.begin(), g_log.end(), [](auto& m) { return m.message == pw::WM_INITMENU; });
    EXPECT_EQ(init, 1);
    auto last = std::find_if(g_log.rbegin(), g_log.rend(), [](auto& m) { return m.message == pw::WM_MENUSELECT; });
    ASSERT_NE(last, g_log.rend());
    // A high word of 0xFFFF with a null lParam is how WM_MENUSELECT reports that the menu has
    // closed. Searching from the back makes this the last such message.
    EXPECT_EQ(pw::HiWord(last->wParam), 0xFFFFu);
    EXPECT_EQ(last->lParam, 0);
    // An unknown letter with Alt opens nothing; Alt+F4 still closes (as a system command).
    g_log.clear();
    // Alt is released only at time 1, so both Q and F4 arrive while it is held. The bar's
    // mnemonics are F and H, so Q matches neither.
    Run("at 0 key down Alt\nat 0 key down Q\nat 0 key up Q\nat 0 key down F4\nat 0 key up F4\nat 1 key up Alt\n");
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Commands(pw::WM_SYSCOMMAND), (std::vector<uint32_t>{pw::SC_CLOSE}));
}

TEST_F(MenuTest, MouseOnTheBarAboveTheClientArea) {
    // The bar lies at negative client y. With a height of 20, y -10 is its middle row and x 5
    // falls in the first entry; (30, 12) is then inside the first item of the opened menu.
    EXPECT_EQ(pm::BarHeight(w), 20);
    // The first entry starts at x 0, 20 rows above the client area; its menu drops below.
    Run("at 0 mouse move 5 -10\nat 0 mouse down left\nat 0 mouse up left\n"
        "at 1 mouse move 30 12\nat 1 mouse down left\nat 1 mouse up left\n");
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{101}));
    // Clicks on the bar never reach the window; a click outside an open menu closes it and goes nowhere.
    g_log.clear();
    Run("at 0 mouse move 5 -10\nat 0 mouse down left\nat 0 mouse up left\n"
        "at 1 mouse move 390 290\nat 1 mouse down left\nat 1 mouse up left\n"
        "at 2 mouse down left\nat 2 mouse up left\n");
    EXPECT_TRUE(Commands().empty());
    const auto clicks = std::count_if(g_log.begin(), g_log.end(), [](auto& m) { return m.message == pw::WM_LBUTTONDOWN; });
    EXPECT_EQ(clicks, 1);  // only the third, with the menu closed
    EXPECT_FALSE(pm::IsMenuOpen(w));
}

TEST_F(MenuTest, ScriptedChoicesAndTheSystemMenu) {
    // 111 sits in a nested pop-up, so a scripted choice has to search below the bar's own
    // drop-downs. The sysmenu number is the decimal form of SC_CLOSE.
    Run("at 0 menu 201\nat 0 menu 102\nat 0 menu 999\nat 0 menu 111\nat 0 sysmenu 61536\n");
    EXPECT_EQ(Commands(), (std::vector<uint32_t>{201, 111}));  // 102 is grey, 999 is not there
    EXPECT_EQ(Commands(pw::WM_SYSCOMMAND), (std::vector<uint32_t>{pw::SC_CLOSE}));
    int chosen = 0;
    // Records of opened menus have the same kind but result 0, so matching on 201 counts choices
    // alone.
    for (const auto& r : platform::responder::Records())
        if (r.kind == platform::responder::Record::Kind::Menu && r.result == 201) ++chosen;
    EXPECT_EQ(chosen, 1);
    // Alt+Space opens the system menu; Up from the first item wraps to Close.
    g_log.clear();
    Run("at 0 key down Alt\nat 0 key down Space\nat 0 key up Space\nat 0 key up Alt\n" + Keys({"Up", "Return"}));
    EXPECT_EQ(Commands(pw::WM_SYSCOMMAND), (std::vector<uint32_t>{pw::SC_CLOSE}));
    // Greying a bar entry greys what lies below it.
    ASSERT_TRUE(pm::EnableMenuItem(bar, 1, pm::MF_BYPOSITION, false));
    g_log.clear();
    Run("at 0 menu 201\n");
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTest, ItemsByCommandAndPosition) {
    std::string t;
    // The search starts at the bar although 112 lies two levels down, in sub inside file.
    ASSERT_TRUE(pm::GetMenuItemText(bar, 112, pm::MF_BYCOMMAND, &t));
    EXPECT_EQ(t, "その二(&2)");
    EXPECT_TRUE(pm::SetMenuItemText(bar, 112, pm::MF_BYCOMMAND, "別(&B)"));
    EXPECT_FALSE(pm::SetMenuItemText(bar, 4242, pm::MF_BYCOMMAND, "x"));
    EXPECT_FALSE(pm::IsMenuItemEnabled(bar, 102, pm::MF_BYCOMMAND));
    EXPECT_EQ(pm::GetSubMenu(bar, 0), file);
    EXPECT_EQ(pm::GetSubMenu(bar, 2), nullptr);
    EXPECT_EQ(pm::GetMenuItemID(file, 0), 101u);
    // Position 3 is the pop-up sub, which has no command to return.
    EXPECT_EQ(pm::GetMenuItemID(file, 3), 0xFFFFFFFFu);
    // Once inserted, this pop-up belongs to the bar, and TearDown destroys it along with the
    // others.
    pm::MenuHandle extra = pm::CreatePopupMenu();
    ASSERT_TRUE(pm::InsertMenu(bar, 1, pm::MF_BYPOSITION | pm::MF_POPUP, reinterpret_cast<uintptr_t>(extra), "追加"));
    EXPECT_EQ(pm::GetSubMenu(bar, 1), extra);
    EXPECT_EQ(pm::GetMenuItemCount(bar), 3);
    // A menu that held itself would form a loop, and a walk down through the pop-ups would never
    // end, so the insertion has to be refused.
    EXPECT_FALSE(pm::InsertMenu(bar, 0, pm::MF_POPUP, reinterpret_cast<uintptr_t>(bar), "self"));
    // A window's destruction forgets its menus' attachment but not the menus.
    pw::DestroyWindow(w);
    EXPECT_TRUE(pm::IsMenu(bar));
    // Here w is a handle to a destroyed window, and asking for its menu must still give null.
    EXPECT_EQ(pm::GetMenu(w), nullptr);
}

// Pixels of the composed window: the bar's light grey with dark text, the
// client pixels below it, and an open menu over them.
TEST_F(MenuTest, TheWindowAsThePlayerSeesIt) {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    // Each channel of this colour (16, 32, 48) is below 100, so the bare client area counts as
    // dark in countDark. The comparison made after the menu opens relies on that.
    pw::FillClientRect(w, {0, 0, 400, 300}, 0xFF102030);
    ASSERT_TRUE(pm::ComposeWindowImage(w, &width, &height, &px));
    ASSERT_EQ(width, 400);
    // 300 client rows plus the 20 of the bar.
    ASSERT_EQ(height, 320);
    // Packs the stored blue, green and red into 0xRRGGBB and drops alpha, so results compare
    // directly with colour literals.
    auto at = [&](int x, int y) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    };
    // Counts the pixels with all three channels below 100. The right and bottom edges are
    // exclusive.
    auto countDark = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t c = at(x, y);
                if ((c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && (c >> 16) < 100) ++n;
            }
        return n;
    };
    EXPECT_EQ(at(399, 5), 0xF0F0F0u);
    EXPECT_EQ(at(0, 20), 0x102030u);  // the client area's first pixel
    EXPECT_GT(countDark(0, 0, 120, 19), 30) << "the entries' text";
    // Nothing covers the client area yet, so this is the full 200 x 180 = 36000 pixels.
    const int clientDarkBefore = countDark(0, 20, 200, 200);
    Run(Keys({"F10", "Down"}));
    ASSERT_TRUE(pm::IsMenuOpen(w));
    ASSERT_TRUE(pm::ComposeWindowImage(w, &width, &height, &px));
    // The open menu covers the client area's top left with its own light back and text.
    EXPECT_EQ(at(90, 20 + 10), 0x3478C6u) << "the first item is highlighted";
    EXPECT_EQ(at(90, 20 + 50), 0xF5F5F5u);
    // The menu's light back hides part of the dark client fill, so the count must fall even though
    // the items' text adds some dark pixels.
    EXPECT_LT(countDark(0, 20, 200, 200), clientDarkBefore);
    EXPECT_GT(countDark(0, 20, 200, 140), 30) << "the items' text";
}

}  // namespace

namespace {

// Needs no window: item state lives in the menu itself, so the fixture is not used.
TEST(MenuChecks, TicksAndRadioGroupsAreKeptPerItem) {
    namespace pm = platform::menu;
    pm::MenuHandle m = pm::CreatePopupMenu();
    pm::AppendMenu(m, pm::MF_STRING | pm::MF_CHECKED, 10, "wrap");
    pm::AppendMenu(m, pm::MF_STRING, 20, "small");
    pm::AppendMenu(m, pm::MF_STRING, 21, "middle");
    pm::AppendMenu(m, pm::MF_STRING, 22, "large");
    EXPECT_TRUE(pm::IsMenuItemChecked(m, 10, pm::MF_BYCOMMAND));
    EXPECT_TRUE(pm::CheckMenuItem(m, 10, pm::MF_BYCOMMAND, false));
    EXPECT_FALSE(pm::IsMenuItemChecked(m, 10, pm::MF_BYCOMMAND));
    EXPECT_TRUE(pm::CheckMenuRadioItem(m, 20, 22, 21, pm::MF_BYCOMMAND));
    EXPECT_TRUE(pm::IsMenuItemChecked(m, 21, pm::MF_BYCOMMAND));
    // Positions 1 to 3 are the commands 20 to 22. Marking position 3 must clear the mark set on 21
    // by command, which shows that both ways of addressing reach the same items.
    EXPECT_TRUE(pm::CheckMenuRadioItem(m, 1, 3, 3, pm::MF_BYPOSITION));
    EXPECT_FALSE(pm::IsMenuItemChecked(m, 21, pm::MF_BYCOMMAND));
    EXPECT_TRUE(pm::IsMenuItemChecked(m, 22, pm::MF_BYCOMMAND));
    EXPECT_FALSE(pm::CheckMenuItem(m, 99, pm::MF_BYCOMMAND, true));
    // 99 names no item in the menu, so there is nothing to mark and the call reports failure.
    EXPECT_FALSE(pm::CheckMenuRadioItem(m, 20, 22, 99, pm::MF_BYCOMMAND));
    // This menu was never attached or inserted anywhere, so the test has to destroy it itself.
    pm::DestroyMenu(m);
}

}  // namespace
