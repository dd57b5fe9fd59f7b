#pragma once
// Message boxes and the few modal dialogs the program shows. On SDL they are
// real modal boxes; on the headless back end the responder answers them and
// records what they showed. Texts are CP932.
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

enum class ControlKind { Static, ListBox, Button, DefaultButton, Edit, CheckBox };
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
protected:
    ~DialogHandler() = default;
};

inline constexpr int kCommandCancel = 2;  // the close box or Escape

// Runs the dialog modally; returns the result given to End. A press on an
// enabled button or check box (which toggles first) reaches OnCommand; the
// close box reaches OnClose and, when that leaves it, OnCommand(2).
int RunDialog(void* owner, const DialogSpec& spec, DialogHandler& handler);

// What each back end implements; the calls above reach the one chosen at
// start, one box or dialog at a time.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, BoxButtons buttons) = 0;
    virtual int RunDialog(void* owner, const DialogSpec& spec, DialogHandler& handler) = 0;
};

// The back ends, for the chooser (platform/services.cpp).
std::unique_ptr<DialogService> MakeSdlDialogs();
std::unique_ptr<DialogService> MakeHeadlessDialogs();

}  // namespace platform
