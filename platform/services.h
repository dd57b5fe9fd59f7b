#pragma once
// Every platform service's back end, chosen once from CurrentBackend() and
// nowhere else. A service lives in its own folder (platform/<service>/): an
// interface, a Make*() for the SDL back end (*_sdl.cpp) and one for the
// headless back end (*_headless.cpp); it joins here with one accessor and one
// line in services.cpp. Code outside platform/ uses each service's own calls.
#include <memory>

namespace platform {

class ClipboardService;
class DialogService;
class GlyphService;
class ProcessService;
namespace menu {
class MenuService;
}
namespace display {
class DisplayService;
}

ClipboardService& Clipboard();
DialogService& Dialogs();
GlyphService& Glyphs();
ProcessService& Process();
menu::MenuService& Menus();
display::DisplayService& Display();
// platform::ime::Ime() and platform::joystick::Controllers() are defined in
// services.cpp too, declared in their own headers.

namespace audio {
class AudioOutput;
// Each sound device starts its own output; this makes it on the chosen back end.
std::unique_ptr<AudioOutput> MakeChosenOutput();
}  // namespace audio

namespace win {
class Backend;
// The window layer owns its back end (it goes with the windows); this makes it.
std::unique_ptr<Backend> MakeChosenBackend();
}  // namespace win

}  // namespace platform
