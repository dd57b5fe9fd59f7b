/*
 * Brings messages to a person through boxes and a script error dialog, and to a developer through
 * debug output and the log page. The formatting functions build their text first and pass it to
 * the plain text forms, where it is cut to the program-wide bound. Boxes take the caption and
 * owner from shared, locked state. The dialog runs through an Adapter that forwards platform
 * events to virtual handlers, whose End call sets the result.
 */
#include "base/usernotice.h"

#include <cstdarg>
#include <mutex>

#include "base/clipboardutil.h"
#include "platform/devoutput.h"
#include "base/logsink.h"
#include "platform/responder.h"
#include "include/sjis.h"
#include "base/strutil.h"

namespace base {

namespace {

// Guards g_caption and g_owner. Each accessor takes it alone, so it must not be held while calling
// another of them.
std::mutex g_mu;
std::string g_caption;
void* g_owner = nullptr;

int ShowBox(std::string_view text, platform::BoxButtons buttons) {
    // Both getters have released the lock before the box opens, so other threads can still read or
    // set caption and owner while it is shown.
    return platform::ShowMessageBox(GetMessageOwner(), text, GetMessageCaption(), buttons);
}

}  // namespace

void SetMessageCaption(std::string_view caption) {
    std::lock_guard<std::mutex> l(g_mu);
    g_caption = std::string(caption);
}

std::string GetMessageCaption() {
    std::lock_guard<std::mutex> l(g_mu);
    // Returns a copy made under the lock, so a later SetMessageCaption cannot change the text
    // under the caller.
    return g_caption;
}

void SetMessageOwner(void* nativeWindow) {
    std::lock_guard<std::mutex> l(g_mu);
    g_owner = nativeWindow;
}

void* GetMessageOwner() {
    std::lock_guard<std::mutex> l(g_mu);
    return g_owner;
}

bool ShowErrorText(std::string_view text) {
    // The button pressed is dropped: the result is false even when the box is cancelled. The cut
    // also covers callers that pass text directly, without FormatStringV.
    ShowBox(CutAtCharacter(text, kFormatBufferSize - 1), platform::BoxButtons::Ok);
    return false;
}

bool ShowErrorMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return ShowErrorText(text);
}

int32_t ShowConfirmText(std::string_view text) {
    return ShowBox(CutAtCharacter(text, kFormatBufferSize - 1), platform::BoxButtons::OkCancel);
}

int32_t ShowConfirmMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return ShowConfirmText(text);
}

void DebugText(std::string_view text) {
    std::string_view t = CutAtCharacter(text, kFormatBufferSize - 1);
    platform::WriteDebugOutput(t);
    logsink::OutputDefault(t);
}

void DebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    DebugText(text);
}

void OutputVMText(uint32_t devWindow, const char* text) {
    // A null text becomes an empty one, as a string_view must not be built from a null pointer.
    // Unlike DebugText, this path does not cut the text.
    std::string_view t = text ? std::string_view(text) : std::string_view();
    platform::WriteDebugOutput(t);
    if (devWindow != 0) platform::SendToDevWindow(devWindow, t);
    logsink::OutputDefault(t);
}

