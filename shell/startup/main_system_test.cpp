#include "shell/startup/main_system.h"

#include <gtest/gtest.h>

#include "include/dx_services.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/guid_text.h"
#include "include/main_window_services.h"
#include "include/window_services.h"
#include "shell/startup/global_map.h"
#include "platform/pathmap.h"
#include "platform/textcodec.h"
#include "tests/support/startup_test_support.h"

namespace startup {
namespace {

using V = std::vector<std::string>;
// Global because the component callbacks are plain functions with no object to log into. Some
// tests clear it again part-way to look at one phase only.
V g_trace;

// Lock names of their own, so test processes running side by side never meet.
std::string Boot(const char* what) { return std::string("moorvale-test-") + what + "-" + std::to_string(getpid()); }

// Components that log, and check what they can see while being created.
template <int I>
bool Create(void*) {
    g_trace.push_back("create " + std::to_string(I));
    // Components are created before the machine, at start-up and again on a restart, so IID_VM has
    // to answer null here. A breach adds an extra "bad" entry, which makes the exact trace
    // comparison fail.
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!sys || sys->GetInterface(IID_VM) != nullptr) g_trace.push_back("bad: machine visible");
    return true;
}
template <int I>
void Release() {
    g_trace.push_back("release " + std::to_string(I));
}

// Goes on the per-run release list to show when that list is emptied. It has static lifetime, so
// the counts are constants and Release logs without deleting.
struct Finalizer : IInterface {
    int AddRef() override { return 1; }
    int Release() override {
        g_trace.push_back("finalize");
        return 0;
    }
} g_finalizer;

// The test machine: restarts for its first runs, then stops.
struct TestVM : IVM, IVMDebugMode {
    // Static because the factory makes the machine deep inside Init, so a test has to choose its
    // behaviour before any object exists. They also carry the restart countdown from one machine
    // to the next.
    static int restarts;
    static bool failInit;
    static bool debug;
    // The creation reference belongs to the slot that MakeVM fills.
    int refs = 1;
    int AddRef() override { return ++refs; }
    int Release() override {
        // Returns a literal 0 after the delete, as refs is gone by then.
        if (--refs == 0) {
            g_trace.push_back("vm deleted");
            delete this;
            return 0;
        }
        return refs;
    }
    bool Init(IMainSystem* s) override {
        g_trace.push_back("vm init");
        // Registered anew by each machine, since the list is emptied after a run; the expected
        // trace has one "finalize" per run.
        static_cast<ISetCallback*>(s->GetInterface(IID_SetCallback))->Add(&g_finalizer);
        // The opposite of the check in Create: by the time the machine initialises, the system
        // must already hand it out.
        if (s->GetInterface(IID_VM) != this) g_trace.push_back("bad: machine not answered");
        return !failInit;
    }
    bool Run() override {
        g_trace.push_back("vm run");
        auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
        // With restarts at 2, the successive runs see 2, 1 and 0: the first two ask for a restart
        // and the third ends the program.
        if (restarts > 0) {
            --restarts;
            auto* r = static_cast<IReset*>(sys->GetInterface(IID_Reset));
            // Asked for twice on purpose: two requests in one run must still lead to a single
            // rebuild.
            r->Reset();
            r->Reset();
        }
        return true;
    }
    void* GetInterface(const InterfaceID& id) override {
        // The cast picks the second base. A plain this would reach the caller as the address of
        // the IVM part, and calls through it would use the wrong function table.
        return IsEqualInterfaceID(id, IID_VMDebugMode) ? static_cast<IVMDebugMode*>(this) : nullptr;
    }
    int Reserved() override { return 0; }
    bool IsDebugMode() override { return debug; }
    virtual ~TestVM() = default;
};
int TestVM::restarts = 0;
bool TestVM::failInit = false;
bool TestVM::debug = false;

bool MakeVM(void*, IVM** slot) {
    g_trace.push_back("vm create");
    // The slot is both input and output: a machine still held there gives up its reference before
    // the new pointer overwrites it.
    SafeRelease(*slot);
    *slot = new TestVM;
    return true;
}

// Logs only the steps whose order the tests check; the rest, such as the timer and cursor calls,
// stay silent no-ops from NullMainWindow.
struct TraceWindow : NullMainWindow {
    bool exists = false;
    int pumpsLeft = 0;
    bool CreateMainWindow(const MainWindowContext&) override {
        g_trace.push_back("window");
        exists = true;
        return true;
    }
    bool Exists() override { return exists; }
    bool CreateBackBuffer(int w, int h) override {
        g_trace.push_back("backbuffer " + std::to_string(w) + "x" + std::to_string(h));
        return true;
    }
    void ClearAndPresent() override { g_trace.push_back("clear+present"); }
    void ShutdownDirect3DClients() override { g_trace.push_back("d3d clients"); }
    void ReleasePresentation() override { g_trace.push_back("release presentation"); }
    bool PumpMessages() override {
        g_trace.push_back("pump");
        // Tests the value before lowering it: 2 gives true, true, false, hence three "pump"
        // entries with a "wait" between them. The default 0 ends the loop at the first pump.
        return pumpsLeft-- > 0;
    }
    void WaitForMessage() override { g_trace.push_back("wait"); }
};

struct MainFixture : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path docs = std::filesystem::path(dir.Path()) / "docs";
    std::vector<ComponentDescriptor> slots;
    std::vector<const ComponentDescriptor*> order;
    TraceWindow window;
    MainSystemParts parts;
    void SetUp() override {
        setenv("MOORVALE_DOCUMENTS_DIR", docs.string().c_str(), 1);
        std::filesystem::create_directories(docs);
        test::ClearMessages();
        g_trace.clear();
        TestVM::restarts = 0;
        TestVM::failInit = false;
        TestVM::debug = false;
        // The numbers in Create and Release match the positions in the list. "Math" has neither
        // function, so the traces go from 1 to 3 and show that such an entry is passed over.
        slots = {{"SurfaceFactory", false, Create<0>, Release<0>},
                 {"Graph", false, Create<1>, Release<1>},
                 {"Math", false, nullptr, nullptr},
                 {"DPParts", true, Create<3>, Release<3>}};
        // Taken by reference, because order must point at the elements of slots and not at loop
        // copies. Resizing slots after this would leave those pointers dangling.
        for (const auto& d : slots) order.push_back(&d);
        parts.components = order.data();
        parts.componentCount = order.size();
        parts.machineFactory = MakeVM;
        parts.window = &window;
        dir.Write("VelqStart.ini", "GameName = \"Test\" BootName = \"" + Boot("main") + "\" ViewWidth = 640");
    }
    void TearDown() override { unsetenv("MOORVALE_DOCUMENTS_DIR"); }
};

