#include <algorithm>
#include <cstdio>

#include "debugger/analysis/source_debugger.h"
#include "platform/controls/controls.h"

namespace dpanalysis {

namespace pw = dbgkit::pw;

namespace {
void FillSolid(pw::Dc dc, const pw::Rect& r, pw::ColorRef c) {
    pw::GdiObject b = pw::CreateSolidBrush(c);
    pw::FillRect(dc, r, b);
    pw::DeleteObject(b);
}
int RowFrom(CTextChildWnd& w, LParam lp) {
    return pw::GetScrollPos(w.Handle(), pw::SB_VERT) + int(pw::HiWord(uintptr_t(lp))) / std::max(1, w.LineHeight());
}
void PrepareList(CTextChildWnd& w, const char* cls, int width) {
    w.background = 0;
    w.icon = 0;
    w.className = cls;
    w.title.clear();
    w.width = width;
    w.height = 200;
    w.x = w.y = 0;
    w.exStyle = pw::WS_EX_CLIENTEDGE;
    w.style = pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_CLIPSIBLINGS;
}
}  // namespace

std::string FormatSignature(const FunctionInfo& f) {
    std::string s = FormatFunctionName(f.name.c_str()) + "(";
    // The leading variables are the parameters; the record does not mark
    // where they end, so every variable is listed.
    for (size_t i = 0; i < f.variables.size(); ++i) {
        if (i) s += ", ";
        s += TypeName(f.variables[i].type, f.variables[i].structName) + " " + f.variables[i].name;
    }
    return s + ")";
}

// ---- breakpoint list ------------------------------------------------------------------

void CBPWnd::PrepareCreate() { PrepareList(*this, "DPAnalysis_BPWnd", 200); }
int CBPWnd::GetLineCount() { return app_.model.breakpoints.Count(); }
int CBPWnd::GetMaxColumns() { return std::max(1, app_.model.breakpoints.WidestEntry() + 2); }

int CBPWnd::DrawLine(pw::Dc dc, int line, int x, int y) {
    const auto& e = app_.model.breakpoints.Entries();
    if (line < 0 || line >= int(e.size())) return 0;
    const std::string text = e[size_t(line)].text;
    if (line == selected) {
        pw::SetBkColor(dc, 0x800000);
        SetTextColorCached(dc, 0xFFFFFF);
    }
    DrawTokenLine(dc, x, y, text.c_str());
    if (line == selected) {
        pw::SetBkColor(dc, 0xFFFFFF);
        SetTextColorCached(dc, 0);
    }
    return dbgkit::CountColumns(text.c_str());
}

void CBPWnd::FillLineBackground(int line, pw::Dc dc, const pw::Rect& r) {
    FillSolid(dc, r, line == selected ? 0x800000 : 0xFFFFFF);
}

void CBPWnd::Changed() {
    if (selected >= GetLineCount()) selected = -1;
    if (!pw::IsWindow(window)) return;
    SetVScrollRange(LineHeight() > 0 ? ClientHeight() / LineHeight() : 0);
    pw::InvalidateRect(window, nullptr, false);
    pw::UpdateWindow(window);
    if (pw::IsWindow(app_.source.Handle())) {
        pw::InvalidateRect(app_.source.Handle(), nullptr, false);
        pw::UpdateWindow(app_.source.Handle());
    }
}

void CBPWnd::ToggleSelectedEnabled() {
    if (app_.model.breakpoints.ToggleEnabled(selected)) Changed();
}
void CBPWnd::DeleteSelected() {
    if (app_.model.breakpoints.Delete(selected)) {
        selected = -1;
        Changed();
    }
}
void CBPWnd::DeleteAll() {
    app_.model.breakpoints.DeleteAll();
    selected = -1;
    Changed();
}

int CBPWnd::RowAt(LParam lp) {
    const int row = RowFrom(*this, lp);
    return row < GetLineCount() ? row : -1;
}

LResult CBPWnd::OnLButtonUp(HWND w, WParam, LParam lp) {
    pw::SetFocusWindow(w);
    selected = RowAt(lp);
    pw::InvalidateRect(w, nullptr, false);
    return 0;
}

LResult CBPWnd::OnLButtonDblClk(HWND w, WParam wp, LParam lp) {
    OnLButtonUp(w, wp, lp);
    if (selected < 0) return 0;
    const Breakpoint& b = app_.model.breakpoints.Entries()[size_t(selected)];
    app_.source.ShowSourceLine(b.file, b.line + 1);
    return 0;
}

LResult CBPWnd::OnRButtonUp(HWND w, WParam wp, LParam lp) {
    OnLButtonUp(w, wp, lp);
    popup_.Create(app_.Handle());
    popup_.Append(kCmdBreakpointEnable, "有効/無効(&E)");
    popup_.Append(kCmdBreakpointDelete, "削除(&D)");
    popup_.Append(kCmdDeleteAllBreakpoints, "全て削除(&A)");
    popup_.Show();
    return 0;
}

// ---- source-file list -----------------------------------------------------------------

bool CFileNameWnd::Create(HWND parentWindow, void* inst) {
    if (!CTextChildWnd::Create(parentWindow, inst)) return false;
    BuildEntries();
    return true;
}

void CFileNameWnd::PrepareCreate() { PrepareList(*this, "DPAnalysis_FileNameWnd", 200); }

void CFileNameWnd::BuildEntries() {
    entries.clear();
    std::string previous;
    const SourceFileTable& files = app_.model.files;
    for (int i = 0; i < files.Count(); ++i) {
        const std::string name = files.GetSourceFileName(i) ? files.GetSourceFileName(i) : "";
        // The last backslash that is not the second byte of a two-byte character.
        size_t cut = std::string::npos;
        for (size_t k = 0; k < name.size(); ++k) {
            if (dbgkit::IsLeadByte(static_cast<unsigned char>(name[k]))) {
                ++k;
                continue;
            }
            if (name[k] == '\\') cut = k;
        }
        const std::string folder = cut == std::string::npos ? "" : name.substr(0, cut + 1);
        const std::string part = cut == std::string::npos ? name : name.substr(cut + 1);
        if (folder != previous) {
            entries.push_back({1, folder, -1});
            previous = folder;
        }
        entries.push_back({0, part, i});
    }
    widest = 0;
    for (const FileListEntry& e : entries) widest = std::max(widest, int(e.text.size()) + (e.kind == 0 ? 3 : 0));
    SetVScrollRange(LineHeight() > 0 ? ClientHeight() / LineHeight() : 0);
    SetHScrollRange(0);
}

int CFileNameWnd::RowOf(int file) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind == 0 && entries[i].file == file) return int(i);
    return -1;
}

