/*
 * Runs boxes and dialogs without a screen: scripted answers from the responder take the place of a
 * person's presses, and what was shown goes back to it as a record. An untimed dialog is
 * initialised, recorded, pressed through its script and then closed if still open. A timed one
 * loops on its handler's ticks until the handler ends it. The save-file dialog goes through the
 * same path unless a dialog hook is set.
 */
#include "platform/dialogs/dialogs_internal.h"
#include "platform/dialogs/dialogs.h"
#include "platform/controls/dialog.h"
#include "platform/responder.h"
#include "platform/window/headless.h"

#include <unistd.h>

#include <string>

namespace platform {
namespace {

// The responder answers, and records what was shown.
class HeadlessDialogs final : public DialogService {
public:
    // Only the first scripted press decides, and only an OK/Cancel box can return cancel. Without
    // an answer the result is kBoxOk.
    int ShowMessageBox(void*, std::string_view text, std::string_view caption, BoxButtons buttons) override {
        responder::Answer a;
        int result = kBoxOk;
        responder::Record r;
        r.kind = responder::Record::Kind::MessageBox;
        r.caption = std::string(caption);
        r.text = std::string(text);
        r.okCancel = buttons == BoxButtons::OkCancel;
        if (responder::TakeAnswer(&a) && !a.presses.empty()) {
            r.presses = a.presses;
            if (buttons == BoxButtons::OkCancel && a.presses[0] == kBoxCancel) result = kBoxCancel;
        }
        r.result = result;
        responder::AddRecord(std::move(r));
        return result;
    }

    int RunDialog(void*, const DialogSpec& spec, DialogHandler& handler) override {
        if (spec.timerMs > 0) return RunTimed(spec, handler);
        OpenDialog d(spec);
        responder::BeginDialog();
        handler.OnInit(d);
        // Taken after OnInit and before any press, so it shows the dialog as a person would first
        // see it.
        responder::Record r = MakeRecord(d);
        responder::Answer a;
        // With no answer the default button is pressed, or the close command if there is none. An
        // answer with no presses goes straight to the close below.
        if (!responder::TakeAnswer(&a)) a.presses = {d.DefaultButton()};
        for (int p : a.presses) {
            if (d.ended()) break;
            // Noted before the press runs, and only while the dialog is open: the record holds the
            // presses made, not the rest of the script or the closing press.
            r.presses.push_back(p);
            d.Press(handler, p);
        }
        if (!d.ended()) d.Press(handler, kCommandCancel);
        if (!d.ended()) d.End(-1);  // a handler that ignores its close box still has to let go here
        r.result = d.result();
        responder::EndDialog(std::move(r));
        return d.result();
    }

    bool RunSaveFileDialog(void* owner, SaveFileRequest& request) override {
        // A test working dialogs itself meets the kit's dialog, as the player does.
        if (win::headless::HasDialogHook()) return win::GetSaveFileName(win::WindowOfNative(owner), request);
        RegisterSaveFileAnswerNames();
        // One object is both the spec's owner and the handler, so it has to live until RunDialog
        // returns. Any result other than kSaveFileSave counts as not chosen.
        SaveFileDialog d(request);
        return RunDialog(owner, d.Spec(), d) == kSaveFileSave;
    }

private:
    // The timer runs in real time: what the handler watches (a worker thread)
    // does too. Scripted presses come after the first tick.
    static int RunTimed(const DialogSpec& spec, DialogHandler& handler) {
        OpenDialog d(spec);
        responder::BeginDialog();
        handler.OnInit(d);
        responder::Record r = MakeRecord(d);
        // Started after OnInit, so the opening texts appear in the record's items and the change
        // lists hold only what came later.
        d.StartRecordingChanges();
        responder::Answer a;
        const bool scripted = responder::TakeAnswer(&a);
        bool ticked = false;
        while (!d.ended()) {
            // timerMs is in milliseconds and usleep takes microseconds: 50 becomes 50000.
            usleep(useconds_t(spec.timerMs) * 1000);
            handler.OnTimer(d);
            // The script is played once, after the first tick. If that tick ended the dialog, no
            // press is made. Nothing here forces a close, so the handler must call End at some
            // point.
            if (!ticked && scripted) {
                for (int p : a.presses) {
                    if (d.ended()) break;
                    r.presses.push_back(p);
                    d.Press(handler, p);
                }
            }
            ticked = true;
        }
        r.shown = d.TextChanges();
        r.progress = d.ProgressChanges();
        r.result = d.result();
        responder::EndDialog(std::move(r));
        return d.result();
    }

    // Texts, lines and flags come from the open dialog rather than the spec, so changes made in
    // OnInit are included.
    static responder::Record MakeRecord(const OpenDialog& d) {
        responder::Record r;
        r.kind = responder::Record::Kind::Dialog;
        r.caption = d.spec().caption;
        r.dialogId = d.spec().id;
        for (const auto& c : d.spec().controls) {
            r.items[c.id] = d.Text(c.id);
            // The first edit control with a non-empty text supplies the record's main text; lines
            // of several list boxes are joined into one list.
            if (c.kind == ControlKind::Edit && r.text.empty()) r.text = d.Text(c.id);
            if (c.kind == ControlKind::ListBox)
                for (const auto& l : d.Lines(c.id)) r.list.push_back(l);
            if (!d.Enabled(c.id)) r.disabled.push_back(c.id);
        }
        return r;
    }
};

}  // namespace

// The static initialiser registers the names once, however often this is called and from whichever
// thread. "filter3" stands for 2003.
void RegisterSaveFileAnswerNames() {
    static const bool named = [] {
        responder::RegisterAnswerName("save", kSaveFileSave);
        for (int i = 1; i <= 9; ++i)
            responder::RegisterAnswerName("filter" + std::to_string(i), kSaveFileFilterBase + i);
        return true;
    }();
    (void)named;
}

std::unique_ptr<DialogService> MakeHeadlessDialogs() { return std::make_unique<HeadlessDialogs>(); }

}  // namespace platform
