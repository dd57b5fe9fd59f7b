// Draw plug-in modules: a module the program loaded ("LoadDLL") is bound by its
// name and handed every service; one without the export is refused with its box.
#include <string>

#include "platform/dynlib.h"
#include "sprite/plugins/draw_plugin_manager.h"
#include "tests/sprite_engine/sprite_engine_test_support.h"
#include "tests/support/shown_messages.h"

namespace {

using DrawPluginModules = SpriteEngineFixture;

std::string Events(platform::LibraryHandle module) {
    auto events = reinterpret_cast<const char* (*)()>(platform::FindLibrarySymbol(module, "TestDrawPluginEvents"));
    return events ? events() : "?";
}

TEST_F(DrawPluginModules, ALoadedModuleIsBoundAndHearsTheServicesInOrder) {
    TakeShownMessages();
    auto* manager = drawpluginmanager::CurrentManager();
    // Not loaded by the program: not bound, and nothing is shown.
    EXPECT_FALSE(manager->Load("TestDrawPlugin.dll"));
    EXPECT_TRUE(TakeShownMessages().empty());

    platform::LibraryHandle module = platform::LoadLibraryPath(std::string(DRAW_PLUGIN_DIR) + "/TestDrawPlugin.so");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(Engine().Init(&main));
    ASSERT_TRUE(Engine().SP_Create(1, 4, 4, 0, 0, 0, 255));
    // The name as the game writes it, in another case.
    ASSERT_TRUE(manager->Load("testdrawplugin.DLL"));
    EXPECT_TRUE(manager->IsLoaded("testdrawplugin.DLL"));
    EXPECT_FALSE(manager->IsLoaded("TestDrawPlugin.dll"));
    EXPECT_EQ(Events(module),
              "set 1C225D59;set 2398ED25;sprite 1 readable;set 2EB2287F;set 631954D8;set 7EE68A63;");
    static_cast<IDrawPluginDrawer*>(manager->GetInterface(IID_DrawPluginDrawer))->Draw(3, 0, 0, 0, 0, 0, 0, 0, 4);
    static_cast<IDrawPluginUpdater*>(manager->GetInterface(IID_DrawPluginUpdater))->Update();
    // The engine's end releases the manager, which releases the plug-in.
    dravel::DestroyComponent();
    EXPECT_EQ(Events(module), "set 1C225D59;set 2398ED25;sprite 1 readable;set 2EB2287F;set 631954D8;set 7EE68A63;"
                              "draw 3 4;update;release;");
    EXPECT_EQ(manager->PluginCount(), 0u);
    platform::FreeLibraryHandle(module);
}

// The module lookup takes a name with or without its ".dll", in any case, as
// the system's own module lookup does; other names and extensions find nothing.
TEST_F(DrawPluginModules, AModuleIsFoundWithOrWithoutItsExtension) {
    platform::LibraryHandle module = platform::LoadLibraryPath(std::string(DRAW_PLUGIN_DIR) + "/TestDrawPlugin.so");
    ASSERT_NE(module, nullptr);
    auto* manager = drawpluginmanager::CurrentManager();
    const std::pair<const char*, bool> names[] = {
        {"TestDrawPlugin", true},      {"testdrawplugin", true},     {"TestDrawPlugin.dll", true},
        {"TESTDRAWPLUGIN.DLL", true},  {"TestDrawPlug", false},      {"TestDrawPlugin.bin", false},
        {"TestDrawPlugin.", false},    {"TestDrawPluginX", false},   {"", false},
    };
    for (auto [name, found] : names) {
        EXPECT_EQ(manager->Load(name), found) << name;
        EXPECT_EQ(manager->IsLoaded(name), found) << name;
    }
    EXPECT_EQ(manager->PluginCount(), 4u);
    manager->SetReleasePlugins(true);  // as the engine asks for it
    manager->UnloadAll();
    platform::FreeLibraryHandle(module);
}

TEST_F(DrawPluginModules, AModuleWithoutCreateInterfaceIsRefused) {
    TakeShownMessages();
    platform::LibraryHandle module = platform::LoadLibraryPath(std::string(DRAW_PLUGIN_DIR) + "/NoCreate.so");
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(drawpluginmanager::CurrentManager()->Load("NoCreate.dll"));
    EXPECT_EQ(TakeShownMessages(), std::vector<std::string>{"DrawPluginDLL【 NoCreate.dll 】\nにCreateInterface関数は存在しません"});
    EXPECT_FALSE(drawpluginmanager::CurrentManager()->IsLoaded("NoCreate.dll"));
    platform::FreeLibraryHandle(module);
}

}  // namespace
