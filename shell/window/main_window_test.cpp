// The main window on the headless back end: virtual clock, scripted input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/window/main_window.h"
#include "platform/ime/ime.h"
#include "platform/responder.h"
#include "platform/window/headless.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;
using orvane::CMainWindow;

namespace {

// A file that cannot be opened gives an empty vector, so a missing settings file shows up as a
// failed comparison or size check and not as an exception.
std::vector<uint8_t> ReadAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void WriteAll(const std::string& p, const std::vector<uint8_t>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Builds the image of a settings file: four tag bytes, then each value as four bytes, lowest
// first. The tag is a three-letter literal, and copying four bytes takes its terminating zero
// along as the fourth. Eleven values give 4 + 11 x 4 = 48 bytes, two values give 12.
std::vector<uint8_t> Le(std::initializer_list<int32_t> v, const char* tag) {
    std::vector<uint8_t> out(tag, tag + 4);
    // The cast to unsigned comes before the shift so that a negative value is also cut into its
    // two's complement bytes.
    for (int32_t i : v)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(i) >> (8 * k)));
    return out;
}

// Each test gets its own fixture object and its own settings folder. Script times are absolute
// values of the virtual clock, so a test steps through them with RunUntil and looks at the window
// between the steps.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        // The process id and the test's name keep test programs that run side by side out of each
        // other's files.
        dir = (std::filesystem::temp_directory_path() /
               ("moorvale-mainwin-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        // A killed run can leave a folder of the same name behind, and a settings file in it would
        // change what the window reads at creation.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The window goes first, while the back end's state and the settings folder it was made
        // with still exist.
        win.reset();
        hl::Reset();
        std::filesystem::remove_all(dir);
    }
    // Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper alone:
    // the calling test goes on and has to cope with a window that is not complete.
    void Create(int vw = 800, int vh = 600) {
        win = std::make_unique<CMainWindow>();
        orvane::MainWindowParams p;
        p.viewWidth = vw;
        p.viewHeight = vh;
        // The window gets the folder with a trailing backslash, while File() joins with a slash.
        // Tests write through one form and have the window read through the other, so both must
        // lead to the same folder.
        p.settingsFolder = dir + "\\";
        p.gameName = "テスト";
        ASSERT_TRUE(win->CreateMainWindow(p));
        ASSERT_TRUE(win->CreateBackBuffer(vw, vh));
        win->PumpMessages();
    }
    // Adds to the script already there, so a test can call it again in mid-run. A line that does
    // not parse fails the test with the parser's message.
    void Script(const std::string& s) {
        std::string err;
        ASSERT_TRUE(hl::AddScript(s, &err)) << err;
    }
    // Pumps once a millisecond, as a script with a 1 ms sleep would, until the clock reaches t.
    bool RunUntil(uint64_t t) {
        // Stops as soon as the pump answers false, which leaves the clock short of t. Callers use
        // that to see that the window has ended.
        while (hl::Now() < t) {
            if (!win->PumpMessages()) return false;
            pw::Sleep(1);
        }
        // The loop ends when the clock reaches t, before the events due at t are pumped, and this
        // last pass handles them. It is also why RunUntil(0) does something at time 0: the loop
        // body never runs, yet one pump is made.
        return win->PumpMessages();
    }
    std::string File(const char* name) { return dir + "/" + name; }

    std::string dir;
    std::unique_ptr<CMainWindow> win;
};

TEST_F(MainWindowTest, ClientAreaIsTheViewSize) {
    Create();
    int cw = 0, ch = 0;
    pw::GetClientSize(win->GetHandle(), cw, ch);
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);
    EXPECT_TRUE(win->IsActive());
    EXPECT_TRUE(win->IsReady());
    // No message box came up during creation.
    EXPECT_TRUE(platform::responder::Records().empty());
}

TEST_F(MainWindowTest, TheMainWindowShowsTheProgramsIcon) {
    Create();
    hl::Frame icon;
    ASSERT_TRUE(hl::WindowIcon(win->GetHandle(), &icon));
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    // The night sky in the top-left corner, opaque.
    EXPECT_EQ(icon.pixels[2], 0x14);
    EXPECT_EQ(icon.pixels[3], 255);
}

