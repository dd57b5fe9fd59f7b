#pragma once
// The loader's few needs of the shell: file reads and the error box, the
// latter with a seam so that tools and fuzzing can redirect it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvanevm {

// Formats printf-style and shows the text in the error box; always false, so
// a caller reports and fails in one step.
bool ShowImageError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the box (null restores the shell's error box).
using ImageErrorSink = std::function<void(const std::string& text)>;
void SetImageErrorSink(ImageErrorSink sink);

enum class FileReadResult { Ok, CannotOpen, Failed };
// The whole file, or its first `limit` bytes; `size` receives the file's length.
FileReadResult ReadImageFile(const std::string& name, std::vector<uint8_t>* out, uint64_t* size = nullptr,
                             size_t limit = SIZE_MAX);

}  // namespace orvanevm
