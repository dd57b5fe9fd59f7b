#pragma once
// Files of a four-byte tag, version 0, the body's size before and after
// compression and the zlib body (level 9), and the backup that keeps a file
// which failed to load from being overwritten unseen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fileimage {

// A stated body larger than this is refused before anything is allocated.
inline constexpr int32_t kMaxPackedBodySize = 64 << 20;

enum class PackedRead {
    Body,     // *body holds what the stream inflates to, at most the stated size
    NoBody,   // a stated size is 0: nothing to read, not an error
    Failed,   // wrong tag or version, short header, body out of the file, bad stream
};

// Reads the header and inflates the body into at most the stated size; a
// stream that needs more room is refused, a shorter one gives a shorter body.
PackedRead ReadPackedFile(const std::vector<uint8_t>& file, std::string_view tag, std::vector<uint8_t>* body);

// The whole file for a body; false when it cannot be compressed.
bool BuildPackedFile(std::string_view tag, const std::vector<uint8_t>& body, std::vector<uint8_t>* file);

// Before a file that failed to load is overwritten: copies it to path +
// ".bak". True when there is nothing to keep or the copy is in place; false
// when the file is there but could not be kept (the caller then leaves it).
bool KeepBackup(std::string_view path);

}  // namespace fileimage
