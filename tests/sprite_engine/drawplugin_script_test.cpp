// A script loads draw plug-ins through the DrawPluginManager library, bound
// through the program's own script-library registry.
#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "base/interface_map.h"
#include "include/drawpluginmanager.h"
#include "platform/dynlib.h"
#include "sprite/core/engine_test_support.h"
#include "tests/support/machine_test_support.h"

namespace {

using orvanevm::testing::MachineRun;
using orvanevm::testing::Store;

TEST(DrawPluginScript, LoadAndIsLoadFromAScript) {
    app::UseProgramLibraryRegistry();
    drawpluginmanager::CreateComponent();
    // As the sprite engine's start-up asks it: plug-ins are released when unloaded.
    drawpluginmanager::GetDrawPluginManager(IID_DrawPluginManager);
    dravel::testing::FakeEngineSystem main;  // the main system with the callback list
    // The map has to exist before the main system is registered in it on the next line.
    base::CreateInterfaceMap();
    *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&main);
    // The test loads the module itself: the manager's Load binds a module that is already in the
    // process and does not bring one in.
    platform::LibraryHandle module = platform::LoadLibraryPath(std::string(DRAW_PLUGIN_DIR) + "/TestDrawPlugin.so");
    ASSERT_NE(module, nullptr);

    // The globals take the results in call order, slots 0 to 5. IsLoad is asked both before and
    // after the loads, and the plug-in is loaded twice to show that the second attempt answers 0.
    MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\n"
                               "STR0 { \"DrawGraph\" \"TestDrawPlugin.dll\" }\n"
                               "GLOB { int before  int graph  int module  int again  int loaded  int graphLoaded }\n"
                               "HLL0 { DrawPluginManager {\n"
                               "  Load ret=int { string name }\n"
                               "  IsLoad ret=int { string name }\n"
                               "} }\n"
                               "CODE {\nmain:\n") +
                   Store(0, "  S_PUSH \"TestDrawPlugin.dll\"\n  CALLHLL DrawPluginManager IsLoad\n") +
                   Store(1, "  S_PUSH \"DrawGraph\"\n  CALLHLL DrawPluginManager Load\n") +
                   Store(2, "  S_PUSH \"TestDrawPlugin.dll\"\n  CALLHLL DrawPluginManager Load\n") +
                   Store(3, "  S_PUSH \"TestDrawPlugin.dll\"\n  CALLHLL DrawPluginManager Load\n") +
                   Store(4, "  S_PUSH \"TestDrawPlugin.dll\"\n  CALLHLL DrawPluginManager IsLoad\n") +
                   Store(5, "  S_PUSH \"DrawGraph\"\n  CALLHLL DrawPluginManager IsLoad\n") + "  RETURN\n}\n");
    ASSERT_TRUE(run.Init());
    run.vm->Run();
    EXPECT_EQ(run.Slot(0, 0), 0);
    EXPECT_EQ(run.Slot(0, 1), 0);  // the DrawGraph component is not made in this test
    EXPECT_EQ(run.Slot(0, 2), 1);
    EXPECT_EQ(run.Slot(0, 3), 0);  // already loaded
    EXPECT_EQ(run.Slot(0, 4), 1);
    EXPECT_EQ(run.Slot(0, 5), 0);
    // Three Load calls, one of them successful, leave a single entry in the callback list.
    EXPECT_EQ(main.callbacks.size(), 1u);
    // The component goes before the module is freed: the plug-in's Release is code inside that
    // module, so freeing it first would leave the manager calling into unmapped memory.
    drawpluginmanager::DestroyComponent();
    base::DestroyInterfaceMap();
    platform::FreeLibraryHandle(module);
}

}  // namespace
