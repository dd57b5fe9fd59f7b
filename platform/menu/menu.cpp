// Menus shared by both back ends: the items, each window's bar and open menus,
// keyboard and mouse navigation, layout and drawing.
#include "platform/menu/menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "platform/menu/menu_font.h"
#include "platform/menu/menu_internal.h"
#include "platform/services.h"

namespace platform::menu {

// Menus are kept as trees of records in one process-wide registry, beside a per-window state that
// says which bar, overlay, system menu or pop-up is in use. Window messages come in through the
// internal functions near the end, which change that state by opening levels, moving the selection
// or closing. A choice closes the menus first and then posts a command message to the window.
// Drawing reads the same state and the same box functions as the mouse code, so what is shown and
// what is hit agree. Window and menu handles are looked up in the live lists before use, since
// both are plain pointers.
struct MenuItem {
    std::string text;  // CP932, '&' before the mnemonic, '\t' before a right-aligned part
    uint32_t id = 0;
    MenuRec* popup = nullptr;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    bool radio = false;  // a checked item shows a dot, not a tick
};

// Nodes point at their sub-menus without counting references. DestroyMenu takes the sub-menus down
// with the menu, while RemoveMenu merely unlinks them.
struct MenuRec {
    bool popup = false;
    std::vector<MenuItem> items;
};

namespace {

namespace pw = platform::win;

constexpr int kBarHeight = 20;
constexpr int kBarPad = 7;
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kPopupBorder = 2;
constexpr int kTextLeft = 22;
constexpr int kTextRight = 18;
constexpr int kTabGap = 24;
constexpr int kMinPopupWidth = 100;

constexpr uint32_t kBarBack = 0xF0F0F0, kPopupBack = 0xF5F5F5, kBorder = 0x808080, kText = 0x000000,
                   kGreyText = 0x8D8D8D, kHighlight = 0x3478C6, kHighlightText = 0xFFFFFF, kSeparator = 0xC8C8C8,
                   kBarFrame = 0xD0D0D0;

// Where tracking started. Bar and Overlay have a row of entries behind the pop-ups; Popup and
// System begin directly with a first level.
enum class Root { Bar, Overlay, Popup, System };

// One open pop-up. sel is an index into menu->items, or -1 for no selection, so the item list must
// not change while a level refers to it; CloseShowing takes care of that.
struct Level {
    MenuRec* menu = nullptr;
    int x = 0, y = 0;  // client pixels
    int sel = -1;
};

// What one window shows. levels runs from the outermost open pop-up to the deepest, and barSel may
// be set while levels is empty: the bar is then active with nothing dropped down.
struct WinState {
    MenuRec* bar = nullptr;
    MenuRec* system = nullptr;
    MenuRec* overlay = nullptr;
    // Client y of the overlay bar's top edge. The overlay lies over the client area, whereas the
    // window's own bar sits above it.
    int overlayY = 0;
    bool tracking = false;
    Root root = Root::Bar;
    int barSel = -1;
    std::vector<Level> levels;
    // Set by a first press of Alt and cleared by another key or by the mouse, so that releasing
    // Alt opens the bar after a lone tap and not after Alt+X.
    bool altArmed = false;
};

// Holds the live menus and the state of windows that have used menus. Membership in menus is what
// makes a handle valid. The map keeps its nodes in place, so a WinState pointer survives the
// insertion of other windows.
struct Registry {
    std::set<MenuRec*> menus;
    std::map<pw::WindowRec*, WinState> windows;
};

Registry& R() {
    static Registry r;
    return r;
}

// Looks the pointer up without dereferencing it, so a stale or null handle gives false.
bool Valid(MenuHandle m) { return m && R().menus.count(m) > 0; }

bool LiveWindow(pw::WindowHandle w) {
    const auto& ws = pw::LiveWindows();
    return w && std::find(ws.begin(), ws.end(), w) != ws.end();
}

// Returns null for a window that is not live, even with make set, so no state is created for a
// dead window. Queries pass make = false and leave the map as it is.
WinState* StateOf(pw::WindowHandle w, bool make) {
    if (!LiveWindow(w)) return nullptr;
    auto it = R().windows.find(w);
    if (it != R().windows.end()) return &it->second;
    return make ? &R().windows[w] : nullptr;
}

MenuService& Service() { return platform::Menus(); }

// --- text ---

// The shown text without '&' marks, and the byte offset of the mnemonic (or npos).
std::string Plain(const std::string& t, size_t* mnemonicAt) {
    std::string out;
    if (mnemonicAt) *mnemonicAt = std::string::npos;
    for (size_t i = 0; i < t.size(); ++i) {
        // In CP932 a lead byte takes the next byte with it. The second byte may itself lie in the
        // lead range, so stepping one byte at a time would lose the pairing and could swallow a
        // following '&'.
        const auto c = static_cast<unsigned char>(t[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || c >= 0xE0;
        if (lead && i + 1 < t.size()) {
            out += t.substr(i, 2);
            ++i;
            continue;
        }
        // "A&&B &C" becomes "A&B C" with the mnemonic at offset 4. A doubled mark gives a literal
        // '&', the first single mark sets the offset and later ones are just dropped. A lone '&'
        // at the very end fails the length test and is kept as text.
        if (t[i] == '&' && i + 1 < t.size()) {
            if (t[i + 1] == '&') {
                out += '&';
                ++i;
                continue;
            }
            // The offset counts bytes of the output, not of the input, so callers can index the
            // plain string with it.
            if (mnemonicAt && *mnemonicAt == std::string::npos) *mnemonicAt = out.size();
            continue;
        }
        out += t[i];
    }
    return out;
}

// Gives the upper-case code that a letter or digit key has as its virtual key, or 0 when there is
// no mnemonic or it is not ASCII. ByMnemonic is reached with letters and digits, so 0 matches
// nothing.
int Mnemonic(const std::string& t) {
    size_t at = 0;
    const std::string p = Plain(t, &at);
    if (at == std::string::npos || at >= p.size()) return 0;
    const auto c = static_cast<unsigned char>(p[at]);
    return c < 0x80 ? std::toupper(c) : 0;
}

// Cuts at the first tab. A byte search cannot split a CP932 character, because second bytes start
// at 0x40. Without a tab the right part is empty.
void SplitTab(const std::string& t, std::string* left, std::string* right) {
    const size_t tab = t.find('\t');
    *left = tab == std::string::npos ? t : t.substr(0, tab);
    *right = tab == std::string::npos ? std::string() : t.substr(tab + 1);
}

// Draws text with its mnemonic underlined; returns the width.
int DrawLabel(Canvas& c, int x, int top, int height, const std::string& text, uint32_t rgb) {
    MenuFont& f = MenuFont::Get();
    size_t at = 0;
    const std::string p = Plain(text, &at);
    // Centres the font's pixel size in the row, then goes down by the ascent because Draw takes a
    // baseline: with a row of 20 and a size of 14 the text box starts 3 pixels below top.
    const int baseline = top + (height - f.PixelSize()) / 2 + f.Ascent();
    const int w = f.Draw(c, x, baseline, p, rgb);
    if (at != std::string::npos && at < p.size()) {
        const int ux = x + f.Measure(p.substr(0, at));
        size_t n = 0;
        // Measures one whole character, not one byte, so a two-byte mnemonic gets an underline of
        // its full width.
        const int uw = f.MeasureFirst(std::string_view(p).substr(at), &n);
        c.Fill(ux, baseline + 1, std::max(uw, 1), 1, rgb);
    }
    return w;
}

int LabelWidth(const std::string& text) { return MenuFont::Get().Measure(Plain(text, nullptr)); }

// --- layout (client pixels) ---

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Lays the entries out from the left edge. A separator still gets a box, of width 0, so that box
// index and item index stay equal; DrawBar and the mouse code rely on this. A label 30 pixels wide
// gives a box of 44.
std::vector<Box> BarEntries(const MenuRec* m, int y) {
    std::vector<Box> out;
    int x = 0;
    if (!m) return out;
    for (const MenuItem& it : m->items) {
        const int w = it.separator ? 0 : LabelWidth(it.text) + 2 * kBarPad;
        out.push_back({x, y, w, kBarHeight});
        x += w;
    }
    return out;
}

// Left and right parts form two columns, each as wide as its widest label. Columns of 60 and 40
// give 22 + 60 + 24 + 40 + 18 + 4 = 168. With a left column of 30 and no right part the sum is 74,
// which is raised to 100.
int PopupWidth(const MenuRec* m) {
    int left = 0, right = 0;
    for (const MenuItem& it : m->items) {
        if (it.separator) continue;
        std::string l, r;
        SplitTab(it.text, &l, &r);
        left = std::max(left, LabelWidth(l));
        right = std::max(right, LabelWidth(r));
    }
    const int w = kTextLeft + left + (right ? kTabGap + right : 0) + kTextRight + 2 * kPopupBorder;
    return std::max(w, kMinPopupWidth);
}

// Three items and one separator make 4 + 60 + 7 = 71. The row heights must match those in ItemBox,
// or the last rows would leave the frame.
int PopupHeight(const MenuRec* m) {
    int h = 2 * kPopupBorder;
    for (const MenuItem& it : m->items) h += it.separator ? kSeparatorHeight : kItemHeight;
    return h;
}

Box PopupBox(const Level& l) { return {l.x, l.y, PopupWidth(l.menu), PopupHeight(l.menu)}; }

// Adds up the rows above, since separators are lower than items: behind one item and one
// separator, index 2 starts at l.y + 2 + 20 + 7. The index must be in range. The box excludes the
// border.
Box ItemBox(const Level& l, int index) {
    int y = l.y + kPopupBorder;
    for (int i = 0; i < index; ++i) y += l.menu->items[static_cast<size_t>(i)].separator ? kSeparatorHeight : kItemHeight;
    const MenuItem& it = l.menu->items[static_cast<size_t>(index)];
    return {l.x + kPopupBorder, y, PopupWidth(l.menu) - 2 * kPopupBorder, it.separator ? kSeparatorHeight : kItemHeight};
}

// Returns -1 for separators and for the border, so neither can be selected. Grey items are
// returned: they can be highlighted, and Activate is what refuses them.
int ItemAt(const Level& l, int px, int py) {
    for (int i = 0; i < static_cast<int>(l.menu->items.size()); ++i)
        if (ItemBox(l, i).Contains(px, py)) return l.menu->items[static_cast<size_t>(i)].separator ? -1 : i;
    return -1;
}

// Keeps a menu inside the client area where it can.
void FitInto(const pw::WindowRec& w, Level& l) {
    const Box b = PopupBox(l);
    // In a window 640 wide, a pop-up 120 wide asked for at x = 600 moves to 520. One wider than
    // the window starts at 0 and runs over the right edge, which keeps the start of its labels in
    // view.
    if (l.x + b.w > w.width) l.x = std::max(0, w.width - b.w);
    if (l.y + b.h > w.height) l.y = std::max(0, w.height - b.h);
    l.x = std::max(l.x, 0);
}

// --- tracking ---

MenuRec* RootBar(const WinState& s) { return s.root == Root::Bar ? s.bar : s.root == Root::Overlay ? s.overlay : nullptr; }
// True for roots where the arrow keys can move between entries and where Escape in the first
// pop-up goes back to the row instead of closing.
bool BarRooted(const WinState& s) { return s.root == Root::Bar || s.root == Root::Overlay; }
// The window's bar is at -20 in client pixels, so its pop-ups open at -20 + 20 = 0. The overlay
// uses its own position.
int RootBarY(const WinState& s) { return s.root == Root::Bar ? -kBarHeight : s.overlayY; }

std::string PathOf(const WinState& s) {
    std::string path;
    MenuRec* bar = RootBar(s);
    if (bar && s.barSel >= 0 && s.barSel < static_cast<int>(bar->items.size()))
        path = Plain(bar->items[static_cast<size_t>(s.barSel)].text, nullptr);
    else if (s.root == Root::System)
        path = "system";
    // The deepest level is left out: the path names the menu, not the item chosen in it. With File
    // open, Recent selected and its sub-menu showing, the result is "File > Recent".
    for (size_t i = 0; i + 1 < s.levels.size(); ++i) {
        const Level& l = s.levels[i];
        if (l.sel >= 0) path += " > " + Plain(l.menu->items[static_cast<size_t>(l.sel)].text, nullptr);
    }
    return path;
}

void Changed(pw::WindowRec& w) { Service().Changed(&w); }

// Reports the current selection as WM_MENUSELECT. The deepest pop-up counts if it has a selection,
// otherwise the bar entry does; with neither, item, flags and menu are all 0.
void SendSelect(pw::WindowRec& w, const WinState& s) {
    uint32_t item = 0, flags = 0;
    uintptr_t menu = 0;
    if (!s.levels.empty() && s.levels.back().sel >= 0) {
        const Level& l = s.levels.back();
        const MenuItem& it = l.menu->items[static_cast<size_t>(l.sel)];
        // An item that opens a sub-menu is reported by its position and flagged MF_POPUP, as it
        // has no command of its own; others are reported by their id.
        item = it.popup ? static_cast<uint32_t>(l.sel) : it.id;
        flags = (it.popup ? uint32_t{MF_POPUP} : 0u) | (it.grayed ? uint32_t{MF_GRAYED} : 0u);
        menu = reinterpret_cast<uintptr_t>(l.menu);
    } else if (MenuRec* bar = RootBar(s); bar && s.barSel >= 0) {
        item = static_cast<uint32_t>(s.barSel);
        flags = MF_POPUP;
        menu = reinterpret_cast<uintptr_t>(bar);
    }
    pw::SendMessage(&w, pw::WM_MENUSELECT, pw::MakeWParam(item, flags), static_cast<pw::LParam>(menu));
}

// Enters tracking with nothing open and nothing selected. It does not close an earlier session, so
// callers either know that none is running or call End first.
void Begin(pw::WindowRec& w, WinState& s, Root root) {
    s.tracking = true;
    s.root = root;
    s.barSel = -1;
    s.levels.clear();
    s.altArmed = false;
    // RootBar reads s.root, so the root has to be stored before this. The message goes out ahead
    // of the first OpenLevel, which lets the window update its items before they are shown.
    MenuRec* m = root == Root::System ? s.system : RootBar(s);
    pw::SendMessage(&w, pw::WM_INITMENU, reinterpret_cast<pw::WParam>(m), 0);
}

// Does nothing when no menu is tracked, so it can be called without a check. The state is reset
// before the message is sent, so a handler that asks IsMenuOpen already gets false.
void End(pw::WindowRec& w, WinState& s) {
    if (!s.tracking) return;
    s.tracking = false;
    s.levels.clear();
    s.barSel = -1;
    // Flags of 0xFFFF with a null menu are the Windows way of saying that the menu was closed.
    pw::SendMessage(&w, pw::WM_MENUSELECT, pw::MakeWParam(0, 0xFFFF), 0);
    Changed(w);
}

// Finds the next item in direction dir that is not a separator, wrapping at both ends. Grey items
// count as stops. At most n steps are tried, so a menu made of separators alone gives -1 instead
// of looping.
int Step(const MenuRec* m, int from, int dir) {
    const int n = static_cast<int>(m->items.size());
    if (n == 0) return -1;
    int i = from;
    for (int k = 0; k < n; ++k) {
        // The second "+ n" is needed because % keeps the sign in C++: from 0 with dir -1 and n =
        // 3, -1 % 3 is -1, and adding 3 gives 2. Starting from -1 with dir 1 gives 0, the first
        // item.
        i = ((i + dir) % n + n) % n;
        if (!m->items[static_cast<size_t>(i)].separator) return i;
    }
    return -1;
}

// Adds a pop-up below the present deepest one. Keyboard callers ask for a first selection; opening
// by mouse leaves it empty until the pointer moves over an item.
void OpenLevel(pw::WindowRec& w, WinState& s, MenuRec* m, int x, int y, bool selectFirst) {
    Level l;
    l.menu = m;
    l.x = x;
    l.y = y;
    FitInto(w, l);
    l.sel = selectFirst ? Step(m, -1, 1) : -1;
    s.levels.push_back(l);
    // The level is pushed before PathOf runs. Its parent is then no longer the last level, so the
    // parent's selected item is part of the reported path.
    Service().Opened(&w, PathOf(s));
}

// Replaces whatever is dropped down by entry index of the bar. A grey entry, or one without a
// sub-menu, is highlighted with no pop-up. An index out of range, such as the -1 that Step can
// return, changes nothing.
void OpenBarEntry(pw::WindowRec& w, WinState& s, int index, bool selectFirst) {
    MenuRec* bar = RootBar(s);
    if (!bar || index < 0 || index >= static_cast<int>(bar->items.size())) return;
    s.barSel = index;
    s.levels.clear();
    const MenuItem& it = bar->items[static_cast<size_t>(index)];
    if (it.popup && !it.grayed) {
        const std::vector<Box> boxes = BarEntries(bar, RootBarY(s));
        OpenLevel(w, s, it.popup, boxes[static_cast<size_t>(index)].x, RootBarY(s) + kBarHeight, selectFirst);
    }
    SendSelect(w, s);
    Changed(w);
}

// Closes the menus and reports the choice. Path, text, id and root kind are read before End,
// because End clears the levels and sends a message to the window.
void Fire(pw::WindowRec& w, WinState& s, const MenuItem& it) {
    const bool system = s.root == Root::System;
    const std::string path = PathOf(s);
    const std::string text = it.text;
    const uint32_t id = it.id;
    End(w, s);
    Service().Chosen(&w, path, text, id, system);
    // Posted, not sent, so the command is handled after this input has been dealt with. Items of
    // the system menu go out as WM_SYSCOMMAND, the rest as WM_COMMAND.
    if (system) pw::PostMessage(&w, pw::WM_SYSCOMMAND, id, 0);
    else pw::PostMessage(&w, pw::WM_COMMAND, pw::MakeWParam(id, 0), 0);
}

// Enter on, or a click of, item i of the deepest menu.
void Activate(pw::WindowRec& w, WinState& s, size_t level, int i) {
    if (level >= s.levels.size() || i < 0) return;
    Level& l = s.levels[level];
    const MenuItem& it = l.menu->items[static_cast<size_t>(i)];
    if (it.separator || it.grayed) return;
    l.sel = i;
    // Deeper pop-ups belonged to another selection and are dropped, so that a sub-menu opened next
    // becomes the direct child of this level.
    s.levels.resize(level + 1);
    if (it.popup) {
        const Box b = ItemBox(l, i);
        // Places the sub-menu at the item's right edge, raised by the border so that its first row
        // lines up with the parent item.
        OpenLevel(w, s, it.popup, b.x + b.w, b.y - kPopupBorder, true);
        SendSelect(w, s);
        Changed(w);
        return;
    }
    Fire(w, s, it);
}

// Makes the bar active with its first entry highlighted and nothing dropped down. Callers check
// first that the bar has items.
void StartBar(pw::WindowRec& w, WinState& s, Root root) {
    Begin(w, s, root);
    s.barSel = 0;
    SendSelect(w, s);
    Changed(w);
}

bool OpenSystemMenu(pw::WindowRec& w, WinState& s) {
    // GetSystemMenu builds the menu on first use and stores it in this same WinState, so s.system
    // is read again afterwards.
    if (!s.system) GetSystemMenu(&w);
    if (!s.system) return false;
    Begin(w, s, Root::System);
    OpenLevel(w, s, s.system, 0, 0, true);
    SendSelect(w, s);
    Changed(w);
    return true;
}

// The search covers the deepest open pop-up alone, or the bar when none is open; a letter missing
// there does not fall back to an outer menu. The first match wins. True means that an item has the
// letter, even if it is grey and nothing happens.
bool ByMnemonic(pw::WindowRec& w, WinState& s, int vk) {
    if (!s.levels.empty()) {
        Level& l = s.levels.back();
        for (int i = 0; i < static_cast<int>(l.menu->items.size()); ++i) {
            const MenuItem& it = l.menu->items[static_cast<size_t>(i)];
            if (!it.separator && Mnemonic(it.text) == vk) {
                Activate(w, s, s.levels.size() - 1, i);
                return true;
            }
        }
        return false;
    }
    MenuRec* bar = RootBar(s);
    if (!bar) return false;
    for (int i = 0; i < static_cast<int>(bar->items.size()); ++i) {
        const MenuItem& it = bar->items[static_cast<size_t>(i)];
        if (!it.separator && Mnemonic(it.text) == vk) {
            if (it.popup) OpenBarEntry(w, s, i, true);
            else if (!it.grayed) Fire(w, s, it);
            return true;
        }
    }
    return false;
}

void TrackingKey(pw::WindowRec& w, WinState& s, int vk) {
    MenuRec* bar = RootBar(s);
    const int barCount = bar ? static_cast<int>(bar->items.size()) : 0;
    switch (vk) {
    case pw::VK_ESCAPE:
        // Escape goes back one step. A sub-menu closes to its parent, a bar's first pop-up closes
        // to the highlighted entry, and a first level with no bar behind it ends tracking, as does
        // Escape on the bar itself.
        if (s.levels.size() > 1 || (s.levels.size() == 1 && !BarRooted(s))) {
            if (s.levels.size() == 1) {
                End(w, s);
                return;
            }
            s.levels.pop_back();
        } else if (s.levels.size() == 1) {
            s.levels.clear();  // back to the bar, entry still highlighted
        } else {
            End(w, s);
            return;
        }
        SendSelect(w, s);
        Changed(w);
        return;
    case pw::VK_MENU:
    case pw::VK_F10: End(w, s); return;
    case pw::VK_LEFT:
    case pw::VK_RIGHT: {
        const int dir = vk == pw::VK_RIGHT ? 1 : -1;
        // Right first tries to open the selected item's sub-menu. If the item has none, the key
        // falls through and moves along the bar.
        if (dir > 0 && !s.levels.empty()) {
            Level& l = s.levels.back();
            if (l.sel >= 0 && l.menu->items[static_cast<size_t>(l.sel)].popup) {
                Activate(w, s, s.levels.size() - 1, l.sel);
                return;
            }
        }
        // Left in a sub-menu closes just that one; in the first level it moves to the neighbouring
        // bar entry.
        if (dir < 0 && s.levels.size() > 1) {
            s.levels.pop_back();
            SendSelect(w, s);
            Changed(w);
            return;
        }
        if (BarRooted(s) && barCount > 0) {
            const int next = Step(bar, s.barSel, dir);
            // With nothing dropped down just the highlight moves. With a pop-up open the
            // neighbour's pop-up replaces it.
            if (s.levels.empty()) {
                s.barSel = next;
                SendSelect(w, s);
                Changed(w);
            } else {
                OpenBarEntry(w, s, next, true);
            }
        }
        return;
    }
    case pw::VK_UP:
    case pw::VK_DOWN: {
        if (s.levels.empty()) {
            if (BarRooted(s)) OpenBarEntry(w, s, s.barSel, true);
            return;
        }
        Level& l = s.levels.back();
        // Up with no selection starts from 0 so that it wraps to the last item. Starting from -1
        // would skip it: with n = 3, ((-2) % 3 + 3) % 3 is 1. Down can start from -1 and reaches
        // 0.
        const int next = Step(l.menu, l.sel < 0 && vk == pw::VK_UP ? 0 : l.sel, vk == pw::VK_DOWN ? 1 : -1);
        if (next >= 0) l.sel = next;
        SendSelect(w, s);
        Changed(w);
        return;
    }
    case pw::VK_RETURN:
    case pw::VK_SPACE:
        if (s.levels.empty()) {
            if (!BarRooted(s) || !bar || s.barSel < 0) return;
            const MenuItem& it = bar->items[static_cast<size_t>(s.barSel)];
            if (it.popup) OpenBarEntry(w, s, s.barSel, true);
            else if (!it.grayed && !it.separator) Fire(w, s, it);
            return;
        }
        // With no selection sel is -1, which Activate ignores, so Enter leaves the menu open.
        Activate(w, s, s.levels.size() - 1, s.levels.back().sel);
        return;
    default:
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) ByMnemonic(w, s, vk);
        return;
    }
}

// --- drawing ---

void DrawBar(Canvas& c, const MenuRec* bar, int y, int sel, bool open) {
    c.Fill(0, y, c.width, kBarHeight, kBarBack);
    c.Fill(0, y + kBarHeight - 1, c.width, 1, kBarFrame);
    const std::vector<Box> boxes = BarEntries(bar, y);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const MenuItem& it = bar->items[i];
        if (it.separator) continue;
        const bool hi = static_cast<int>(i) == sel;
        if (hi) {
            // A filled entry means that a pop-up is open, a mere frame that the bar is active with
            // nothing dropped down. Both stop short of the last row, which holds the bar's bottom
            // line.
            if (open) c.Fill(boxes[i].x, y, boxes[i].w, kBarHeight - 1, kHighlight);
            else c.Frame(boxes[i].x, y + 1, boxes[i].w, kBarHeight - 2, kHighlight);
        }
        DrawLabel(c, boxes[i].x + kBarPad, y, kBarHeight, it.text,
                  it.grayed ? kGreyText : hi && open ? kHighlightText : kText);
    }
}

void DrawPopup(Canvas& c, const Level& l) {
    const Box b = PopupBox(l);
    c.Fill(b.x, b.y, b.w, b.h, kPopupBack);
    c.Frame(b.x, b.y, b.w, b.h, kBorder);
    for (int i = 0; i < static_cast<int>(l.menu->items.size()); ++i) {
        const MenuItem& it = l.menu->items[static_cast<size_t>(i)];
        const Box ib = ItemBox(l, i);
        if (it.separator) {
            c.Fill(ib.x + 4, ib.y + ib.h / 2, ib.w - 8, 1, kSeparator);
            continue;
        }
        const bool hi = i == l.sel;
        if (hi) c.Fill(ib.x, ib.y, ib.w, ib.h, kHighlight);
        const uint32_t col = it.grayed ? kGreyText : hi ? kHighlightText : kText;
        std::string left, right;
        SplitTab(it.text, &left, &right);
        // ib.x already lies inside the border, so the border is taken off again to put the text 22
        // pixels from the pop-up's outer edge, as PopupWidth assumes. The right part likewise ends
        // 18 pixels before the outer right edge.
        DrawLabel(c, ib.x + kTextLeft - kPopupBorder, ib.y, ib.h, left, col);
        if (!right.empty())
            DrawLabel(c, ib.x + ib.w - kTextRight + kPopupBorder - LabelWidth(right), ib.y, ib.h, right, col);
        if (it.checked) {
            const int mx = ib.x + 4, my = ib.y + ib.h / 2;
            if (it.radio) {
                // Rows of 1, 3, 5, 3 and 1 pixels form the dot.
                for (int k = -2; k <= 2; ++k) c.Fill(mx + 2 - (2 - std::abs(k)), my + k, 1 + 2 * (2 - std::abs(k)), 1, col);
            } else {
                // Three columns going down and four going up form the tick, each column 3 pixels
                // tall.
                for (int k = 0; k < 3; ++k) c.Fill(mx + k, my - 1 + k, 1, 3, col);
                for (int k = 0; k < 4; ++k) c.Fill(mx + 3 + k, my + 1 - k, 1, 3, col);
            }
        }
        if (it.popup) {  // a small arrow
            const int ax = ib.x + ib.w - 10, ay = ib.y + ib.h / 2;
            // Columns of 7, 5, 3 and 1 pixels form a triangle pointing right.
            for (int k = 0; k < 4; ++k) c.Fill(ax + k, ay - 3 + k, 1, 7 - 2 * k, col);
        }
    }
}

// Registers the new record, which stays alive until DestroyMenu deletes it.
MenuRec* MakeMenu(bool popup) {
    auto* m = new MenuRec;
    m->popup = popup;
    R().menus.insert(m);
    return m;
}

// With MF_BYPOSITION the item is an index into m itself; otherwise it is a command id, searched
// for in m and its sub-menus. The pointer aims into a vector and is good until that menu's items
// are inserted or removed.
MenuItem* ItemOf(MenuHandle m, uint32_t item, uint32_t flags) {
    if (!Valid(m)) return nullptr;
    if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
    MenuHandle owner = nullptr;
    int pos = 0;
    return FindMenuItem(m, item, &owner, &pos) ? &owner->items[static_cast<size_t>(pos)] : nullptr;
}

// Closes what is open when a menu it shows changes shape under it.
void CloseShowing(MenuRec* m) {
    for (auto& [w, s] : R().windows) {
        if (!s.tracking) continue;
        bool shows = RootBar(s) == m || (s.root == Root::System && s.system == m);
        // An open sub-menu counts as well as the root, since levels hold item indexes that a
        // change of the list would shift.
        for (const Level& l : s.levels) shows = shows || l.menu == m;
        if (shows) End(*w, s);
    }
}

void Reshape(pw::WindowRec& w) {
    // The bar's height counts above the client area: the native window follows.
    pw::CurrentBackendObject().ApplyGeometry(w);
    Changed(w);
}

}  // namespace

// --- public calls ---

MenuHandle CreateMenu() { return MakeMenu(false); }
MenuHandle CreatePopupMenu() { return MakeMenu(true); }
bool IsMenu(MenuHandle m) { return Valid(m); }

bool DestroyMenu(MenuHandle m) {
    if (!Valid(m)) return false;
    // Tracking ends while the record still exists, since open levels point at it and drawing would
    // follow those pointers.
    CloseShowing(m);
    for (auto& [w, s] : R().windows) {
        if (s.bar == m) {
            // The bar is cleared before Reshape because BarHeightOf looks at it: the height has to
            // be 0 by the time the geometry is applied.
            s.bar = nullptr;
            Reshape(*w);
        }
        if (s.overlay == m) s.overlay = nullptr;
        if (s.system == m) s.system = nullptr;
    }
    // The menu leaves the registry before its sub-menus are destroyed. The nested calls edit the
    // items of registered menus, and would otherwise erase from the very vector being walked
    // below. It also makes a nested call on this same menu return at once.
    R().menus.erase(m);
    for (MenuItem& it : m->items)
        if (it.popup) DestroyMenu(it.popup);
    // A pop-up may sit in other menus too: they forget it.
    for (MenuRec* other : R().menus)
        std::erase_if(other->items, [m](const MenuItem& it) { return it.popup == m; });
    delete m;
    return true;
}

// Checks its arguments before touching anything, so a refused insertion leaves open menus open.
// The sub-menu is linked, not copied: later changes to it show here too.
bool InsertMenu(MenuHandle m, int position, uint32_t flags, uintptr_t idOrPopup, const std::string& text) {
    if (!Valid(m)) return false;
    MenuItem it;
    it.separator = (flags & MF_SEPARATOR) != 0;
    it.grayed = (flags & MF_GRAYED) != 0;
    it.checked = (flags & MF_CHECKED) != 0;
    it.radio = (flags & MF_RADIOCHECK) != 0;
    if (flags & MF_POPUP) {
        auto* p = reinterpret_cast<MenuRec*>(idOrPopup);
        if (!Valid(p) || p == m) return false;
        it.popup = p;
    } else if (!it.separator) {
        it.id = static_cast<uint32_t>(idOrPopup);
    }
    if (!it.separator) it.text = text;
    CloseShowing(m);
    // A negative position appends, and one past the end is cut back: position 10 in a menu of 3
    // items inserts at 3.
    const size_t pos = position < 0 ? m->items.size() : std::min(static_cast<size_t>(position), m->items.size());
    m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(pos), it);
    return true;
}

