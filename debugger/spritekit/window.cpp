#include "debugger/spritekit/window.h"

#include <algorithm>

#include "platform/controls/resources.h"

namespace spritekit {

namespace {
std::map<HWND, Window*>& Map() {
    static std::map<HWND, Window*> map;
    return map;
}
}  // namespace

Window::Window(void* inst, std::string name, const ClassInfo& info, const KitFlavour& f)
    : className(std::move(name)), classInfo(info), instance(inst), flavour(f) {}

Window::~Window() {
    // A derived part is gone by now: its window's last messages go to DefWindowProc.
    std::erase_if(Map(), [this](const auto& e) { return e.second == this; });
    destroyWindow();
}

void Window::Box(const char* text, const char* caption) const {
    std::string t = text;
    if (flavour.boxNamesClass) t += className;
    pw::MessageBox(nullptr, t, caption, pw::MB_OK);
}

bool Window::addWindowClass() {
    if (registered) return true;
    pw::WindowClass c;
    c.name = className;
    c.proc = &Window::StaticWndProc;
    c.cursor = classInfo.cursor;
    c.background = classInfo.background;
    c.style = classInfo.style;
    if (!pw::RegisterClass(c)) {
        Box(flavour.registerFailText, flavour.registerFailCaption);
        return false;
    }
    registered = true;
    return true;
}

bool Window::cleateWindow(std::string_view windowName, uint32_t style, int x, int y, int width, int height,
                          HWND parent, platform::menu::MenuHandle menu, void* inst, uintptr_t childId) {
    if (!addWindowClass()) return false;
    const bool child = (style & pw::WS_CHILD) != 0;
    HWND w = pw::CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, child ? childId : 0,
                                this);
    if (!w) {
        if (menu) platform::menu::DestroyMenu(menu);
        Box(flavour.createFailText, flavour.createFailCaption);
        return false;
    }
    (void)inst;
    hwnd = w;
    if (!child) {
        if (menu) platform::menu::SetMenu(w, menu);
        if (classInfo.icon) {
            pw::GdiObject icon = pw::LoadIcon(classInfo.icon);
            if (icon) {
                pw::SetWindowIcon(w, icon);
                pw::DeleteObject(icon);
            }
        }
    }
    pw::ShowWindow(w, pw::SW_SHOW);
    pw::UpdateWindow(w);
    return true;
}

void Window::destroyWindow() {
    // The window may have gone with its parent already (WM_DESTROY forgot it);
    // the class is given back all the same, so the next object of this name can register.
    if (hwnd && pw::IsWindow(hwnd)) pw::DestroyWindow(hwnd);
    hwnd = nullptr;
    if (registered && pw::UnregisterClass(className)) registered = false;
}

Window* Window::FromHandle(HWND w) {
    auto it = Map().find(w);
    return it == Map().end() ? nullptr : it->second;
}

size_t Window::MapSize() { return Map().size(); }

LResult Window::StaticWndProc(HWND w, uint32_t msg, WParam wp, LParam lp) {
    if (msg == pw::WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const pw::CreateStruct*>(lp);
        auto* self = cs ? static_cast<Window*>(cs->createParams) : nullptr;
        if (!self) return pw::DefWindowProc(w, msg, wp, lp);
        Map()[w] = self;
        self->hwnd = w;
    }
    auto it = Map().find(w);
    if (it == Map().end()) return pw::DefWindowProc(w, msg, wp, lp);
    Window* self = it->second;
    if (msg != pw::WM_DESTROY) return self->WndProc(w, msg, wp, lp);
    Map().erase(it);
    const LResult r = self->WndProc(w, msg, wp, lp);
    // The handle dies with this message; a later destroyWindow must not reach it.
    if (self->hwnd == w) self->hwnd = nullptr;
    if (self->flavour.destroyStepOnWmDestroy && self->registered && pw::UnregisterClass(self->className))
        self->registered = false;
    return r;
}

// --- FontInfo ---

bool FontInfo::Create() {
    Release();
    savedFont = nullptr;
    savedColour = 0;
    font = pw::CreateFont(height, weight >= 700, underline);
    return font != nullptr;
}

void FontInfo::Select(pw::Dc dc) {
    if (savedFont || !font) return;
    savedFont = pw::SelectObject(dc, font);
    savedColour = pw::SetTextColor(dc, colour);
}

void FontInfo::Restore(pw::Dc dc) {
    if (!savedFont) return;
    pw::SelectObject(dc, savedFont);
    pw::SetTextColor(dc, savedColour);
    savedFont = nullptr;
}

void FontInfo::Release() {
    if (font) pw::DeleteObject(font);
    font = nullptr;
}

// --- BackBuffer ---

bool BackBuffer::Create(int32_t w, int32_t h, HWND window) {
    Release();
    (void)window;
    if (w <= 0 || h <= 0 || w > pw::kMaxClientSide || h > pw::kMaxClientSide) return false;
    const int32_t p = (w * 4 + 15) / 16 * 16;
    uint8_t* bits = nullptr;
    bitmap = pw::CreateDIBSection(p / 4, -h, 32, &bits);
    if (!bitmap) return false;
    dc = pw::CreateCompatibleDC(nullptr);
    if (!dc) {
        pw::DeleteObject(bitmap);
        bitmap = nullptr;
        return false;
    }
    savedBitmap = pw::SelectObject(dc, bitmap);
    pixels = bits;
    pitch = p;
    width = w;
    height = h;
    return true;
}

void BackBuffer::FillGrey() {
    if (!dc || !flavour->backBufferGreyFill) return;
    pw::GdiObject brush = pw::CreateSolidBrush(0xC8C8C8);
    pw::FillRect(dc, {0, 0, width, height}, brush);
    pw::DeleteObject(brush);
}

void BackBuffer::Release() {
    if (dc) {
        if (savedBitmap) pw::SelectObject(dc, savedBitmap);
        pw::DeleteDC(dc);
    }
    if (bitmap) pw::DeleteObject(bitmap);
    dc = nullptr;
    bitmap = savedBitmap = nullptr;
    pixels = nullptr;
    pitch = 0;
    width = height = 0;
}

// --- ScrollState ---

void ScrollState::Apply() const {
    pw::ScrollInfo si;
    si.mask = pw::SIF_POS | pw::SIF_PAGE | pw::SIF_RANGE;
    si.min = 0;
    si.max = range <= 0 ? 0 : range - 1;
    si.page = uint32_t(page < 0 ? 0 : page);
    si.pos = pw::GetScrollPos(window, bar);
    pw::SetScrollInfo(window, bar, si, true);
}

void ScrollState::Scroll(uint32_t code) const {
    int p = pw::GetScrollPos(window, bar);
    pw::ScrollInfo si;
    si.mask = pw::SIF_ALL;
    pw::GetScrollInfo(window, bar, &si);
    switch (code) {
    case pw::SB_LINEUP:
    case pw::SB_TOP: p -= 1; break;
    case pw::SB_LINEDOWN:
    case pw::SB_BOTTOM: p += 1; break;
    case pw::SB_PAGEUP: p -= int(si.page); break;
    case pw::SB_PAGEDOWN: p += int(si.page); break;
    case pw::SB_THUMBTRACK: p = si.trackPos; break;
    default: break;
    }
    if (p < si.min) p = si.min;
    if (p >= si.max) p = si.max - 1;
    pw::SetScrollPos(window, bar, p, true);
}

pw::Rect PlaceOf(HWND w) {
    pw::Rect r;
    pw::GetWindowRect(w, r);
    return r;
}

}  // namespace spritekit
