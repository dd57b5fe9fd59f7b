// The tree view with its image list. Items are kept in the control; rows are
// the expanded items in order, scrolled by the window's own vertical bar.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/controls/controls_internal.h"

namespace platform::win {

// The pictures lie side by side in one bitmap: picture i takes the columns from i * cx up to (i +
// 1) * cx, over the full height cy. The strip stays null in a list made empty until the first
// picture is added.
struct ImageListRec {
    GdiObject strip = nullptr;
    int cx = 16, cy = 16, count = 0;
    ColorRef transparent = CLR_INVALID;
};

// The address of a record is the handle that TVM_INSERTITEMA returns, so a record must stay where
// it was allocated for as long as it lives. Neither parent nor children owns anything: the records
// belong to Tree::live.
struct TreeItemRec {
    TreeItemRec* parent = nullptr;
    std::vector<TreeItemRec*> children;
    std::string text;
    // Indexes into the tree's image list. Paint takes selectedImage for the selected item and
    // image for the others; an index outside the list draws nothing.
    int image = 0, selectedImage = 0;
    // TVIS bits. TVIS_EXPANDED decides whether the children get rows; the highlight is painted by
    // Tree::selected and not by TVIS_SELECTED.
    uint32_t state = 0;
    intptr_t param = 0;
    int childrenFlag = 0;  // TVIF_CHILDREN: 1 shows a button before children exist
};

namespace {

// The lists that exist now. The functions that take a list handle look it up here by address
// before they read through it. As a static inside a function, the set is built at first use,
// whatever the order of static initialization.
std::unordered_set<ImageListRec*>& Lists() {
    static std::unordered_set<ImageListRec*> s;
    return s;
}

}  // namespace

// Cuts the strip into pictures cx wide and as high as the bitmap. A strip 100 pixels wide with cx
// 16 gives 6 pictures, and the last 4 columns are never drawn. The pixels are copied, so the
// caller keeps its own bitmap.
ImageList ImageListCreate(GdiObject strip, int cx, ColorRef transparent) {
    BitmapInfo bi;
    if (!GetBitmapInfo(strip, &bi) || cx <= 0 || cx > bi.width) return nullptr;
    std::vector<uint8_t> rows(static_cast<size_t>(bi.pitch) * bi.height);
    // The copy has its top row first, while the source may be stored bottom row first. With height
    // 3 and a bottom-up source, y = 0 reads stored row 2 and y = 2 reads stored row 0.
    for (int y = 0; y < bi.height; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(y) * bi.pitch,
                    bi.bits + static_cast<ptrdiff_t>(bi.topDown ? y : bi.height - 1 - y) * bi.pitch, bi.pitch);
    auto* l = new ImageListRec;
    l->strip = CreateBitmapFromPixels(bi.width, bi.height, bi.bitCount, rows.data(), bi.pitch);
    l->cx = cx;
    l->cy = bi.height;
    l->count = bi.width / cx;
    l->transparent = transparent;
    Lists().insert(l);
    return l;
}

// The list has a strip of its own from either way of filling it, so the strip is deleted with it.
// The handle leaves the set before the record is freed.
bool ImageListDestroy(ImageList list) {
    if (!list || !Lists().count(list)) return false;
    Lists().erase(list);
    DeleteObject(list->strip);
    delete list;
    return true;
}

int ImageListCount(ImageList list) { return list && Lists().count(list) ? list->count : 0; }

// Starts with no pictures and no bitmap; cx and cy, each from 1 to 256, fix the size that every
// picture added later must have.
ImageList ImageListCreateEmpty(int cx, int cy, ColorRef transparent) {
    if (cx <= 0 || cy <= 0 || cx > 256 || cy > 256) return nullptr;
    auto* l = new ImageListRec;
    l->cx = cx;
    l->cy = cy;
    l->transparent = transparent;
    Lists().insert(l);
    return l;
}

// Returns the index of the new picture, or -1 with the list left as it was. The picture must
// measure exactly cx by cy; it is drawn into the strip, so the caller still owns it.
int ImageListAdd(ImageList list, GdiObject picture) {
    BitmapInfo bi;
    if (!list || !Lists().count(list) || !GetBitmapInfo(picture, &bi) || bi.width != list->cx || bi.height != list->cy)
        return -1;
    if ((list->count + 1) * list->cx > kMaxClientSide) return -1;
    // The strip grows by one picture: the old ones, then the new one, drawn into a wider bitmap.
    GdiObject grown = CreateDIBSection((list->count + 1) * list->cx, -list->cy, 32, nullptr);
    if (!grown) return -1;
    Dc dc = CreateCompatibleDC(nullptr);
    GdiObject old = SelectObject(dc, grown);
    if (list->strip) DrawBitmapPart(dc, 0, 0, list->strip, 0, 0, list->count * list->cx, list->cy);
    DrawBitmapPart(dc, list->count * list->cx, 0, picture, 0, 0, list->cx, list->cy);
    // The grown bitmap outlives this device context, so it is taken out of it before the context
    // is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The old strip can go only now, after its pictures have been drawn into the wider one.
    if (list->strip) DeleteObject(list->strip);
    list->strip = grown;
    // The value before the increment is the new index: with 3 pictures the new one gets index 3
    // and the count becomes 4.
    return list->count++;
}

// Index 2 with cx 16 draws source columns 32 to 47. An unknown list or an index out of range
// returns false and draws nothing.
bool ImageListDraw(ImageList list, int index, Dc dc, int x, int y) {
    if (!list || !Lists().count(list) || index < 0 || index >= list->count) return false;
    return DrawBitmapPart(dc, x, y, list->strip, index * list->cx, 0, list->cx, list->cy, list->transparent);
}

namespace controls {
namespace {

// Pixels per level of depth. The line and the button of an item lie in the band this wide to the
// left of it, and the mouse code tests the same band.
constexpr int kIndent = 19;

// The root is a member, is never drawn and is never in live; all other items are in live, which
// owns them. selected is null or one of live, and first is an index into the list that Rows
// builds.
struct Tree {
    TreeItemRec root;
    std::unordered_set<TreeItemRec*> live;
    TreeItemRec* selected = nullptr;
    ImageList images = nullptr;
    int first = 0;  // the first row shown
    ~Tree() {
        for (TreeItemRec* i : live) delete i;
    }
};

// Turns a handle from a message into a record, searching by address so that an unknown handle is
// not read through. It gives null for a null or unknown handle, but the root for TVI_ROOT, so
// callers that need a real item test for the root themselves.
TreeItemRec* Item(Tree& t, TreeItem h) {
    if (h == TVI_ROOT) return &t.root;
    return h && t.live.count(h) ? h : nullptr;
}

// Puts an item before its children and goes down only into expanded items, so a collapsed item
// hides its whole subtree, even parts that are expanded themselves. With A expanded and holding B,
// and C after A, the rows are A at depth 0, B at 1 and C at 0.
void Rows(const TreeItemRec* at, std::vector<std::pair<TreeItemRec*, int>>& out, int depth) {
    for (TreeItemRec* c : at->children) {
        out.push_back({c, depth});
        if (c->state & TVIS_EXPANDED) Rows(c, out, depth + 1);
    }
}

// Built anew on each call, so a list taken earlier no longer matches once items are added,
// deleted, expanded or collapsed.
std::vector<std::pair<TreeItemRec*, int>> Rows(Tree& t) {
    std::vector<std::pair<TreeItemRec*, int>> out;
    Rows(&t.root, out, 0);
    return out;
}

// Counts whole rows only: a window two and a half rows high gives 2. The minimum of 1 keeps the
// page size and the sums in EnsureVisible usable in a very low window.
int RowsShown(const WindowRec* w) { return std::max(1, w->height / kTreeRowHeight); }

// To be called after a change to the rows, to the window's height or to first. The range is
// inclusive, hence n - 1, and the position that SetScrollInfo returns replaces first, so the view
// and the bar agree.
void UpdateBar(WindowRec* w, Tree& t) {
    const int n = static_cast<int>(Rows(t).size());
    ScrollInfo si;
    si.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.min = 0;
    si.max = std::max(0, n - 1);
    si.page = static_cast<uint32_t>(RowsShown(w));
    si.pos = t.first;
    t.first = SetScrollInfo(w, SB_VERT, si, true);
}

bool HasButton(const TreeItemRec* i) { return !i->children.empty() || i->childrenFlag > 0; }

// At depth 2 an item starts at 2 + 38 = 40, or at 59 with TVS_LINESATROOT. Without that style a
// top-level item starts at 2, which leaves no room for a button.
int LeftOf(const WindowRec* w, int depth) {
    return 2 + depth * kIndent + ((w->style & TVS_LINESATROOT) ? kIndent : 0);
}

// The parent's handler runs inside this call and may send messages back to the tree, even ones
// that delete items, so pointers held across the call may no longer be valid. The structure is on
// the stack and lasts only for the call.
void Send(WindowRec* w, int code, TreeItemRec* oldItem, TreeItemRec* newItem, uint32_t action = 0) {
    NmTreeView nm;
    nm.hdr = {w, w->id, code};
    nm.oldItem = oldItem;
    nm.newItem = newItem;
    nm.action = action;
    if (w->parent) SendMessage(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LParam>(&nm));
}

// The ancestors are expanded first, because an item in a collapsed branch has no row to scroll to;
// no TVN_ITEMEXPANDEDA is sent for them. Then it scrolls as little as needed: with 10 rows shown
// from row 0, item row 12 makes first 3, so the item becomes the last row shown.
void EnsureVisible(WindowRec* w, Tree& t, TreeItemRec* item) {
    for (TreeItemRec* p = item->parent; p && p != &t.root; p = p->parent) p->state |= TVIS_EXPANDED;
    const auto rows = Rows(t);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].first != item) continue;
        const int r = static_cast<int>(i);
        if (r < t.first) t.first = r;
        else if (r >= t.first + RowsShown(w)) t.first = r - RowsShown(w) + 1;
    }
    UpdateBar(w, t);
    InvalidateRect(w, nullptr, true);
}

