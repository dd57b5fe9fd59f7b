#include "services.h"

#include <cstdio>
#include <vector>

#include "component.h"
#include "fileutil.h"
#include "usernotice.h"
#include "process.h"

namespace startup {

int CMsgBox::Show(const char* text) {
    ShowErrorText(text ? text : "");
    return 1;
}

int CMsgBox::ShowOkCancel(const char* text) { return ShowConfirmText(text ? text : ""); }

void CReset::Reset() {
    if (*restart_) return;
    if (clear_) clear_();
    *restart_ = true;
    resetting_ = true;
}

void CSetCallback::ReleaseAll() {
    // A release may register again; those wait for the next pass.
    std::vector<IInterface*> now;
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

void LOpenWeb::Open(const char* address) {
    std::string a = address ? address : "";
    std::string caption, message;
    Wording(a, &caption, &message);
    if (box_->ShowOkCancel((caption + "\n" + message + "\n" + a).c_str()) != 1) return;
    // An argument vector, never a shell: the address cannot become a command.
    platform::SpawnDetached("xdg-open", {a});
}

std::string GetVersionText(const std::string& gameFolder, int version) {
    std::vector<uint8_t> b;
    if (ReadFileToVector(gameFolder + "Version.txt", &b) && !b.empty() && b.size() <= 255)
        return std::string(b.begin(), b.end());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", version / 100, version % 100);
    return buf;
}

}  // namespace startup
