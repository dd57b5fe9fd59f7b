#include "platform/services.h"

#include "platform/backend.h"
#include "platform/clipboard/clipboard.h"
#include "platform/dialogs/dialogs.h"
#include "platform/process/process.h"
#include "platform/window/win_internal.h"

namespace platform {
namespace {

bool Headless() { return CurrentBackend() == Backend::Headless; }

struct Chosen {
    std::unique_ptr<ClipboardService> clipboard = Headless() ? MakeHeadlessClipboard() : MakeSdlClipboard();
    std::unique_ptr<DialogService> dialogs = Headless() ? MakeHeadlessDialogs() : MakeSdlDialogs();
    std::unique_ptr<ProcessService> process = Headless() ? MakeHeadlessProcess() : MakeSdlProcess();
};

// Built on first use and never torn down: threads that outlive main (sound
// workers reporting an error) may still show a box during exit.
Chosen& Services() {
    static Chosen* const chosen = new Chosen;
    return *chosen;
}

}  // namespace

ClipboardService& Clipboard() { return *Services().clipboard; }
DialogService& Dialogs() { return *Services().dialogs; }
ProcessService& Process() { return *Services().process; }

std::unique_ptr<win::Backend> win::MakeChosenBackend() {
    return Headless() ? MakeHeadlessBackend() : MakeSdlBackend();
}

}  // namespace platform