TEST_F(MainFixture, StartsRunsTwoRestartsAndEnds) {
    TestVM::restarts = 2;
    window.pumpsLeft = 2;
    // Declared outside the block so that it outlives sys. The trace is compared only after the
    // destructor has run, so anything logged there counts too.
    int code;
    {
        CMainSystem sys(parts);
        ASSERT_TRUE(sys.Init("", nullptr));
        EXPECT_STREQ(sys.Ini().GetGameName(), "Test");
        code = sys.Run();
    }
    EXPECT_EQ(code, 0);
    // The end of a run that restarts: the screen is cleared, then the release list is emptied, and
    // only then does the machine go.
    V run = {"vm run", "clear+present", "finalize", "vm deleted"};
    // Direct3D clients shut down before the components, which go in reverse order and come back in
    // creation order. The window and back buffer are absent because they survive a restart.
    V rebuild = {"d3d clients", "release 3", "release 1", "release 0", "create 0", "create 1", "create 3",
                 "vm create", "vm init"};
    // The INI text sets only ViewWidth, so the height of 600 is the default.
    V want = {"window", "backbuffer 640x600", "create 0", "create 1", "create 3", "vm create", "vm init"};
    for (int i = 0; i < 2; ++i) {
        want.insert(want.end(), run.begin(), run.end());
        want.insert(want.end(), rebuild.begin(), rebuild.end());
    }
    // The final run has no "clear+present". Presentation is released before the message loop, and
    // the components go last.
    want.insert(want.end(), {"vm run", "finalize", "vm deleted", "release presentation", "pump", "wait", "pump",
                             "wait", "pump", "release 3", "release 1", "release 0"});
    EXPECT_EQ(g_trace, want);
    EXPECT_TRUE(test::Messages().empty());
}

