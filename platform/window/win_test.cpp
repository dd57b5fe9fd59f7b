// The message layer on the headless back end.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/mixer.h"
#include "platform/responder.h"
#include "platform/window/headless.h"
#include "platform/window/settings_file.h"
#include "platform/window/win.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;

namespace {

// Real elapsed time, for comparison with the back end's virtual clock. The monotonic clock does
// not jump when the system time is set. 5 s and 250000000 ns give 5.25.
double WallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Filled by LoggingProc and shared by the whole binary, so SetUp must empty it before a test
// counts entries.
std::vector<pw::Msg> g_log;

// Records what reaches the window procedure, then hands it to the default handler, so default
// behaviour such as closing still happens. Creation and final destruction messages are left out of
// the log.
pw::LResult LoggingProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    if (msg != pw::WM_NCCREATE && msg != pw::WM_CREATE && msg != pw::WM_NCDESTROY) g_log.push_back({w, msg, wp, lp});
    return pw::DefWindowProc(w, msg, wp, lp);
}

// Gives each test a shown 320 x 240 window, a drained queue and an empty log. Tests can therefore
// assert exact message counts.
class WinTest : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Reset();
        g_log.clear();
        pw::WindowDesc d;
        d.title = "test";
        d.clientWidth = 320;
        d.clientHeight = 240;
        w = pw::CreateWindow(d, &LoggingProc, nullptr);
        ASSERT_NE(w, nullptr);
        pw::ShowWindow(w, pw::SW_SHOW);
        // Whatever creation and showing left queued is taken out first; the log is cleared
        // afterwards because dispatching fills it again.
        Drain();
        g_log.clear();
    }
    void TearDown() override {
        // A test may already have destroyed the window, as the close request test does.
        if (pw::IsWindow(w)) pw::DestroyWindow(w);
        hl::Reset();
    }
    // Removes and dispatches everything; the messages in removal order.
    std::vector<pw::Msg> Drain() {
        // This list holds what came off the queue, while g_log holds what the procedure received.
        // A message sent straight to the procedure appears only in g_log.
        std::vector<pw::Msg> got;
        pw::Msg m;
        while (pw::PeekMessage(m)) {
            got.push_back(m);
            // Dispatching inside the loop means that messages queued by a handler are collected by
            // the same call.
            pw::DispatchMessage(m);
        }
        return got;
    }
    std::vector<uint32_t> Numbers(const std::vector<pw::Msg>& ms) {
        std::vector<uint32_t> n;
        for (auto& m : ms) n.push_back(m.message);
        return n;
    }
    void Script(const std::string& s) {
        std::string err;
        // A fatal assertion in a helper returns from the helper alone: the failure is recorded,
        // but the calling test goes on.
        ASSERT_TRUE(hl::AddScript(s, &err)) << err;
    }
    pw::WindowHandle w = nullptr;
};

// The program may end with windows still open: the layer's own clean-up at
// exit then reads nothing freed and leaves no record behind (ASan and
// LeakSanitizer see to both).
TEST_F(WinTest, ExitWithWindowsStillOpenIsClean) {
    // The statement runs in a child process that already has the fixture's window, so two are open
    // at the end. std::exit runs static destructors and exit handlers, which is the clean-up under
    // test.
    EXPECT_EXIT(
        {
            pw::WindowDesc d;
            d.title = "second";
            pw::CreateWindow(d, &LoggingProc, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(WinTest, PostedShutdownNumberReachesTheHandler) {
    ASSERT_TRUE(pw::PostMessage(w, 0x7FFF, 5, 6));
    const auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 0x7FFFu);
    // The queue and the procedure are checked separately: the number must survive both removal and
    // dispatch, with no extra message beside it.
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].message, 0x7FFFu);
    EXPECT_EQ(g_log[0].wParam, 5u);
    EXPECT_EQ(g_log[0].lParam, 6);
}

// The sources are set up in exactly the reverse of the expected order, so the result cannot come
// from the order of the calls.
TEST_F(WinTest, RemovalOrderIsPostedInputQuitPaintTimers) {
    pw::SetTimer(w, 7, 10);
    // The timer is already due before anything else is queued, yet it must still come out last.
    hl::Advance(10);
    pw::InvalidateWindow(w);
    pw::PostQuitMessage(0);
    Script("at 0 key down A");
    pw::PostMessage(w, pw::WM_USER + 1, 0, 0);
    pw::Msg m;
    std::vector<uint32_t> order;
    while (pw::PeekMessage(m)) order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<uint32_t>{pw::WM_USER + 1, pw::WM_KEYDOWN, pw::WM_QUIT, pw::WM_PAINT, pw::WM_TIMER}));
}

