#pragma once
// The state of one open dialog, common to both back ends: control texts,
// list lines, enabled and checked flags, and the presses a person makes.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialogs.h"

namespace platform {

class OpenDialog final : public DialogView {
public:
    explicit OpenDialog(const DialogSpec& spec);

    void SetText(int id, std::string_view t) override;
    std::string GetText(int id) override { return Text(id); }
    void AddListLine(int id, std::string_view t) override { lists_[id].emplace_back(t); }
    void Enable(int id, bool e) override { enabled_[id] = e; }
    bool IsChecked(int id) override { return Checked(id); }
    void SetCheck(int id, bool c) override { checked_[id] = c; }
    void SetFocus(int id) override { focus_ = id; }
    void SetProgress(int id, int position) override;
    void End(int result) override;
    void* Native() override { return nullptr; }

    const DialogSpec& spec() const { return spec_; }
    bool ended() const { return ended_; }
    int result() const { return result_; }
    int focus() const { return focus_; }
    int Progress(int id) const;
    // From now on every change of a text or a bar's position is kept, in order.
    void StartRecordingChanges() { recording_ = true; }
    const std::vector<std::pair<int, std::string>>& TextChanges() const { return textChanges_; }
    const std::vector<int>& ProgressChanges() const { return progressChanges_; }
    std::string Text(int id) const;
    const std::vector<std::string>& Lines(int id) const;
    bool Enabled(int id) const;
    bool Checked(int id) const;
    const ControlSpec* Find(int id) const;
    // The default push button, else the close command.
    int DefaultButton() const;

    // One press as a person would make it; true when it reached the handler.
    bool Press(DialogHandler& h, int id);

private:
    const DialogSpec& spec_;
    std::map<int, std::string> text_;
    std::map<int, bool> enabled_;
    std::map<int, bool> checked_;
    std::map<int, std::vector<std::string>> lists_;
    std::map<int, int> progress_;
    bool recording_ = false;
    std::vector<std::pair<int, std::string>> textChanges_;
    std::vector<int> progressChanges_;
    int focus_ = 0;
    bool ended_ = false;
    int result_ = 0;
};

// The SDL form of a dialog with a timer or a progress bar: a real window run
// until the handler ends the dialog. False, with OnInit not called, when no
// window could be made.
bool RunDialogInWindow(OpenDialog& d, DialogHandler& h);

// The save-file dialog as a dialog of the controls above: the file name in an
// edit control, one button per type, save and cancel. Both back ends run it.
class SaveFileDialog final : public DialogHandler {
public:
    explicit SaveFileDialog(SaveFileRequest& r);
    const DialogSpec& Spec() const { return spec_; }
    bool OnInit(DialogView& view) override;
    bool OnCommand(DialogView& view, int id) override;
    bool OnClose(DialogView&) override { return false; }
    // The chosen path, from the field's text: a bare name goes into the initial
    // folder, and the default extension is added to a name without one.
    std::string ChosenPath(const std::string& field) const;

private:
    void ShowTypes(DialogView& view);
    SaveFileRequest& r_;
    DialogSpec spec_;
};

// The save-file dialog's answer words ("save", "filter1" to "filter9") for the
// headless responder: a script names them before any dialog has opened.
void RegisterSaveFileAnswerNames();

}  // namespace platform
