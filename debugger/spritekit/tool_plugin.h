#pragma once
// The plug-in object and main-window plumbing both tools on this kit share:
// the reference count and release, Open with the window's place read from the
// tool's settings key (a fresh window each time: the old one saves its place
// as it goes), Close, the current object the component's factory makes, and
// the main window's status bar, refresh timer and menu bar. A tool states its
// differences in a ToolSpec (names, key, menu, default place) and, through
// CRTP, its resources (static AddResources) and what Open restores after the
// window exists and before it takes the focus (Opened).
//
// Main thread only.
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "debugger/spritekit/split_window.h"
#include "debugger/spritekit/window.h"
#include "include/shell_services.h"

namespace spritekit {

// A tool's values in the settings store, under its key.
class SettingsKey {
public:
    explicit constexpr SettingsKey(const char* path) : path(path) {}
    uint32_t Read(const char* name, uint32_t fallback) const;
    void Write(const char* name, uint32_t v) const;
    // A size read from the settings that the window layer can have, else the fallback.
    int ReadSize(const char* name, int fallback) const;
    // "WindowPosX", "WindowPosY", "WindowWidth", "WindowHeight" of w's restored rectangle.
    void WritePlacement(HWND w) const;

    const char* path;
};

struct ToolSpec {
    const char* settingsKey;
    int menuId;
    const char* menuName;
    const char* title;
    int32_t defaultWidth = 600, defaultHeight = 400, defaultX = 100, defaultY = 100;
};

// Makes w as a tool's main window at the place kept under spec's key (an
// unusable kept size gives the default). False when the window is not made.
bool CreateMainWindow(Window& w, const ToolSpec& spec, const std::string& title, int32_t defaultX, int32_t defaultY,
                      int32_t defaultWidth, int32_t defaultHeight, void* instance);

// The main window's status bar at its bottom ("***** StatusBar *****" until the first text).
HWND CreateStatusBar(HWND parent);
void SetStatusText(HWND bar, const std::string& text);
// WM_SIZE of a main window: the status bar follows, the grid takes the rest.
void FitUnderStatusBar(HWND bar, CSplitWindow* grid, WParam wp, LParam lp);
// The window's menu bar is its own to free when it goes.
void FreeMenuBar(HWND w);

// The one refresh timer of a main window.
struct ToolTimer {
    // Restarts on w (a timer held elsewhere stops first); id is 0 when none was made.
    void Start(HWND w, uint32_t timerId, uint32_t ms);
    void Stop();

    uint32_t id = 0;
    HWND window = nullptr;
};

template <class Tool, class MainWindowT>
class ToolPlugin : public IPellamDebugPlugin {
public:
    ToolPlugin(void* instance, const ToolSpec& spec)
        : defaultWidth(spec.defaultWidth), defaultHeight(spec.defaultHeight), defaultX(spec.defaultX),
          defaultY(spec.defaultY), menuName(spec.menuName), title(spec.title), instance(instance), spec_(spec) {}
    ~ToolPlugin() { mainWindow.reset(); }
    ToolPlugin(const ToolPlugin&) = delete;
    ToolPlugin& operator=(const ToolPlugin&) = delete;

    int AddRef() override { return refCount.fetch_add(1) + 1; }
    int Release() override {
        const int n = refCount.fetch_sub(1) - 1;
        if (n == 0) {
            if (current_ == this) current_ = nullptr;
            Close();
            delete static_cast<Tool*>(this);
        }
        return n;
    }
    bool Init(IPellamDebug*) override { return true; }
    bool Open() override {
        // A window already open goes first (saving its place); the new one opens there.
        mainWindow.reset();
        Tool::AddResources();
        mainWindow = std::make_unique<MainWindowT>(instance, title);
        if (!CreateMainWindow(*mainWindow, spec_, title, defaultX, defaultY, defaultWidth, defaultHeight, instance))
            return true;
        static_cast<Tool*>(this)->Opened(*mainWindow);
        pw::SetFocusWindow(mainWindow->hwnd);
        return true;
    }
    void Close() override { mainWindow.reset(); }
    const char* GetMenuName() override { return menuName.c_str(); }

    // What a tool restores once its window exists; nothing by default.
    void Opened(MainWindowT&) {}

    // The current object, null before CreateCurrent and after its release.
    static Tool* Current() { return current_; }
    static bool CreateCurrent(void* instance) {
        DestroyCurrent();
        auto* p = new (std::nothrow) Tool(instance);
        if (!p) return false;
        current_ = p;
        return true;
    }
    static void DestroyCurrent() {
        Tool* p = current_;
        current_ = nullptr;
        if (p) p->Release();
    }
    // The component's debugPlugin: the current object with a reference for the caller.
    static IPellamDebugPlugin* CurrentWithReference() {
        Tool* p = current_;
        if (p) p->AddRef();
        return p;
    }

    std::atomic<int> refCount{1};
    int32_t defaultWidth, defaultHeight, defaultX, defaultY;
    std::unique_ptr<MainWindowT> mainWindow;
    std::string menuName;
    std::string title;
    void* instance;

private:
    const ToolSpec spec_;
    static inline Tool* current_ = nullptr;
};

}  // namespace spritekit