bool AppendMenu(MenuHandle m, uint32_t flags, uintptr_t idOrPopup, const std::string& text) {
    return InsertMenu(m, -1, flags, idOrPopup, text);
}

// Takes the entry out of the list. A sub-menu it pointed to stays registered and usable, and still
// has to be destroyed by someone.
bool RemoveMenu(MenuHandle m, int position) {
    if (!Valid(m) || position < 0 || position >= static_cast<int>(m->items.size())) return false;
    CloseShowing(m);
    m->items.erase(m->items.begin() + position);
    return true;
}

int GetMenuItemCount(MenuHandle m) { return Valid(m) ? static_cast<int>(m->items.size()) : -1; }

MenuHandle GetSubMenu(MenuHandle m, int position) {
    if (!Valid(m) || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
    return m->items[static_cast<size_t>(position)].popup;
}

// 0xFFFFFFFF stands both for a bad handle or position and for an item that opens a sub-menu. A
// separator gives 0.
uint32_t GetMenuItemID(MenuHandle m, int position) {
    if (!Valid(m) || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFFu;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return it.popup ? 0xFFFFFFFFu : it.id;
}

// Searches depth first in item order, so with duplicate ids the earliest one is found. Separators
// and items that open sub-menus cannot match. owner and position may be null and are written on
// success alone.
bool FindMenuItem(MenuHandle m, uint32_t command, MenuHandle* owner, int* position) {
    if (!Valid(m)) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!it.popup && !it.separator && it.id == command) {
            if (owner) *owner = m;
            if (position) *position = static_cast<int>(i);
            return true;
        }
        if (it.popup && FindMenuItem(it.popup, command, owner, position)) return true;
    }
    return false;
}