namespace usernotice {
namespace {

// Links the platform's handler interface to a CDialog, turning its int results into bool. It only
// borrows the dialog, which must outlive it; RunModal keeps both alive for the length of the call.
class Adapter final : public platform::DialogHandler {
public:
    explicit Adapter(CDialog& d) : d_(d) {}
    bool OnInit(platform::DialogView& v) override { return d_.OnInitDialog(v) != 0; }
    bool OnCommand(platform::DialogView& v, int id) override { return d_.OnCommand(v, id) != 0; }
    bool OnClose(platform::DialogView& v) override { return d_.OnClose(v) != 0; }

private:
    CDialog& d_;
};

void RegisterVMErrorAnswers() {
    static std::once_flag once;
    // Runs once however often it is called: at start-up through g_answerNamesRegistered and again
    // from each DoModal.
    std::call_once(once, [] {
        platform::responder::RegisterAnswerName("stop", kIdStop);
        platform::responder::RegisterAnswerName("continue", kIdContinue);
        platform::responder::RegisterAnswerName("copy", kIdCopy);
        platform::responder::RegisterAnswerName("skip", kIdSkipFromNowOn);
    });
}

// Scripted answers may name the dialog's buttons before it first opens.
const bool g_answerNamesRegistered = (RegisterVMErrorAnswers(), true);

}  // namespace

int CDialog::OnInitDialog(platform::DialogView&) { return 1; }
// 0 means not handled. CVMErrorDialog overrides the other two handlers but keeps this default for
// OnClose.
int CDialog::OnCommand(platform::DialogView&, int) { return 0; }
int CDialog::OnClose(platform::DialogView&) { return 0; }

int CDialog::RunModal(void* owner, const platform::DialogSpec& spec) {
    Adapter a(*this);
    return platform::RunDialog(owner, spec, a);
}

platform::DialogSpec VMErrorDialogSpec() {
    using platform::ControlKind;
    platform::DialogSpec s;
    s.id = kVMErrorDialogId;
    s.caption = "OrvaneVMｴﾗｰ";
    s.width = 263;
    s.height = 165;
    s.controls = {
        {-1, ControlKind::Static, "関数呼び出しｽﾀｯｸ", 5, 60, 55, 8},
        {kIdCallStackList, ControlKind::ListBox, "", 5, 70, 155, 50},
        {kIdStop, ControlKind::DefaultButton, "停止", 217, 144, 40, 14},
        {kIdMessage, ControlKind::Edit, "", 5, 5, 255, 50},
        {kIdContinue, ControlKind::Button, "続行", 172, 144, 40, 14},
        {kIdCopy, ControlKind::Button, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ", 102, 144, 65, 14},
        {kIdSkipFromNowOn, ControlKind::CheckBox, "次回以降このｴﾗｰはｽｷｯﾌﾟする", 6, 126, 106, 10},
    };
    return s;
}

int CVMErrorDialog::DoModal(void* owner) {
    RegisterVMErrorAnswers();
    // The 0 or 1 that OnCommand gives to End comes back here as the result.
    return RunModal(owner, VMErrorDialogSpec());
}

std::string CVMErrorDialog::EditText(std::string_view m) {
    // At most 4095 bytes of output. Each branch checks the room for its whole unit before
    // appending, so neither a character nor a CR LF is split: 2047 line feeds make 4094 bytes, and
    // the next pair would need 4096.
    const size_t limit = kVMErrorTextBuffer - 1;
    std::string out;
    size_t i = 0;
    while (i < m.size()) {
        if (IsSjisLead(m[i])) {
            // A lead byte that ends the text has no partner and is copied alone, which keeps
            // substr and i within m.
            size_t n = i + 1 < m.size() ? 2 : 1;
            if (out.size() + n > limit) break;
            out.append(m.substr(i, n));
            i += n;
        } else if (m[i] == '\n') {
            if (out.size() + 2 > limit) break;
            out += "\r\n";
            ++i;
        } else {
            if (out.size() + 1 > limit) break;
            out += m[i++];
        }
    }
    return out;
}

std::string CVMErrorDialog::ClipboardText() const {
    // Built from the raw message, so it has bare line feeds and is not cut to the edit buffer.
    std::string t = message + "\n\n関数呼び出しスタック:\n";
    for (const auto& line : callStack) t += line + "\n";
    return t;
}

int CVMErrorDialog::OnInitDialog(platform::DialogView& dialog) {
    listBox = kIdCallStackList;
    dialogWindow = &dialog;
    // With continue disabled, only the ways that end with 0 remain. The copy button stays usable.
    if (!continueAllowed) dialog.Enable(kIdContinue, false);
    dialog.SetText(kIdMessage, EditText(message));
    for (const auto& line : callStack) dialog.AddListLine(kIdCallStackList, line);
    dialog.SetFocus(kIdStop);
    return 1;
}

int CVMErrorDialog::OnCommand(platform::DialogView& dialog, int id) {
    switch (id) {
    case platform::kCommandCancel:
    case kIdStop:
        dialog.End(0);
        return 1;
    case kIdContinue:
        // The check box is read before End, while the dialog is still open. This is the only place
        // that sets skip, so stopping leaves it as it was.
        skip = dialog.IsChecked(kIdSkipFromNowOn);
        dialog.End(1);
        return 1;
    case kIdCopy: {
        CClipboard clip;
        if (clip.CreateOwnerWindow(moduleInstance) && clip.Open()) clip.SetText(ClipboardText().c_str());
        // Runs even when the window or Open failed. The dialog is not ended here, so a person can
        // copy and then choose.
        clip.Close();
        return 1;
    }
    default:
        // Toggling the check box also lands here; its state matters only once continue is pressed.
        return 0;
    }
}

}  // namespace usernotice

}  // namespace base
