// The main window's menus, commands and full-screen switch on the headless
// back end, with a fake display whose modes the tests choose.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/mixer.h"
#include "platform/display/display.h"
#include "platform/menu/menu.h"
#include "platform/responder.h"
#include "platform/window/headless.h"
#include "shell/window/main_window.h"

namespace pw = platform::win;
namespace pm = platform::menu;
namespace pd = platform::display;
namespace hl = platform::win::headless;
using orvane::CMainWindow;

namespace {

class MenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        platform::audio::SetProgramFocus(true);  // process-wide: a focus loss must not leak between tests
        hl::SetScreenSize(1920, 1080);
        dir = (std::filesystem::temp_directory_path() /
               ("moorvale-menuwin-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        win.reset();
        hl::Reset();
        platform::audio::SetProgramFocus(true);
        hl::SetScreenSize(1920, 1080);
        std::filesystem::remove_all(dir);
    }
    void Create(bool manual = false) {
        win = std::make_unique<CMainWindow>();
        orvane::MainWindowHooks h;
        h.saveScreenshotAs = [this] { log.push_back("screenshot"); };
        h.requestRestart = [this] { log.push_back("restart"); };
        h.showVersion = [this] { log.push_back("version"); };
        h.hasManual = [manual] { return manual; };
        h.openManual = [this] { log.push_back("manual"); };
        h.openDebugPlugin = [this](int i) { log.push_back("debug " + std::to_string(i)); };
        win->SetHooks(h);
        orvane::MainWindowParams p;
        p.settingsFolder = dir + "\\";
        p.gameName = "テスト";
        ASSERT_TRUE(win->CreateMainWindow(p));
        ASSERT_TRUE(win->CreateBackBuffer(800, 600));
        win->PumpMessages();
    }
    void Script(const std::string& s) {
        std::string err;
        ASSERT_TRUE(hl::AddScript(s, &err)) << err;
    }
    bool RunUntil(uint64_t t) {
        while (hl::Now() < t) {
            if (!win->PumpMessages()) return false;
            pw::Sleep(1);
        }
        return win->PumpMessages();
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : platform::responder::Records())
            if (r.kind == platform::responder::Record::Kind::MessageBox) out.push_back(r.text);
        return out;
    }
    pw::Rect Placement() const {
        pw::Rect r;
        pw::GetClientScreenRect(win->GetHandle(), r);
        return r;
    }
    // A frame shows: the presentation path is there.
    bool Presents() {
        const uint64_t before = hl::LastFrame(win->GetHandle()).presents;
        win->Surface().UpdateRect(0, 0, 800, 600);
        return hl::LastFrame(win->GetHandle()).presents > before;
    }
    std::string dir;
    std::vector<std::string> log;
    std::unique_ptr<CMainWindow> win;
};

