/*
 * Drives a real CPLAX through its public calls against a fake main system, with the real surface
 * factory, pixel engine and draw plug-in manager beside it. The fixture builds and tears down
 * these parts around each test, and Init is left to the test so that its inputs can be altered
 * first. Errors are observed in two places: the program's error box, read through
 * TakeShownMessages, and the dialogs recorded by the fake machine. Which of the two receives a
 * message is itself part of what is checked. Fake counters and recorded calls stand in for
 * ownership and ordering, which the engine does not expose directly.
 */
#include "sprite/core/plax.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/interface_map.h"
#include "sprite/core/engine_test_support.h"
#include "sprite/plugins/draw_plugin_manager.h"
#include "tests/support/shown_messages.h"

namespace dravel {
namespace {

using testing::FakeEngineSystem;

// A draw plug-in that records the services it is handed, in order.
class RecordingPlugin final : public IDrawPlugin {
public:
    // The count starts at 1 and Release never deletes, so instances can live on the stack and
    // their count can still be read after the manager has let go.
    int AddRef() override { return ++count; }
    int Release() override { return --count; }
    // Every call is kept, repeats included, so the vectors show both the order of the services and
    // whether one was announced twice. The two vectors stay index for index in step.
    void SetInterface(const InterfaceID& id, IInterface* service) override {
        ids.push_back(id);
        services.push_back(service);
    }
    void Update() override { ++updates; }
    // Packs the first and the ninth argument into one number, so a fan-out that dropped or shifted
    // arguments would show up: Draw(1, ..., 2) records 1 * 10 + 2 = 12.
    void Draw(int32_t a1, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t a9) override {
        draws.push_back(a1 * 10 + a9);
    }
    int count = 1, updates = 0;
    std::vector<InterfaceID> ids;
    std::vector<IInterface*> services;
    std::vector<int> draws;
};

// BuiltIn takes no arguments, so the plug-in it hands out has to come from a global. It points at
// a local of the running test and must be set before Load asks for it.
RecordingPlugin* g_builtIn = nullptr;
IDrawPlugin* BuiltIn() { return g_builtIn; }
// Answers null for every identifier. Installed as the view transition source, it makes the sprite
// manager's part of Init fail.
IInterface* NoTransition(const InterfaceID&) { return nullptr; }

class EngineTest : public ::testing::Test {
protected:
    // The main system goes into the global interface map before any test body runs, because the
    // plug-in manager can be asked to Load without Init. The closing TakeShownMessages discards
    // what an earlier test left, so a test sees only its own messages.
    void SetUp() override {
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        drawpluginmanager::CreateComponent();
        CreateComponent();
        base::CreateInterfaceMap();
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&main);
        TakeShownMessages();
    }
    // Destroys in the reverse order of creation, the engine first, since it uses the other three.
    // Both hooks are set back to null so that a source installed by one test cannot reach the
    // next. Some tests destroy the engine or call TearDown themselves, so this has to work when
    // the engine is already gone.
    void TearDown() override {
        DestroyComponent();
        drawpluginmanager::DestroyComponent();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
        drawpluginmanager::SetBuiltInDrawGraph(nullptr);
        SetViewTransitionSource(nullptr);
        base::DestroyInterfaceMap();
    }
    CPLAX& Engine() { return *CurrentEngine(); }
    bool Init() { return Engine().Init(&main); }

