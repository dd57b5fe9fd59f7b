// The program itself, started as a player would start it, on a game folder
// whose code.vdb vdbasm assembles from a script that pumps and sleeps in a loop.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/instance_lock.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_game.h"
#include "tests/support/test_env.h"

namespace {

const char* const kLoop = R"(
; pump, sleep 10 ms, count the turns, again
VERS 6
GLOB { int turns }
FUNC { main }
MAIN main
CODE {
main:
  CALLSYS 20
  PUSH 10
  CALLSYS 21
  PUSH_GLOBAL_PAGE
  PUSH 0
  INC
  JUMP main
}
)";

int Spawn(std::vector<std::string> argv, const testspawn::EnvChanges& env) { return testspawn::Run(std::move(argv), env); }

// The program started in the background; Wait gives its exit code, -1 for a
// signal, -3 when it had to be killed after the given time.
struct Running {
    pid_t pid = 0;
    int Wait(int ms) {
        for (int waited = 0; waited <= ms; waited += 10) {
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -3;
    }
    bool Alive() { return waitpid(pid, nullptr, WNOHANG) == 0; }
};

Running Start(std::vector<std::string> argv, const testspawn::EnvChanges& env) {
    Running r;
    r.pid = testspawn::Start(std::move(argv), env);
    return r;
}

class LoopGame : public ::testing::Test {
protected:
    void SetUp() override {
        game_.Put("loop.vdbs", kLoop);
        // One copy runs per boot name: each test has its own, so they may run at once.
        const std::string boot = std::string("moorvale-loop-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        game_.Put("VelqStart.ini", "GameName = \"LoopGame\"\nBootName = \"" + boot + "\"\nCodeName = \"code.vdb\"\n");
        ASSERT_EQ(Spawn({BinDir() + "/vdbasm", game_.Native("loop.vdbs"), "-o", game_.Native("code.vdb")}, {}), 0);
        ASSERT_TRUE(game_.Exists("code.vdb"));
    }
    TempGameFolder game_;
};

TEST_F(LoopGame, HeadlessRunEndsWhenTheWindowIsClosed) {
    game_.Put("input.txt", "at 100 close\nanswer yes\n");
    timespec a{}, b{};
    clock_gettime(CLOCK_MONOTONIC, &a);
    const int rc = Spawn({BinDir() + "/moorvale", game_.GameDir()},
                         {{"MOORVALE_PLATFORM", "headless"}, {"MOORVALE_HEADLESS_SCRIPT", game_.Native("input.txt")}});
    EXPECT_EQ(rc, 0);
    // The sleeps ran on the virtual clock: ten of them cost no wall time.
    clock_gettime(CLOCK_MONOTONIC, &b);
    EXPECT_LT(b.tv_sec - a.tv_sec, 20);
}

// Each menu command chosen in a headless run, seen in what the run recorded.
TEST_F(LoopGame, HeadlessRunDrivesEachMenuCommand) {
    game_.Put("Version.txt", "2.5 test");
    game_.Put("input.txt",
              "answer ok\n"             // the version box
              "answer no\n"             // restart? no
              "answer cancel\n"         // the screenshot dialog
              "answer yes\n"            // restart (Alt+R)? yes: the game starts again
              "answer no\n"             // quit? no
              "answer yes\n"            // quit from the system menu's Close? yes
              "at 100 menu 40004\n"
              "at 200 menu 40097\n"     // no manual: grey, nothing happens
              "at 300 menu 40002\n"
              "at 400 menu 40001\n"
              "at 500 key down alt\nat 501 key down R\nat 502 key up R\nat 503 key up alt\n"
              "at 700 menu 40003\n"
              "at 800 sysmenu 40112\n"
              "at 900 sysmenu 61536\n");
    const std::string record = game_.Native("record.txt");
    const int rc = Spawn({BinDir() + "/moorvale", game_.GameDir()},
                         {{"MOORVALE_PLATFORM", "headless"},
                          {"MOORVALE_HEADLESS_SCRIPT", game_.Native("input.txt")},
                          {"MOORVALE_HEADLESS_RECORD", record}});
    EXPECT_EQ(rc, 0);
    std::ifstream f(record);
    std::string all((std::istreambuf_iterator<char>(f)), {});
    std::vector<std::string> kinds;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("box ", 0) == 0 || line.rfind("dialog ", 0) == 0 || line.rfind("menu ", 0) == 0)
            kinds.push_back(line);
    EXPECT_EQ(kinds, (std::vector<std::string>{"menu chosen 40004", "box ok result 1", "menu chosen 40002",
                                               "box ok result 7", "menu chosen 40001", "dialog 1536 result 2",
                                               "box ok result 6", "menu chosen 40003", "box ok result 7",
                                               "menu chosen 40112", "menu chosen 61536", "box ok result 6"}))
        << all;
    EXPECT_NE(all.find("LoopGame\r\n\r\nVersion 2.5 test"), std::string::npos) << all;
    // The record is UTF-8, unlike the program's own (CP932) literals.
    auto utf8 = [](const char8_t* t) { return std::string(reinterpret_cast<const char*>(t)); };
    EXPECT_NE(all.find(utf8(u8"『LoopGame』を再起動しますか？")), std::string::npos);
    EXPECT_NE(all.find(utf8(u8"『LoopGame』を終了しますか？")), std::string::npos);
}

