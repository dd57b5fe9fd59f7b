// The resource tables and the program's own pictures.
#include "platform/controls/resources.h"

#include <map>

#include "platform/controls/controls_internal.h"

namespace platform::win {
namespace {

// Keeps menus, dialogs and pictures as tables in one shared store and builds real menus and
// bitmaps from them on request. The Add functions register tables, T() hands out the store and
// puts the program's own icons in on first use, and the Load functions build a new object on each
// call through Fill or Draw. An entry, once added, is neither replaced nor removed.
struct Tables {
    std::map<int, std::vector<MenuTableItem>> menus;
    std::map<int, DialogTemplate> dialogs;
    std::map<std::pair<int, int>, PictureTable> pictures;  // (type, id)
    bool builtIn = false;
};

void AddBuiltIn(Tables& t);

Tables& T() {
    static Tables t;
    if (!t.builtIn) {
        // Set before the filling, so a call back into T() from there would return the store
        // instead of filling it again.
        t.builtIn = true;
        AddBuiltIn(t);
    }
    return t;
}

bool Fill(menu::MenuHandle m, const std::vector<MenuTableItem>& items) {
    for (const MenuTableItem& it : items) {
        // The drop-down test comes first, so an item with a popup is never taken for a separator,
        // even with no text and command 0.
        if (!it.popup.empty()) {
            menu::MenuHandle sub = menu::CreatePopupMenu();
            // The submenu is filled, to whatever depth the tables nest, before it is attached to
            // its parent.
            if (!Fill(sub, it.popup) || !menu::AppendMenu(m, menu::MF_POPUP | it.flags, reinterpret_cast<uintptr_t>(sub), it.text))
                return false;
        } else if (it.text.empty() && it.command == 0) {
            menu::AppendMenu(m, menu::MF_SEPARATOR, 0, "");
        } else if (!menu::AppendMenu(m, menu::MF_STRING | it.flags, it.command, it.text)) {
            return false;
        }
    }
    return true;
}

GdiObject Draw(const PictureTable& p) {
    if (p.rows.empty() || p.rows[0].empty()) return nullptr;
    const size_t w = p.rows[0].size();
    // Every row must be as long as the first, because the pixel loop below indexes them all by the
    // same width.
    for (const std::string& r : p.rows)
        if (r.size() != w) return nullptr;
    const int width = static_cast<int>(w), height = static_cast<int>(p.rows.size());
    std::vector<uint8_t> px(w * p.rows.size() * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ColorRef c = kTransparentColor;
            // The search does not stop at a match, so when a character is listed twice the later
            // entry wins.
            for (const auto& [ch, col] : p.palette)
                if (ch == p.rows[y][x]) c = col;
            // Four bytes a pixel with no padding: in a picture 16 wide, x = 3, y = 2 starts at (2
            // * 16 + 3) * 4 = 140. The bytes go in as blue, green, red, alpha.
            uint8_t* o = &px[(static_cast<size_t>(y) * w + x) * 4];
            o[0] = static_cast<uint8_t>(BValue(c));
            o[1] = static_cast<uint8_t>(GValue(c));
            o[2] = static_cast<uint8_t>(RValue(c));
            // Alpha depends on the colour, not the character, so a palette entry that is itself
            // magenta also turns transparent.
            o[3] = c == kTransparentColor ? 0 : 255;
        }
    return CreateBitmapFromPixels(width, height, 32, px.data(), width * 4);
}

// A crescent moon over two hills at night: the program's own icon.
const PictureTable kMainIconArt{{
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kkkwkkkkkkkkkkkkkkkkkkkmmmmkkkkk",
    "kkkkkkkkkkkkkwkkkkkkkmmmmkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkmmmmkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkmmmmkkkkkkkkk",
    "kkkkkkwkkkkkkkkkkkkmmmkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkmmmmkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkmmmmkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkmmmmkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkmmmkkkkkkkkkk",
    "kkwkkkkkkkkkkkkkkkkmmmmkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkmmmmkkkkkkkk",
    "kkkkkkkkkkwkkkkkkkkkkmmmmkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkmmmmkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkwkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kkkkkkkgggggkkkkkkkkkkkkkkkkkkkk",
    "kkkkkgggggggggkkkkkkkkkkkkkkkkkk",
    "kkkggggggggggggkkkkkkkkkkddddkkk",
    "kkgggggggggggggggkkkkkddddddddkk",
    "kggggggggggggggggkdddddddddddddk",
    "gggggggggggggggggddddddddddddddd",
    "ggggggggggggggggdddddddddddddddd",
    "gggggggggggggggddddddddddddddddd",
    "ggggggggggggggdddddddddddddddddd",
    "gggggggggggggddddddddddddddddddd",
    "ggggggggggggdddddddddddddddddddd",
    "gggggggggggddddddddddddddddddddd",
    "gggggggggggddddddddddddddddddddd",
}, {{'k', Rgb(0x14, 0x1E, 0x3C)}, {'w', Rgb(0xF0, 0xF0, 0xFF)}, {'m', Rgb(0xF4, 0xD8, 0x5A)},
    {'g', Rgb(0x4A, 0x8C, 0x3C)}, {'d', Rgb(0x2C, 0x5E, 0x2A)}}};

// A magnifying glass: the developer tools' icon.
const PictureTable kToolIconArt{{
    "................",
    "....kkkkk.......",
    "...kbbbbbk......",
    "..kbwwbbbbk.....",
    "..kbwbbbbbk.....",
    "..kbbbbbbbk.....",
    "..kbbbbbbbk.....",
    "..kbbbbbbbk.....",
    "...kbbbbbk......",
    "....kkkkkhh.....",
    "..........hh....",
    "...........hh...",
    "............hh..",
    ".............hh.",
    "..............h.",
    "................",
}, {{'k', Rgb(0x30, 0x30, 0x30)}, {'b', Rgb(0x9C, 0xC8, 0xF0)}, {'w', Rgb(0xFF, 0xFF, 0xFF)},
    {'h', Rgb(0x80, 0x50, 0x20)}}};

void AddBuiltIn(Tables& t) {
    // These go in before T() first returns, so a later AddPictureTable with the same icon id gets
    // false and the built-in picture stays.
    t.pictures[{static_cast<int>(ResourceType::Icon), kMainWindowIcon}] = kMainIconArt;
    t.pictures[{static_cast<int>(ResourceType::Icon), kToolIcon}] = kToolIconArt;
}

}  // namespace

bool AddMenuTable(int id, std::vector<MenuTableItem> items) {
    if (items.empty()) return false;
    // emplace leaves an existing entry alone, and second is then false.
    return T().menus.emplace(id, std::move(items)).second;
}

bool AddDialogTable(DialogTemplate d) {
    // The id is copied out first, so the key does not depend on an object being moved from.
    const int id = d.id;
    return T().dialogs.emplace(id, std::move(d)).second;
}

bool AddPictureTable(ResourceType type, int id, PictureTable p) {
    // Row lengths are not compared here. A ragged picture is accepted and HasResource reports it,
    // but loading it gives null.
    if ((type != ResourceType::Bitmap && type != ResourceType::Icon) || p.rows.empty()) return false;
    return T().pictures.emplace(std::make_pair(static_cast<int>(type), id), std::move(p)).second;
}

bool HasResource(ResourceType type, int id) {
    Tables& t = T();
    switch (type) {
    case ResourceType::Menu: return t.menus.count(id) > 0;
    case ResourceType::Dialog: return t.dialogs.count(id) > 0;
    // Bitmaps and icons share one map, kept apart by the type in the key.
    default: return t.pictures.count({static_cast<int>(type), id}) > 0;
    }
}

menu::MenuHandle LoadMenu(int id) {
    auto it = T().menus.find(id);
    if (it == T().menus.end()) return nullptr;
    menu::MenuHandle m = menu::CreateMenu();
    // A failure part way gives up the whole menu, so callers never see one with items missing.
    if (!Fill(m, it->second)) {
        menu::DestroyMenu(m);
        return nullptr;
    }
    return m;
}

// The pointer stays good while more dialogs are added, since std::map does not move its entries.
const DialogTemplate* FindDialogTable(int id) {
    auto it = T().dialogs.find(id);
    return it == T().dialogs.end() ? nullptr : &it->second;
}

GdiObject LoadBitmap(int id) {
    auto it = T().pictures.find({static_cast<int>(ResourceType::Bitmap), id});
    return it == T().pictures.end() ? nullptr : Draw(it->second);
}

GdiObject LoadIcon(int id) {
    auto it = T().pictures.find({static_cast<int>(ResourceType::Icon), id});
    return it == T().pictures.end() ? nullptr : Draw(it->second);
}

bool SetWindowIcon(WindowHandle w, GdiObject icon) {
    WindowRec* r = LiveRec(w);
    BitmapInfo bi;
    // Refuses child windows and bitmaps that are not 32-bit; the copy below counts on 4 bytes a
    // pixel.
    if (!r || r->child || !GetBitmapInfo(icon, &bi) || bi.bitCount != 32) return false;
    r->iconWidth = bi.width;
    r->iconHeight = bi.height;
    // The record's copy is top-down with tightly packed rows, whatever the source's pitch. From a
    // bottom-up bitmap 32 high, row 0 is read from stored row 31.
    r->icon.resize(static_cast<size_t>(bi.width) * bi.height * 4);
    for (int y = 0; y < bi.height; ++y)
        std::copy_n(bi.bits + static_cast<ptrdiff_t>(bi.topDown ? y : bi.height - 1 - y) * bi.pitch, bi.width * 4,
                    r->icon.data() + static_cast<size_t>(y) * bi.width * 4);
    // Comes last, when the size and pixels in the record agree.
    CurrentBackendObject().ApplyIcon(*r);
    return true;
}

}  // namespace platform::win