TEST_F(MainWindowTest, CloseAsksThenShutsDownAndWritesTheSettings) {
    // Files of an earlier orderly run: read, then deleted at creation.
    WriteAll(File("WindowSetting.sav"), Le({3, 1, 0, 0, 1, 1, 0, 100, 50, 900, 675}, "ZWS"));
    WriteAll(File("MouseCursorSetting.sav"), Le({0, 1}, "ZMC"));
    Create();
    EXPECT_FALSE(std::filesystem::exists(File("WindowSetting.sav")));
    // The last four saved values are left, top, width and height, while the rectangle holds edges:
    // 100 + 900 = 1000 and 50 + 675 = 725.
    pw::Rect r;
    ASSERT_TRUE(pw::GetClientScreenRect(win->GetHandle(), r));
    EXPECT_EQ(r, (pw::Rect{100, 50, 1000, 725}));  // saved placement in use

    // The answers are used in the order given: the box from the close at 100 gets "no", the one
    // from the close at 200 gets "yes".
    Script("answer no\nanswer yes\nat 100 close\nat 200 close");
    EXPECT_TRUE(RunUntil(150));  // "no": the game goes on
    auto boxes = platform::responder::Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "『テスト』を終了しますか？\n\n※セーブされていないデータは失われます");
    EXPECT_EQ(boxes[0].caption, "テスト");
    EXPECT_EQ(boxes[0].result, pw::IDNO);
    EXPECT_TRUE(win->Pump().Peek());

    EXPECT_FALSE(RunUntil(300));  // "yes": shutdown, window destroyed, quit
    EXPECT_EQ(platform::responder::Records().size(), 2u);
    EXPECT_EQ(platform::responder::Records()[1].result, pw::IDYES);
    // Once the window has ended, both ways of pumping must keep answering false, so that a
    // caller's loop cannot start up again.
    EXPECT_FALSE(win->Pump().Peek());
    EXPECT_FALSE(win->Pump().IsAlive());
    EXPECT_FALSE(win->PumpMessages());
    EXPECT_EQ(win->GetHandle(), nullptr);
    // Nothing moved or resized the window, so the values read at creation must come back byte for
    // byte.
    EXPECT_EQ(ReadAll(File("WindowSetting.sav")), Le({3, 1, 0, 0, 1, 1, 0, 100, 50, 900, 675}, "ZWS"));
    EXPECT_EQ(ReadAll(File("MouseCursorSetting.sav")), Le({0, 1}, "ZMC"));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2);  // no temporary file left behind
}

// Shutdown() only begins the end. The settings are written while PumpMessages() carries it
// through, so a cleanup loop built on Peek() would stop at once and lose them.
TEST_F(MainWindowTest, CleanupMustPumpWithPumpMessagesNotPeek) {
    Create();
    win->Shutdown();
    EXPECT_FALSE(win->Pump().Peek());  // not alive: Peek gives up at once, nothing written
    EXPECT_FALSE(std::filesystem::exists(File("WindowSetting.sav")));
    // The limit of 100 passes turns a shutdown that never finishes into a failed test instead of a
    // hang.
    int passes = 0;
    while (win->PumpMessages() && passes < 100) ++passes;
    EXPECT_LT(passes, 100);
    EXPECT_EQ(ReadAll(File("WindowSetting.sav")).size(), 48u);
    EXPECT_EQ(ReadAll(File("MouseCursorSetting.sav")).size(), 12u);
}

// The window settings file is deleted at creation and written again by an orderly close, so after
// a kill it is missing. The cursor file stays on disk during the run and keeps its old content.
TEST_F(MainWindowTest, KilledRunLeavesNoWindowSettingsAndTheOldCursorFile) {
    const auto cursorFile = Le({0, 1}, "ZMC");
    WriteAll(File("WindowSetting.sav"), Le({3, 1, 0, 0, 1, 1, 0, 100, 50, 900, 675}, "ZWS"));
    WriteAll(File("MouseCursorSetting.sav"), cursorFile);
    // The folder name was made in SetUp, before the fork, so parent and child use the same one
    // although their process ids differ.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Create();
        Script("at 10 mouse move 5 5");
        RunUntil(50);
        // SIGKILL cannot be caught, so no destructor and no TearDown runs in the child.
        raise(SIGKILL);
        // Reached only if the signal did not end the child. It leaves without going back into the
        // test runner, and the parent's WIFSIGNALED check then fails.
        _exit(3);
    }
    int st = 0;
    waitpid(child, &st, 0);
    ASSERT_TRUE(WIFSIGNALED(st));
    EXPECT_FALSE(std::filesystem::exists(File("WindowSetting.sav")));
    EXPECT_EQ(ReadAll(File("MouseCursorSetting.sav")), cursorFile);
}

