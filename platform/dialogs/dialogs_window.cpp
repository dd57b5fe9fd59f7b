// A dialog whose state changes by itself (a timer, a progress bar) as a real
// window of the SDL back end: its controls drawn with the menus' font, its
// button worked by the mouse or the keyboard, its timer run by the pump.
#include <algorithm>
#include <vector>

#include "platform/dialogs/dialogs_internal.h"
#include "platform/menu/menu_font.h"
#include "platform/window/win.h"

namespace platform {
namespace {

namespace w = platform::win;

constexpr uint32_t kFace = 0xF0F0F0, kInk = 0x000000, kShadow = 0xA0A0A0, kEdge = 0x808080, kLight = 0xFFFFFF;
constexpr uint32_t kBar = 0x06B025, kGrey = 0x6D6D6D, kPressed = 0xCCE4F7, kFocusRing = 0x0078D7;
constexpr uintptr_t kTimerId = 1;

// Dialog units of a 9-point face: 4 x units to the average character width
// (6 pixels), 8 y units to its height (13 pixels).
int Dx(int v) { return v * 6 / 4; }
int Dy(int v) { return v * 13 / 8; }

// The state of one running dialog, reached from the window procedure through the window's user
// data. It only refers to the dialog and the handler, so both must outlive it. Paint needs the
// window, the size and the pixels, which RunDialogInWindow fills in after construction.
struct WindowDialog {
    WindowDialog(OpenDialog& dialog, DialogHandler& handler) : d(dialog), h(handler) {}
    OpenDialog& d;
    DialogHandler& h;
    w::WindowHandle window = nullptr;
    int width = 0, height = 0;
    // Four bytes to a pixel and no padding between rows, so the pitch is width * 4 wherever the
    // buffer is drawn to or blitted.
    std::vector<uint8_t> pixels;
    int pressed = 0;  // the button under a held mouse button
    // Whether the pointer is still over the pressed button; it has a meaning only while pressed is
    // not 0.
    bool inside = false;

    // The enabled button under a client point in pixels, or null. The right and bottom edges are
    // exclusive, so of two buttons that touch only one answers for the shared edge. A disabled
    // button is passed over as if it were not there.
    const ControlSpec* ButtonAt(int x, int y) const {
        for (const auto& c : d.spec().controls) {
            if (c.kind != ControlKind::Button && c.kind != ControlKind::DefaultButton) continue;
            if (x >= Dx(c.x) && x < Dx(c.x + c.w) && y >= Dy(c.y) && y < Dy(c.y + c.h) && d.Enabled(c.id)) return &c;
        }
        return nullptr;
    }

    // The id that Return and Space press and that Paint rings: the dialog's own focus if that
    // control exists, otherwise the first enabled button in the order of the spec. 0 means there
    // is none, and the keys then do nothing.
    int FocusButton() const {
        if (d.focus() && d.Find(d.focus())) return d.focus();
        for (const auto& c : d.spec().controls)
            if ((c.kind == ControlKind::Button || c.kind == ControlKind::DefaultButton) && d.Enabled(c.id)) return c.id;
        return 0;
    }

    // Redraws every control into the buffer and blits the whole of it, so a caller changes the
    // state first and then calls this; there is no partial update.
    void Paint() {
        menu::Canvas cv{pixels.data(), width, height, width * 4};
        cv.Fill(0, 0, width, height, kFace);
        menu::MenuFont& font = menu::MenuFont::Get();
        const int focus = FocusButton();
        for (const auto& c : d.spec().controls) {
            const int x = Dx(c.x), y = Dy(c.y), cw = Dx(c.w), ch = Dy(c.h);
            const std::string text = d.Text(c.id);
            // Centres the height above the baseline in the control: with ch 22 and an ascent of 11
            // the baseline lies 33 / 2 - 1 = 15 pixels below the top.
            const int baseline = y + (ch + font.Ascent()) / 2 - 1;
            switch (c.kind) {
            case ControlKind::Progress: {
                cv.Frame(x, y, cw, ch, kEdge);
                cv.Fill(x + 1, y + 1, cw - 2, ch - 2, 0xE6E6E6);
                // The bar keeps two pixels free on each side, one for the frame and one of the
                // track: a control 104 wide at 50 percent fills 100 * 50 / 100 = 50 pixels.
                const int filled = (cw - 4) * d.Progress(c.id) / 100;
                cv.Fill(x + 2, y + 2, filled, ch - 4, kBar);
                break;
            }
            case ControlKind::Button:
            case ControlKind::DefaultButton: {
                // A held button is drawn up again while the pointer is off it, which shows that
                // letting go there will not press it.
                const bool down = pressed == c.id && inside;
                cv.Fill(x, y, cw, ch, down ? kPressed : 0xE1E1E1);
                cv.Frame(x, y, cw, ch, c.id == focus ? kFocusRing : kShadow);
                const int tw = font.Measure(text);
                font.Draw(cv, x + (cw - tw) / 2, baseline, text, d.Enabled(c.id) ? kInk : kGrey);
                break;
            }
            case ControlKind::Static:
            case ControlKind::Edit:
            case ControlKind::CheckBox:
            case ControlKind::ListBox:
                if (c.kind == ControlKind::Edit) {
                    cv.Fill(x, y, cw, ch, kLight);
                    cv.Frame(x, y, cw, ch, kEdge);
                }
                // Clipped to the control: a long path must not run over its neighbours.
                {
                    // This canvas is a view into the same buffer that starts at the control's
                    // corner and keeps the full row pitch. Text positions in it are therefore
                    // relative to the control, hence 2 and baseline - y.
                    menu::Canvas clip{pixels.data() + (size_t(std::max(y, 0)) * width + size_t(std::max(x, 0))) * 4,
                                      std::min(cw, width - std::max(x, 0)), std::min(ch, height - std::max(y, 0)),
                                      width * 4};
                    font.Draw(clip, 2, baseline - y, text, kInk);
                }
                break;
            }
        }
        w::BlitToWindow(window, pixels.data(), width * 4, 0, 0, width, height, 0, 0);
    }

