#pragma once
// The variable watch plug-in and its frame: the debugger plug-in face the
// host calls, the frame window with its status line (memory use and the
// current function, every second), the check box row with one box per group
// of the group file (kept in the settings store) and the pause and resume
// commands. Its window opens only with a readable group file beside the image.
#include <atomic>
#include <string>
#include <vector>

#include "debugger/kit/flavours.h"
#include "debugger/varwatch/var_model.h"
#include "debugger/varwatch/var_wnd.h"
#include "include/shell_services.h"

namespace dpvariable {

inline constexpr char kSettingsKey[] = "Software\\Velqsoft\\OrvaneIDE\\DPVariable";
inline constexpr char kBoxCaption[] = "変数デバッガ";
// Menu 128's commands and the check box row's notice to the frame.
inline constexpr uint32_t kCommandClose = 40003;
inline constexpr uint32_t kCommandResume = 40074;
inline constexpr uint32_t kCommandPause = 40075;
inline constexpr uint32_t kCommandGroups = 400;
inline constexpr uintptr_t kStatusBarId = 40081;
inline constexpr uintptr_t kToolbarId = 40080;  // also its strip bitmap
inline constexpr uintptr_t kStatusTimer = 1;
inline constexpr uint32_t kCommandSearch = 40073;
inline constexpr uint32_t kCommandTypeNames = 40076;
inline constexpr uintptr_t kFilterBoxId = 201;
// Dialog 108's controls.
inline constexpr int kSearchDialog = 108;
inline constexpr uintptr_t kSearchCombo = 40072;    // the text searched for
inline constexpr uintptr_t kSearchHistory = 40071;  // the last texts, one chosen fills the field
inline constexpr uintptr_t kSearchUp = 40044;
inline constexpr uintptr_t kSearchDown = 40046;
inline constexpr uintptr_t kSearchCancel = 40048;

// The tab strip of the four views with the filter box right of its tabs:
// a typed filter selects the globals tab; every fifth tick refreshes the views.
class CVarTabWindow final : public CTabWindow {
public:
    CVarModel* model = nullptr;
    HWND filterBox = nullptr;
    std::vector<CVarWnd*> views;
    void OnLayoutChanged() override;
    void OnHoverTick() override;
    LResult OnCommand(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;

private:
    int ticks_ = 0;
};

// One check box per group, in group order, ids 400 + group.
class CCheckBoxWindow final : public CWindow {
public:
    explicit CCheckBoxWindow(CVarModel* model) : model_(model) {}
    bool Make(HWND frame, void* instance);
    const std::vector<HWND>& Boxes() const { return boxes_; }

    LResult OnSize(HWND w, WParam wp, LParam lp) override;
    LResult OnCommand(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;

private:
    CVarModel* model_;
    std::vector<HWND> boxes_;
};

class CApp final : public CWindow, public IPellamDebugPlugin {
public:
    explicit CApp(void* instance);
    ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    int AddRef() override { return count_.fetch_add(1) + 1; }
    int Release() override;
    bool Init(IPellamDebug* host) override;
    bool Open() override;
    void Close() override;
    const char* GetMenuName() override { return "変数(&V)"; }

    CVarModel& Model() { return model_; }
    const std::string& GroupFilePath() const { return groupPath_; }
    HWND StatusBar() const { return status_; }
    HWND Toolbar() const { return toolbar_; }
    CCheckBoxWindow& CheckBoxes() { return checks_; }
    CVarTabWindow& Tabs() { return tabs_; }
    CVarWnd& View(ViewMode m) { return m == kModeDetail ? detail_ : views_[size_t(m)]; }
    HWND FilterBox() const { return tabs_.filterBox; }
    // Runs dialog 108 over the globals view.
    void Search();
    // The status line as the timer writes it.
    std::string StatusText() const;
    // The plug-in's message box.
    void Box(const char* format, ...);

    LResult OnCreate(HWND w, WParam wp, LParam lp) override;
    LResult OnSize(HWND w, WParam wp, LParam lp) override;
    LResult OnCommand(HWND w, WParam wp, LParam lp) override;
    LResult OnTimer(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;

private:
    std::atomic<int> count_{1};
    void* instance_;
    std::string groupPath_;
    CVarModel model_;
    CSplitWndLR split_;
    CVarTabWindow tabs_;
    CVarWnd views_[4];
    CVarWnd detail_;
    CCheckBoxWindow checks_{&model_};
    HWND status_ = nullptr;
    HWND toolbar_ = nullptr;
};

// The factory's single instance (created at every start-up), and its release.
bool CreatePlugin(void* instance);
void DestroyPlugin();
CApp* Current();

}  // namespace dpvariable
