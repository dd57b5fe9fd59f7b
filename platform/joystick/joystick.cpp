/*
 * Picks the scripted or the SDL service on first use and keeps it.
 */
#include "platform/joystick/joystick.h"

#include "platform/backend.h"

namespace platform::joystick {

Service& Controllers() {
    static std::unique_ptr<Service> s =
        CurrentBackend() == Backend::Headless ? MakeHeadlessService() : MakeSdlService();
    return *s;
}

}  // namespace platform::joystick
