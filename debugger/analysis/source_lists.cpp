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

namespace {
// The first '@' outside two-byte characters, npos for none.
size_t FindAt(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        if (dbgkit::IsLeadByte(static_cast<unsigned char>(name[i]))) {
            ++i;
            continue;
        }
        if (name[i] == '@') return i;
    }
    return std::string::npos;
}

std::string VariableTypeText(const VariableInfo& v) {
    const std::string& s = v.structName;
    switch (v.type) {
    case 13: return s;
    case 25: return "ref array@" + s;
    case 27: return s;
    case 30: return "array@" + s;
    case 31: return "ref " + s;
    case 32: return "ref array@" + s;
    default: {
        const std::string t = TypeName(v.type, s);
        return t == "(?)" ? "???" : t;
    }
    }
}

bool IsArrayType(uint32_t c) {
    return (c >= 14 && c <= 17) || (c >= 22 && c <= 25) || c == 30 || c == 32 || c == 50 || c == 52 || c == 58 ||
           c == 60;
}
}  // namespace

std::string FormatSignature(const FunctionInfo& f) {
    if (f.hashFlag) return "#" + f.name;
    std::string s;
    const size_t at = FindAt(f.name);
    if (at == std::string::npos) s = f.name;
    else if (at + 1 < f.name.size() && f.name[at + 1] == '0') s = f.name.substr(0, at);
    else if (at + 1 < f.name.size() && f.name[at + 1] == '1') s = "~" + f.name.substr(0, at);
    else s = f.name.substr(at + 1);
    s += "(";
    for (size_t i = 0; i < f.variables.size(); ++i) {
        const VariableInfo& v = f.variables[i];
        if (i) s += ", ";
        s += VariableTypeText(v);
        if (IsArrayType(v.type) && v.rank > 1) s += "@" + std::to_string(v.rank);
        s += " " + v.name;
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
        pw::SetBkColor(dc, 0x000080);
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
    if (line < 0 || line >= GetLineCount()) return;
    FillSolid(dc, r, line == selected ? 0x000080 : 0xFFFFFF);
}

void CBPWnd::Changed() {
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
    // The selection stays on its index: the entry that moved up is selected.
    if (app_.model.breakpoints.Delete(selected)) Changed();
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
    if (!app_.IsPaused()) return 0;
    selected = RowAt(lp);
    pw::InvalidateRect(w, nullptr, true);
    if (selected >= 0) {
        const Breakpoint& b = app_.model.breakpoints.Entries()[size_t(selected)];
        app_.source.ShowSourceLine(b.file, b.line + 1);
    }
    return 0;
}

LResult CBPWnd::OnLButtonDblClk(HWND w, WParam wp, LParam lp) { return OnLButtonUp(w, wp, lp); }

LResult CBPWnd::OnRButtonUp(HWND w, WParam, LParam lp) {
    selected = RowAt(lp);
    pw::InvalidateRect(w, nullptr, true);
    popup_.Create(app_.Handle());
    if (selected >= 0) {
        popup_.Append(kCmdBreakpointEnable, "一時停止/再開(&P)");
        platform::menu::AppendMenu(popup_.Menu(), platform::menu::MF_SEPARATOR, 0, "");
        popup_.Append(kCmdBreakpointDelete, "削除(&D)");
    }
    popup_.Append(kCmdDeleteAllBreakpoints, "全削除(&A)");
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

namespace {
std::map<HWND, CTreeViewWnd*>& Holders() {
    static std::map<HWND, CTreeViewWnd*> m;
    return m;
}
}  // namespace

bool CTreeViewWnd::Create(HWND parentWindow, void* inst, uintptr_t id) {
    static int counter = 0;
    className = "DPAnalysis_TreeViewWnd" + std::to_string(counter++);
    background = 0;
    exStyle = 0;
    style = pw::WS_CHILD | pw::WS_VISIBLE;
    parent = parentWindow;
    x = y = 0;
    treeId = id;
    controlId = id;
    control = TreeControl{};
    return CWindow::Create(inst);
}

LResult CTreeViewWnd::OnCreate(HWND w, WParam, LParam) {
    control.tree = pw::CreateWindowEx(pw::WS_EX_CLIENTEDGE, pw::kTreeViewClass, "", 0x50300027, 0, 0, 0, 0, w, treeId,
                                      nullptr);
    if (!control.tree) return -1;
    Holders()[control.tree] = this;
    control.savedProc = pw::SetWindowProc(control.tree, &CTreeViewWnd::TreeControlProc);
    return 0;
}

LResult CTreeViewWnd::OnSize(HWND, WParam, LParam lp) {
    pw::MoveWindow(control.tree, 0, 0, int(pw::LoWord(uintptr_t(lp))), int(pw::HiWord(uintptr_t(lp))), true);
    return 0;
}

LResult CTreeViewWnd::OnContextMenu(HWND, WParam wp, LParam lp) {
    return control.callback ? control.callback->OnContextMenu(control.tree, wp, lp) : 0;
}

LResult CTreeViewWnd::TreeControlProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    auto it = Holders().find(w);
    if (it == Holders().end()) return pw::DefWindowProc(w, msg, wp, lp);
    CTreeViewWnd& h = *it->second;
    TreeControl& c = h.control;
    const pw::WndProc saved = c.savedProc;
    switch (msg) {
    case pw::WM_DESTROY: {
        Holders().erase(it);
        if (c.callback && !c.callback->OnTreeDestroy(w, wp, lp)) return 0;
        if (c.tree == w) c.tree = nullptr;
        break;
    }
    case pw::WM_SETFOCUS:
        c.enterHeld = pw::GetKeyState(pw::VK_RETURN) < 0;
        c.enterArmed = false;
        break;
    case pw::WM_KEYDOWN:
        if (wp == pw::VK_RETURN && !c.enterHeld) c.enterArmed = true;
        break;
    case pw::WM_KEYUP:
        if (c.enterArmed && !c.enterHeld && wp == pw::VK_RETURN) {
            c.enterArmed = false;
            if (c.callback) c.callback->OnItemActivate(w, 13, lp);
            c.enterArmed = c.enterHeld = false;
        } else if (wp == pw::VK_RETURN) {
            c.enterArmed = c.enterHeld = false;
        }
        break;
    case pw::WM_COMMAND:
        if (pw::HiWord(wp) != 0) return 0;
        if (!c.callback || !c.callback->OnCommand(w, wp, lp)) return 0;
        break;
    case pw::WM_LBUTTONDBLCLK: {
        auto* sel = reinterpret_cast<pw::TreeItem>(pw::SendMessage(w, pw::TVM_GETNEXTITEM, pw::TVGN_CARET, 0));
        auto* up = sel ? reinterpret_cast<pw::TreeItem>(pw::SendMessage(w, pw::TVM_GETNEXTITEM, pw::TVGN_PARENT,
                                                                        reinterpret_cast<LParam>(sel)))
                       : nullptr;
        pw::Rect r, pr;
        bool counts = true;
        if (sel && pw::SendMessage(w, pw::TVM_GETITEMRECT, reinterpret_cast<WParam>(sel), reinterpret_cast<LParam>(&r))) {
            int left = 0;
            if (up && pw::SendMessage(w, pw::TVM_GETITEMRECT, reinterpret_cast<WParam>(up), reinterpret_cast<LParam>(&pr)))
                left = pr.left;
            const int px = int(int16_t(pw::LoWord(uintptr_t(lp)))), py = int(int16_t(pw::HiWord(uintptr_t(lp))));
            counts = px >= left && px < r.right && py >= r.top && py < r.bottom;
        }
        if (counts && c.callback && c.callback->OnItemActivate(w, wp, lp)) return 0;
        break;
    }
    default: break;
    }
    return saved ? pw::CallWindowProc(saved, w, msg, wp, lp) : pw::DefWindowProc(w, msg, wp, lp);
}

std::string StripFirstComponent(const std::string& path) {
    const size_t k = path.find('\\');
    return k == std::string::npos ? path : path.substr(k + 1);
}

int CompareWorkSpaceItems(const WorkSpaceItem* a, const WorkSpaceItem* b) {
    if (!a || !b) return a ? 1 : b ? -1 : 0;
    if (a->kind != b->kind) return a->kind < b->kind ? -1 : 1;
    const size_t n = std::min(a->name.size(), b->name.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a->name[i]), y = static_cast<unsigned char>(b->name[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a->name.size() == b->name.size() ? 0 : a->name.size() < b->name.size() ? -1 : 1;
}

namespace {
// The folder components of a path (its first component already stripped).
std::vector<std::string> FolderNames(const std::string& path) {
    std::vector<std::string> out;
    const std::string rest = StripFirstComponent(path);
    size_t from = 0;
    for (size_t k = 0; k < rest.size(); ++k) {
        if (dbgkit::IsLeadByte(static_cast<unsigned char>(rest[k]))) {
            ++k;
            continue;
        }
        if (rest[k] == '\\') {
            out.push_back(rest.substr(from, k - from));
            from = k + 1;
        }
    }
    return out;
}

WorkSpaceNode* FindNodeByName(WorkSpaceNode& at, const std::string& name) {
    for (auto& child : at.children) {
        if (child->name == name) return child.get();
        if (WorkSpaceNode* n = FindNodeByName(*child, name)) return n;
    }
    return nullptr;
}
}  // namespace

pw::TreeItem CWorkSpace::Insert(HWND tree, pw::TreeItem parent, const std::string& text, int image, WorkSpaceItem record) {
    auto rec = std::make_unique<WorkSpaceItem>(std::move(record));
    pw::TvInsertStruct ins;
    ins.parent = parent ? parent : pw::TVI_ROOT;
    ins.after = pw::TVI_LAST;
    ins.item.mask = pw::TVIF_TEXT | pw::TVIF_IMAGE | pw::TVIF_SELECTEDIMAGE | pw::TVIF_PARAM;
    ins.item.text = const_cast<char*>(text.c_str());
    ins.item.textLen = int(text.size());
    ins.item.image = ins.item.selectedImage = image;
    ins.item.param = reinterpret_cast<intptr_t>(rec.get());
    auto* item = reinterpret_cast<pw::TreeItem>(pw::SendMessage(tree, pw::TVM_INSERTITEMA, 0, reinterpret_cast<LParam>(&ins)));
    if (item) items[item] = std::move(rec);
    return item;
}

WorkSpaceNode* CWorkSpace::MakeFolders(WorkSpaceNode& root, const std::string& path) {
    WorkSpaceNode* cur = &root;
    for (const std::string& name : FolderNames(path)) {
        WorkSpaceNode* found = FindNodeByName(*cur, name);
        if (!found) {
            auto node = std::make_unique<WorkSpaceNode>();
            node->tree = root.tree;
            node->name = name;
            node->item = Insert(root.tree, cur->item, name, 5, {kFolderItem, name, name, 0});
            if (!node->item) return nullptr;
            found = node.get();
            cur->children.push_back(std::move(node));
        }
        cur = found;
    }
    return cur;
}

WorkSpaceNode* CWorkSpace::FolderOf(WorkSpaceNode& root, const std::string& path) {
    WorkSpaceNode* cur = &root;
    for (const std::string& name : FolderNames(path)) {
        WorkSpaceNode* found = FindNodeByName(*cur, name);
        if (!found) return &root;
        cur = found;
    }
    return cur;
}

bool CWorkSpace::AddFunction(const FunctionInfo& f) {
    if (FindAt(f.name) != std::string::npos || f.name == "NULL" || f.name == "0") return true;
    const std::string text = FormatSignature(f);
    if (!MakeFolders(functionRoot, f.sourcePath)) return false;
    WorkSpaceNode* folder = FolderOf(functionRoot, f.sourcePath);
    pw::TreeItem item = Insert(functionRoot.tree, folder->item, text, f.hashFlag ? 7 : 6,
                               {kFunctionItem, f.name, f.sourcePath, int32_t(f.line)});
    if (!item) return false;
    folder->leaves.emplace_back(functionRoot.tree, item);
    return true;
}

bool CWorkSpace::AddClass(const ClassInfo& c) {
    WorkSpaceNode* folder = MakeFolders(methodRoot, c.sourcePath);
    if (!folder) return false;
    folder = FolderOf(methodRoot, c.sourcePath);
    auto node = std::make_unique<WorkSpaceNode>();
    node->tree = methodRoot.tree;
    node->name = c.name;
    node->item = Insert(methodRoot.tree, folder->item, c.name, 0, {kClassItem, c.name, c.sourcePath, int32_t(c.line)});
    if (!node->item) return false;
    folder->children.push_back(std::move(node));
    for (const FunctionInfo& m : c.methods) {
        const std::string text = FormatSignature(m);
        int image = 6;
        int32_t kind = kFunctionItem;
        if (text.compare(0, c.name.size(), c.name) == 0) image = 3, kind = kConstructorItem;
        else if (!text.empty() && text[0] == '~') image = 4, kind = kDestructorItem;
        WorkSpaceNode* cls = FindNodeByName(*FolderOf(methodRoot, c.sourcePath), c.name);
        if (!cls) continue;
        pw::TreeItem item = Insert(methodRoot.tree, cls->item, text, image, {kind, text, m.sourcePath, int32_t(m.line)});
        if (!item) return false;
        cls->leaves.emplace_back(methodRoot.tree, item);
    }
    return true;
}

void CWorkSpace::Sort(WorkSpaceNode& node) {
    for (auto& child : node.children) Sort(*child);
    pw::TvSortCb cb;
    cb.parent = node.item ? node.item : pw::TVI_ROOT;
    cb.compare = [](intptr_t a, intptr_t b, intptr_t) {
        return CompareWorkSpaceItems(reinterpret_cast<const WorkSpaceItem*>(a), reinterpret_cast<const WorkSpaceItem*>(b));
    };
    pw::SendMessage(node.tree, pw::TVM_SORTCHILDRENCB, 0, reinterpret_cast<LParam>(&cb));
}

bool CWorkSpace::Build(TreeControl& functionTree, TreeControl& methodTree, const std::vector<FunctionInfo>& fs,
                       const std::vector<ClassInfo>& cs) {
    Clear();
    functions = fs;
    classes = cs;
    functionRoot.tree = functionTree.tree;
    functionTree.callback = this;
    for (const FunctionInfo& f : functions)
        if (!AddFunction(f)) return false;
    Sort(functionRoot);
    methodRoot.tree = methodTree.tree;
    methodTree.callback = this;
    for (const ClassInfo& c : classes)
        if (!AddClass(c)) return false;
    Sort(methodRoot);
    return true;
}

void CWorkSpace::DeleteNode(WorkSpaceNode& node) {
    for (auto& child : node.children) DeleteNode(*child);
    for (auto& [tree, item] : node.leaves)
        if (pw::IsWindow(tree)) pw::SendMessage(tree, pw::TVM_DELETEITEM, 0, reinterpret_cast<LParam>(item));
    if (node.item && pw::IsWindow(node.tree))
        pw::SendMessage(node.tree, pw::TVM_DELETEITEM, 0, reinterpret_cast<LParam>(node.item));
    node.children.clear();
    node.leaves.clear();
}

void CWorkSpace::Clear() {
    DeleteNode(functionRoot);
    DeleteNode(methodRoot);
    items.clear();
}

bool CWorkSpace::OnTreeDestroy(HWND tree, WParam, LParam) {
    // Only the nodes of the tree being destroyed go; once gone, a second call
    // finds nothing to do. The records stay until Clear.
    for (WorkSpaceNode* root : {&functionRoot, &methodRoot})
        if (root->tree == tree) {
            DeleteNode(*root);
            root->tree = nullptr;
        }
    return true;
}

LResult CWorkSpace::OnContextMenu(HWND tree, WParam, LParam lp) {
    const pw::Point screen{int(int16_t(pw::LoWord(uintptr_t(lp)))), int(int16_t(pw::HiWord(uintptr_t(lp))))};
    const pw::Point p = pw::MapPoint(nullptr, tree, screen);
    auto* item = reinterpret_cast<pw::TreeItem>(pw::SendMessage(tree, pw::TVM_HITTEST, 0, reinterpret_cast<LParam>(&p)));
    if (item) pw::SendMessage(tree, pw::TVM_SELECTITEM, pw::TVGN_CARET, reinterpret_cast<LParam>(item));
    return 0;
}

const WorkSpaceItem* CWorkSpace::ItemOf(pw::TreeItem item) const {
    auto it = items.find(item);
    return it == items.end() ? nullptr : it->second.get();
}

bool CWorkSpace::OnItemActivate(HWND tree, WParam, LParam) {
    auto* sel = reinterpret_cast<pw::TreeItem>(pw::SendMessage(tree, pw::TVM_GETNEXTITEM, pw::TVGN_CARET, 0));
    const WorkSpaceItem* rec = ItemOf(sel);
    if (!rec || !files) return false;
    const std::string path = StripFirstComponent(rec->path);
    for (int i = 0; i < files->Count(); ++i) {
        const char* name = files->GetSourceFileName(i);
        if (name && path == name) {
            if (source) source->ShowSourceLine(i, rec->line);
            return true;
        }
    }
    return false;
}

}  // namespace dpanalysis
