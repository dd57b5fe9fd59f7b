// The plug-in object both tools share, over a small tool of its own on the
// headless back end: the reference count and the current object, the place
// read from and written to the tool's own settings key, an unusable kept
// size, the tool's menu, and the tool's step after the window exists.
#include "debugger/spritekit/tool_plugin.h"

#include <gtest/gtest.h>

#include <string>

#include "debugger/kit/utility.h"
#include "platform/controls/resources.h"
#include "platform/menu/menu.h"
#include "platform/window/headless.h"
#include "tests/support/temp_game.h"

namespace {

namespace hl = platform::win::headless;
namespace pw = platform::win;
namespace pm = platform::menu;
namespace sk = spritekit;

constexpr int kTestMenuId = 9301;
constexpr char kTestKey[] = "Software\\VelqSoft\\KitTestTool";

struct TestWindow final : sk::Window {
    TestWindow(void* instance, const std::string& title)
        : sk::Window(instance, title, sk::ClassInfo{0, 0, 0, pw::IDC_ARROW, kTestMenuId, 0}) {}
    ~TestWindow() override { destroyWindow(); }
    sk::LResult WndProc(sk::HWND w, uint32_t msg, sk::WParam wp, sk::LParam lp) override {
        if (msg == pw::WM_DESTROY) {
            sk::SettingsKey{kTestKey}.WritePlacement(w);
            sk::FreeMenuBar(w);
            return 0;
        }
        return pw::DefWindowProc(w, msg, wp, lp);
    }
    bool focusedWhenOpened = true;
    int opened = 0;
};

struct TestTool final : sk::ToolPlugin<TestTool, TestWindow> {
    explicit TestTool(void* instance)
        : ToolPlugin(instance, sk::ToolSpec{kTestKey, kTestMenuId, "ﾃｽﾄ(&T)", "ﾃｽﾄﾂｰﾙ", 320, 240, 40, 30}) {}
    static void AddResources() {
        if (!pw::HasResource(pw::ResourceType::Menu, kTestMenuId))
            pw::AddMenuTable(kTestMenuId, {{"ファイル", 0, 0, {{"終了", 1, 0, {}}}}});
    }
    void Opened(TestWindow& w) {
        ++w.opened;
        w.focusedWhenOpened = pw::GetFocus() == w.hwnd;
    }
};

// A tool that keeps the default step after its window exists.
struct PlainTool final : sk::ToolPlugin<PlainTool, TestWindow> {
    explicit PlainTool(void* instance) : ToolPlugin(instance, sk::ToolSpec{kTestKey, kTestMenuId, "P", "P"}) {}
    static void AddResources() { TestTool::AddResources(); }
};

pw::Rect PlaceOf(const sk::Window& w) {
    pw::WindowPlacement p;
    EXPECT_TRUE(pw::GetWindowPlacement(w.hwnd, &p));
    return p.normal;
}

class ToolPluginKit : public ::testing::Test {
protected:
    void SetUp() override { hl::Reset(); }
    void TearDown() override {
        TestTool::DestroyCurrent();
        PlainTool::DestroyCurrent();
        hl::Reset();
    }
    TempGameFolder game;
};

TEST_F(ToolPluginKit, TheCurrentObjectLivesUntilItsLastReferenceGoes) {
    EXPECT_EQ(TestTool::Current(), nullptr);
    EXPECT_EQ(TestTool::CurrentWithReference(), nullptr);
    ASSERT_TRUE(TestTool::CreateCurrent(nullptr));
    TestTool* p = TestTool::Current();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetMenuName(), "ﾃｽﾄ(&T)");
    EXPECT_TRUE(p->Init(nullptr));
    // The host's reference keeps the object past the factory's release.
    IPellamDebugPlugin* held = TestTool::CurrentWithReference();
    EXPECT_EQ(held, p);
    EXPECT_EQ(p->refCount.load(), 2);
    ASSERT_TRUE(p->Open());
    EXPECT_TRUE(p->mainWindow->hwnd);
    TestTool::DestroyCurrent();
    EXPECT_EQ(TestTool::Current(), nullptr);
    EXPECT_TRUE(p->mainWindow->hwnd);
    EXPECT_EQ(held->Release(), 0);
    // A second factory call releases the first object and makes another.
    ASSERT_TRUE(TestTool::CreateCurrent(nullptr));
    ASSERT_TRUE(TestTool::Current()->Open());
    TestWindow* firstWindow = TestTool::Current()->mainWindow.get();
    ASSERT_TRUE(firstWindow->hwnd);
    ASSERT_TRUE(TestTool::CreateCurrent(nullptr));
    EXPECT_NE(TestTool::Current(), nullptr);
    EXPECT_FALSE(TestTool::Current()->mainWindow);
    // Each tool has its own current object.
    EXPECT_EQ(PlainTool::Current(), nullptr);
}

TEST_F(ToolPluginKit, OpenPlacesTheWindowFromTheToolsKeyAndItsDefaults) {
    ASSERT_TRUE(TestTool::CreateCurrent(nullptr));
    TestTool& p = *TestTool::Current();
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(PlaceOf(*p.mainWindow), (pw::Rect{40, 30, 360, 270}));
    EXPECT_EQ(pw::GetWindowText(p.mainWindow->hwnd), "ﾃｽﾄﾂｰﾙ");
    pm::MenuHandle bar = pm::GetMenu(p.mainWindow->hwnd);
    ASSERT_TRUE(bar);
    std::string text;
    pm::GetMenuItemText(bar, 0, pm::MF_BYPOSITION, &text);
    EXPECT_EQ(text, "ファイル");
    // The tool's step runs once the window exists, before it takes the focus.
    EXPECT_EQ(p.mainWindow->opened, 1);
    EXPECT_FALSE(p.mainWindow->focusedWhenOpened);
    EXPECT_EQ(pw::GetFocus(), p.mainWindow->hwnd);

    // Open again: the old window saves its place as it goes, the new one opens there.
    pw::MoveWindow(p.mainWindow->hwnd, 70, 60, 300, 200, true);
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(PlaceOf(*p.mainWindow), (pw::Rect{70, 60, 370, 260}));
    dbgkit::CRegistryKey key;
    ASSERT_TRUE(key.Open(kTestKey));
    uint32_t v = 0;
    EXPECT_TRUE(key.ReadDword("WindowWidth", &v));
    EXPECT_EQ(v, 300u);

    // A kept size the window layer cannot have gives the default; the place stays.
    p.Close();
    EXPECT_FALSE(p.mainWindow);
    key.WriteDword("WindowWidth", 0);
    key.WriteDword("WindowHeight", 0x7FFFFFFF);
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(PlaceOf(*p.mainWindow), (pw::Rect{70, 60, 390, 300}));
}

TEST_F(ToolPluginKit, AToolWithoutAnOpenStepStillTakesTheFocus) {
    ASSERT_TRUE(PlainTool::CreateCurrent(nullptr));
    PlainTool& p = *PlainTool::Current();
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(p.mainWindow->opened, 0);
    EXPECT_EQ(pw::GetFocus(), p.mainWindow->hwnd);
    // The kit's defaults: 600 x 400 at (100, 100).
    EXPECT_EQ(PlaceOf(*p.mainWindow), (pw::Rect{100, 100, 700, 500}));
}

}  // namespace