// Every answer word the README lists is known from the first line of the
// script, before the dialog that uses it has ever opened.
TEST_F(LoopGame, HeadlessScriptAcceptsTheSaveDialogsAnswersFromTheStart) {
    game_.Put("input.txt",
              "answer filter2 save\n"  // the screenshot dialog: JPEG, then save
              "answer yes\n"           // the quit question
              "answer save\n"          // left over: only read
              "answer stop continue copy skip ok cancel no\n"
              "at 100 key down alt\nat 101 key down S\nat 102 key up S\nat 103 key up alt\n"
              "at 300 close\n");
    const std::string record = game_.Native("record.txt");
    const int rc = Spawn({BinDir() + "/moorvale", game_.GameDir()},
                         {{"MOORVALE_PLATFORM", "headless"},
                          {"MOORVALE_HEADLESS_SCRIPT", game_.Native("input.txt")},
                          {"MOORVALE_HEADLESS_RECORD", record}});
    EXPECT_EQ(rc, 0) << "2: a word of the script was refused";
    int jpegs = 0, bmps = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(game_.DocumentsDir(), ec)) {
        const std::string ext = e.path().extension().string();
        jpegs += ext == ".jpg";
        bmps += ext == ".bmp";
    }
    EXPECT_EQ(jpegs, 1);
    EXPECT_EQ(bmps, 0);
}

// The program run through sh with its stderr kept in a file: ended by SIGTERM
// after termAfterMs (0: runs to its end). The exit code, and the file's text.
int RunKeepingStderr(const std::vector<std::string>& argv, const testspawn::EnvChanges& env,
                     const std::string& file, int termAfterMs, std::string* err) {
    std::string line = "exec";
    for (const std::string& a : argv) line += " '" + a + "'";
    line += " 2>'" + file + "'";
    Running r = Start({"sh", "-c", line}, env);
    if (r.pid <= 0) return -2;
    if (termAfterMs > 0) {
        usleep(static_cast<useconds_t>(termAfterMs) * 1000);
        kill(r.pid, SIGTERM);
    }
    const int rc = r.Wait(30000);
    std::ifstream f(file);
    err->assign(std::istreambuf_iterator<char>(f), {});
    return rc;
}

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A view larger than the screen opens a window that shows only in part: the
// program says so, once, on stderr.
TEST_F(LoopGame, WindowLargerThanTheScreenIsToldOnce) {
    game_.Put("VelqStart.ini", "GameName = \"LoopGame\"\nBootName = \"moorvale-loop-large\"\nCodeName = \"code.vdb\"\n"
                               "ViewWidth = 4000\nViewHeight = 3000\n");
    game_.Put("input.txt", "at 100 close\nanswer no\nat 200 key down alt\nat 201 key down Return\n"
                           "at 202 key up Return\nat 203 key up alt\nat 300 key down alt\nat 301 key down Return\n"
                           "at 302 key up Return\nat 303 key up alt\nat 400 close\nanswer yes\n");
    std::string err;
    EXPECT_EQ(RunKeepingStderr({BinDir() + "/moorvale", game_.GameDir()},
                               {{"MOORVALE_PLATFORM", "headless"}, {"MOORVALE_HEADLESS_SCRIPT", game_.Native("input.txt")}},
                               game_.Native("stderr.txt"), 0, &err),
              0);
    EXPECT_EQ(CountOf(err, "is larger than the screen (1920 x 1080)"), 1) << err;
    EXPECT_NE(err.find("4000 x 3000"), std::string::npos) << err;

    // A view that fits says nothing.
    game_.Put("VelqStart.ini", "GameName = \"LoopGame\"\nBootName = \"moorvale-loop-large\"\nCodeName = \"code.vdb\"\n"
                               "ViewWidth = 1920\nViewHeight = 1060\n");
    EXPECT_EQ(RunKeepingStderr({BinDir() + "/moorvale", game_.GameDir()},
                               {{"MOORVALE_PLATFORM", "headless"}, {"MOORVALE_HEADLESS_SCRIPT", game_.Native("input.txt")}},
                               game_.Native("stderr.txt"), 0, &err),
              0);
    EXPECT_EQ(CountOf(err, "larger than the screen"), 0) << err;
}

