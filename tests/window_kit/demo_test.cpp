// The window kit's demo worked as a developer would work it: by clicks and
// keys at its windows (and lines of the headless script), its state and its
// pixels checked; and the same demo on Xvfb, its real windows' screenshots
// compared with the headless pictures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/controls/dialog.h"
#include "platform/menu/menu.h"
#include "platform/pathmap.h"
#include "platform/responder.h"
#include "platform/window/headless.h"
#include "tests/support/spawn.h"
#include "tests/support/test_env.h"
#include "tests/window_kit/demo.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;
namespace pm = platform::menu;
namespace fs = std::filesystem;

namespace {

// Works the demo through the headless platform and checks its state, its status texts and single
// pixels. The fixture opens a fresh demo for each of its tests; input is injected, Drain lets the
// windows handle it, and only then is the shared Demo object read. The later tests start the demo
// program as a child process instead, once with a headless script and otherwise under Xvfb, and
// judge its exit code and output files. Scripts and typed text are UTF-8, which this helper
// supplies as plain bytes, while the demo's own strings are CP932.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class DemoTest : public ::testing::Test {
protected:
    // The reset comes first so that no clock, input or window state carries over, and the final
    // Drain lets both windows paint before a test looks at them.
    void SetUp() override {
        hl::Reset();
        ASSERT_TRUE(kitdemo::OpenDemo());
        Drain();
    }
    void TearDown() override {
        // Closing the main window posts a quit message; draining afterwards removes it before the
        // next test starts.
        kitdemo::CloseDemo();
        Drain();
        hl::Reset();
    }
    // Handles what is waiting and returns, without stopping at a quit message. The limit keeps a
    // window that always has another message from hanging the test.
    void Drain() {
        pw::Msg m;
        for (int i = 0; i < 100000 && pw::PeekMessage(m); ++i) {
            pw::TranslateMessage(m);
            pw::DispatchMessage(m);
        }
    }
    // A line of the headless script at the main window (its title is UTF-8 there).
    void Menu(uint32_t command) {
        // Stamped with the current headless time, so the line is due at once and Drain carries it
        // out. A command that opens a modal dialog runs it to its end inside that Drain, so a hook
        // or answer must be set up before calling this.
        std::string err;
        ASSERT_TRUE(hl::AddScript("at " + std::to_string(hl::Now()) + " window \"" + U8(u8"Kit デモ") + "\" menu " +
                                      std::to_string(command),
                                  &err))
            << err;
        Drain();
    }
    std::string StatusText(pw::WindowHandle bar, int part) {
        std::string s;
        // The toolkit fills a std::string through the pointer, so no buffer size is needed.
        pw::SendMessage(bar, pw::SB_GETTEXTA, static_cast<pw::WParam>(part), reinterpret_cast<pw::LParam>(&s));
        return s;
    }
    // Colours come as 0xRRGGBB, while a ColorRef has red in the low byte; the two must not be
    // compared directly. A failed read fails the test and yields 0.
    uint32_t Pixel(pw::WindowHandle w, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(hl::ReadPixel(w, {x, y}, &v));
        return v;
    }
    // Pixels of a row band of w that are not `back`.
    int Ink(pw::WindowHandle w, int x0, int x1, int y0, int y1, uint32_t back) {
        // The right and lower bounds are exclusive, so neighbouring cells can be measured without
        // counting a column twice.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Pixel(w, x, y) != back;
        return n;
    }
    kitdemo::Demo& D() { return kitdemo::TheDemo(); }
};

