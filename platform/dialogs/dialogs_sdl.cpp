#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/dialogs/dialogs_internal.h"
#include "platform/controls/dialog.h"
#include "platform/dialogs/dialogs_kit.h"
#include "platform/dialogs/dialogs.h"
#include "platform/sdl_video.h"
#include "platform/textcodec.h"

namespace platform {
namespace {

std::string ForDisplay(std::string_view cp932) {
    std::string u = Cp932ToUtf8(cp932);
    std::string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i)
        if (!(u[i] == '\r' && i + 1 < u.size() && u[i + 1] == '\n')) out += u[i];
    return out;
}

void ToStderr(std::string_view caption, std::string_view text) {
    std::fprintf(stderr, "[%s] %s\n", ForDisplay(caption).c_str(), ForDisplay(text).c_str());
}

// The pressed button's id; -1 when the box was closed without one, -2 when
// no box could be shown. Texts CP932. The kit draws it in our own process;
// SDL's box (a child process the main thread waits for) only where the kit
// cannot: off the main thread, or without a window.
int SdlBox(void* owner, const std::string& caption, const std::string& text, const std::vector<KitBoxButton>& buttons) {
    const int kit = ShowKitBox(owner, caption, text, buttons);
    if (kit != -2) return kit;
    if (!EnsureSdlVideo()) return -2;
    const std::string c = ForDisplay(caption), t = ForDisplay(text);
    std::vector<std::string> labels;
    for (const KitBoxButton& b : buttons) labels.push_back(ForDisplay(b.label));
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        SDL_MessageBoxButtonData d{};
        d.buttonid = buttons[i].id;
        d.text = labels[i].c_str();
        if (buttons[i].isDefault) d.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].isEscape) d.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(d);
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = static_cast<SDL_Window*>(owner);
    box.title = c.c_str();
    box.message = t.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (ShowSdlMessageBox(&box, &pressed) != 0) return -2;
    return pressed;
}

// SDL has no dialogs: each round is one message box holding the texts, with
// one button per enabled push button and check box; each press goes back to
// the handler until it ends the dialog.
int RunAsBoxes(void* owner, OpenDialog& d, DialogHandler& h) {
    const DialogSpec& spec = d.spec();
    while (!d.ended()) {
        std::string body;
        for (const auto& c : spec.controls) {
            const std::string t = d.Text(c.id);
            if (c.kind == ControlKind::Edit && !t.empty()) body += t + "\n\n";
            if (c.kind == ControlKind::Static && !t.empty()) body += t + "\n";
            if (c.kind == ControlKind::ListBox)
                for (const auto& l : d.Lines(c.id)) body += "  " + l + "\n";
        }
        std::vector<KitBoxButton> buttons;
        for (const auto& c : spec.controls) {
            if (!d.Enabled(c.id)) continue;
            KitBoxButton b;
            b.id = c.id;
            if (c.kind == ControlKind::Button || c.kind == ControlKind::DefaultButton) {
                b.label = c.text;
            } else if (c.kind == ControlKind::CheckBox) {
                b.label = std::string(d.Checked(c.id) ? "[x] " : "[ ] ") + c.text;
            } else {
                continue;
            }
            b.isDefault = c.id == d.focus() || (d.focus() == 0 && c.id == d.DefaultButton());
            b.isEscape = c.id == kCommandCancel;
            buttons.push_back(b);
        }
        int pressed = SdlBox(owner, spec.caption, body, buttons);
        if (pressed == -2) {  // no box can be shown: report it where a developer sees it
            ToStderr(spec.caption, body);
            pressed = kCommandCancel;
        }
        if (pressed < 0) pressed = kCommandCancel;
        d.Press(h, pressed);
    }
    return d.result();
}

class SdlDialogs final : public DialogService {
public:
    int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, BoxButtons buttons) override {
        std::vector<KitBoxButton> b;
        b.push_back({kBoxOk, "OK", true, buttons == BoxButtons::Ok});
        if (buttons == BoxButtons::OkCancel) b.push_back({kBoxCancel, "キャンセル", false, true});
        int pressed = SdlBox(owner, std::string(caption), std::string(text), b);
        if (pressed == -2) {
            ToStderr(caption, text);
            return buttons == BoxButtons::Ok ? kBoxOk : 0;
        }
        if (pressed < 0) return buttons == BoxButtons::Ok ? kBoxOk : kBoxCancel;
        return pressed;
    }

    int RunDialog(void* owner, const DialogSpec& spec, DialogHandler& handler) override {
        OpenDialog d(spec);
        const bool live = spec.timerMs > 0 || std::any_of(spec.controls.begin(), spec.controls.end(), [](auto& c) {
                              return c.kind == ControlKind::Progress;
                          });
        if (live && RunDialogInWindow(d, handler)) return d.result();
        handler.OnInit(d);
        if (live && spec.timerMs > 0) {
            // No window to be had: the handler still gets its ticks, so what it waits for can end it.
            ToStderr(spec.caption, d.Text(spec.controls.empty() ? 0 : spec.controls.front().id));
            while (!d.ended()) {
                SDL_Delay(Uint32(spec.timerMs));
                handler.OnTimer(d);
            }
            return d.result();
        }
        return d.ended() ? d.result() : RunAsBoxes(owner, d, handler);
    }

    // The kit's save-file dialog; off the main thread the old form: boxes
    // that show the proposed path, one button per type.
    bool RunSaveFileDialog(void* owner, SaveFileRequest& request) override {
        if (KitCanShow()) return win::GetSaveFileName(win::WindowOfNative(owner), request);
        SaveFileDialog d(request);
        return RunDialog(owner, d.Spec(), d) == kSaveFileSave;
    }
};

}  // namespace

std::unique_ptr<DialogService> MakeSdlDialogs() { return std::make_unique<SdlDialogs>(); }

}  // namespace platform