    FakeEngineSystem main;
};

TEST_F(EngineTest, InitSucceedsAndRegistersItsServicesAndFinalizer) {
    ASSERT_TRUE(Init());
    EXPECT_TRUE(TakeShownMessages().empty());
    ASSERT_EQ(main.callbacks.size(), 1u);
    EXPECT_EQ(main.callbacks[0], Engine().Finalizer());
    // The finalizer is a member of the engine and is not counted: AddRef answers 1 however often
    // it is called.
    EXPECT_EQ(main.callbacks[0]->AddRef(), 1);
    auto* manager = drawpluginmanager::CurrentManager();
    EXPECT_EQ(manager->GetInterface(IID_ChangeNumToISurface),
              static_cast<IInterface*>(static_cast<IChangeNumToISurface2*>(Engine().NumberToSurface())));
    EXPECT_EQ(manager->GetInterface(IID_AddInvalidateRect),
              static_cast<IInterface*>(static_cast<IAddInvalidateRect*>(Engine().InvalidateRect())));
    EXPECT_EQ(Engine().SpriteManager()->FontPath(), "C:\\game\\codeFont.fnl");
    // The key state is the one counted service; the engine gives its reference
    // back, and releases the video memory status too (the fake counts both in one).
    EXPECT_EQ(main.keyStateRefs, 1);
    DestroyComponent();
    EXPECT_EQ(main.keyStateRefs, -1);
}

TEST_F(EngineTest, AskedInterfacesInOrder) {
    ASSERT_TRUE(Init());
    const InterfaceID want[] = {IID_MainSurface, IID_InputDevice2, IID_Timer,     IID_MouseWheel, IID_WinMsg,
                                IID_MsgBox,      IID_Shutdown,     IID_VM,        IID_MainWindow2, IID_KeyState,
                                IID_Reset2,      IID_OrvaneIni2,   IID_VideoMemoryStatus, IID_OrvanePath,
                                IID_DebugMode};
    // Only the first fifteen requests are fixed; later ones may be added freely. The check is an
    // assertion because the loop below indexes main.asked up to that length.
    ASSERT_GE(main.asked.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_TRUE(main.asked[i] == want[i]) << i;
}

// A plug-in loaded before Init hears the manager's two services at load and the
// engine's three at Init; one loaded after hears all five in identifier order.
TEST_F(EngineTest, RecordingPluginSeesTheServiceOrder) {
    RecordingPlugin before, after;
    drawpluginmanager::SetBuiltInDrawGraph(BuiltIn);
    g_builtIn = &before;
    auto* manager = drawpluginmanager::CurrentManager();
    ASSERT_TRUE(manager->Load("DrawGraph"));
    // A second Load of a loaded name is refused, and the list checked below shows that the plug-in
    // does not hear its services again.
    EXPECT_FALSE(manager->Load("DrawGraph"));
    ASSERT_TRUE(Init());
    const std::vector<InterfaceID> beforeWant = {IID_DrawPluginDrawer, IID_DrawPluginUpdater, IID_ChangeNumToISurface,
                                                 IID_ChangeNumToISurface2, IID_AddInvalidateRect};
    EXPECT_EQ(before.ids, beforeWant);

    DestroyComponent();  // the engine goes first, as at a restart
    drawpluginmanager::CreateComponent();
    manager = drawpluginmanager::CurrentManager();
    // Indices 2 to 4 are the engine's services in beforeWant. Indices 0 and 1 belonged to the
    // former manager; the new one supplies its own drawer and updater. All three are set before
    // Load, so the plug-in receives them from the table, in neither the order they were set nor
    // the order of the first half.
    manager->SetInterface(IID_ChangeNumToISurface, before.services[2]);
    manager->SetInterface(IID_ChangeNumToISurface2, before.services[3]);
    manager->SetInterface(IID_AddInvalidateRect, before.services[4]);
    g_builtIn = &after;
    ASSERT_TRUE(manager->Load("DrawGraph"));
    const std::vector<InterfaceID> afterWant = {IID_AddInvalidateRect, IID_ChangeNumToISurface2, IID_DrawPluginDrawer,
                                                IID_ChangeNumToISurface, IID_DrawPluginUpdater};
    EXPECT_EQ(after.ids, afterWant);
    // The fan-outs reach every plug-in in load order.
    static_cast<IDrawPluginDrawer*>(manager->GetInterface(IID_DrawPluginDrawer))->Draw(1, 0, 0, 0, 0, 0, 0, 0, 2);
    static_cast<IDrawPluginUpdater*>(manager->GetInterface(IID_DrawPluginUpdater))->Update();
    EXPECT_EQ(after.draws, std::vector<int>{12});
    EXPECT_EQ(after.updates, 1);
    // Unloading under the current identifier releases the plug-in.
    drawpluginmanager::GetDrawPluginManager(IID_DrawPluginManager);
    // The identifier last passed to GetDrawPluginManager decides what Release does to the
    // plug-ins, hence the call just before. The plug-in's count goes from its initial 1 to 0.
    EXPECT_EQ(manager->Release(), 0);
    EXPECT_EQ(after.count, 0);
    EXPECT_EQ(manager->Release(), 0);  // already 0: nothing more
    EXPECT_FALSE(manager->IsLoaded("DrawGraph"));
}

// Init never runs here, so the one callback is the plug-in manager's own finalizer, registered
// even though all the Loads before it failed.
TEST_F(EngineTest, PluginManagerEdges) {
    auto* manager = drawpluginmanager::CurrentManager();
    EXPECT_FALSE(manager->IsLoaded("DrawGraph"));
    EXPECT_FALSE(manager->Load("DrawGraph"));  // no built-in plug-in in this program
    EXPECT_FALSE(manager->Load("drawgraph"));  // a module of that name, not loaded
    EXPECT_FALSE(manager->Load("NoSuchPlugin.dll"));
    EXPECT_TRUE(TakeShownMessages().empty());
    // The finalizer is registered once, at the first Load.
    EXPECT_EQ(main.callbacks.size(), 1u);
    // A service set twice: the table keeps the second and the plug-in hears both.
    RecordingPlugin p;
    drawpluginmanager::SetBuiltInDrawGraph(BuiltIn);
    g_builtIn = &p;
    ASSERT_TRUE(manager->Load("DrawGraph"));
    RecordingPlugin a, b;
    manager->SetInterface(IID_AddInvalidateRect, &a);
    manager->SetInterface(IID_AddInvalidateRect, &b);
    EXPECT_EQ(manager->GetInterface(IID_AddInvalidateRect), &b);
    // Two services at load, the drawer and the updater, plus one for each of the two SetInterface
    // calls make four.
    EXPECT_EQ(p.ids.size(), 4u);
    // The earlier identifier never releases its plug-ins; the finalizer unloads once.
    drawpluginmanager::GetDrawPluginManager(IID_DrawPluginManagerEarlier);
    // Under the earlier identifier the plug-in is forgotten without being released, so its count
    // stays at 1 while IsLoaded turns false. The previous test shows the opposite under the
    // current identifier.
    main.callbacks[0]->Release();
    EXPECT_EQ(p.count, 1);
    EXPECT_FALSE(manager->IsLoaded("DrawGraph"));
    // An identifier that is not one of the manager's own gets null.
    EXPECT_EQ(drawpluginmanager::GetDrawPluginManager(IID_DrawPlugin), nullptr);
}

// The built-in plug-in is available here, so the failure can only come from the missing callback
// list, where the manager's finalizer has to be registered.
TEST_F(EngineTest, NoSetCallbackMakesTheFirstLoadFail) {
    main.missing.insert(IID_SetCallback);
    drawpluginmanager::SetBuiltInDrawGraph(BuiltIn);
    RecordingPlugin p;
    g_builtIn = &p;
    EXPECT_FALSE(drawpluginmanager::CurrentManager()->Load("DrawGraph"));
}

// One row of the failure table: what the main system and the machine withhold, and what each error
// channel must then show. With both lists empty, nothing may be shown.
struct FailureCase {
    const char* what;
    std::vector<InterfaceID> missing;
    std::vector<InterfaceID> machineMissing;
    std::vector<std::string> box;     // the program's error box
    std::vector<std::string> dialog;  // the machine's error dialog
};

TEST_F(EngineTest, InitFailureTable) {
    // The eight interfaces that are reported are gathered into a single message in the order they
    // are asked for. The silent ones win over them: with IID_OrvanePath and IID_Timer both
    // missing, nothing is shown, although a missing timer alone would be. The machine's dialog
    // stays empty in every row.
    const FailureCase cases[] = {
        {"one report lists every missing interface",
         {IID_MainSurface, IID_Timer, IID_Shutdown},
         {},
         {"PLAX初期化エラー(IMainSystem)\nIMainSurface取得失敗\nITimer取得失敗\nIShutdown取得失敗\n\n"},
         {}},
        {"no machine", {IID_VM}, {}, {"PLAX初期化エラー(IMainSystem)\nIVM取得失敗\n\n"}, {}},
        {"all eight", {IID_MainSurface, IID_InputDevice2, IID_Timer, IID_MouseWheel, IID_WinMsg, IID_MsgBox,
                       IID_Shutdown, IID_VM}, {},
         {"PLAX初期化エラー(IMainSystem)\nIMainSurface取得失敗\nIInputDevice2取得失敗\nITimer取得失敗\nIMouseWheel取得失敗\n"
          "IWinMsg取得失敗\nIMsgBox取得失敗\nIShutdown取得失敗\nIVM取得失敗\n\n"},
         {}},
        {"main window silent even with others missing", {IID_MainWindow2, IID_MainSurface}, {}, {}, {}},
        {"key state silent", {IID_KeyState}, {}, {}, {}},
        {"reset silent", {IID_Reset2}, {}, {}, {}},
        {"INI silent", {IID_OrvaneIni2}, {}, {}, {}},
        {"video memory silent", {IID_VideoMemoryStatus}, {}, {}, {}},
        {"path silent", {IID_OrvanePath, IID_Timer}, {}, {}, {}},
        {"game messages", {}, {IID_VMGameMsg}, {"PLAX初期化エラー(IVM->GetInterface())\nIVMGameMsg取得失敗\n\n"}, {}},
        {"only game messages are tested", {}, {IID_VMDebug, IID_VMDebugPage}, {}, {}},
        {"no callback list: silent", {IID_SetCallback}, {}, {}, {}},
    };
    for (const FailureCase& c : cases) {
        // Init keeps its first result for the life of the engine, so each row needs a new one. The
        // fake main system is a fixture member and survives, so its lists are cleared by hand.
        TearDown();
        SetUp();
        main.missing.clear();
        main.machine.missing.clear();
        main.callbacks.clear();
        for (auto& id : c.missing) main.missing.insert(id);
        for (auto& id : c.machineMissing) main.machine.missing.insert(id);
        const bool ok = Init();
        // Init must fail in every row but the one that withholds two machine interfaces. A new row
        // with exactly two entries in machineMissing would be expected to succeed as well.
        EXPECT_EQ(ok, c.machineMissing.size() == 2) << c.what;
        EXPECT_EQ(TakeShownMessages(), c.box) << c.what;
        EXPECT_EQ(main.machine.dialogs, c.dialog) << c.what;
        main.machine.dialogs.clear();
    }
}

TEST_F(EngineTest, MainSurfaceNot32BitsIsReportedAfterServicesWereRegistered) {
    TearDown();
    SetUp();
    FakeEngineSystem m24(64, 48, 24);
    *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&m24);
    // The engine is given the 24-bit system instead of the fixture's, and the global map was
    // pointed at the same object so that both routes lead to one system.
    EXPECT_FALSE(Engine().Init(&m24));
    EXPECT_TRUE(TakeShownMessages().empty());
    EXPECT_EQ(m24.machine.dialogs,
              std::vector<std::string>{"メインサーフェスが32bppではありません。\nOrvane.iniに設定を記述してください"});
    // The surface depth is tested late: by then the finalizer is registered and the plug-in
    // manager holds the engine's services, and the failure does not take them back.
    EXPECT_EQ(m24.callbacks.size(), 1u);
    EXPECT_NE(drawpluginmanager::CurrentManager()->GetInterface(IID_AddInvalidateRect), nullptr);
    // m24 is a local and dies at the end of the test body, ahead of the fixture's TearDown.
    DestroyComponent();  // before its main system goes
}

// By this stage the engine has its machine, so the report goes to the machine's dialog and not to
// the program's error box.
TEST_F(EngineTest, SpriteManagerFailureIsReportedInTheMachineDialog) {
    SetViewTransitionSource(NoTransition);
    EXPECT_FALSE(Init());
    EXPECT_EQ(main.machine.dialogs, std::vector<std::string>{"PLAX初期化エラー(Init)\nPlaxEngine Init失敗\n\n"});
}

TEST_F(EngineTest, ValidatingOperationsReportTheirArguments) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    struct Case {
        bool ok;
        const char* message;  // null: none
    };
    // The calls run while the array is being built, and a braced list is evaluated from left to
    // right, so the dialogs appear in row order and can be compared as one list. Sprite 0 may be
    // created but not moved, shown, deleted or given an image. Blend rates of -1 and 256 are
    // refused just outside the range, and brightness 300 is refused here although
    // Sprite::SetMultiplyBrightness would clamp it.
    const std::pair<bool, const char*> cases[] = {
        {e.SP_SetZ(3, -1), "SP_SetZ\nnSP=3\nnZ=-1\n"},
        {e.SP_SetZ(3, 0), nullptr},
        {e.SP_SetBlendRate(4, 256), "SP_SetBlendRate\nnSP=4\nnBlendRate=256"},
        {e.SP_SetBlendRate(4, -1), "SP_SetBlendRate\nnSP=4\nnBlendRate=-1"},
        {e.SP_SetDrawMethod(4, 7), nullptr},
        {e.SP_Create(0, 10, 10, 1, 2, 3, 4), nullptr},
        {e.SP_Create(5, 0, 10, 1, 2, 3, 4),
         "SP_Create\nサイズ指定エラー\nnSP     = 5\nnWidth  = 0\nnHeight = 10\nrgb=(1,2,3)\nblend = 4\n"},
        {e.SP_CreatePixelOnly(6, 3, -2), "SP_CreatePixelOnly\nサイズ指定エラー\nnSP     = 6\nnWidth  = 3\nnHeight = -2\n"},
        {e.SP_SetPos(0, 1, 2), "SP_SetPos\nnSP=0\nx=1\ny=2\n"},
        {e.SP_SetX(-1, 9), "SP_SetX\nnSP=-1\nnX=9\n"},
        {e.SP_SetY(0, 9), "SP_SetY\nnSP=0\nnY=9\n"},
        {e.SP_SetBrightness(2, 300), "SP_SetBrightness\nnSP=2\nnBrightness=300"},
        {e.SP_Show(0, true), "SP_Show\nnSP=0\nbShow=1\n"},
        {e.SP_Delete(0), "SP_Delete\nnSP=0\n"},
        {e.SP_SetCG(0, "bg"), "nSP_SetCG\nnSP=0\nnCG=bg\n"},
        {e.SP_IsPtIn(0, 1, 2), "SP_IsPtIn\nnSP=0\nx=1\ny=2\n"},
        {e.SP_IsPtInRect(-5, 1, 2), "SP_IsPtInRect\nnSP=-5\nx=1\ny=2\n"},
    };
    std::vector<std::string> want;
    for (auto& [ok, message] : cases) {
        EXPECT_EQ(ok, message == nullptr) << (message ? message : "");
        if (message) want.push_back(message);
    }
    EXPECT_EQ(main.machine.dialogs, want);
    EXPECT_TRUE(TakeShownMessages().empty());
}

