#pragma once
// The log window component: one process-wide viewer the script opens, writes
// to, clears and titles through the library "BriselLogViewer". Its window is
// a plain top-level window with a small kit of its own (a record per window,
// a map from handle to record filled at WM_NCCREATE, one callback per
// record). The text is lines of CP932 bytes without line ends. The window
// keeps its place in "LogViewerWindowPos.sav" of the save folder ("BFL"
// format; a missing or damaged file gives the default place), saves the text
// under a timestamped name, and can follow the end of the text (auto-scroll).
// Appends while the window is open are shown together on a 15 ms timer of
// the pump, so a storm of AddText calls never stalls the script. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/kit/surface.h"
#include "include/interface.h"
#include "platform/menu/menu.h"
#include "platform/window/kit.h"

class IMainSystem;

namespace brisel {

namespace pw = platform::win;

inline constexpr char kPositionFile[] = "LogViewerWindowPos.sav";
inline constexpr char kClassName[] = "BriselLogViewerWindowClass";
inline constexpr char kDefaultTitle[] = "ログビューワ";
inline constexpr uint32_t kCommandSaveAs = 40031, kCommandClose = 40003, kCommandAutoScroll = 40033;
// Appends show together at most this long after they came.
inline constexpr uintptr_t kRefreshTimer = 0x4252;
inline constexpr uint32_t kRefreshDelayMs = 15;

// The position file: "BFL\0", i32 version 0, then x, y, width, height (little-endian).
struct WindowPos {
    int32_t x = 0, y = 0, width = 640, height = 480;
};
std::vector<uint8_t> EncodePos(const WindowPos& p);
// False for anything but a whole version-0 record whose size the window layer can have.
bool DecodePos(const std::vector<uint8_t>& bytes, WindowPos* out);

struct LogLines {
    std::vector<std::string> lines{std::string()};  // never empty
    int32_t longest = 0;
    // Two-byte characters (0x81-0x9F, 0xE0-0xFF) are taken whole, never past
    // the end; a line feed ends the line; a CR is kept as a byte.
    void Add(std::string_view text);
    void Clear();
    std::string SaveBytes() const;  // each line and CR LF
};

class CWindowCallback {
public:
    virtual pw::LResult WindowProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) = 0;
protected:
    ~CWindowCallback() = default;
};

struct WindowRecord {
    pw::WindowHandle window = nullptr;
    bool classRegistered = false;
    std::string className;
    std::string title;
    void* instance = nullptr;
    uint32_t style = pw::WS_OVERLAPPEDWINDOW;
    int x = pw::CW_USEDEFAULT, y = pw::CW_USEDEFAULT, width = pw::CW_USEDEFAULT, height = pw::CW_USEDEFAULT;
    pw::WindowHandle parent = nullptr;
    platform::menu::MenuHandle menu = nullptr;
    CWindowCallback* callback = nullptr;
    // Destroys a window that still exists, registers the class anew and creates the window.
    bool RegisterAndCreate();
    ~WindowRecord();
};

pw::LResult StaticWindowProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp);

class CLogViewerWindow final : public CWindowCallback {
public:
    ~CLogViewerWindow();
    bool Open(void* instance, const std::string& title, const std::string& folder);
    bool IsOpen() const { return pw::IsWindow(record_.window); }
    pw::WindowHandle Handle() const { return record_.window; }
    bool Destroy();
    void Attach(LogLines* lines, bool* autoScroll) {
        lines_ = lines;
        autoScroll_ = autoScroll;
    }
    // After AddText and ClearText: shown at the next paint.
    void Refresh();
    void SaveAs();
    bool PaintPending() const { return pending_; }
    dbgkit::CDIBSurface& BackBuffer() { return back_; }

    pw::LResult WindowProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) override;

private:
    void SetBars();
    void Move(int bar, int delta, bool absolute = false);
    void Render();
    void RedrawNow();
    void ApplyPending();
    std::string PosPath() const;

    WindowRecord record_;
    int visibleColumns_ = 0, columnCount_ = 0, visibleRows_ = 0, rowCount_ = 0;
    dbgkit::CDIBSurface back_;
    pw::GdiObject font_ = nullptr;
    LogLines* lines_ = nullptr;
    bool* autoScroll_ = nullptr;
    std::string title_, folder_;
    bool pending_ = false;
};

class CBriselLogViewer;

// The per-run finalizer: its release closes the viewer's window, once.
class CFinalizer final : public IInterface {
public:
    explicit CFinalizer(CBriselLogViewer* target) : target_(target) {}
    int AddRef() override { return 1; }
    int Release() override;

private:
    CBriselLogViewer* target_;
};

class CBriselLogViewer {
public:
    explicit CBriselLogViewer(void* instance) : instance_(instance) {}
    bool OpenViewer();
    bool CloseViewer();
    int IsOpenedViewer() const { return window_.IsOpen() ? 1 : 0; }
    void SetWindowTitleName(const char* t) { title_ = t ? t : ""; }
    bool AddText(const char* text);
    bool ClearText();
    void SetSaveFolderName(const char* f) { folder_ = f ? f : ""; }

    LogLines& Lines() { return lines_; }
    bool AutoScroll() const { return autoScroll_; }
    CLogViewerWindow& Window() { return window_; }
    const std::string& Title() const { return title_; }

private:
    CFinalizer finalizer_{this};
    bool autoScroll_ = true;
    LogLines lines_;
    std::string title_ = kDefaultTitle;
    CLogViewerWindow window_;
    std::string folder_;
    void* instance_;
    ::IMainSystem* mainSystem_ = nullptr;
};

// The current viewer, null outside its component's life.
CBriselLogViewer* Current();
bool CreateComponent(void* instance);
void DestroyComponent();

}  // namespace brisel
