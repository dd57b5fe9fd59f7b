/*
 * Checks the save folders, the volume settings, the small services and the debug plug-in host
 * against temporary folders, a headless window, and recorded dialogs and process starts.
 * FolderFixture points the environment at a temporary folder, and VolumeFixture adds an INI file
 * and a path object on top of it. Dialog answers, spawn records, messages and the headless window
 * are process-wide state, so tests that depend on them clear them first. The plug-in tests take
 * fake plug-ins through attach, menu, open and detach, and compare one shared log to check the
 * order of calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/startup/debug_host.h"
#include "shell/startup/orvane_path.h"
#include "shell/startup/ini_file.h"
#include "platform/pathmap.h"
#include "platform/textcodec.h"
#include "platform/process/process.h"
#include "platform/responder.h"
#include "shell/startup/services.h"
#include "tests/support/startup_test_support.h"
#include "shell/startup/volume.h"
#include "shell/startup/window_adapter.h"
#include "platform/menu/menu.h"
#include "platform/window/headless.h"

namespace startup {
namespace {

using V = std::vector<std::string>;
namespace fs = std::filesystem;

std::string Prog(const std::string& native) { return platform::ToProgramPath(native); }

// Sets a variable for the guard's lifetime. The destructor unsets it and does not bring back an
// earlier value.
struct EnvGuard {
    std::string name;
    EnvGuard(const char* n, const std::string& v) : name(n) { setenv(n, v.c_str(), 1); }
    ~EnvGuard() { unsetenv(name.c_str()); }
};

TEST(FolderHelpers, StripKeepsDriveRoot) {
    // The root keeps its backslash because "C:" alone means the current folder of that drive.
    std::string s = "C:\\";
    StripFolderBackslash(&s);
    EXPECT_EQ(s, "C:\\");
    s = "a\\b\\";
    StripFolderBackslash(&s);
    EXPECT_EQ(s, "a\\b");
}

// Member order matters: docs and appdata are derived from dir, and the guards from both.
// Destruction runs the other way, so the variables are unset before dir goes.
struct FolderFixture : ::testing::Test {
    test::TempDir dir;
    fs::path docs = fs::path(dir.Path()) / "docs";
    fs::path appdata = fs::path(dir.Path()) / "appdata";
    EnvGuard d{"MOORVALE_DOCUMENTS_DIR", docs.string()};
    EnvGuard a{"MOORVALE_DATA_DIR", appdata.string()};
    void SetUp() override {
        fs::create_directories(docs);
        fs::create_directories(appdata);
    }
    void Setting(const std::string& bytes) { dir.Write("InstallInfo/SaveFolderSetting.ini", bytes); }
};

// Builds a 12-byte settings file: the tag, then version and mode as four bytes each, lowest byte
// first. Mode 1 thus ends in 01 00 00 00.
std::string Sfsf(uint32_t version, uint32_t mode) {
    std::string s = "SFSF";
    for (uint32_t v : {version, mode})
        for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
    return s;
}

// Only a complete file with the right tag, version 0 and mode 1 selects the appdata folder. A
// missing file, another version, mode 3, a file cut to 8 bytes (so without its mode) and a wrong
// tag all fall back to documents.
TEST_F(FolderFixture, SaveRootByMode) {
    const std::string game = "ゲーム\x95\x5c";  // a 0x5C second byte: one folder level
    struct Case {
        std::string setting;  // empty: no file
        fs::path base;
    } cases[] = {
        {"", docs},
        {Sfsf(0, 0), docs},
        {Sfsf(0, 1), appdata},
        {Sfsf(1, 1), docs},
        {Sfsf(0, 3), docs},
        {Sfsf(0, 1).substr(0, 8), docs},
        {"SFSX" + Sfsf(0, 1).substr(4), docs},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // Removes the previous case's file, so an empty setting really means that there is none.
        fs::remove_all(fs::path(dir.Path()) / "InstallInfo", ec);
        if (!c.setting.empty()) Setting(c.setting);
        COrvanePath p;
        ASSERT_TRUE(p.Init(game));
        std::string want = Prog((c.base / "VelqSoft").string()) + "\\" + game + "\\";
        EXPECT_EQ(p.GetSaveFolder(), want);
        // Looks on disk under the UTF-8 name, which proves that the 0x5C byte did not split the
        // game's name into two folders.
        EXPECT_TRUE(fs::is_directory(c.base / "VelqSoft" / platform::Cp932ToUtf8Name(game)));
        EXPECT_EQ(p.ScreenshotFolder(), want + "Screenshot\\");
        EXPECT_EQ(p.GetGameFolder(), Prog(dir.Path()) + "\\");
        std::string module = p.GetModuleFolder();
        ASSERT_FALSE(module.empty());
        EXPECT_EQ(module.back(), '\\');
    }
    // Mode 2 saves straight into the game folder, without the VelqSoft and game name levels.
    Setting(Sfsf(0, 2));
    COrvanePath p;
    p.Init(game);
    EXPECT_EQ(p.GetSaveFolder(), Prog(dir.Path()) + "\\");
}

// Logs the arguments exactly as they arrive, so the tests can tell raw values from clamped ones.
struct Listener : IChangeVolumeCallback {
    V log;
    void OnChangeVolume(int c, int v) override { log.push_back("v" + std::to_string(c) + "=" + std::to_string(v)); }
    void OnChangeMute(int c, bool m) override { log.push_back("m" + std::to_string(c) + "=" + std::to_string(m)); }
    void OnChangeReserved(int, int) override {}
};

struct VolumeFixture : FolderFixture {
    CIniFile ini;
    COrvanePath path;
    // The ASSERT returns only from this helper, so after a failed load the calling test still goes
    // on. Init("G") makes docs/VelqSoft/G the save root.
    void Ini(const std::string& text) {
        dir.Write("VelqStart.ini", text);
        ASSERT_TRUE(ini.LoadIniFile("VelqStart.ini"));
        path.Init("G");
    }
    fs::path SaveRoot() { return docs / "VelqSoft" / "G"; }
};

TEST_F(VolumeFixture, DefaultsFileAndWrite) {
    // Channels 1 and 3 have no number and take the default rate, 150 clamped to 100, while -5 is
    // raised to 0.
    Ini("DefaultVolumeRate = 150 VolumeValancer[0] = BGM, 40 VolumeValancer[1] = SE VolumeValancer[2] = V, -5 "
        "VolumeValancer[3] = A VolumeValancer[4] = B, 70");
    {
        CVolumeDlg v;
        v.Attach(&path, &ini, "Volume.sav");
        EXPECT_EQ(v.GetChannelCount(), 5);
        EXPECT_EQ(v.GetVolume(0), 40);
        EXPECT_EQ(v.GetVolume(1), 100);  // 150 clamped
        EXPECT_EQ(v.GetVolume(2), 0);
        EXPECT_EQ(v.GetVolume(4), 70);
        // A channel beyond the five in use holds the default rate too.
        EXPECT_EQ(v.GetVolume(63), 100);
        v.SetMute(3, true);
    }
    // The file is written when v leaves the scope above, so it can be read only from here on.
    std::string bytes = dir.Read("docs/VelqSoft/G/SaveData/Volume.sav");
    // A zero byte, the count 5, then three bytes per channel: volume, mute and a zero. 0x28 is 40,
    // 0x64 is 100 and 0x46 is 70, and 2 + 5 * 3 gives 17. The length is passed because the text
    // contains null bytes.
    EXPECT_EQ(bytes, std::string("\0\x05" "\x28\0\0" "\x64\0\0" "\0\0\0" "\x64\x01\0" "\x46\0\0", 17));
    // The player's file wins over the INI at the next start.
    CVolumeDlg again;
    again.Attach(&path, &ini, "Volume.sav");
    // The INI has no mute setting, so a muted channel 3 can only come from the file.
    EXPECT_TRUE(again.GetMute(3));
    EXPECT_EQ(again.GetVolume(2), 0);
}

TEST_F(VolumeFixture, SettingsFolderCopyIsPreferred) {
    Ini("VolumeValancer[0] = BGM");
    // One record with volume 0x0a, placed in the save root and not in SaveData.
    dir.Write("docs/VelqSoft/G/Volume.sav", std::string("\0\x01\x0a\0\0", 5));
    {
        CVolumeDlg v;
        v.Attach(&path, &ini, "Volume.sav");
        EXPECT_EQ(v.GetVolume(0), 10);  // only the save root has one
        // Leaving the scope writes the changed volume to SaveData, while the save root still holds
        // the old 10.
        v.SetVolume(0, 55);
    }
    CVolumeDlg v;
    v.Attach(&path, &ini, "Volume.sav");
    // Reading 55 and not 10 shows that the SaveData copy is looked at first.
    EXPECT_EQ(v.GetVolume(0), 55);  // the change survives the next start
}

TEST_F(VolumeFixture, ShortOrOddFiles) {
    Ini("VolumeValancer[1] = x");
    // N says 3 records but only one and a half are present; volume 200 clamps.
    dir.Write("docs/VelqSoft/G/SaveData/Volume.sav", std::string("\x07\x03\xc8\x05\x09\x20", 6));
    CVolumeDlg v;
    v.Attach(&path, &ini, "Volume.sav");
    // The first record is c8 05 09: 0xc8 is 200 and is clamped to 100, and the mute byte 5 counts
    // as true because it is not zero.
    EXPECT_EQ(v.GetVolume(0), 100);
    EXPECT_TRUE(v.GetMute(0));
    // The second record has only its volume byte, 0x20 (32). It is dropped whole, so the channel
    // keeps its default of 100.
    EXPECT_EQ(v.GetVolume(1), 100);
    EXPECT_FALSE(v.GetMute(1));
}

// Works without Attach, so neither an INI nor a saved file plays a part.
TEST(Volume, SettersAndListeners) {
    CVolumeDlg v;
    Listener l1, l2;
    v.AddListener(&l1);
    v.AddListener(&l2);
    v.SetVolume(0, 150);
    EXPECT_EQ(v.GetVolume(0), 100);
    v.SetVolume(70, 50);
    v.SetMute(-1, true);
    // Listeners hear the value before clamping, and also hear of channels that do not exist, such
    // as 70 and -1.
    EXPECT_EQ(l1.log, (V{"v0=150", "v70=50", "m-1=1"}));
    EXPECT_EQ(l2.log, l1.log);
    // 64 channels is the maximum; 65 is refused and leaves the count at 0.
    v.SetChannelCount(65);
    EXPECT_EQ(v.GetChannelCount(), 0);
    v.SetChannelCount(64);
    EXPECT_EQ(v.GetChannelCount(), 64);
    EXPECT_EQ(v.GetChannelName(64), nullptr);
    v.SetChannelName(2, "SE");
    EXPECT_STREQ(v.GetChannelName(2), "SE");
    // Channel 64 is one past the last index, so it answers 0 and false.
    EXPECT_EQ(v.GetVolume(64), 0);
    EXPECT_FALSE(v.GetMute(64));
    EXPECT_FALSE(v.GetReserved(0));
    v.ClearListeners();
    v.SetVolume(1, 1);
    // Still the three entries from before, as the cleared listener no longer hears the change to
    // channel 1.
    EXPECT_EQ(l1.log.size(), 3u);
}

TEST_F(VolumeFixture, CountZeroWritesTwoBytes) {
    Ini("VolumeValancer[0] = a");
    {
        CVolumeDlg v;
        v.Attach(&path, &ini, "Volume.sav");
        // With no channels the file is only its header, the zero byte and the count, and it is
        // still written.
        v.SetChannelCount(0);
    }
    EXPECT_EQ(dir.Read("docs/VelqSoft/G/SaveData/Volume.sav"), std::string("\0\0", 2));
}

// CSetCallback::Add stores the pointer without calling AddRef, so the list takes over the caller's
// reference. That is why AddRef counts nothing here.
struct Obj : IInterface {
    V* log;
    std::string name;
    Obj(V* l, std::string n) : log(l), name(std::move(n)) {}
    int AddRef() override { return 1; }
    int Release() override {
        log->push_back(name);
        return 0;
    }
};

TEST(SmallServices, ReleaseListResetVersion) {
    V log;
    Obj a(&log, "a"), b(&log, "b");
    CSetCallback list;
    list.Add(&a);
    list.Add(&b);
    list.ReleaseAll();
    EXPECT_EQ(log, (V{"a", "b"}));
    EXPECT_EQ(list.Size(), 0u);
    // The first pass emptied the list, so a repeat must not release the objects again.
    list.ReleaseAll();
    EXPECT_EQ(log.size(), 2u);

    bool restart = false;
    int clears = 0;
    CReset reset(&restart, [&] { ++clears; });
    EXPECT_FALSE(reset.IsResetting());
    reset.Reset();
    // The second request finds the restart flag set and returns before the hook, which keeps
    // clears at 1.
    reset.Reset();
    EXPECT_TRUE(restart);
    EXPECT_TRUE(reset.IsResetting());
    EXPECT_EQ(clears, 1);

    CGameVersion v;
    EXPECT_EQ(v.Get(), 100);
    test::TempDir dir;
    std::string game = Prog(dir.Path()) + "\\";
    EXPECT_EQ(GetVersionText(game, v.Get()), "1.00");
    EXPECT_EQ(GetVersionText(game, 5), "0.05");
    EXPECT_EQ(GetVersionText(game, 123), "1.23");
    dir.Write("Version.txt", "2.0 beta");
    EXPECT_EQ(GetVersionText(game, 123), "2.0 beta");
    // One byte over the limit of 255, so the text is made from the number again.
    dir.Write("Version.txt", std::string(256, 'x'));
    EXPECT_EQ(GetVersionText(game, 123), "1.23");
    // After the removal below, only an empty file in another spelling is left. Whether or not the
    // lookup finds it, the numeric text must come back.
    dir.Write("version.TXT", "");
    std::filesystem::remove(std::filesystem::path(dir.Path()) / "Version.txt");
    EXPECT_EQ(GetVersionText(game, 123), "1.23");

    CPellamDebug pd;
    int sys;
    // The pointer is only stored and compared, not used as an object, so the address of an int is
    // enough.
    pd.Set(&sys, reinterpret_cast<IMainSystem*>(&sys));
    EXPECT_EQ(pd.GetInterface(IID_MainSystem), &sys);
    EXPECT_EQ(pd.GetInterface(IID_OrvaneIni), nullptr);
    EXPECT_EQ(pd.GetMainWindow(), &sys);
}

TEST(SmallServices, OpenWebWordingAndNoShell) {
    std::string c, m;
    LOpenWeb::Wording("HTTPS://example.org", &c, &m);
    EXPECT_EQ(c, "インターネット接続確認");
    EXPECT_EQ(m, "インターネットに接続します。よろしいですか？");
    LOpenWeb::Wording("Manual\\Index.html", &c, &m);
    EXPECT_EQ(c, "webブラウザ起動確認");
    LOpenWeb::Wording("http:/x", &c, &m);
    EXPECT_EQ(c, "webブラウザ起動確認");

    platform::SpawnRecords().clear();
    platform::responder::Reset();
    LOpenWeb web;
    // Presses Copy and then OK; the second press counts only because copying leaves the dialog
    // open. Answers are queued before Open, which does not return until its dialog has ended.
    platform::responder::QueueAnswer(platform::responder::Answer{{COpenWebDlg::kIdCopy, COpenWebDlg::kIdOk}});
    web.Open("http://example.org/a b;$(rm)");
    platform::responder::QueueAnswer(COpenWebDlg::kIdCancel);
    web.Open("file.html");
    auto records = platform::responder::Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].dialogId, 40040);
    EXPECT_EQ(records[0].caption, "インターネット接続確認");
    EXPECT_EQ(records[0].items[COpenWebDlg::kIdAddress], "http://example.org/a b;$(rm)");
    EXPECT_EQ(records[0].items[COpenWebDlg::kIdMessage], "インターネットに接続します。よろしいですか？");
    // Copying takes the address unchanged, with its space and shell characters.
    EXPECT_EQ(records[0].copied, V{"http://example.org/a b;$(rm)"});
    EXPECT_EQ(records[1].caption, "webブラウザ起動確認");
    // Only the confirmed address, as one argument: no shell sees it.
    ASSERT_EQ(platform::SpawnRecords().size(), 1u);
    EXPECT_EQ(platform::SpawnRecords()[0], (V{"xdg-open", "http://example.org/a b;$(rm)"}));
    platform::responder::Reset();
}

// The manual goes to the viewer as one argument in the program's text form
// (the desktop back end turns it into the system's): spaces, quotes, ';' and
// Japanese in the game's folder reach it whole, and the on-disk spelling of a
// differently cased manual is the one named.
TEST(SmallServices, ManualReachesTheViewerAsOneArgument) {
    test::TempDir dir;
    // In CP932 the character 表 ends in the byte 0x5C, so the name also checks that this byte is
    // not taken for a folder separator.
    const std::string folder = "ゲーム表 'a' \"b\"; $(rm -rf x) & y";  // program text
    // The code asks for Manual\Index.html, so the second case succeeds only if the lookup ignores
    // case.
    struct Case {
        const char* onDisk;
    } cases[] = {{"Manual/Index.html"}, {"MANUAL/index.HTML"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onDisk);
        const fs::path game = fs::path(dir.Path()) / platform::Cp932ToUtf8Name(folder);
        // Clears the folder so that the first spelling cannot remain beside the second and be
        // found in its place.
        fs::remove_all(game);
        fs::create_directories((game / c.onDisk).parent_path());
        std::ofstream(game / c.onDisk) << "<html></html>";
        const std::string gameFolder = Prog(game.string()) + "\\";
        ASSERT_TRUE(HasManual(gameFolder));
        platform::SpawnRecords().clear();
        OpenManual(gameFolder);
        ASSERT_EQ(platform::SpawnRecords().size(), 1u);
        const V& r = platform::SpawnRecords()[0];
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0], "xdg-open");
        // The argument must carry the spelling found on disk, not the one the code asked for.
        EXPECT_EQ(r[1], dir.Path() + "/" + folder + "/" + c.onDisk);
        // Converting the argument back must give the native path, or the viewer would be sent to a
        // file that does not exist.
        EXPECT_EQ(platform::Cp932ToUtf8Name(r[1]), (game / c.onDisk).string());
    }
    // No manual: nothing is started.
    fs::remove_all(fs::path(dir.Path()) / platform::Cp932ToUtf8Name(folder));
    platform::SpawnRecords().clear();
    OpenManual(Prog((fs::path(dir.Path()) / platform::Cp932ToUtf8Name(folder)).string()) + "\\");
    // An empty folder has no manual path, so this must not look for a manual relative to the
    // current folder.
    OpenManual("");
    EXPECT_TRUE(platform::SpawnRecords().empty());
}

TEST(SmallServices, VersionBoxAndTempSpace) {
    EXPECT_EQ(VersionBoxText("Game", "1.00"), "Game\r\n\r\nVersion 1.00");
    // The limit itself is enough space; one byte less gives the warning.
    EXPECT_FALSE(TempSpaceIsLow(536870912));
    EXPECT_TRUE(TempSpaceIsLow(536870911));
    EXPECT_FALSE(TempSpaceIsLow(-1));  // unknown
}

// Debug plug-in host with test plug-ins.
struct Plugin : IPellamDebugPlugin {
    std::string name;
    V* log;
    // Makes Init report failure; the call is logged either way.
    bool initOk = true;
    // Starts with the test's own reference. The plug-ins are local variables, so Release only
    // counts and deletes nothing.
    int refs = 1;
    Plugin(std::string n, V* l) : name(std::move(n)), log(l) {}
    int AddRef() override { return ++refs; }
    int Release() override {
        log->push_back("release " + name);
        return --refs;
    }
    bool Init(IPellamDebug*) override {
        log->push_back("init " + name);
        return initOk;
    }
    bool Open() override {
        log->push_back("open " + name);
        return true;
    }
    void Close() override { log->push_back("close " + name); }
    const char* GetMenuName() override { return name.c_str(); }
};

// Stands in for the built-in source. Find adds a reference that the host gives back through
// Release when it detaches.
struct Source : DebugPluginSource {
    std::vector<Plugin*> plugins;
    std::string missing;
    // Asks the real list, so an unknown name is refused just as it is in the program.
    bool Known(const std::string& n) override { return BuiltInDebugPlugins()->Known(n); }
    IPellamDebugPlugin* Find(const std::string& n) override {
        // Lets a known plug-in fail to be created, which the host reports differently from an
        // unknown name.
        if (n == missing) return nullptr;
        for (auto* p : plugins)
            if (p->name == n) return p->AddRef(), p;
        return nullptr;
    }
};

// Records what the host puts on the menu as position:text:command. Once a submenu is inserted,
// HasSubmenuAt answers true for any position.
struct Menu : DebugMenuTarget {
    V log;
    bool hasSub = false;
    int popups = 0;
    // The popup is only passed back as a handle, so this object serves as one; popups counts how
    // often one was asked for.
    void* CreatePopup() override { return ++popups, this; }
    bool InsertItem(void*, int pos, const char* text, int cmd) override {
        log.push_back(std::to_string(pos) + ":" + text + ":" + std::to_string(cmd));
        return true;
    }
    bool HasSubmenuAt(int) override { return hasSub; }
    bool InsertSubMenu(int pos, const char* text, void*) override {
        log.push_back("sub" + std::to_string(pos) + ":" + text);
        hasSub = true;
        return true;
    }
};

TEST(DebugHost, AttachMenuAndDetach) {
    test::ClearMessages();
    V log;
    Plugin p[] = {{"DPAnalysis", &log}, {"DPVariable", &log}, {"DPLogViewer", &log}, {"DPSprite", &log},
                  {"DPParts", &log}};
    Source src;
    for (auto& x : p) src.plugins.push_back(&x);
    DebugPluginHost host(&src);
    CPellamDebug access;
    ASSERT_TRUE(host.AttachDebugPlugins(&access));
    EXPECT_EQ(host.Count(), 5);
    Menu menu;
    ASSERT_TRUE(host.BuildDebugPluginMenu(&menu));
    // Commands follow the position, 40010 + 0 to 40010 + 4, and the popup itself is inserted at
    // position 2 once it is filled.
    EXPECT_EQ(menu.log, (V{"0:DPAnalysis:40010", "1:DPVariable:40011", "2:DPLogViewer:40012", "3:DPSprite:40013",
                           "4:DPParts:40014", "sub2:ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)"}));
    host.OpenDebugPlugin(1);
    // Five plug-ins have the indexes 0 to 4, so this call lies past the end and only has to
    // return.
    host.OpenDebugPlugin(5);
    log.clear();
    host.DetachDebugPlugins();
    host.DetachDebugPlugins();
    // Each plug-in is closed before it is released, in the order of attaching and not in reverse.
    // The second detach adds nothing.
    EXPECT_EQ(log, (V{"close DPAnalysis", "release DPAnalysis", "close DPVariable", "release DPVariable",
                      "close DPLogViewer", "release DPLogViewer", "close DPSprite", "release DPSprite",
                      "close DPParts", "release DPParts"}));
    // A second attach reuses the popup built once.
    ASSERT_TRUE(host.AttachDebugPlugins(&access));
    ASSERT_TRUE(host.BuildDebugPluginMenu(&menu));
    EXPECT_EQ(menu.popups, 1);
    host.DetachDebugPlugins();
    EXPECT_TRUE(test::Messages().empty());
}

// The built-in source finds a plug-in through the component of its name,
// which hands out its current object with a reference.
Plugin* g_componentPlugin = nullptr;
IPellamDebugPlugin* ComponentPlugin() {
    if (g_componentPlugin) g_componentPlugin->AddRef();
    return g_componentPlugin;
}

TEST(DebugHost, ComponentsHandOutTheirPlugins) {
    V log;
    Plugin viewer("DPLogViewer", &log);
    const ComponentDescriptor withPlugin{.name = "DPLogViewer", .debugPlugin = ComponentPlugin};
    const ComponentDescriptor sameNameElsewhere{.name = "DPSprite"};
    const ComponentDescriptor* table[] = {&sameNameElsewhere, &withPlugin};
    ComponentDebugPlugins source(table, std::size(table));
    g_componentPlugin = &viewer;
    EXPECT_EQ(source.Find("DPLogViewer"), &viewer);
    // The viewer's own reference plus the one that came with Find; a source that added another
    // would leak it.
    EXPECT_EQ(viewer.refs, 2);
    EXPECT_EQ(source.Find("DPSprite"), nullptr);     // its component has no plug-in yet
    EXPECT_EQ(source.Find("SomethingElse"), nullptr);  // not one of the five
    EXPECT_TRUE(source.Known("DPParts"));
    EXPECT_FALSE(source.Known("SomethingElse"));
    g_componentPlugin = nullptr;
    EXPECT_EQ(source.Find("DPLogViewer"), nullptr);  // no current object
}

// A plug-in whose component is not built yet is passed over: the built ones
// attach in order and take the menu's commands from 40010.
TEST(DebugHost, SkipsPluginsNotBuiltYet) {
    test::ClearMessages();
    V log;
    Plugin viewer("DPLogViewer", &log);
    // Set before attaching, because the component hands out whatever this pointer holds at that
    // moment.
    g_componentPlugin = &viewer;
    const ComponentDescriptor analysis = kNotBuiltComponent<"DPAnalysis", true>;
    const ComponentDescriptor variable = kNotBuiltComponent<"DPVariable", true>;
    const ComponentDescriptor logViewer{.name = "DPLogViewer", .takesInstance = true,
                                        .create = [](void*) { return true; }, .debugPlugin = ComponentPlugin};
    const ComponentDescriptor sprite = kNotBuiltComponent<"DPSprite", true>;
    // Covers both ways to be absent: a component marked as not built, and one without a row in the
    // table.
    const ComponentDescriptor* table[] = {&analysis, &variable, &logViewer, &sprite};  // no DPParts at all
    ComponentDebugPlugins source(table, std::size(table));
    EXPECT_FALSE(source.Built("DPAnalysis"));
    EXPECT_TRUE(source.Built("DPLogViewer"));
    EXPECT_FALSE(source.Built("DPParts"));
    DebugPluginHost host(&source);
    CPellamDebug access;
    ASSERT_TRUE(host.AttachDebugPlugins(&access));
    EXPECT_EQ(host.Count(), 1);
    Menu menu;
    ASSERT_TRUE(host.BuildDebugPluginMenu(&menu));
    // Positions count attached plug-ins and not table rows, so the third row gets position 0 and
    // command 40010.
    EXPECT_EQ(menu.log, (V{"0:DPLogViewer:40010", "sub2:ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)"}));
    host.OpenDebugPlugin(0);
    host.DetachDebugPlugins();
    EXPECT_EQ(log, (V{"init DPLogViewer", "open DPLogViewer", "close DPLogViewer", "release DPLogViewer"}));
    // Passing over plug-ins that are not built is no error, so the player sees no message.
    EXPECT_TRUE(test::Messages().empty());
    g_componentPlugin = nullptr;
}

// The popup on the real window's menu bar: the third entry, whose items reach
// the plug-ins; grey after a run without debug mode.
TEST(DebugHost, PopupOnTheWindowsMenuBar) {
    platform::win::headless::Reset();
    test::ClearMessages();
    V log;
    Plugin p[] = {{"DPAnalysis", &log}, {"DPVariable", &log}, {"DPLogViewer", &log}, {"DPSprite", &log},
                  {"DPParts", &log}};
    Source src;
    for (auto& x : p) src.plugins.push_back(&x);
    DebugPluginHost host(&src);
    CPellamDebug access;
    {
        orvane::CMainWindow win;
        orvane::MainWindowHooks h;
        // The window hands over an index counted from 0, not the menu command: 40011 arrives as 1.
        h.openDebugPlugin = [&host](int i) { host.OpenDebugPlugin(i); };
        win.SetHooks(h);
        ASSERT_TRUE(win.CreateMainWindow(orvane::MainWindowParams{}));
        MenuBarTarget bar(&win);
        ASSERT_TRUE(host.AttachDebugPlugins(&access));
        ASSERT_TRUE(host.BuildDebugPluginMenu(&bar));
        namespace pm = platform::menu;
        // The popup is the third entry, behind two that the window brings itself, and so sits at
        // position 2.
        ASSERT_EQ(pm::GetMenuItemCount(win.Menu()), 3);
        std::string t;
        ASSERT_TRUE(pm::GetMenuItemText(win.Menu(), 2, pm::MF_BYPOSITION, &t));
        EXPECT_EQ(t, "ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)");
        pm::MenuHandle popup = pm::GetSubMenu(win.Menu(), 2);
        ASSERT_EQ(pm::GetMenuItemCount(popup), 5);
        EXPECT_EQ(pm::GetMenuItemID(popup, 4), 40014u);
        // A second build (after a restart in debug mode) adds nothing.
        ASSERT_TRUE(host.BuildDebugPluginMenu(&bar));
        EXPECT_EQ(pm::GetMenuItemCount(win.Menu()), 3);
        std::string err;
        ASSERT_TRUE(platform::win::headless::AddScript("at 0 menu 40011\n", &err)) << err;
        log.clear();
        for (int i = 0; i < 5; ++i) win.PumpMessages();
        // Command 40011 is index 1, which opens the second plug-in and no other.
        EXPECT_EQ(log, V{"open DPVariable"});
        bar.GreyDebugEntry();
        EXPECT_FALSE(pm::IsMenuItemEnabled(win.Menu(), 2, pm::MF_BYPOSITION));
        ASSERT_TRUE(platform::win::headless::AddScript("at 10 menu 40012\n", &err)) << err;
        log.clear();
        // Twenty rounds of pumping and sleeping give the scripted choice time to come up, so an
        // empty log means that it was refused and not that it is still waiting.
        for (int i = 0; i < 20; ++i) {
            win.PumpMessages();
            platform::win::Sleep(1);
        }
        EXPECT_TRUE(log.empty());
    }
    // The window is already gone here, so detaching must not depend on its menu.
    host.DetachDebugPlugins();
    platform::win::headless::Reset();
}

TEST(DebugHost, FailingInitStopsTheChain) {
    test::ClearMessages();
    V log;
    Plugin a{"DPAnalysis", &log}, b{"DPVariable", &log}, c{"DPLogViewer", &log};
    b.initOk = false;
    Source src;
    src.plugins = {&a, &b, &c};
    DebugPluginHost host(&src);
    CPellamDebug access;
    EXPECT_FALSE(host.AttachDebugPlugins(&access));
    EXPECT_EQ(test::Messages(), V{"【 DPVariable 】の初期化に失敗しました"});
    // DPLogViewer is missing from the log because the first failing Init ends the attaching.
    EXPECT_EQ(log, (V{"init DPAnalysis", "init DPVariable"}));
    log.clear();
    host.DetachDebugPlugins();
    // The plug-in whose Init failed is closed and released as well, so Close must cope with a
    // plug-in that is not fully set up.
    EXPECT_EQ(log, (V{"close DPAnalysis", "release DPAnalysis", "close DPVariable", "release DPVariable"}));

    test::ClearMessages();
    // DPAnalysis comes first, so attaching now fails before a single Init is called.
    src.missing = "DPAnalysis";
    EXPECT_FALSE(host.AttachDebugPlugins(&access));
    EXPECT_EQ(test::Messages(), V{"【 DPAnalysis 】のCreatePlugin関数が失敗しました"});
    test::ClearMessages();
    // This name fails the Known check, so the message speaks of an unknown plug-in and not of a
    // failed creation.
    EXPECT_FALSE(host.AttachDebugPlugin("Other"));
    EXPECT_EQ(test::Messages(), V{"【 Other 】不明なデバッグプラグインです"});
    // Nothing attached: the menu bar keeps its entries.
    DebugPluginHost none(&src);
    Menu menu;
    // Having nothing to show counts as success, and no empty popup is added.
    EXPECT_TRUE(none.BuildDebugPluginMenu(&menu));
    EXPECT_TRUE(menu.log.empty());
}

}  // namespace
}  // namespace startup
