/*
 * Two flags gate the steps: Open needs an owner, SetText needs an open clipboard, and Close clears
 * both, so the next copy begins at CreateOwnerWindow.
 */
#include "base/clipboardutil.h"

#include "platform/clipboard/clipboard.h"

namespace base {

bool CClipboard::CreateOwnerWindow(void*) {
    owner_ = true;
    return true;
}

bool CClipboard::Open() {
    if (!owner_) return false;
    open_ = true;
    return true;
}

bool CClipboard::SetText(const char* text) {
    if (!open_ || !text) return false;
    return platform::SetClipboardText(text);
}

void CClipboard::Close() {
    open_ = false;
    owner_ = false;
}

bool CClipboard::GetText(std::string* out) { return platform::GetClipboardText(out); }

bool CClipboard::CopyText(std::string_view text) {
    CClipboard c;
    // The std::string supplies the closing zero that a string_view may lack.
    bool ok = c.CreateOwnerWindow(nullptr) && c.Open() && c.SetText(std::string(text).c_str());
    c.Close();
    return ok;
}

}  // namespace base
