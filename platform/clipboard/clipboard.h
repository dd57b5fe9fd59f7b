#pragma once
// Clipboard text (CP932 inside, UTF-8 to the system). Headless keeps it in memory.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

bool SetClipboardText(std::string_view cp932);
bool GetClipboardText(std::string* cp932);  // false when the clipboard holds no text

// What each back end implements; the calls above reach the one chosen at start.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual bool SetText(const std::string& cp932) = 0;  // no zero byte inside
    virtual bool GetText(std::string* cp932) = 0;
};

// The back ends, for the chooser (platform/services.cpp).
std::unique_ptr<ClipboardService> MakeSdlClipboard();
std::unique_ptr<ClipboardService> MakeHeadlessClipboard();

}  // namespace platform
