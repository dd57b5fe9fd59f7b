#include "platform/dialogs/dialogs.h"

#include <mutex>

#include "platform/dialogs/dialogs_internal.h"
#include "platform/services.h"

namespace platform {
namespace {

// Boxes come from any thread (sound workers report errors too); one at a time.
std::recursive_mutex g_boxMu;

}  // namespace

int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, BoxButtons buttons) {
    std::lock_guard<std::recursive_mutex> l(g_boxMu);
    return Dialogs().ShowMessageBox(owner, text, caption, buttons);
}

int RunDialog(void* owner, const DialogSpec& spec, DialogHandler& handler) {
    std::lock_guard<std::recursive_mutex> l(g_boxMu);
    return Dialogs().RunDialog(owner, spec, handler);
}

OpenDialog::OpenDialog(const DialogSpec& spec) : spec_(spec) {
    for (const auto& c : spec.controls) {
        text_[c.id] = c.text;
        enabled_[c.id] = true;
    }
}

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

bool OpenDialog::Press(DialogHandler& h, int id) {
    if (id == kCommandCancel) {
        if (!h.OnClose(*this) && !ended_) h.OnCommand(*this, kCommandCancel);
        return true;
    }
    const ControlSpec* c = Find(id);
    if (!c || !Enabled(id)) return false;
    if (c->kind == ControlKind::CheckBox) {
        checked_[id] = !Checked(id);
    } else if (c->kind != ControlKind::Button && c->kind != ControlKind::DefaultButton) {
        return false;
    }
    h.OnCommand(*this, id);
    return true;
}

}  // namespace platform