TEST_F(MainWindowTest, PumpAnswersFalseWhileARestartIsPending) {
    Create();
    bool restart = true;
    // The window keeps the address and reads the flag at each call: below, changing the local
    // variable alone brings the answers back to true.
    win->SetRestartFlag(&restart);
    EXPECT_FALSE(win->PumpMessages());
    EXPECT_FALSE(win->Pump().Peek());
    EXPECT_FALSE(win->Pump().IsAlive());
    restart = false;
    EXPECT_TRUE(win->Pump().Peek());
    EXPECT_TRUE(win->Pump().IsAlive());
}

TEST_F(MainWindowTest, KeysAreRecordedExceptSystemKeys) {
    Create();
    auto& in = win->InputDevice();
    // F10 selects the menu bar (the keys then go to the menu) and Esc leaves it.
    Script("at 0 key down F10\nat 0 key up F10\nat 0 key down Esc\nat 0 key up Esc\nat 0 key down A\n"
           "at 0 key down Alt\nat 0 key down X\nat 1 key up Alt\nat 1 key down B");
    RunUntil(2);
    // A went down before Alt and B after Alt was released, so both are ordinary keys. X came while
    // Alt was held, which makes it a system key, and the table leaves it out along with Alt and
    // F10.
    EXPECT_TRUE(in.IsKeyDown('A'));
    EXPECT_TRUE(in.IsKeyDown('B'));
    EXPECT_FALSE(in.IsKeyDown(pw::VK_F10));
    EXPECT_FALSE(in.IsKeyDown('X'));
    EXPECT_FALSE(in.IsKeyDown(pw::VK_MENU));
    // Numbers on either side of the range 0 to 255 answer false, and clearing such a number must
    // do no harm.
    EXPECT_FALSE(in.IsKeyDown(256));
    EXPECT_FALSE(in.IsKeyDown(-1));
    in.ClearKey(300);
    in.ClearKey(-1);
    in.ClearKey('A');
    EXPECT_FALSE(in.IsKeyDown('A'));
    // The live key state sees what the table does not, while the window is active.
    orvane::CKeyState* ks = win->KeyState();
    // The script never releases X, so the live state still has it down. After the focus loss it
    // answers false although the key is still held.
    EXPECT_TRUE(ks->IsKeyDown('X'));
    Script("at 2 focus lost");
    RunUntil(3);
    EXPECT_FALSE(win->IsActive());
    EXPECT_FALSE(ks->IsKeyDown('X'));
    EXPECT_FALSE(in.IsKeyDown('B'));  // deactivation clears the table
}

TEST_F(MainWindowTest, ButtonsCaptureUntilTheLastRelease) {
    Create();
    Script("at 0 mouse move 10 10\nat 1 mouse down left\nat 2 mouse down right\nat 3 mouse up left\n"
           "at 4 mouse up right");
    RunUntil(1);
    EXPECT_TRUE(win->InputDevice().IsKeyDown(pw::VK_LBUTTON));
    RunUntil(3);
    EXPECT_TRUE(hl::Captured());
    // Two buttons went down and one came up, so one still holds the capture. Letting go at the
    // first release would lose the end of the other button's drag.
    EXPECT_EQ(win->CaptureCount(), 1);
    EXPECT_FALSE(win->InputDevice().IsKeyDown(pw::VK_LBUTTON));
    EXPECT_TRUE(win->InputDevice().IsKeyDown(pw::VK_RBUTTON));
    RunUntil(4);
    EXPECT_FALSE(hl::Captured());
    EXPECT_EQ(win->CaptureCount(), 0);
}

