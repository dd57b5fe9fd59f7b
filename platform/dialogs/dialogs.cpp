/*
 * Sends each box or dialog request to the chosen back end under one lock, and holds the dialog
 * logic the back ends share. A SaveFileDialog describes its controls as a DialogSpec and also
 * handles its own commands, writing the answers into the caller's request. An OpenDialog keeps the
 * state of a dialog while it runs: presses become handler calls, the handler changes texts and
 * flags through DialogView, and End closes the exchange with a result.
 */
#include "platform/dialogs/dialogs.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/dialogs/dialogs_internal.h"
#include "platform/pathmap.h"
#include "platform/services.h"
#include "platform/window/win.h"

namespace platform {
namespace {

// Boxes come from any thread (sound workers report errors too); one at a time.
std::recursive_mutex g_boxMu;

}  // namespace

// The lock is held until the box closes, so a box from another thread waits its turn. A handler
// running inside RunDialog can still open a box on its own thread, because the mutex is recursive;
// a plain one would deadlock there.
int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, BoxButtons buttons) {
    std::lock_guard<std::recursive_mutex> l(g_boxMu);
    return Dialogs().ShowMessageBox(owner, text, caption, buttons);
}

int RunDialog(void* owner, const DialogSpec& spec, DialogHandler& handler) {
    std::lock_guard<std::recursive_mutex> l(g_boxMu);
    return Dialogs().RunDialog(owner, spec, handler);
}

bool RunSaveFileDialog(void* owner, SaveFileRequest& request) {
    std::lock_guard<std::recursive_mutex> l(g_boxMu);
    return Dialogs().RunSaveFileDialog(owner, request);
}

// Holds the request by reference, so it must outlive the dialog. The spec is complete after this
// constructor; OnInit only fills in what depends on the open view.
SaveFileDialog::SaveFileDialog(SaveFileRequest& r) : r_(r) {
    spec_.id = kSaveFileDialogId;
    spec_.caption = r.caption.empty() ? "名前を付けて保存" : r.caption;
    spec_.width = 300;
    spec_.height = 120;
    spec_.controls.push_back({1090, ControlKind::Static, "ファイル名(&N):", 7, 7, 60, 10});
    spec_.controls.push_back({kSaveFileNameEdit, ControlKind::Edit, r.fileName, 70, 5, 220, 12});
    spec_.controls.push_back({1089, ControlKind::Static, "ファイルの種類(&T):", 7, 25, 60, 10});
    // Filter i gets id 2000 + i + 1 and a row 16 units below the one before. Two filters become
    // 2001 at y 23 and 2002 at y 39, and the save and cancel buttons follow at y 62.
    for (size_t i = 0; i < r.filters.size(); ++i)
        spec_.controls.push_back({kSaveFileFilterBase + int(i) + 1, ControlKind::Button, r.filters[i].description, 70,
                                  int(23 + 16 * i), 220, 14});
    const int y = int(30 + 16 * r.filters.size());
    spec_.controls.push_back({kSaveFileSave, ControlKind::DefaultButton, "保存(&S)", 170, y, 55, 14});
    spec_.controls.push_back({kCommandCancel, ControlKind::Button, "キャンセル", 235, y, 55, 14});
}

// Plain buttons stand in for radio buttons here. All labels are rewritten from filterIndex, so the
// mark leaves the old type as it reaches the new one.
void SaveFileDialog::ShowTypes(DialogView& view) {
    for (size_t i = 0; i < r_.filters.size(); ++i) {
        const int n = int(i) + 1;
        view.SetText(kSaveFileFilterBase + n, (n == r_.filterIndex ? "● " : "○ ") + r_.filters[i].description);
    }
}

bool SaveFileDialog::OnInit(DialogView& view) {
    // An index outside 1..size falls back to the first type. This has to come before ShowTypes, or
    // no type would carry the mark.
    if (r_.filterIndex < 1 || r_.filterIndex > int(r_.filters.size())) r_.filterIndex = 1;
    view.SetText(kSaveFileNameEdit, r_.fileName);
    ShowTypes(view);
    view.SetFocus(kSaveFileNameEdit);
    return true;
}

bool SaveFileDialog::OnCommand(DialogView& view, int id) {
    if (id == kSaveFileSave) {
        const std::string path = ChosenPath(view.GetText(kSaveFileNameEdit));
        if (path.empty()) return true;  // nothing named: the dialog stays
        std::string native;
        std::error_code ec;
        // With an error_code, exists() returns false on a failed lookup instead of throwing, so
        // the question comes up only for a file that was found. A path that MapPath does not map
        // is accepted without asking.
        if (r_.askBeforeReplace && MapPath(path, &native) && std::filesystem::exists(native, ec)) {
            const size_t cut = path.find_last_of('\\');
            const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
            if (win::MessageBox(static_cast<win::WindowHandle>(nullptr), name + " は既に存在します。\r\n上書きしますか?",
                                spec_.caption, win::MB_YESNO) != win::IDYES)
                return true;  // kept: the player names another file
        }
        // Reached only once the path is accepted: a cancel, an empty name or a refused replacement
        // leaves fileName as the caller set it.
        r_.fileName = path;
        view.End(kSaveFileSave);
        return true;
    }
    if (id == kCommandCancel) {
        view.End(kCommandCancel);
        return true;
    }
    const int n = id - kSaveFileFilterBase;
    if (n >= 1 && n <= int(r_.filters.size())) {
        // Pressing the current type again changes nothing, so onTypeChange runs only for a real
        // change and cannot rework the name twice. It gets the text as it stands in the field,
        // including what the player typed.
        if (n != r_.filterIndex) {
            r_.filterIndex = n;
            if (r_.onTypeChange) view.SetText(kSaveFileNameEdit, r_.onTypeChange(view.GetText(kSaveFileNameEdit), n));
            ShowTypes(view);
        }
        return true;
    }
    return false;
}

