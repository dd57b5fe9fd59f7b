/*
 * Checks the folder lookups against a temporary game tree, comparing each result with
 * ToProgramPath of the native path expected. The tests change the environment and the current
 * folder, which the whole process shares.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/pathmap.h"
#include "tests/support/temp_game.h"

namespace platform {
namespace {

TEST(Folders, RootsFollowTheirEnvironmentOverrides) {
    TempGameFolder game;
    EXPECT_EQ(DocumentsFolder(), ToProgramPath(game.DocumentsDir()));
    EXPECT_EQ(AppDataFolder(), ToProgramPath(game.DataDir()));
    EXPECT_EQ(ConfigFolder(), ToProgramPath(game.ConfigDir()));
    EXPECT_EQ(MachineConfigFile(), ToProgramPath(game.Root() + "/machine.ini"));
    EXPECT_EQ(CurrentFolder(), ToProgramPath(game.GameDir()));
    EXPECT_EQ(DocumentsFolder()[0], '\\');
}

TEST(Folders, XdgFallbacks) {
    TempGameFolder game;
    // The overrides win over XDG and HOME, so they must go before the fallbacks can show.
    unsetenv("MOORVALE_DATA_DIR");
    unsetenv("MOORVALE_CONFIG_DIR");
    unsetenv("MOORVALE_DOCUMENTS_DIR");
    // Kept so that HOME can be put back for the tests that run later in this process.
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", game.Root().c_str(), 1);
    setenv("XDG_DATA_HOME", (game.Root() + "/xdgdata").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (game.Root() + "/xdgconfig").c_str(), 1);
    EXPECT_EQ(AppDataFolder(), ToProgramPath(game.Root() + "/xdgdata"));
    EXPECT_EQ(ConfigFolder(), ToProgramPath(game.Root() + "/xdgconfig/moorvale"));
    // The test writes no user-dirs.dirs under xdgconfig, so XdgDocuments comes back empty.
    EXPECT_EQ(DocumentsFolder(), ToProgramPath(game.Root()));  // no documents folder: $HOME
    // This must name an existing folder, or DocumentsFolder would still answer with HOME.
    setenv("XDG_DOCUMENTS_DIR", game.DocumentsDir().c_str(), 1);
    EXPECT_EQ(DocumentsFolder(), ToProgramPath(game.DocumentsDir()));
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", oldHome.c_str(), 1);
}

TEST(Folders, SetCurrentFolderResolvesCase) {
    TempGameFolder game;
    game.PutFolder("Sub");
    ASSERT_TRUE(SetCurrentFolder("sub"));
    // The folder is entered as "sub" but reported with the spelling it has on disk.
    EXPECT_EQ(CurrentFolder(), ToProgramPath(game.GameDir() + "/Sub"));
    EXPECT_FALSE(SetCurrentFolder("C:\\"));
}

}  // namespace
}  // namespace platform