// A click whose press and release both arrive before the next pump (a tap on
// a touchpad, a test tool's click) is seen down for one frame, then up.
TEST_F(MainWindowTest, AClickWithinOnePumpIsSeenForAFrame) {
    Create();
    Script("at 0 mouse move 10 10\nat 5 mouse down left\nat 5 mouse up left\nat 5 mouse down right\n"
           "at 5 mouse up right\nat 5 mouse down left\nat 5 mouse up left");
    // All six events are due at 5. The last pump in RunUntil shows the first left press, and the
    // rest wait for later pumps.
    RunUntil(5);
    EXPECT_TRUE(win->InputDevice().IsKeyDown(pw::VK_LBUTTON)) << "the frame that reads the buttons sees the press";
    EXPECT_FALSE(win->InputDevice().IsKeyDown(pw::VK_RBUTTON));
    std::vector<std::string> seen;
    // Two frames are enough for the clicks that wait. The other six show that no press is repeated
    // or left down.
    for (int frame = 0; frame < 8; ++frame) {
        win->PumpMessages();
        seen.push_back(std::string(win->InputDevice().IsKeyDown(pw::VK_LBUTTON) ? "L" : "") +
                       (win->InputDevice().IsKeyDown(pw::VK_RBUTTON) ? "R" : ""));
    }
    // The right click and the second left one, each a frame of its own, in order.
    EXPECT_EQ(seen, (std::vector<std::string>{"R", "L", "", "", "", "", "", ""}));
    EXPECT_EQ(win->CaptureCount(), 0);
}

TEST_F(MainWindowTest, WheelDeltasMakeNotches) {
    Create();
    Script("at 0 wheel 60\nat 0 wheel 60\nat 1 wheel -240");
    RunUntil(0);
    // One notch is a delta of 120: the two halves of 60 add up to one forward, and -240 makes two
    // back.
    EXPECT_EQ(win->MouseWheel().GetForward(), 1);
    RunUntil(1);
    EXPECT_EQ(win->MouseWheel().GetBack(), 2);
}

TEST_F(MainWindowTest, CursorHidesAfterThreeSecondsStillAndShowsOnAOnePixelMove) {
    Create();
    ASSERT_TRUE(win->MouseCursorConfig().Set(0, 1));
    // The 200 ms timer samples the cursor; it was set up at time 0.
    Script("at 0 mouse move 50 50\nat 3100 mouse move 51 50");
    ASSERT_TRUE(RunUntil(2999));
    EXPECT_TRUE(hl::CursorVisible());
    // 3000 is a multiple of 200, so a sample falls exactly when the three seconds are over.
    ASSERT_TRUE(RunUntil(3000));
    EXPECT_FALSE(hl::CursorVisible());
    // 3100 lies between the samples at 3000 and 3200, so the move itself must bring the cursor
    // back, without waiting for the timer.
    ASSERT_TRUE(RunUntil(3100));
    EXPECT_TRUE(hl::CursorVisible());
    // Switching auto-hide off while the game hides the cursor keeps it hidden.
    win->HideMouseCursorByGame().Set(true);
    EXPECT_FALSE(hl::CursorVisible());
    win->MouseCursorConfig().Set(0, 0);
    // Runs past the samples at 3200 and 3400, either of which could wrongly show the cursor again.
    RunUntil(3400);
    EXPECT_FALSE(hl::CursorVisible());
    // The cursor must be back at once: nothing is pumped before the next check.
    win->HideMouseCursorByGame().Set(false);
    EXPECT_TRUE(hl::CursorVisible());
    int v = -1;
    EXPECT_TRUE(win->MouseCursorConfig().Get(0, &v));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(win->MouseCursorConfig().Set(1, 1));
}

TEST_F(MainWindowTest, GlideAcrossTheViewTakesAQuarterSecond) {
    Create();
    Script("at 0 mouse move 0 300");
    RunUntil(0);
    const uint64_t t0 = hl::Now();
    // The call returns when the cursor has arrived and moves the virtual clock on its way, so the
    // clock's difference is the length of the glide.
    EXPECT_TRUE(win->InputDevice().SetCursorPos(799, 300));
    const uint64_t took = hl::Now() - t0;
    EXPECT_GE(took, 249u);  // 100 x 799 / (800 / 2.5) = 249.7
    EXPECT_LE(took, 251u);
    pw::Rect r;
    pw::GetClientScreenRect(win->GetHandle(), r);
    // The back end reports screen coordinates and the input device coordinates in the view, hence
    // the window's left edge is added here and not below.
    EXPECT_EQ(hl::CursorPos().x, r.left + 799);
    int x = 0, y = 0;
    EXPECT_TRUE(win->InputDevice().GetCursorPos(&x, &y));
    EXPECT_EQ(x, 799);
    EXPECT_EQ(y, 300);
}