TEST_F(DemoTest, TwoWindowsOpenWithTheirMenuToolbarStatusAndTree) {
    EXPECT_EQ(pw::GetWindowText(D().main), kitdemo::kMainTitle);
    EXPECT_EQ(pw::GetWindowText(D().second), kitdemo::kTreeTitle);
    EXPECT_GT(hl::LastFrame(D().main).presents, 0u);
    EXPECT_GT(hl::LastFrame(D().second).presents, 0u);
    ASSERT_NE(pm::GetMenu(D().main), nullptr);
    EXPECT_GT(pm::BarHeight(D().main), 0);
    EXPECT_EQ(StatusText(D().status, 0), "行 1");
    EXPECT_TRUE(hl::WindowIcon(D().main, nullptr));
    // Three files and their twelve functions; collapsed ones count too.
    EXPECT_EQ(pw::SendMessage(D().tree, pw::TVM_GETCOUNT, 0, 0), 15);
}

TEST_F(DemoTest, TextPaneShowsHalfAndFullCellsByByteCountAndScrolls) {
    const uint32_t white = 0xFFFFFF;
    // Line 2 is "0002 ｶﾀｶﾅ abc 漢字かな": 22 bytes, so 132 pixels from x 2.
    ASSERT_EQ(kitdemo::TextLine(1), "0002 ｶﾀｶﾅ abc 漢字かな");
    // The second row of the pane, 14 pixels high. A byte at position b starts at x 2 + 6 * b: ｶ is
    // byte 5, so 32, and な starts at byte 20, so 122. It also avoids the first row, whose caret
    // bar would count as ink.
    const int y0 = 14, y1 = 28;
    EXPECT_GT(Ink(D().text, 32, 38, y0, y1, white), 3);    // ｶ: one byte, a half cell at 32
    EXPECT_GT(Ink(D().text, 122, 134, y0, y1, white), 8);  // な: two bytes, the whole cell at 122
    EXPECT_EQ(Ink(D().text, 135, 300, y0, y1, white), 0);  // nothing past the 22 bytes
    // Line 4 "0004 全角ＡＢＣ half ABC": the full-width Ａ lies on two half cells.
    EXPECT_GT(Ink(D().text, 2 + 9 * 6, 2 + 11 * 6, 42, 56, white), 8);
    // A click picks the line; the bar's down arrow scrolls by one.
    hl::Click(D().text, {40, 2 * 14 + 5});
    Drain();
    EXPECT_EQ(StatusText(D().status, 0), "行 3");
    pw::Rect c;
    pw::GetClientRect(D().text, c);
    // Right of the client area, so the point falls on the vertical scroll bar, near its lower end
    // where the arrow is.
    hl::Click(D().text, {c.right + 8, c.bottom - 8});
    Drain();
    EXPECT_EQ(pw::GetScrollPos(D().text, pw::SB_VERT), 1);
    hl::PressKey(D().text, "PageDown");
    Drain();
    pw::ScrollInfo si;
    pw::GetScrollInfo(D().text, pw::SB_VERT, &si);
    EXPECT_EQ(si.pos, 1 + static_cast<int>(si.page));
    EXPECT_EQ(si.max, kitdemo::kTextLines - 1);
}

TEST_F(DemoTest, ToolbarShowsItsTipsAndItsPolledCheckState) {
    hl::MouseMoveTo(D().toolbar, {56 + 11, 12});
    Drain();
    // The move has to be delivered before the clock advances, since the tip's delay starts from
    // it; the next Drain lets it appear.
    hl::Advance(pw::kTooltipDelayMs + 100);
    Drain();
    std::string tip;
    EXPECT_EQ(pw::SendMessage(D().toolbar, pw::TB_GETSHOWNTIP, 0, reinterpret_cast<pw::LParam>(&tip)), 1);
    EXPECT_EQ(tip, "変数の監視");
    hl::Click(D().toolbar, {56 + 11, 12});
    Drain();
    // The button toggles itself, and the demo's status text comes from asking for that same state.
    EXPECT_EQ(pw::SendMessage(D().toolbar, pw::TB_ISBUTTONCHECKED, kitdemo::kCmdWatch, 0), 1);
    EXPECT_EQ(StatusText(D().status, 1), "監視中");
    hl::Click(D().toolbar, {13, 12});  // run: greys itself
    Drain();
    EXPECT_EQ(StatusText(D().status, 1), "実行中");
    EXPECT_EQ(pw::SendMessage(D().toolbar, pw::TB_ISBUTTONENABLED, kitdemo::kCmdRun, 0), 0);
}

