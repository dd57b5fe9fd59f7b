#pragma once
// Clipboard text (CP932 inside, UTF-8 to the system). Headless keeps it in memory.
#include <string>
#include <string_view>

namespace platform {

bool SetClipboardText(std::string_view cp932);
bool GetClipboardText(std::string* cp932);  // false when the clipboard holds no text

}  // namespace platform