TEST_F(MainWindowTest, CursorServicesNeedTheActiveWindow) {
    Create();
    Script("at 0 focus lost");
    RunUntil(0);
    int x = 0, y = 0;
    EXPECT_FALSE(win->InputDevice().GetCursorPos(&x, &y));
    EXPECT_FALSE(win->InputDevice().SetCursorPos(1, 1));
    orvane::CMouseCursorPos pos(win.get());
    EXPECT_FALSE(pos.SetPos(1, 1));
}

TEST_F(MainWindowTest, UpdateRectPresentsTheSurface) {
    Create();
    auto& s = win->Surface();
    // 800 pixels of four bytes each.
    EXPECT_EQ(s.GetPitch(), 3200);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint8_t* p = s.GetPixelAddress(x, y);
            // Each pixel depends on both x and y, so a picture shifted by a few pixels or read
            // with a wrong pitch does not match.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = 255;
        }
    EXPECT_TRUE(s.UpdateRect(0, 0, 800, 600));
    hl::Frame f = hl::LastFrame(win->GetHandle());
    ASSERT_EQ(f.width, 800);
    ASSERT_EQ(f.height, 600);
    // Steps of 37 and 41 spread 340 samples over the picture.
    for (int y = 0; y < 600; y += 37)
        for (int x = 0; x < 800; x += 41)
            ASSERT_EQ(0, std::memcmp(&f.pixels[(static_cast<size_t>(y) * 800 + x) * 4], s.GetPixelAddress(x, y), 4));
    const uint64_t presents = f.presents;
    EXPECT_TRUE(s.UpdateRect(0, 0, 0, 600));  // nothing to draw is a success
    EXPECT_TRUE(s.UpdateRect(790, 590, 100000, 100000));  // clipped to the surface
    // One more present for two calls: the empty rectangle presents nothing, and the one reaching
    // far outside is cut to its last 10 x 10 pixels and presented.
    EXPECT_EQ(hl::LastFrame(win->GetHandle()).presents, presents + 1);
    EXPECT_TRUE(win->UpdateResult().Get());
}

TEST_F(MainWindowTest, ResizeKeepsTheRatioAndCentresThePicture) {
    Create();
    auto& s = win->Surface();
    s.Buffer().Clear();
    *s.GetPixelAddress(0, 0) = 0x11;
    Script("at 0 resize 1000 600");
    RunUntil(1);
    int cw = 0, ch = 0;
    pw::GetClientSize(win->GetHandle(), cw, ch);
    // The width asked for is kept and the height follows from 4:3, 1000 x 3 / 4 = 750, in place of
    // the 600 asked for.
    EXPECT_EQ(cw, 1000);
    EXPECT_EQ(ch, 750);
    RunUntil(2);  // the repaint
    hl::Frame f = hl::LastFrame(win->GetHandle());
    ASSERT_EQ(f.width, 1000);
    // The picture is at its own size here, so its corner lies at (1000 - 800) / 2 = 100 and (750 -
    // 600) / 2 = 75.
    EXPECT_EQ(f.pixels[(75 * 1000 + 100) * 4], 0x11);
    EXPECT_EQ(f.pixels[(10 * 1000 + 10) * 4 + 3], 255);  // black border, opaque
    EXPECT_EQ(f.pixels[(10 * 1000 + 10) * 4], 0);
    int sx = 0, sy = 0;
    EXPECT_TRUE(win->Presenter().ClientToSurface(100, 75, &sx, &sy));
    EXPECT_EQ(sx, 0);
    // One pixel left of the picture is border and has no place on the surface.
    EXPECT_FALSE(win->Presenter().ClientToSurface(99, 75, &sx, &sy));
}