TEST_F(EngineTest, SettersCreateRecordsAndHitTests) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    auto& set = e.SpriteManager()->Current();
    // Setting a coordinate on a number that has no record creates the record, with the other
    // coordinate at 0.
    ASSERT_TRUE(e.SP_SetX(5, 10));
    ASSERT_NE(set.Find(5), nullptr);
    EXPECT_EQ(set.Find(5)->x, 10);
    EXPECT_EQ(set.Find(5)->y, 0);
    EXPECT_TRUE(e.SP_Create(7, 4, 3, 10, 20, 30, 0));
    e.SP_SetPos(7, 100, 50);
    e.SP_Show(7, false);
    e.SP_SetBlendRate(7, 0);
    // The sprite is 4 by 3 at (100, 50), so it covers x 100 to 103 and y 50 to 52, and 104 is the
    // first column outside. Being hidden and having blend rate 0 do not stop a hit.
    EXPECT_TRUE(e.SP_IsPtInRect(7, 100, 50));
    EXPECT_TRUE(e.SP_IsPtInRect(7, 103, 52));
    EXPECT_FALSE(e.SP_IsPtInRect(7, 104, 52));
    EXPECT_FALSE(e.SP_IsPtIn(7, 100, 50));  // alpha 0 there
    // Byte 3 of a pixel is its alpha. Surface pixel (1, 1) lies at (101, 51) in the view, and any
    // alpha above 0, here 9, should count as a hit.
    set.Find(7)->surface->GetPixelAddress(1, 1)[3] = 9;
    EXPECT_TRUE(e.SP_IsPtIn(7, 101, 51));
    ASSERT_TRUE(e.SP_CreatePixelOnly(8, 2, 2));
    EXPECT_TRUE(e.SP_IsPtIn(8, 1, 1));  // no alpha map: the rectangle decides
    EXPECT_EQ(e.SP_Count(), 3);
    EXPECT_TRUE(e.SP_Delete(8));
    // Deleting a number without a record fails quietly, unlike SP_Delete(0), which raises a
    // dialog; the empty dialog list at the end relies on this.
    EXPECT_FALSE(e.SP_Delete(8));
    EXPECT_EQ(e.SP_Count(), 2);
    EXPECT_TRUE(main.machine.dialogs.empty());
}

