/*
 * Runs the store against files in a temporary game folder: values of all three types are written
 * and read back, names change case between calls, and the user and machine scopes are shown to be
 * separate.
 */
#include "platform/settingsstore.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_game.h"

namespace platform::settings {
namespace {

TEST(SettingsStore, WriteReadCaseInsensitiveAndPersistent) {
    TempGameFolder game;
    const char* key = "Software\\Velqsoft\\OrvaneIDE\\DPAnalysis";
    Value n;
    n.number = 120;
    ASSERT_TRUE(Write(key, "Left", n));
    Value t;
    t.type = Value::Type::Text;
    // '=', '%', the brackets and the newline have a meaning in the file or would split the line,
    // so this value survives only if it is escaped and unescaped.
    t.bytes = "表示=ソ%[x]\n";
    ASSERT_TRUE(Write(key, "Title", t));
    Value b;
    b.type = Value::Type::Binary;
    // The explicit length keeps the leading NUL, which would otherwise end the string at once.
    b.bytes = std::string("\0\x01\xff", 3);
    ASSERT_TRUE(Write("Software\\VelqSoft\\DPSprite", "Place", b));
    n.number = 121;
    ASSERT_TRUE(Write("SOFTWARE\\velqsoft\\orvaneide\\dpanalysis", "LEFT", n));  // replaces, no twin

    Value out;
    ASSERT_TRUE(Read(Scope::User, "software\\VELQSOFT\\OrvaneIDE\\DPAnalysis", "left", &out));
    EXPECT_EQ(out.type, Value::Type::Number);
    EXPECT_EQ(out.number, 121u);
    ASSERT_TRUE(Read(Scope::User, key, "title", &out));
    EXPECT_EQ(out.bytes, t.bytes);
    ASSERT_TRUE(Read(Scope::User, "Software\\VelqSoft\\DPSprite", "Place", &out));
    EXPECT_EQ(out.type, Value::Type::Binary);
    EXPECT_EQ(out.bytes, b.bytes);
    EXPECT_FALSE(Read(Scope::User, key, "Top", &out));
    EXPECT_FALSE(Read(Scope::Machine, key, "Left", &out));

    EXPECT_TRUE(Remove(key, "left"));
    EXPECT_FALSE(Read(Scope::User, key, "Left", &out));
    EXPECT_TRUE(Read(Scope::User, key, "Title", &out));
}

TEST(SettingsStore, MachineWideFileIsReadOnly) {
    TempGameFolder game;
    // Written by hand because Write reaches the user's store alone.
    std::ofstream(game.Root() + "/machine.ini") << "[Software\\Velqsoft\\Game]\nInstallPath=text:/opt/game\n";
    Value out;
    ASSERT_TRUE(Read(Scope::Machine, "software\\velqsoft\\game", "installpath", &out));
    EXPECT_EQ(out.bytes, "/opt/game");
    EXPECT_FALSE(Read(Scope::User, "Software\\Velqsoft\\Game", "InstallPath", &out));
}

}  // namespace
}  // namespace platform::settings
