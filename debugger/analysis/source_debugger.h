#pragma once
// The source debugger's windows over its model: the plug-in object with its
// main frame (menu 121, toolbar, two-part status bar, splitters, tab strip),
// the source window with its line colours, occurrence underlines and value
// tips, the breakpoint, file and function-stack lists and the two workspace
// trees. Main thread only: the machine calls the trace callback and pumps
// these windows from inside its run loop, also while it stands paused.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debugger/analysis/analysis_model.h"
#include "debugger/kit/flavours.h"
#include "include/ivmlibrary.h"
#include "include/shell_services.h"
#include "platform/controls/controls.h"

namespace dpanalysis {

// Menu 121's commands and the context menus' (all arrive at the frame).
enum : uint32_t {
    kCmdClose = 40003, kCmdToggleShown = 40034, kCmdExport = 40035, kCmdPause = 40036, kCmdResume = 40037,
    kCmdStep = 40038, kCmdLineStep = 40039, kCmdLineStepSys = 40041, kCmdRunToEnd = 40043, kCmdNextLine = 40045,
    kCmdNextLineSys = 40047, kCmdToggleBreakpoint = 40049, kCmdDeleteAllBreakpoints = 40051,
    kCmdBreakpointAndRun = 40052, kCmdFontLarge = 40054, kCmdFontMedium = 40056, kCmdFontSmall = 40057,
    kCmdBreakpointEnable = 40060, kCmdBreakpointDelete = 40061,
};
inline constexpr int kFrameMenu = 121;
inline constexpr int kFrameIcon = 114;
inline constexpr int kToolbarStrip = 126;
inline constexpr uintptr_t kStatusBarId = 40093, kToolbarId = 126, kFunctionTreeId = 40058, kMethodTreeId = 40059;
inline constexpr char kSettingsKey[] = "Software\\Velqsoft\\OrvaneIDE\\DPAnalysis";
inline constexpr char kFrameTitle[] = "ﾃﾞﾊﾞｯｶﾞ - VelqRun";
inline constexpr char kFrameClass[] = "OrvaneDPAnalysisClass";
inline constexpr char kBoxCaption[] = "DPAnalysis.zde";
// The ten commands whose state follows paused / running (pause first).
inline constexpr uint32_t kStateCommands[] = {kCmdPause,      kCmdResume,      kCmdStep,        kCmdLineStep,
                                              kCmdLineStepSys, kCmdRunToEnd,   kCmdNextLine,    kCmdNextLineSys,
                                              kCmdToggleBreakpoint, kCmdDeleteAllBreakpoints};

// The type names by code; with a struct name, struct types show it in place of "struct".
std::string TypeName(uint32_t code, const std::string& structName = "");
// "name(int a, float b)" style: a function's shown name with its parameters' types and names.
std::string FormatSignature(const FunctionInfo& f);

// [start, end) comment ranges over a text block whose line ends are already
// NUL bytes, in text order (so sorted and disjoint).
using CommentRange = std::pair<const char*, const char*>;
std::vector<CommentRange> BuildCommentRanges(const char* begin, const char* end);
// Bisection over the sorted ranges, and the plain pass it is tested against.
bool InCommentRanges(const std::vector<CommentRange>& ranges, const char* p);
bool InCommentRangesLinear(const std::vector<CommentRange>& ranges, const char* p);

// Splits a tip text at "\n"; a line longer than the line buffer is cut.
std::vector<std::string> SplitBalloonLines(const std::string& text);
inline constexpr size_t kBalloonLineBuffer = 4096;

class CApp;

// The value tool-tip: a small child window of the source window.
class BalloonHelp {
public:
    ~BalloonHelp();
    bool Show(HWND owner, const std::string& text);
    void Update(const std::string& text);
    void Destroy();
    HWND window = nullptr;
    HWND owner = nullptr;
    int colourIndex = 0;
    std::string text;
    std::vector<std::string> lines;
    static constexpr int kBelow = 20, kLineHeight = 12, kMargin = 2;
    static constexpr dbgkit::pw::ColorRef kBrushes[5] = {0xE0FFFF, 0xFFE0FF, 0xE0E0FF, 0xFFFFE0, 0xE0FFE0};

private:
    void Place();
    static LResult Proc(HWND w, uint32_t msg, WParam wp, LParam lp);
    dbgkit::pw::GdiObject font_ = nullptr;
    dbgkit::pw::GdiObject brushes_[5] = {};
};


// The source window.
class CSourceWnd final : public CTextChildWnd {
public:
    explicit CSourceWnd(CApp& app) : app_(app) {}
    bool Create(HWND parent, void* inst);
    void PrepareCreate() override;
    int GetLineCount() override;
    int GetMaxColumns() override;
    int DrawLine(dbgkit::pw::Dc dc, int line, int x, int y) override;
    void FillLineBackground(int line, dbgkit::pw::Dc dc, const dbgkit::pw::Rect& r) override;
    void DrawOverlay(dbgkit::pw::Dc dc) override;
    bool IsKeyword(const std::string& token) override;
    bool IsInComment(const char* character) override;
    // line counted from 1.
    void ShowSourceLine(int file, int line);
    void EnsureLineVisible(int line);
    // The tip text of an occurrence, read live from the machine.
    std::string TipText(const SymbolOccurrence& o);
    std::string StructDump(int page);
    std::string ArrayDump(int page, uint32_t code);
    // The background a line of the displayed file has (white when plain).
    dbgkit::pw::ColorRef LineBackground(int line) const;
    const BalloonHelp& Balloon() const { return balloon_; }