// The interval is 200: nothing at 199, one message at 200, one more at 400.
TEST_F(WinTest, TimerFiresInsideThePumpAtItsDueTime) {
    ASSERT_TRUE(pw::SetTimer(w, 1, 200));
    hl::Advance(199);
    EXPECT_TRUE(Drain().empty());
    hl::Advance(1);
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, pw::WM_TIMER);
    EXPECT_EQ(got[0].wParam, 1u);
    // Re-armed from when it fired, and gone once killed.
    hl::Advance(200);
    EXPECT_EQ(Drain().size(), 1u);
    ASSERT_TRUE(pw::KillTimer(w, 1));
    // 1000 would cover five more periods if the timer were still armed.
    hl::Advance(1000);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WinTest, PeekNeverBlocksAndTakesNoVirtualTime) {
    const uint64_t t0 = hl::Now();
    const double start = WallSeconds();
    pw::Msg m;
    // An empty queue must answer at once; a peek that waited even 1 ms would take ten seconds over
    // this loop.
    for (int i = 0; i < 10000; ++i) EXPECT_FALSE(pw::PeekMessage(m));
    EXPECT_LT(WallSeconds() - start, 2.0);
    EXPECT_EQ(hl::Now(), t0);
    // A future event is not waited for.
    Script("at 5000 key down A");
    EXPECT_FALSE(pw::PeekMessage(m));
    // Sleeping moves the virtual clock to the event's time, and only then does the peek find it.
    pw::Sleep(5000);
    EXPECT_TRUE(pw::PeekMessage(m));
    EXPECT_EQ(m.message, pw::WM_KEYDOWN);
}

// A minute of virtual time must pass in under a second of real time.
TEST_F(WinTest, SleepAdvancesTheVirtualClockOnly) {
    const double start = WallSeconds();
    const uint64_t t0 = pw::TickCount64();
    pw::Sleep(60000);
    EXPECT_EQ(pw::TickCount64() - t0, 60000u);
    EXPECT_LT(WallSeconds() - start, 1.0);
}

// One script line with the message number and virtual key expected from the first message it
// produces.
struct KeyCase {
    const char* script;
    uint32_t message;
    pw::WParam vk;
};

TEST_F(WinTest, KeysBecomeVirtualKeyMessages) {
    const KeyCase cases[] = {
        {"at 0 key down A", pw::WM_KEYDOWN, 'A'},
        {"at 0 key down 7", pw::WM_KEYDOWN, '7'},
        {"at 0 key down Escape", pw::WM_KEYDOWN, pw::VK_ESCAPE},
        {"at 0 key down Left", pw::WM_KEYDOWN, pw::VK_LEFT},
        {"at 0 key down Left Shift", pw::WM_KEYDOWN, pw::VK_SHIFT},
        {"at 0 key down Right Ctrl", pw::WM_KEYDOWN, pw::VK_CONTROL},
        {"at 0 key down F1", pw::WM_KEYDOWN, pw::VK_F1},
        {"at 0 key down F10", pw::WM_SYSKEYDOWN, pw::VK_F10},
        {"at 0 key down Alt", pw::WM_SYSKEYDOWN, pw::VK_MENU},
        {"at 0 key up A", pw::WM_KEYUP, 'A'},
    };
    for (const KeyCase& c : cases) {
        // Held keys must not carry over between cases: with Alt still down from the case before,
        // the release of A would arrive as a system key message instead of WM_KEYUP.
        hl::Reset();
        Script(c.script);
        pw::Msg m;
        ASSERT_TRUE(pw::PeekMessage(m)) << c.script;
        EXPECT_EQ(m.message, c.message) << c.script;
        EXPECT_EQ(m.wParam, c.vk) << c.script;
        while (pw::PeekMessage(m)) {
        }
    }
}

TEST_F(WinTest, KeysHeldWithAltAreSystemKeys) {
    // The release of Alt itself still counts as a system key, while the X pressed at 4 is an
    // ordinary one again.
    Script("at 0 key down Alt\nat 1 key down X\nat 2 key up X\nat 3 key up Alt\nat 4 key down X");
    std::vector<uint32_t> seen;
    // One event falls due at each step, so every pass sees the key state left by the previous one.
    for (int t = 0; t <= 4; ++t) {
        for (auto& m : Drain()) seen.push_back(m.message);
        hl::Advance(1);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{pw::WM_SYSKEYDOWN, pw::WM_SYSKEYDOWN, pw::WM_SYSKEYUP, pw::WM_SYSKEYUP,
                                           pw::WM_KEYDOWN}));
}

