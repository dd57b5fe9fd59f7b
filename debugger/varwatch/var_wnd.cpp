/*
 * Shows the variable model as rows of fixed-width text and turns mouse actions into page changes
 * and edits. One class serves every view: the mode, and in the detail view the page on top of its
 * stack, is turned by VarScope into the scope that counting, drawing, clicking and editing share.
 * A click in another view starts a new stack in the detail view, a click inside it goes one page
 * deeper, and a right click comes back. Column widths are kept between calls, so Refresh and
 * OnPaint recompute them before sizes or rows are worked out. Edits go through a small modal input
 * box and then to the machine's pages.
 */
#include "debugger/varwatch/var_wnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/controls/dialog.h"

namespace dpvariable {
namespace {

namespace pw = platform::win;

// One text cell is 8 by 16 pixels. Columns count half-width cells, and a two-byte character takes
// two.
constexpr int kRow = 16;
constexpr int kHalf = 8;
constexpr pw::ColorRef kTypeColour = pw::Rgb(0, 0, 192);
constexpr pw::ColorRef kNormal = pw::Rgb(0, 0, 0);
constexpr pw::ColorRef kOtherKind = pw::Rgb(128, 128, 128);
constexpr pw::ColorRef kFunction = pw::Rgb(138, 46, 71);
constexpr pw::ColorRef kString = pw::Rgb(0, 96, 0);
constexpr pw::ColorRef kArray = pw::Rgb(128, 0, 128);
constexpr pw::ColorRef kReference = pw::Rgb(128, 64, 192);
constexpr pw::ColorRef kCount = pw::Rgb(128, 192, 128);
constexpr pw::ColorRef kWideSpace = pw::Rgb(192, 192, 255);

// Types without a colour of their own fall to the reference colour; these are mostly the ones
// whose value leads to another page.
pw::ColorRef ValueColour(int type) {
    switch (type) {
    case kTypeInt: case kTypeFloat: case kTypeBool: case kTypeLint: return kNormal;
    case kTypeString: return kString;
    case kTypeFuncType: return kFunction;
    default: return kReference;
    }
}

// The clamp matters: a text longer than its column gives a negative count, which as size_t would
// ask for a gigantic string.
std::string Pad(int columns) { return std::string(size_t(std::max(0, columns)), ' '); }

// Bytes equal columns here because a two-byte character is also two cells wide, as DrawText counts
// it.
int Columns(const std::string& t) { return int(t.size()); }

// ---- dialog 103 ----
struct InputState {
    // Both the text to start with and the result; it is replaced only when the box is accepted.
    std::string* text;
    pw::Point at;
};

intptr_t InputProc(pw::WindowHandle dlg, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    auto* st = static_cast<InputState*>(pw::GetUserData(dlg));
    switch (msg) {
    case pw::WM_INITDIALOG: {
        // The parameter carries the state in this message alone, so it is stored in the window for
        // the later ones.
        st = reinterpret_cast<InputState*>(lp);
        pw::SetUserData(dlg, st);
        pw::SetDlgItemText(dlg, kInputEdit, *st->text);
        // The box is moved to the point given in screen pixels, and its two controls are laid out
        // for the 160 by 24 size.
        pw::MoveWindow(dlg, st->at.x, st->at.y, 160, 24, false);
        pw::MoveWindow(pw::GetDlgItem(dlg, kInputEdit), 2, 2, 160 - 24, 24 - 4, false);
        pw::MoveWindow(pw::GetDlgItem(dlg, kInputClose), 160 - 24 + 2, 2, 20, 20, false);
        return 1;
    }
    case pw::WM_COMMAND:
        switch (pw::LoWord(wp)) {
        case pw::IDOK: {
            std::string t = pw::GetDlgItemText(dlg, kInputEdit);
            if (t.size() > 2048) t.resize(2048);
            // An empty field ends like a cancel, so the caller's text and the variable stay as
            // they were.
            if (t.empty()) {
                pw::EndDialog(dlg, -1);
            } else {
                *st->text = t;
                pw::EndDialog(dlg, 0);
            }
            return 1;
        }
        case pw::IDCANCEL:
        case kInputClose:
            pw::EndDialog(dlg, -1);
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

}  // namespace

// Returns 0 when a text was accepted and -1 when the box was dismissed. The call is modal, so the
// state may live on this stack frame.
int RunInputDialog(HWND owner, pw::Point screen, std::string* text) {
    pw::DialogTemplate t;
    t.id = kInputDialog;
    t.width = 160;
    t.height = 24;
    t.items = {{pw::kEditClass, "", kInputEdit, pw::WS_BORDER | pw::ES_AUTOHSCROLL | pw::WS_TABSTOP, 2, 2, 136, 20},
               {pw::kButtonClass, "×", kInputClose, pw::BS_PUSHBUTTON, 138, 2, 20, 20}};
    InputState st{text, screen};
    return int(pw::DialogBoxIndirectParam(owner, t, InputProc, reinterpret_cast<pw::LParam>(&st)));
}

// Keeps borrowed pointers, which must outlive the window. The detail view is where clicks in this
// one open pages, and it may be null.
void CVarWnd::Setup(ViewMode mode, CVarModel* model, HWND frame, CVarWnd* detail) {
    mode_ = mode;
    model_ = model;
    frame_ = frame;
    detail_ = detail;
}

// False means that there are no variable rows: the page list, the call stack, and a detail view
// with no page or with one of another kind. Callers must not use the scope then.
bool CVarWnd::VarScope(Scope* s) const {
    switch (mode_) {
    case kModeGlobals: *s = {ScopeKind::Globals}; return true;
    case kModeFunction: *s = {ScopeKind::Function}; return true;
    case kModeDetail: {
        const int p = TopPage();
        if (p < 0 || !model_->pages()) return false;
        // The kind is asked anew at each call, because the machine may have released or reused the
        // page since it was opened.
        switch (model_->pages()->GetPageKind(p)) {
        case kPageLocal: *s = {ScopeKind::Local, p}; return true;
        case kPageArray: *s = {ScopeKind::Array, p}; return true;
        case kPageStruct: *s = {ScopeKind::Struct, p}; return true;
        default: return false;
        }
    }
    default: return false;
    }
}

int CVarWnd::GetLineCount() {
    if (!model_) return 0;
    switch (mode_) {
    case kModePages: return model_->Count({ScopeKind::Pages});
    case kModeStack: return model_->Count({ScopeKind::Stack});
    default: break;
    }
    Scope s;
    return VarScope(&s) ? model_->Count(s) : 0;
}

void CVarWnd::ComputeWidths() {
    if (!model_) return;
    switch (mode_) {
    case kModePages: pageWidth_ = model_->Widths({ScopeKind::Pages}).name; break;
    case kModeGlobals: globals_ = model_->Widths({ScopeKind::Globals}); break;
    case kModeFunction: function_ = model_->Widths({ScopeKind::Function}); break;
    case kModeStack: stackWidth_ = model_->Widths({ScopeKind::Stack}).name; break;
    case kModeDetail: {
        Scope s;
        // Zero widths replace those of the page shown before, once there is no page to measure.
        detailWidths_ = VarScope(&s) ? model_->Widths(s) : ScopeWidths{};
        break;
    }
    }
}

int CVarWnd::GetMaxColumns() {
    Scope s;
    switch (mode_) {
    // The 21 columns are the "%6d : " head with 9, one space after the label and "(%9d)" with 11.
    case kModePages: return pageWidth_ + 21;
    case kModeGlobals: return globals_.value + globals_.name + 4 + (typeNames ? globals_.type : 0);
    case kModeFunction: return function_.type + function_.name + function_.value + 4;
    case kModeStack: return stackWidth_;
    case kModeDetail:
        if (!VarScope(&s)) return 0;
        // An array row has no type or name; its 11 columns are "[%6d]" with 8 and " : " with 3.
        if (s.kind == ScopeKind::Array) return detailWidths_.value + 11;
        return detailWidths_.type + detailWidths_.name + detailWidths_.value + 4;
    }
    return 0;
}

// Piece by piece, a full-width space shown as a box so that it can be seen.
int CVarWnd::DrawText(pw::Dc dc, int x, int y, const std::string& text, pw::ColorRef c) {
    // Counts cells from the start of this text. The total is returned so that the caller can place
    // the next piece.
    int col = 0;
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        // A lead byte that ends the text has no partner and is drawn below as a single cell, so
        // nothing is read past the end.
        if (IsVarLeadByte(b) && i + 1 < text.size()) {
            const std::string ch = text.substr(i, 2);
            if (ch == "　") {
                pw::SetTextColor(dc, kWideSpace);
                pw::TextOut(dc, x + col * kHalf, y, "□");
            } else {
                pw::SetTextColor(dc, c);
                pw::TextOut(dc, x + col * kHalf, y, ch);
            }
            col += 2;
            i += 2;
            continue;
        }
        if (b == '\t') {
            // Moves to the next multiple of 4 counted from the start of this text: column 5 goes
            // to 8, and column 4 also goes to 8, so a tab takes at least one cell.
            const int to = (col / 4 + 1) * 4;
            pw::TextOut(dc, x + col * kHalf, y, Pad(to - col));
            col = to;
        } else {
            pw::SetTextColor(dc, c);
            pw::TextOut(dc, x + col * kHalf, y, text.substr(i, 1));
            ++col;
        }
        ++i;
    }
    return col;
}

int CVarWnd::DrawVariable(pw::Dc dc, const Scope& s, int row, int x, int y, int typeWidth, int nameWidth,
                          bool withType) {
    std::string typeText, valueText;
    int type = -1;
    // Everything is fetched before the first piece is drawn, so an unreadable row stays blank and
    // returns 0 instead of being half drawn.
    if (!model_->GetTypeText(s, row, &typeText) || !model_->GetValueText(s, row, &valueText) ||
        !model_->GetType(s, row, &type))
        return 0;
    int col = 0;
    if (s.kind == ScopeKind::Array) {
        char idx[32];
        std::snprintf(idx, sizeof idx, "[%6d]", row);
        col += DrawText(dc, x, y, idx, kTypeColour);
        col += DrawText(dc, x + col * kHalf, y, " : ", kNormal);
        col += DrawText(dc, x + col * kHalf, y, valueText, ValueColour(type));
        return col;
    }
    if (withType) {
        col += DrawText(dc, x, y, typeText, kTypeColour);
        // Fills the type column up, so that the names of all rows start in the same place.
        col += DrawText(dc, x + col * kHalf, y, Pad(typeWidth - Columns(typeText)), kNormal);
    }
    const std::optional<std::string> name = model_->GetName(s, row);
    col += DrawText(dc, x + col * kHalf, y, " ", kNormal);
    // Without a name the row ends after its type, and no value is shown.
    if (!name) return col;
    col += DrawText(dc, x + col * kHalf, y, *name + Pad(nameWidth + 1 - Columns(*name)), kNormal);
    col += DrawText(dc, x + col * kHalf, y, " : ", kNormal);
    col += DrawText(dc, x + col * kHalf, y, valueText, ValueColour(type));
    return col;
}

// Returns the columns drawn, 0 for a row that cannot be shown. Under the row goes a line whose
// colour tells the selection, a row that opens something, or a plain value.
int CVarWnd::DrawLine(pw::Dc dc, int line, int x, int y) {
    if (!model_ || !dc) return 0;
    int col = 0;
    bool plain = false;
    if (mode_ == kModePages) {
        std::string label;
        if (!model_->GetPageLabel(line, &label)) return 0;
        char head[32];
        std::snprintf(head, sizeof head, "%6d : ", line);
        col += DrawText(dc, x, y, head, kNormal);
        pw::ColorRef c = kOtherKind;
        switch (model_->pages()->GetPageKind(line)) {
        case kPageGlobal: c = kNormal; break;
        case kPageLocal: c = kFunction; break;
        case kPageString: c = kString; break;
        case kPageArray: c = kArray; break;
        case kPageStruct: c = kTypeColour; break;
        default: break;
        }
        col += DrawText(dc, x + col * kHalf, y, label + Pad(pageWidth_ - Columns(label)) + " ", c);
        char count[32];
        std::snprintf(count, sizeof count, "(%9d)", model_->GetPageRefCount(line));
        // Half a cell of extra space sets the reference count off from the label.
        col += DrawText(dc, x + col * kHalf + kHalf / 2, y, count, kCount);
    } else if (mode_ == kModeStack) {
        const std::optional<std::string> label = model_->GetFrameLabel(line);
        if (label) col += DrawText(dc, x, y, *label, kFunction);
    } else {
        Scope s;
        if (!VarScope(&s)) return 0;
        const ScopeWidths& w = mode_ == kModeGlobals ? globals_ : mode_ == kModeFunction ? function_ : detailWidths_;
        // The type column can be switched off in the globals view alone; the other variable views
        // draw it, except for array rows.
        col = DrawVariable(dc, s, line, x, y, w.type, w.name, mode_ != kModeGlobals || typeNames);
        int type = -1;
        // Plain means that the value is shown in the row itself; a row that is not plain leads to
        // a page and gets the other hover colour.
        plain = model_->GetType(s, line, &type) && CVarModel::IsPlainType(type);
    }
    // The selection and the row under the mouse are underlined.
    pw::GdiObject brush = nullptr;
    // The selection is tested first, so a selected row keeps its colour under the mouse.
    if (line == selected_) {
        brush = selectedBrush_;
    } else if (line == hover_) {
        brush = (mode_ == kModePages || mode_ == kModeStack || !plain) ? hoverRef_ : hoverPlain_;
    }
    if (brush && col > 0) {
        // One pixel high, on the last line of the row, and as wide as the text that was drawn.
        const pw::Rect r{x, y + kRow - 1, x + col * kHalf, y + kRow};
        pw::FillRect(dc, r, brush);
    }
    return col;
}

// Each scroll bar is set only when its extent has changed, while the repaint is asked for every
// time, since values can change without changing either size.
void CVarWnd::Refresh() {
    if (!pw::IsWindow(window)) return;
    ComputeWidths();
    const int width = GetMaxColumns(), count = GetLineCount();
    pw::Rect r;
    pw::GetClientRect(window, r);
    if (width != lastWidth_) {
        pw::ScrollInfo si;
        si.mask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
        si.max = width + 1;
        si.page = uint32_t(std::max(0, r.Width() / kHalf));
        // Keeps the old position as far as it still fits. With a width of 0 the inner bound is -1,
        // and the outer one makes it 0.
        si.pos = std::max(0, std::min(pw::GetScrollPos(window, pw::SB_HORZ), width - 1));
        pw::SetScrollInfo(window, pw::SB_HORZ, si, true);
        lastWidth_ = width;
    }
    if (count != lastCount_) {
        pw::ScrollInfo si;
        si.mask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
        si.max = std::max(0, count - 1);
        si.page = uint32_t(std::max(0, r.Height() / kRow));
        // If the list shrinks from 100 rows to 10 while the position is 40, it becomes 9, the last
        // row.
        si.pos = std::max(0, std::min(pw::GetScrollPos(window, pw::SB_VERT), count - 1));
        pw::SetScrollInfo(window, pw::SB_VERT, si, true);
        lastCount_ = count;
    }
    pw::InvalidateRect(window, nullptr, false);
}

// Puts a page on the detail view's stack. With reset it starts a new trail; without it the pages
// below stay, for the right click to return to.
void CVarWnd::OpenPage(int page, bool reset) {
    if (!model_ || !model_->pages()) return;
    // Opening the page that is already on top changes nothing, so its selection and its remembered
    // row survive.
    if (!stack_.empty() && stack_.back().page == page) return;
    selected_ = -1;
    const int kind = model_->pages()->GetPageKind(page);
    // String pages, the global page and numbers that name no page are turned away, so at the time
    // of opening an entry is a local, array or struct page.
    if (kind != kPageLocal && kind != kPageArray && kind != kPageStruct) return;
    if (reset) stack_.clear();
    // Row -1 and scroll 0 hold until a click in this page records where the user left it.
    stack_.push_back({page, -1, 0});
    ComputeWidths();
    Refresh();
}

int CVarWnd::RowAt(int y) {
    if (!pw::IsWindow(window)) return -1;
    // The scroll position counts rows, not pixels: at y = 20 with position 3, (20 + 48) / 16 gives
    // row 4.
    const int row = (y + kRow * pw::GetScrollPos(window, pw::SB_VERT)) / kRow;
    return row >= 0 && row < GetLineCount() ? row : -1;
}

LResult CVarWnd::OnCreate(HWND w, WParam wp, LParam lp) {
    const LResult r = CTextChildWnd::OnCreate(w, wp, lp);
    ComputeWidths();
    // The three brushes belong to this window and are deleted in OnDestroy.
    hoverRef_ = pw::CreateSolidBrush(pw::Rgb(0, 0, 192));
    hoverPlain_ = pw::CreateSolidBrush(pw::Rgb(192, 192, 192));
    selectedBrush_ = pw::CreateSolidBrush(pw::Rgb(192, 0, 0));
    return r;
}

LResult CVarWnd::OnPaint(HWND w, WParam wp, LParam lp) {
    // The machine may have run since the last paint, and the columns would not line up with widths
    // taken from older values.
    ComputeWidths();
    return CTextChildWnd::OnPaint(w, wp, lp);
}

LResult CVarWnd::OnMouseMove(HWND, WParam, LParam lp) {
    pw::SetCursor(pw::IDC_ARROW);
    // Mouse coordinates are signed 16-bit values; without the cast a point above the window would
    // become a large positive one.
    const int row = RowAt(int(int16_t(pw::HiWord(uintptr_t(lp)))));
    // Repaints only when the mouse enters another row, not at every movement.
    if (row != hover_) {
        hover_ = row;
        pw::InvalidateRect(window, nullptr, false);
    }
    return 0;
}

LResult CVarWnd::OnMouseWheel(HWND w, WParam wp, LParam lp) {
    const int delta = int(int16_t(pw::HiWord(wp)));
    // Three lines per message whatever the size of the turn; only its sign is used. Each step goes
    // through the scroll message, so it moves like a click on the bar's arrow.
    for (int i = 0; i < 3 && delta != 0; ++i)
        pw::SendMessage(w, pw::WM_VSCROLL, delta > 0 ? pw::SB_LINEUP : pw::SB_LINEDOWN, 0);
    (void)lp;
    return 0;
}

LResult CVarWnd::OnKillFocus(HWND w, WParam wp, LParam lp) {
    hover_ = -1;
    Refresh();
    return CTextChildWnd::OnKillFocus(w, wp, lp);
}

LResult CVarWnd::OnLButtonUp(HWND w, WParam, LParam lp) {
    const int row = RowAt(int(int16_t(pw::HiWord(uintptr_t(lp)))));
    if (model_ && row >= 0) {
        switch (mode_) {
        case kModePages:
            // In the page list a row is the page number itself.
            if (detail_) detail_->OpenPage(row, true);
            selected_ = row;
            break;
        case kModeStack: {
            const int p = model_->GetFramePage(row);
            if (p >= 0 && detail_) detail_->OpenPage(p, true);
            selected_ = row;
            break;
        }
        default: {
            Scope s;
            int type = -1;
            int32_t value = 0;
            if (!VarScope(&s) || !model_->GetType(s, row, &type)) break;
            const bool readable = model_->GetValue(s, row, &value);
            if (mode_ == kModeDetail) {
                // Saved before a deeper page is opened, because OnRButtonUp restores the row and
                // the scroll position from this entry.
                stack_.back().row = row;
                stack_.back().scroll = pw::GetScrollPos(w, pw::SB_VERT);
                if (CVarModel::IsPlainType(type)) {
                    selected_ = row;
                } else if (readable) {
                    // The word of a variable that is not plain is the number of its page; false
                    // keeps the current page below it for the way back.
                    OpenPage(value, false);
                }
                break;
            }
            selected_ = row;
            if (CVarModel::IsPlainType(type)) {
                if (mode_ == kModeGlobals && detail_ && !detail_->stack_.empty()) {
                    detail_->stack_.pop_back();
                    detail_->Refresh();
                }
            } else if (readable && detail_) {
                // From the globals or the function view the trail starts anew, so a right click
                // cannot lead back into an unrelated page.
                detail_->OpenPage(value, true);
            }
            break;
        }
        }
    }
    pw::SetFocusWindow(w);
    Refresh();
    return 0;
}

LResult CVarWnd::OnRButtonUp(HWND, WParam, LParam lp) {
    const int row = RowAt(int(int16_t(pw::HiWord(uintptr_t(lp)))));
    if (mode_ == kModeStack && model_ && row >= 0) {
        const int p = model_->GetFramePage(row);
        const int on = p >= 0 ? model_->pages()->GetPageAttribute(p) : -1;
        // -1 means that the frame has no such page, and then the selection stays where it was.
        if (on != -1 && detail_) {
            detail_->OpenPage(on, true);
            selected_ = row;
        }
    } else if (mode_ == kModeDetail && stack_.size() >= 2) {
        // At least two entries are required, so the page the trail began with stays open.
        stack_.pop_back();
        selected_ = stack_.back().row;
        // Refresh comes before the position is set, because the scroll range must first fit the
        // page returned to; the range of a shorter page would cut the position.
        Refresh();
        if (stack_.back().scroll >= 0) pw::SetScrollPos(window, pw::SB_VERT, stack_.back().scroll, true);
    }
    Refresh();
    return 0;
}

LResult CVarWnd::OnLButtonDblClk(HWND w, WParam, LParam lp) {
    const int row = RowAt(int(int16_t(pw::HiWord(uintptr_t(lp)))));
    if (model_ && row >= 0) {
        if (mode_ == kModePages) {
            if (detail_) detail_->OpenPage(row, true);
            selected_ = row;
            if (model_->pages()->GetPageKind(row) == kPageString) {
                std::string text;
                model_->GetPageLabel(row, &text);
                // The label of a string page stands in quotes; the first and last characters are
                // taken off for editing.
                text = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
                const pw::Point at = pw::ClientToScreen(w, {int(int16_t(pw::LoWord(uintptr_t(lp)))),
                                                            int(int16_t(pw::HiWord(uintptr_t(lp))))});
                // Half of the 160 by 24 box is subtracted, which centres it on the mouse.
                if (RunInputDialog(frame_, {at.x - 80, at.y - 12}, &text) == 0) {
                    IMemory* m = model_->pages()->GetPage(row);
                    const int32_t n = int32_t(text.size()) + 1;
                    // The buffer is asked for after Alloc, which may have replaced it, and the
                    // size must cover the text and its NUL before anything is copied.
                    if (m && m->Alloc(n) && m->GetBuffer() && m->GetSize() >= n)
                        std::memcpy(m->GetBuffer(), text.c_str(), size_t(n));
                }
            }
        } else if (mode_ != kModeStack) {
            Scope s;
            int type = -1;
            if (VarScope(&s) && model_->GetType(s, row, &type) && type >= 10 && type <= 55) {
                const pw::Point at = pw::ClientToScreen(w, {int(int16_t(pw::LoWord(uintptr_t(lp)))),
                                                            int(int16_t(pw::HiWord(uintptr_t(lp))))});
                // Edit reads this position when it opens the box, so it is set first.
                editAt_ = {at.x - 80, at.y - 12};
                Edit(s, row, type);
            }
        }
    }
    Refresh();
    return 0;
}

// Lets the user change one plain value: the current one is turned into text, and the answer is
// parsed back for the same type. Function variables are plain too but are not edited here.
void CVarWnd::Edit(const Scope& s, int row, int type) {
    if (type != kTypeInt && type != kTypeFloat && type != kTypeString && type != kTypeBool && type != kTypeLint)
        return;
    int32_t v = 0;
    if (!model_->GetValue(s, row, &v)) return;
    std::string text;
    char buf[64];
    if (type == kTypeFloat) {
        float f;
        // The word holds the float's bits, so they are copied, not converted.
        std::memcpy(&f, &v, 4);
        std::snprintf(buf, sizeof buf, "%f", double(f));
        text = buf;
    } else if (type == kTypeString) {
        std::string shown = model_->GetValueText(type, v);
        // GetValueText quotes the string: "abc" comes back with five characters, and the middle
        // three are offered.
        text = shown.size() >= 2 ? shown.substr(1, shown.size() - 2) : "";
    } else {
        std::snprintf(buf, sizeof buf, "%d", v);
        text = buf;
    }
    if (RunInputDialog(frame_, editAt_, &text) != 0) return;
    if (type == kTypeString) {
        // The text goes into the string's page, so the variable's word, the page number, does not
        // change.
        model_->WriteString(s, row, text);
        return;
    }
    int32_t word = 0;
    // Text that does not parse writes nothing, and the old value stays.
    if (CVarModel::ParseValue(type, text, &word)) model_->WriteValue(s, row, word);
}

LResult CVarWnd::OnDestroy(HWND w, WParam wp, LParam lp) {
    for (pw::GdiObject* b : {&hoverRef_, &hoverPlain_, &selectedBrush_}) {
        if (*b) pw::DeleteObject(*b);
        *b = nullptr;
    }
    // No width or count is -1, so if the window is created again its first Refresh sets both
    // scroll bars.
    lastWidth_ = lastCount_ = -1;
    return CTextChildWnd::OnDestroy(w, wp, lp);
}

}  // namespace dpvariable
