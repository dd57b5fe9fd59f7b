#pragma once
// The 16-byte header of the debug-information file beside the script image,
// and the two tests built on its key code.
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvanevm {

struct DebugKeyRecord {
    uint32_t keyCode = 0;
    bool present = false;
};

// The image name without its extension, followed by ".DebugA".
std::string DebugInfoFileName(const std::string& imageName);

// True when no file exists (nothing present) or a valid header was read;
// false for a file too short or with a wrong magic, version or tag.
bool ReadDebugHeader(const std::string& fileName, DebugKeyRecord* record);
// The same check over bytes already read (at least the first 16 of the file).
bool ParseDebugHeader(const uint8_t* data, size_t size, DebugKeyRecord* record);

// Debug mode: the file is present and carries the image's key.
inline bool IsDebugMode(const DebugKeyRecord& r, int32_t imageKey) { return r.present && r.keyCode == uint32_t(imageKey); }
// The gate of the debugger interfaces: the keys are equal, present or not.
inline bool KeysMatch(const DebugKeyRecord& r, int32_t imageKey) { return r.keyCode == uint32_t(imageKey); }

}  // namespace orvanevm