    LResult OnCreate(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;
    LResult OnLButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnRButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnMouseMove(HWND w, WParam wp, LParam lp) override;

    int clickedColumn = -1, clickedLine = -1;
    int stackFile = -1, stackLine = -1;
    static constexpr dbgkit::pw::ColorRef kExecBack = dbgkit::pw::Rgb(128, 128, 255);
    static constexpr dbgkit::pw::ColorRef kBreakBack = dbgkit::pw::Rgb(128, 0, 0);
    static constexpr dbgkit::pw::ColorRef kStackBack = dbgkit::pw::Rgb(192, 192, 255);

private:
    const CTextMemory* Text() const;
    const std::vector<SymbolOccurrence>* Occurrences() const;
    // The look of a line: 0 plain, 1 execution, 2 function stack, 3 breakpoint.
    int LookOf(int line) const;
    bool ReadLocal(const SymbolOccurrence& o, int index, bool member, int32_t* out);
    bool ReadWord(int page, int index, int32_t* out);
    std::string PageText(int page, bool* ok);
    void SetClicked(LParam lp);

    CApp& app_;
    BalloonHelp balloon_;
    dbgkit::pw::GdiObject underline_ = nullptr;
    std::vector<std::vector<CommentRange>> comments_;
    CPopupMenu popup_;
};

// The breakpoint list: one row per breakpoint, "○"/"×" for enabled.
class CBPWnd final : public CTextChildWnd {
public:
    explicit CBPWnd(CApp& app) : app_(app) {}
    void PrepareCreate() override;
    int GetLineCount() override;
    int GetMaxColumns() override;
    int DrawLine(dbgkit::pw::Dc dc, int line, int x, int y) override;
    void FillLineBackground(int line, dbgkit::pw::Dc dc, const dbgkit::pw::Rect& r) override;
    void ToggleSelectedEnabled();
    void DeleteSelected();
    void DeleteAll();
    void Changed();
    LResult OnLButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnLButtonDblClk(HWND w, WParam wp, LParam lp) override;
    LResult OnRButtonUp(HWND w, WParam wp, LParam lp) override;
    int selected = -1;

private:
    int RowAt(LParam lp);
    CApp& app_;
    CPopupMenu popup_;
};

// The source-file list, grouped under folder headers.
struct FileListEntry {
    int kind = 0;  // 0 file, 1 folder header
    std::string text;
    int file = -1;
};
class CFileNameWnd final : public CTextChildWnd {
public:
    explicit CFileNameWnd(CApp& app) : app_(app) {}
    bool Create(HWND parent, void* inst);
    void PrepareCreate() override;
    int GetLineCount() override { return int(entries.size()); }
    int GetMaxColumns() override { return widest; }
    int DrawLine(dbgkit::pw::Dc dc, int line, int x, int y) override;
    void FillLineBackground(int line, dbgkit::pw::Dc dc, const dbgkit::pw::Rect& r) override;
    void SelectFile(int file);
    // The row of a file's entry, -1 for none.
    int RowOf(int file) const;
    LResult OnLButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnRButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;
    std::vector<FileListEntry> entries;
    int widest = 0;
    int menuFile = -1;

private:
    void BuildEntries();
    CApp& app_;
    CPopupMenu popup_;
};

// The function stack: the call-stack model's names, the executing one last.
class CFuncStackWnd final : public CTextChildWnd {
public:
    explicit CFuncStackWnd(CApp& app) : app_(app) {}
    void PrepareCreate() override;
    int GetLineCount() override { return int(rows.size()); }
    int DrawLine(dbgkit::pw::Dc dc, int line, int x, int y) override;
    void Refill();
    LResult OnLButtonUp(HWND w, WParam wp, LParam lp) override;
    std::vector<std::string> rows;
    std::vector<std::string> raw;

private:
    CApp& app_;
};

// The workspace trees: a holder window with a subclassed tree control, the
// callback through which it reports, and the workspace that fills both trees
// (functions; classes with their constructors, destructor and methods), each
// grouped under the folders of its source file.
class CTreeViewCallback {
public:
    virtual bool OnCommand(HWND tree, WParam wp, LParam lp) = 0;
    virtual bool OnItemActivate(HWND tree, WParam wp, LParam lp) = 0;
    virtual bool OnTreeDestroy(HWND tree, WParam wp, LParam lp) = 0;
    virtual LResult OnContextMenu(HWND tree, WParam wp, LParam lp) = 0;

protected:
    ~CTreeViewCallback() = default;
};

struct TreeControl {
    HWND tree = nullptr;
    CTreeViewCallback* callback = nullptr;
    bool enterArmed = false;
    bool enterHeld = false;
    dbgkit::pw::WndProc savedProc = nullptr;
};

class CTreeViewWnd final : public CWindow {
public:
    bool Create(HWND parentWindow, void* inst, uintptr_t id);
    HWND Tree() const { return control.tree; }
    TreeControl control;
    uintptr_t treeId = 0;
    LResult OnCreate(HWND w, WParam wp, LParam lp) override;
    LResult OnSize(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND, WParam, LParam) override { return 0; }
    LResult OnContextMenu(HWND w, WParam wp, LParam lp) override;

private:
    static LResult TreeControlProc(HWND w, uint32_t msg, WParam wp, LParam lp);
};

enum WorkSpaceItemKind : int32_t { kFolderItem = 0, kClassItem = 1, kConstructorItem = 2, kDestructorItem = 3, kFunctionItem = 4 };
struct WorkSpaceItem {
    int32_t kind = 0;
    std::string name;
    std::string path;
    int32_t line = 0;
};
struct WorkSpaceNode {
    HWND tree = nullptr;
    dbgkit::pw::TreeItem item = nullptr;  // null: the tree's top level
    std::string name;
    std::vector<std::unique_ptr<WorkSpaceNode>> children;
    std::vector<std::pair<HWND, dbgkit::pw::TreeItem>> leaves;
};

// A source path without its first component (up to and including the first '\').
std::string StripFirstComponent(const std::string& path);
int CompareWorkSpaceItems(const WorkSpaceItem* a, const WorkSpaceItem* b);

class CWorkSpace final : public CTreeViewCallback {
public:
    ~CWorkSpace() { Clear(); }
    bool Build(TreeControl& functionTree, TreeControl& methodTree, const std::vector<FunctionInfo>& functions,
               const std::vector<ClassInfo>& classes);
    void Clear();
    bool OnCommand(HWND, WParam, LParam) override { return true; }
    bool OnItemActivate(HWND tree, WParam wp, LParam lp) override;
    bool OnTreeDestroy(HWND tree, WParam wp, LParam lp) override;
    LResult OnContextMenu(HWND tree, WParam wp, LParam lp) override;
    const WorkSpaceItem* ItemOf(dbgkit::pw::TreeItem item) const;