// Sizes beyond the window layer's limit: a settings file holding one is
// ignored as a damaged one is, a resize to one is clamped.
TEST_F(MainWindowTest, OversizedSettingsAreIgnoredAndOversizedResizesClamped) {
    const struct {
        const char* what;
        // The first and third cases have one side in range, so a single bad side must be enough to
        // reject the saved placement.
        int32_t w, h;
    } cases[] = {{"height 0x7FFFFFFF", 900, 0x7FFFFFFF}, {"width 1000000000", 1000000000, 1}, {"one past", 8193, 675}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(File("WindowSetting.sav"), Le({3, 1, 0, 0, 1, 1, 0, 100, 50, c.w, c.h}, "ZWS"));
        Create();
        int cw = 0, ch = 0;
        pw::GetClientSize(win->GetHandle(), cw, ch);
        EXPECT_EQ(cw, 800);
        EXPECT_EQ(ch, 600);
        EXPECT_FALSE(win->Settings().useSavedPlacement);
        // The window is destroyed before the back end is reset, as in TearDown, so the next case
        // starts afresh.
        win.reset();
        hl::Reset();
    }
    Create();
    Script("at 0 resize 2147483647 2147483647");
    RunUntil(2);
    int cw = 0, ch = 0;
    pw::GetClientSize(win->GetHandle(), cw, ch);
    // Larger than the view means the resize was clamped and not ignored. The exact size is left
    // open, since the ratio has a say in it too.
    EXPECT_GT(cw, 800);
    EXPECT_LE(cw, pw::kMaxClientSide);
    EXPECT_LE(ch, pw::kMaxClientSide);
    // The clamped size must also be one that a frame can be made for.
    EXPECT_EQ(hl::LastFrame(win->GetHandle()).width, cw);
}

