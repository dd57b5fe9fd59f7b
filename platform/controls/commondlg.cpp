// The common dialogs drawn by the kit: save file, colour and folder.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/controls/controls_internal.h"
#include "platform/controls/dialog.h"
#include "platform/controls/resources.h"
#include "platform/pathmap.h"

namespace platform::win {
namespace {

namespace fs = std::filesystem;

constexpr const char* kColorGridClass = "KitColorGrid";
// The colour dialog's messages to the grid: GRID_SETCOLORS copies the vector, GRID_GETCOLOR
// answers the selected colour.
constexpr uint32_t GRID_SETCOLORS = WM_USER + 1;  // lParam: const std::vector<ColorRef>*
constexpr uint32_t GRID_GETCOLOR = WM_USER + 2;
constexpr int kDlgPreview = 709;

// --- the tables ---

DialogItem Item(const char* cls, std::string text, uintptr_t id, uint32_t style, int x, int y, int w, int h,
                uint32_t ex = 0) {
    return {cls, std::move(text), id, style, x, y, w, h, ex};
}

// Registers the three dialog layouts once; the public calls below each run it first, since
// DialogBoxParam is given a layout only by its id.
void AddTables() {
    static bool done = false;
    if (done) return;
    done = true;
    DialogTemplate save;
    save.id = kSaveFileDialogTable;
    save.caption = "名前を付けて保存";
    save.width = 420;
    save.height = 280;
    save.items = {
        Item(kStaticClass, "保存する場所:", 0, 0, 8, 8, 90, 20),
        Item(kStaticClass, "", kDlgFolderText, SS_SUNKEN, 100, 8, 312, 20),
        Item(kTreeViewClass, "", kDlgFileList, WS_VSCROLL | WS_TABSTOP | TVS_SHOWSELALWAYS, 8, 34, 404, 168,
             WS_EX_CLIENTEDGE),
        Item(kStaticClass, "ファイル名(&N):", 0, 0, 8, 214, 110, 20),
        Item(kEditClass, "", kDlgFileName, WS_TABSTOP | ES_AUTOHSCROLL, 120, 212, 200, 22, WS_EX_CLIENTEDGE),
        Item(kStaticClass, "ファイルの種類(&T):", 0, 0, 8, 246, 110, 20),
        Item(kComboBoxClass, "", kDlgFileType, WS_TABSTOP | CBS_DROPDOWNLIST, 120, 244, 200, 22),
        Item(kButtonClass, "保存(&S)", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 328, 212, 84, 24),
        Item(kButtonClass, "キャンセル", IDCANCEL, WS_TABSTOP, 328, 244, 84, 24),
    };
    AddDialogTable(save);
    DialogTemplate folder;
    folder.id = kFolderDialogTable;
    folder.caption = "フォルダの参照";
    folder.width = 360;
    folder.height = 300;
    folder.items = {
        Item(kStaticClass, "", 1, 0, 8, 8, 344, 20),
        Item(kEditClass, "", kDlgFolderText, WS_TABSTOP | ES_AUTOHSCROLL, 8, 32, 344, 22, WS_EX_CLIENTEDGE),
        Item(kTreeViewClass, "", kDlgFileList, WS_VSCROLL | WS_TABSTOP | TVS_SHOWSELALWAYS, 8, 60, 344, 196,
             WS_EX_CLIENTEDGE),
        Item(kButtonClass, "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 176, 266, 84, 24),
        Item(kButtonClass, "キャンセル", IDCANCEL, WS_TABSTOP, 268, 266, 84, 24),
    };
    AddDialogTable(folder);
    DialogTemplate color;
    color.id = kColorDialogTable;
    color.caption = "色の設定";
    color.width = 300;
    color.height = 220;
    // A grid of 8 * 22 by 6 * 18 holds the 48 basic colours in 8 columns and 6 rows; the preview
    // is the same class given one colour.
    color.items = {
        Item(kColorGridClass, "", kDlgColorGrid, WS_TABSTOP, 8, 8, 8 * 22, 6 * 18),
        Item(kColorGridClass, "", kDlgPreview, 0, 196, 8, 96, 60, WS_EX_CLIENTEDGE),
        Item(kStaticClass, "赤:", 0, 0, 196, 80, 30, 20),
        Item(kEditClass, "", kDlgRed, WS_TABSTOP | ES_NUMBER, 230, 78, 62, 22, WS_EX_CLIENTEDGE),
        Item(kStaticClass, "緑:", 0, 0, 196, 106, 30, 20),
        Item(kEditClass, "", kDlgGreen, WS_TABSTOP | ES_NUMBER, 230, 104, 62, 22, WS_EX_CLIENTEDGE),
        Item(kStaticClass, "青:", 0, 0, 196, 132, 30, 20),
        Item(kEditClass, "", kDlgBlue, WS_TABSTOP | ES_NUMBER, 230, 130, 62, 22, WS_EX_CLIENTEDGE),
        Item(kButtonClass, "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 116, 188, 84, 24),
        Item(kButtonClass, "キャンセル", IDCANCEL, WS_TABSTOP, 208, 188, 84, 24),
    };
    AddDialogTable(color);
}

// --- the colour grid: swatches in rows of eight (a single one fills the control) ---

struct Grid {
    std::vector<ColorRef> colors;
    // Stays inside colors while there are any; GRID_SETCOLORS clamps it when the list shrinks.
    int sel = 0;
};

LResult GridProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    Grid& g = controls::State<Grid>(w);
    // 48 colours give 8 columns and 6 rows, 9 give 8 and 2; a single one gives 1 and 1, which is
    // why the preview fills its control.
    const int cols = std::min<int>(8, std::max<int>(1, static_cast<int>(g.colors.size())));
    const int rows = std::max(1, (static_cast<int>(g.colors.size()) + cols - 1) / cols);
    // At least 1, as the click handler divides by both.
    const int cw = std::max(1, w->width / cols), ch = std::max(1, w->height / rows);
    switch (msg) {
    case WM_PAINT: {
        controls::Painter p(w);
        if (!p.dc) return 0;
        FillRect(p.dc, p.Client(), GetSysColorBrush(COLOR_BTNFACE));
        for (size_t i = 0; i < g.colors.size(); ++i) {
            const int x = static_cast<int>(i) % cols * cw, y = static_cast<int>(i) / cols * ch;
            const Rect r{x + 2, y + 2, x + cw - 2, y + ch - 2};
            GdiObject b = CreateSolidBrush(g.colors[i]);
            FillRect(p.dc, r, b);
            DeleteObject(b);
            DrawEdge3d(p.dc, r, true);
            // The preview has nothing to choose from, so a lone swatch gets no selection frame.
            if (static_cast<int>(i) == g.sel && g.colors.size() > 1)
                FrameRect(p.dc, {x, y, x + cw, y + ch}, GetSysColorBrush(GetFocus() == w ? COLOR_HIGHLIGHT : COLOR_WINDOWTEXT));
        }
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case GRID_SETCOLORS:
        // Copied because the senders pass a local vector; a null lParam keeps the colours.
        if (const auto* v = reinterpret_cast<const std::vector<ColorRef>*>(lp)) g.colors = *v;
        g.sel = std::clamp(g.sel, 0, std::max(0, static_cast<int>(g.colors.size()) - 1));
        InvalidateRect(w, nullptr, true);
        return 0;
    case GRID_GETCOLOR: return g.colors.empty() ? 0 : static_cast<LResult>(g.colors[g.sel]);
    case WM_LBUTTONDOWN: {
        SetFocusWindow(w);
        const Point p = controls::PointOf(lp);
        const int i = p.y / ch * cols + p.x / cw;
        // The x test rejects the strip left over at the right edge: a width of 180 gives columns
        // of 22, and x 178 would count as column 8, the first swatch of the next row.
        if (i >= 0 && i < static_cast<int>(g.colors.size()) && p.x < cols * cw) {
            g.sel = i;
            InvalidateRect(w, nullptr, true);
            controls::Notify(w, BN_CLICKED);
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(w, nullptr, true); return 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

void EnsureGridClass() {
    static bool done = false;
    if (done) return;
    done = true;
    // Has to run before the colour dialog is built, as that creates controls of this class.
    controls::RegisterOne(kColorGridClass, &GridProc);
}

// --- file and folder lists ---

struct Entry {
    std::string native;  // the name on disk
    bool folder = false;
};

// State of one open dialog, kept on the stack of the call that runs it. The save dialog sets
// request, the folder dialog result; entries holds the rows in display order, and each tree item
// stores its index there.
struct Browse {
    fs::path folder;
    std::vector<Entry> entries;
    SaveFileRequest* request = nullptr;  // the save dialog
    std::string* result = nullptr;       // the folder dialog
    std::string title;
    bool foldersOnly = false;
};

bool Matches(const std::string& name, const std::string& pattern) {
    // "*.ext" (any case), "*.*" and "*": the patterns the dialogs get.
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    if (pattern.size() > 1 && pattern[0] == '*') {
        // For "*.txt" the name must end in ".txt", so "A.TXT" matches.
        const std::string ext = pattern.substr(1);
        return name.size() >= ext.size() && EqualsIgnoreAsciiCase(name.substr(name.size() - ext.size()), ext);
    }
    return EqualsIgnoreAsciiCase(name, pattern);
}

std::string Pattern(const Browse& b) {
    if (!b.request || b.request->filters.empty()) return "*";
    // filterIndex counts from 1. It is clamped, so 0 means the first filter and a number past the
    // end the last.
    const int i = std::clamp(b.request->filterIndex, 1, static_cast<int>(b.request->filters.size()));
    return b.request->filters[i - 1].pattern;
}

std::string Shown(const fs::path& p) { return ToProgramPath(p.string()); }

void Fill(WindowHandle dlg, Browse& b) {
    WindowHandle list = GetDlgItem(dlg, kDlgFileList);
    // The items go before the entries their indexes point at.
    SendMessage(list, TVM_DELETEITEM, 0, reinterpret_cast<LParam>(TVI_ROOT));
    b.entries.clear();
    if (b.folder.has_parent_path() && b.folder != b.folder.root_path()) b.entries.push_back({"..", true});
    std::vector<Entry> folders, files;
    std::error_code ec;
    // The error_code forms don't throw: a folder that can't be read gives no names, and an error
    // midway keeps those found so far.
    for (fs::directory_iterator it(b.folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Kept apart from ec, so an entry that can't be examined doesn't end the loop.
        std::error_code e2;
        if (it->is_directory(e2)) folders.push_back({name, true});
        else if (!b.foldersOnly && Matches(name, Pattern(b))) files.push_back({name, false});
    }
    // Compares the bytes of the names on disk, so ASCII capitals sort before small letters;
    // folders come ahead of files whatever their names.
    auto byName = [](const Entry& x, const Entry& y) { return x.native < y.native; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    b.entries.insert(b.entries.end(), folders.begin(), folders.end());
    b.entries.insert(b.entries.end(), files.begin(), files.end());
    for (size_t i = 0; i < b.entries.size(); ++i) {
        std::string text = b.entries[i].native == ".." ? ".." : ToProgramPath(b.entries[i].native);
        // The brackets are for display only; the entry keeps the bare name, which Enter joins to
        // the path.
        if (b.entries[i].folder && b.entries[i].native != "..") text = "[" + text + "]";
        TvInsertStruct is;
        is.item.mask = TVIF_TEXT | TVIF_PARAM;
        is.item.text = text.data();
        is.item.textLen = static_cast<int>(text.size());
        // EntryOf reads this index back, so the entries must keep their order until the next Fill.
        is.item.param = static_cast<intptr_t>(i);
        SendMessage(list, TVM_INSERTITEMA, 0, reinterpret_cast<LParam>(&is));
    }
    if (b.foldersOnly) SetDlgItemText(dlg, kDlgFolderText, Shown(b.folder));
    else SetDlgItemText(dlg, kDlgFolderText, Shown(b.folder));
}

// Fill clears b.entries, so an entry from there would dangle afterwards; callers pass a copy.
void Enter(WindowHandle dlg, Browse& b, const Entry& e) {
    b.folder = e.native == ".." ? b.folder.parent_path() : b.folder / e.native;
    Fill(dlg, b);
}

// Null for no item, a failed query or an index out of range. The pointer lasts only until the next
// Fill.
const Entry* EntryOf(Browse& b, TreeItem item, WindowHandle list) {
    if (!item) return nullptr;
    TvItem it;
    it.mask = TVIF_PARAM;
    it.item = item;
    if (!SendMessage(list, TVM_GETITEMA, 0, reinterpret_cast<LParam>(&it))) return nullptr;
    return it.param >= 0 && static_cast<size_t>(it.param) < b.entries.size() ? &b.entries[static_cast<size_t>(it.param)] : nullptr;
}

// A typed program path, relative to the folder shown unless it starts at the root.
bool Resolve(const Browse& b, const std::string& typed, fs::path* out) {
    if (typed.empty()) return false;
    std::string native;
    const bool absolute = typed[0] == '\\' || typed[0] == '/';
    // With "\data" as the folder shown, "a.txt" becomes "\data\a.txt"; a path with a leading slash
    // of either kind stands by itself.
    const std::string program = absolute ? typed : Shown(b.folder) + "\\" + typed;
    // Fails if MapPath can't map the path; otherwise "." and ".." are folded out by text alone,
    // without looking at the disk.
    if (!MapPath(program, &native)) return false;
    *out = fs::path(native).lexically_normal();
    return true;
}

// The wanted folder if it maps to a directory that exists, made absolute so that ".." can climb
// from it; otherwise the current directory.
fs::path StartFolder(const std::string& program) {
    std::string native;
    std::error_code ec;
    if (!program.empty() && MapPath(program, &native) && fs::is_directory(native, ec)) return fs::absolute(native, ec);
    return fs::current_path(ec);
}

// Runs the save dialog. Returning 1 for IDOK without EndDialog keeps the dialog open, which is how
// an empty or unusable name is turned down.
intptr_t SaveProc(WindowHandle dlg, uint32_t msg, WParam wp, LParam lp) {
    static_assert(sizeof(LParam) >= sizeof(void*));
    // Null until WM_INITDIALOG has stored the pointer; the other cases test it, as a message may
    // come before that.
    Browse* b = static_cast<Browse*>(GetUserData(dlg));
    switch (msg) {
    case WM_INITDIALOG: {
        b = reinterpret_cast<Browse*>(lp);
        SetUserData(dlg, b);
        SaveFileRequest& r = *b->request;
        if (!r.caption.empty()) SetWindowText(dlg, r.caption);
        std::string name = r.fileName;
        // A path in the file name is split: "sub\a.txt" gives the name "a.txt" and, when no
        // initial folder is set, the folder "sub".
        const size_t cut = name.find_last_of("\\/");
        std::string initial = r.initialFolder;
        if (cut != std::string::npos) {
            if (initial.empty()) initial = name.substr(0, cut);
            name = name.substr(cut + 1);
        }
        b->folder = StartFolder(initial);
        WindowHandle type = GetDlgItem(dlg, kDlgFileType);
        for (const FileFilter& f : r.filters) {
            const std::string_view d = f.description;
            // The combo copies the text, so a pointer to a local view is enough.
            SendMessage(type, CB_ADDSTRING, 0, reinterpret_cast<LParam>(&d));
        }
        // The filters count from 1, the combo from 0. CB_SETCURSEL sends no CBN_SELCHANGE, so this
        // doesn't call onTypeChange.
        if (!r.filters.empty()) SendMessage(type, CB_SETCURSEL, std::clamp(r.filterIndex, 1, static_cast<int>(r.filters.size())) - 1, 0);
        Fill(dlg, *b);
        SetDlgItemText(dlg, kDlgFileName, name);
        SetFocusWindow(GetDlgItem(dlg, kDlgFileName));
        SendMessage(GetDlgItem(dlg, kDlgFileName), EM_SETSEL, 0, -1);
        return 0;  // the focus is set
    }
    case WM_NOTIFY: {
        if (!b) return 0;
        const auto* nm = reinterpret_cast<const NmTreeView*>(lp);
        if (nm->hdr.id != static_cast<uintptr_t>(kDlgFileList)) return 0;
        WindowHandle list = GetDlgItem(dlg, kDlgFileList);
        const Entry* e = EntryOf(*b, nm->newItem, list);
        if (!e) return 0;
        // Picking a file copies its name to the field; picking a folder leaves the typed name
        // alone.
        if (nm->hdr.code == TVN_SELCHANGEDA && !e->folder) SetDlgItemText(dlg, kDlgFileName, ToProgramPath(e->native));
        if (nm->hdr.code == NM_DBLCLK) {
            if (e->folder) {
                // Copied because Enter refills the entries that e points into.
                const Entry copy = *e;
                Enter(dlg, *b, copy);
            } else {
                // Takes the Save button's way, so the checks there also cover a double-click.
                SendMessage(dlg, WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
            }
        }
        return 1;
    }
    case WM_COMMAND: {
        if (!b) return 0;
        if (LoWord(wp) == static_cast<uint32_t>(kDlgFileType) && HiWord(wp) == CBN_SELCHANGE) {
            SaveFileRequest& r = *b->request;
            r.filterIndex = static_cast<int>(SendMessage(GetDlgItem(dlg, kDlgFileType), CB_GETCURSEL, 0, 0)) + 1;
            // The caller may give back another name for the new type, for instance with its
            // extension swapped; it gets the index counted from 1.
            if (r.onTypeChange) SetDlgItemText(dlg, kDlgFileName, r.onTypeChange(GetDlgItemText(dlg, kDlgFileName), r.filterIndex));
            Fill(dlg, *b);
            return 1;
        }
        // Cancel and the other commands are left to the dialog code.
        if (LoWord(wp) != IDOK) return 0;
        fs::path p;
        if (!Resolve(*b, GetDlgItemText(dlg, kDlgFileName), &p)) return 1;
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            // A typed folder is opened, not saved to.
            b->folder = p;
            Fill(dlg, *b);
            SetDlgItemText(dlg, kDlgFileName, "");
            return 1;
        }
        // Missing folders aren't created; the one the file goes into must exist.
        if (!fs::is_directory(p.parent_path(), ec)) return 1;
        SaveFileRequest& r = *b->request;
        // Added before the test below, so the question is about the final name: "report" with
        // "txt" asks about "report.txt", while "report.csv" keeps its own ending.
        if (!p.has_extension() && !r.defaultExtension.empty()) p += "." + r.defaultExtension;
        if (r.askBeforeReplace && fs::exists(p, ec) &&
            MessageBox(dlg, ToProgramPath(p.filename().string()) + " は既に存在します。\r\n上書きしますか?",
                       GetWindowText(dlg), MB_YESNO) != IDYES) {
            SetFocusWindow(GetDlgItem(dlg, kDlgFileName));
            return 1;
        }
        r.fileName = ToProgramPath(p.string());
        EndDialog(dlg, IDOK);
        return 1;
    }
    default: return 0;
    }
}

// The folder dialog uses the same list and Browse state; nothing is stored through result until
// OK.
intptr_t FolderProc(WindowHandle dlg, uint32_t msg, WParam wp, LParam lp) {
    Browse* b = static_cast<Browse*>(GetUserData(dlg));
    switch (msg) {
    case WM_INITDIALOG:
        b = reinterpret_cast<Browse*>(lp);
        SetUserData(dlg, b);
        SetDlgItemText(dlg, 1, b->title);
        Fill(dlg, *b);
        return 1;
    case WM_NOTIFY: {
        if (!b) return 0;
        const auto* nm = reinterpret_cast<const NmTreeView*>(lp);
        const Entry* e = EntryOf(*b, nm->newItem, GetDlgItem(dlg, kDlgFileList));
        // A single click changes nothing; a double-click opens the folder, and Fill then puts its
        // path in the field.
        if (e && nm->hdr.code == NM_DBLCLK) {
            const Entry copy = *e;
            Enter(dlg, *b, copy);
        }
        return 1;
    }
    case WM_COMMAND: {
        if (!b || LoWord(wp) != IDOK) return 0;
        fs::path p;
        std::error_code ec;
        const std::string typed = GetDlgItemText(dlg, kDlgFolderText);
        // An untouched field still equals the shown folder and needs no mapping back. A typed path
        // that maps to something other than a directory keeps the dialog open.
        if (typed != Shown(b->folder) && Resolve(*b, typed, &p)) {
            if (!fs::is_directory(p, ec)) return 1;
            b->folder = p;
        }
        *b->result = Shown(b->folder);
        EndDialog(dlg, IDOK);
        return 1;
    }
    default: return 0;
    }
}

// Makes exactly 48 colours, to fill the grid: 8 greys, then 24 mixes (27 of three levels less the
// 3 grey ones), and 16 more from the last loop.
std::vector<ColorRef> BasicColors() {
    std::vector<ColorRef> v;
    const int levels[] = {0x00, 0x80, 0xFF};
    // Greys, then hues at full and half strength.
    for (int g : {0x00, 0x40, 0x80, 0xA0, 0xC0, 0xE0, 0xF0, 0xFF}) v.push_back(Rgb(g, g, g));
    for (int r : levels)
        for (int g : levels)
            for (int bl : levels)
                if (!(r == g && g == bl)) v.push_back(Rgb(r, g, bl));
    for (int i = 0; v.size() < 48; ++i) v.push_back(Rgb(0x40 + i * 16, 0x80, 0xC0 - i * 8));
    return v;
}

struct ColorState {
    ColorRef color = 0;
    // True while ShowColor writes the fields, so ColorProc ignores the EN_CHANGE they send.
    // Otherwise the new red would be read back with the old green and blue, and color would lose
    // the new ones before they are shown.
    bool updating = false;
};

void ShowColor(WindowHandle dlg, ColorState& s, bool fields) {
    const std::vector<ColorRef> one{s.color};
    SendMessage(GetDlgItem(dlg, kDlgPreview), GRID_SETCOLORS, 0, reinterpret_cast<LParam>(&one));
    // When the change came from the fields they aren't rewritten, so typing isn't disturbed: "007"
    // stays as typed though it counts as 7.
    if (!fields) return;
    s.updating = true;
    SetDlgItemText(dlg, kDlgRed, std::to_string(RValue(s.color)));
    SetDlgItemText(dlg, kDlgGreen, std::to_string(GValue(s.color)));
    SetDlgItemText(dlg, kDlgBlue, std::to_string(BValue(s.color)));
    s.updating = false;
}

int Field(WindowHandle dlg, int id) {
    const std::string t = GetDlgItemText(dlg, static_cast<uintptr_t>(id));
    int v = 0;
    // Non-digits are skipped and the value stops at 255: "300" goes 3, 30, 255, and "1a2" is 12.
    // An empty field is 0. The cap at each digit also prevents overflow.
    for (char c : t)
        if (c >= '0' && c <= '9') v = std::min(255, v * 10 + (c - '0'));
    return v;
}

intptr_t ColorProc(WindowHandle dlg, uint32_t msg, WParam wp, LParam lp) {
    auto* s = static_cast<ColorState*>(GetUserData(dlg));
    switch (msg) {
    case WM_INITDIALOG: {
        s = reinterpret_cast<ColorState*>(lp);
        SetUserData(dlg, s);
        const std::vector<ColorRef> basic = BasicColors();
        SendMessage(GetDlgItem(dlg, kDlgColorGrid), GRID_SETCOLORS, 0, reinterpret_cast<LParam>(&basic));
        ShowColor(dlg, *s, true);
        return 1;
    }
    case WM_COMMAND: {
        if (!s) return 0;
        const uint32_t id = LoWord(wp);
        if (id == static_cast<uint32_t>(kDlgColorGrid) && HiWord(wp) == BN_CLICKED) {
            s->color = static_cast<ColorRef>(SendMessage(GetDlgItem(dlg, kDlgColorGrid), GRID_GETCOLOR, 0, 0));
            ShowColor(dlg, *s, true);
            return 1;
        }
        if ((id == static_cast<uint32_t>(kDlgRed) || id == static_cast<uint32_t>(kDlgGreen) ||
             id == static_cast<uint32_t>(kDlgBlue)) && HiWord(wp) == EN_CHANGE) {
            if (s->updating) return 1;
            s->color = Rgb(Field(dlg, kDlgRed), Field(dlg, kDlgGreen), Field(dlg, kDlgBlue));
            ShowColor(dlg, *s, false);
            return 1;
        }
        // OK and Cancel are left to the dialog code; ChooseColor reads the colour from its own
        // state afterwards.
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

bool GetSaveFileName(WindowHandle owner, SaveFileRequest& request) {
    AddTables();
    Browse b;
    b.request = &request;
    // SaveProc writes filterIndex into the request while the dialog is open, so a copy is kept to
    // undo that on cancel.
    SaveFileRequest before = request;
    const intptr_t r = DialogBoxParam(owner, kSaveFileDialogTable, &SaveProc, reinterpret_cast<LParam>(&b));
    if (r != IDOK) {
        // Cancelled: the caller's request stays as it was.
        request = before;
        return false;
    }
    return true;
}

bool ChooseColor(WindowHandle owner, ColorRef* color) {
    if (!color) return false;
    AddTables();
    EnsureGridClass();
    ColorState s;
    s.color = *color & 0xFFFFFF;
    if (DialogBoxParam(owner, kColorDialogTable, &ColorProc, reinterpret_cast<LParam>(&s)) != IDOK) return false;
    *color = s.color;
    return true;
}

bool BrowseForFolder(WindowHandle owner, const std::string& title, std::string* folder) {
    if (!folder) return false;
    AddTables();
    Browse b;
    b.foldersOnly = true;
    b.title = title;
    b.folder = StartFolder(*folder);
    std::string result;
    b.result = &result;
    // The caller's folder is written only after OK, so a cancel leaves it as it was.
    if (DialogBoxParam(owner, kFolderDialogTable, &FolderProc, reinterpret_cast<LParam>(&b)) != IDOK) return false;
    *folder = result;
    return true;
}

}  // namespace platform::win
