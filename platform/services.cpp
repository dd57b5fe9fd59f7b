/*
 * Picks the headless or the SDL version of the platform services and hands out references to them.
 * The first accessor call builds the whole Chosen set, so the back end must be settled before it;
 * later calls return the same objects. MakeChosenBackend stands apart: it asks again and makes a
 * new window back end at each call, owned by the caller.
 */
#include "platform/services.h"

#include "platform/backend.h"
#include "platform/clipboard/clipboard.h"
#include "platform/dialogs/dialogs.h"
#include "platform/glyphs/glyphs.h"
#include "platform/ime/ime.h"
#include "platform/joystick/joystick.h"
#include "platform/menu/menu.h"
#include "platform/display/display.h"
#include "platform/process/process.h"
#include "platform/window/win_internal.h"

namespace platform {
namespace {

bool Headless() { return CurrentBackend() == Backend::Headless; }

// These initialisers run in order while Services() is still setting up its static, so a Make
// function must not call an accessor below: entering that set-up again is undefined behaviour.
struct Chosen {
    std::unique_ptr<ClipboardService> clipboard = Headless() ? MakeHeadlessClipboard() : MakeSdlClipboard();
    std::unique_ptr<DialogService> dialogs = Headless() ? MakeHeadlessDialogs() : MakeSdlDialogs();
    std::unique_ptr<GlyphService> glyphs = Headless() ? MakeHeadlessGlyphs() : MakeSdlGlyphs();
    std::unique_ptr<ProcessService> process = Headless() ? MakeHeadlessProcess() : MakeSdlProcess();
    std::unique_ptr<display::DisplayService> display =
        Headless() ? display::MakeHeadlessDisplay() : display::MakeSdlDisplay();
    std::unique_ptr<menu::MenuService> menus = Headless() ? menu::MakeHeadlessMenus() : menu::MakeSdlMenus();
    std::unique_ptr<ime::Service> ime = Headless() ? ime::MakeHeadlessService() : ime::MakeSdlService();
    std::unique_ptr<joystick::Service> controllers =
        Headless() ? joystick::MakeHeadlessService() : joystick::MakeSdlService();
};

// Built on first use and never torn down: threads that outlive main (sound
// workers reporting an error) may still show a box during exit.
Chosen& Services() {
    // Threads that arrive together on first use wait for one construction and share its result.
    static Chosen* const chosen = new Chosen;
    return *chosen;
}

}  // namespace

// The references here stay valid until the process ends, and ownership stays with Chosen.
ClipboardService& Clipboard() { return *Services().clipboard; }
DialogService& Dialogs() { return *Services().dialogs; }
GlyphService& Glyphs() { return *Services().glyphs; }
ProcessService& Process() { return *Services().process; }
menu::MenuService& Menus() { return *Services().menus; }
display::DisplayService& Display() { return *Services().display; }
ime::Service& ime::Ime() { return *Services().ime; }
joystick::Service& joystick::Controllers() { return *Services().controllers; }

std::unique_ptr<win::Backend> win::MakeChosenBackend() {
    return Headless() ? MakeHeadlessBackend() : MakeSdlBackend();
}

}  // namespace platform