TEST_F(WinTest, LiveKeyStateFollowsTheKeys) {
    Script("at 0 key down Left Ctrl");
    Drain();
    // A negative state means the key is down. The left key must show under both the general code
    // and its own.
    EXPECT_LT(pw::GetKeyState(pw::VK_CONTROL), 0);
    EXPECT_LT(pw::GetKeyState(pw::VK_LCONTROL), 0);
    // Codes on either side of the 0 to 255 range read as not pressed.
    EXPECT_EQ(pw::GetKeyState(256), 0);
    EXPECT_EQ(pw::GetKeyState(-1), 0);
    Script("at 0 key up Left Ctrl");
    Drain();
    EXPECT_GE(pw::GetKeyState(pw::VK_CONTROL), 0);
}

TEST_F(WinTest, ScancodeTable) {
    // Several keys may share one code: both Enter keys give 0x0D, and right Alt gives the general
    // Alt code 0x12. An unknown scancode gives 0.
    const std::pair<int, int> rows[] = {
        {SDL_SCANCODE_A, 'A'},         {SDL_SCANCODE_Z, 'Z'},          {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_9, '9'},         {SDL_SCANCODE_RETURN, 0x0D},    {SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDL_SCANCODE_SPACE, 0x20},    {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_F12, 0x7B},
        {SDL_SCANCODE_UP, 0x26},       {SDL_SCANCODE_DOWN, 0x28},      {SDL_SCANCODE_RALT, 0x12},
        {SDL_SCANCODE_KP_0, 0x60},     {SDL_SCANCODE_KP_9, 0x69},      {SDL_SCANCODE_PAGEUP, 0x21},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (auto [sc, vk] : rows) EXPECT_EQ(pw::ScancodeToVK(sc), vk) << sc;
}

TEST_F(WinTest, TextArrivesAsCp932Bytes) {
    // The literal is split before the A because a hex escape takes every hex digit that follows,
    // and A is one.
    Script("at 0 text \xE3\x81\x82" "A\xF0\x9F\x98\x80");  // あ, A, and an emoji CP932 lacks
    std::vector<pw::WParam> chars;
    for (auto& m : Drain())
        if (m.message == pw::WM_CHAR) chars.push_back(m.wParam);
    // A two-byte character arrives as two WM_CHAR messages, lead byte first; the emoji leaves no
    // message at all.
    EXPECT_EQ(chars, (std::vector<pw::WParam>{0x82, 0xA0, 'A'}));
}

TEST_F(WinTest, WheelKeepsItsDeltaAndMouseItsPoint) {
    Script("at 0 mouse move 10 20\nat 0 wheel 60\nat 0 wheel -240\nat 0 mouse down left\nat 0 mouse up left");
    auto got = Drain();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].message, pw::WM_MOUSEMOVE);
    // The low word of lParam is x and the high word is y, both read as signed.
    EXPECT_EQ(pw::SignedLo(static_cast<uintptr_t>(got[0].lParam)), 10);
    EXPECT_EQ(pw::SignedHi(static_cast<uintptr_t>(got[0].lParam)), 20);
    EXPECT_EQ(got[1].message, pw::WM_MOUSEWHEEL);
    // The delta sits in the high word of wParam. 60 is not rounded to a whole notch of 120, and
    // -240 stays one message instead of two.
    EXPECT_EQ(pw::SignedHi(got[1].wParam), 60);
    EXPECT_EQ(pw::SignedHi(got[2].wParam), -240);
    EXPECT_EQ(got[3].message, pw::WM_LBUTTONDOWN);
    // The button line names no position, so the message carries the point of the last move.
    EXPECT_EQ(pw::SignedLo(static_cast<uintptr_t>(got[3].lParam)), 10);
    EXPECT_EQ(got[4].message, pw::WM_LBUTTONUP);
}

