/*
 * Shows message boxes and dialogs through SDL or, when headless, takes scripted answers from the
 * responder and records what was shown. RunDialog builds a Dialog from the spec, lets the
 * handler's OnInit fill it, then feeds presses to the handler until the dialog ends. Dialog holds
 * the state that the handler changes and both back ends read. One lock is held while a box is
 * open, so boxes from other threads wait. Texts stay in CP932 until ForDisplay converts them for
 * SDL or stderr.
 */
#include "platform/dialogs.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/backend.h"
#include "platform/responder.h"
#include "platform/sdl_video.h"
#include "platform/textcodec.h"

namespace platform {
namespace {

// Boxes come from any thread (sound workers report errors too); one at a time.
std::recursive_mutex g_boxMu;

// Drops a CR only when an LF follows, so "a\r\nb\rc" becomes "a\nb\rc".
std::string ForDisplay(std::string_view cp932) {
    std::string u = Cp932ToUtf8(cp932);
    std::string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i)
        if (!(u[i] == '\r' && i + 1 < u.size() && u[i + 1] == '\n')) out += u[i];
    return out;
}

// Converts both texts itself, so callers pass them unconverted.
void ToStderr(std::string_view caption, std::string_view text) {
    std::fprintf(stderr, "[%s] %s\n", ForDisplay(caption).c_str(), ForDisplay(text).c_str());
}

// Returns the pressed button's id, -1 when the box was closed without one, or -2 when no box could
// be shown. Callers tell these apart by value, so button ids must not be negative.
int SdlBox(void* owner, const std::string& caption, const std::string& text,
           const std::vector<SDL_MessageBoxButtonData>& buttons) {
    if (!EnsureSdlVideo()) return -2;
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = static_cast<SDL_Window*>(owner);
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (ShowSdlMessageBox(&data, &pressed) != 0) return -2;
    return pressed;
}

// The state of one open dialog, common to both back ends.
class Dialog final : public DialogView {
public:
    // Keeps a reference to spec, which must outlive the dialog. Every control starts enabled and
    // unchecked.
    explicit Dialog(const DialogSpec& spec) : spec_(spec) {
        for (const auto& c : spec.controls) {
            text_[c.id] = c.text;
            enabled_[c.id] = true;
        }
    }
    void SetText(int id, std::string_view t) override { text_[id] = std::string(t); }
    std::string GetText(int id) override { return text_[id]; }
    void AddListLine(int id, std::string_view t) override { lists_[id].emplace_back(t); }
    void Enable(int id, bool e) override { enabled_[id] = e; }
    bool IsChecked(int id) override { return checked_[id]; }
    void SetCheck(int id, bool c) override { checked_[id] = c; }
    void SetFocus(int id) override { focus_ = id; }
    void End(int result) override {
        // The first result stands; a later End changes nothing.
        if (!ended_) {
            ended_ = true;
            result_ = result;
        }
    }
    void* Native() override { return nullptr; }

    bool ended() const { return ended_; }
    int result() const { return result_; }
    const ControlSpec* Find(int id) const {
        for (const auto& c : spec_.controls)
            if (c.id == id) return &c;
        return nullptr;
    }
    bool Enabled(int id) { return enabled_[id]; }

    // One press as a person would make it; true when it reached the handler.
    bool Press(DialogHandler& h, int id) {
        if (id == kCommandCancel) {
            // OnClose gets the first say; only if it returns false and has not ended the dialog
            // does the cancel command follow. No control lookup happens, so cancel works without a
            // matching or enabled control.
            if (!h.OnClose(*this) && !ended_) h.OnCommand(*this, kCommandCancel);
            return true;
        }
        const ControlSpec* c = Find(id);
        if (!c || !enabled_[id]) return false;
        if (c->kind == ControlKind::CheckBox) {
            // The check flips before OnCommand, so the handler reads the new state.
            checked_[id] = !checked_[id];
        } else if (c->kind != ControlKind::Button && c->kind != ControlKind::DefaultButton) {
            return false;
        }
        h.OnCommand(*this, id);
        return true;
    }

    int DefaultButton() const {
        for (const auto& c : spec_.controls)
            if (c.kind == ControlKind::DefaultButton) return c.id;
        return kCommandCancel;
    }

    responder::Record MakeRecord() {
        responder::Record r;
        r.kind = responder::Record::Kind::Dialog;
        r.caption = spec_.caption;
        r.dialogId = spec_.id;
        for (const auto& c : spec_.controls) {
            r.items[c.id] = text_[c.id];
            // The record's text is the first edit control with any text; later ones appear only in
            // items.
            if (c.kind == ControlKind::Edit && r.text.empty()) r.text = text_[c.id];
            if (c.kind == ControlKind::ListBox)
                for (const auto& l : lists_[c.id]) r.list.push_back(l);
            if (!enabled_[c.id]) r.disabled.push_back(c.id);
        }
        return r;
    }

