/*
 * Loads small configuration texts from a temporary folder and checks the return value, the getters
 * and the recorded messages together. The fixture empties the message record before a test, and
 * tests that load more than once with messages expected empty it again in between. Because a load
 * keeps what earlier loads stored, cases that must start from the defaults use a new CIniFile. The
 * includes are real files beside the main one, so nesting runs through the same reading path as
 * the top file.
 */
#include "shell/startup/ini_file.h"

#include <gtest/gtest.h>

#include "tests/support/startup_test_support.h"

namespace startup {
namespace {

using test::Messages;
using V = std::vector<std::string>;

// Load writes and opens the file under the same bare name, which is why the expected messages show
// "VelqStart.ini" without a folder.
struct IniFixture : ::testing::Test {
    test::TempDir dir;
    CIniFile ini;
    void SetUp() override { test::ClearMessages(); }
    bool Load(const std::string& text) {
        dir.Write("VelqStart.ini", text);
        return ini.LoadIniFile("VelqStart.ini");
    }
};

TEST_F(IniFixture, EmptyOrCommentsOnlyGiveDefaults) {
    for (const char* text : {"", "// only\n; comments\n", "  \n\n"}) {
        // A new object for each text, so the values seen are the member defaults and not
        // leftovers.
        CIniFile fresh;
        dir.Write("VelqStart.ini", text);
        ASSERT_TRUE(fresh.LoadIniFile("VelqStart.ini")) << text;
        EXPECT_EQ(fresh.GetIniFileVersion(), 1);
        EXPECT_EQ(fresh.GetViewWidth(), 800);
        EXPECT_EQ(fresh.GetViewHeight(), 600);
        EXPECT_STREQ(fresh.GetGameName(), "");
        EXPECT_STREQ(fresh.GetRegName(), "");
        EXPECT_STREQ(fresh.GetCodeName(), "code.vdb");
        EXPECT_EQ(fresh.GetBootName(), "OrvaneMutex");
        EXPECT_STREQ(fresh.GetMainVM(), "OrvaneVM");
        EXPECT_STREQ(fresh.GetDLL(), "DLL");
        EXPECT_STREQ(fresh.GetSaveFolder(), "SaveData");
        EXPECT_EQ(fresh.GetLoadDll(0), nullptr);
        EXPECT_FALSE(fresh.GetUseJoypad());
        EXPECT_EQ(fresh.GetDefaultVolumeRate(), 100);
        EXPECT_EQ(fresh.GetVolumeChannelCount(), 0);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(IniFixture, AllKeys) {
    // Several entries share a line here, because tokens and not line ends separate them.
    ASSERT_TRUE(Load("IniFileVersion = 3\nViewWidth = 1024 ViewHeight=768\n"
                     "GameName = \"ゲーム\" RegName = Reg CodeName = \"x.vdb\" BootName = Boot\n"
                     "MainVM = Other DLL = \"Plug\" SaveFolder = \"Save\" UseJoypad = true\n"
                     "DefaultVolumeRate = 80 UseCD = a MsgSkipName = b ShowSoundSettingMenu = c MainSurfaceBpp = 16\n"));
    EXPECT_EQ(ini.GetIniFileVersion(), 3);
    EXPECT_EQ(ini.GetViewWidth(), 1024);
    EXPECT_EQ(ini.GetViewHeight(), 768);
    EXPECT_STREQ(ini.GetGameName(), "ゲーム");
    EXPECT_STREQ(ini.GetRegName(), "Reg");
    EXPECT_STREQ(ini.GetCodeName(), "x.vdb");
    EXPECT_EQ(ini.GetBootName(), "Boot");
    // The file says "Other"; the key is accepted and has no effect on the getter.
    EXPECT_STREQ(ini.GetMainVM(), "OrvaneVM");
    EXPECT_STREQ(ini.GetDLL(), "Plug");
    EXPECT_STREQ(ini.GetSaveFolder(), "Save");
    EXPECT_TRUE(ini.GetUseJoypad());
    EXPECT_EQ(ini.GetDefaultVolumeRate(), 80);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(IniFixture, EdgeTable) {
    // The first text is for an entry that breaks off or has a wrong token after its key, the
    // second for a token that cannot be read where a key should stand. An unclosed quote therefore
    // gives the first, since it is met while reading a value.
    const std::string pe = "【 VelqStart.ini 】解析エラー";
    const std::string pf = "【 VelqStart.ini 】の解析に失敗しました";
    // The result and the messages are separate expectations: an unknown key leaves ok true and
    // still produces messages.
    struct Case {
        std::string text;
        bool ok;
        V messages;
    } cases[] = {
        {"ViewWidth = 1024.5", true, {}},
        {"ViewWidth = wide", false, {pe}},
        {"ViewWidth 5", false, {pe}},
        {"ViewWidth =", false, {pe}},
        {"ViewWidth = 0", false, {pe}},
        {"ViewHeight = -2", false, {pe}},
        // Beyond the window layer's limit: no frame buffer could hold it.
        {"ViewWidth = 8192 ViewHeight = 8192", true, {}},
        {"ViewWidth = 8193", false, {pe}},
        {"ViewHeight = 100000", false, {pe}},
        {"ViewWidth = 2147483647", false, {pe}},
        {"GameName = ,", false, {pe}},
        {"Foo = 1", true,
         {"ＩＮＩファイルに解析不能な記号【 Foo 】が見つかりました",
          "ＩＮＩファイルに解析不能な記号【 = 】が見つかりました",
          "ＩＮＩファイルに解析不能な記号【 1 】が見つかりました"}},
        {"viewwidth = 1", true,
         {"ＩＮＩファイルに解析不能な記号【 viewwidth 】が見つかりました",
          "ＩＮＩファイルに解析不能な記号【 = 】が見つかりました",
          "ＩＮＩファイルに解析不能な記号【 1 】が見つかりました"}},
        {"GameName = x\n; last line", true, {}},
        {"GameName = x\r\n; last line\r\n", true, {}},
        {"GameName = x\n// last line", true, {}},
        {"GameName = x _", false, {pf}},
        {"GameName = \"open", false, {pe}},
        {"UseJoypad = TRUE", true, {}},
        {"VolumeValancer[1 = a", false, {pe}},
        {"VolumeValancer[1] = a,", false, {pe}},
        {"VolumeValancer[1] = a, b", false, {pe}},
        {"LoadDLL = \"a.dll\"", false, {pe}},
        {"LoadDLL = { \"a.dll\" \"b.inn\" }", false,
         {"ＩＮＩファイル【 VelqStart.ini 】\n【 b.inn 】の後に【 , 】がありません"}},
        {"LoadDLL = { \"a.dll\", }", true, {}},
        {"LoadDLL = { \"a.dll\"", true, {}},
        {"LoadDLL = { \"x.inc\" }", false, {"【 x.inc 】の読み込みに失敗しました"}},
    };
    for (const auto& c : cases) {
        CIniFile fresh;
        test::ClearMessages();
        dir.Write("VelqStart.ini", c.text);
        EXPECT_EQ(fresh.LoadIniFile("VelqStart.ini"), c.ok) << c.text;
        EXPECT_EQ(Messages(), c.messages) << c.text;
        // Success with no message does not show what was stored, so this case and the next one
        // also read the getter. The fraction is cut off, 1024.5 giving 1024.
        if (c.text == "ViewWidth = 1024.5") {
            EXPECT_EQ(fresh.GetViewWidth(), 1024);
        }
        if (c.text == "UseJoypad = TRUE") {
            EXPECT_FALSE(fresh.GetUseJoypad());
        }
    }
}

TEST_F(IniFixture, MissingFile) {
    EXPECT_FALSE(ini.LoadIniFile("Nothing.ini"));
    EXPECT_EQ(Messages(), V{"【 Nothing.ini 】の読み込みに失敗しました"});
}

TEST_F(IniFixture, ShiftJisGameNameWithQuoteAndBackslashSeconds) {
    // The second bytes are 0x22, the quote, and 0x5C, the backslash, with the last 0x5C directly
    // before the closing quote. A scan that ignored pairs could end the string early or take the
    // backslash for an escape. All six bytes must come back unchanged.
    ASSERT_TRUE(Load("GameName = \"\x81\x22\x95\x5c\x83\x5c\""));
    EXPECT_STREQ(ini.GetGameName(), "\x81\x22\x95\x5c\x83\x5c");
}

TEST_F(IniFixture, VolumeValancerEntries) {
    // The higher index comes first, so the count of 4 must come from index 3 and must survive the
    // later write to 1. The entry for 3 has no comma, so the token after BGM has to be put back
    // and read as the next key.
    ASSERT_TRUE(Load("VolumeValancer[3] = BGM\nVolumeValancer[1] = \"SE\", 40 GameName = g"));
    EXPECT_EQ(ini.GetVolumeChannelCount(), 4);
    // Indices 0 and 2 were never written but lie below the count, so they read as the default
    // entry.
    for (int i : {0, 2}) {
        EXPECT_EQ(ini.GetVolumeChannel(i).name, "");
        EXPECT_EQ(ini.GetVolumeChannel(i).value, -1);
    }
    EXPECT_EQ(ini.GetVolumeChannel(1).name, "SE");
    EXPECT_EQ(ini.GetVolumeChannel(1).value, 40);
    EXPECT_EQ(ini.GetVolumeChannel(3).name, "BGM");
    EXPECT_EQ(ini.GetVolumeChannel(3).value, -1);
    EXPECT_STREQ(ini.GetGameName(), "g");  // the token after the entry was read as a key
}

TEST_F(IniFixture, HugeVolumeIndexStaysSmall) {
    // The negative index must neither fail the load nor change the count.
    ASSERT_TRUE(Load("VolumeValancer[2000000000] = x VolumeValancer[-1] = y"));
    EXPECT_EQ(ini.GetVolumeChannelCount(), 2000000001);
    EXPECT_EQ(ini.GetVolumeChannel(2000000000).name, "x");
}

TEST_F(IniFixture, IncludesFillTheSameObject) {
    // The include brings both a value and a list of its own, to show that both land in the
    // parent's object.
    dir.Write("a.inc", "GameName = Inc LoadDLL = { \"in1.dll\" }");
    // The upper-case extension must be recognised as "inn", and the file is reached through
    // backslashes in the list.
    dir.Write("sub/b.INN", "ViewWidth = 640");
    ASSERT_TRUE(Load("LoadDLL = { \"first.dll\", \"a.inc\", \"missing.inn\", \"sub\\\\b.INN\", \"last.dll\" }\n"
                     "LoadDLL = { \"more.dll\" }"));
    EXPECT_STREQ(ini.GetGameName(), "Inc");
    EXPECT_EQ(ini.GetViewWidth(), 640);
    // "in1.dll" stands where "a.inc" was listed, the include names and the missing file leave no
    // entry, and the second LoadDLL list appends to the first.
    EXPECT_EQ(ini.LoadDllList(), (V{"first.dll", "in1.dll", "last.dll", "more.dll"}));
    EXPECT_STREQ(ini.GetLoadDll(3), "more.dll");
    EXPECT_EQ(ini.GetLoadDll(4), nullptr);
    EXPECT_EQ(ini.GetLoadDll(-1), nullptr);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(IniFixture, FailingIncludeFailsTheParent) {
    dir.Write("bad.inc", "ViewWidth = wide");
    EXPECT_FALSE(Load("LoadDLL = { \"bad.inc\" }"));
    // The single message names the include; the parent fails without adding one.
    EXPECT_EQ(Messages(), V{"【 bad.inc 】解析エラー"});
}

TEST_F(IniFixture, SelfIncludeStopsAtTheDepthLimit) {
    dir.Write("self.inc", "LoadDLL = { \"self.inc\" }");
    dir.Write("p.inc", "LoadDLL = { \"q.inc\" }");
    dir.Write("q.inc", "LoadDLL = { \"p.inc\" }");
    EXPECT_FALSE(Load("LoadDLL = { \"self.inc\" }"));
    // One message although sixteen nested includes unwind, since just the deepest level reports.
    EXPECT_EQ(Messages(), V{"【 self.inc 】解析エラー"});
    test::ClearMessages();
    CIniFile other;
    dir.Write("VelqStart.ini", "LoadDLL = { \"p.inc\" }");
    EXPECT_FALSE(other.LoadIniFile("VelqStart.ini"));
    // Here p.inc sits at odd depths and q.inc at even ones, so the level that refuses, 16, is
    // q.inc.
    EXPECT_EQ(Messages().size(), 1u);
}

TEST(IniExtension, Lower) {
    EXPECT_EQ(GetFileExtensionLower("a.INC"), "inc");
    EXPECT_EQ(GetFileExtensionLower("a.b.Inn"), "inn");
    EXPECT_EQ(GetFileExtensionLower("noext"), "");
    EXPECT_EQ(GetFileExtensionLower("\x81\x2e" "x"), "");  // 0x2E as a second byte is no dot
}

}  // namespace
}  // namespace startup