TEST_F(MainWindowTest, WindowSettingService) {
    Create();
    auto& ws = win->WindowSetting();
    int v = -1;
    // A refused index must leave the caller's variable untouched.
    EXPECT_FALSE(ws.Get(5, &v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(ws.Get(0, &v));
    EXPECT_EQ(v, 1);
    // Setting 3 is a switch: 7 is stored as 1. Setting 1 holds a number and gives back the 2 it
    // was given.
    EXPECT_TRUE(ws.Set(3, 7));
    EXPECT_TRUE(ws.Get(3, &v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(ws.Set(1, 2));
    EXPECT_TRUE(ws.Get(1, &v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(ws.Set(6, 1));
}

TEST_F(MainWindowTest, ScreensaverHeldOffForThirtySeconds) {
    Create();
    RunUntil(400);
    EXPECT_FALSE(hl::ScreensaverAllowed());
    // Jumps over the 30 seconds without pumping. The 200 ms that follow let a timer tick come
    // round and notice it.
    hl::Advance(30000);
    RunUntil(hl::Now() + 200);
    EXPECT_TRUE(hl::ScreensaverAllowed());
    win->DisableScreensaver().Set(true);
    win->DisableScreensaver().Set(false);
    EXPECT_TRUE(win->DisableScreensaver().IsSet());  // still within 30 s of the last Set(true)
}

TEST_F(MainWindowTest, ClockNeverGoesBack) {
    orvane::LTimer t;
    t.Init();
    const uint32_t a = t.Get();
    hl::Advance(5);
    // The exact difference holds because the virtual clock moves only when told to. Unsigned
    // subtraction stays right even if the 32-bit count wraps.
    EXPECT_EQ(t.Get() - a, 5u);
    const uint64_t m = orvane::MonotonicTime64();
    pw::Sleep(1);
    EXPECT_EQ(orvane::MonotonicTime64(), m + 1);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, TypedTextAndCompositionReachTheTextInput) {
    std::vector<int> log;  // -1 composing starts, -2 ends, else a byte
    orvane::MainWindowHooks h;
    h.character = [&](uint8_t c) { log.push_back(c); };
    h.composing = [&](bool on) { log.push_back(on ? -1 : -2); };
    // Built by hand because Create() takes no hooks.
    win = std::make_unique<CMainWindow>();
    win->SetHooks(h);
    orvane::MainWindowParams p;
    p.settingsFolder = dir + "\\";
    ASSERT_TRUE(win->CreateMainWindow(p));
    // The three escaped bytes are one kana in UTF-8, which the hook receives as its two Shift-JIS
    // bytes 0x82 0xA0. The z can follow directly because it is no hex digit; a letter from a to f
    // would be read as part of the escape.
    Script("at 0 ime start\nat 0 text \xE3\x81\x82z\nat 0 ime end\nat 0 key down Backspace");
    RunUntil(0);
    EXPECT_EQ(log, (std::vector<int>{-1, 0x82, 0xA0, 'z', -2}));  // the backspace byte is not collected
}

}  // namespace

namespace {

// A window procedure with default handling only, for a second window that belongs to the program
// but not to the game.
pw::LResult PlainProc(pw::WindowHandle w, uint32_t m, pw::WParam wp, pw::LParam lp) {
    return pw::DefWindowProc(w, m, wp, lp);
}

TEST_F(MainWindowTest, MaximiseEntersFullScreenAndRestoreLeavesIt) {
    Create();
    Script("at 0 maximize");
    RunUntil(0);
    ASSERT_TRUE(win->IsFullScreen());
    int cw = 0, ch = 0;
    pw::GetClientSize(win->GetHandle(), cw, ch);
    EXPECT_EQ(cw, 1920);
    EXPECT_EQ(ch, 1080);
    EXPECT_TRUE(win->Settings().lastRunFullScreen);
    EXPECT_EQ(win->Presenter().OffsetX(), 560);  // the view centred at 1:1
    pw::PostMessage(win->GetHandle(), pw::WM_SYSCOMMAND, pw::SC_RESTORE, 0);
    RunUntil(1);
    EXPECT_FALSE(win->IsFullScreen());
    EXPECT_FALSE(win->Settings().lastRunFullScreen);
    pw::Rect r;
    pw::GetClientScreenRect(win->GetHandle(), r);
    // The window was never moved, so it returns to its centred start: (1920 - 800) / 2 = 560 and
    // (1080 - 600) / 2 = 240.
    EXPECT_EQ(r, (pw::Rect{560, 240, 1360, 840}));
}

// The composition sits over the picture point the script names and its font
// grows with the picture: in full screen the 320 x 240 view is shown 4.5 times
// as large from the first scaled frame on, at (240, 0).
TEST_F(MainWindowTest, CompositionFollowsThePicturesScaleAndPlace) {
    namespace ime = platform::ime;
    // The composition's recorder has a state of its own, which SetUp does not reset.
    ime::headless::Reset();
    Create(320, 240);
    auto& text = win->InputString();
    text.SetFont(24, "IPAGothic", 400);
    text.SetPos(100, 50);
    EXPECT_EQ(ime::headless::Last().x, 100);
    EXPECT_EQ(ime::headless::Last().font.height, -24);
    ASSERT_TRUE(win->EnterFullScreen());
    auto& s = win->Surface();
    ASSERT_TRUE(s.UpdateRect(0, 0, 320, 240));
    ASSERT_TRUE(s.UpdateRect(0, 0, 320, 240));
    // 240 x 4.5 fills the height of 1080 and 320 x 4.5 = 1440 is the width. This makes sure the
    // scale is in force before the composition is read.
    ASSERT_EQ(win->Presenter().State().displayWidth, 1440);
    ime::headless::Record r = ime::headless::Last();
    // x is 240 + 100 x 4.5 = 690, y is 50 x 4.5 = 225, and the font height is 24 x 4.5 = 108,
    // negative as the unscaled one is.
    EXPECT_EQ(r.x, 690);
    EXPECT_EQ(r.y, 225);
    EXPECT_EQ(r.font.height, -108);
    text.SetPos(0, 240);  // set again while scaled
    EXPECT_EQ(ime::headless::Last().x, 240);
    EXPECT_EQ(ime::headless::Last().y, 1080);
    ASSERT_TRUE(win->LeaveFullScreen());
    // The next frame in the window brings the scale back to 1. The point is the one set last, (0,
    // 240), and not the first.
    s.UpdateRect(0, 0, 320, 240);
    r = ime::headless::Last();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 240);
    EXPECT_EQ(r.font.height, -24);
}

TEST_F(MainWindowTest, FocusToAnotherProgramInFullScreenMinimises) {
    Create();
    ASSERT_TRUE(win->EnterFullScreen());
    // Focus moving to another window of ours leaves the game as it is.
    pw::WindowDesc d;
    pw::WindowHandle other = pw::CreateWindow(d, &PlainProc, nullptr);
    ASSERT_NE(other, nullptr);
    pw::ShowWindow(other, pw::SW_SHOW);
    // The main window is no longer active, yet it must not go to an icon: that depends on the
    // focus leaving the program.
    EXPECT_FALSE(win->IsActive());
    EXPECT_FALSE(pw::IsIconic(win->GetHandle()));
    pw::SetFocus(win->GetHandle());
    EXPECT_TRUE(win->IsActive());
    Script("at 0 focus lost");
    RunUntil(0);
    EXPECT_TRUE(pw::IsIconic(win->GetHandle()));
    // The fixture owns the main window alone, so the test destroys this one itself.
    pw::DestroyWindow(other);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, FullScreenMenuBarAfterThreeHundredMilliseconds) {
    int shown = 0;
    uint64_t at = 0;
    orvane::MainWindowHooks h;
    h.showFullScreenMenu = [&] {
        // The hook may be called again on later ticks; the time of the first call is the one kept.
        if (!shown++) at = hl::Now();
    };
    win = std::make_unique<CMainWindow>();
    win->SetHooks(h);
    orvane::MainWindowParams p;
    ASSERT_TRUE(win->CreateMainWindow(p));
    ASSERT_TRUE(win->CreateBackBuffer(800, 600));
    ASSERT_TRUE(win->EnterFullScreen());
    // On the top row from 10 ms; the 200 ms tick at 200 is too early, the one at 400 is not.
    Script("at 10 mouse move 500 0");
    RunUntil(399);
    EXPECT_EQ(shown, 0);
    RunUntil(400);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(at, 400u);
    // Below the top row the wait starts again.
    Script("at 500 mouse move 500 1\nat 510 mouse move 500 0");
    const int before = shown;
    // The new wait starts at 510, so the tick at 600 comes after only 90 ms. Had the old wait gone
    // on, that tick would have shown the bar.
    RunUntil(799);
    EXPECT_EQ(shown, before);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, ServicesByIdentifier) {
    Create();
    // The service comes back as an untyped pointer, so it must point at the very interface part of
    // the object. The casts here make the same adjustment for the comparison.
    EXPECT_EQ(win->GetService(IID_WinMsg2), static_cast<IWinMsg2*>(&win->Pump()));
    EXPECT_EQ(win->GetService(IID_MainSurface), static_cast<IMainSurface*>(&win->Surface()));
    EXPECT_EQ(win->GetService(IID_Shutdown), static_cast<IShutdown*>(win.get()));
    EXPECT_EQ(win->GetService(IID_InputDevice), static_cast<IInputDevice*>(&win->InputDevice()));
    EXPECT_EQ(win->GetService(IID_MainSystem), nullptr);
    // The key state comes with a reference for each asker.
    auto* a = static_cast<IKeyState*>(win->GetService(IID_KeyState));
    auto* b = static_cast<IKeyState*>(win->GetService(IID_KeyState));
    ASSERT_EQ(a, b);
    // The window holds one reference and the two askers one each: three in all, then 2, then 1.
    EXPECT_EQ(a->Release(), 2);
    EXPECT_EQ(b->Release(), 1);  // the window's own
}

TEST_F(MainWindowTest, CleanupThatWaitsTakesNoWallTime) {
    Create();
    Script("answer yes\nat 60000 close");
    int waits = 0;
    while (win->PumpMessages()) {
        win->WaitForMessage(1000);
        ++waits;
    }
    // Woken by each 200 ms tick and by the close request at one minute.
    EXPECT_GE(hl::Now(), 60000u);
    // A minute holds 300 ticks of 200 ms. Staying below 400 shows that the loop sleeps between
    // events and does not turn once a millisecond.
    EXPECT_LT(waits, 400);
    EXPECT_TRUE(std::filesystem::exists(File("WindowSetting.sav")));
}

}  // namespace

namespace {

TEST_F(MainWindowTest, KeyStateOutlivingTheWindowAnswersFalse) {
    Create();
    auto* ks = static_cast<IKeyState*>(win->GetService(IID_KeyState));
    Script("at 0 key down A");
    RunUntil(0);
    EXPECT_TRUE(ks->IsKeyDown('A'));
    win.reset();
    // The reference keeps the object alive after its window is gone, and it must then answer
    // without touching the window.
    EXPECT_FALSE(ks->IsKeyDown('A'));
    // The window gave up its own reference when it was destroyed, so this is the last one and the
    // pointer must not be used afterwards.
    EXPECT_EQ(ks->Release(), 0);
}

}  // namespace
