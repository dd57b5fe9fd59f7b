/*
 * Passes input method calls on to SDL's text input, ignoring the window handle; the font matters
 * only for its height.
 */
#include <SDL.h>

#include "platform/ime/ime.h"

namespace platform::ime {

namespace {

class SdlService final : public Service {
public:
    void SetOpen(win::WindowHandle, bool open) override {
        if (open) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    void SetCompositionPos(win::WindowHandle, int x, int y) override {
        // SDL places the candidate window below this rectangle; one text line high.
        SDL_Rect r{x, y, 1, lineHeight_};
        SDL_SetTextInputRect(&r);
    }
    void SetCompositionFont(win::WindowHandle, const CompositionFont& f) override {
        // Takes effect at the next SetCompositionPos, as no rectangle is sent here; heights -20
        // and 20 both give 20, and 0 gives 16.
        lineHeight_ = f.height < 0 ? -f.height : (f.height > 0 ? f.height : 16);
    }
    std::vector<std::string> Candidates(win::WindowHandle) override { return {}; }

private:
    int lineHeight_ = 16;
};

}  // namespace

std::unique_ptr<Service> MakeSdlService() { return std::make_unique<SdlService>(); }

}  // namespace platform::ime