    std::map<dbgkit::pw::TreeItem, std::unique_ptr<WorkSpaceItem>> items;
    std::vector<FunctionInfo> functions;
    std::vector<ClassInfo> classes;
    WorkSpaceNode functionRoot, methodRoot;
    CSourceWnd* source = nullptr;
    const SourceFileTable* files = nullptr;

private:
    bool AddFunction(const FunctionInfo& f);
    bool AddClass(const ClassInfo& c);
    WorkSpaceNode* MakeFolders(WorkSpaceNode& root, const std::string& path);
    WorkSpaceNode* FolderOf(WorkSpaceNode& root, const std::string& path);
    dbgkit::pw::TreeItem Insert(HWND tree, dbgkit::pw::TreeItem parent, const std::string& text, int image,
                                WorkSpaceItem record);
    void Sort(WorkSpaceNode& node);
    void DeleteNode(WorkSpaceNode& node);
};

class CApp final : public IPellamDebugPlugin, public IVMTraceCallback, public CWindow {
public:
    explicit CApp(void* instance);
    ~CApp();

    // IPellamDebugPlugin
    int AddRef() override { return ++refs_; }
    int Release() override;
    bool Init(IPellamDebug* host) override;
    bool Open() override;
    void Close() override;
    const char* GetMenuName() override { return "ﾃﾞﾊﾞｯｶﾞ(&D)"; }
    // IVMTraceCallback
    bool OnTrace(int ip) override { return model.trace.OnTrace(ip); }