int CFileNameWnd::DrawLine(pw::Dc dc, int row, int x, int y) {
    if (row < 0 || row >= int(entries.size())) return 0;
    const FileListEntry& e = entries[size_t(row)];
    std::string text = e.text;
    pw::ColorRef back = 0xFFFFFF;
    if (e.kind == 0) {
        text = std::string(app_.model.files.IsSourceFileShown(e.file) ? "○" : "×") + " " + e.text;
        if (e.file == menuFile) back = 0x000080;
        else if (e.file == app_.model.files.displayed) back = 0x800000;
    } else {
        back = 0xE0E0FF;
    }
    pw::SetBkColor(dc, back);
    if (back != 0xFFFFFF && e.kind == 0) SetTextColorCached(dc, 0xFFFFFF);
    DrawTokenLine(dc, x, y, text.c_str());
    pw::SetBkColor(dc, 0xFFFFFF);
    SetTextColorCached(dc, 0);
    return int(text.size());
}

void CFileNameWnd::FillLineBackground(int row, pw::Dc dc, const pw::Rect& r) {
    pw::ColorRef c = 0xFFFFFF;
    if (row >= 0 && row < int(entries.size())) {
        const FileListEntry& e = entries[size_t(row)];
        if (e.kind == 1) c = 0xE0E0FF;
        else if (e.file == menuFile) c = 0x000080;
        else if (e.file == app_.model.files.displayed) c = 0x800000;
    }
    FillSolid(dc, r, c);
}

void CFileNameWnd::SelectFile(int file) {
    if (file < 0 || file >= app_.model.files.Count() || file == app_.model.files.displayed) return;
    app_.model.files.displayed = file;
    // The list scrolls to the file's own row (headers move rows off the file index).
    const int row = RowOf(file);
    if (row >= 0) ScrollToLine(row);
    pw::InvalidateRect(window, nullptr, false);
}

LResult CFileNameWnd::OnLButtonUp(HWND w, WParam, LParam lp) {
    pw::SetFocusWindow(w);
    if (!app_.IsPaused()) return 0;
    const int row = RowFrom(*this, lp);
    if (row >= 0 && row < int(entries.size()) && entries[size_t(row)].kind == 0) SelectFile(entries[size_t(row)].file);
    if (HWND s = app_.source.Handle()) {
        pw::Rect r;
        pw::GetClientRect(s, r);
        pw::SendMessage(s, pw::WM_SIZE, 0, pw::MakeLParam(r.Width(), r.Height()));
        pw::InvalidateRect(s, nullptr, false);
    }
    return 0;
}

LResult CFileNameWnd::OnRButtonUp(HWND w, WParam, LParam lp) {
    const int row = RowFrom(*this, lp);
    if (row < 0 || row >= int(entries.size()) || entries[size_t(row)].kind != 0) return 0;
    const int file = entries[size_t(row)].file;
    SelectFile(file);
    pw::InvalidateRect(w, nullptr, true);
    menuFile = file;
    app_.model.files.chosenLast = file;
    popup_.Create(app_.Handle());
    popup_.Append(kCmdToggleShown, "ｿｰｽ表示/非表示(&S)");
    popup_.Show();
    menuFile = -1;
    return 0;
}