TEST_F(MenuWindowTest, MenuAndSystemMenuAsLoaded) {
    Create();
    pm::MenuHandle m = win->Menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pm::GetMenu(win->GetHandle()), m);
    EXPECT_EQ(pm::BarHeight(win->GetHandle()), 20);
    ASSERT_EQ(pm::GetMenuItemCount(m), 2);
    std::string t;
    ASSERT_TRUE(pm::GetMenuItemText(m, 0, pm::MF_BYPOSITION, &t));
    EXPECT_EQ(t, "ｼｽﾃﾑ(&S)");
    ASSERT_TRUE(pm::GetMenuItemText(m, 40003, pm::MF_BYCOMMAND, &t));
    EXPECT_EQ(t, "終了(&X)             Alt+F4");
    pm::MenuHandle sys = pm::GetSubMenu(m, 0), help = pm::GetSubMenu(m, 1);
    EXPECT_EQ(pm::GetMenuItemCount(sys), 5);
    EXPECT_EQ(pm::GetMenuItemID(sys, 0), 40001u);
    EXPECT_EQ(pm::GetMenuItemID(sys, 2), 40002u);
    EXPECT_EQ(pm::GetMenuItemID(help, 0), 40097u);
    EXPECT_EQ(pm::GetMenuItemID(help, 2), 40004u);
    // Without a manual its item is grey.
    EXPECT_FALSE(pm::IsMenuItemEnabled(m, 40097, pm::MF_BYCOMMAND));
    // The system menu has the placement item above a separator at the top.
    pm::MenuHandle s = pm::GetSystemMenu(win->GetHandle());
    EXPECT_EQ(pm::GetMenuItemID(s, 0), 40112u);
    ASSERT_TRUE(pm::GetMenuItemText(s, 0, pm::MF_BYPOSITION, &t));
    EXPECT_EQ(t, "ｳｨﾝﾄﾞｳの位置とｻｲｽﾞを初期化(&I)");
    EXPECT_EQ(pm::GetMenuItemID(s, 1), 0u);  // the separator
    // The client area keeps the view's size below the bar.
    const pw::Rect r = Placement();
    EXPECT_EQ(r.Width(), 800);
    EXPECT_EQ(r.Height(), 600);
}

TEST_F(MenuWindowTest, EachCommandFromTheMenuAndTheKeys) {
    Create(true);
    EXPECT_TRUE(pm::IsMenuItemEnabled(win->Menu(), 40097, pm::MF_BYCOMMAND));
    Script("answer no\nanswer yes\nanswer no\nanswer no\n"
           "at 10 menu 40001\nat 20 menu 40002\nat 30 menu 40002\nat 40 menu 40004\nat 50 menu 40097\n"
           "at 60 menu 40003\n"
           "at 70 key down Alt\nat 71 key down R\nat 72 key up R\nat 73 key down S\nat 74 key up S\nat 75 key up Alt\n");
    ASSERT_TRUE(RunUntil(100));
    EXPECT_EQ(log, (std::vector<std::string>{"screenshot", "restart", "version", "manual", "screenshot"}));
    const std::string restart = "『テスト』を再起動しますか？\n\n※セーブされていないデータは失われます";
    const std::string quit = "『テスト』を終了しますか？\n\n※セーブされていないデータは失われます";
    EXPECT_EQ(Boxes(), (std::vector<std::string>{restart, restart, quit, restart}));
    // Debug plug-in commands 40010 to 40019 reach the host; accelerator numbers from the menu do nothing.
    log.clear();
    pw::PostMessage(win->GetHandle(), pw::WM_COMMAND, pw::MakeWParam(40013, 0), 0);
    pw::PostMessage(win->GetHandle(), pw::WM_COMMAND, pw::MakeWParam(40020, 0), 0);
    pw::PostMessage(win->GetHandle(), pw::WM_COMMAND, pw::MakeWParam(40022, 0), 0);
    pw::PostMessage(win->GetHandle(), pw::WM_COMMAND, pw::MakeWParam(40001, 2), 0);  // neither menu nor key
    ASSERT_TRUE(RunUntil(110));
    EXPECT_EQ(log, (std::vector<std::string>{"debug 3"}));
    EXPECT_FALSE(win->IsFullScreen());
}