TEST_F(DemoTest, MenuChecksAndRadioItemsFollowTheCommands) {
    Menu(kitdemo::kCmdWrap);
    EXPECT_TRUE(D().wrap);
    EXPECT_TRUE(pm::IsMenuItemChecked(pm::GetMenu(D().main), kitdemo::kCmdWrap, pm::MF_BYCOMMAND));
    Menu(kitdemo::kCmdLarge);
    EXPECT_EQ(D().fontSize, 16);
    EXPECT_TRUE(pm::IsMenuItemChecked(pm::GetMenu(D().main), kitdemo::kCmdLarge, pm::MF_BYCOMMAND));
    // Choosing one size must also clear the mark that WM_CREATE set on the smallest.
    EXPECT_FALSE(pm::IsMenuItemChecked(pm::GetMenu(D().main), kitdemo::kCmdSmall, pm::MF_BYCOMMAND));
}

TEST_F(DemoTest, TreeExpandsAndSelectsInTheSecondWindow) {
    // Rows are 18 pixels high, so y 9 is the middle of the first row. Once it is open, its first
    // function is the second row, at 18 + 9.
    hl::Click(D().tree, {2 + 8, 9});  // the first file's button
    Drain();
    hl::Click(D().tree, {80, 18 + 9});  // its first function
    Drain();
    EXPECT_EQ(StatusText(D().treeStatus, 0), "関数0");
    hl::PressKey(D().tree, "Down");
    Drain();
    EXPECT_EQ(StatusText(D().treeStatus, 0), "関数1");
    // The selected row is drawn in the highlight colour.
    const uint32_t hi = (pw::RValue(pw::GetSysColor(pw::COLOR_HIGHLIGHT)) << 16) |
                        (pw::GValue(pw::GetSysColor(pw::COLOR_HIGHLIGHT)) << 8) | pw::BValue(pw::GetSysColor(pw::COLOR_HIGHLIGHT));
    // With the highlight as background this counts the pixels that differ from it, which is the
    // text. The count below then checks that the highlight itself is there, along a line near the
    // top of the third row.
    EXPECT_GT(Ink(D().tree, 40, 120, 2 * 18 + 2, 2 * 18 + 16, hi), 0);
    int highlighted = 0;
    for (int x = 40; x < 120; ++x) highlighted += Pixel(D().tree, x, 2 * 18 + 3) == hi;
    EXPECT_GT(highlighted, 10);
}

TEST_F(DemoTest, SettingsDialogIsWorkedWhileItsProgressBarRuns) {
    // Set before the command because the dialog is modal: the hook is the way to reach its
    // controls while Menu is still waiting.
    hl::SetDialogHook([](pw::WindowHandle dlg, int id) {
        EXPECT_EQ(id, kitdemo::kSettingsDialog);
        hl::TypeText(dlg, U8(u8"ログ窓"));  // the name field has the focus, its text selected
        hl::Click(pw::GetDlgItem(dlg, kitdemo::kIdWrap), {5, 10});
        pw::WindowHandle combo = pw::GetDlgItem(dlg, kitdemo::kIdSize);
        hl::Click(combo, {50, 10});
        // Below the 22-pixel box the list has 16-pixel lines, so 22 + 32 + 8 = 62 is the middle of
        // the third, the size 16.
        hl::Click(combo, {50, 22 + 2 * 16 + 8});  // the third line of the opened list
        hl::SetInputDelay(1500);                   // the bar fills on its timer meanwhile
        hl::PressKey(dlg, "Return");
    });
    Menu(kitdemo::kCmdSettings);
    EXPECT_EQ(D().name, "ログ窓");
    EXPECT_TRUE(D().wrap);
    EXPECT_EQ(D().fontSize, 16);
    // Ten timer ticks fill the bar in a second, well within the delay of 1500 ms before Return.
    EXPECT_EQ(D().progressAtOk, 100);
    EXPECT_EQ(StatusText(D().status, 1), "ログ窓 折り返し");
}

