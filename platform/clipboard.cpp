/*
 * Sets and reads the clipboard as CP932 text: a headless run keeps it in g_text under g_mu, while
 * otherwise it is converted to and from UTF-8 for SDL.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include <mutex>

#include "platform/backend.h"
#include "platform/responder.h"
#include "platform/sdl_video.h"
#include "platform/textcodec.h"

namespace platform {
namespace {

std::mutex g_mu;
// Tells a text that was set empty from none set at all.
bool g_has = false;
std::string g_text;

}  // namespace

bool SetClipboardText(std::string_view cp932) {
    // The text ends at the first NUL; with none, find gives npos and substr takes it all.
    std::string text(cp932.substr(0, cp932.find('\0')));
    if (IsHeadless()) {
        std::lock_guard<std::mutex> l(g_mu);
        g_text = text;
        g_has = true;
        responder::NoteClipboard(text);
        return true;
    }
    if (!EnsureSdlVideo()) return false;
    return SDL_SetClipboardText(Cp932ToUtf8(text).c_str()) == 0;
}

bool GetClipboardText(std::string* cp932) {
    if (IsHeadless()) {
        std::lock_guard<std::mutex> l(g_mu);
        if (!g_has) return false;
        *cp932 = g_text;
        return true;
    }
    if (!EnsureSdlVideo() || !SDL_HasClipboardText()) return false;
    char* t = SDL_GetClipboardText();
    if (!t) return false;
    *cp932 = Utf8ToCp932(t);
    SDL_free(t);
    return true;
}

}  // namespace platform
