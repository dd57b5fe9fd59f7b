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

// A window object that notes the handlers it was reached through. The two recording handlers
// answer 8 and 5, values no other expectation here uses, so a test can tell a routed message from
// a default answer of 0.
struct Probe : dpanalysis::CWindow {
    std::vector<std::string> heard;
    dbgkit::LResult OnPrivateMessage(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override {
        // The comma expression records the call first and then yields 8 as the message's result.
        return heard.push_back("7fff"), 8;
    }
    dbgkit::LResult OnGetMinMaxInfo(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override {
        return heard.push_back("minmax"), 5;
    }
    // Answers 0 and records nothing, so destroying a probe leaves heard as it was.
    dbgkit::LResult OnDestroy(dbgkit::HWND, dbgkit::WParam, dbgkit::LParam) override { return 0; }
};

// The headless back end keeps its windows and classes outside the fixture, so it is reset both
// before and after a test, and no test depends on which one ran earlier.
class SourceDebuggerTest : public ::testing::Test {
protected:
    void SetUp() override { hl::Reset(); }
    void TearDown() override { hl::Reset(); }
    TempGameFolder game;
};

// Checks the window procedure in two stages: called directly on a foreign window, where binding
// can be watched step by step, and then through Create and SendMessage, as real windows use it.
TEST_F(SourceDebuggerTest, WindowBaseRoutingTable) {
    // A window of another class: before WM_NCCREATE binds an object, the
    // base's procedure answers as the system does.
    pw::WindowClass plain;
    plain.name = "RoutingPlain";
    // The class runs the default procedure, so creating the window does not pass through
    // CWindow::WindowProc and leaves it without an object. The calls below hand messages to that
    // procedure themselves.
    plain.proc = &pw::DefWindowProc;
    ASSERT_TRUE(pw::RegisterClass(plain));
    pw::WindowHandle w = pw::CreateWindowEx(0, "RoutingPlain", "", pw::WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, 0,
                                            nullptr);
    ASSERT_NE(w, nullptr);
    Probe p;
    EXPECT_EQ(dbgkit::CWindow::WindowProc(w, pw::WM_GETMINMAXINFO, 0, 0), pw::DefWindowProc(w, pw::WM_GETMINMAXINFO, 0, 0));
    EXPECT_EQ(dbgkit::CWindow::WindowProc(w, 0x7FFF, 0, 0), 0);
    // p exists but is not tied to the window yet, so neither message may have reached it.
    EXPECT_TRUE(p.heard.empty());
    pw::CreateStruct cs;
    // WM_NCCREATE carries the object in the create parameters. From that message on, the same two
    // calls that got default answers above give 8 and 5.
    cs.createParams = &p;
    dbgkit::CWindow::WindowProc(w, pw::WM_NCCREATE, 0, reinterpret_cast<pw::LParam>(&cs));
    EXPECT_EQ(dbgkit::CWindow::WindowProc(w, 0x7FFF, 0, 0), 8);
    EXPECT_EQ(dbgkit::CWindow::WindowProc(w, pw::WM_GETMINMAXINFO, 0, 0), 5);
    EXPECT_EQ(p.heard, (std::vector<std::string>{"7fff", "minmax"}));
    // Clears the window's user data before it is destroyed, so it no longer refers to p, a local
    // of this test.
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
    // One entry only, although a was sent the same message earlier: both windows share a class,
    // yet each message goes to the object of its own window.
    EXPECT_EQ(b.heard, std::vector<std::string>{"7fff"});
    pw::DestroyWindow(a.Handle());
    pw::DestroyWindow(b.Handle());
}

// Covers the value dumps without any window: they read the machine's pages through the interface
// pointers set on app, so the fake machine is all they need.
TEST_F(SourceDebuggerTest, StructDumpStopsAtThePagesEnd) {
    dpanalysis::testing::FakeVM vm;
    // Members are given as type code and name. In the dump below code 10 appears as "int" and code
    // 12 as "string".
    vm.structs[2] = {{10, "a"}, {12, "title"}, {10, "beyond"}};
    vm.pageStruct[5] = 2;
    // The second word, 7, is the value of the string member: it is the number of the page that
    // holds the text, filled in below.
    vm.PutPage(5, {3, 7});  // two words for three members
    vm.pages[7].Alloc(3);
    // Three bytes, so the terminating NUL is copied along with "hi".
    std::memcpy(vm.pages[7].GetBuffer(), "hi", 3);
    dpanalysis::CApp app(nullptr);
    app.pages = &vm;
    app.vdbFile = &vm;
    // The colons line up after the longest declaration: "string title" has 12 characters, so "int
    // a" is padded to 12 as well. The third member has no word in the page and shows "?" instead
    // of a value read past the end.
    EXPECT_EQ(app.source.StructDump(5), "{\nint a        : 3\nstring title : \"hi\"\nint beyond   : ?\n}");
    EXPECT_EQ(app.source.StructDump(9), "{\n}") << "a missing page";
    // Without the debug file the struct's members cannot be looked up, and the dump is the same
    // empty pair of braces as for a missing page.
    app.vdbFile = nullptr;
    EXPECT_EQ(app.source.StructDump(5), "{\n}");

    // An int array of 25: lines of ten, left-aligned to the widest element.
    std::vector<int32_t> words(25, 1);
    // The only three-digit element. It widens every cell to three characters plus a blank.
    words[3] = 100;
    vm.PutPage(6, words);
    const std::string dump = app.source.ArrayDump(6, 14);
    // 25 elements make lines of 10, 10 and 5: one line end after the opening brace, two between
    // the lines and one before the closing brace, four in all.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 4);
    // The 2 covers the brace and its line end, the 16 covers four cells of four characters.
    EXPECT_EQ(dump.substr(0, 2 + 16), "{\n1   1   1   100 ");
    // The page still holds 25 words, but with this type code no element is listed and only an
    // empty line stands between the braces.
    EXPECT_EQ(app.source.ArrayDump(6, 27), "{\n\n}");
}

TEST_F(SourceDebuggerTest, FileListHeadersMarksAndSelectScrollsToTheRow) {
    dpanalysis::CApp app(nullptr);
    dpanalysis::DebugInfo info;
    const char* names[] = {"top.vdbs", "a\\one.vdbs", "a\\two.vdbs", "b\\three.vdbs", "a\\four.vdbs"};
    for (int i = 0; i < 40; ++i) {
        // From the sixth file on, odd indices go to "c\" and even ones to "d\", so neighbours
        // never share a folder.
        info.sources.push_back({i < 5 ? names[i] : std::string(i % 2 ? "c\\" : "d\\") + "more" + std::to_string(i) + ".vdbs", "x\r\n"});
        // One line table goes in for each source, keeping both lists the same length.
        info.lineTables.push_back({});
    }
    ASSERT_TRUE(app.model.SetDebugInfo(std::move(info)));
    Probe parentObject;
    parentObject.className = "FileListParent";
    parentObject.title = "p";
    parentObject.style = pw::WS_OVERLAPPEDWINDOW;
    ASSERT_TRUE(parentObject.Create(nullptr));
    ASSERT_TRUE(app.fileList.Create(parentObject.Handle(), nullptr));
    // At 170 pixels high the window cannot show the whole list, so selecting a late file has to
    // scroll.
    pw::MoveWindow(app.fileList.Handle(), 0, 0, 200, 170, true);
    auto& e = app.fileList.entries;
    // Guards the fixed indices below. The first five files take eight rows: top, header a, one,
    // two, header b, three, header a, four.
    ASSERT_GE(e.size(), 8u);
    EXPECT_EQ(e[0].text, "top.vdbs") << "a first top-level file has no header";
    EXPECT_EQ(e[1].kind, 1);
    EXPECT_EQ(e[1].text, "a\\");
    EXPECT_EQ(e[4].text, "b\\");
    EXPECT_EQ(e[6].text, "a\\") << "a folder that comes again gets a second header";
    // Selecting a file far down scrolls to its row, not to its file index.
    const int row = app.fileList.RowOf(39);
    // File 5 sits in row 9 below its header, and each later file adds two rows, so file 39 is in
    // row 9 + 2 * 34 = 77. Scrolling by file index would stop far above it.
    ASSERT_GT(row, 39 + 20) << "every file after the fifth has a header";
    app.fileList.SelectFile(39);
    EXPECT_EQ(app.model.files.displayed, 39);
    const int pos = pw::GetScrollPos(app.fileList.Handle(), pw::SB_VERT);
    const int visible = app.fileList.ClientHeight() / app.fileList.LineHeight();
    // The row must lie in the half-open range of wholly visible rows that starts at the scroll
    // position.
    EXPECT_TRUE(pos <= row && row < pos + visible) << pos << " " << row;
    pw::DestroyWindow(parentObject.Handle());
}

// Follows both workspace trees through their life: filling, order, activation by key, destruction
// of one tree and the final Clear.
TEST_F(SourceDebuggerTest, TreesGroupSortActivateAndSurviveTheirDestruction) {
    dpanalysis::CApp app(nullptr);
    dpanalysis::DebugInfo info;
    auto fn = [](const char* name, const char* path, uint32_t line, std::vector<dpanalysis::VariableInfo> vars = {}) {
        dpanalysis::FunctionInfo f;
        f.name = name;
        f.sourcePath = path;
        f.line = line;
        f.variables = std::move(vars);
        return f;
    };
    info.functions = {fn("zeta", "src\\ui\\menu.vdbs", 3, {{10, 0, "", "x"}, {17, 2, "Point", "ps"}}),
                      fn("alpha", "src\\ui\\menu.vdbs", 5), fn("Menu@Open", "src\\ui\\menu.vdbs", 7),
                      fn("top", "src\\main.vdbs", 2)};
    dpanalysis::ClassInfo c;
    c.name = "Menu";
    c.sourcePath = "src\\ui\\menu.vdbs";
    c.line = 1;
    // Given in the order method, destructor, constructor, so the order expected in the tree can
    // only come from sorting. The suffix "@0" marks the constructor and "@1" the destructor.
    c.methods = {fn("Menu@Open", "src\\ui\\menu.vdbs", 7), fn("Menu@1", "src\\ui\\menu.vdbs", 9),
                 fn("Menu@0", "src\\ui\\menu.vdbs", 8)};
    info.classes = {c};
    // The source names lack the "src\" that the functions' paths begin with. Activation has to
    // strip that first component to find the file.
    info.sources = {{"main.vdbs", "a\r\nb\r\nc\r\n"}, {"ui\\menu.vdbs", std::string(200, 'x') + "\r\n"}};
    info.lineTables = {{}, {}};
    // Passed without a move, because info is still read below.
    ASSERT_TRUE(app.model.SetDebugInfo(info));
    EXPECT_EQ(dpanalysis::FormatSignature(info.functions[0]), "zeta(int x, array@Point@2 ps)");
    EXPECT_EQ(dpanalysis::FormatSignature(c.methods[1]), "~Menu()");
    EXPECT_EQ(dpanalysis::FormatSignature(c.methods[2]), "Menu()");
    auto hashed = info.functions[1];
    hashed.hashFlag = 1;
    // With the hash flag set the name gets a "#" and no parameter list, not even empty
    // parentheses.
    EXPECT_EQ(dpanalysis::FormatSignature(hashed), "#alpha");

    Probe parentObject;
    parentObject.className = "TreeParent";
    parentObject.title = "p";
    ASSERT_TRUE(parentObject.Create(nullptr));
    ASSERT_TRUE(app.functionTree.Create(parentObject.Handle(), nullptr, 40058));
    ASSERT_TRUE(app.methodTree.Create(parentObject.Handle(), nullptr, 40059));
    // rfind with position 0 tests for a prefix, so the class name may carry a suffix.
    EXPECT_EQ(pw::GetClassName(app.methodTree.Handle()).rfind("DPAnalysis_TreeViewWnd", 0), 0u);
    ASSERT_TRUE(app.workspace.Build(app.functionTree.control, app.methodTree.control, info.functions, info.classes));
    const pw::WindowHandle ft = app.functionTree.Tree(), mt = app.methodTree.Tree();
    auto next = [](pw::WindowHandle t, uint32_t how, pw::TreeItem at) {
        return reinterpret_cast<pw::TreeItem>(pw::SendMessage(t, pw::TVM_GETNEXTITEM, how, reinterpret_cast<pw::LParam>(at)));
    };
    // Folders and classes have records too, not just functions. An item without one reads as "?".
    auto name = [&](pw::TreeItem i) { return app.workspace.ItemOf(i) ? app.workspace.ItemOf(i)->name : "?"; };
    // Functions: the folder "ui" first (folders before functions), "top" at the top level; a method is left out.
    EXPECT_EQ(pw::SendMessage(ft, pw::TVM_GETCOUNT, 0, 0), 4);
    pw::TreeItem first = next(ft, pw::TVGN_ROOT, nullptr);
    EXPECT_EQ(name(first), "ui");
    EXPECT_EQ(name(next(ft, pw::TVGN_NEXT, first)), "top");
    pw::TreeItem inUi = next(ft, pw::TVGN_CHILD, first);
    EXPECT_EQ(name(inUi), "alpha") << "sorted by name";
    EXPECT_EQ(name(next(ft, pw::TVGN_NEXT, inUi)), "zeta");
    // Methods: constructor, destructor, then methods below the class.
    pw::TreeItem cls = next(mt, pw::TVGN_CHILD, next(mt, pw::TVGN_ROOT, nullptr));
    EXPECT_EQ(name(cls), "Menu");
    pw::TreeItem m0 = next(mt, pw::TVGN_CHILD, cls);
    EXPECT_EQ(name(m0), "Menu()");
    EXPECT_EQ(name(next(mt, pw::TVGN_NEXT, m0)), "~Menu()");
    EXPECT_EQ(name(next(mt, pw::TVGN_NEXT, next(mt, pw::TVGN_NEXT, m0))), "Open()");

    // Enter on a selected function shows its line, in the file named by the path without its root.
    pw::SendMessage(ft, pw::TVM_SELECTITEM, pw::TVGN_CARET, reinterpret_cast<pw::LParam>(next(ft, pw::TVGN_NEXT, inUi)));
    pw::SendMessage(ft, pw::WM_SETFOCUS, 0, 0);
    pw::SendMessage(ft, pw::WM_KEYDOWN, pw::VK_RETURN, 0);
    pw::SendMessage(ft, pw::WM_KEYUP, pw::VK_RETURN, 0);
    EXPECT_EQ(app.model.files.displayed, 1);
    EXPECT_EQ(app.source.stackLine, 2);

    // Destroying one tree drops only its own nodes, and a second destroy notice does nothing.
    const size_t records = app.workspace.items.size();
    // Destroys the holder window, and the tree control inside goes with it. mt is a stale handle
    // from here on and serves only as a key in the second notice.
    pw::DestroyWindow(app.methodTree.Handle());
    EXPECT_TRUE(app.workspace.methodRoot.children.empty());
    EXPECT_FALSE(app.workspace.functionRoot.children.empty()) << "the other tree keeps its nodes";
    EXPECT_EQ(app.workspace.items.size(), records) << "records stay until Clear";
    EXPECT_TRUE(app.workspace.OnTreeDestroy(mt, 0, 0));
    EXPECT_EQ(pw::SendMessage(ft, pw::TVM_GETCOUNT, 0, 0), 4);
    app.workspace.Clear();
    EXPECT_EQ(pw::SendMessage(ft, pw::TVM_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(app.workspace.items.empty());
    pw::DestroyWindow(parentObject.Handle());
    // Both holder windows are gone by now, so their stored handles are cleared before app itself
    // is destroyed.
    app.functionTree.window = app.methodTree.window = nullptr;
}

// The title names where the machine stands; a hidden file keeps the source
// window on the last shown file with no line marked; outside every file only
// the title changes.
TEST_F(SourceDebuggerTest, ExecutionPositionInTheTitleAndHiddenFiles) {
    // Declared before app, which keeps pointers to it, so it is destroyed after app.
    dpanalysis::testing::FakeVM vm;
    dpanalysis::CApp app(nullptr);
    dpanalysis::DebugInfo info;
    info.sources = {{"a.vdbs", "one\r\ntwo\r\n"}, {"b.vdbs", "three\r\nfour\r\n"}};
    info.lineTables = {{{0x10, 0x20, dpanalysis::kNoCode}, 0x10, dpanalysis::kNoCode},
                       {{0x40, 0x50, dpanalysis::kNoCode}, 0x40, dpanalysis::kNoCode}};
    info.occurrences = {{}, {}};
    ASSERT_TRUE(app.model.SetDebugInfo(info));
    app.debug = &vm;
    app.model.Attach(&vm, &vm, &vm);
    // The texts are cut from the loaded debug information, so this has to follow SetDebugInfo. It
    // comes before Create so that the source window has its lines from the start.
    app.MakeTexts();
    app.PrepareCreate();
    ASSERT_TRUE(app.Create(nullptr));
    vm.ip = 0x10;
    app.ShowExecutionPosition(app.Handle(), true);
    EXPECT_EQ(pw::GetWindowText(app.Handle()), "ﾃﾞﾊﾞｯｶﾞ - VelqRun [IP = 0x00000010, File = \"a.vdbs\"(0), Line = 1]");
    EXPECT_EQ(app.execution, (dpanalysis::SourceLine{0, 0}));
    // File b hidden: the title names it, the view stays on a with no line.
    app.model.files.chosenLast = 1;
    // The toggle acts on the file chosen last, hence the assignment before it. The second call
    // further down shows the same file again.
    app.model.files.ToggleCurrentFileShown();
    vm.ip = 0x40;
    app.ShowExecutionPosition(app.Handle(), true);
    EXPECT_EQ(pw::GetWindowText(app.Handle()), "ﾃﾞﾊﾞｯｶﾞ - VelqRun [IP = 0x00000040, File = \"b.vdbs\"(1), Line = 1]");
    EXPECT_EQ(app.model.files.displayed, 0);
    // Line -1 means that no line is marked. The file stays 0, the last one shown.
    EXPECT_EQ(app.execution, (dpanalysis::SourceLine{0, -1}));
    // Shown again, the source window follows to b.
    app.model.files.ToggleCurrentFileShown();
    app.ShowExecutionPosition(app.Handle(), true);
    EXPECT_EQ(app.model.files.displayed, 1);
    EXPECT_EQ(app.execution, (dpanalysis::SourceLine{1, 0}));
    // No file has the offset: only the title changes.
    vm.ip = 0x1000;
    app.ShowExecutionPosition(app.Handle(), true);
    EXPECT_EQ(pw::GetWindowText(app.Handle()), "ﾃﾞﾊﾞｯｶﾞ - VelqRun [IP = 0x00001000, File = \"NULL\"(-1), Line = 0]");
    EXPECT_EQ(app.execution, (dpanalysis::SourceLine{1, 0}));
    app.Close();
    EXPECT_FALSE(pw::IsWindow(app.Handle()));
}

}  // namespace