// A window whose buttons are polled sees a click pressed and released within
// one pass as a press in that pass and a release in the next; others at once.
TEST_F(WinTest, PolledButtonsSeeAQuickClickAcrossTwoPasses) {
    // Keeps only button messages, so the mouse move in the first pass does not disturb the
    // comparison.
    auto kinds = [](const std::vector<pw::Msg>& got) {
        std::vector<uint32_t> k;
        for (const auto& m : got)
            if (m.message == pw::WM_LBUTTONDOWN || m.message == pw::WM_LBUTTONUP || m.message == pw::WM_RBUTTONDOWN ||
                m.message == pw::WM_RBUTTONUP)
                k.push_back(m.message);
        return k;
    };
    pw::SetButtonsPolled(w, true);
    Script("at 0 mouse move 10 20\nat 0 mouse down left\nat 0 mouse up left\nat 0 mouse down right\n"
           "at 0 mouse up right");
    // Each Drain is one pass, ending when the queue has nothing more to give. The left release is
    // held back here, and the right button events behind it wait too, which keeps the order.
    EXPECT_EQ(kinds(Drain()), (std::vector<uint32_t>{pw::WM_LBUTTONDOWN}));
    // The right press may share a pass with the left release because they are different buttons;
    // the right release must wait for the third pass.
    EXPECT_EQ(kinds(Drain()), (std::vector<uint32_t>{pw::WM_LBUTTONUP, pw::WM_RBUTTONDOWN}));
    EXPECT_EQ(kinds(Drain()), (std::vector<uint32_t>{pw::WM_RBUTTONUP}));
    EXPECT_TRUE(kinds(Drain()).empty());
    // With polling off, the press and the release come out in the same pass.
    pw::SetButtonsPolled(w, false);
    Script("at 0 mouse down left\nat 0 mouse up left");
    EXPECT_EQ(kinds(Drain()), (std::vector<uint32_t>{pw::WM_LBUTTONDOWN, pw::WM_LBUTTONUP}));
}

TEST_F(WinTest, CloseRequestBecomesSysCommandThenClose) {
    Script("at 0 close");
    Drain();
    // At least two, because destroying the window may log further messages after the close.
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].message, pw::WM_SYSCOMMAND);
    EXPECT_EQ(g_log[0].wParam, pw::SC_CLOSE);
    EXPECT_EQ(g_log[1].message, pw::WM_CLOSE);
    // The default close destroys the window and the quit message follows.
    EXPECT_FALSE(pw::IsWindow(w));
}

TEST_F(WinTest, ResizeSendsSizingThenSize) {
    Script("at 0 resize 400 240");
    Drain();
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].message, pw::WM_SIZING);
    // The width goes from 320 to 400 and the height stays 240, so the dragged edge is reported as
    // the right one.
    EXPECT_EQ(g_log[0].wParam, pw::WMSZ_RIGHT);
    EXPECT_EQ(g_log[1].message, pw::WM_SIZE);
    // The low word of lParam is the new client width.
    EXPECT_EQ(pw::LoWord(static_cast<uintptr_t>(g_log[1].lParam)), 400u);
    int cw = 0, ch = 0;
    pw::GetClientSize(w, cw, ch);
    EXPECT_EQ(cw, 400);
}

TEST_F(WinTest, FocusLossDeactivatesWithNoOtherWindow) {
    Script("at 0 focus lost");
    Drain();
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].message, pw::WM_ACTIVATE);
    EXPECT_EQ(pw::LoWord(g_log[0].wParam), pw::WA_INACTIVE);
    // lParam would name the other window taking part in the change; here there is none.
    EXPECT_EQ(g_log[0].lParam, 0);
    EXPECT_EQ(pw::GetForegroundWindow(), nullptr);
    // Sound made without global focus goes quiet with the focus and comes back with it.
    EXPECT_FALSE(platform::audio::ProgramFocus());
    Script("at 0 focus gained");
    Drain();
    EXPECT_TRUE(platform::audio::ProgramFocus());
}

TEST_F(WinTest, AcceleratorSendsCommand) {
    // The entry needs Alt with Return, so the second Return, pressed without Alt, must not match.
    const pw::AccelTable table = {{true, false, false, pw::VK_RETURN, 40020}};
    // Alt released before the program reads the key still counts: the key message carries it.
    Script("at 0 key down Alt\nat 0 key down Return\nat 0 key up Return\nat 0 key up Alt\n"
           "at 0 key down Return\nat 0 key up Return");
    pw::Msg m;
    int translated = 0;
    while (pw::PeekMessage(m)) {
        // A translated message is not dispatched as well, or the key would act twice.
        if (pw::TranslateAccelerator(w, table, m)) ++translated;
        else pw::DispatchMessage(m);
    }
    EXPECT_EQ(translated, 1);
    bool sawCommand = false;
    for (auto& l : g_log)
        if (l.message == pw::WM_COMMAND) sawCommand = l.wParam == pw::MakeWParam(40020, 1);
    EXPECT_TRUE(sawCommand);
}

