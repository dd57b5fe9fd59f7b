// The sprite engine started in the program itself: the program's components
// create it, and the real main system (headless window) answers every
// interface its start-up asks for, so Init succeeds and registers its services.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/program.h"
#include "include/drawgraph.h"
#include "include/drawpluginmanager.h"
#include "include/ivmlibrary.h"
#include "include/vm_services.h"
#include "include/sprite_engine.h"
#include "platform/window/headless.h"
#include "shell/startup/main_system.h"
#include "shell/startup/window_adapter.h"
#include "sprite/core/plax.h"
#include "sprite/plugins/draw_plugin_manager.h"
#include "tests/support/startup_test_support.h"

namespace {

// Carries the results out of the machine. The main system creates the machine through a factory
// and it is gone by the time the test checks, so its findings are kept in a global that the test
// resets before each run.
struct Outcome {
    int runs = 0;
    bool initialised = false;
    bool servicesRegistered = false;
    bool drawGraphLoaded = false;
    uint32_t drawnPixel = 0;     // what DrawGraph's Fill left in sprite 5
    bool cachedUntouched = false;
    int viewWidth = 0;
} g_outcome;

// A machine whose one run starts the sprite engine as DravelSpriteEngine.Init does.
struct EngineStartingVM final : IVM, IVMGameMsg {
    // Starts at one for whoever receives the new object; the Release that brings it to zero
    // deletes it.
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
    // Runs the whole scenario inside the machine's run, while the main system and components are
    // alive. Each step is guarded by the one before, so a failed start leaves its flag false
    // instead of crashing, and the method still returns true so that the test can report which
    // step failed.
    bool Run() override {
        ++g_outcome.runs;
        dravel::CPLAX* engine = dravel::CurrentEngine();
        g_outcome.initialised = engine && engine->Init(sys);
        auto* manager = drawpluginmanager::GetDrawPluginManager(IID_DrawPluginManager);
        g_outcome.servicesRegistered = manager && manager->GetInterface(IID_ChangeNumToISurface2) &&
                                       manager->GetInterface(IID_AddInvalidateRect);
        auto* app = drawpluginmanager::CurrentManager();
        g_outcome.drawGraphLoaded = app && app->Load("DrawGraph") && app->IsLoaded("DrawGraph");
        // DrawGraph draws into a sprite through the engine's number mapper.
        if (engine && g_outcome.initialised && engine->SP_Create(5, 4, 4, 0, 0, 0, 255)) {
            // The extra reference also keeps the old surface alive for the comparison after Fill,
            // and is given back at the end of the block.
            ISurface* before = engine->SpriteManager()->Current().Find(5)->surface;
            before->AddRef();  // as a cache would hold it: the write must go to a copy
            if (const NativeFunction* fill = FindNativeFunction(kDrawGraphLibrary, "Fill")) {
                NativeArg args[8];
                // Sprite 5, then 1, 1, 2, 2 for the filled area and 10, 20, 30 for the colour. The
                // pixel read back at (1, 1) lies inside that area.
                const int values[8] = {5, 1, 1, 2, 2, 10, 20, 30};
                for (int i = 0; i < 8; ++i) args[i].i = values[i];
                NativeRet ret{};
                fill->thunk(args, &ret);
            }
            // Looked up again because the sprite may hold a different surface after the write; the
            // pointer taken before Fill would show the old pixels.
            ISurface* after = engine->SpriteManager()->Current().Find(5)->surface;
            uint32_t v = 0;
            std::memcpy(&v, after->GetPixelAddress(1, 1), 4);
            // The mask drops the top byte and keeps the colour: 10, 20 and 30 are 0x0A, 0x14 and
            // 0x1E, giving 0x0A141E.
            g_outcome.drawnPixel = v & 0xFFFFFF;
            // The sprite must have moved to another surface, and the old one must still have 0 in
            // the first byte of that pixel, where Fill would have left 30.
            g_outcome.cachedUntouched = after != before && before->GetPixelAddress(1, 1)[0] == 0;
            before->Release();
        }
        if (engine && engine->SpriteManager()) g_outcome.viewWidth = engine->SpriteManager()->ViewWidth();
        return true;
    }
    // The cast matters because the result is a void pointer: with two base interfaces, a plain
    // this could point at the wrong one.
    void* GetInterface(const InterfaceID& id) override {
        return id == IID_VMGameMsg ? static_cast<IVMGameMsg*>(this) : nullptr;
    }
    int Reserved() override { return 0; }
    int GetNumof() override { return 0; }
    const char* Get(int) override { return nullptr; }
    virtual ~EngineStartingVM() = default;
};

TEST(SpriteEngineInProgram, InitSucceedsOnTheProgramsMainSystem) {
    startup::test::TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "docs");
    setenv("MOORVALE_DOCUMENTS_DIR", (dir.Path() + "/docs").c_str(), 1);
    // The process id makes the boot name differ between test processes running at the same time.
    dir.Write("VelqStart.ini", "GameName = S ViewWidth = 320 ViewHeight = 240 BootName = \"moorvale-sprite-" +
                                   std::to_string(getpid()) + "\"");
    platform::win::headless::Reset();
    std::string err;
    ASSERT_TRUE(platform::win::headless::AddScript("at 100 close\nanswer yes\n", &err)) << err;
    platform::win::headless::SetIdleAdvance(1);

    startup::MainWindowAdapter window;
    startup::MainSystemParts parts = app::ProgramParts();
    parts.window = &window;
    // Releases any machine already in the slot before replacing it. The new one arrives with its
    // single reference, which passes to the caller.
    parts.machineFactory = [](void*, IVM** m) {
        SafeRelease(*m);
        *m = new EngineStartingVM;
        return true;
    };
    g_outcome = Outcome();
    {
        // The inner scope destroys the main system before the checks, which the last one relies
        // on: the engine must be gone by then. The window is declared outside, so it outlives the
        // system that points to it.
        startup::CMainSystem sys(parts);
        ASSERT_TRUE(sys.Init("", nullptr));
        sys.Run();
    }
    // The idle advance is set outside the main system and so outlasts it; it is put back to 0 for
    // whatever runs next in this process.
    platform::win::headless::SetIdleAdvance(0);
    EXPECT_EQ(g_outcome.runs, 1);
    EXPECT_TRUE(g_outcome.initialised);
    EXPECT_TRUE(g_outcome.servicesRegistered);
    EXPECT_TRUE(g_outcome.drawGraphLoaded);  // the built-in plug-in of the program's DrawGraph component
    EXPECT_EQ(g_outcome.viewWidth, 320);
    EXPECT_EQ(g_outcome.drawnPixel, 0x0A141Eu);
    EXPECT_TRUE(g_outcome.cachedUntouched);
    EXPECT_EQ(dravel::CurrentEngine(), nullptr);  // released with the components at the end
    unsetenv("MOORVALE_DOCUMENTS_DIR");
}

}  // namespace
