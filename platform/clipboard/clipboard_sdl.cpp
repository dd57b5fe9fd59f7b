/*
 * Moves text between CP932 callers and SDL's UTF-8 clipboard, calling EnsureSdlVideo first each
 * time and returning false if that fails.
 */
#include <SDL.h>

#include "platform/clipboard/clipboard.h"
#include "platform/sdl_video.h"
#include "platform/textcodec.h"

namespace platform {
namespace {

class SdlClipboard final : public ClipboardService {
public:
    bool SetText(const std::string& cp932) override {
        if (!EnsureSdlVideo()) return false;
        return SDL_SetClipboardText(Cp932ToUtf8(cp932).c_str()) == 0;
    }

    bool GetText(std::string* cp932) override {
        if (!EnsureSdlVideo() || !SDL_HasClipboardText()) return false;
        char* t = SDL_GetClipboardText();
        if (!t) return false;
        *cp932 = Utf8ToCp932(t);
        // SDL allocates the string it returns, so it is freed here once converted.
        SDL_free(t);
        return true;
    }
};

}  // namespace

std::unique_ptr<ClipboardService> MakeSdlClipboard() { return std::make_unique<SdlClipboard>(); }

}  // namespace platform
