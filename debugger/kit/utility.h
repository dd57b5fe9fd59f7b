#pragma once
// Small holders of the debugger tools: a key of the settings store (in place
// of the registry), a pop-up menu shown at the cursor, and an image list of
// 16 x 16 icons from the tool's own pictures.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/menu/menu.h"
#include "platform/window/win.h"

namespace dbgkit {

// One key of the user's settings store, e.g. "Software\Velqsoft\OrvaneIDE\DPAnalysis".
class CRegistryKey {
public:
    // Closes a key held, then holds this one (made on the first write).
    bool Open(std::string_view subKey);
    void Close() { key_.clear(); open_ = false; }
    bool IsOpen() const { return open_; }
    // At most 4 bytes of any type: a number as it is, text or bytes as their
    // first 4 bytes (little-endian, zero-filled). False when no key is held or
    // the value is missing (the destination then keeps its value).
    bool ReadDword(std::string_view name, uint32_t* out) const;
    bool ReadInt(std::string_view name, int* out) const;
    bool WriteDword(std::string_view name, uint32_t value) const;

private:
    std::string key_;
    bool open_ = false;
};

// A pop-up menu owned until it is shown; the choice reaches the owner as WM_COMMAND.
class CPopupMenu {
public:
    ~CPopupMenu();
    // Replaces a menu held by a new, empty pop-up.
    platform::menu::MenuHandle Create(platform::win::WindowHandle owner);
    bool Append(uint32_t command, const std::string& text);
    // Opens it at the cursor, over the owner's top-level window, which the
    // choice reaches as WM_COMMAND (a frame passes its panes' commands on).
    // The platform's menu answers later (a posted message), so the shown
    // menu lives until the next Create or Show or the holder goes.
    bool Show();
    platform::menu::MenuHandle Menu() const { return menu_; }
    platform::win::WindowHandle Owner() const { return owner_; }

private:
    void DropShown();
    platform::menu::MenuHandle menu_ = nullptr;
    platform::menu::MenuHandle shown_ = nullptr;
    platform::win::WindowHandle owner_ = nullptr;
};

// The tool's icons by resource number: 16 x 16 pixels, B, G, R, A.
using IconSource = std::function<bool(int id, std::vector<uint8_t>* bgra)>;

class CIconList {
public:
    ~CIconList() { Destroy(); }
    std::vector<int> ids;
    // Destroys a list built, then builds one from the icons of `ids` in
    // order; an icon the source lacks is left blank.
    bool Build(const IconSource& source);
    void Destroy();
    platform::win::ImageList List() const { return list_; }

private:
    platform::win::ImageList list_ = nullptr;
};

}  // namespace dbgkit