TEST_F(MainFixture, AllFortyOneIdentifiers) {
    struct Counted : IInterface {
        int refs = 1;
        int AddRef() override { return ++refs; }
        int Release() override { return --refs; }
    };
    // Answers each identifier with an address computed from it, so the test can tell that the main
    // system forwarded the right one. For example, data1 0x691A9267 modulo 64 is 39, giving
    // &others[39]. The bytes themselves are never read.
    struct ServiceWindow : TraceWindow {
        Counted keyState;
        char others[64];
        void* GetService(const InterfaceID& id) override {
            if (IsEqualInterfaceID(id, IID_KeyState)) {
                keyState.AddRef();
                return &keyState;
            }
            return &others[id.data1 % 64];
        }
    } sw;
    parts.window = &sw;
    CMainSystem sys(parts);
    EXPECT_EQ(sys.GetInterface(IID_VM), nullptr);  // before the machine exists
    // The debug-mode service can be asked before Init, and says false while there is no machine.
    EXPECT_FALSE(static_cast<IDebugMode*>(sys.GetInterface(IID_DebugMode))->IsDebugMode());
    ASSERT_TRUE(sys.Init("", nullptr));

    const InterfaceID windowOwned[] = {
        IID_MainSurface,   IID_Window,          IID_MainWindow,     IID_MainWindow2,       IID_WinMsg,
        IID_WinMsg2,       IID_InputDevice,     IID_InputDevice2,   IID_MouseWheel,        IID_Timer,
        IID_Shutdown,      IID_FullScreen,      IID_DXSystem,
        IID_DXOption,      IID_UpdateResult,    IID_Joystick,       IID_MouseCursorPos,    IID_UsePower2Texture,
        IID_WindowSetting, IID_MouseCursorConfig, IID_HideMouseCursorByGame, IID_DisableScreensaver,
        IID_VideoMemoryStatus, IID_InputString,
    };
    for (const InterfaceID& id : windowOwned)
        EXPECT_EQ(sys.GetInterface(id), &sw.others[id.data1 % 64]) << InterfaceIDToText(id);
    // The identifiers themselves, as the table fixes them.
    const char* texts[] = {
        "{691A9267-E4E6-43FC-860E-C98604F0DDEB}", "{C8F8BCB0-014D-42FC-A36F-61BD185F05CF}",
        "{860DCAD5-DE1F-4B97-A27A-14FFF74A0CF5}", "{39042592-FFE5-4E7E-8524-7EE341709D68}",
        "{17540B16-68CB-49C0-9960-8BF5DA1E2B37}", "{89DD9CB8-7A66-44F0-90F4-65B8292688D4}",
        "{BB684490-CB5A-4F65-87C1-759495155205}", "{E92C923B-46C6-41C7-A535-185583A3C942}",
        "{A7DA89EA-C1BB-48C9-BD0D-7F1EBD5A042A}", "{114CE6BD-E8CE-4C55-919F-E382308DC8AF}",
        "{F9E568C8-0B04-4360-96F4-A1AE3C58A805}",
        "{7B19A52D-5891-42E3-B080-4D623450B238}",
        "{AC78116C-12CA-47A9-99E6-C4627D49E025}", "{7D53FB48-B44D-4D8A-AAD7-307EB0837501}",
        "{41DB4894-12F5-4AFF-83D5-EE6917E69B5B}", "{6693000C-EFA5-43F5-9E77-DED9398F1422}",
        "{4C59A2AD-2752-4E0B-86DD-C27400D32963}", "{024E274F-AABF-4FE6-9DD0-96D2F78AE46D}",
        "{F66E7994-A2E7-4CA4-80E2-B96D709364DF}", "{D0B5F8ED-8B8C-4992-A336-1E18E2013475}",
        "{CA7B00C8-DBF5-4419-8686-860493EFC5C4}", "{CD76455F-53E4-4589-B94E-6B87172FCD76}",
        "{A23CDDED-8A25-4AFD-98EC-AD6C130D35A3}", "{6DD02307-C02F-4259-90E9-092F597B233D}",
    };
    // The two lists are matched by position, so a new identifier needs its text at the same index;
    // this check keeps the loop below within bounds.
    ASSERT_EQ(std::size(texts), std::size(windowOwned));
    // The factory of the Direct3D object is the main system's own, windowed or not.
    EXPECT_EQ(InterfaceIDToText(IID_D3DFactory), "{85B2FE8F-F895-4505-B05C-8AED98AC45B4}");
    auto* factory = static_cast<ID3DFactory*>(sys.GetInterface(IID_D3DFactory));
    ASSERT_NE(factory, nullptr);
    // The window would have answered this identifier with that address, so a different one proves
    // the request was not forwarded.
    EXPECT_NE(static_cast<void*>(factory), static_cast<void*>(&sw.others[IID_D3DFactory.data1 % 64]));
    EXPECT_EQ(factory->GetDirect3D(8), nullptr);
    d3d9::IDirect3D9* d3d = factory->GetDirect3D(9);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(factory->GetDirect3D(9), d3d);  // kept, no reference added
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(InterfaceIDToText(windowOwned[i]), texts[i]);
    EXPECT_EQ(InterfaceIDToText(IID_KeyState), "{667BACF8-8514-40AC-8E29-53007E7A0031}");
    EXPECT_EQ(InterfaceIDToText(IID_DSPointer), "{E5651B1D-1F41-4636-8D8B-DDC93A7C8D72}");
    void* ks = sys.GetInterface(IID_KeyState);
    EXPECT_EQ(ks, sys.GetInterface(IID_KeyState));
    // One from construction plus the two queries above: the main system passes the window's
    // reference on without adding or dropping one.
    EXPECT_EQ(sw.keyState.refs, 3);  // one reference per answer

    // The expected pointers are cast to the exact interface first. GetInterface returns void*, and
    // a class with several bases can have a different address for each of them.
    struct Mine {
        InterfaceID id;
        void* want;
    } mine[] = {
        {IID_MsgBox, sys.GetInterface(IID_MsgBox)},
        {IID_OrvaneIni, static_cast<IOrvaneIni*>(&sys.Ini())},
        {IID_OrvaneIni2, static_cast<IOrvaneIni2*>(&sys.Ini())},
        {IID_SetCallback, static_cast<ISetCallback*>(&sys.ReleaseList())},
        {IID_VolumeValancer, static_cast<IVolumeValancer*>(&sys.Volume())},
        {IID_OrvanePath, static_cast<IOrvanePath*>(&sys.Path())},
        {IID_DSPointer, static_cast<IDSPointer*>(&sys.DirectSound())},
        {IID_VM, sys.Machine()},
    };
    for (const auto& m : mine) {
        EXPECT_NE(m.want, nullptr);
        EXPECT_EQ(sys.GetInterface(m.id), m.want);
    }
    for (const InterfaceID& id : {IID_GameVersion, IID_Reset, IID_Reset2, IID_OpenWeb, IID_IDEWnd, IID_Sleep,
                                  IID_DebugMode})
        EXPECT_NE(sys.GetInterface(id), nullptr);
    EXPECT_EQ(static_cast<IGameVersion*>(sys.GetInterface(IID_GameVersion))->Get(), 100);
    EXPECT_EQ(sys.GetInterface(IID_Reset), static_cast<void*>(static_cast<IReset2*>(sys.GetInterface(IID_Reset2))));
    EXPECT_EQ(sys.GetInterface(IID_MainSystem), nullptr);
    EXPECT_EQ(sys.GetInterface(MakeID("{00000000-0000-0000-0000-000000000000}")), nullptr);
    EXPECT_EQ(static_cast<IIDEWnd*>(sys.GetInterface(IID_IDEWnd))->GetWindow(), nullptr);
    sys.Run();
    EXPECT_EQ(sys.GetInterface(IID_VM), nullptr);  // between runs
}