TEST_F(EngineTest, EnumerationCountsEveryRecord) {
    ASSERT_TRUE(Init());
    CSpriteManager& m = *Engine().SpriteManager();
    for (int n : {9, 3, 12}) m.SetPos(n, 0, 0);
    m.Current().Find(12)->suspended = true;
    auto* numbers = new CIntArray;
    // The 77 must vanish: the enumeration replaces the array's contents instead of appending.
    // Numbers come out ascending whatever the order of creation, and the suspended 12 is still
    // among them.
    numbers->PushBack(77);
    m.EnumSpriteNumbers(numbers);
    ASSERT_EQ(numbers->Size(), 3);
    EXPECT_EQ(*numbers->At(0), 3);
    EXPECT_EQ(*numbers->End(), 12);  // the last element, not one past it
    EXPECT_EQ(numbers->At(3), nullptr);
    // The array is reference counted, so it is released and not deleted.
    numbers->Release();
    std::vector<int32_t> unsuspended;
    m.Current().GetUnsuspendedNumbers(unsuspended);
    EXPECT_EQ(unsuspended, (std::vector<int32_t>{3, 9}));
}

TEST_F(EngineTest, NumberToSurfaceServiceCopiesSharedSurfaces) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    testing::TestSurface cached(4, 4);
    cached.Fill(0x11223344);
    // The test's own reference plays the part of the cache. With the sprite's reference added the
    // surface is shared, which is what makes Change copy it.
    e.SpriteManager()->SetSpriteSurface(3, &cached);  // the cache and the sprite hold it
    IChangeNumToISurface2* service = e.NumberToSurface();
    EXPECT_EQ(service->ChangeForRead(3), &cached);
    ISurface* writable = service->Change(3);
    ASSERT_NE(writable, nullptr);
    EXPECT_NE(writable, &cached);
    // The sprite has exchanged its reference to the shared surface for the copy, leaving only the
    // test's.
    EXPECT_EQ(cached.count(), 1);
    // 0x44 is the lowest byte of 0x11223344 and comes first in memory, so the copy carries the
    // pixels over.
    EXPECT_EQ(writable->GetPixelAddress(2, 2)[0], 0x44);
    writable->GetPixelAddress(0, 0)[0] = 0;
    EXPECT_EQ(cached.At(0, 0), 0x11223344u);
    EXPECT_EQ(service->Change(3), writable);  // its own now: no second copy
    EXPECT_EQ(service->Change(42), nullptr);
    EXPECT_EQ(service->ChangeForRead(42), nullptr);
    e.SP_CreateCustom(43);
    // Sprite 43 has a record but no surface, and is treated like a number with no record.
    EXPECT_EQ(service->Change(43), nullptr);
    const std::string m42 = "無効なスプライト番号が使用された\nSP=42\n(CGetSurface::Change)\n";
    const std::string m43 = "無効なスプライト番号が使用された\nSP=43\n(CGetSurface::Change)\n";
    // The read-only lookup of 42 reports the same text as Change, so that message appears twice.
    EXPECT_EQ(main.machine.dialogs, (std::vector<std::string>{m42, m42, m43}));
}

