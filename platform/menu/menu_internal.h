#pragma once
// What the window layer asks of the menus (platform/ only).
#include <cstdint>
#include <vector>

#include "platform/menu/menu.h"
#include "platform/window/win_internal.h"

namespace platform::menu::internal {

// The window core offers each input message here as it is taken from the
// queue (mouse points in client pixels; the bar lies at negative y). True: the
// menu took it and the window does not see it.
bool OfferMessage(win::WindowRec& w, const win::Msg& m);
// Focus lost, minimised or closing: open menus close.
void Cancel(win::WindowRec& w);
// DefWindowProc's part of WM_SYSKEYDOWN and WM_SYSKEYUP: F10, Alt+Space and
// Alt+letter open menus. True when a menu opened.
bool OnSystemKey(win::WindowRec& w, uint32_t message, int vk, win::LParam lp);
// A scripted choice (headless): the item with that command in the window's
// bar (or the shown full-screen bar), or in its system menu. False when there
// is none or it is grey.
bool ChooseScripted(win::WindowRec& w, uint32_t command, bool system);
void WindowDestroyed(win::WindowRec& w);
int BarHeightOf(const win::WindowRec& w);
// The bar, the client pixels below it and the open menus over them.
void Compose(win::WindowRec& w, std::vector<uint8_t>& out, int& width, int& height);
// True when something besides the client pixels needs drawing.
bool HasDecoration(const win::WindowRec& w);
// When only the bar is to be drawn (nothing open over the client area): its
// rows (width x BarHeightOf x 4 bytes) and true; the client pixels go below unchanged.
bool DrawBarOnly(win::WindowRec& w, std::vector<uint8_t>& bar);

}  // namespace platform::menu::internal
