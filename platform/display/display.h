#pragma once
// The display's modes: the list the display offers, the desktop's depth, and
// a mode change for the full-screen window. On SDL a changed mode is shown by
// exclusive full screen (the window layer asks ChangedMode when the window
// goes full screen); without a change full screen covers the desktop as it is.
// The headless back end has a list of fake modes that its script can set.
#include <memory>
#include <string>
#include <vector>

namespace platform::display {

struct Mode {
    int width = 0, height = 0, bitsPerPixel = 0;
    bool operator==(const Mode&) const = default;
};

// The modes in the display's own order (false when they cannot be read).
bool ListModes(std::vector<Mode>* out);
Mode DesktopMode();
// Puts the mode in force for the full-screen window; false when the display
// has no such mode or cannot change.
bool SetMode(const Mode& m);
// Gives the display its desktop mode back; false when that fails.
bool RestoreMode();
// The mode in force, when one is.
bool ChangedMode(Mode* m);

class DisplayService {
public:
    virtual ~DisplayService() = default;
    virtual bool ListModes(std::vector<Mode>* out) = 0;
    virtual Mode DesktopMode() = 0;
    virtual bool SetMode(const Mode& m) = 0;
    virtual bool RestoreMode() = 0;
    virtual bool ChangedMode(Mode* m) = 0;
};

std::unique_ptr<DisplayService> MakeSdlDisplay();
std::unique_ptr<DisplayService> MakeHeadlessDisplay();

namespace headless {
// The fake display: its modes in order and the desktop mode (which is also the
// screen size while no mode is in force). Failures for the next calls.
void SetModes(const std::vector<Mode>& modes, const Mode& desktop);
void FailListing(bool on);
void FailSetMode(bool on);
void FailRestore(bool on);
// Every mode set and every restore, in order ("set WxHxB", "restore").
std::vector<std::string> Log();
void Reset();
}  // namespace headless

}  // namespace platform::display
