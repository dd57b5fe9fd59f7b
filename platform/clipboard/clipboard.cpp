/*
 * Forwards both clipboard calls to the chosen service, cutting set text at its first zero byte.
 */
#include "platform/clipboard/clipboard.h"

#include "platform/services.h"

namespace platform {

bool SetClipboardText(std::string_view cp932) {
    return Clipboard().SetText(std::string(cp932.substr(0, cp932.find('\0'))));
}

bool GetClipboardText(std::string* cp932) { return Clipboard().GetText(cp932); }

}  // namespace platform
