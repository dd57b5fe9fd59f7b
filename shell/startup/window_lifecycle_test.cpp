// Start-up with the real main window on the headless back end: the window and its
// surface stay over restarts, the machine pumps through the services, and the
// player's close ends the program in order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/startup/ini_file.h"
#include "shell/startup/main_system.h"
#include "include/main_window_services.h"
#include "tests/support/startup_test_support.h"
#include "platform/menu/menu.h"
#include "platform/pathmap.h"
#include "platform/process/process.h"
#include "platform/textcodec.h"
#include "platform/window/headless.h"
#include "shell/startup/window_adapter.h"

namespace startup {
namespace {

// Global because every run gets a new machine and the old one is deleted; what the runs saw has to
// outlive them for the checks at the end.
struct Seen {
    std::vector<void*> windows;
    std::vector<void*> surfaces;
    int runs = 0;
    // Starts true and can only be turned false, so one wrong pump in any run is enough to fail the
    // test.
    bool pumpFalseWhileRestarting = true;
} g_seen;

struct PumpingVM : IVM {
    // The creator holds the first reference; the object deletes itself when the last one is
    // released.
    int refs = 1;
    int AddRef() override { return ++refs; }
    int Release() override {
        if (--refs) return refs;
        delete this;
        return 0;
    }
    IMainSystem* sys = nullptr;
    bool Init(IMainSystem* s) override {
        sys = s;
        return true;
    }
    bool Run() override {
        ++g_seen.runs;
        auto* window = static_cast<IWindow*>(sys->GetInterface(IID_Window));
        auto* surface = static_cast<IMainSurface*>(sys->GetInterface(IID_MainSurface));
        auto* pump = static_cast<IWinMsg2*>(sys->GetInterface(IID_WinMsg2));
        g_seen.windows.push_back(window ? window->GetHandle() : nullptr);
        g_seen.surfaces.push_back(surface);
        // A false from Peek means the program is ending or restarting, so the run returns at once.
        for (int i = 0; i < 3; ++i)
            if (!pump->Peek()) return true;
        // Runs 1 and 2 ask for a restart and run 3 does not, which gives the three runs expected
        // below. After the request the pump has to answer false at once, as that is what makes a
        // script leave its loop.
        if (g_seen.runs < 3) {
            static_cast<IReset*>(sys->GetInterface(IID_Reset))->Reset();
            if (pump->Peek()) g_seen.pumpFalseWhileRestarting = false;
        }
        return true;  // the script stops by itself; the window stays until the player closes it
    }
    void* GetInterface(const InterfaceID&) override { return nullptr; }
    int Reserved() override { return 0; }
    virtual ~PumpingVM() = default;
};

TEST(WindowLifecycle, RestartsKeepTheWindowAndCloseEndsInOrder) {
    test::TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "docs");
    // Sends the documents folder into the temporary directory, so the save files land there and
    // not in the user's own documents.
    setenv("MOORVALE_DOCUMENTS_DIR", (dir.Path() + "/docs").c_str(), 1);
    // The process id keeps the boot name distinct between test processes that run at the same
    // time.
    dir.Write("VelqStart.ini", "GameName = W BootName = \"moorvale-lifecycle-" + std::to_string(getpid()) + "\"");
    platform::win::headless::Reset();
    std::string err;
    ASSERT_TRUE(platform::win::headless::AddScript("at 100 close\nanswer yes\n", &err)) << err;
    platform::win::headless::SetIdleAdvance(1);

    // Declared outside the block below, so the adapter outlives the main system that holds a
    // pointer to it.
    MainWindowAdapter window;
    MainSystemParts parts;
    parts.window = &window;
    parts.components = nullptr;
    parts.machineFactory = [](void*, IVM** m) {
        // The slot may still hold the previous run's machine; its reference is dropped before the
        // pointer is overwritten.
        SafeRelease(*m);
        *m = new PumpingVM;
        return true;
    };
    g_seen = Seen();
    int code;
    {
        // The block destroys the main system before the results are checked.
        CMainSystem sys(parts);
        ASSERT_TRUE(sys.Init("", nullptr));
        code = sys.Run();
    }
    platform::win::headless::SetIdleAdvance(0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_seen.runs, 3);
    ASSERT_EQ(g_seen.windows.size(), 3u);
    EXPECT_NE(g_seen.windows[0], nullptr);
    // The same handle in all three runs shows that a restart reuses the window and does not build
    // a new one.
    EXPECT_EQ(g_seen.windows[1], g_seen.windows[0]);
    EXPECT_EQ(g_seen.windows[2], g_seen.windows[0]);
    EXPECT_EQ(g_seen.surfaces[2], g_seen.surfaces[0]);
    EXPECT_TRUE(g_seen.pumpFalseWhileRestarting);
    // The adapter is still alive here, so the settings file must have been written by the orderly
    // end and not by the adapter's destruction.
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(dir.Path()) / "docs/VelqSoft/W/SaveData/WindowSetting.sav"),
              48u);
    unsetenv("MOORVALE_DOCUMENTS_DIR");
}

// The Help menu's manual item, wired as start-up wires it: enabled when the
// game folder holds the manual, and choosing it hands the viewer the manual's
// path whole, however the folder is named.
TEST(WindowLifecycle, TheManualItemHandsTheGamesManualToTheViewer) {
    namespace fs = std::filesystem;
    namespace hl = platform::win::headless;
    test::TempDir dir;
    // The name mixes Japanese text, spaces, both kinds of quote, a semicolon, $( ) and an
    // ampersand: a command line put together for a shell would split or expand it.
    const fs::path game = fs::path(dir.Path()) / platform::Cp932ToUtf8Name("説明書 'a'; \"b\" $(x) &");
    fs::create_directories(game / "Manual");
    std::ofstream(game / "Manual" / "Index.html") << "<html></html>";
    hl::Reset();
    CIniFile ini;
    MainWindowContext c;
    c.ini = &ini;
    // The game folder is passed in the program's own path form, with its closing backslash.
    c.gameFolder = platform::ToProgramPath(game.string()) + "\\";
    {
        MainWindowAdapter window;
        ASSERT_TRUE(window.CreateMainWindow(c));
        ASSERT_TRUE(window.CreateBackBuffer(800, 600));
        EXPECT_TRUE(platform::menu::IsMenuItemEnabled(window.Window().Menu(), 40097, platform::menu::MF_BYCOMMAND));
        // Emptied first, so the comparison below sees just the processes started by the menu
        // command.
        platform::SpawnRecords().clear();
        std::string err;
        ASSERT_TRUE(hl::AddScript("at 10 menu 40097\n", &err)) << err;
        // The command is due at 10 and pumping goes on until 20, so it has been handled before the
        // check.
        while (hl::Now() < 20) {
            ASSERT_TRUE(window.PumpMessages());
            platform::win::Sleep(1);
        }
        // Program and path are two separate arguments, and the path has to arrive unsplit and
        // without added quoting. Comparing the whole record list also proves that the viewer was
        // started exactly once.
        const std::vector<std::string> want{"xdg-open",
                                            platform::Utf8ToCp932Name((game / "Manual" / "Index.html").string())};
        EXPECT_EQ(platform::SpawnRecords(), std::vector<std::vector<std::string>>{want});
    }
    hl::Reset();
}

}  // namespace
}  // namespace startup