TEST_F(MenuWindowTest, MenuOpenedWithTheKeyboardChoosesTheVersionBox) {
    Create();
    // F10 selects the bar, Right moves to Help, Down opens it; Up wraps to the last item.
    std::string s;
    for (const char* k : {"F10", "Right", "Down", "Up", "Return"})
        s += std::string("at 10 key down ") + k + "\nat 10 key up " + k + "\n";
    Script(s);
    ASSERT_TRUE(RunUntil(50));
    EXPECT_EQ(log, (std::vector<std::string>{"version"}));
    // The grey manual item cannot be chosen.
    log.clear();
    Script("at 60 menu 40097\n");
    ASSERT_TRUE(RunUntil(80));
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuWindowTest, AltEnterAndMaximiseRoundTripKeepThePlacement) {
    Create();
    pw::SetWindowPosition(win->GetHandle(), 130, 90);
    pw::SetClientSize(win->GetHandle(), 1000, 750);
    const pw::Rect before = Placement();
    Script("at 10 key down Alt\nat 11 key down Return\nat 12 key up Return\nat 13 key up Alt\n");
    ASSERT_TRUE(RunUntil(20));
    ASSERT_TRUE(win->IsFullScreen());
    EXPECT_EQ(Placement(), (pw::Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(pm::BarHeight(win->GetHandle()), 0);  // no bar in full screen
    EXPECT_EQ(win->Presenter().OffsetX(), (1920 - 800) / 2);
    EXPECT_TRUE(Presents());
    Script("at 30 key down Alt\nat 31 key down Return\nat 32 key up Return\nat 33 key up Alt\n");
    ASSERT_TRUE(RunUntil(40));
    EXPECT_FALSE(win->IsFullScreen());
    EXPECT_EQ(Placement(), before);
    EXPECT_EQ(pm::BarHeight(win->GetHandle()), 20);
    EXPECT_TRUE(Presents());
    // Maximise enters full screen, restore comes back to the same place.
    Script("at 50 maximize\n");
    ASSERT_TRUE(RunUntil(60));
    EXPECT_TRUE(win->IsFullScreen());
    pw::PostMessage(win->GetHandle(), pw::WM_SYSCOMMAND, pw::SC_RESTORE, 0);
    ASSERT_TRUE(RunUntil(70));
    EXPECT_FALSE(win->IsFullScreen());
    EXPECT_EQ(Placement(), before);
    // The system menu's item puts the window back to the view's size, centred.
    Script("at 80 sysmenu 40112\n");
    ASSERT_TRUE(RunUntil(90));
    EXPECT_EQ(Placement(), (pw::Rect{560, 240, 1360, 840}));
}

TEST_F(MenuWindowTest, TheScriptsFullScreenServiceIsTheWindowsSwitch) {
    Create();
    auto* fs = static_cast<IFullScreen*>(win->GetService(IID_FullScreen));
    ASSERT_NE(fs, nullptr);
    EXPECT_FALSE(fs->IsFullScreen());
    EXPECT_TRUE(fs->EnterFullScreen());
    EXPECT_TRUE(fs->IsFullScreen());
    EXPECT_TRUE(fs->EnterFullScreen());  // already there
    EXPECT_TRUE(fs->LeaveFullScreen());
    EXPECT_FALSE(win->IsFullScreen());
}

TEST_F(MenuWindowTest, ModeListMethodSetsTheSmallestModeAndGivesItBack) {
    Script("display modes 640x480x32 800x600x16 800x600x32 1024x768x32\ndisplay desktop 1920x1080x32\n");
    Create();
    ASSERT_TRUE(win->SetWindowSetting(0, 0));  // method 0: change the display mode
    ASSERT_TRUE(win->EnterFullScreen());
    EXPECT_EQ(Placement(), (pw::Rect{0, 0, 800, 600}));
    EXPECT_EQ(win->Presenter().OffsetX(), 0);
    ASSERT_TRUE(win->LeaveFullScreen());
    EXPECT_EQ(pd::headless::Log(), (std::vector<std::string>{"set 800x600x32", "restore"}));
    EXPECT_EQ(Placement().Width(), 800);
    EXPECT_TRUE(Presents());
}

TEST_F(MenuWindowTest, NoModeForTheViewLeavesTheWindowFramedAndShowing) {
    Script("display modes 800x600x16 1024x768x16\ndisplay desktop 1920x1080x32\n");
    Create();
    const pw::Rect before = Placement();
    ASSERT_TRUE(win->SetWindowSetting(0, 0));
    EXPECT_FALSE(win->EnterFullScreen());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"画面モード(800, 600, 32 bpp)への切り替えに失敗しました",
                                                 "フルスクリーンへの切り替えに失敗しました"}));
    EXPECT_FALSE(win->IsFullScreen());
    EXPECT_TRUE(win->IsReady());
    EXPECT_EQ(Placement(), before);
    EXPECT_EQ(pm::GetMenu(win->GetHandle()), win->Menu());
    EXPECT_TRUE(Presents()) << "the presentation is back after the failed switch";
}