    // The SDL form: one message box holding the texts, one button per
    // enabled push button and check box; each press goes back to the handler.
    int RunSdl(void* owner, DialogHandler& h) {
        // Texts and buttons are rebuilt each round, because the last press may have changed them.
        // Only a call to End leaves the loop.
        while (!ended_) {
            std::string body;
            for (const auto& c : spec_.controls) {
                const std::string& t = text_[c.id];
                if (c.kind == ControlKind::Edit && !t.empty()) body += t + "\n\n";
                if (c.kind == ControlKind::Static && !t.empty()) body += t + "\n";
                if (c.kind == ControlKind::ListBox)
                    for (const auto& l : lists_[c.id]) body += "  " + l + "\n";
            }
            std::vector<std::string> labels;
            std::vector<int> ids;
            for (const auto& c : spec_.controls) {
                if (!enabled_[c.id]) continue;
                if (c.kind == ControlKind::Button || c.kind == ControlKind::DefaultButton) {
                    labels.push_back(ForDisplay(c.text));
                    ids.push_back(c.id);
                } else if (c.kind == ControlKind::CheckBox) {
                    labels.push_back(std::string(checked_[c.id] ? "[x] " : "[ ] ") + ForDisplay(c.text));
                    ids.push_back(c.id);
                }
            }
            // Built only after labels is complete, since growing that vector could move its
            // strings and leave the text pointers dangling.
            std::vector<SDL_MessageBoxButtonData> buttons;
            // SDL lays buttons out right to left on some systems; keep the dialog's order.
            for (size_t i = 0; i < ids.size(); ++i) {
                SDL_MessageBoxButtonData b{};
                b.buttonid = ids[i];
                b.text = labels[i].c_str();
                // A focus_ of 0 means no focus was set, so Return goes to the default button;
                // otherwise it goes to the focused control if that has a button here.
                if (ids[i] == focus_ || (focus_ == 0 && ids[i] == DefaultButton()))
                    b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
                buttons.push_back(b);
            }
            int pressed = SdlBox(owner, ForDisplay(spec_.caption), ForDisplay(body), buttons);
            if (pressed == -2) {  // no box can be shown: report it where a developer sees it
                ToStderr(spec_.caption, body);
                pressed = kCommandCancel;
            }
            if (pressed < 0) pressed = kCommandCancel;
            Press(h, pressed);
        }
        return result_;
    }

private:
    const DialogSpec& spec_;
    std::map<int, std::string> text_;
    std::map<int, bool> enabled_;
    std::map<int, bool> checked_;
    std::map<int, std::vector<std::string>> lists_;
    int focus_ = 0;
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace

int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, BoxButtons buttons) {
    std::lock_guard<std::recursive_mutex> l(g_boxMu);
    if (IsHeadless()) {
        responder::Answer a;
        int result = kBoxOk;
        responder::Record r;
        r.kind = responder::Record::Kind::MessageBox;
        r.caption = std::string(caption);
        r.text = std::string(text);
        r.okCancel = buttons == BoxButtons::OkCancel;
        // Only the first press decides, and only a two-button box can yield kBoxCancel: a scripted
        // cancel on an OK box is recorded but still returns kBoxOk.
        if (responder::TakeAnswer(&a) && !a.presses.empty()) {
            r.presses = a.presses;
            if (buttons == BoxButtons::OkCancel && a.presses[0] == kBoxCancel) result = kBoxCancel;
        }
        r.result = result;
        responder::AddRecord(std::move(r));
        return result;
    }
    std::string okLabel = "OK";
    std::string cancelLabel = ForDisplay("キャンセル");
    std::vector<SDL_MessageBoxButtonData> b;
    // With a single button Escape must also mean OK, so it carries both key flags; with two,
    // Escape belongs to Cancel.
    b.push_back({Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) |
                     (buttons == BoxButtons::Ok ? Uint32(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) : 0u),
                 kBoxOk, okLabel.c_str()});
    if (buttons == BoxButtons::OkCancel)
        b.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kBoxCancel, cancelLabel.c_str()});
    int pressed = SdlBox(owner, ForDisplay(caption), ForDisplay(text), b);
    if (pressed == -2) {
        ToStderr(caption, text);
        return buttons == BoxButtons::Ok ? kBoxOk : 0;
    }
    if (pressed < 0) return buttons == BoxButtons::Ok ? kBoxOk : kBoxCancel;
    return pressed;
}

int RunDialog(void* owner, const DialogSpec& spec, DialogHandler& handler) {
    // The mutex is recursive because a handler running under this lock may open a box of its own
    // on the same thread; a plain mutex would deadlock.
    std::lock_guard<std::recursive_mutex> l(g_boxMu);
    Dialog d(spec);
    if (!IsHeadless()) {
        handler.OnInit(d);
        return d.ended() ? d.result() : d.RunSdl(owner, handler);
    }
    responder::BeginDialog();
    handler.OnInit(d);
    // Taken after OnInit has filled the controls and before any press, so it shows the dialog as
    // first presented.
    responder::Record r = d.MakeRecord();
    responder::Answer a;
    // Asked for after OnInit, so a box opened there takes its answer first. No answer means one
    // press of the default button.
    if (!responder::TakeAnswer(&a)) a.presses = {d.DefaultButton()};
    for (int p : a.presses) {
        // Presses left over once the dialog ends are dropped and not recorded.
        if (d.ended()) break;
        r.presses.push_back(p);
        d.Press(handler, p);
    }
    // Presses ran out with the dialog still open: try the close box once, without recording that
    // press.
    if (!d.ended()) d.Press(handler, kCommandCancel);
    if (!d.ended()) d.End(-1);  // a handler that ignores its close box still has to let go here
    r.result = d.result();
    responder::EndDialog(std::move(r));
    return d.result();
}

}  // namespace platform