bool EnableMenuItem(MenuHandle m, uint32_t item, uint32_t flags, bool enable) {
    MenuItem* it = ItemOf(m, item, flags);
    if (!it) return false;
    it->grayed = !enable;
    // A menu does not know which windows use it, so those with a bar or an overlay are told to
    // redraw.
    for (auto& [w, s] : R().windows)
        if (s.bar || s.overlay) Changed(*w);
    return true;
}

bool CheckMenuItem(MenuHandle m, uint32_t item, uint32_t flags, bool check) {
    MenuItem* it = ItemOf(m, item, flags);
    if (!it || it->separator) return false;
    it->checked = check;
    // A plain check turns a radio item back into one with a tick; CheckMenuRadioItem sets the dot
    // again.
    it->radio = false;
    return true;
}

bool IsMenuItemChecked(MenuHandle m, uint32_t item, uint32_t flags) {
    MenuItem* it = ItemOf(m, item, flags);
    return it && it->checked;
}

// Checks one item of the range first to last and unchecks the others, marking them as radio items.
// Ids without an item are skipped. If check names an existing item outside the range, the range is
// left unchecked and the result is false.
bool CheckMenuRadioItem(MenuHandle m, uint32_t first, uint32_t last, uint32_t check, uint32_t flags) {
    if (!IsMenu(m)) return false;
    MenuItem* on = ItemOf(m, check, flags);
    if (!on) return false;
    // The items of the group: by position in m, or by command wherever they are.
    bool found = false;
    // The range is cut off after 65536 values, as ids may be searched through the whole tree one
    // by one.
    for (uint32_t i = first; i <= last && i - first < 0x10000; ++i) {
        if (MenuItem* it = ItemOf(m, i, flags); it && !it->separator) {
            it->checked = it == on;
            it->radio = true;
            found = found || it == on;
        }
        // If last is 0xFFFFFFFF, ++i would wrap to 0, so the loop leaves here.
        if (i == 0xFFFFFFFFu) break;
    }
    return found;
}