TEST_F(DemoTest, TheThreeCommonDialogsAnswerTheDemo) {
    // mkdtemp replaces the X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/kitdemoXXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    // Save: a whole path typed into the name field.
    static std::string typed;
    // The hook captures nothing, so it reads the path from this static string.
    typed = (dir / "saved").string();
    hl::SetDialogHook([](pw::WindowHandle dlg, int) {
        pw::WindowHandle name = pw::GetDlgItem(dlg, pw::kDlgFileName);
        hl::Click(name, {5, 5});
        hl::PressKey(name, "End");
        // Clears the suggested "log.txt"; it has seven characters, and one press more on an empty
        // field does no harm.
        for (int i = 0; i < 8; ++i) hl::PressKey(name, "Backspace");
        hl::TypeText(name, typed);
        hl::PressKey(name, "Return");
    });
    Menu(kitdemo::kCmdSave);
    std::string native;
    // The demo keeps the path in its own form, so it is mapped to a host path before comparing.
    // The ".txt" was not typed but comes from the request's default extension.
    ASSERT_TRUE(platform::MapPath(D().savedPath, &native));
    EXPECT_EQ(fs::path(native), dir / "saved.txt");
    EXPECT_EQ(StatusText(D().status, 2), D().savedPath);
    // Colour: the ninth swatch (second row, first column), then OK.
    hl::SetDialogHook([](pw::WindowHandle dlg, int) {
        hl::Click(pw::GetDlgItem(dlg, pw::kDlgColorGrid), {10, 18 + 8});
        hl::Click(pw::GetDlgItem(dlg, pw::IDOK), {10, 10});
    });
    Menu(kitdemo::kCmdColor);
    EXPECT_EQ(D().textBack, pw::Rgb(0, 0, 0x80));
    pw::Rect c;
    pw::GetClientRect(D().text, c);
    // The bottom right corner is clear of the text, so it shows the bare background. The same blue
    // is 0x000080 here in the pixel order.
    EXPECT_EQ(Pixel(D().text, c.right - 3, c.bottom - 3), 0x000080u);
    // Folder: the responder answers OK.
    hl::SetDialogHook(nullptr);
    // Queued before the command, because the folder dialog asks for its answer while Menu is
    // running. The hook was removed so that it does not act on this dialog as well.
    platform::responder::QueueAnswer(pw::IDOK);
    Menu(kitdemo::kCmdFolder);
    EXPECT_FALSE(D().folder.empty());
    const auto recs = platform::responder::Records();
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().dialogId, pw::kFolderDialogTable);
    EXPECT_EQ(recs.back().result, pw::IDOK);
    fs::remove_all(dir);
}

TEST_F(DemoTest, ExitClosesBothWindows) {
    // Copied first, since the windows' WM_DESTROY handlers set the handles in Demo to null.
    pw::WindowHandle main = D().main, second = D().second;
    Menu(kitdemo::kCmdExit);
    EXPECT_FALSE(pw::IsWindow(main));
    EXPECT_FALSE(pw::IsWindow(second));
}

// --- the demo as a program, driven by the headless script ---

