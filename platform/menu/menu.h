#pragma once
// Menus in the shape the shell's window code expects: a menu bar attached to a
// window, drop-down and pop-up menus, greying and relabelling by command, and
// the window's system menu. The platform draws them itself (SDL has none): the
// bar sits above the client area, which keeps its size; open menus are drawn
// over the client area, in the Japanese font. A chosen item reaches its window
// as a posted WM_COMMAND (high word 0), an item of the system menu as
// WM_SYSCOMMAND. Keyboard: Alt (pressed and released) or F10 selects the bar,
// Alt+letter opens the entry with that mnemonic, Alt+Space the system menu;
// arrows move, Enter chooses, Esc goes back a level. Texts are CP932, with '&'
// before the mnemonic. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/win.h"

namespace platform::menu {

struct MenuRec;
using MenuHandle = MenuRec*;

enum : uint32_t {
    MF_STRING = 0x0000, MF_GRAYED = 0x0001, MF_CHECKED = 0x0008, MF_POPUP = 0x0010, MF_RADIOCHECK = 0x0200,
    MF_SEPARATOR = 0x0800,
    MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400,
};

MenuHandle CreateMenu();       // a menu bar
MenuHandle CreatePopupMenu();  // a drop-down or pop-up
// Destroys the menu and the pop-ups it holds; detaches it from any window.
bool DestroyMenu(MenuHandle m);
bool IsMenu(MenuHandle m);

// idOrPopup: the command, or the pop-up (a MenuHandle) with MF_POPUP.
bool AppendMenu(MenuHandle m, uint32_t flags, uintptr_t idOrPopup, const std::string& text);
// Inserts before the item at `position` (by position; past the end appends).
bool InsertMenu(MenuHandle m, int position, uint32_t flags, uintptr_t idOrPopup, const std::string& text);
bool RemoveMenu(MenuHandle m, int position);  // by position; a pop-up there is kept, not destroyed
int GetMenuItemCount(MenuHandle m);
MenuHandle GetSubMenu(MenuHandle m, int position);  // null when that item has none
uint32_t GetMenuItemID(MenuHandle m, int position);  // 0xFFFFFFFF for pop-ups and bad positions
// By command (searching pop-ups too) or, with MF_BYPOSITION, by position in m.
bool EnableMenuItem(MenuHandle m, uint32_t item, uint32_t flags, bool enable);
bool IsMenuItemEnabled(MenuHandle m, uint32_t item, uint32_t flags);
// A tick before the item; a radio group (first..last, by command or position)
// has exactly `check` marked, with a dot.
bool CheckMenuItem(MenuHandle m, uint32_t item, uint32_t flags, bool check);
bool IsMenuItemChecked(MenuHandle m, uint32_t item, uint32_t flags);
bool CheckMenuRadioItem(MenuHandle m, uint32_t first, uint32_t last, uint32_t check, uint32_t flags);
bool SetMenuItemText(MenuHandle m, uint32_t item, uint32_t flags, const std::string& text);
bool GetMenuItemText(MenuHandle m, uint32_t item, uint32_t flags, std::string* text);
// The first item with that command, below m: its menu and position.
bool FindMenuItem(MenuHandle m, uint32_t command, MenuHandle* owner, int* position);

// Attaches the bar to a window (null detaches); the window keeps its client size.
bool SetMenu(win::WindowHandle w, MenuHandle m);
MenuHandle GetMenu(win::WindowHandle w);
void DrawMenuBar(win::WindowHandle w);  // the bar changed: show it again
// The window's system menu, made on first use (restore, minimise, maximise, close).
MenuHandle GetSystemMenu(win::WindowHandle w);
// The height of the bar above the client area: 0 without a bar or in full screen.
int BarHeight(win::WindowHandle w);
// Opens a pop-up at client point (x, y); returns at once, the choice is posted.
bool TrackPopupMenu(MenuHandle m, win::WindowHandle w, int x, int y);
bool IsMenuOpen(win::WindowHandle w);
void CloseMenus(win::WindowHandle w);

// A bar shown over the top of the client area at height y (negative: partly
// above it), the full-screen menu bar; its choices reach the window as the
// attached bar's would. Null hides it.
bool ShowOverlayBar(win::WindowHandle w, MenuHandle m, int y);
int OverlayBarHeight();

// The window as the player sees it: the bar above the client area, open menus
// drawn over it. Blue, green, red, alpha; width x 4 bytes a row.
bool ComposeWindowImage(win::WindowHandle w, int* width, int* height, std::vector<uint8_t>* pixels);

// What the chosen back end does besides the shared behaviour: the headless one
// records every menu that opens and every item chosen, and takes scripted
// choices; the SDL one shows the change on the screen.
class MenuService {
public:
    virtual ~MenuService() = default;
    virtual void Opened(win::WindowHandle w, const std::string& path) = 0;
    virtual void Chosen(win::WindowHandle w, const std::string& path, const std::string& text, uint32_t command,
                        bool system) = 0;
    virtual void Changed(win::WindowHandle w) = 0;
};

std::unique_ptr<MenuService> MakeSdlMenus();
std::unique_ptr<MenuService> MakeHeadlessMenus();

}  // namespace platform::menu