TEST_F(WinTest, BoxesTakeQueuedAnswersAndAreRecorded) {
    // Answers are used in the order given and may be a word or a button number; 2 is IDCANCEL.
    Script("answer no\nanswer 2");
    EXPECT_EQ(pw::MessageBox(w, "q?", "cap", pw::MB_YESNO), pw::IDNO);
    EXPECT_EQ(pw::MessageBox(w, "q2", "cap", pw::MB_OKCANCEL), pw::IDCANCEL);
    EXPECT_EQ(pw::MessageBox(w, "i", "cap", pw::MB_YESNO), pw::IDYES);  // first button by default
    EXPECT_EQ(pw::MessageBox(w, "plain", "cap", pw::MB_OK), pw::IDOK);
    const auto rec = platform::responder::Records();
    // All four boxes are recorded, including the two that found no queued answer.
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_EQ(rec[0].text, "q?");
    EXPECT_EQ(rec[0].result, pw::IDNO);
    EXPECT_TRUE(rec[1].okCancel);
    EXPECT_EQ(rec[1].result, 2);
}

TEST_F(WinTest, BadScriptLinesAreRefused) {
    // Each line breaks one thing: the time, the key name, the button, the verb, the answer, the
    // first word or a zero width.
    const char* bad[] = {"at x key down A", "at 1 key down NoSuchKey", "at 1 mouse down thumb", "at 1 fly",
                         "answer maybe", "later 1 close", "at 1 resize 0 5"};
    for (const char* b : bad) {
        std::string err;
        EXPECT_FALSE(hl::AddScript(b, &err)) << b;
        EXPECT_FALSE(err.empty());
    }
    std::string err;
    // Comments, empty lines, lines of spaces and carriage returns before the line end are all
    // accepted.
    EXPECT_TRUE(hl::AddScript("# comment\n\n   \nat 1 close\r\n", &err)) << err;
}

TEST_F(WinTest, PresentedFrameIsReadable) {
    std::vector<uint8_t> px(16 * 8 * 4);
    // Values repeat every 256 bytes, which is four rows of 64, so neighbouring pixels and channels
    // still differ.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(pw::BlitToWindow(w, px.data(), 16 * 4, 0, 0, 16, 8, 5, 6));
    // Clipped at the client edge, never written outside it.
    ASSERT_TRUE(pw::BlitToWindow(w, px.data(), 16 * 4, 0, 0, 16, 8, 310, 236));
    const hl::Frame f = hl::LastFrame(w);
    ASSERT_EQ(f.width, 320);
    EXPECT_EQ(f.presents, 2u);
    // Frame pixel (5, 6) is source (0, 0), and (6, 7) is source (1, 1).
    EXPECT_EQ(f.pixels[(6 * 320 + 5) * 4 + 1], px[1]);
    EXPECT_EQ(f.pixels[(7 * 320 + 6) * 4 + 2], px[(1 * 16 + 1) * 4 + 2]);
    // The second blit starts at (310, 236), so 10 columns and 4 rows fit. The last frame pixel
    // (319, 239) is therefore source (9, 3).
    EXPECT_EQ(f.pixels[(239 * 320 + 319) * 4], px[(3 * 16 + 9) * 4]);
}

// --- files ---