// A null item clears the selection, and selecting the current item again does nothing and tells
// nobody. The notification comes last, so a parent that asks for the caret item in its handler
// already gets the new one.
void Select(WindowRec* w, Tree& t, TreeItemRec* item) {
    if (item == t.selected) return;
    TreeItemRec* old = t.selected;
    if (old) old->state &= ~TVIS_SELECTED;
    t.selected = item;
    if (item) {
        item->state |= TVIS_SELECTED;
        EnsureVisible(w, t, item);
    }
    InvalidateRect(w, nullptr, true);
    Send(w, TVN_SELCHANGEDA, old, item);
}

// An expand or collapse that changes nothing sends no notification. An item without children can
// be expanded too, so the parent hears of it and can add the children then.
void Expand(WindowRec* w, Tree& t, TreeItemRec* item, uint32_t how) {
    const bool was = (item->state & TVIS_EXPANDED) != 0;
    const bool now = how == TVE_TOGGLE ? !was : how == TVE_EXPAND;
    if (was == now) return;
    item->state = now ? (item->state | TVIS_EXPANDED) : (item->state & ~TVIS_EXPANDED);
    // A collapsed branch cannot hold the selection out of sight.
    if (!now && t.selected)
        for (TreeItemRec* p = t.selected->parent; p; p = p->parent)
            if (p == item) {
                // The collapsed item takes over the selection, so the parent gets TVN_SELCHANGEDA
                // before TVN_ITEMEXPANDEDA.
                Select(w, t, item);
                break;
            }
    UpdateBar(w, t);
    InvalidateRect(w, nullptr, true);
    Send(w, TVN_ITEMEXPANDEDA, nullptr, item, now ? TVE_EXPAND : TVE_COLLAPSE);
}

