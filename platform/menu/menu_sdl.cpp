// The SDL back end of the menus: a change shows at once on the screen.
#include "platform/menu/menu.h"
#include "platform/window/win_internal.h"

namespace platform::menu {
namespace {

class SdlMenus final : public MenuService {
public:
    void Opened(win::WindowHandle, const std::string&) override {}
    void Chosen(win::WindowHandle, const std::string&, const std::string&, uint32_t, bool) override {}
    void Changed(win::WindowHandle w) override {
        for (win::WindowRec* r : win::LiveWindows())
            if (r == w && r->visible && !r->iconic) win::CurrentBackendObject().Present(*r);
    }
};

}  // namespace

std::unique_ptr<MenuService> MakeSdlMenus() { return std::make_unique<SdlMenus>(); }

}  // namespace platform::menu
