#pragma once
// Controls of the headless back end: the virtual clock, scripted input, answers
// for message boxes and the frames the program presented. Tests use these
// directly; MOORVALE_HEADLESS_SCRIPT feeds the same script from a file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/win.h"

namespace platform::win::headless {

// Clears pending events, the responder's answers and records, and starts a new epoch: script
// times and Now() count from here (the clock itself never goes back). Windows stay.
void Reset();
uint64_t Now();
void Advance(uint64_t ms);
// Virtual milliseconds that a pump finding nothing to do counts as waiting
// (so that a program polling without sleeping still moves on); 0 by default,
// 1 when the script comes from MOORVALE_HEADLESS_SCRIPT.
void SetIdleAdvance(uint32_t ms);

// Script lines (see the README): "at T key down NAME", "at T key up NAME",
// "at T mouse move X Y", "at T mouse down|up left|right|middle", "at T wheel D",
// "at T text UTF8...", "at T close", "at T resize W H", "at T focus lost|gained",
// "at T minimize|restore|maximize", "at T ime start|end", "answer ok|cancel|yes|no|N",
// and for any top-level window by its title (UTF-8, in quotes when it has blanks), or one
// of its controls by id path: "at T window "TITLE" [item ID[/ID...]] click X Y [right]",
// "... move X Y", "... key NAME", "... type TEXT", "... menu COMMAND", "... close"
// (points are the window's or control's client pixels). '#' starts a comment.
bool AddScript(const std::string& text, std::string* error);

// The answer the next message box gets (IDOK, IDYES, ...), queued with the
// shared responder (platform/responder.h), which also records every box shown.
// Boxes without a queued answer take their first button.
void QueueBoxAnswer(int answer);

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // blue, green, red, alpha; width x 4 per row
    uint64_t presents = 0;
};
Frame LastFrame(WindowHandle w);

// Input at a client point of any window, a kit child too: the point goes to
// its top-level window and reaches the child through the real hit testing,
// as the player's mouse would. Queued at the present virtual time; the pump
// delivers them. False for a bad handle or key name.
bool MouseMoveTo(WindowHandle w, Point p);
bool MouseButton(WindowHandle w, Point p, int button, bool down);  // 1 left, 2 middle, 3 right
bool Click(WindowHandle w, Point p, int button = 1);
// The calls above queue their input this many virtual milliseconds after now (0 at Reset()).
void SetInputDelay(uint64_t ms);
bool TypeText(WindowHandle w, const std::string& utf8);
bool PressKey(WindowHandle w, const std::string& keyName);  // down and up, a script key name
// The picture's pixel at a client point of any window, as 0xRRGGBB.
bool ReadPixel(WindowHandle w, Point p, uint32_t* rgb);
// The mouse cursor's shape now (IDC_ numbers of kit.h).
uint32_t CursorShape();
// Called when a modal kit dialog opens (its window and table id), so a test
// can queue clicks and keys for it. Without a hook the responder's next
// answer presses the dialog's controls by number; with neither, and no script
// input waiting, the dialog is cancelled. Every kit dialog leaves a responder
// record (its controls' texts, the presses, the result). Reset() clears it.
void SetDialogHook(std::function<void(WindowHandle dlg, int tableId)> hook);
// A test works the dialogs itself: the save-file dialog is then the kit's
// (platform/controls/dialog.h) rather than the responder's form.
bool HasDialogHook();
struct Frame;
// The icon a top-level window shows (blue, green, red, alpha); false without one.
bool WindowIcon(WindowHandle w, Frame* out);

bool CursorVisible();
Point CursorPos();
bool ScreensaverAllowed();
bool Captured();
void SetScreenSize(int width, int height);

// Writes 32-bit pixels (blue, green, red, alpha) as an RGBA PNG through libpng.
bool WritePng(const std::string& path, int width, int height, const uint8_t* bgra, int pitch);

}  // namespace platform::win::headless
