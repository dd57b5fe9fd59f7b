#pragma once
// The default page of the log viewer, as debug print and the machine's text
// output see it. Until a log viewer sets its sink the lines are kept in
// memory (the newest kKeptLines of them), so the viewer can take them when it opens.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace base {

namespace logsink {

inline constexpr size_t kKeptLines = 4096;

using Sink = void (*)(void* context, const char* text);

// The log viewer's own page; null returns to keeping lines in memory.
void SetSink(Sink sink, void* context);
// Appends one text (CP932) to the default page.
void OutputDefault(std::string_view text);
// The lines kept while no sink was set, oldest first; Take also forgets them.
std::vector<std::string> KeptLines();
std::vector<std::string> TakeKeptLines();

}  // namespace logsink

}  // namespace base
