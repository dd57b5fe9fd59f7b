// The headless back end of the menus: every menu that opens and every item
// chosen goes into the responder's records (and MOORVALE_HEADLESS_RECORD),
// so a test sees what the player would have done.
#include "platform/menu/menu.h"
#include "platform/responder.h"

namespace platform::menu {
namespace {

class HeadlessMenus final : public MenuService {
public:
    void Opened(win::WindowHandle, const std::string& path) override {
        responder::Record r;
        r.kind = responder::Record::Kind::Menu;
        r.caption = path;
        r.result = 0;
        responder::AddRecord(std::move(r));
    }
    void Chosen(win::WindowHandle, const std::string& path, const std::string& text, uint32_t command,
                bool system) override {
        responder::Record r;
        r.kind = responder::Record::Kind::Menu;
        r.caption = system ? "system" : path;
        r.text = text;
        r.result = static_cast<int>(command);
        responder::AddRecord(std::move(r));
    }
    void Changed(win::WindowHandle) override {}
};

}  // namespace

std::unique_ptr<MenuService> MakeHeadlessMenus() { return std::make_unique<HeadlessMenus>(); }

}  // namespace platform::menu
