// The window kit's demo windows, built as a developer tool would be.
#include "tests/window_kit/demo.h"

#include <cstdio>
#include <string_view>

#include "platform/controls/dialog.h"
#include "platform/controls/resources.h"

namespace kitdemo {
namespace {

// Builds two top-level windows with their child controls and answers their messages, keeping the
// outcome in a single global state object. OpenDemo registers the resources and window classes
// once, resets that state and creates the windows, whose WM_CREATE handlers store the child
// handles in it. Menu picks and toolbar presses both reach Command as WM_COMMAND ids, while the
// settings dialog copies its controls back on OK. The text pane paints itself from the shared
// state and its own scroll position, so a change to what it draws needs an invalidate. Destroying
// the main frame takes the second one along and posts the quit message.
constexpr int kMenuId = 1;
constexpr int kStripId = 400;
constexpr int kToolbarId = 10, kTextId = 11, kStatusId = 12, kTreeId = 20, kTreeStatusId = 21;
constexpr uintptr_t kProgressTimer = 7;

Demo g_demo;

// The message carries a pointer to the string_view itself, not to its characters, so the length
// travels with it. The view lives in this call's frame, which is long enough because SendMessage
// returns only after the bar has handled it.
void Status(pw::WindowHandle bar, int part, std::string_view text) {
    pw::SendMessage(bar, pw::SB_SETTEXTA, static_cast<pw::WParam>(part), reinterpret_cast<pw::LParam>(&text));
}

void AddResources() {
    static bool done = false;
    if (done) return;
    done = true;
    pw::AddMenuTable(kMenuId, {
        {"ファイル(&F)", 0, 0, {{"設定(&S)...", kCmdSettings, 0, {}}, {"名前を付けて保存(&A)...", kCmdSave, 0, {}},
                                {"色(&C)...", kCmdColor, 0, {}}, {"フォルダ(&O)...", kCmdFolder, 0, {}}, {"", 0, 0, {}},
                                {"終了(&X)", kCmdExit, 0, {}}}},
        {"表示(&V)", 0, 0, {{"折り返し(&W)", kCmdWrap, 0, {}}, {"", 0, 0, {}}, {"小(&1)", kCmdSmall, 0, {}},
                            {"中(&2)", kCmdMiddle, 0, {}}, {"大(&3)", kCmdLarge, 0, {}}}},
    });
    // Run (a green arrow), stop (a red square) and watch (an eye), 16 x 15 each.
    pw::PictureTable strip;
    // Three 16-pixel cells side by side; a cell's position is the image number used later: 0 run,
    // 1 stop, 2 watch. The toolbar and the tree's image list both cut this strip, so moving a cell
    // changes both. The '.' has no palette entry.
    strip.rows = {
        "................................................",
        "................................................",
        "....g...............rrrrrrrrrr..................",
        "....gg..............rrrrrrrrrr..................",
        "....ggg.............rrrrrrrrrr..........kkkkkk..",
        "....gggg............rrrrrrrrrr........kkwwwwwwkk",
        "....ggggg...........rrrrrrrrrr.......kwwwbbbbwwwk",
        "....gggggg..........rrrrrrrrrr......kwwwbbkkbbwwk",
        "....ggggg...........rrrrrrrrrr.......kwwwbbbbwwwk",
        "....gggg............rrrrrrrrrr........kkwwwwwwkk",
        "....ggg.............rrrrrrrrrr..........kkkkkk..",
        "....gg..............rrrrrrrrrr..................",
        "....g...........................................",
        "................................................",
        "................................................",
    };
    // Forces each row to exactly 3 x 16 = 48 pixels: a shorter row is filled with '.', a longer
    // one is cut.
    for (std::string& r : strip.rows) r.resize(48, '.');
    strip.palette = {{'g', pw::Rgb(0x20, 0xA0, 0x40)}, {'r', pw::Rgb(0xD0, 0x30, 0x30)}, {'k', pw::Rgb(0x20, 0x20, 0x20)},
                     {'w', pw::Rgb(0xFF, 0xFF, 0xFF)}, {'b', pw::Rgb(0x30, 0x60, 0xC0)}};
    pw::AddPictureTable(pw::ResourceType::Bitmap, kStripId, strip);
    pw::DialogTemplate d;
    d.id = kSettingsDialog;
    d.caption = "設定";
    d.width = 300;
    d.height = 170;
    // After class, text, id and style come x, y, width and height, then the extended style.
    // SettingsProc finds its controls by these ids; the labels have id 0 because nothing looks
    // them up.
    d.items = {
        {pw::kStaticClass, "名前:", 0, 0, 10, 12, 60, 20, 0},
        {pw::kEditClass, "", static_cast<uintptr_t>(kIdName), pw::WS_TABSTOP | pw::ES_AUTOHSCROLL, 80, 10, 200, 22,
         pw::WS_EX_CLIENTEDGE},
        {pw::kButtonClass, "折り返す", static_cast<uintptr_t>(kIdWrap), pw::WS_TABSTOP | pw::BS_AUTOCHECKBOX, 80, 40, 200,
         20, 0},
        {pw::kStaticClass, "文字:", 0, 0, 10, 70, 60, 20, 0},
        {pw::kComboBoxClass, "", static_cast<uintptr_t>(kIdSize), pw::WS_TABSTOP | pw::CBS_DROPDOWNLIST, 80, 68, 200, 22, 0},
        {pw::kProgressClass, "", static_cast<uintptr_t>(kIdProgress), 0, 10, 104, 280, 16, 0},
        {pw::kButtonClass, "OK", pw::IDOK, pw::WS_TABSTOP | pw::BS_DEFPUSHBUTTON, 120, 134, 80, 24, 0},
        {pw::kButtonClass, "キャンセル", pw::IDCANCEL, pw::WS_TABSTOP, 208, 134, 80, 24, 0},
    };
    pw::AddDialogTable(d);
}

// The index is shared: it is the combo box's line number and also the command id minus kCmdSmall.
// A new size therefore needs its own id right after kCmdLarge and a change to the literal 3s in
// SettingsProc.
const int kSizes[] = {12, 14, 16};

// Loads the controls from g_demo when the dialog opens and writes them back only on IDOK, so
// closing it another way leaves the state as it was. A return of 1 means handled, 0 leaves the
// message to the dialog's default handling.
intptr_t SettingsProc(pw::WindowHandle dlg, uint32_t msg, pw::WParam wp, pw::LParam) {
    Demo& d = g_demo;
    switch (msg) {
    case pw::WM_INITDIALOG: {
        pw::SetDlgItemText(dlg, kIdName, d.name);
        pw::CheckDlgButton(dlg, kIdWrap, d.wrap);
        pw::WindowHandle combo = pw::GetDlgItem(dlg, kIdSize);
        // Stays 0, the first line, if the current size is none of the three.
        int sel = 0;
        for (int i = 0; i < 3; ++i) {
            const std::string s = std::to_string(kSizes[i]) + " 点";
            const std::string_view v = s;
            pw::SendMessage(combo, pw::CB_ADDSTRING, 0, reinterpret_cast<pw::LParam>(&v));
            if (kSizes[i] == d.fontSize) sel = i;
        }
        pw::SendMessage(combo, pw::CB_SETCURSEL, static_cast<pw::WParam>(sel), 0);
        pw::SendMessage(pw::GetDlgItem(dlg, kIdProgress), pw::PBM_SETRANGE32, 0, 100);
        // One tick each 100 ms moves the bar by 10, so it is full after ten ticks, about a second.
        pw::SetTimer(dlg, kProgressTimer, 100);
        return 1;
    }
    case pw::WM_TIMER:
        if (wp == kProgressTimer) {
            pw::WindowHandle p = pw::GetDlgItem(dlg, kIdProgress);
            // Stepping ends at 100; later ticks find the bar full and do nothing.
            if (pw::SendMessage(p, pw::PBM_GETPOS, 0, 0) < 100) pw::SendMessage(p, pw::PBM_DELTAPOS, 10, 0);
            return 1;
        }
        return 0;
    case pw::WM_COMMAND:
        if (pw::LoWord(wp) == pw::IDOK) {
            d.name = pw::GetDlgItemText(dlg, kIdName);
            d.wrap = pw::IsDlgButtonChecked(dlg, kIdWrap);
            const auto sel = pw::SendMessage(pw::GetDlgItem(dlg, kIdSize), pw::CB_GETCURSEL, 0, 0);
            // With no line selected CB_GETCURSEL gives a negative value, and the old size is then
            // kept rather than indexing outside kSizes.
            if (sel >= 0 && sel < 3) d.fontSize = kSizes[sel];
            d.progressAtOk = static_cast<int>(pw::SendMessage(pw::GetDlgItem(dlg, kIdProgress), pw::PBM_GETPOS, 0, 0));
            // Comes after the controls have been read. The value passed here is what
            // DialogBoxParam returns, and Command compares it with IDOK.
            pw::EndDialog(dlg, pw::IDOK);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

// --- the self-drawn text pane ---

struct Pane {
    int first = 0, left = 0;  // the first line and column (half cells) shown
};
// The painter's copy of the scroll position. The scroll bars hold their own, so UpdateBars and
// Scroll read the bar's value back after each change to keep the two equal.
Pane g_pane;

// The control font's 12-pixel cells and a little room between lines.
int LineHeight() { return 14; }

void UpdateBars(pw::WindowHandle w) {
    pw::Rect r;
    pw::GetClientRect(w, r);
    pw::ScrollInfo si;
    si.mask = pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS;
    si.max = kTextLines - 1;
    si.page = static_cast<uint32_t>(std::max(1, r.Height() / LineHeight()));
    si.pos = g_pane.first;
    g_pane.first = pw::SetScrollInfo(w, pw::SB_VERT, si, true);
    // The same structure is reused for the other direction; 0 to 119 are half cells of 6 pixels,
    // the unit TextProc multiplies by when it draws.
    si.max = 119;  // columns
    si.page = static_cast<uint32_t>(std::max(1, r.Width() / 6));
    si.pos = g_pane.left;
    g_pane.left = pw::SetScrollInfo(w, pw::SB_HORZ, si, true);
}

// Works out the wanted position without limiting it, lets the bar limit it, then reads the result
// back: a line up from 0 asks for -1 and ends at 0. SetScrollPos returns the previous position by
// convention, hence the separate GetScrollPos.
void Scroll(pw::WindowHandle w, int bar, pw::WParam wp) {
    pw::ScrollInfo si;
    pw::GetScrollInfo(w, bar, &si);
    int pos = si.pos;
    switch (pw::LoWord(wp)) {
    case pw::SB_LINEUP: --pos; break;
    case pw::SB_LINEDOWN: ++pos; break;
    case pw::SB_PAGEUP: pos -= static_cast<int>(si.page); break;
    case pw::SB_PAGEDOWN: pos += static_cast<int>(si.page); break;
    case pw::SB_THUMBTRACK: pos = si.trackPos; break;
    // Other codes, such as the end of a scroll, change nothing and so cause no repaint.
    default: return;
    }
    pw::SetScrollPos(w, bar, pos, true);
    (bar == pw::SB_VERT ? g_pane.first : g_pane.left) = pw::GetScrollPos(w, bar);
    pw::InvalidateRect(w, nullptr, false);
}

pw::LResult TextProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    switch (msg) {
    case pw::WM_SIZE: UpdateBars(w); return 0;
    case pw::WM_PAINT: {
        pw::PaintStruct ps;
        pw::Dc dc = pw::BeginPaint(w, &ps);
        pw::Rect r;
        pw::GetClientRect(w, r);
        pw::GdiObject back = pw::CreateSolidBrush(g_demo.textBack);
        // The whole client area has to be filled here: the window class has no background brush
        // and the invalidate calls ask for no erase, so old text would otherwise show through.
        pw::FillRect(dc, r, back);
        pw::DeleteObject(back);
        pw::SetBkMode(dc, pw::TRANSPARENT);
        const int lh = LineHeight();
        for (int i = g_pane.first, y = 0; i < kTextLines && y < r.bottom; ++i, y += lh) {
            if (i == g_demo.caretLine) {
                // Drawn before the text, which has a transparent background and so lies on top of
                // the bar. This brush belongs to the system and is not deleted, unlike the one
                // created above.
                pw::FillRect(dc, {0, y, r.right, y + lh}, pw::GetSysColorBrush(pw::COLOR_INFOBK));
            }
            pw::SetTextColor(dc, i % 5 == 0 ? pw::Rgb(0x20, 0x50, 0xA0) : pw::Rgb(0, 0, 0));
            // A 2-pixel margin, shifted left by 6 pixels for each scrolled column: at column 3 the
            // text starts at 2 - 18 = -16.
            pw::TextOut(dc, 2 - g_pane.left * 6, y + 1, TextLine(i));
        }
        pw::EndPaint(w, &ps);
        return 0;
    }
    case pw::WM_VSCROLL: Scroll(w, pw::SB_VERT, wp); return 0;
    case pw::WM_HSCROLL: Scroll(w, pw::SB_HORZ, wp); return 0;
    case pw::WM_MOUSEWHEEL:
        // A wheel notch is 120 and moves three lines, up for a positive delta: -240 gives -2 * 3,
        // so the first line grows by 6. The division drops anything below a full notch. UpdateBars
        // then narrows the result to the last full page.
        g_pane.first = std::clamp(g_pane.first - pw::SignedHi(wp) / 120 * 3, 0, kTextLines - 1);
        UpdateBars(w);
        pw::InvalidateRect(w, nullptr, false);
        return 0;
    case pw::WM_LBUTTONDOWN: {
        pw::SetFocusWindow(w);
        g_demo.caretLine = g_pane.first + pw::SignedHi(static_cast<uintptr_t>(lp)) / LineHeight();
        Status(g_demo.status, 0, "行 " + std::to_string(g_demo.caretLine + 1));
        pw::InvalidateRect(w, nullptr, false);
        return 0;
    }
    case pw::WM_KEYDOWN:
        // Keys reuse the scroll bar path by passing the bare code as the wParam, whose low word is
        // all that Scroll looks at.
        if (wp == pw::VK_NEXT) Scroll(w, pw::SB_VERT, pw::SB_PAGEDOWN);
        if (wp == pw::VK_PRIOR) Scroll(w, pw::SB_VERT, pw::SB_PAGEUP);
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// --- the frames ---

void Command(pw::WindowHandle w, uint32_t id) {
    // Handles ids from both the menu and the toolbar; w is the main frame, which owns the dialogs
    // and the menu.
    Demo& d = g_demo;
    switch (id) {
    case kCmdSettings:
        // The call is modal: SettingsProc has already stored the new name and wrap in g_demo when
        // it returns, so the status line shows the fresh values.
        if (pw::DialogBoxParam(w, kSettingsDialog, &SettingsProc, 0) == pw::IDOK)
            Status(d.status, 1, d.name + (d.wrap ? " 折り返し" : ""));
        break;
    case kCmdSave: {
        platform::SaveFileRequest req;
        req.filters = {{"テキスト (*.txt)", "*.txt"}, {"すべて (*.*)", "*.*"}};
        req.defaultExtension = "txt";
        req.initialFolder = d.folder;
        req.fileName = "log.txt";
        // The request goes both ways: fileName starts as the suggestion and holds the chosen path
        // afterwards. On cancel, savedPath and the status bar stay untouched.
        if (pw::GetSaveFileName(w, req)) {
            d.savedPath = req.fileName;
            Status(d.status, 2, d.savedPath);
        }
        break;
    }
    case kCmdColor:
        // The dialog writes straight into textBack, so a repaint of the pane is all that remains
        // to do.
        if (pw::ChooseColor(w, &d.textBack)) pw::InvalidateRect(d.text, nullptr, false);
        break;
    case kCmdFolder: {
        // Works on a copy, so d.folder changes only when a folder was chosen. It is also the
        // folder the save dialog starts in.
        std::string f = d.folder;
        if (pw::BrowseForFolder(w, "保存先のフォルダ", &f)) {
            d.folder = f;
            Status(d.status, 2, f);
        }
        break;
    }
    case kCmdExit: pw::DestroyWindow(w); break;
    case kCmdWrap: {
        d.wrap = !d.wrap;
        platform::menu::CheckMenuItem(platform::menu::GetMenu(w), kCmdWrap, platform::menu::MF_BYCOMMAND, d.wrap);
        break;
    }
    case kCmdSmall:
    case kCmdMiddle:
    case kCmdLarge:
        // The three ids are consecutive: kCmdLarge is 122 - 120 = 2, which is 16.
        d.fontSize = kSizes[id - kCmdSmall];
        platform::menu::CheckMenuRadioItem(platform::menu::GetMenu(w), kCmdSmall, kCmdLarge, id, platform::menu::MF_BYCOMMAND);
        break;
    case kCmdRun:
    case kCmdStop:
        // A count above zero means running and greys the run button. From 0, one press of run
        // gives 1 and disables the button until a stop.
        d.running += id == kCmdRun ? 1 : -1;
        pw::SendMessage(d.toolbar, pw::TB_ENABLEBUTTON, kCmdRun, d.running > 0 ? 0 : 1);
        Status(d.status, 1, d.running > 0 ? "実行中" : "停止");
        break;
    case kCmdWatch:
        // The button keeps its own checked state, so it is asked for here and not mirrored in
        // Demo.
        Status(d.status, 1, pw::SendMessage(d.toolbar, pw::TB_ISBUTTONCHECKED, kCmdWatch, 0) ? "監視中" : "監視なし");
        break;
    default: break;
    }
}

void Layout(pw::WindowHandle w) {
    Demo& d = g_demo;
    // Both bars must fit themselves to the new frame before their rectangles are read; the pane
    // then gets the space between the toolbar's bottom and the status bar's top.
    pw::SendMessage(d.toolbar, pw::WM_SIZE, 0, 0);
    pw::SendMessage(d.status, pw::WM_SIZE, 0, 0);
    pw::Rect c, t, s;
    pw::GetClientRect(w, c);
    pw::GetWindowRect(d.toolbar, t);
    pw::GetWindowRect(d.status, s);
    pw::MoveWindow(d.text, 0, t.bottom, c.Width(), s.top - t.bottom, true);
}

pw::LResult MainProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    Demo& d = g_demo;
    switch (msg) {
    case pw::WM_CREATE: {
        // Stored here because CreateWindowEx has not yet returned to OpenDemo while this message
        // runs.
        d.main = w;
        d.toolbar = pw::CreateWindowEx(0, pw::kToolbarClass, "", pw::WS_CHILD | pw::WS_VISIBLE | pw::TBSTYLE_FLAT | pw::TBSTYLE_TOOLTIPS, 0, 0, 0, 0, w, kToolbarId, nullptr);
        pw::GdiObject strip = pw::LoadBitmap(kStripId);
        // The wParam packs the cell size, 16 wide and 15 high, which splits the 48-pixel strip
        // into three pictures.
        pw::SendMessage(d.toolbar, pw::TB_SETSTRIP, pw::MakeWParam(16, 15), reinterpret_cast<pw::LParam>(strip));
        pw::DeleteObject(strip);
        // The first value is the picture's number in the strip and the second the command id. The
        // separator has neither, and the count of 4 sent below must match this array.
        pw::TbButton b[4];
        b[0] = {0, kCmdRun, pw::TBSTATE_ENABLED, pw::TBSTYLE_BUTTON, "実行"};
        b[1] = {1, kCmdStop, pw::TBSTATE_ENABLED, pw::TBSTYLE_BUTTON, "停止"};
        b[2] = {0, 0, 0, pw::TBSTYLE_SEP, ""};
        b[3] = {2, kCmdWatch, pw::TBSTATE_ENABLED, pw::TBSTYLE_CHECK, "変数の監視"};
        pw::SendMessage(d.toolbar, pw::TB_ADDBUTTONS, 4, reinterpret_cast<pw::LParam>(b));
        d.text = pw::CreateWindowEx(pw::WS_EX_CLIENTEDGE, "KitDemoText", "", pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_VSCROLL | pw::WS_HSCROLL,
                                    0, 0, 100, 100, w, kTextId, nullptr);
        d.status = pw::CreateWindowEx(0, pw::kStatusClass, "", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 0, 0, w, kStatusId, nullptr);
        // These are right edges, not widths; -1 runs to the window's end. Part 0 shows the line,
        // part 1 the run, watch or settings state, part 2 a path.
        const int parts[] = {100, 260, -1};
        pw::SendMessage(d.status, pw::SB_SETPARTS, 3, reinterpret_cast<pw::LParam>(parts));
        Status(d.status, 0, "行 1");
        Status(d.status, 1, "停止");
        platform::menu::SetMenu(w, pw::LoadMenu(kMenuId));
        // Ticks the smallest size by hand, matching Demo's starting fontSize of 12.
        platform::menu::CheckMenuRadioItem(platform::menu::GetMenu(w), kCmdSmall, kCmdLarge, kCmdSmall, platform::menu::MF_BYCOMMAND);
        return 0;
    }
    case pw::WM_SIZE:
        // A size message can arrive while the children do not exist; Layout needs all three
        // handles.
        if (d.text) Layout(w);
        return 0;
    case pw::WM_COMMAND: Command(w, pw::LoWord(wp)); return 0;
    case pw::WM_DESTROY:
        if (platform::menu::MenuHandle m = platform::menu::GetMenu(w)) {
            // Detached first, so the window never refers to a destroyed menu.
            platform::menu::SetMenu(w, nullptr);
            platform::menu::DestroyMenu(m);
        }
        // Cleared before the second window goes, so a later CloseDemo finds no stale handle.
        // SecondProc clears d.second itself.
        d.main = d.toolbar = d.text = d.status = nullptr;
        if (d.second) pw::DestroyWindow(d.second);
        pw::PostQuitMessage(0);
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

// Takes the text by value because the item wants a writable char pointer. Both image fields are
// the same, so selecting an item does not change its picture. The returned item can serve as
// parent for further calls.
pw::TreeItem Insert(pw::WindowHandle tv, pw::TreeItem parent, std::string text, int image) {
    pw::TvInsertStruct is;
    is.parent = parent;
    is.item.mask = pw::TVIF_TEXT | pw::TVIF_IMAGE | pw::TVIF_SELECTEDIMAGE;
    is.item.text = text.data();
    is.item.textLen = static_cast<int>(text.size());
    is.item.image = is.item.selectedImage = image;
    return reinterpret_cast<pw::TreeItem>(pw::SendMessage(tv, pw::TVM_INSERTITEMA, 0, reinterpret_cast<pw::LParam>(&is)));
}

// Made when the second window is first created and kept when it is destroyed, so reopening the
// demo uses the same list.
pw::ImageList g_images = nullptr;

pw::LResult SecondProc(pw::WindowHandle w, uint32_t msg, pw::WParam wp, pw::LParam lp) {
    Demo& d = g_demo;
    switch (msg) {
    case pw::WM_CREATE: {
        d.second = w;
        d.tree = pw::CreateWindowEx(pw::WS_EX_CLIENTEDGE, pw::kTreeViewClass, "",
                                    pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_VSCROLL | pw::TVS_HASBUTTONS | pw::TVS_HASLINES |
                                        pw::TVS_LINESATROOT | pw::TVS_SHOWSELALWAYS,
                                    0, 0, 100, 100, w, kTreeId, nullptr);
        d.treeStatus = pw::CreateWindowEx(0, pw::kStatusClass, "", pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 0, 0, w, kTreeStatusId, nullptr);
        pw::GdiObject strip = pw::LoadBitmap(kStripId);
        if (!g_images) g_images = pw::ImageListCreate(strip, 16, pw::kTransparentColor);
        pw::DeleteObject(strip);
        pw::SendMessage(d.tree, pw::TVM_SETIMAGELIST, 0, reinterpret_cast<pw::LParam>(g_images));
        const char* files[] = {"main.vds", "battle.vds", "menu.vds"};
        // Three files with four functions each, numbered through: the second file holds 4 to 7.
        // That makes 3 + 12 = 15 items.
        for (int f = 0; f < 3; ++f) {
            pw::TreeItem file = Insert(d.tree, pw::TVI_ROOT, files[f], 2);
            for (int k = 0; k < 4; ++k) Insert(d.tree, file, "関数" + std::to_string(f * 4 + k), 0);
        }
        return 0;
    }
    case pw::WM_SIZE: {
        if (!d.tree) return 0;
        pw::SendMessage(d.treeStatus, pw::WM_SIZE, 0, 0);
        pw::Rect c;
        pw::GetClientRect(w, c);
        pw::MoveWindow(d.tree, 0, 0, c.Width(), c.Height() - pw::kStatusBarHeight, true);
        return 0;
    }
    case pw::WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const pw::NmTreeView*>(lp);
        // The code is checked first, since only then are the tree view's fields meaningful;
        // newItem is null when nothing is selected.
        if (nm->hdr.code == pw::TVN_SELCHANGEDA && nm->newItem) {
            char buf[64];
            pw::TvItem it;
            it.mask = pw::TVIF_TEXT;
            it.item = nm->newItem;
            it.text = buf;
            it.textMax = sizeof buf;
            pw::SendMessage(d.tree, pw::TVM_GETITEMA, 0, reinterpret_cast<pw::LParam>(&it));
            Status(d.treeStatus, 0, buf);
        }
        return 0;
    }
    case pw::WM_DESTROY:
        d.second = d.tree = d.treeStatus = nullptr;
        return 0;
    default: return pw::DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace

// Refers to the live object. OpenDemo assigns a new value in place, so a held reference stays
// valid but sees everything reset.
Demo& TheDemo() { return g_demo; }

std::string TextLine(int n) {
    char num[16];
    std::snprintf(num, sizeof num, "%04d ", n + 1);
    static const char* const kinds[] = {"変数 x = %d; // 値", "ｶﾀｶﾅ abc 漢字かな", "if (flag) 表示(\"文字列\");",
                                        "全角ＡＢＣ half ABC", "return 0;"};
    // n must not be negative, as it picks the pattern by n % 5. Only the first pattern uses the
    // number; printf functions ignore the spare argument for the others. So n = 5 gives "0006 変数 x
    // = 5; // 値".
    char body[96];
    std::snprintf(body, sizeof body, kinds[n % 5], n);
    return std::string(num) + body;
}

bool OpenDemo() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        AddResources();
        // One structure serves all three classes, so fields carry over: the tree frame keeps the
        // main frame's background, and the pane's cursor and empty background are set last to stay
        // its own.
        pw::WindowClass c;
        c.name = "KitDemoMain";
        c.proc = &MainProc;
        c.background = pw::COLOR_BTNFACE + 1;
        pw::RegisterClass(c);
        c.name = "KitDemoTree";
        c.proc = &SecondProc;
        pw::RegisterClass(c);
        c.name = "KitDemoText";
        c.proc = &TextProc;
        c.cursor = pw::IDC_IBEAM;
        c.background = 0;
        pw::RegisterClass(c);
    }
    // Must come before the windows are created: their WM_CREATE handlers fill in the handles
    // during CreateWindowEx, and a later reset would wipe them.
    g_demo = Demo{};
    g_pane = Pane{};
    pw::WindowHandle main = pw::CreateWindowEx(0, "KitDemoMain", kMainTitle, pw::WS_OVERLAPPEDWINDOW, 40, 60, 640, 420,
                                               nullptr, 0, nullptr);
    pw::WindowHandle second = pw::CreateWindowEx(0, "KitDemoTree", kTreeTitle, pw::WS_OVERLAPPEDWINDOW, 700, 60, 260,
                                                 320, nullptr, 0, nullptr);
    if (!main || !second) return false;
    pw::GdiObject icon = pw::LoadIcon(pw::kToolIcon);
    pw::SetWindowIcon(main, icon);
    pw::SetWindowIcon(second, icon);
    pw::DeleteObject(icon);
    pw::ShowWindow(second, pw::SW_SHOW);
    pw::ShowWindow(main, pw::SW_SHOW);
    return true;
}

void CloseDemo() {
    // This normally closes both windows, since the main frame's WM_DESTROY destroys the second.
    // The next line matters when only the second is open; with neither open the call does nothing.
    if (g_demo.main) pw::DestroyWindow(g_demo.main);
    if (g_demo.second) pw::DestroyWindow(g_demo.second);
}

}  // namespace kitdemo