bool IsMenuItemEnabled(MenuHandle m, uint32_t item, uint32_t flags) {
    MenuItem* it = ItemOf(m, item, flags);
    return it && !it->grayed;
}

bool SetMenuItemText(MenuHandle m, uint32_t item, uint32_t flags, const std::string& text) {
    MenuItem* it = ItemOf(m, item, flags);
    if (!it || it->separator) return false;
    it->text = text;
    return true;
}

bool GetMenuItemText(MenuHandle m, uint32_t item, uint32_t flags, std::string* text) {
    MenuItem* it = ItemOf(m, item, flags);
    if (!it || !text) return false;
    *text = it->text;
    return true;
}

// A null menu takes the bar away. The former bar is not destroyed and can be set again. Setting
// the same bar is a success with no geometry change.
bool SetMenu(pw::WindowHandle w, MenuHandle m) {
    if (m && !Valid(m)) return false;
    WinState* s = StateOf(w, true);
    if (!s) return false;
    if (s->bar == m) return true;
    // Pop-ups of the old bar close while s->bar still names it. Menus opened from the overlay or
    // elsewhere stay open.
    if (s->tracking && s->root == Root::Bar) End(*w, *s);
    s->bar = m;
    Reshape(*w);
    return true;
}

MenuHandle GetMenu(pw::WindowHandle w) {
    WinState* s = StateOf(w, false);
    return s ? s->bar : nullptr;
}