TEST_F(MainFixture, CommandLineOptionsReachTheServices) {
    std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "sub dir");
    dir.Write("sub dir/VelqStart.ini", "GameName = Sub BootName = \"" + Boot("sub") + "\"");
    CMainSystem sys(parts);
    // Covers both option prefixes and a quoted folder with a space. The digits after H are read as
    // hexadecimal, so 1A2B becomes the handle 0x1A2B.
    ASSERT_TRUE(sys.Init("-D=plug /H=1A2B \"sub dir\"", nullptr));
    EXPECT_STREQ(sys.Ini().GetGameName(), "Sub");
    EXPECT_EQ(static_cast<IIDEWnd*>(sys.GetInterface(IID_IDEWnd))->GetWindow(), reinterpret_cast<void*>(0x1A2B));
    EXPECT_EQ(sys.CommandLine().pluginFolder, "plug");
    EXPECT_EQ(sys.PluginLibraryFolder(), platform::ToProgramPath(dir.Path()) + "\\sub dir\\DLL");
    sys.Run();
    // The working directory belongs to the whole process, so it is set back to the temporary
    // folder after the run in "sub dir".
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
}

TEST_F(MainFixture, Failures) {
    // A missing INI file: its message, no window.
    std::filesystem::remove(std::filesystem::path(dir.Path()) / "VelqStart.ini");
    {
        CMainSystem sys(parts);
        EXPECT_FALSE(sys.Init("", nullptr));
        sys.Cleanup();
    }
    ASSERT_EQ(test::Messages().size(), 1u);
    EXPECT_EQ(test::Messages()[0],
              "【 " + platform::ToProgramPath(dir.Path()) + "\\VelqStart.ini 】の読み込みに失敗しました");
    // Compared after both Cleanup and the destructor, so the single entry also shows that
    // presentation is released once.
    EXPECT_EQ(g_trace, V{"release presentation"});  // no window was made

    // A factory that leaves no machine.
    dir.Write("VelqStart.ini", "GameName = G BootName = \"" + Boot("f") + "\"");
    test::ClearMessages();
    // Reports success but leaves the slot empty: start-up must judge by the machine itself, not by
    // the factory's answer.
    parts.machineFactory = [](void*, IVM**) { return true; };
    {
        CMainSystem sys(parts);
        EXPECT_FALSE(sys.Init("", nullptr));
        sys.Cleanup();
    }
    EXPECT_EQ(test::Messages(), V{"VMの作成に失敗しました"});

    // A machine whose initialisation fails: clean-up, then failure.
    test::ClearMessages();
    parts.machineFactory = MakeVM;
    TestVM::failInit = true;
    g_trace.clear();
    {
        CMainSystem sys(parts);
        EXPECT_FALSE(sys.Init("", nullptr));
        sys.Cleanup();
    }
    // Nothing traced may follow the release of the failed machine, even after the explicit Cleanup
    // and the destructor.
    EXPECT_EQ(g_trace.back(), "vm deleted");

    // No machine in the build: start-up succeeds, the run cleans up and answers -1.
    parts.machineFactory = nullptr;
    CMainSystem sys(parts);
    ASSERT_TRUE(sys.Init("", nullptr));
    EXPECT_EQ(sys.Run(), -1);
}

