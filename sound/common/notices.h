#pragma once
// Error boxes and debug lines of the sound engine, safe from its threads.
// A box or line asked for on the home thread (the script's thread) is shown
// there at once, after anything still waiting; one asked for on a play, fade
// or stream thread waits in a queue until the home thread delivers it. So
// boxes come one at a time, in the order they were asked for, and never from
// a worker thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::notices {

// The home thread: the thread that loaded the program, until the engine binds its own.
void BindHomeThread();

void Error(std::string_view text);
void Debug(std::string_view text);

// On the home thread: shows what waits, oldest first. Elsewhere nothing.
void Deliver();
size_t Pending();

// Where delivered notices go: the error box and debug output unless a test
// records them instead (null restores the default).
struct Notice {
    bool error;
    std::string text;
};
using Output = void (*)(const Notice& notice);
void SetOutput(Output output);

// The default output (the error box, debug print); defined apart so a build
// without the shell's helpers can give its own.
void DefaultOutput(const Notice& notice);

}  // namespace pelko::notices
