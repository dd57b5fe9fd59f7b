#pragma once
// Modal dialogs of the window kit, built from code tables, and the three
// common dialogs (save file, colour, folder), all drawn by the kit. A modal
// dialog runs its own loop on the one pump: other windows keep their timers
// and painting, its owner is disabled meanwhile, and dialogs nest. Tab and
// Shift+Tab move the focus through the controls with WS_TABSTOP in creation
// order, Enter presses the default button (or IDOK), Escape and the close box
// give IDCANCEL. On the headless back end the responder answers dialogs that
// a test or script does not work itself (platform/window/headless.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs.h"

namespace platform::win {

// One control of a dialog table: pixels in the dialog's client area.
struct DialogItem {
    std::string className;
    std::string text;
    uintptr_t id = 0;
    uint32_t style = 0;  // WS_CHILD and WS_VISIBLE are added
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t exStyle = 0;
};
struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0, height = 0;  // client pixels
    std::vector<DialogItem> items;
};

// The dialog's procedure: true when it handled the message (WM_INITDIALOG:
// true lets the kit put the focus on the first tab stop).
using DlgProc = intptr_t (*)(WindowHandle dlg, uint32_t msg, WParam wp, LParam lp);

// Runs the dialog modally; its result is what EndDialog was given, -1 when it
// could not be made (a bad table or an unknown control class).
intptr_t DialogBoxIndirectParam(WindowHandle owner, const DialogTemplate& t, DlgProc proc, LParam init);
// The same from the resource tables (resources.h) by id; -1 for an unknown id.
intptr_t DialogBoxParam(WindowHandle owner, int id, DlgProc proc, LParam init);
bool EndDialog(WindowHandle dlg, intptr_t result);
// Keyboard navigation of a dialog (the modal loop calls it): true when the
// message was a dialog key it acted on.
bool IsDialogMessage(WindowHandle dlg, const Msg& m);
WindowHandle GetNextDlgTabItem(WindowHandle dlg, WindowHandle from, bool previous);
bool SetDlgItemText(WindowHandle dlg, uintptr_t id, std::string_view cp932);
std::string GetDlgItemText(WindowHandle dlg, uintptr_t id);
bool CheckDlgButton(WindowHandle dlg, uintptr_t id, bool checked);
bool IsDlgButtonChecked(WindowHandle dlg, uintptr_t id);
// The dialog class's name, for tests that look for an open dialog.
inline constexpr const char* kDialogClass = "#32770";

// --- common dialogs (texts CP932; paths in the program's form) ---
// Save file: the folder's subfolders and matching files are listed; a double
// click (or Enter on a typed folder) opens a folder, ".." goes up; a typed
// name or path chooses the file. True with request.fileName (the program
// path) and request.filterIndex set when the player saved.
bool GetSaveFileName(WindowHandle owner, SaveFileRequest& request);
// Colour: a grid of colours and red, green and blue fields; true with *color set.
bool ChooseColor(WindowHandle owner, ColorRef* color);
// Folder: the folders below the one shown, a typed path; true with *folder (program path) set.
bool BrowseForFolder(WindowHandle owner, const std::string& title, std::string* folder);
// The controls' ids, for scripts and tests working the dialogs.
inline constexpr int kDlgFileList = 1120, kDlgFileName = 1152, kDlgFileType = 1136, kDlgFolderText = 1091;
inline constexpr int kDlgColorGrid = 720, kDlgRed = 706, kDlgGreen = 707, kDlgBlue = 708;
inline constexpr int kSaveFileDialogTable = 1536, kColorDialogTable = 10, kFolderDialogTable = 11;

}  // namespace platform::win