    // Mouse, keys, close and quit all come through here. The press may end the dialog, and then
    // nothing more is painted.
    void Press(int id) {
        d.Press(h, id);
        if (!d.ended()) Paint();
    }

    static w::LResult Proc(w::WindowHandle win, uint32_t msg, w::WParam wp, w::LParam lp) {
        auto* self = static_cast<WindowDialog*>(w::GetUserData(win));
        // The user data is set only after CreateWindow returns and is cleared before
        // DestroyWindow, so messages outside that span have no dialog and take the default
        // handling.
        if (!self) return w::DefWindowProc(win, msg, wp, lp);
        const int x = w::SignedLo(uintptr_t(lp)), y = w::SignedHi(uintptr_t(lp));
        switch (msg) {
        case w::WM_TIMER:
            self->h.OnTimer(self->d);
            if (!self->d.ended()) self->Paint();
            return 0;
        case w::WM_PAINT:
            self->Paint();
            w::ValidateWindow(win);
            return 0;
        case w::WM_CLOSE:
            self->Press(kCommandCancel);
            return 0;
        case w::WM_LBUTTONDOWN:
            if (const ControlSpec* c = self->ButtonAt(x, y)) {
                self->pressed = c->id;
                self->inside = true;
                self->d.SetFocus(c->id);
                // With the capture the release arrives even when the pointer has left the window;
                // without it the button could stay held.
                w::SetCapture(win);
                self->Paint();
            }
            return 0;
        case w::WM_MOUSEMOVE:
            if (self->pressed) {
                const ControlSpec* c = self->ButtonAt(x, y);
                const bool in = c && c->id == self->pressed;
                // Repaints only when the pointer crosses the button's edge, not on every move.
                if (in != self->inside) {
                    self->inside = in;
                    self->Paint();
                }
            }
            return 0;
        case w::WM_LBUTTONUP:
            if (self->pressed) {
                const int id = self->pressed;
                const ControlSpec* c = self->ButtonAt(x, y);
                // Cleared before Press or Paint runs, so that the repaint shows the button up. The
                // press counts only if the release is over the button that took the mouse down.
                self->pressed = 0;
                w::ReleaseCapture();
                if (c && c->id == id) self->Press(id);
                else self->Paint();
            }
            return 0;
        case w::WM_KEYDOWN:
            if (wp == uintptr_t(w::VK_ESCAPE)) self->Press(kCommandCancel);
            else if ((wp == uintptr_t(w::VK_RETURN) || wp == uintptr_t(w::VK_SPACE)) && self->FocusButton())
                self->Press(self->FocusButton());
            return 0;
        default:
            return w::DefWindowProc(win, msg, wp, lp);
        }
    }
};

}  // namespace

// Returns false only when no window could be made, and then the handler has not been called yet;
// true means that the dialog ran until it ended.
bool RunDialogInWindow(OpenDialog& d, DialogHandler& h) {
    WindowDialog self(d, h);
    self.width = std::max(Dx(d.spec().width), 1);
    self.height = std::max(Dy(d.spec().height), 1);
    self.pixels.assign(size_t(self.width) * self.height * 4, 0);
    w::WindowDesc desc;
    desc.title = d.spec().caption;
    desc.clientWidth = self.width;
    desc.clientHeight = self.height;
    desc.resizable = false;
    self.window = w::CreateWindow(desc, &WindowDialog::Proc, nullptr);
    if (!self.window) return false;
    w::SetUserData(self.window, &self);
    w::ShowWindow(self.window, w::SW_SHOW);
    w::SetFocus(self.window);
    // The handler sees the window only once it is there to be drawn into.
    h.OnInit(d);
    if (d.spec().timerMs > 0) w::SetTimer(self.window, kTimerId, uint32_t(d.spec().timerMs));
    // OnInit may already have ended the dialog; then this paint and the loop below are both
    // skipped.
    if (!d.ended()) self.Paint();
    while (!d.ended()) {
        w::Msg m;
        bool any = false;
        while (!d.ended() && w::PeekMessage(m)) {
            any = true;
            if (m.message == w::WM_QUIT) {
                // A quit request is treated as Cancel. The break leaves only the inner loop; the
                // outer one goes on if the dialog has not ended.
                self.Press(kCommandCancel);
                break;
            }
            w::TranslateMessage(m);
            w::DispatchMessage(m);
        }
        if (!any && !d.ended()) w::WaitMessage(50);
    }
    w::KillTimer(self.window, kTimerId);
    // self lives on this stack frame, so the window must forget it before destruction sends its
    // last messages.
    w::SetUserData(self.window, nullptr);
    w::DestroyWindow(self.window);
    return true;
}

}  // namespace platform
