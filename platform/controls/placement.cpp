// Window placement and view values in the settings store.
#include "platform/controls/placement.h"

#include "platform/settingsstore.h"

namespace platform::win {
namespace {

// Saves and restores a window's place and single view numbers as 32-bit values in the settings
// store. Put and Get carry the traffic for both; signed coordinates travel as unsigned bits, so a
// left of -8 is stored as 0xFFFFFFF8 and read back as -8.
bool Put(std::string_view key, std::string_view name, uint32_t v) {
    settings::Value value;
    value.number = v;
    return settings::Write(key, name, value);
}

// On failure *out is left alone, which lets a caller preset a default.
bool Get(std::string_view key, std::string_view name, int32_t* out) {
    settings::Value value;
    if (!settings::Read(settings::Scope::User, key, name, &value) || value.type != settings::Value::Type::Number)
        return false;
    *out = static_cast<int32_t>(value.number);
    return true;
}

}  // namespace

bool SaveWindowPlacement(WindowHandle w, std::string_view key) {
    WindowPlacement p;
    if (!GetWindowPlacement(w, &p)) return false;
    // The chain stops at the first failed write, and values written before it stay in the store.
    return Put(key, "Left", static_cast<uint32_t>(p.normal.left)) && Put(key, "Top", static_cast<uint32_t>(p.normal.top)) &&
           Put(key, "Width", static_cast<uint32_t>(p.normal.Width())) &&
           Put(key, "Height", static_cast<uint32_t>(p.normal.Height())) && Put(key, "Show", static_cast<uint32_t>(p.showCmd));
}

bool RestoreWindowPlacement(WindowHandle w, std::string_view key) {
    int32_t left, top, width, height, show = SW_SHOWNORMAL;
    if (!Get(key, "Left", &left) || !Get(key, "Top", &top) || !Get(key, "Width", &width) || !Get(key, "Height", &height))
        return false;
    // The result is ignored: without a stored state, SW_SHOWNORMAL stands.
    Get(key, "Show", &show);
    if (!ClientSideFits(width) || !ClientSideFits(height)) return false;
    // A place left behind by a bigger or other screen brings the window back on this one.
    int sw = 0, sh = 0;
    GetScreenSize(sw, sh);
    // One visible pixel is enough: on a screen 1024 wide, left = 1023 passes and 1024 fails.
    if (left + width <= 0 || top + height <= 0 || left >= sw || top >= sh) return false;
    WindowPlacement p;
    p.normal = {left, top, left + width, top + height};
    // States other than the two minimised ones, maximised included, come back as normal.
    p.showCmd = show == SW_SHOWMINIMIZED || show == SW_MINIMIZE ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    return SetWindowPlacement(w, p);
}

bool SaveViewValue(std::string_view key, std::string_view name, uint32_t value) { return Put(key, name, value); }

uint32_t LoadViewValue(std::string_view key, std::string_view name, uint32_t fallback) {
    int32_t v;
    return Get(key, name, &v) ? static_cast<uint32_t>(v) : fallback;
}

}  // namespace platform::win
