// The chooser's part for sound outputs, in a unit of its own so that the
// sound device's ThreadSanitizer build can take it without every other service.
#include "platform/audio/output.h"
#include "platform/backend.h"
#include "platform/services.h"

namespace platform {

std::unique_ptr<audio::AudioOutput> audio::MakeChosenOutput() {
    return CurrentBackend() == Backend::Headless ? MakeHeadlessOutput() : MakeSdlOutput();
}

}  // namespace platform