    void PrepareCreate();
    // The source texts from the loaded debug information, cut into lines.
    void MakeTexts();
    LResult OnCreate(HWND w, WParam wp, LParam lp) override;
    LResult OnSize(HWND w, WParam wp, LParam lp) override;
    LResult OnCommand(HWND w, WParam wp, LParam lp) override;
    LResult OnTimer(HWND w, WParam wp, LParam lp) override;
    LResult OnClose(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;

    void ShowExecutionPosition(HWND titleWindow, bool follow);
    void SetPausedState(bool paused);
    void SetFontSizeAll(int size);
    void ToggleBreakpointAtCursor();
    void InsertBreakpointAndRun();
    bool IsPaused() const { return model.trace.paused(); }
    // Shows a message over the frame (caption "DPAnalysis.zde").
    void ShowErrorBox(const std::string& text);

    AnalysisModel model;
    std::vector<CTextMemory> texts;
    std::string debugInfoName;
    std::string vmModuleName = "OrvaneVM.dll";
    IVMDebug* debug = nullptr;
    IVMSetTraceCallback* setTrace = nullptr;
    IVMDebugPage3* pages = nullptr;
    IVMGlobal* globals = nullptr;
    IVMDebugVdbFile* vdbFile = nullptr;
    SourceLine execution;  // the line the source window marks
    int lastShownFile = 0;
    int fontSize = 16;

    CSplitWndLR outer, inner;
    CTabWindow tabs;
    CFileNameWnd fileList{*this};
    CFuncStackWnd funcStack{*this};
    CSourceWnd source{*this};
    CBPWnd breakpointList{*this};
    CTreeViewWnd functionTree, methodTree;
    CIconList icons;
    CWorkSpace workspace;
    HWND toolbar = nullptr;
    HWND statusBar = nullptr;
    uintptr_t timer = 0;

private:
    bool GetVMDebugInterfaces();
    void EnableCommand(uint32_t id, bool enable);
    platform::menu::MenuHandle FrameMenu() const;
    int refs_ = 1;
};

// The factory the component calls; the current plug-in object.
bool CreatePlugin(void* instance);
void DestroyPlugin();
CApp* CurrentApp();

}  // namespace dpanalysis