TEST_F(EngineTest, KeyStateAndCallStack) {
    ASSERT_TRUE(Init());
    CPLAX& e = Engine();
    main.keysDown = {1, 17};
    EXPECT_TRUE(e.KEY_GetState(17));
    EXPECT_TRUE(e.KEY_GetState(1));
    EXPECT_FALSE(e.KEY_GetState(2));
    main.cursorReadable = false;
    // Code 1 needs a readable cursor as well as a pressed button; code 17 depends on the key
    // alone.
    EXPECT_FALSE(e.KEY_GetState(1));  // the button is down, but the window is inactive
    EXPECT_TRUE(e.KEY_GetState(17));

    main.machine.realDepth = 5;
    // Five frames, of which the one with page -1 has no function and is left out of the text. A
    // depth of 2 stops after two names, and -1 means the whole stack.
    main.machine.stackPages = {105, 104, -1, 102, 101};
    EXPECT_EQ(e.Debug_GetFuncStack(2), "f5←f4←");
    EXPECT_EQ(e.Debug_GetFuncStack(-1), "f5←f4←f2←f1←");
    main.machine.stackCalls = 0;
    EXPECT_EQ(e.Debug_GetFuncStack(2147483647), "f5←f4←f2←f1←");
    // A huge depth is limited to the real one of 5, so the machine is not asked for frames that do
    // not exist.
    EXPECT_LE(main.machine.stackCalls, 5);
}

