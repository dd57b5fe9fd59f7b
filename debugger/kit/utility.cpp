#include "debugger/kit/utility.h"

#include <algorithm>
#include <cstring>

#include "debugger/kit/tab_window.h"
#include "platform/settingsstore.h"
#include "platform/window/gdi.h"

namespace dbgkit {

namespace ps = platform::settings;
namespace pm = platform::menu;
namespace pw = platform::win;

bool CRegistryKey::Open(std::string_view subKey) {
    Close();
    if (subKey.empty()) return false;
    key_ = subKey;
    open_ = true;
    return true;
}

bool CRegistryKey::ReadDword(std::string_view name, uint32_t* out) const {
    if (!open_ || !out) return false;
    ps::Value v;
    if (!ps::Read(ps::Scope::User, key_, name, &v)) return false;
    if (v.type == ps::Value::Type::Number) {
        *out = v.number;
        return true;
    }
    uint8_t b[4] = {0, 0, 0, 0};
    std::memcpy(b, v.bytes.data(), std::min<size_t>(4, v.bytes.size()));
    *out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool CRegistryKey::ReadInt(std::string_view name, int* out) const {
    uint32_t v = 0;
    if (!out || !ReadDword(name, &v)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

bool CRegistryKey::WriteDword(std::string_view name, uint32_t value) const {
    if (!open_) return false;
    ps::Value v;
    v.type = ps::Value::Type::Number;
    v.number = value;
    return ps::Write(key_, name, v);
}

CPopupMenu::~CPopupMenu() {
    DropShown();
    if (menu_) pm::DestroyMenu(menu_);
}

void CPopupMenu::DropShown() {
    if (shown_ && pm::IsMenu(shown_)) pm::DestroyMenu(shown_);
    shown_ = nullptr;
}

pm::MenuHandle CPopupMenu::Create(pw::WindowHandle owner) {
    DropShown();
    if (menu_) pm::DestroyMenu(menu_);
    owner_ = owner;
    menu_ = pm::CreatePopupMenu();
    return menu_;
}

bool CPopupMenu::Append(uint32_t command, const std::string& text) {
    return menu_ && pm::AppendMenu(menu_, pm::MF_STRING, command, text);
}

bool CPopupMenu::Show() {
    if (!menu_ || !pw::IsWindow(owner_)) return false;
    DropShown();
    // Menus open over a top-level window: a child's pop-up opens on its
    // top-level window, at the cursor, and the choice reaches that window.
    pw::WindowHandle top = pw::GetAncestorTop(owner_);
    if (!top) top = owner_;
    const pw::Point p = CursorClientPos(top);
    const bool ok = pm::TrackPopupMenu(menu_, top, p.x, p.y);
    shown_ = menu_;
    menu_ = nullptr;
    return ok;
}

bool CIconList::Build(const IconSource& source) {
    if (list_) {
        pw::ImageListDestroy(list_);
        list_ = nullptr;
    }
    const int n = static_cast<int>(ids.size());
    if (n == 0) return true;
    std::vector<uint8_t> strip(size_t(n) * 16 * 16 * 4, 0xFF);
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> icon;
        if (!source || !source(ids[size_t(i)], &icon) || icon.size() != 16 * 16 * 4) continue;
        for (int y = 0; y < 16; ++y)
            std::memcpy(&strip[(size_t(y) * n * 16 + size_t(i) * 16) * 4], &icon[size_t(y) * 16 * 4], 16 * 4);
    }
    pw::GdiObject bm = pw::CreateBitmapFromPixels(n * 16, 16, 32, strip.data(), n * 16 * 4);
    if (!bm) return false;
    list_ = pw::ImageListCreate(bm, 16, pw::Rgb(255, 0, 255));
    pw::DeleteObject(bm);
    return list_ != nullptr;
}

void CIconList::Destroy() {
    if (list_) pw::ImageListDestroy(list_);
    list_ = nullptr;
    ids.clear();
}

}  // namespace dbgkit