TEST(DemoScript, AScriptOpensTheSettingsFromTheMenuAndWorksTheDialog) {
    // The process id keeps runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("moorvale-kitscript-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "script.txt", report = dir / "report.txt";
    // The numbers are the demo's ids: 100 opens the settings, 301 is the name, 302 the wrap box
    // and 104 exits. The exit is needed, as the program writes its report only after its main
    // window has closed.
    std::ofstream(script) << U8(u8"at 100 window \"Kit デモ\" menu 100\n"
                                u8"at 200 window 設定 item 301 type ログ\n"
                                u8"at 300 window 設定 item 302 click 5 10\n"
                                u8"at 400 window 設定 key Return\n"
                                u8"at 600 window \"Kit デモ\" menu 104\n");
    ASSERT_EQ(testspawn::Run({BinDir() + "/window_kit_demo", "--report", report.string()},
                             {{"MOORVALE_PLATFORM", "headless"}, {"MOORVALE_HEADLESS_SCRIPT", script.string()}}),
              0);
    std::ifstream in(report);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size stays at its default of 12 because the script never touches the combo box.
    EXPECT_EQ(all, "name ログ\nwrap 1\nsize 12\n");
    fs::remove_all(dir);
}

// --- the same demo on a real X server ---

int Spawn(std::vector<std::string> argv, const testspawn::EnvChanges& env) { return testspawn::Run(std::move(argv), env); }

// Takes the same pictures twice, headless and on a virtual X screen, and lets a Python script
// compare them. GTEST_SKIP returns only from this function, which is enough because the calling
// tests do nothing else.
void XvfbRun(bool windowManager) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access("/usr/bin/import", X_OK) != 0) GTEST_SKIP() << "no ImageMagick import";
    if (windowManager && access("/usr/bin/openbox", X_OK) != 0) GTEST_SKIP() << "no openbox";
    const char* py = std::getenv("MOORVALE_PYTHON");
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    // The suffix separates the two variants, which may share a process.
    const fs::path base = fs::temp_directory_path() / ("moorvale-kitdemo-" + std::to_string(getpid()) + (windowManager ? "-wm" : ""));
    const fs::path shown = base / "x", headless = base / "headless";
    fs::create_directories(shown);
    fs::create_directories(headless);
    const std::string demo = BinDir() + "/window_kit_demo";
    ASSERT_EQ(Spawn({demo, "--shots", headless.string()}, {{"MOORVALE_PLATFORM", "headless"}}), 0);
    // The -a option makes xvfb-run look for a free display number, so parallel runs do not
    // collide.
    std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"};
    if (windowManager) {
        // After sh -c the first argument becomes $0 and the second $1, so the paths need no
        // quoting inside the script. The pause gives openbox time to take over the screen before
        // the demo opens its windows.
        argv.insert(argv.end(), {"sh", "-c", "openbox & sleep 1; \"$0\" --shots \"$1\" --screen", demo, shown.string()});
    } else {
        argv.insert(argv.end(), {demo, "--shots", shown.string(), "--screen"});
    }
    // Leaks inside the X and D-Bus client libraries are not ours to report.
    ASSERT_EQ(Spawn(argv, {{"MOORVALE_PLATFORM", ""}, {"ASAN_OPTIONS", "detect_leaks=0"}}), 0);
    // An EXPECT, so the directory is still removed when the pictures differ.
    EXPECT_EQ(Spawn({py, SourceDir() + "/tests/window_kit/compare_shots.py", shown.string(), headless.string()}, {}), 0);
    fs::remove_all(base);
}

TEST(DemoXvfb, ScreenshotsOfBothWindowsEqualTheHeadlessPictures) { XvfbRun(false); }

TEST(DemoXvfb, RealClicksReachTheToolbarButtonAndThePaneUnderThem) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool";
    const fs::path out = fs::temp_directory_path() / ("moorvale-kitclick-" + std::to_string(getpid()) + ".txt");
    ASSERT_EQ(Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", BinDir() + "/window_kit_demo", "--xclick",
                     out.string()},
                    {{"MOORVALE_PLATFORM", ""}, {"ASAN_OPTIONS", "detect_leaks=0"}}),
              0);
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same two points as in the headless tests: the watch button becomes checked, and y 33 in
    // the pane is the third line.
    EXPECT_EQ(all, "watch 1\nline 行 3\n");
    fs::remove(out);
}
TEST(DemoXvfb, ScreenshotsEqualTheHeadlessPicturesUnderAWindowManager) { XvfbRun(true); }

}  // namespace