TEST_F(MenuWindowTest, AModeTheDisplayRefusesFailsTheSwitch) {
    Script("display fail set\n");
    Create();
    ASSERT_TRUE(win->SetWindowSetting(0, 0));
    EXPECT_FALSE(win->EnterFullScreen());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"DirectDrawによる画面モード(800, 600, 32 bpp)切り替えに失敗しました",
                                                 "フルスクリーンへの切り替えに失敗しました"}));
    EXPECT_FALSE(win->IsFullScreen());
    EXPECT_TRUE(Presents());
}

TEST_F(MenuWindowTest, UnlistableModesMoveToTheSecondMethod) {
    Script("display fail list\n");
    Create();
    ASSERT_TRUE(win->SetWindowSetting(0, 0));
    // The second method cannot list the modes either: full screen fails without its own message.
    EXPECT_FALSE(win->EnterFullScreen());
    EXPECT_EQ(win->DisplayModes().Method(), 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"ディスプレイモードの列挙に失敗しました",
                                                 "フルスクリーンへの切り替えに失敗しました"}));
    EXPECT_TRUE(Presents());
}

TEST_F(MenuWindowTest, SecondMethodAtTheDesktopSizeChangesNothing) {
    Script("display modes 800x600x32 1920x1080x32\ndisplay desktop 1920x1080x32\n");
    Create();
    win->DisplayModes().SetMethod(1);
    // 800 x 600 holds the view: the display changes to it.
    ASSERT_TRUE(win->EnterFullScreen());
    EXPECT_EQ(Placement(), (pw::Rect{0, 0, 800, 600}));
    ASSERT_TRUE(win->LeaveFullScreen());
    EXPECT_EQ(pd::headless::Log(), (std::vector<std::string>{"set 800x600x32", "restore"}));
    // A view only the desktop's size holds: no change, full screen at that size, nothing to give back.
    Script("display modes 1920x1080x32\n");
    ASSERT_TRUE(win->EnterFullScreen());
    EXPECT_EQ(Placement(), (pw::Rect{0, 0, 1920, 1080}));
    ASSERT_TRUE(win->LeaveFullScreen());
    EXPECT_EQ(pd::headless::Log().size(), 2u);
}

TEST_F(MenuWindowTest, RestoreThatFailsKeepsFullScreen) {
    Create();
    ASSERT_TRUE(win->SetWindowSetting(0, 0));
    ASSERT_TRUE(win->EnterFullScreen());
    Script("display fail restore\n");
    EXPECT_FALSE(win->LeaveFullScreen());
    EXPECT_TRUE(win->IsFullScreen());
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"DirectDrawによる画面モード復帰に失敗しました"}));
    EXPECT_TRUE(Presents());
}

TEST_F(MenuWindowTest, FocusToAnotherProgramGivesTheModeBackButNotToOurBox) {
    Create();
    ASSERT_TRUE(win->SetWindowSetting(0, 0));
    ASSERT_TRUE(win->EnterFullScreen());
    // A box of ours takes the focus: nothing happens to the game.
    Script("at 10 focus box\nat 20 focus gained\n");
    ASSERT_TRUE(RunUntil(30));
    EXPECT_FALSE(pw::IsIconic(win->GetHandle()));
    EXPECT_EQ(pd::headless::Log(), (std::vector<std::string>{"set 800x600x32"}));
    // Another program: the desktop gets its mode back and the game goes to an icon.
    Script("at 40 focus lost\n");
    ASSERT_TRUE(RunUntil(50));
    EXPECT_TRUE(pw::IsIconic(win->GetHandle()));
    EXPECT_EQ(pd::headless::Log(), (std::vector<std::string>{"set 800x600x32", "restore"}));
    // Back from the icon: the mode is set again.
    Script("at 60 restore\n");
    ASSERT_TRUE(RunUntil(70));
    EXPECT_FALSE(pw::IsIconic(win->GetHandle()));
    EXPECT_TRUE(win->IsFullScreen());
    EXPECT_EQ(pd::headless::Log().back(), "set 800x600x32");
}