TEST_F(MainFixture, SecondInstanceInTheSameProcessIsRefused) {
    platform::InstanceLock other;
    // Must be the same name that SetUp writes as BootName, or the two locks would not collide.
    ASSERT_TRUE(other.Acquire(Boot("main")));
    CMainSystem sys(parts);
    EXPECT_FALSE(sys.Init("", nullptr));
    EXPECT_EQ(test::Messages(), V{"『Test』は、\n既に起動しています"});
}

TEST_F(MainFixture, LongBootNamesStartAndALockFileThatCannotBeMadeSaysSo) {
    // Far beyond what a file name can hold in hex.
    const std::string boot = Boot("long") + std::string(200, 'L');
    dir.Write("VelqStart.ini", "GameName = \"Test\" BootName = \"" + boot + "\"");
    {
        CMainSystem sys(parts);
        ASSERT_TRUE(sys.Init("", nullptr));
        EXPECT_TRUE(test::Messages().empty());
        EXPECT_TRUE(platform::IsInstanceRunning(boot));
        sys.Run();
    }
    const char* old = getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer from getenv. A null old means the variable
    // was unset, which the restore below keeps apart from an empty value.
    const std::string kept = old ? old : "";
    setenv("XDG_RUNTIME_DIR", (dir.Path() + "/no such folder").c_str(), 1);
    {
        CMainSystem sys(parts);
        EXPECT_FALSE(sys.Init("", nullptr));
    }
    if (old) setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(test::Messages().size(), 1u);
    // rfind with position 0 is a prefix test; the path that follows is left unchecked.
    EXPECT_EQ(test::Messages()[0].rfind("『Test』の起動確認用ファイル\n【 ", 0), 0u) << test::Messages()[0];
    // Failing to make the lock file must not be reported as a second instance.
    EXPECT_EQ(test::Messages()[0].find("既に起動しています"), std::string::npos);
}