// Frees the item and all below it, children first, and drops the selection if it was among them.
// It does not take the item out of its parent's children: the caller must do that.
void Forget(Tree& t, TreeItemRec* item) {
    for (TreeItemRec* c : item->children) Forget(t, c);
    if (t.selected == item) t.selected = nullptr;
    t.live.erase(item);
    delete item;
}

// Returns a view into the caller's buffer, not a copy. A textLen of 0 or more is taken as it is; a
// negative one means the text ends at its terminator. With textMax 8, "abc" and a terminator give
// 3, and 8 bytes without a terminator give 8.
std::string_view TextOf(const TvItem& it) {
    if (!it.text) return {};
    size_t n;
    if (it.textLen >= 0) {
        n = static_cast<size_t>(it.textLen);
    } else {
        // Up to the terminator, never past the buffer the caller said it has.
        const size_t cap = it.textMax > 0 ? static_cast<size_t>(it.textMax) : 4096;
        const void* z = std::memchr(it.text, 0, cap);
        n = z ? static_cast<size_t>(static_cast<const char*>(z) - it.text) : cap;
    }
    return {it.text, n};
}

// Changes only the fields named in the mask, so a new item keeps its defaults for the others.
void Apply(TreeItemRec* i, const TvItem& it) {
    if (it.mask & TVIF_TEXT) i->text = std::string(TextOf(it));
    if (it.mask & TVIF_IMAGE) i->image = it.image;
    if (it.mask & TVIF_SELECTEDIMAGE) i->selectedImage = it.selectedImage;
    if (it.mask & TVIF_PARAM) i->param = it.param;
    if (it.mask & TVIF_CHILDREN) i->childrenFlag = it.children;
    // Bits outside stateMask stay as they are. With TVIS_EXPANDED in stateMask and 0 in state, the
    // item becomes collapsed. TVIS_SELECTED cannot be switched on here, since a selection has to
    // go through Select.
    if (it.mask & TVIF_STATE) i->state = (i->state & ~it.stateMask) | (it.state & it.stateMask & ~TVIS_SELECTED);
}

