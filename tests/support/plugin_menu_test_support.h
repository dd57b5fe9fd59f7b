#pragma once
// The debug plug-ins menu of the main window as the whole-run tests of the
// developer tools read it: its items by text (CP932) and command.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/menu/menu.h"
#include "platform/window/kit.h"

namespace toolrun {

inline std::vector<std::pair<std::string, uint32_t>> PluginItems(platform::win::WindowHandle main) {
    namespace pm = platform::menu;
    std::vector<std::pair<std::string, uint32_t>> out;
    pm::MenuHandle bar = pm::GetMenu(main);
    for (int i = 0; bar && i < pm::GetMenuItemCount(bar); ++i) {
        std::string text;
        pm::GetMenuItemText(bar, uint32_t(i), pm::MF_BYPOSITION, &text);
        if (text != "ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)") continue;
        pm::MenuHandle popup = pm::GetSubMenu(bar, i);
        for (int k = 0; popup && k < pm::GetMenuItemCount(popup); ++k) {
            pm::GetMenuItemText(popup, uint32_t(k), pm::MF_BYPOSITION, &text);
            out.emplace_back(text, pm::GetMenuItemID(popup, k));
        }
    }
    return out;
}

// The command of the item of that text; 0 when there is none.
inline uint32_t PluginCommand(platform::win::WindowHandle main, const std::string& item) {
    for (const auto& [text, command] : PluginItems(main))
        if (text == item) return command;
    return 0;
}

}  // namespace toolrun
