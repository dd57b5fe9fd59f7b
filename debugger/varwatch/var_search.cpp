// Dialog 108: searching the globals view's names up or down from its
// selection, with a history of the last 16 texts kept in the settings store.
#include <cctype>
#include <cstdio>

#include "debugger/varwatch/var_app.h"
#include "platform/controls/dialog.h"
#include "platform/settingsstore.h"

namespace dpvariable {
namespace {

namespace pw = platform::win;
namespace ps = platform::settings;

// The list's limit and also the number of stored values, Search00 to Search15.
constexpr int kHistory = 16;

// Lives on the stack of CApp::Search, which stays in the modal dialog call for as long as the
// dialog uses it.
struct SearchState {
    CVarModel* model;
    CVarWnd* view;
};

// Two digits with a leading zero: 3 gives "Search03". Reading and writing both take their names
// from here, so a changed format would lose the stored history.
std::string HistoryName(int i) {
    char n[16];
    std::snprintf(n, sizeof n, "Search%02d", i);
    return n;
}

std::vector<std::string> ListOf(pw::WindowHandle combo) {
    std::vector<std::string> out;
    const int n = int(pw::SendMessage(combo, pw::CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::string t;
        pw::SendMessage(combo, pw::CB_GETLBTEXT, pw::WParam(i), reinterpret_cast<pw::LParam>(&t));
        out.push_back(t);
    }
    return out;
}

void SetList(pw::WindowHandle combo, const std::vector<std::string>& items) {
    pw::SendMessage(combo, pw::CB_RESETCONTENT, 0, 0);
    for (const std::string& t : items) {
        // The message takes the address of this view, which lives for one pass of the loop; the
        // call has to be finished with it when it returns.
        const std::string_view v(t);
        pw::SendMessage(combo, pw::CB_ADDSTRING, 0, reinterpret_cast<pw::LParam>(&v));
    }
}

bool BeginsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    // The casts matter: std::tolower is undefined for a negative char, which the bytes of Japanese
    // text can be.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(uint8_t(s[i])) != std::tolower(uint8_t(prefix[i]))) return false;
    return true;
}

// The text goes first; the first older entry it begins is dropped; 16 stay.
void Remember(pw::WindowHandle combo, const std::string& text) {
    // The newest text is at index 0. With "abc" and "ab" stored, remembering "A" drops "abc", the
    // first that begins with it, and leaves "A", "ab".
    std::vector<std::string> items = ListOf(combo);
    for (size_t i = 0; i < items.size(); ++i)
        if (BeginsWithNoCase(items[i], text)) {
            items.erase(items.begin() + std::ptrdiff_t(i));
            break;
        }
    items.insert(items.begin(), text);
    if (items.size() > size_t(kHistory)) items.resize(kHistory);
    SetList(combo, items);
}

// Looks at the rows beyond the selection, never at the selected row first, so that repeated
// searches walk from hit to hit. Searching down stops at the last row; searching up from the first
// row, or with nothing selected, starts again at the bottom.
void Find(pw::WindowHandle dlg, SearchState* st, bool up) {
    std::string text = pw::GetDlgItemText(dlg, kSearchCombo);
    if (text.size() > 16383) text.resize(16383);
    if (text.empty()) return;
    CVarModel& m = *st->model;
    const int rows = m.Count({ScopeKind::Globals});
    const int sel = st->view->Selected();
    int found = -1;
    auto matches = [&](int row) {
        // A row is a position in the filtered list, so it is turned into the machine's global
        // index before the name is asked for.
        const char* name = m.vdb() ? m.vdb()->GetGlobalName(m.GetShownGlobal(row)) : nullptr;
        return name && ContainsAtCharacter(name, text);
    };
    if (up) {
        int start = sel - 1;
        if (start < 0) start = rows - 1;
        // The bound covers a selection that lies behind the end of the list. With no rows the
        // start is -1 and the loop does not run.
        for (int r = std::min(start, rows - 1); r >= 0 && found < 0; --r)
            if (matches(r)) found = r;
    } else {
        for (int r = sel < 0 ? 0 : sel + 1; r < rows && found < 0; ++r)
            if (matches(r)) found = r;
    }
    // Nothing is remembered and the selection stays, so a text enters the history only after a
    // hit.
    if (found < 0) {
        pw::MessageBox(dlg, "検索終了しました", "検索", pw::MB_OK);
        return;
    }
    Remember(pw::GetDlgItem(dlg, kSearchHistory), text);
    pw::SetDlgItemText(dlg, kSearchCombo, text);
    st->view->Select(found);
    st->view->ScrollToLine(found, true);
    st->view->Refresh();
}

intptr_t SearchProc(pw::WindowHandle dlg, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    // Null until WM_INITDIALOG has stored the state, so messages before that must not use it.
    auto* st = static_cast<SearchState*>(pw::GetUserData(dlg));
    switch (msg) {
    case pw::WM_INITDIALOG: {
        st = reinterpret_cast<SearchState*>(lp);
        pw::SetUserData(dlg, st);
        std::vector<std::string> items;
        std::string first;
        for (int i = 0; i < kHistory; ++i) {
            ps::Value v;
            // A slot that is absent or not text is passed over, and the later ones are still read.
            if (!ps::Read(ps::Scope::User, kSettingsKey, HistoryName(i), &v) || v.type != ps::Value::Type::Text) continue;
            std::string t = v.bytes.substr(0, std::min<size_t>(v.bytes.size(), 2048));
            // Stored bytes may carry a NUL, and the text ends there.
            if (const size_t nul = t.find('\0'); nul != std::string::npos) t.resize(nul);
            // Only slot 0 fills the field. If that slot is empty the field stays empty, even when
            // older texts are listed.
            if (i == 0) first = t;
            if (!t.empty()) items.push_back(t);
        }
        SetList(pw::GetDlgItem(dlg, kSearchHistory), items);
        pw::SetDlgItemText(dlg, kSearchCombo, first);
        // The range 0 to -1 selects the whole text, so typing replaces it.
        pw::SendMessage(pw::GetDlgItem(dlg, kSearchCombo), pw::EM_SETSEL, 0, pw::LParam(-1));
        return 1;
    }
    case pw::WM_COMMAND:
        if (pw::LoWord(wp) == kSearchHistory && pw::HiWord(wp) == pw::CBN_SELCHANGE) {
            pw::WindowHandle list = pw::GetDlgItem(dlg, kSearchHistory);
            std::string t;
            const int sel = int(pw::SendMessage(list, pw::CB_GETCURSEL, 0, 0));
            // Without a selection the string stays empty, and the field is cleared.
            if (sel >= 0) pw::SendMessage(list, pw::CB_GETLBTEXT, pw::WParam(sel), reinterpret_cast<pw::LParam>(&t));
            pw::SetDlgItemText(dlg, kSearchCombo, t);
            return 1;
        }
        switch (pw::LoWord(wp)) {
        case kSearchUp: Find(dlg, st, true); return 1;
        // Enter arrives as IDOK and searches down, like the default button.
        case pw::IDOK:
        case kSearchDown: Find(dlg, st, false); return 1;
        case pw::IDCANCEL:
        case kSearchCancel: {
            const std::vector<std::string> items = ListOf(pw::GetDlgItem(dlg, kSearchHistory));
            // All 16 slots are written on closing, the unused ones as empty text, so that entries
            // of a longer earlier list do not come back. Until then the history lives in the combo
            // box alone.
            for (int i = 0; i < kHistory; ++i) {
                ps::Value v;
                v.type = ps::Value::Type::Text;
                v.bytes = size_t(i) < items.size() ? items[size_t(i)] : "";
                ps::Write(kSettingsKey, HistoryName(i), v);
            }
            pw::EndDialog(dlg, -1);
            return 1;
        }
        default: return 0;
        }
    default: return 0;
    }
}

}  // namespace

void CApp::Search() {
    // Dialog units of the table, at 3/2 and 13/8 pixels each.
    auto X = [](int du) { return du * 3 / 2; };
    // The integer division cuts fractions: the height of 65 units is 845 / 8 = 105 pixels.
    auto Y = [](int du) { return du * 13 / 8; };
    pw::DialogTemplate t;
    t.id = kSearchDialog;
    t.caption = "検索";
    t.width = X(229);
    t.height = Y(65);
    t.items = {
        {pw::kStaticClass, "検索文字列(&N):", 0, pw::SS_LEFT, X(5), Y(10), X(46), Y(8)},
        // The kit's combo box is a list only: the field and its history are two controls.
        {pw::kEditClass, "", kSearchCombo, pw::WS_BORDER | pw::ES_AUTOHSCROLL | pw::WS_TABSTOP, X(55), Y(5), X(110), Y(12)},
        {pw::kComboBoxClass, "", kSearchHistory, pw::CBS_DROPDOWNLIST | pw::WS_TABSTOP, X(55), Y(25), X(110), Y(150)},
        {pw::kButtonClass, "上検索", kSearchUp, pw::BS_PUSHBUTTON | pw::WS_TABSTOP, X(175), Y(5), X(50), Y(14)},
        {pw::kButtonClass, "下検索", kSearchDown, pw::BS_DEFPUSHBUTTON | pw::WS_TABSTOP, X(175), Y(25), X(50), Y(14)},
        {pw::kButtonClass, "ｷｬﾝｾﾙ", kSearchCancel, pw::BS_PUSHBUTTON | pw::WS_TABSTOP, X(175), Y(45), X(50), Y(14)},
    };
    // The search moves the selection of the globals view, whichever window is in front.
    SearchState st{&model_, &views_[kModeGlobals]};
    pw::DialogBoxIndirectParam(window, t, SearchProc, reinterpret_cast<pw::LParam>(&st));
}

}  // namespace dpvariable