// Only y counts, so the whole width of a row hits its item. Negative y needs its own test because
// the division rounds toward zero and would give the first row shown. Below the last row the
// result is null.
TreeItemRec* RowAt(WindowRec* w, Tree& t, Point p, int* depth) {
    const auto rows = Rows(t);
    const int r = t.first + p.y / kTreeRowHeight;
    if (p.y < 0 || r < 0 || r >= static_cast<int>(rows.size())) return nullptr;
    if (depth) *depth = rows[r].second;
    (void)w;
    return rows[r].first;
}

void Paint(WindowRec* w, Tree& t) {
    Painter p(w);
    if (!p.dc) return;
    const Rect r = p.Client();
    FillRect(p.dc, r, SysBrush(COLOR_WINDOW));
    const auto rows = Rows(t);
    const bool focused = GetFocus() == w;
    GdiObject line = SysBrush(COLOR_BTNSHADOW);
    // k counts rows and y pixels; the loop runs until y reaches the bottom edge, so a row cut off
    // there is still drawn.
    for (int k = t.first, y = 0; k < static_cast<int>(rows.size()) && y < r.bottom; ++k, y += kTreeRowHeight) {
        TreeItemRec* it = rows[k].first;
        const int x = LeftOf(w, rows[k].second);
        const int cy = y + kTreeRowHeight / 2;
        if ((w->style & TVS_HASLINES) && x > kIndent)
            for (int dx = x - kIndent + 8; dx < x; dx += 2) SetPixel(p.dc, dx, cy, GetSysColor(COLOR_BTNSHADOW));
        if ((w->style & TVS_HASBUTTONS) && HasButton(it) && (rows[k].second > 0 || (w->style & TVS_LINESATROOT))) {
            // A box of 9 by 9 pixels centred on the row: for x = 40 it runs from 25 up to 34, with
            // its middle column at 29.
            const Rect b{x - kIndent + 4, cy - 4, x - kIndent + 13, cy + 5};
            FillRect(p.dc, b, SysBrush(COLOR_WINDOW));
            FrameRect(p.dc, b, line);
            FillRect(p.dc, {b.left + 2, cy, b.right - 2, cy + 1}, SysBrush(COLOR_WINDOWTEXT));
            // The upright stroke turns the minus into a plus for a collapsed item.
            if (!(it->state & TVIS_EXPANDED)) FillRect(p.dc, {b.left + 4, b.top + 2, b.left + 5, b.bottom - 2}, SysBrush(COLOR_WINDOWTEXT));
        }
        int tx = x;
        if (t.images) {
            const int img = it == t.selected ? it->selectedImage : it->image;
            ImageListDraw(t.images, img, p.dc, x, y + (kTreeRowHeight - t.images->cy) / 2);
            // The text moves over even when the index drew no picture, so labels of one depth line
            // up.
            tx += t.images->cx + 3;
        }
        const int width = TextWidth(ControlFont(), it->text) + 4;
        // Without the focus the selection shows only with TVS_SHOWSELALWAYS, and then in the
        // button colour with normal text.
        const bool sel = it == t.selected && (focused || (w->style & TVS_SHOWSELALWAYS));
        if (sel) FillRect(p.dc, {tx, y + 1, tx + width, y + kTreeRowHeight - 1}, SysBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(p.dc, GetSysColor(sel && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawText(p.dc, it->text, {tx + 2, y, r.right, y + kTreeRowHeight}, DT_LEFT | DT_VCENTER);
    }
}

}  // namespace

// Item handles arriving in messages are resolved through Item before they are used. A refused
// request returns 0.
LResult TreeProc(WindowHandle w, uint32_t msg, WParam wp, LParam lp) {
    Tree& t = State<Tree>(w);
    switch (msg) {
    case WM_PAINT: Paint(w, t); return 0;
    // Paint fills the whole client area itself, so a separate erase would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: UpdateBar(w, t); return 0;
    case TVM_INSERTITEMA: {
        const auto* is = reinterpret_cast<const TvInsertStruct*>(lp);
        if (!is) return 0;
        // A null parent means the top level, while an unknown one is refused.
        TreeItemRec* parent = Item(t, is->parent ? is->parent : TVI_ROOT);
        if (!parent) return 0;
        auto* item = new TreeItemRec;
        item->parent = parent;
        Apply(item, is->item);
        auto& sib = parent->children;
        if (is->after == TVI_FIRST) {
            sib.insert(sib.begin(), item);
        } else {
            // The new item goes right behind the given sibling: A, C with after = A becomes A,
            // new, C. A value that is not among these siblings, such as TVI_LAST, puts it at the
            // end.
            auto at = std::find(sib.begin(), sib.end(), is->after);
            sib.insert(at == sib.end() ? sib.end() : at + 1, item);
        }
        t.live.insert(item);
        UpdateBar(w, t);
        InvalidateRect(w, nullptr, true);
        return reinterpret_cast<LResult>(item);
    }
    case TVM_DELETEITEM: {
        TreeItemRec* item = Item(t, reinterpret_cast<TreeItem>(lp));
        if (!item) return 0;
        // Kept only to learn later whether there was a selection; the record may be freed by then,
        // so it must not be read through.
        TreeItemRec* sel = t.selected;
        if (item == &t.root) {
            for (TreeItemRec* c : t.root.children) Forget(t, c);
            t.root.children.clear();
        } else {
            // Unlinked first, since the parent is read from the item that Forget frees.
            std::erase(item->parent->children, item);
            Forget(t, item);
        }
        t.first = 0;
        UpdateBar(w, t);
        InvalidateRect(w, nullptr, true);
        // Sent only if the selected item went with the deleted branch. Both items are null because
        // the old record no longer exists.
        if (sel && !t.selected) Send(w, TVN_SELCHANGEDA, nullptr, nullptr);
        return 1;
    }
    case TVM_EXPAND: {
        TreeItemRec* item = Item(t, reinterpret_cast<TreeItem>(lp));
        if (!item || item == &t.root || wp < TVE_COLLAPSE || wp > TVE_TOGGLE) return 0;
        Expand(w, t, item, static_cast<uint32_t>(wp));
        return 1;
    }
    case TVM_GETITEMRECT: {
        // wParam: the item; lParam: a Rect* for its row (client pixels). False when not shown.
        TreeItemRec* item = Item(t, reinterpret_cast<TreeItem>(wp));
        auto* out = reinterpret_cast<Rect*>(lp);
        if (!item || !out) return 0;
        const auto rows = Rows(t);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first == item) {
                // Row 5 with first 3 starts two row heights down. The rectangle is filled in even
                // for a row scrolled out of view, where the result is 0; a row partly cut off at
                // the bottom counts as shown.
                const int y = (static_cast<int>(i) - t.first) * kTreeRowHeight;
                *out = {LeftOf(w, rows[i].second), y, w->width, y + kTreeRowHeight};
                return y >= 0 && y < w->height ? 1 : 0;
            }
        return 0;
    }
    // Counts hidden items in collapsed branches as well, but not the root.
    case TVM_GETCOUNT: return static_cast<LResult>(t.live.size());
    // The tree only borrows the list and never destroys it; the caller gets the previous one back.
    case TVM_SETIMAGELIST: {
        ImageList old = t.images;
        t.images = reinterpret_cast<ImageList>(lp);
        InvalidateRect(w, nullptr, true);
        return reinterpret_cast<LResult>(old);
    }
    case TVM_GETNEXTITEM: {
        TreeItemRec* item = Item(t, reinterpret_cast<TreeItem>(lp));
        switch (wp) {
        case TVGN_ROOT: return t.root.children.empty() ? 0 : reinterpret_cast<LResult>(t.root.children.front());
        case TVGN_CARET: return reinterpret_cast<LResult>(t.selected);
        case TVGN_CHILD:
            // No item, or an unknown one, stands for the root here, so the first top-level item is
            // returned.
            if (!item) item = &t.root;
            return item->children.empty() ? 0 : reinterpret_cast<LResult>(item->children.front());
        case TVGN_PARENT:
            return item && item->parent && item->parent != &t.root ? reinterpret_cast<LResult>(item->parent) : 0;
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            // The root has no parent and therefore no siblings.
            if (!item || !item->parent) return 0;
            const auto& sib = item->parent->children;
            auto at = std::find(sib.begin(), sib.end(), item);
            if (wp == TVGN_NEXT) return at + 1 < sib.end() ? reinterpret_cast<LResult>(*(at + 1)) : 0;
            return at > sib.begin() ? reinterpret_cast<LResult>(*(at - 1)) : 0;
        }
        default: return 0;
        }
    }
    case TVM_SELECTITEM: {
        if (wp != TVGN_CARET) return 0;
        TreeItemRec* item = lp ? Item(t, reinterpret_cast<TreeItem>(lp)) : nullptr;
        // Only a zero handle clears the selection; an unknown one fails and leaves it alone.
        if (lp && (!item || item == &t.root)) return 0;
        Select(w, t, item);
        return 1;
    }
    case TVM_GETITEMA: {
        auto* it = reinterpret_cast<TvItem*>(lp);
        TreeItemRec* item = it ? Item(t, it->item) : nullptr;
        if (!item || item == &t.root) return 0;
        if ((it->mask & TVIF_TEXT) && it->text && it->textMax > 0) {
            // textMax includes the terminator: with textMax 4, "hello" comes back as "hel". The
            // fields after the text are filled in whatever the mask says.
            const size_t n = std::min(item->text.size(), static_cast<size_t>(it->textMax - 1));
            std::memcpy(it->text, item->text.data(), n);
            it->text[n] = 0;
        }
        it->image = item->image;
        it->selectedImage = item->selectedImage;
        it->state = item->state;
        it->param = item->param;
        // The real number of children, or the caller's flag while there are none.
        it->children = static_cast<int>(item->children.size()) + (item->children.empty() ? item->childrenFlag : 0);
        return 1;
    }
    case TVM_SETITEMA: {
        const auto* it = reinterpret_cast<const TvItem*>(lp);
        TreeItemRec* item = it ? Item(t, it->item) : nullptr;
        if (!item || item == &t.root) return 0;
        Apply(item, *it);
        UpdateBar(w, t);
        InvalidateRect(w, nullptr, true);
        return 1;
    }
    case TVM_HITTEST: {
        const auto* pt = reinterpret_cast<const Point*>(lp);
        return pt ? reinterpret_cast<LResult>(RowAt(w, t, *pt, nullptr)) : 0;
    }
    // Sorts the direct children only, and equal ones keep their order. The comparison gets the
    // items' param values, not their handles. The number of rows does not change, so the bar needs
    // no update.
    case TVM_SORTCHILDRENCB: {
        const auto* cb = reinterpret_cast<const TvSortCb*>(lp);
        TreeItemRec* parent = cb && cb->compare ? Item(t, cb->parent ? cb->parent : TVI_ROOT) : nullptr;
        if (!parent) return 0;
        std::stable_sort(parent->children.begin(), parent->children.end(), [cb](const TreeItemRec* a, const TreeItemRec* b) {
            return cb->compare(a->param, b->param, cb->data) < 0;
        });
        InvalidateRect(w, nullptr, true);
        return 1;
    }
    case TVM_ENSUREVISIBLE: {
        TreeItemRec* item = Item(t, reinterpret_cast<TreeItem>(lp));
        if (!item || item == &t.root) return 0;
        EnsureVisible(w, t, item);
        return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        SetFocusWindow(w);
        const Point pt = PointOf(lp);
        int depth = 0;
        TreeItemRec* item = RowAt(w, t, pt, &depth);
        if (msg == WM_RBUTTONDOWN) {
            // A right click leaves the selection alone, and the item sent is null when no row was
            // hit.
            Send(w, NM_RCLICK, nullptr, item);
            return 0;
        }
        Send(w, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_CLICK, nullptr, item);
        // The parent may have destroyed the window or deleted the item during the notification.
        // The window is tested first because t belongs to it, and the item is only looked up by
        // address.
        if (!LiveRec(w) || !item || !t.live.count(item)) return 0;
        const int x = LeftOf(w, depth);
        // A double click toggles anywhere in the row, a single click only in the button's band: at
        // depth 1 without TVS_LINESATROOT that is x from 2 to 20.
        if (msg == WM_LBUTTONDBLCLK || (HasButton(item) && pt.x >= x - kIndent && pt.x < x)) Expand(w, t, item, TVE_TOGGLE);
        else Select(w, t, item);
        return 0;
    }
    case WM_KEYDOWN: {
        const auto rows = Rows(t);
        // Stays -1 without a selection, so both Down and Up then select the first row.
        int at = -1;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first == t.selected) at = static_cast<int>(i);
        if (rows.empty()) return 0;
        switch (static_cast<int>(wp)) {
        case VK_DOWN: Select(w, t, rows[std::min<int>(at + 1, static_cast<int>(rows.size()) - 1)].first); break;
        case VK_UP: Select(w, t, rows[std::max(at - 1, 0)].first); break;
        case VK_RIGHT:
            if (t.selected) Expand(w, t, t.selected, TVE_EXPAND);
            break;
        case VK_LEFT:
            // Left first collapses an expanded item; pressed on a collapsed one, it moves to the
            // parent, unless that is the root.
            if (t.selected && (t.selected->state & TVIS_EXPANDED)) Expand(w, t, t.selected, TVE_COLLAPSE);
            else if (t.selected && t.selected->parent != &t.root) Select(w, t, t.selected->parent);
            break;
        default: break;
        }
        return 0;
    }
    case WM_VSCROLL: {
        ScrollInfo si;
        GetScrollInfo(w, SB_VERT, &si);
        int pos = si.pos;
        switch (LoWord(wp)) {
        case SB_LINEUP: --pos; break;
        case SB_LINEDOWN: ++pos; break;
        case SB_PAGEUP: pos -= static_cast<int>(si.page); break;
        case SB_PAGEDOWN: pos += static_cast<int>(si.page); break;
        case SB_THUMBTRACK:
        // The thumb position is taken from the scroll info, since wParam has only 16 bits for it.
        case SB_THUMBPOSITION: pos = si.trackPos; break;
        case SB_TOP: pos = si.min; break;
        case SB_BOTTOM: pos = si.max; break;
        default: return 0;
        }
        SetScrollPos(w, SB_VERT, pos, true);
        // Read back from the bar, as pos may have run past either end of the range.
        t.first = GetScrollPos(w, SB_VERT);
        InvalidateRect(w, nullptr, true);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // One notch is 120 and moves 3 rows; a positive delta goes up, so 240 with first 10 gives
        // 4. UpdateBar then settles the lower end.
        t.first = std::max(0, t.first - SignedHi(wp) / 120 * 3);
        UpdateBar(w, t);
        InvalidateRect(w, nullptr, true);
        return 0;
    }
    case WM_SETFOCUS:
    // The colour of the selection depends on the focus.
    case WM_KILLFOCUS: InvalidateRect(w, nullptr, true); return 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

}  // namespace controls
}  // namespace platform::win