void DrawMenuBar(pw::WindowHandle w) {
    if (LiveWindow(w)) Changed(*w);
}

// Builds the menu on the first call and then returns the same one. It belongs to the window:
// WindowDestroyed destroys it. If a caller destroys it sooner, DestroyMenu clears the field and
// the next call builds a new one.
MenuHandle GetSystemMenu(pw::WindowHandle w) {
    WinState* s = StateOf(w, true);
    if (!s) return nullptr;
    if (!s->system) {
        MenuRec* m = MakeMenu(true);
        AppendMenu(m, MF_STRING, pw::SC_RESTORE, "元のサイズに戻す(&R)");
        AppendMenu(m, MF_STRING, pw::SC_MINIMIZE, "最小化(&N)");
        AppendMenu(m, MF_STRING, pw::SC_MAXIMIZE, "最大化(&X)");
        AppendMenu(m, MF_SEPARATOR, 0, "");
        AppendMenu(m, MF_STRING, pw::SC_CLOSE, "閉じる(&C)\tAlt+F4");
        s->system = m;
    }
    return s->system;
}

int BarHeight(pw::WindowHandle w) { return LiveWindow(w) ? internal::BarHeightOf(*w) : 0; }

// Opens a pop-up at client pixels and returns at once; it does not wait for a choice, which
// arrives later as a posted WM_COMMAND. Menus already open in the window are closed first.
bool TrackPopupMenu(MenuHandle m, pw::WindowHandle w, int x, int y) {
    WinState* s = StateOf(w, true);
    if (!s || !Valid(m)) return false;
    End(*w, *s);
    Begin(*w, *s, Root::Popup);
    OpenLevel(*w, *s, m, x, y, false);
    SendSelect(*w, *s);
    Changed(*w);
    return true;
}

