#pragma once
// The log viewer object: its pages in creation order, "Nerim" first, and the
// debugger plug-in face that opens its window: a frame (menu 40082: save the
// shown page as, close) holding a tab strip with one tab per page, its place
// kept in the settings store. Made again at every start-up and restart, debug
// mode or not; the window only opens in debug mode (from the plug-ins menu).
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "debugger/logviewer/log_page.h"
#include "include/output_log.h"
#include "include/shell_services.h"

namespace dplogviewer {

inline constexpr char kDefaultPageName[] = "Nerim";
// The default page keeps the newest lines of a long run, no more.
inline constexpr size_t kDefaultPageLines = 100000;

// Menu 40082's commands.
inline constexpr uint32_t kCommandSaveAs = 40031;
inline constexpr uint32_t kCommandClose = 40003;
inline constexpr char kSettingsKey[] = "Software\\Velqsoft\\OrvaneIDE\\DPLogViewer";
inline constexpr char kBoxCaption[] = "DPLogViewer - Orvane";

class COutputLog final : public CWindow, public IPellamDebugPlugin, public IOutputLogPages {
public:
    explicit COutputLog(void* instance);
    ~COutputLog();
    COutputLog(const COutputLog&) = delete;
    COutputLog& operator=(const COutputLog&) = delete;

    int AddRef() override { return count_.fetch_add(1) + 1; }
    int Release() override;

    bool Init(IPellamDebug*) override { return true; }
    bool Open() override;
    void Close() override;
    const char* GetMenuName() override;

    // The pages as the OutputLog library and the shell reach them.
    int CreatePage(const char* name) override;
    void Output(int index, const char* text) override;
    void Clear(int index) override;
    bool Save(int index, const char* fileName) override;
    bool EnableAutoSave(int index, const char* fileName) override;
    bool DisableAutoSave(int index) override;
    void OutputDefault(const char* text);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    CLogWnd* Page(int index) const { return InRange(index) ? pages_[size_t(index)].get() : nullptr; }
    int DefaultPage() const { return defaultPage_; }
    void* Instance() const { return instance_; }
    CTabWindow& Tabs() { return tabs_; }
    // Saves the selected tab's page under a name the save dialog gives.
    void SaveSelectedAs();

    LResult OnCreate(HWND w, WParam wp, LParam lp) override;
    LResult OnSize(HWND w, WParam wp, LParam lp) override;
    LResult OnCommand(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;

private:
    bool InRange(int index) const { return index >= 0 && size_t(index) < pages_.size(); }
    // The page's window under the tab window, its scroll bars and its tab.
    bool AttachPage(CLogWnd& page);
    void Box(const char* format, const char* arg);

    std::atomic<int> count_{1};
    void* instance_;
    std::string logFolder_;
    std::vector<std::unique_ptr<CLogWnd>> pages_;
    int defaultPage_ = -1;
    CTabWindow tabs_;
    HWND boxOwner_ = nullptr;
};

// The current log viewer, or null before the factory ran and after release.
COutputLog* Current();
// Replaces the current log viewer by a new one; false when it cannot be made.
bool CreatePlugin(void* instance);
// Releases the component's reference to the current log viewer.
void DestroyPlugin();

}  // namespace dplogviewer