// The sound's focus follows the program, not the main window: a box of ours
// keeps a buffer without global focus heard; another program silences it.
TEST_F(MenuWindowTest, OurBoxKeepsTheSoundsFocusAnotherProgramTakesIt) {
    Create();
    audio_test::SteppedDevice dev;
    const std::vector<int16_t> tone(2 * 64, 1000);
    Ref<dsound::IDirectSoundBuffer> b = dev.MakeWith(audio_test::Pcm(2, 16, 44100), audio_test::Bytes16(tone));
    ASSERT_EQ(b->Play(0, 0, dsound::DSBPLAY_LOOPING), dsound::DS_OK);
    struct Step {
        const char* event;
        bool heard;
    } steps[] = {
        {"focus box", true}, {"focus gained", true}, {"focus lost", false}, {"focus gained", true},
        {"focus box", true},  // a box after focus came back from another program
    };
    uint64_t t = 10;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.event);
        Script("at " + std::to_string(t) + " " + s.event + "\n");
        ASSERT_TRUE(RunUntil(t + 5));
        t += 10;
        EXPECT_EQ(platform::audio::ProgramFocus(), s.heard);
        dev.sink->ClearRecorded();
        dev.sink->Step(16);
        const std::vector<int16_t> out = dev.sink->Recorded();
        ASSERT_EQ(out.size(), 32u);
        for (int16_t v : out) ASSERT_EQ(v, s.heard ? 1000 : 0);
    }
    EXPECT_FALSE(pw::IsIconic(win->GetHandle())) << "windowed: focus loss does not minimise";
}

TEST_F(MenuWindowTest, FullScreenBarSlidesInAndGoesAfterACommand) {
    Create();
    ASSERT_TRUE(win->EnterFullScreen());
    // 300 ms on the top row (checked on the 200 ms tick): the bar opens at 400.
    Script("at 10 mouse move 500 0\n");
    ASSERT_TRUE(RunUntil(399));
    EXPECT_FALSE(win->FullScreenMenu().IsOpen());
    ASSERT_TRUE(RunUntil(400));
    ASSERT_TRUE(win->FullScreenMenu().IsOpen());
    // Its 10 ms tick slides it in over 150 ms, inside that one tick.
    ASSERT_TRUE(RunUntil(412));
    EXPECT_TRUE(win->FullScreenMenu().IsPlaced());
    EXPECT_EQ(win->FullScreenMenu().Y(), 0);
    EXPECT_GE(hl::Now(), 550u);
    // Its entries are the window's menu: a command reaches the window and the bar goes.
    Script("at 590 mouse move 500 1\nat 600 menu 40004\n");
    ASSERT_TRUE(RunUntil(610));
    EXPECT_EQ(log, (std::vector<std::string>{"version"}));
    EXPECT_FALSE(win->FullScreenMenu().IsOpen());
    // Shown again, it goes when the cursor moves below it.
    Script("at 630 mouse move 500 0\n");
    ASSERT_TRUE(RunUntil(1100));
    ASSERT_TRUE(win->FullScreenMenu().IsOpen());
    Script("at 1200 mouse move 500 300\n");
    ASSERT_TRUE(RunUntil(1210));
    EXPECT_FALSE(win->FullScreenMenu().IsOpen());
}

}  // namespace