TEST_F(MainFixture, DebugModeAttachesAfterInitAndDetachesAfterRun) {
    TestVM::debug = true;
    struct Plugin : IPellamDebugPlugin {
        // The plug-in lives on the stack, so its counts are constants and Release never deletes.
        int AddRef() override { return 2; }
        int Release() override {
            g_trace.push_back("plugin release");
            return 1;
        }
        bool Init(IPellamDebug* d) override {
            g_trace.push_back(d->GetInterface(IID_MainSystem) ? "plugin init" : "bad");
            return true;
        }
        bool Open() override { return true; }
        void Close() override { g_trace.push_back("plugin close"); }
        const char* GetMenuName() override { return "P"; }
    } plugin;
    struct Src : DebugPluginSource {
        Plugin* p;
        bool Known(const std::string&) override { return true; }
        // Every name is known but only DPAnalysis is found, so DPVariable produces the one message
        // while start-up still succeeds.
        IPellamDebugPlugin* Find(const std::string& n) override { return n == "DPAnalysis" ? p : nullptr; }
    } src;
    src.p = &plugin;
    parts.debugPlugins = &src;
    CMainSystem sys(parts);
    ASSERT_TRUE(sys.Init("", nullptr));
    EXPECT_TRUE(sys.IsDebugMode());
    EXPECT_EQ(test::Messages(), V{"【 DPVariable 】のCreatePlugin関数が失敗しました"});
    g_trace.clear();
    sys.Run();
    // The plug-in must be closed and released after the release list is emptied but before the
    // machine is deleted.
    EXPECT_EQ(V(g_trace.begin(), g_trace.begin() + 5), (V{"vm run", "finalize", "plugin close", "plugin release", "vm deleted"}));
}

}  // namespace
}  // namespace startup