// A save folder the file system cannot hold (a 16,000-byte "GameName" makes
// one component of the path far beyond the limit) fails the save as the
// script sees it: system.GlobalSave answers 0, which the script shows in a box.
TEST(SavePath, OneTheFileSystemCannotHoldFailsTheSave) {
    for (const bool tooLong : {false, true}) {
        SCOPED_TRACE(tooLong);
        TempGameFolder game;
        game.Put("save.vdbs", R"(
VERS 6
STR0 { "k" "g.sav" }
GLOB { int runs }
FUNC { main }
MAIN main
CODE {
main:
  S_PUSH "k"
  S_PUSH "g.sav"
  CALLSYS 1
  I_STRING
  CALLSYS 7
loop:
  CALLSYS 20
  PUSH 10
  CALLSYS 21
  JUMP loop
}
)");
        ASSERT_EQ(Spawn({BinDir() + "/vdbasm", game.Native("save.vdbs"), "-o", game.Native("code.vdb")}, {}), 0);
        game.Put("VelqStart.ini", "GameName = \"" + (tooLong ? std::string(16000, 'a') : std::string("Short")) +
                                      "\"\nBootName = \"moorvale-save-path\"\nCodeName = \"code.vdb\"\n");
        game.Put("input.txt", "answer ok\nat 100 close\nanswer yes\n");
        const std::string record = game.Native("record.txt");
        EXPECT_EQ(Spawn({BinDir() + "/moorvale", game.GameDir()},
                        {{"MOORVALE_PLATFORM", "headless"},
                         {"MOORVALE_HEADLESS_SCRIPT", game.Native("input.txt")},
                         {"MOORVALE_HEADLESS_RECORD", record}}),
                  0);
        std::ifstream f(record);
        std::string all((std::istreambuf_iterator<char>(f)), {});
        const size_t box = all.find("box ok result 1\n");
        ASSERT_NE(box, std::string::npos) << all.substr(0, 400);
        const size_t text = all.find('\n', all.find("caption", box));
        EXPECT_EQ(all.substr(text + 1, 2), tooLong ? "0\n" : "1\n");
    }
}

// Without a sound card (no ALSA card here, the dummy video driver) the one line
// about the null sink is all that reaches stderr: not the sound library's own.
TEST(SoundCard, WithoutOneOnlyOurLineReachesStderr) {
    TempGameFolder game;
    const std::filesystem::path sample = std::filesystem::path(BinDir()) / ".." / "samples" / "game";
    if (!std::filesystem::exists(sample / "code.vdb")) GTEST_SKIP() << "no sample game built";
    for (const auto& e : std::filesystem::directory_iterator(sample))
        if (e.is_regular_file())  // the game's files (not InstallInfo, the installer's list)
            std::filesystem::copy_file(e.path(), std::filesystem::path(game.GameDir()) / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    game.Put("VelqStart.ini", "GameName = \"Sound\"\nBootName = \"moorvale-no-sound-card\"\nCodeName = \"code.vdb\"\n"
                              "ViewWidth = 320\nViewHeight = 240\n");
    std::string err;
    RunKeepingStderr({BinDir() + "/moorvale", game.GameDir()},
                     {{"MOORVALE_PLATFORM", ""}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "alsa"},
                      {"ASAN_OPTIONS", "detect_leaks=0"}},
                     game.Native("stderr.txt"), 1500, &err);
    if (err.find("no audio device") == std::string::npos) GTEST_SKIP() << "a sound card answered: " << err;
    EXPECT_EQ(CountOf(err, "ALSA lib"), 0) << err;
    EXPECT_EQ(CountOf(err, "\n"), 1) << err;
}