std::string TempDir(const char* name) {
    // The process id keeps test runs at the same time apart, and any leftover folder of that name
    // is removed first.
    auto d = std::filesystem::temp_directory_path() / (std::string("moorvale-win-") + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

// Reads with the standard library, so the checks do not depend on the layer's own reader. A file
// that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(SettingsFile, AtomicReplaceLeavesNoTemporaryFile) {
    const std::string d = TempDir("atomic");
    const std::string prog = d + "\\a.sav";  // program form: backslash separators
    ASSERT_TRUE(pw::WriteSettingsFileAtomic(prog, {1, 2, 3}));
    // The second content is shorter, so a write over the old file without truncation would leave a
    // third byte behind.
    ASSERT_TRUE(pw::WriteSettingsFileAtomic(prog, {4, 5}));
    EXPECT_EQ(ReadAll(d + "/a.sav"), (std::vector<uint8_t>{4, 5}));
    int n = 0;
    // Counts regular files, so a temporary file left beside the target would make it 2.
    for (auto& e : std::filesystem::directory_iterator(d)) n += e.is_regular_file();
    EXPECT_EQ(n, 1);
    std::vector<uint8_t> back;
    EXPECT_TRUE(pw::ReadSettingsFile(prog, back));
    EXPECT_EQ(back.size(), 2u);
    EXPECT_TRUE(pw::DeleteSettingsFile(prog));
    EXPECT_FALSE(pw::SettingsFileExists(prog));
    std::filesystem::remove_all(d);
}

TEST(SettingsFile, FailedWriteKeepsTheOldFile) {
    const std::string d = TempDir("fail");
    ASSERT_TRUE(pw::WriteSettingsFileAtomic(d + "/x.sav", {9, 9}));
    // The parent folder does not exist, and the write must report that rather than create it.
    EXPECT_FALSE(pw::WriteSettingsFileAtomic(d + "/missing/x.sav", {1}));
    // A folder where the file should be: the rename fails, the folder stays.
    std::filesystem::create_directories(d + "/dir.sav/inner");
    EXPECT_FALSE(pw::WriteSettingsFileAtomic(d + "/dir.sav", {1}));
    EXPECT_TRUE(std::filesystem::is_directory(d + "/dir.sav"));
    EXPECT_EQ(ReadAll(d + "/x.sav"), (std::vector<uint8_t>{9, 9}));
    std::filesystem::remove_all(d);
}

TEST(SettingsFile, KilledWriterLeavesOldOrNewNeverPartial) {
    const std::string d = TempDir("kill");
    const std::string path = d + "/w.sav";
    // The two contents differ in length and in every byte, so a truncated or mixed file equals
    // neither.
    const std::vector<uint8_t> a(48, 0xAA), b(4000, 0xBB);
    // The file exists before the child starts, so a missing file also counts as a failure.
    ASSERT_TRUE(pw::WriteSettingsFileAtomic(path, a));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child never leaves this loop, so it cannot go on to run the rest of the test.
        for (int i = 0;; ++i) pw::WriteSettingsFileAtomic(path, i % 2 ? a : b);
    }
    usleep(30000);
    // SIGKILL cannot be caught, so the writer may stop at any point of a write. Waiting for it
    // below ensures that nothing changes the file during the read.
    kill(child, SIGKILL);
    int st = 0;
    waitpid(child, &st, 0);
    const auto got = ReadAll(path);
    EXPECT_TRUE(got == a || got == b) << got.size();
    std::filesystem::remove_all(d);
}

TEST(SettingsFile, ShiftJisTrailBackslashIsNotASeparator) {
    // ソ is 0x83 0x5C in CP932: the 0x5C stays part of the name.
    const std::string d = TempDir("sjis");
    // The first backslash is a separator; the second 0x5C follows the lead byte 0x83 and belongs
    // to the character. On disk the name is UTF-8.
    ASSERT_TRUE(pw::WriteSettingsFileAtomic(d + "\\\x83\x5C.sav", {7}));
    EXPECT_TRUE(std::filesystem::exists(d + "/\xE3\x82\xBD.sav"));
    std::filesystem::remove_all(d);
}

TEST(Png, WrittenFramesReadBackWithPillow) {
    const char* py = std::getenv("MOORVALE_PYTHON");
    // The environment variable comes first, then the usual system path; with neither, the test is
    // skipped.
    if ((!py || !*py) && access("/usr/bin/python3", X_OK) == 0) py = "/usr/bin/python3";
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    const std::string d = TempDir("png");
    std::vector<uint8_t> px = {10, 20, 30, 255, 1, 2, 3, 128};  // blue, green, red, alpha
    // The stride of 8 is two pixels of 4 bytes.
    ASSERT_TRUE(hl::WritePng(d + "/f.png", 2, 1, px.data(), 8));
    const std::string cmd = std::string(py) +
                            " -c \"from PIL import Image; im=Image.open('" + d +
                            "/f.png'); assert im.mode=='RGBA' and im.size==(2,1); "
                            "assert im.getpixel((0,0))==(30,20,10,255), im.getpixel((0,0)); "
                            "assert im.getpixel((1,0))==(3,2,1,128)\"";
    // A failed Python assert ends the interpreter with a non-zero status. The first pixel's bytes
    // 10, 20, 30 must read back as red 30, green 20, blue 10.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::filesystem::remove_all(d);
}

}  // namespace