// With folder "C:\pics" and extension "bmp", "shot" gives "C:\pics\shot.bmp", while "D:\a.jpg" has
// its own folder and extension and comes back unchanged. An empty result means no file was named.
std::string SaveFileDialog::ChosenPath(const std::string& field) const {
    if (field.empty()) return {};
    // The last '\' outside a double-byte character ends the folder part.
    size_t lastSep = std::string::npos;
    // The second byte of a CP932 character can be 5C, the code of '\', as in 表 (95 5C). Skipping
    // the byte after a lead byte keeps it from counting as a separator. Half-width katakana, A1 to
    // DF, are single bytes and are stepped over normally.
    for (size_t i = 0; i < field.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) {
            ++i;
            continue;
        }
        if (c == '\\') lastSep = i;
    }
    std::string path = field;
    if (lastSep == std::string::npos && !r_.initialFolder.empty()) {
        path = r_.initialFolder;
        if (path.back() != '\\') path += '\\';
        path += field;
    }
    const std::string name = lastSep == std::string::npos ? field : field.substr(lastSep + 1);
    // A field that ends in '\' names a folder only, which OnCommand treats like an empty field.
    if (name.empty()) return {};
    // Only the name is searched, so a dot in a folder does not count as an extension. A plain find
    // is enough, since '.' (2E) lies below the CP932 second bytes.
    if (name.find('.') == std::string::npos && !r_.defaultExtension.empty()) path += "." + r_.defaultExtension;
    return path;
}

// The spec is kept by reference and must outlive this object. Controls start enabled; an id that
// is not in the spec has no entry and so reads as disabled.
OpenDialog::OpenDialog(const DialogSpec& spec) : spec_(spec) {
    for (const auto& c : spec.controls) {
        text_[c.id] = c.text;
        enabled_[c.id] = true;
    }
}

// The comparison comes before the assignment, so while recording, setting the same text again
// leaves no entry.
void OpenDialog::SetText(int id, std::string_view t) {
    std::string& now = text_[id];
    if (recording_ && now != t) textChanges_.emplace_back(id, std::string(t));
    now.assign(t);
}

// The first position set while recording is kept even if the bar does not move; later ones are
// kept only when they differ. Setting 0, 0, 40, 150 on a new bar records 0, 40, 100. The record
// holds positions without ids, so several bars would share one list.
void OpenDialog::SetProgress(int id, int position) {
    position = position < 0 ? 0 : position > 100 ? 100 : position;
    auto it = progress_.emplace(id, 0).first;
    if (recording_ && (it->second != position || progressChanges_.empty())) progressChanges_.push_back(position);
    it->second = position;
}

int OpenDialog::Progress(int id) const {
    auto it = progress_.find(id);
    return it == progress_.end() ? 0 : it->second;
}

// The first result stands; a later End has no effect.
void OpenDialog::End(int result) {
    if (!ended_) {
        ended_ = true;
        result_ = result;
    }
}

std::string OpenDialog::Text(int id) const {
    auto it = text_.find(id);
    return it == text_.end() ? std::string() : it->second;
}

// Returns a reference, so an id without lines needs an empty list that outlives the call.
const std::vector<std::string>& OpenDialog::Lines(int id) const {
    static const std::vector<std::string> none;
    auto it = lists_.find(id);
    return it == lists_.end() ? none : it->second;
}

bool OpenDialog::Enabled(int id) const {
    auto it = enabled_.find(id);
    return it != enabled_.end() && it->second;
}

bool OpenDialog::Checked(int id) const {
    auto it = checked_.find(id);
    return it != checked_.end() && it->second;
}

const ControlSpec* OpenDialog::Find(int id) const {
    for (const auto& c : spec_.controls)
        if (c.id == id) return &c;
    return nullptr;
}

int OpenDialog::DefaultButton() const {
    for (const auto& c : spec_.controls)
        if (c.kind == ControlKind::DefaultButton) return c.id;
    return kCommandCancel;
}

// The close command skips the lookup and the enabled check, so it works even when the spec has no
// cancel button. OnClose is asked first; OnCommand follows only if it returned false and did not
// end the dialog.
bool OpenDialog::Press(DialogHandler& h, int id) {
    if (id == kCommandCancel) {
        if (!h.OnClose(*this) && !ended_) h.OnCommand(*this, kCommandCancel);
        return true;
    }
    const ControlSpec* c = Find(id);
    if (!c || !Enabled(id)) return false;
    if (c->kind == ControlKind::CheckBox) {
        // Toggled before OnCommand, so the handler reads the new state.
        checked_[id] = !Checked(id);
    } else if (c->kind != ControlKind::Button && c->kind != ControlKind::DefaultButton) {
        return false;
    }
    h.OnCommand(*this, id);
    return true;
}

}  // namespace platform
