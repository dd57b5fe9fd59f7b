#pragma once
// Message boxes and the few modal dialogs the program shows. On SDL they are
// real modal boxes; on the headless back end the responder answers them and
// records what they showed. Texts are CP932.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class BoxButtons { Ok, OkCancel };
inline constexpr int kBoxOk = 1;
inline constexpr int kBoxCancel = 2;

// Blocks until closed. `owner` is the native window the box belongs to, or
// null. Returns kBoxOk or kBoxCancel; 0 when no box could be shown.
int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, BoxButtons buttons);

// Progress: a bar from 0 to 100 (SetProgress), drawn as the common controls' bar.
enum class ControlKind { Static, ListBox, Button, DefaultButton, Edit, CheckBox, Progress };
struct ControlSpec {
    int id;
    ControlKind kind;
    std::string text;
    int x, y, w, h;  // dialog units; the SDL form ignores the layout
};
struct DialogSpec {
    int id = 0;  // resource number, recorded by the headless back end
    std::string caption;
    int width = 0, height = 0;
    std::vector<ControlSpec> controls;
    // Above 0: the handler's OnTimer runs this often while the dialog is open,
    // and the SDL form is a real window (its state changes without a press).
    int timerMs = 0;
};

// What a dialog's handler may do with the open dialog.
class DialogView {
public:
    virtual void SetText(int id, std::string_view text) = 0;
    virtual std::string GetText(int id) = 0;
    virtual void AddListLine(int id, std::string_view text) = 0;
    virtual void Enable(int id, bool enable) = 0;
    virtual bool IsChecked(int id) = 0;
    virtual void SetCheck(int id, bool checked) = 0;
    virtual void SetFocus(int id) = 0;
    virtual void SetProgress(int id, int position) = 0;  // clamped to 0..100
    virtual void End(int result) = 0;
    virtual void* Native() = 0;  // the native window when there is one
protected:
    ~DialogView() = default;
};

class DialogHandler {
public:
    virtual bool OnInit(DialogView& view) = 0;
    virtual bool OnCommand(DialogView& view, int id) = 0;
    virtual bool OnClose(DialogView& view) = 0;
    virtual void OnTimer(DialogView&) {}
protected:
    ~DialogHandler() = default;
};

inline constexpr int kCommandCancel = 2;  // the close box or Escape

// Runs the dialog modally; returns the result given to End. A press on an
// enabled button or check box (which toggles first) reaches OnCommand; the
// close box reaches OnClose and, when that leaves it, OnCommand(2). Headless,
// a dialog with a timer takes its scripted presses after its first tick and,
// without any, stays open until its handler ends it.
int RunDialog(void* owner, const DialogSpec& spec, DialogHandler& handler);

// The save-file dialog: the player names a file and chooses its type.
struct FileFilter {
    std::string description;  // "JPEGﾌｧｲﾙ (*.jpg)"
    std::string pattern;      // "*.jpg"
};
struct SaveFileRequest {
    std::string caption;  // empty: "名前を付けて保存"
    std::vector<FileFilter> filters;
    int filterIndex = 1;  // 1-based: the type proposed, then the type chosen
    std::string defaultExtension;  // added to a chosen name without one ("bmp")
    std::string initialFolder;     // program path
    std::string fileName;          // the name proposed, then the path chosen (program path)
    // The player is asked before a file that is there already is replaced.
    bool askBeforeReplace = false;
    // The player picked another type: the file-name field's new text, from its current
    // text and the new type. Null: the field stays.
    std::function<std::string(const std::string& current, int filterIndex)> onTypeChange;
};
// Blocks until closed; true when the player chose a file (then in fileName and filterIndex).
bool RunSaveFileDialog(void* owner, SaveFileRequest& request);

// The save-file dialog's control numbers: what a script answers the headless
// responder with ("save", "cancel", "filter1", "filter2", ...).
inline constexpr int kSaveFileDialogId = 1536;
inline constexpr int kSaveFileNameEdit = 1152;
inline constexpr int kSaveFileSave = 1;
inline constexpr int kSaveFileFilterBase = 2000;  // + filter number (1-based)

// What each back end implements; the calls above reach the one chosen at
// start, one box or dialog at a time.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, BoxButtons buttons) = 0;
    virtual int RunDialog(void* owner, const DialogSpec& spec, DialogHandler& handler) = 0;
    virtual bool RunSaveFileDialog(void* owner, SaveFileRequest& request) = 0;
};

// The back ends, for the chooser (platform/services.cpp).
std::unique_ptr<DialogService> MakeSdlDialogs();
std::unique_ptr<DialogService> MakeHeadlessDialogs();

}  // namespace platform
