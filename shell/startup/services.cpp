/*
 * Implements the main system's small services: message boxes, restart requests, deferred releases,
 * sleeping, and opening an address or the manual in the desktop's viewer. LOpenWeb::Open picks the
 * wording, runs COpenWebDlg modally and starts the viewer only if the result is 1. The manual
 * functions build on one another, OpenManual asking HasManual, which asks GetManualPath. Folder
 * arguments must end in a backslash, because file names are appended to them directly.
 */
#include "shell/startup/services.h"

#include <cstdio>
#include <vector>

#include "include/component.h"
#include "base/fileutil.h"
#include "base/clipboardutil.h"
#include "base/usernotice.h"
#include "platform/pathmap.h"
#include "platform/process/process.h"
#include "platform/textcodec.h"

namespace startup {

int CMsgBox::Show(const char* text) {
    base::ShowErrorText(text ? text : "");
    return 1;
}

int CMsgBox::ShowOkCancel(const char* text) { return base::ShowConfirmText(text ? text : ""); }

void CReset::Reset() {
    // While the caller's flag is set, further requests do nothing, so the view is cleared once per
    // restart. resetting_ is separate and lasts until Done.
    if (*restart_) return;
    if (clear_) clear_();
    *restart_ = true;
    resetting_ = true;
}

void CSetCallback::ReleaseAll() {
    // A release may register again; those wait for the next pass.
    std::vector<IInterface*> now;
    // The loop walks a private vector, because an Add made during a Release could reallocate list_
    // and invalidate the iterators.
    now.swap(list_);
    for (IInterface* o : now) o->Release();
}

void CSleep::Sleep(int ms) {
    if (enabled_) platform::SleepMilliseconds(ms);
}

void* CPellamDebug::GetInterface(const InterfaceID& id) {
    return IsEqualInterfaceID(id, IID_MainSystem) ? system_ : nullptr;
}

namespace {
bool StartsNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char a = s[i], b = prefix[i];
        // 32 is the distance between the ASCII cases: 'H' (72) becomes 'h' (104).
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (a != b) return false;
    }
    return true;
}
}  // namespace

void LOpenWeb::Wording(const std::string& address, std::string* caption, std::string* message) {
    if (StartsNoCase(address, "http://") || StartsNoCase(address, "https://")) {
        *caption = "インターネット接続確認";
        *message = "インターネットに接続します。よろしいですか？";
    } else {
        *caption = "webブラウザ起動確認";
        *message = "webブラウザを開きます。よろしいですか？";
    }
}

platform::DialogSpec COpenWebDlg::Spec() {
    using platform::ControlKind;
    platform::DialogSpec s;
    s.id = kDialogId;
    s.width = 330;
    s.height = 83;
    s.controls = {
        {kIdAddress, ControlKind::Edit, "", 6, 6, 318, 30},
        {kIdOk, ControlKind::DefaultButton, "O  K", 144, 60, 50, 18},
        {kIdCancel, ControlKind::Button, "ｷｬﾝｾﾙ", 199, 60, 50, 18},
        {kIdCopy, ControlKind::Button, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ", 253, 60, 72, 18},
        {kIdMessage, ControlKind::Static, "スタティック", 6, 48, 318, 8},
    };
    return s;
}

int COpenWebDlg::OnInitDialog(platform::DialogView& d) {
    d.SetText(kIdAddress, address);
    d.SetText(kIdMessage, message);
    return 1;
}

int COpenWebDlg::OnCommand(platform::DialogView& d, int id) {
    // Only kIdOk ends with 1, the value Open waits for; the plain ids 1 and 2 decline just as
    // Cancel does.
    if (id == kIdOk) {
        d.End(1);
    } else if (id == 1 || id == 2 || id == kIdCancel) {
        d.End(0);
    } else if (id == kIdCopy) {
        base::CClipboard::CopyText(address);  // a failure copies nothing and leaves the dialog open
    }
    return 0;
}

int COpenWebDlg::OnClose(platform::DialogView& d) {
    d.End(0);
    return 1;
}

void LOpenWeb::Open(const char* address) {
    if (owner_ && showCursor_) showCursor_();
    COpenWebDlg dlg;
    // A null address becomes an empty one, which gets the browser wording.
    dlg.address = address ? address : "";
    Wording(dlg.address, &dlg.caption, &dlg.message);
    platform::DialogSpec spec = COpenWebDlg::Spec();
    // Spec is the same for each address and has no caption, so it is filled in here.
    spec.caption = dlg.caption;
    if (dlg.RunModal(owner_, spec) != 1) return;
    // An argument vector, never a shell: the address cannot become a command.
    platform::SpawnDetached("xdg-open", {dlg.address});
}

std::string VersionBoxText(const std::string& caption, const std::string& versionText) {
    return caption + "\r\n\r\nVersion " + versionText;
}

void ShowVersionBox(void* owner, const std::string& caption, const std::string& versionText) {
    platform::ShowMessageBox(owner, VersionBoxText(caption, versionText), caption, platform::BoxButtons::Ok);
}

// 536870912 is 512 * 1024 * 1024. A negative count means the free space is unknown and gives no
// warning.
bool TempSpaceIsLow(int64_t freeBytes) { return freeBytes >= 0 && freeBytes < 536870912; }

std::string GetVersionText(const std::string& gameFolder, int version) {
    std::vector<uint8_t> b;
    // The file's bytes are used as they are, line ends included; an empty or 256-byte file falls
    // through to the number.
    if (base::ReadFileToVector(gameFolder + "Version.txt", &b) && !b.empty() && b.size() <= 255)
        return std::string(b.begin(), b.end());
    char buf[32];
    // 123 gives "1.23" and 5 gives "0.05".
    std::snprintf(buf, sizeof buf, "%d.%02d", version / 100, version % 100);
    return buf;
}

std::string GetManualPath(const std::string& gameFolder) {
    return gameFolder.empty() ? std::string() : gameFolder + "Manual\\Index.html";
}

bool HasManual(const std::string& gameFolder) {
    const std::string p = GetManualPath(gameFolder);
    return !p.empty() && base::IsFileExist(p);
}

void OpenManual(const std::string& gameFolder) {
    // Also covers an empty folder, for which the manual path is empty.
    if (!HasManual(gameFolder)) return;
    std::string native;
    if (!platform::MapPath(GetManualPath(gameFolder), &native)) return;
    // An argument vector, never a shell. Arguments are program text (CP932);
    // the mapped path goes back to it so a Japanese folder survives the trip.
    platform::SpawnDetached("xdg-open", {platform::Utf8ToCp932Name(native)});
}

}  // namespace startup