bool IsMenuOpen(pw::WindowHandle w) {
    WinState* s = StateOf(w, false);
    return s && s->tracking;
}

void CloseMenus(pw::WindowHandle w) {
    if (WinState* s = StateOf(w, false)) End(*w, *s);
}

bool ShowOverlayBar(pw::WindowHandle w, MenuHandle m, int y) {
    if (m && !Valid(m)) return false;
    WinState* s = StateOf(w, true);
    if (!s) return false;
    // Open pop-ups belong to the old overlay, so a different or null menu closes them. The same
    // menu at a new y keeps them.
    if (s->tracking && s->root == Root::Overlay && (m != s->overlay || !m)) End(*w, *s);
    // Taken before overlayY is overwritten. Moving the bar from 0 to 30 shifts its open pop-ups by
    // 30, so they stay attached to it.
    const int dy = y - s->overlayY;
    s->overlay = m;
    s->overlayY = y;
    if (s->tracking && s->root == Root::Overlay)
        for (Level& l : s->levels) l.y += dy;
    Changed(*w);
    return true;
}

int OverlayBarHeight() { return kBarHeight; }

bool ComposeWindowImage(pw::WindowHandle w, int* width, int* height, std::vector<uint8_t>* pixels) {
    if (!LiveWindow(w) || !width || !height || !pixels) return false;
    internal::Compose(*w, *pixels, *width, *height);
    return true;
}

