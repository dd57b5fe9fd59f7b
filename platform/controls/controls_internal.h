#pragma once
// What the control classes share (platform/ only).
#include <memory>
#include <string>
#include <string_view>

#include "platform/controls/controls.h"
#include "platform/window/kit_internal.h"

namespace platform::win::controls {

// The control's own state, made on first use and kept with the window.
template <class T>
T& State(WindowRec* w) {
    if (!w->control) w->control = std::make_shared<T>();
    return *static_cast<T*>(w->control.get());
}

inline void Notify(WindowRec* w, uint32_t code) {
    if (w->parent) SendMessage(w->parent, WM_COMMAND, MakeWParam(static_cast<uint32_t>(w->id), code), reinterpret_cast<LParam>(w));
}

inline Point PointOf(LParam lp) {
    return {SignedLo(static_cast<uintptr_t>(lp)), SignedHi(static_cast<uintptr_t>(lp))};
}

inline GdiObject SysBrush(int index) { return GetSysColorBrush(index); }

// A DC for painting with the control font selected, text transparent.
struct Painter {
    explicit Painter(WindowRec* w) : w(w) {
        dc = BeginPaint(w, &ps);
        if (dc) {
            old = SelectObject(dc, ControlFont());
            SetBkMode(dc, TRANSPARENT);
        }
    }
    ~Painter() {
        if (dc && old) SelectObject(dc, old);
        EndPaint(w, &ps);
    }
    Rect Client() const { return {0, 0, w->width, w->height}; }
    WindowRec* w;
    PaintStruct ps;
    Dc dc = nullptr;
    GdiObject old = nullptr;
};

// A label as shown: "&&" is one '&', a single '&' marks the mnemonic (its
// letter returned in *mnemonic, 0 when none) and is not shown. Two-byte
// characters are copied whole, so a trail byte is never taken for '&'.
inline std::string StripMnemonic(std::string_view text, char* mnemonic = nullptr) {
    std::string out;
    if (mnemonic) *mnemonic = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDoubleByteAt(text, i)) {
            out.append(text.substr(i, 2));
            ++i;
        } else if (text[i] == '&' && i + 1 < text.size()) {
            if (text[i + 1] == '&') {
                out += '&';
            } else if (mnemonic && !*mnemonic && !IsDoubleByteAt(text, i + 1)) {
                *mnemonic = text[i + 1];
            }
            if (text[i + 1] == '&') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void RegisterOne(const char* name, WndProc proc, uint32_t cursor = IDC_ARROW, uint32_t style = 0);

LResult ButtonProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
LResult StaticProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
LResult EditProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
LResult ComboProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
LResult ComboListProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
LResult ProgressProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
LResult StatusProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
LResult ToolbarProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
LResult TooltipProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);
LResult TreeProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp);

inline constexpr const char* kComboListClass = "ComboLBox";

}  // namespace platform::win::controls
