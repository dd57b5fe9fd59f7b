#pragma once
// The parts debugger's pane kit: the sprite viewer's window kit in the parts
// debugger's flavour (window base, grid and border bars, font, back buffer),
// the shared title strip and line area, and the scroll bar records its panes
// scroll with. A pane writes itself into the main window's wheel target when
// it is pressed; the main window hands the mouse wheel to the pane named there.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "debugger/spritekit/panes.h"
#include "debugger/spritekit/split_window.h"
#include "debugger/spritekit/window.h"

namespace dpparts {

namespace sk = spritekit;
namespace pw = platform::win;
using sk::ClassInfo;
using sk::ColorRef;
using sk::FontInfo;
using sk::HeaderCell;
using sk::HWND;
using sk::LineNumber;
using sk::LParam;
using sk::LResult;
using sk::WParam;

// The last byte of every line a TextPane draws: "1" shown, "0" hidden (grey); never seen.
inline constexpr char kShownMarker = sk::kShownMarker;
inline constexpr char kHiddenMarker = sk::kHiddenMarker;

// Every window of the parts debugger: registration and creation failures show
// the class name, and WM_DESTROY also forgets the handle and gives the class back.
class CWindow : public sk::Window {
public:
    CWindow(void* instance, std::string className, const ClassInfo& info)
        : sk::Window(instance, std::move(className), info, sk::kPartsDebuggerKit) {}
    // WM_MOUSEWHEEL's wParam, handed on by the main window while this pane is the wheel target.
    virtual void OnWheel(WParam wp) { (void)wp; }
};

// The slot that names the pane pressed last (null: none); the main window
// owns it, each pane holds a pointer to it.
using WheelTarget = CWindow*;

// The panes' class: double clicks, light-grey background, arrow cursor.
inline ClassInfo PaneClass() {
    return ClassInfo{pw::CS_DBLCLKS, 0, 0, pw::IDC_ARROW, 0, pw::kClassBackgroundRgb | 0xC0C0C0};
}

using CSplitWindowBorder = sk::SplitWindowBorder;
using CSplitWindowBorderWidthTuning = sk::SplitWindowBorderWidthTuning;
using CSplitWindowBorderHeightTuning = sk::SplitWindowBorderHeightTuning;
using CSplitWindowBorderCrossTuning = sk::SplitWindowBorderCrossTuning;

// The grid; the parts debugger makes it without cell sizes, so the first fit places the bars.
class CSplitWindow : public sk::CSplitWindow {
public:
    CSplitWindow() : sk::CSplitWindow(sk::kPartsDebuggerKit) {}
    bool Create(const std::string& name, HWND parent, void* instance, int columns, int rows, int thickness,
                ColorRef colour) {
        return sk::CSplitWindow::Create(name, parent, instance, columns, rows, 0, 0, thickness, colour);
    }
};

// A back buffer without the grey fill.
struct BackBuffer : sk::BackBuffer {
    BackBuffer() : sk::BackBuffer(sk::kPartsDebuggerKit) {}
};

struct HeaderBar : sk::HeaderBar {
    HeaderBar() : sk::HeaderBar(sk::kPartsDebuggerKit) {}
    // The panes' strip: white titles lineHeight high on grey, the first from margin on.
    void SetUp(int32_t margin, int32_t lineHeight) {
        this->margin = margin;
        fontHeight = lineHeight;
        font.height = lineHeight;
        font.Create();
        font.colour = pw::Rgb(255, 255, 255);
        background = pw::Rgb(180, 180, 180);
    }
};

struct TextPane : sk::TextPane {
    TextPane() : sk::TextPane(sk::kPartsDebuggerKit) {}
    // The panes' lines: black, lineHeight high, margin in.
    void SetUp(int32_t margin, int32_t lineHeight) {
        this->margin = margin;
        font.height = lineHeight;
        font.colour = 0;
        font.Create();
    }
};

class CGuiBase {
public:
    virtual ~CGuiBase() = default;
};

// One window scroll bar of a pane: owner, bar kind, page and range, applied
// and moved by scroll messages as the kit's scroll state is.
class CGuiScrollBar : public CGuiBase, public sk::ScrollState {
public:
    explicit CGuiScrollBar(int32_t kind) { bar = kind; }
    // The mouse wheel: three lines a notch, up for a positive turn.
    void Wheel(WParam wp) const;
    void SetPosition(int pos) const;
};

class CGuiVScrollBar : public CGuiScrollBar {
public:
    CGuiVScrollBar() : CGuiScrollBar(pw::SB_VERT) {}
};

class CGuiHScrollBar : public CGuiScrollBar {
public:
    CGuiHScrollBar() : CGuiScrollBar(pw::SB_HORZ) {}
};

}  // namespace dpparts