// --- the window layer's side ---

namespace internal {

// Looks the window up without creating state. A full-screen window keeps its bar but gives it no
// height, so the bar is neither drawn nor hit there.
int BarHeightOf(const pw::WindowRec& w) {
    auto it = R().windows.find(const_cast<pw::WindowRec*>(&w));
    return it != R().windows.end() && it->second.bar && !w.fullScreen ? kBarHeight : 0;
}

// True when something of the menus is to be seen: the bar, the overlay or an open menu.
bool HasDecoration(const pw::WindowRec& w) {
    auto it = R().windows.find(const_cast<pw::WindowRec*>(&w));
    if (it == R().windows.end()) return false;
    const WinState& s = it->second;
    return (s.bar && !w.fullScreen) || s.overlay || s.tracking;
}

void WindowDestroyed(pw::WindowRec& w) {
    auto it = R().windows.find(&w);
    if (it == R().windows.end()) return;
    MenuRec* sys = it->second.system;
    // The state goes first, so that DestroyMenu, which walks the windows, no longer finds this one
    // and neither messages nor reshapes it. The bar is left alone, since only the system menu
    // belongs to the window.
    R().windows.erase(it);
    if (sys) DestroyMenu(sys);
}

// Builds the window image at 4 bytes per pixel: the bar's rows on top, the client frame below,
// then overlay and pop-ups over that. A client area of 640 x 480 with a bar gives 640 x 500.
void Compose(pw::WindowRec& w, std::vector<uint8_t>& out, int& width, int& height) {
    const int barH = BarHeightOf(w);
    width = w.width;
    height = w.height + barH;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const size_t row = static_cast<size_t>(w.width) * 4;
    // The frame is copied if its size matches the present client size; otherwise the copy would
    // read or write past a buffer. With a bar it starts 20 rows down, which is byte 51200 at a
    // width of 640.
    if (w.frame.size() == row * static_cast<size_t>(w.height))
        std::memcpy(out.data() + row * static_cast<size_t>(barH), w.frame.data(), w.frame.size());
    auto it = R().windows.find(&w);
    if (it == R().windows.end()) return;
    WinState& s = it->second;
    Canvas c{out.data(), width, height, width * 4};
    const bool barOpen = s.tracking && !s.levels.empty();
    if (barH) DrawBar(c, s.bar, 0, s.tracking && s.root == Root::Bar ? s.barSel : -1, barOpen);
    // Everything below is placed in client pixels.
    Canvas client{out.data() + row * static_cast<size_t>(barH), width, w.height, width * 4};
    if (s.overlay) DrawBar(client, s.overlay, s.overlayY, s.tracking && s.root == Root::Overlay ? s.barSel : -1, barOpen);
    if (s.tracking)
        for (const Level& l : s.levels) DrawPopup(client, l);
}

void Cancel(pw::WindowRec& w) {
    if (WinState* s = StateOf(&w, false)) {
        End(w, *s);
        s->altArmed = false;
    }
}

namespace {
// The input messages the menus look at, in the shape of an input event.
bool AsInput(const pw::Msg& m, pw::InputEvent* e, int* vk) {
    using K = pw::InputEvent;
    *vk = static_cast<int>(m.wParam & 0xFF);
    switch (m.message) {
    case pw::WM_KEYDOWN:
    case pw::WM_SYSKEYDOWN:
        e->kind = K::KeyDown;
        // Bit 30 of a key-down's lParam is set when the key was already down, which marks
        // auto-repeat. OfferMessage needs it so that a held Alt is not armed again.
        e->repeat = (m.lParam & (1 << 30)) != 0;
        return true;
    case pw::WM_KEYUP:
    case pw::WM_SYSKEYUP: e->kind = K::KeyUp; return true;
    case pw::WM_CHAR: e->kind = K::Text; return true;
    case pw::WM_MOUSEMOVE: e->kind = K::MouseMove; break;
    case pw::WM_LBUTTONDOWN: e->kind = K::ButtonDown; e->button = 1; break;
    case pw::WM_LBUTTONUP: e->kind = K::ButtonUp; e->button = 1; break;
    case pw::WM_RBUTTONDOWN: e->kind = K::ButtonDown; e->button = 3; break;
    case pw::WM_RBUTTONUP: e->kind = K::ButtonUp; e->button = 3; break;
    case pw::WM_MBUTTONDOWN: e->kind = K::ButtonDown; e->button = 2; break;
    case pw::WM_MBUTTONUP: e->kind = K::ButtonUp; e->button = 2; break;
    default: return false;
    }
    // Reached by mouse messages alone; for keys lParam is not a position. The halves must be read
    // as signed, because points over the window's bar have a negative y.
    e->x = pw::SignedLo(static_cast<uintptr_t>(m.lParam));
    e->y = pw::SignedHi(static_cast<uintptr_t>(m.lParam));
    return true;
}
}  // namespace

// Renders the idle bar without the client frame. It refuses while a menu is tracked or an overlay
// is set, since those draw over the client area and need Compose.
bool DrawBarOnly(pw::WindowRec& w, std::vector<uint8_t>& bar) {
    auto it = R().windows.find(&w);
    const int barH = BarHeightOf(w);
    if (it == R().windows.end() || !barH || it->second.tracking || it->second.overlay) return false;
    bar.resize(static_cast<size_t>(w.width) * static_cast<size_t>(barH) * 4);
    Canvas c{bar.data(), w.width, barH, w.width * 4};
    DrawBar(c, it->second.bar, 0, -1, false);
    return true;
}

// True means the menus have used up the message. While tracking, the key, text and mouse messages
// that AsInput knows are all kept from the window; otherwise just mouse events on a bar are.
bool OfferMessage(pw::WindowRec& w, const pw::Msg& m) {
    WinState* s = StateOf(&w, false);
    if (!s) return false;
    using K = pw::InputEvent;
    pw::InputEvent e;
    int vk = 0;
    if (!AsInput(m, &e, &vk)) return false;
    switch (e.kind) {
    case K::KeyDown:
    case K::KeyUp: {
        if (s->tracking) {
            if (e.kind == K::KeyDown) TrackingKey(w, *s, vk);
            return true;
        }
        if (vk == pw::VK_MENU) {
            // A repeat does not arm, so holding Alt through another key and then letting go leaves
            // the bar closed.
            if (e.kind == K::KeyDown && !e.repeat) s->altArmed = true;
            if (e.kind == K::KeyUp && s->altArmed) {
                // The bar opens when Alt is released. Alt that closes a menu does not reopen it on
                // release, because Begin cleared altArmed and TrackingKey does not set it.
                s->altArmed = false;
                // In full screen the window's bar is hidden, so Alt goes to the overlay instead.
                MenuRec* bar = s->bar && !w.fullScreen ? s->bar : s->overlay;
                if (bar && !bar->items.empty()) StartBar(w, *s, bar == s->bar ? Root::Bar : Root::Overlay);
            }
            return false;
        }
        if (e.kind == K::KeyDown) s->altArmed = false;
        return false;
    }
    case K::Text: return s->tracking;
    case K::MouseMove:
    case K::ButtonDown:
    case K::ButtonUp: {
        s->altArmed = false;
        const int barH = BarHeightOf(w);
        // Client y runs from -20 to -1 over the window's bar.
        const bool inBar = barH && e.y < 0 && e.y >= -barH;
        const bool inOverlay = s->overlay && e.y >= s->overlayY && e.y < s->overlayY + kBarHeight;
        if (!s->tracking) {
            if (!inBar && !inOverlay) return false;
            if (e.kind == K::ButtonDown && e.button == 1) {
                const Root root = inBar ? Root::Bar : Root::Overlay;
                const std::vector<Box> boxes = BarEntries(inBar ? s->bar : s->overlay, inBar ? -barH : s->overlayY);
                for (size_t i = 0; i < boxes.size(); ++i) {
                    if (!boxes[i].Contains(e.x, e.y) || boxes[i].w == 0) continue;
                    Begin(w, *s, root);
                    OpenBarEntry(w, *s, static_cast<int>(i), false);
                    break;
                }
            }
            // Events over a bar are used up even beside its entries, so that clicks there do not
            // reach the window.
            return true;
        }
        // Which open menu and item the point is over, deepest first.
        for (size_t k = s->levels.size(); k-- > 0;) {
            Level& l = s->levels[k];
            if (!PopupBox(l).Contains(e.x, e.y)) continue;
            const int i = ItemAt(l, e.x, e.y);
            if (e.kind == K::MouseMove) {
                // Staying on the selected item leaves its sub-menu open; moving to another item,
                // or onto a separator, closes the deeper levels.
                if (i != l.sel) {
                    l.sel = i;
                    s->levels.resize(k + 1);
                    SendSelect(w, *s);
                    Changed(w);
                }
            } else if (e.kind == K::ButtonUp && e.button == 1 && i >= 0) {
                Activate(w, *s, k, i);
            }
            return true;
        }
        MenuRec* bar = RootBar(*s);
        if (bar) {
            const std::vector<Box> boxes = BarEntries(bar, RootBarY(*s));
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (!boxes[i].Contains(e.x, e.y) || boxes[i].w == 0) continue;
                const int idx = static_cast<int>(i);
                if (e.kind == K::ButtonDown && e.button == 1) {
                    // A second press on the entry whose pop-up is open closes it. Merely moving
                    // over another entry switches to it, provided that a pop-up is already open.
                    if (idx == s->barSel && !s->levels.empty()) End(w, *s);
                    else OpenBarEntry(w, *s, idx, false);
                } else if (e.kind == K::MouseMove && idx != s->barSel && !s->levels.empty()) {
                    OpenBarEntry(w, *s, idx, false);
                }
                return true;
            }
        }
        // A press anywhere else closes the menus and goes no further.
        if (e.kind == K::ButtonDown) End(w, *s);
        return true;
    }
    default: return false;
    }
}