LResult CFileNameWnd::OnDestroy(HWND w, WParam wp, LParam lp) {
    entries.clear();
    return CTextChildWnd::OnDestroy(w, wp, lp);
}

// ---- function stack -------------------------------------------------------------------

void CFuncStackWnd::PrepareCreate() { PrepareList(*this, "DPAnalysis_FuncStackWnd", 200); }

int CFuncStackWnd::DrawLine(pw::Dc dc, int line, int x, int y) {
    if (line < 0 || line >= int(rows.size())) return 0;
    DrawTokenLine(dc, x, y, rows[size_t(line)].c_str());
    return dbgkit::CountColumns(rows[size_t(line)].c_str());
}

void CFuncStackWnd::Refill() {
    rows.clear();
    raw.clear();
    const CallStackModel& m = app_.model.callStack;
    for (int i = 0; i < m.Count(); ++i) {
        rows.push_back(m.GetShownName(i));
        raw.push_back(m.GetRawName(i));
    }
    if (!pw::IsWindow(window)) return;
    SetVScrollRange(LineHeight() > 0 ? ClientHeight() / LineHeight() : 0);
    pw::InvalidateRect(window, nullptr, false);
}

LResult CFuncStackWnd::OnLButtonUp(HWND w, WParam, LParam lp) {
    pw::SetFocusWindow(w);
    const int row = RowFrom(*this, lp);
    if (row < 0 || row >= int(raw.size())) return 0;
    const FunctionInfo* f = app_.model.info.FindFunction(raw[size_t(row)]);
    if (!f) return 0;
    for (int i = 0; i < app_.model.files.Count(); ++i) {
        const std::string name = app_.model.files.GetSourceFileName(i);
        const std::string& path = f->sourcePath;
        if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) {
            app_.source.ShowSourceLine(i, int(f->line));
            return 0;
        }
    }
    return 0;
}

// ---- workspace trees ------------------------------------------------------------------

bool CTreeViewWnd::Create(HWND parentWindow, uintptr_t id, pw::ImageList list) {
    window = pw::CreateWindowEx(pw::WS_EX_CLIENTEDGE, pw::kTreeViewClass, "",
                                pw::WS_CHILD | pw::TVS_HASBUTTONS | pw::TVS_HASLINES | pw::TVS_LINESATROOT |
                                    pw::TVS_SHOWSELALWAYS,
                                0, 0, 200, 200, parentWindow, id, nullptr);
    if (!window) return false;
    if (list) pw::SendMessage(window, pw::TVM_SETIMAGELIST, 0, reinterpret_cast<LParam>(list));
    return true;
}

void CTreeViewWnd::Clear() {
    // Only this tree's own items go; a tree already gone is left alone, so a
    // second clear does nothing.
    if (window && pw::IsWindow(window))
        pw::SendMessage(window, pw::TVM_DELETEITEM, 0, reinterpret_cast<LParam>(pw::TVI_ROOT));
    targets.clear();
}

namespace {
pw::TreeItem Insert(CTreeViewWnd& t, pw::TreeItem parent, const std::string& text, int image, intptr_t param) {
    pw::TvInsertStruct ins;
    ins.parent = parent;
    ins.after = pw::TVI_LAST;
    ins.item.mask = pw::TVIF_TEXT | pw::TVIF_IMAGE | pw::TVIF_SELECTEDIMAGE | pw::TVIF_PARAM;
    ins.item.text = const_cast<char*>(text.c_str());
    ins.item.textLen = int(text.size());
    ins.item.image = ins.item.selectedImage = image;
    ins.item.param = param;
    return reinterpret_cast<pw::TreeItem>(pw::SendMessage(t.window, pw::TVM_INSERTITEMA, 0, reinterpret_cast<LParam>(&ins)));
}
}  // namespace

bool CWorkSpace::Build(const DebugInfo& info, CTreeViewWnd& functions, CTreeViewWnd& methods) {
    Clear(functions, methods);
    for (const FunctionInfo& f : info.functions) {
        functions.targets.push_back({f.sourcePath, int(f.line)});
        if (!Insert(functions, pw::TVI_ROOT, FormatSignature(f), 0, intptr_t(functions.targets.size()))) return false;
    }
    for (const ClassInfo& c : info.classes) {
        methods.targets.push_back({c.sourcePath, int(c.line)});
        pw::TreeItem node = Insert(methods, pw::TVI_ROOT, c.name, 1, intptr_t(methods.targets.size()));
        if (!node) return false;
        for (const FunctionInfo& m : c.methods) {
            methods.targets.push_back({m.sourcePath, int(m.line)});
            if (!Insert(methods, node, FormatSignature(m), 2, intptr_t(methods.targets.size()))) return false;
        }
    }
    built = true;
    return true;
}

void CWorkSpace::Clear(CTreeViewWnd& functions, CTreeViewWnd& methods) {
    functions.Clear();
    methods.Clear();
    built = false;
}

}  // namespace dpanalysis
