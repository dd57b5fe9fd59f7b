#pragma once
// The window kit of the sprite viewer and the parts debugger, built once for
// both: a window base that registers one class per window object and routes
// every message of its windows, through one shared procedure and a map from
// handle to object, to the object's own procedure; the font, back buffer and
// scroll bar records the panes draw and scroll with. The grid of panes with
// its draggable border bars is in split_window.h.
//
// The two tools differ only in small points, which a KitFlavour states: the
// texts and captions of the failure boxes (the parts debugger adds the class
// name), whether a window's WM_DESTROY also runs the base's destroy step, and
// whether the back buffer offers its grey fill. A window object takes its
// flavour at construction: kSpriteViewerKit (the default) or
// kPartsDebuggerKit. A new tool on this kit passes its flavour and nothing
// else changes.
//
// Main thread only; the map is not locked.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/menu/menu.h"
#include "platform/window/gdi.h"
#include "platform/window/kit.h"

namespace spritekit {

namespace pw = platform::win;
using HWND = pw::WindowHandle;
using WParam = pw::WParam;
using LParam = pw::LParam;
using LResult = pw::LResult;
using ColorRef = pw::ColorRef;

struct KitFlavour {
    // The failure boxes: text, and whether "\n" and the class name follow it
    // (the text then ends in its own line feed), and the caption.
    const char* registerFailText;
    const char* registerFailCaption;
    const char* createFailText;
    const char* createFailCaption;
    bool boxNamesClass;
    // True: WM_DESTROY of every window also runs the destroy step (forget the
    // handle, unregister the class), after the object's procedure heard it.
    bool destroyStepOnWmDestroy;
    // False: BackBuffer::FillGrey draws nothing (the parts debugger's buffer has no grey fill).
    bool backBufferGreyFill;
};

inline constexpr KitFlavour kSpriteViewerKit{"ウィンドウクラス登録失敗", "Window/addWindowClass/error",
                                             "ウィンドウ生成失敗", "Window/cleateWindow/error",
                                             false, false, true};
inline constexpr KitFlavour kPartsDebuggerKit{"ウィンドウクラス登録失敗\n", "CWindow/addWindowClass/error",
                                              "ウィンドウ生成失敗\n", "CWindow/cleateWindow/error\n",
                                              true, true, false};

// What a window class is made with (the kit's WNDCLASSEX).
struct ClassInfo {
    uint32_t style = 0;      // CS_ values
    int icon = 0;            // icon resource of the program, 0 none
    int smallIcon = 0;
    uint32_t cursor = pw::IDC_ARROW;
    int menuId = 0;          // menu resource, 0 none
    uint32_t background = 0; // kit.h's class background: 0 none
};

class Window {
public:
    Window(void* instance, std::string className, const ClassInfo& info,
           const KitFlavour& flavour = kSpriteViewerKit);
    virtual LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) = 0;
    // destroyWindow, then the fields.
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Registers the class when it is not yet registered; false with the box when that fails.
    bool addWindowClass();
    // addWindowClass, then the window with this object as creation parameter,
    // shown and updated. False with the box when no window was made. A menu
    // given to a top-level window becomes its bar (and is destroyed when no
    // window was made); a child's control number is childId.
    bool cleateWindow(std::string_view windowName, uint32_t style, int x, int y, int width, int height, HWND parent,
                      platform::menu::MenuHandle menu, void* instance, uintptr_t childId = 0);
    // Destroys the window (when there is one) and unregisters the class.
    void destroyWindow();

    // The one procedure of every class registered through the kit.
    static LResult StaticWndProc(HWND w, uint32_t msg, WParam wp, LParam lp);
    // The object of a window, null when it is not in the map.
    static Window* FromHandle(HWND w);
    static size_t MapSize();

    HWND hwnd = nullptr;
    bool registered = false;
    std::string className;
    ClassInfo classInfo;
    void* instance;
    const KitFlavour& flavour;

private:
    void Box(const char* text, const char* caption) const;
};

// A font the panes draw with: the kit's fixed-pitch Japanese face, height
// pixels tall (the face name is kept for the settings' sake; the kit has one face).
struct FontInfo {
    pw::GdiObject font = nullptr;
    pw::GdiObject savedFont = nullptr;
    ColorRef savedColour = 0;
    ColorRef colour = 0;
    int32_t height = 16;
    std::string face = "ＭＳ ゴシック";
    int32_t weight = 400;
    bool underline = false;
    bool strikeOut = false;

    FontInfo() = default;
    FontInfo(const FontInfo&) = delete;
    FontInfo& operator=(const FontInfo&) = delete;
    ~FontInfo() { Release(); }
    bool Create();
    // Selects the font and its colour (once; a second Select before Restore does nothing).
    void Select(pw::Dc dc);
    void Restore(pw::Dc dc);
    void Release();
};

// A 32-bit top-down bitmap in a memory DC that a pane paints into and copies
// to its window in WM_PAINT.
struct BackBuffer {
    int32_t width = 0, height = 0;
    pw::GdiObject bitmap = nullptr;
    pw::Dc dc = nullptr;
    pw::GdiObject savedBitmap = nullptr;
    uint8_t* pixels = nullptr;  // row 0 first
    int32_t pitch = 0;          // width x 4 rounded up to 16
    int32_t bytesPerPixel = 4;
    const KitFlavour* flavour = &kSpriteViewerKit;

    BackBuffer() = default;
    explicit BackBuffer(const KitFlavour& f) : flavour(&f) {}
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;
    ~BackBuffer() { Release(); }
    // False (and no buffer) for a size of 0 or less or past the kit's largest side.
    bool Create(int32_t w, int32_t h, HWND window);
    void FillGrey();
    void Release();
};

// One window scroll bar of a pane.
struct ScrollState {
    int32_t bar = pw::SB_VERT;
    HWND window = nullptr;
    int32_t page = 0;
    int32_t range = 0;

    // Range 0 .. range - 1, the page, the position it has now.
    void Apply() const;
    // A WM_VSCROLL / WM_HSCROLL request (its low word).
    void Scroll(uint32_t code) const;
    int Position() const { return pw::GetScrollPos(window, bar); }
};

// A window's place in its parent's client pixels (a top-level window's on the screen).
pw::Rect PlaceOf(HWND w);

}  // namespace spritekit
