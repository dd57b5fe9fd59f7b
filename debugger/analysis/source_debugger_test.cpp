// The source debugger's window pieces on the headless back end, over the
// table-driven machine stand-in: the window base's routing, the value dumps,
// the file list and the trees.
#include <gtest/gtest.h>

#include <cstring>

#include "debugger/analysis/fake_vm_test_support.h"
#include "debugger/analysis/source_debugger.h"
#include "platform/controls/controls.h"
#include "platform/window/headless.h"
#include "tests/support/temp_game.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;

namespace {

struct Probe : dpanalysis::CWindow {
    std::vector<std::string> heard;
    dbgkit::LResult OnPrivateMessage(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override {
        return heard.push_back("7fff"), 8;
    }
    dbgkit::LResult OnGetMinMaxInfo(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override {
        return heard.push_back("minmax"), 5;
    }
    dbgkit::LResult OnDestroy(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override { return 0; }
};

class SourceDebuggerTest : public ::testing::Test {
protected:
    void SetUp() override { hl::Reset(); }
    void TearDown() override { hl::Reset(); }
    TempGameFolder game;
};

TEST_F(SourceDebuggerTest, WindowBaseRoutingTable) {
    // A window of another class: before WM_NCCREATE binds an object, the
    // base's procedure answers as the system does.
    pw::WindowClass plain;
    plain.name = "RoutingPlain";
    plain.proc = &pw::DefWindowProc;
    ASSERT_TRUE(pw::RegisterClass(plain));
    pw::WindowHandle w = pw::CreateWindowEx(0, "RoutingPlain", "", pw::WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, 0,
                                            nullptr);
    ASSERT_NE(w, nullptr);
    Probe p;
    EXPECT_EQ(dbgkit::CWindow::WindowProc(w, pw::WM_GETMINMAXINFO, 0, 0), pw::DefWindowProc(w, pw::WM_GETMINMAXINFO, 0, 0));
    EXPECT_EQ(dbgkit::CWindow::WindowProc(w, 0x7FFF, 0, 0), 0);
    EXPECT_TRUE(p.heard.empty());
    pw::CreateStruct cs;
    cs.createParams = &p;
    dbgkit::CWindow::WindowProc(w, pw::WM_NCCREATE, 0, reinterpret_cast<pw::LParam>(&cs));
    EXPECT_EQ(dbgkit::CWindow::WindowProc(w, 0x7FFF, 0, 0), 8);
    EXPECT_EQ(dbgkit::CWindow::WindowProc(w, pw::WM_GETMINMAXINFO, 0, 0), 5);
    EXPECT_EQ(p.heard, (std::vector<std::string>{"7fff", "minmax"}));
    pw::SetUserData(w, nullptr);
    pw::DestroyWindow(w);

    // Through Create: WM_SIZE and WM_COMMAND answer 0; a second registration
    // of the same name fails and the class there serves the next object.
    Probe a, b;
    a.className = b.className = "RoutingProbe";
    a.title = b.title = "probe";
    ASSERT_TRUE(a.Create(nullptr));
    EXPECT_EQ(pw::SendMessage(a.Handle(), pw::WM_SIZE, 0, pw::MakeLParam(10, 10)), 0);
    EXPECT_EQ(pw::SendMessage(a.Handle(), pw::WM_COMMAND, 40049, 0), 0);
    EXPECT_EQ(pw::SendMessage(a.Handle(), 0x7FFF, 0, 0), 8);
    pw::WindowClass again;
    again.name = "RoutingProbe";
    again.proc = &dbgkit::CWindow::WindowProc;
    EXPECT_FALSE(pw::RegisterClass(again));
    ASSERT_TRUE(b.Create(nullptr));
    EXPECT_EQ(pw::SendMessage(b.Handle(), 0x7FFF, 0, 0), 8);
    EXPECT_EQ(b.heard, std::vector<std::string>{"7fff"});
    pw::DestroyWindow(a.Handle());
    pw::DestroyWindow(b.Handle());
}

TEST_F(SourceDebuggerTest, StructDumpStopsAtThePagesEnd) {
    dpanalysis::testing::FakeVM vm;
    vm.structs[2] = {{10, "a"}, {12, "title"}, {10, "beyond"}};
    vm.pageStruct[5] = 2;
    vm.PutPage(5, {3, 7});  // two words for three members
    vm.pages[7].Alloc(3);
    std::memcpy(vm.pages[7].GetBuffer(), "hi", 3);
    dpanalysis::CApp app(nullptr);
    app.pages = &vm;
    app.vdbFile = &vm;
    EXPECT_EQ(app.source.StructDump(5), "{\nint a        : 3\nstring title : \"hi\"\nint beyond   : ?\n}");
    EXPECT_EQ(app.source.StructDump(9), "{\n}") << "a missing page";
    app.vdbFile = nullptr;
    EXPECT_EQ(app.source.StructDump(5), "{\n}");

    // An int array of 25: lines of ten, left-aligned to the widest element.
    std::vector<int32_t> words(25, 1);
    words[3] = 100;
    vm.PutPage(6, words);
    const std::string dump = app.source.ArrayDump(6, 14);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 4);
    EXPECT_EQ(dump.substr(0, 2 + 16), "{\n1   1   1   100 ");
    EXPECT_EQ(app.source.ArrayDump(6, 27), "{\n\n}");
}

TEST_F(SourceDebuggerTest, FileListHeadersMarksAndSelectScrollsToTheRow) {
    dpanalysis::CApp app(nullptr);
    dpanalysis::DebugInfo info;
    const char* names[] = {"top.vdbs", "a\\one.vdbs", "a\\two.vdbs", "b\\three.vdbs", "a\\four.vdbs"};
    for (int i = 0; i < 40; ++i) {
        info.sources.push_back({i < 5 ? names[i] : std::string(i % 2 ? "c\\" : "d\\") + "more" + std::to_string(i) + ".vdbs", "x\r\n"});
        info.lineTables.push_back({});
    }
    ASSERT_TRUE(app.model.SetDebugInfo(std::move(info)));
    Probe parentObject;
    parentObject.className = "FileListParent";
    parentObject.title = "p";
    parentObject.style = pw::WS_OVERLAPPEDWINDOW;
    ASSERT_TRUE(parentObject.Create(nullptr));
    ASSERT_TRUE(app.fileList.Create(parentObject.Handle(), nullptr));
    pw::MoveWindow(app.fileList.Handle(), 0, 0, 200, 170, true);
    auto& e = app.fileList.entries;
    ASSERT_GE(e.size(), 8u);
    EXPECT_EQ(e[0].text, "top.vdbs") << "a first top-level file has no header";
    EXPECT_EQ(e[1].kind, 1);
    EXPECT_EQ(e[1].text, "a\\");
    EXPECT_EQ(e[4].text, "b\\");
    EXPECT_EQ(e[6].text, "a\\") << "a folder that comes again gets a second header";
    // Selecting a file far down scrolls to its row, not to its file index.
    const int row = app.fileList.RowOf(39);
    ASSERT_GT(row, 39 + 20) << "every file after the fifth has a header";
    app.fileList.SelectFile(39);
    EXPECT_EQ(app.model.files.displayed, 39);
    const int pos = pw::GetScrollPos(app.fileList.Handle(), pw::SB_VERT);
    const int visible = app.fileList.ClientHeight() / app.fileList.LineHeight();
    EXPECT_TRUE(pos <= row && row < pos + visible) << pos << " " << row;
    pw::DestroyWindow(parentObject.Handle());
}

TEST_F(SourceDebuggerTest, TreesBuildAndClearTwice) {
    dpanalysis::CApp app(nullptr);
    dpanalysis::DebugInfo info;
    dpanalysis::FunctionInfo f;
    f.name = "Menu@Open";
    f.variables = {{10, 0, "", "x"}, {13, 0, "Point", "p"}};
    EXPECT_EQ(dpanalysis::FormatSignature(f), "Menu::Open(int x, Point p)");
    info.functions = {f};
    dpanalysis::ClassInfo c;
    c.name = "Menu";
    c.methods = {f, f};
    info.classes = {c};
    Probe parentObject;
    parentObject.className = "TreeParent";
    parentObject.title = "p";
    ASSERT_TRUE(parentObject.Create(nullptr));
    ASSERT_TRUE(app.functionTree.Create(parentObject.Handle(), 1, nullptr));
    ASSERT_TRUE(app.methodTree.Create(parentObject.Handle(), 2, nullptr));
    ASSERT_TRUE(app.workspace.Build(info, app.functionTree, app.methodTree));
    EXPECT_EQ(pw::SendMessage(app.functionTree.Handle(), pw::TVM_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(pw::SendMessage(app.methodTree.Handle(), pw::TVM_GETCOUNT, 0, 0), 3);
    app.workspace.Clear(app.functionTree, app.methodTree);
    EXPECT_EQ(pw::SendMessage(app.methodTree.Handle(), pw::TVM_GETCOUNT, 0, 0), 0);
    pw::DestroyWindow(parentObject.Handle());
    // After the trees went with their parent a second clear touches nothing.
    app.workspace.Clear(app.functionTree, app.methodTree);
    app.functionTree.window = app.methodTree.window = nullptr;
}

}  // namespace
