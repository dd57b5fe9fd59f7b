/*
 * Chooses the input method back end at the first call and keeps that choice.
 */
#include "platform/ime/ime.h"

#include "platform/backend.h"

namespace platform::ime {

Service& Ime() {
    static std::unique_ptr<Service> s =
        CurrentBackend() == Backend::Headless ? MakeHeadlessService() : MakeSdlService();
    return *s;
}

}  // namespace platform::ime
