#pragma once
// Telling a person that something went wrong, and a developer what happens:
// the error box, the OK/Cancel box, debug print, the machine's text output
// and the script error dialog. All texts are CP932. The formatting functions
// take a literal format; data goes in through "%s" (or the *Text forms), so
// a '%' inside a file name or script text is shown as it stands.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialogs.h"

namespace base {

// The boxes' caption ("GameName", empty until the start-up file is read) and
// owner (the main window's native handle, null before it exists).
void SetMessageCaption(std::string_view caption);
std::string GetMessageCaption();
void SetMessageOwner(void* nativeWindow);
void* GetMessageOwner();

// The error box with OK. Always false, so callers report and fail in one step.
bool ShowErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool ShowErrorText(std::string_view text);
// The box with OK and Cancel: 1 for OK, 2 for Cancel (0 when no box could be shown).
int32_t ShowConfirmMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
int32_t ShowConfirmText(std::string_view text);

// To the debugger output (stderr) and the log viewer's default page; never a window.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugText(std::string_view text);

// The machine's text output: to stderr, to the outside development window
// when a handle (non-zero, from the H option) is given and it listens, then
// to the log viewer's default page.
void OutputVMText(uint32_t devWindow, const char* text);

namespace usernotice {

// Base of the shell's modal dialogs: one procedure drives the virtual handlers.
class CDialog {
public:
    virtual ~CDialog() = default;
    virtual int OnInitDialog(platform::DialogView& dialog);
    virtual int OnCommand(platform::DialogView& dialog, int id);
    virtual int OnClose(platform::DialogView& dialog);

    // Runs the dialog modally over `owner`; the result given to End.
    int RunModal(void* owner, const platform::DialogSpec& spec);
};

// Dialog resource 107 and its controls.
inline constexpr int kVMErrorDialogId = 107;
inline constexpr int kIdCallStackList = 40053;
inline constexpr int kIdStop = 40044;
inline constexpr int kIdMessage = 40042;
inline constexpr int kIdContinue = 40046;
inline constexpr int kIdCopy = 40048;
inline constexpr int kIdSkipFromNowOn = 40055;
// The edit control's buffer for the message after line feeds become CR LF.
inline constexpr size_t kVMErrorTextBuffer = 4096;

platform::DialogSpec VMErrorDialogSpec();

// The script error dialog: message, call stack, stop, continue, copy and
// skip-from-now-on. DoModal gives 0 for stop and 1 for continue; after 1,
// `skip` tells whether the box was checked.
class CVMErrorDialog : public CDialog {
public:
    void* moduleInstance = nullptr;
    std::string message;
    std::vector<std::string> callStack;  // in the caller's order
    bool continueAllowed = true;
    int listBox = 0;
    platform::DialogView* dialogWindow = nullptr;
    bool skip = false;

    int DoModal(void* owner);
    int DoModal() { return DoModal(GetMessageOwner()); }

    int OnInitDialog(platform::DialogView& dialog) override;
    int OnCommand(platform::DialogView& dialog, int id) override;

    // The message as the edit control shows it: LF -> CR LF, CP932 pairs
    // untouched, cut at a whole character to fit the 4,096-byte buffer.
    static std::string EditText(std::string_view message);
    // What the copy button puts on the clipboard.
    std::string ClipboardText() const;
};

}  // namespace usernotice

}  // namespace base