// Handles F10, Alt+Space and Alt with a letter or digit, and reports whether the key was used.
// State is created if missing, because the system menu works in a window that has no bar.
bool OnSystemKey(pw::WindowRec& w, uint32_t message, int vk, pw::LParam lp) {
    WinState* s = StateOf(&w, true);
    if (!s || s->tracking || message != pw::WM_SYSKEYDOWN) return false;
    MenuRec* bar = s->bar && !w.fullScreen ? s->bar : s->overlay;
    const Root root = bar && bar == s->bar ? Root::Bar : Root::Overlay;
    if (vk == pw::VK_F10) {
        if (!bar || bar->items.empty()) return false;
        StartBar(w, *s, root);
        return true;
    }
    // Alt as it was held when the key was pressed (bit 29), not as it is now.
    if (!(lp & (pw::LParam{1} << 29))) return false;
    if (vk == pw::VK_SPACE) return OpenSystemMenu(w, *s);
    if (!bar || !((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return false;
    // Only a letter that some entry has opens anything.
    bool known = false;
    for (const MenuItem& it : bar->items) known = known || (!it.separator && Mnemonic(it.text) == vk);
    if (!known) return false;
    // Begin follows the search for the letter, so an unknown one causes no WM_INITMENU.
    Begin(w, *s, root);
    ByMnemonic(w, *s, vk);
    // A grey entry without a sub-menu has the letter but neither opens nor fires. Tracking would
    // then stay on with nothing highlighted, so it is ended.
    if (s->tracking && s->levels.empty() && s->barSel < 0) End(w, *s);
    return true;
}

// Chooses a command as a user would, with the same messages, but without showing a menu. Returns
// false if the command is not found or is grey.
bool ChooseScripted(pw::WindowRec& w, uint32_t command, bool system) {
    WinState* s = StateOf(&w, true);
    if (!s) return false;
    if (system && !s->system) GetSystemMenu(&w);
    MenuRec* where[2] = {system ? s->system : (s->bar && !w.fullScreen ? s->bar : s->overlay), nullptr};
    // The overlay is searched after the window's bar. If the bar is missing or hidden, where[0]
    // already is the overlay and the second slot stays null.
    if (!system && where[0] == s->bar) where[1] = s->overlay;
    for (MenuRec* m : where) {
        MenuHandle owner = nullptr;
        int pos = 0;
        if (!m || !FindMenuItem(m, command, &owner, &pos)) continue;
        // A copy, because End and Begin send messages to the window before Fire uses the item.
        const MenuItem it = owner->items[static_cast<size_t>(pos)];
        if (it.grayed) return false;
        // A grey entry of the bar greys everything below it.
        for (const MenuItem& top : m->items) {
            MenuHandle o = nullptr;
            if (top.popup && top.grayed && FindMenuItem(top.popup, command, &o, nullptr)) return false;
        }
        End(w, *s);
        // Fire takes the message kind from the root, and its call to End does nothing unless
        // tracking is on, so a short session is begun for it.
        Begin(w, *s, system ? Root::System : m == s->bar ? Root::Bar : Root::Overlay);
        Fire(w, *s, it);
        return true;
    }
    return false;
}

}  // namespace internal
}  // namespace platform::menu