// Before Init there is no machine, so the text goes to the program's error box; afterwards it goes
// to the machine's dialog. The percent signs check that the text is never used as a format string.
TEST_F(EngineTest, ReportErrorAppendsALineBreak) {
    CPLAX& e = Engine();
    e.ReportError("before Init");
    EXPECT_EQ(TakeShownMessages(), std::vector<std::string>{"before Init\n"});
    ASSERT_TRUE(Init());
    e.ReportError("%s %d");
    EXPECT_EQ(main.machine.dialogs, std::vector<std::string>{"%s %d\n"});
}

// The first result is final, success or failure. A repeated success registers no second finalizer,
// and a failure stays a failure even after the missing interface is supplied.
TEST_F(EngineTest, ASecondInitAnswersAsTheFirst) {
    ASSERT_TRUE(Init());
    EXPECT_TRUE(Init());
    EXPECT_EQ(main.callbacks.size(), 1u);
    TearDown();
    SetUp();
    main.missing.insert(IID_KeyState);
    EXPECT_FALSE(Init());
    main.missing.clear();
    EXPECT_FALSE(Init());
}

// A second Release must do nothing more, and the finalizer remains callable because it lives
// inside the engine.
TEST_F(EngineTest, FinalizerReleasesOnce) {
    ASSERT_TRUE(Init());
    IInterface* f = main.callbacks[0];
    EXPECT_EQ(f->Release(), 0);
    EXPECT_EQ(f->Release(), 0);
    EXPECT_EQ(f->AddRef(), 1);
}

}  // namespace
}  // namespace dravel
