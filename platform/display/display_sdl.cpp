// SDL's display modes of the first display; a mode change takes effect as
// exclusive full screen of the window (the window layer applies it).
#include <SDL.h>

#include "platform/display/display.h"
#include "platform/sdl_video.h"

namespace platform::display {
namespace {

Mode FromSdl(const SDL_DisplayMode& m) { return {m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format))}; }

class SdlDisplay final : public DisplayService {
public:
    bool ListModes(std::vector<Mode>* out) override {
        out->clear();
        if (!EnsureSdlVideo()) return false;
        const int n = SDL_GetNumDisplayModes(0);
        if (n < 0) return false;
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(0, i, &m) == 0) out->push_back(FromSdl(m));
        }
        return true;
    }
    Mode DesktopMode() override {
        SDL_DisplayMode m{};
        if (!EnsureSdlVideo() || SDL_GetDesktopDisplayMode(0, &m) != 0) return {1024, 768, 32};
        return FromSdl(m);
    }
    bool SetMode(const Mode& want) override {
        if (!EnsureSdlVideo()) return false;
        const int n = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < n; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(0, i, &m) == 0 && FromSdl(m) == want) {
                changed_ = true;
                mode_ = want;
                return true;
            }
        }
        return false;
    }
    bool RestoreMode() override {
        // Leaving exclusive full screen (or minimising it) gives the desktop its mode back.
        changed_ = false;
        return true;
    }
    bool ChangedMode(Mode* m) override {
        if (changed_ && m) *m = mode_;
        return changed_;
    }

private:
    bool changed_ = false;
    Mode mode_;
};

}  // namespace

std::unique_ptr<DisplayService> MakeSdlDisplay() { return std::make_unique<SdlDisplay>(); }

}  // namespace platform::display
