#pragma once
// Text for developers: the terminal, and the outside development window
// (the H option), which on Linux is a Unix socket named from the handle:
//   $XDG_RUNTIME_DIR (else /tmp) + "/moorvale-vmoutput-" + handle in lower-case hex
// One connection per text: the text and its zero byte are sent, then one
// byte is awaited as the sign that the window has handled it (at most
// kDevWindowWaitMs), the counterpart of a sent and handled message.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kDevWindowWaitMs = 2000;

// CP932 text to stderr, converted to UTF-8.
void WriteDebugOutput(std::string_view cp932);

std::string DevWindowSocketPath(uint32_t handle);
// False when nothing listens there or the exchange fails.
bool SendToDevWindow(uint32_t handle, std::string_view text);

}  // namespace platform
