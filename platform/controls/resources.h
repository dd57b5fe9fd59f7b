#pragma once
// The kit's resources: menus, dialog tables, pictures (toolbar strips, image
// lists) and icons kept as code tables keyed by (type, id), as a resource
// file would key them; the same id may stand for one of each type. Pictures
// are drawn as text, one character a pixel, through a palette: all of them
// are our own art. Main thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/dialog.h"
#include "platform/menu/menu.h"
#include "platform/window/gdi.h"

namespace platform::win {

enum class ResourceType { Menu, Dialog, Bitmap, Icon };

struct MenuTableItem {
    std::string text;  // CP932 with '&' before the mnemonic; empty with command 0: a separator
    uint32_t command = 0;
    uint32_t flags = 0;  // menu::MF_GRAYED
    std::vector<MenuTableItem> popup;  // non-empty: a drop-down
};

// A picture: rows of equal length; each character is looked up in the palette,
// and '.' (or a character the palette lacks) is the transparent magenta.
struct PictureTable {
    std::vector<std::string> rows;
    std::vector<std::pair<char, ColorRef>> palette;
};
inline constexpr ColorRef kTransparentColor = Rgb(255, 0, 255);

// False when an entry of that type and id is there already or the table is empty.
bool AddMenuTable(int id, std::vector<MenuTableItem> items);
bool AddDialogTable(DialogTemplate t);
bool AddPictureTable(ResourceType type, int id, PictureTable p);  // Bitmap or Icon
bool HasResource(ResourceType type, int id);

// A new menu bar from the table (the caller owns it); null for an unknown id.
menu::MenuHandle LoadMenu(int id);
const DialogTemplate* FindDialogTable(int id);
// A new 32-bit bitmap (the caller deletes it); null for an unknown id or a ragged picture.
GdiObject LoadBitmap(int id);
GdiObject LoadIcon(int id);

// The program's own pictures.
inline constexpr int kMainWindowIcon = 1;
inline constexpr int kToolIcon = 2;

// The icon the desktop shows for a top-level window (a 32-bit bitmap, copied).
bool SetWindowIcon(WindowHandle w, GdiObject icon);

}  // namespace platform::win
