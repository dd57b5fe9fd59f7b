// Modal dialogs from tables: the dialog class, keyboard navigation and the
// nested modal loop.
#include "platform/controls/dialog.h"

#include <algorithm>
#include <cctype>

#include "platform/controls/controls_internal.h"
#include "platform/controls/resources.h"

namespace platform::win {
namespace controls {
namespace {

// Builds a dialog from a table of controls and blocks in a message loop of its own until the
// dialog ends. DialogBoxIndirectParam hands the procedure to DialogWndProc through the creation
// parameters, and it is kept in the window's own state together with the ended flag and the
// result. EndDialog sets these and hides the window; the loop sees the flag, reads the result and
// then destroys the dialog. Messages pass through IsDialogMessage before they are translated, so
// dialog keys act first. Almost any message may destroy a window, hence the repeated LiveRec
// checks.
struct Dialog {
    DlgProc proc = nullptr;
    LParam init = 0;
    bool ended = false;
    intptr_t result = 0;
};

// Lives on DialogBoxIndirectParam's stack, so WM_NCCREATE copies both fields instead of keeping
// the pointer.
struct Setup {
    DlgProc proc;
    LParam init;
};

bool Owns(WindowRec* dlg, WindowRec* w) { return w && (w == dlg || IsChild(dlg, w)); }

// The button type is a field of several bits, so it is masked and compared whole. Check boxes
// share the class but fail here, which sends Enter on them to the default button.
bool IsPushButton(WindowRec* c) {
    return c->className == kButtonClass && ((c->style & BS_TYPEMASK) == BS_PUSHBUTTON || (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}

LResult DialogWndProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CreateStruct*>(lp);
        if (const auto* s = static_cast<const Setup*>(cs->createParams)) {
            State<Dialog>(w).proc = s->proc;
            State<Dialog>(w).init = s->init;
        }
        return 1;
    }
    Dialog& d = State<Dialog>(w);
    if (d.proc && msg != WM_PAINT && msg != WM_ERASEBKGND) {
        const intptr_t r = d.proc(w, msg, wp, lp);
        // WM_INITDIALOG's 0 is an answer too: the procedure put the focus itself.
        if (r || msg == WM_INITDIALOG) return r;
        // The procedure may have destroyed the window, and then there is nothing left for the
        // default handling.
        if (!LiveRec(w)) return 0;
    }
    switch (msg) {
    // The close box becomes a Cancel command sent to the same window, so the procedure can answer
    // it before the default ends the dialog.
    case WM_CLOSE: SendMessage(w, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0); return 0;
    case WM_COMMAND:
        // Unanswered OK and Cancel end the dialog with their number.
        if ((LoWord(wp) == IDOK || LoWord(wp) == IDCANCEL) && HiWord(wp) == BN_CLICKED) EndDialog(w, LoWord(wp));
        return 0;
    case WM_INITDIALOG: return 1;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

void EnsureDialogClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WindowClass c;
    c.name = kDialogClass;
    c.proc = &DialogWndProc;
    c.background = COLOR_BTNFACE + 1;
    RegisterClass(c);
}

// Both ranges include their ends. Timer and paint messages lie outside them, so a disabled owner
// still gets those.
bool IsInput(uint32_t m) {
    return (m >= WM_KEYDOWN && m <= 0x0109) || (m >= WM_MOUSEMOVE && m <= 0x020D);
}

}  // namespace
}  // namespace controls

using namespace controls;

intptr_t DialogBoxIndirectParam(WindowHandle owner, const DialogTemplate& t, DlgProc proc, LParam init) {
    EnsureDialogClass();
    // Checked before the owner is disabled, so this return has nothing to restore.
    if (t.width <= 0 || t.height <= 0 || t.width > kMaxClientSide || t.height > kMaxClientSide) return -1;
    WindowRec* own = LiveRec(owner);
    WindowRec* ownTop = own ? TopOf(own) : nullptr;
    // -1 stands for no owner and becomes CW_USEDEFAULT below. A centred position is clamped to 0
    // and cannot be mistaken for it: an owner 640 wide at left 0 and a dialog 260 wide give x =
    // 380 / 2 = 190.
    int x = -1, y = -1;
    if (ownTop) {
        Rect r;
        GetClientScreenRect(ownTop, r);
        x = std::max(0, r.left + (r.Width() - t.width) / 2);
        y = std::max(0, r.top + (r.Height() - t.height) / 2);
    }
    // The owner is disabled before the dialog is made, as WM_INITDIALOG may look.
    const bool ownerWasEnabled = ownTop && ownTop->enabled;
    if (ownTop) EnableWindow(ownTop, false);
    // Every return after the disabling must call this. An owner that was already disabled stays
    // so, and one destroyed meanwhile is left alone.
    auto restoreOwner = [&] {
        if (ownTop && LiveRec(ownTop) && ownerWasEnabled) EnableWindow(ownTop, true);
    };
    Setup setup{proc, init};
    // Made without WS_VISIBLE, so the controls and WM_INITDIALOG are done before the dialog is
    // shown.
    WindowRec* dlg = CreateWindowEx(0, kDialogClass, t.caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x < 0 ? CW_USEDEFAULT : x,
                                    y < 0 ? CW_USEDEFAULT : y, t.width, t.height, ownTop, 0, &setup);
    if (!dlg) {
        restoreOwner();
        return -1;
    }
    dlg->id = static_cast<uintptr_t>(t.id);
    // Table order becomes creation order and so tab order. One control that cannot be made undoes
    // the whole dialog.
    for (const DialogItem& it : t.items) {
        if (!CreateWindowEx(it.exStyle, it.className, it.text, WS_CHILD | WS_VISIBLE | it.style, it.x, it.y, it.width,
                            it.height, dlg, it.id, nullptr)) {
            DestroyWindow(dlg);
            restoreOwner();
            return -1;
        }
    }
    WindowRec* first = GetNextDlgTabItem(dlg, nullptr, false);
    if (SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WParam>(first), init) && LiveRec(first)) {
        SetFocusWindow(first);
        if (first->className == kEditClass) SendMessage(first, EM_SETSEL, 0, -1);
    }
    if (!LiveRec(dlg)) {
        restoreOwner();
        return -1;
    }
    ShowWindow(dlg, SW_SHOW);
    // Keys reach the dialog through the focus, so the dialog takes it itself when none of its
    // controls has it.
    if (!GetFocus() || !Owns(dlg, GetFocus())) SetFocusWindow(dlg);
    CurrentBackendObject().ModalStarted(*dlg, t.id);
    bool quit = false;
    int quitCode = 0;
    // If the procedure called EndDialog during WM_INITDIALOG, the body never runs and that result
    // is returned.
    while (LiveRec(dlg) && !State<Dialog>(dlg).ended) {
        Msg m;
        if (!PeekMessage(m)) {
            CurrentBackendObject().ModalIdle(*dlg);
            WaitMessage(100);
            continue;
        }
        // WM_QUIT is meant for the outermost loop. It is remembered here and posted again after
        // the clean-up, so nested dialogs unwind one after the other.
        if (m.message == WM_QUIT) {
            quit = true;
            quitCode = static_cast<int>(m.wParam);
            break;
        }
        // The owner and other disabled windows hear no input while the dialog is up.
        if (IsInput(m.message) && m.window && !Owns(dlg, LiveRec(m.window)) && !EnabledChain(LiveRec(m.window)))
            continue;
        if (IsDialogMessage(dlg, m)) continue;
        TranslateMessage(m);
        DispatchMessage(m);
    }
    intptr_t result = IDCANCEL;
    if (LiveRec(dlg)) {
        result = State<Dialog>(dlg).ended ? State<Dialog>(dlg).result : intptr_t{IDCANCEL};
        CurrentBackendObject().ModalEnded(*dlg, t.id, result);
    }
    // The owner is enabled before the dialog goes, so that it can take the activation back.
    restoreOwner();
    if (LiveRec(dlg)) DestroyWindow(dlg);
    if (ownTop && LiveRec(ownTop)) ActivateTopLevel(ownTop);
    if (quit) PostQuitMessage(quitCode);
    return result;
}

intptr_t DialogBoxParam(WindowHandle owner, int id, DlgProc proc, LParam init) {
    const DialogTemplate* t = FindDialogTable(id);
    return t ? DialogBoxIndirectParam(owner, *t, proc, init) : -1;
}

// Does not destroy the window: the procedure is usually still running inside it, and the modal
// loop does that later. A second call replaces the result.
bool EndDialog(WindowHandle dlg, intptr_t result) {
    WindowRec* w = LiveRec(dlg);
    if (!w || w->className != kDialogClass) return false;
    Dialog& d = State<Dialog>(w);
    d.ended = true;
    d.result = result;
    ShowWindow(w, SW_HIDE);
    return true;
}

// Walks the children backwards to get creation order. A null start, or one that is no usable tab
// stop, gives the first stop, or the last when going back.
WindowHandle GetNextDlgTabItem(WindowHandle dlg, WindowHandle from, bool previous) {
    WindowRec* d = LiveRec(dlg);
    if (!d) return nullptr;
    std::vector<WindowRec*> stops;
    for (auto it = d->children.rbegin(); it != d->children.rend(); ++it)
        if (((*it)->style & WS_TABSTOP) && (*it)->visible && (*it)->enabled) stops.push_back(*it);
    if (stops.empty()) return nullptr;
    auto at = std::find(stops.begin(), stops.end(), from);
    if (at == stops.end()) return previous ? stops.back() : stops.front();
    const ptrdiff_t i = at - stops.begin(), n = static_cast<ptrdiff_t>(stops.size());
    // Adding n - 1 steps back without a negative remainder: with 3 stops, back from 0 is (0 + 2) %
    // 3 = 2, and forward from 2 is 3 % 3 = 0.
    return stops[static_cast<size_t>((i + (previous ? n - 1 : 1)) % n)];
}

bool IsDialogMessage(WindowHandle dlg, const Msg& m) {
    WindowRec* d = LiveRec(dlg);
    WindowRec* target = LiveRec(m.window);
    if (!d || !Owns(d, target)) return false;
    // Tab, Enter and Escape act on key down; their characters are swallowed so that no control
    // receives them as text.
    if (m.message == WM_CHAR && (m.wParam == 9 || m.wParam == 13 || m.wParam == 27)) return true;
    if (m.message == WM_SYSKEYDOWN) {
        // Alt and a button's mnemonic letter presses it.
        const int vk = static_cast<int>(m.wParam & 0xFF);
        // Virtual key codes of letters and digits equal their upper case ASCII codes, so the
        // mnemonic can be compared after toupper.
        if (!((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return false;
        for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) {
            WindowRec* c = *it;
            char key = 0;
            StripMnemonic(c->title, &key);
            if (!key || std::toupper(static_cast<unsigned char>(key)) != vk || !c->visible) continue;
            // A disabled button does not end the search; a later control with the same letter may
            // still match.
            if (c->className == kButtonClass && c->enabled) {
                SendMessage(c, BM_CLICK, 0, 0);
                return true;
            }
            if (c->className == kStaticClass) {
                // A label's letter goes to the next tab stop made after it (its field).
                for (auto next = std::next(it); next != d->children.rend(); ++next) {
                    WindowRec* f = *next;
                    if (!(f->style & WS_TABSTOP) || !f->visible || !f->enabled) continue;
                    SetFocusWindow(f);
                    if (f->className == kEditClass) SendMessage(f, EM_SETSEL, 0, -1);
                    return true;
                }
            }
        }
        return false;
    }
    if (m.message != WM_KEYDOWN) return false;
    WindowRec* focus = LiveRec(GetFocus());
    switch (static_cast<int>(m.wParam)) {
    case VK_TAB: {
        WindowRec* next = GetNextDlgTabItem(d, Owns(d, focus) ? focus : nullptr, GetKeyState(VK_SHIFT) < 0);
        if (next) {
            SetFocusWindow(next);
            if (next->className == kEditClass) SendMessage(next, EM_SETSEL, 0, -1);
        }
        return true;
    }
    // Enter tries in turn an open combo box, which it closes, the focused push button, an enabled
    // default button, and last a bare IDOK command.
    case VK_RETURN: {
        if (focus && Owns(d, focus) && focus->className == kComboBoxClass && SendMessage(focus, CB_GETDROPPEDSTATE, 0, 0)) {
            SendMessage(focus, CB_SHOWDROPDOWN, 0, 0);
            return true;
        }
        if (focus && Owns(d, focus) && IsPushButton(focus)) {
            SendMessage(focus, BM_CLICK, 0, 0);
            return true;
        }
        for (WindowRec* c : d->children)
            if (c->className == kButtonClass && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && c->enabled) {
                SendMessage(c, BM_CLICK, 0, 0);
                return true;
            }
        SendMessage(d, WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
        return true;
    }
    case VK_ESCAPE:
        if (focus && Owns(d, focus) && focus->className == kComboBoxClass && SendMessage(focus, CB_GETDROPPEDSTATE, 0, 0)) {
            SendMessage(focus, CB_SHOWDROPDOWN, 0, 0);
            return true;
        }
        SendMessage(d, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
        return true;
    default: return false;
    }
}

bool SetDlgItemText(WindowHandle dlg, uintptr_t id, std::string_view cp932) {
    WindowHandle c = GetDlgItem(dlg, id);
    return c && SetWindowText(c, cp932);
}

// A missing control and an empty one both give an empty string.
std::string GetDlgItemText(WindowHandle dlg, uintptr_t id) {
    WindowHandle c = GetDlgItem(dlg, id);
    return c ? GetWindowText(c) : std::string();
}

bool CheckDlgButton(WindowHandle dlg, uintptr_t id, bool checked) {
    WindowHandle c = GetDlgItem(dlg, id);
    if (!c) return false;
    SendMessage(c, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return true;
}

bool IsDlgButtonChecked(WindowHandle dlg, uintptr_t id) {
    WindowHandle c = GetDlgItem(dlg, id);
    return c && SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace platform::win
