#pragma once
// Clipboard text in the order the shell uses it: owner, open (and empty),
// set, close. The system clipboard needs no window here; the steps are kept
// so a failure at any of them copies nothing.
#include <string>
#include <string_view>

namespace base {

class CClipboard {
public:
    ~CClipboard() { Close(); }
    bool CreateOwnerWindow(void* moduleInstance);
    bool Open();  // opens and empties; sets the open flag
    bool SetText(const char* text);  // CP932, up to its zero byte
    void Close();
    bool IsOpen() const { return open_; }

    // Reads the clipboard's text (CP932); false when it holds none.
    static bool GetText(std::string* out);
    // The whole order in one call.
    static bool CopyText(std::string_view text);

private:
    bool owner_ = false;
    bool open_ = false;
};

}  // namespace base