TEST_F(LoopGame, UnderXvfbRunEndsWhenTheWindowIsClosed) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access((BinDir() + "/moorvale_x_driver").c_str(), X_OK) != 0) GTEST_SKIP() << "no X11 driver built";
    const int rc = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", BinDir() + "/moorvale_x_driver", "LoopGame",
                          BinDir() + "/moorvale", game_.GameDir()},
                         {{"MOORVALE_PLATFORM", ""}, {"MOORVALE_HEADLESS_SCRIPT", ""},
                          {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(rc, 0);
}

// A box is shown from a forked child: killed while it is open, the program
// must take the box with it and leave the lock free for the next start.
TEST_F(LoopGame, UnderXvfbAKilledRunWithABoxOpenLeavesNothingBehind) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run";
    if (access((BinDir() + "/moorvale_x_driver").c_str(), X_OK) != 0) GTEST_SKIP() << "no X11 driver built";
    game_.Put("again.txt", "at 100 close\nanswer yes\n");
    const int rc = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", BinDir() + "/moorvale_x_driver", "LoopGame",
                          BinDir() + "/moorvale", game_.GameDir()},
                         {{"MOORVALE_PLATFORM", ""}, {"MOORVALE_HEADLESS_SCRIPT", ""},
                          {"MOORVALE_X_DRIVER_KILL_SCRIPT", game_.Native("again.txt")},
                          {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(rc, 0) << "6: the box outlived the program; 255: the second start was refused";
}

// A box is drawn by the window kit in the program's own process: while the
// quit question (after SIGINT) is open the game window still repaints where
// the box is moved away from, and SIGTERM ends the program in order within a
// second (the question counts as cancelled), the window settings written.
TEST_F(LoopGame, UnderXvfbABoxKeepsTheWindowPaintedAndSigtermEndsTheRun) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool", "/usr/bin/xwininfo", "/usr/bin/import"})
        if (access(tool, X_OK) != 0) GTEST_SKIP() << "no " << tool;
    const std::string settings = game_.DocumentsDir() + "/VelqSoft/LoopGame/SaveData/WindowSetting.sav";
    const int rc = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh",
                          SourceDir() + "/tests/moorvale_run/box_signal_check.sh", BinDir() + "/moorvale",
                          game_.GameDir(), settings},
                         {{"MOORVALE_PLATFORM", ""}, {"MOORVALE_HEADLESS_SCRIPT", ""},
                          {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(rc, 0) << "12: not repainted; 13: SIGTERM waited over a second; 14: bad exit; 15: no settings";
}

// Alt+S under X opens the kit's save-file dialog (a picture of it is taken):
// the name field has the focus, a typed name and Return save the screenshot
// under that name.
TEST_F(LoopGame, UnderXvfbTheScreenshotDialogTakesATypedName) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool", "/usr/bin/xwininfo", "/usr/bin/import"})
        if (access(tool, X_OK) != 0) GTEST_SKIP() << "no " << tool;
    const std::string shots = game_.DocumentsDir() + "/VelqSoft/LoopGame/Screenshot";
    const int rc = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh",
                          SourceDir() + "/tests/moorvale_run/shot_dialog_check.sh", BinDir() + "/moorvale",
                          game_.GameDir(), shots, game_.Native("dialog.png")},
                         {{"MOORVALE_PLATFORM", ""}, {"MOORVALE_HEADLESS_SCRIPT", ""},
                          {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(rc, 0) << "11: no dialog; 12: not the kit's dialog; 13: the typed name was not saved";
    EXPECT_EQ(access((shots + "/typed.bmp").c_str(), F_OK), 0);
}

// Without a display and without the headless back end there is no window to
// open: the program says so and fails its start instead of running unseen.
TEST_F(LoopGame, WithoutADisplayTheStartFails) {
    Running r = Start({BinDir() + "/moorvale", game_.GameDir()},
                      {{"MOORVALE_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""},
                       {"MOORVALE_HEADLESS_SCRIPT", ""}});
    ASSERT_GT(r.pid, 0);
    EXPECT_EQ(r.Wait(20000), 255);  // -1; -3: it ran on and had to be killed
}

// SIGTERM and SIGHUP end the game in order without asking (the window
// settings are written as at a confirmed close); SIGINT asks as the close box does.
TEST_F(LoopGame, EndSignals) {
    const std::string settings = game_.DocumentsDir() + "/VelqSoft/LoopGame/SaveData/WindowSetting.sav";
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        unlink(settings.c_str());
        // SIGINT: the first question is answered no, the second yes.
        game_.Put("input.txt", "answer no\nanswer yes\n");
        Running r = Start({BinDir() + "/moorvale", game_.GameDir()},
                          {{"MOORVALE_PLATFORM", "headless"}, {"MOORVALE_HEADLESS_SCRIPT", game_.Native("input.txt")}});
        ASSERT_GT(r.pid, 0);
        // Running once its lock is held; then the signal.
        const std::string boot = std::string("moorvale-loop-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (int i = 0; i < 2000 && !platform::IsInstanceRunning(boot); ++i) usleep(10000);
        usleep(300000);
        ASSERT_TRUE(r.Alive());
        kill(r.pid, sig);
        if (sig == SIGINT) {
            usleep(500000);
            EXPECT_TRUE(r.Alive()) << "answered no: the game goes on";
            kill(r.pid, SIGINT);
        }
        EXPECT_EQ(r.Wait(20000), 0);
        EXPECT_EQ(access(settings.c_str(), F_OK), 0) << "settings written";
    }
}

}  // namespace
