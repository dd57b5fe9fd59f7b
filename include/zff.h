#pragma once
// Movie files of the parts engine's Flash player: a 16-byte header, then the
// movie with its head scrambled.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "include/imemory.h"

class IDecodeZFF : public IInterface {
public:
    // A new block (count 1, owned by the caller) holding the movie, or null.
    // The input is not changed.
    virtual IMemory* Decode(const void* data, int32_t size) = 0;
protected:
    ~IDecodeZFF() = default;
};

inline constexpr InterfaceID IID_DecodeZFF = MakeID("{60F803ED-0FA6-4286-99B8-9399F5839C47}");

// The key that scrambles the head of every movie. Reader and test writers
// share this one definition: files made with another key do not read.
inline constexpr size_t kZFFKeySize = 16;
inline constexpr size_t kZFFScrambledBytes = 64;
inline constexpr uint8_t kZFFKey[kZFFKeySize] = {0x3B, 0xA7, 0x5E, 0x91, 0x0C, 0xF4, 0x68, 0x2D,
                                                 0xB3, 0x16, 0xCA, 0x7F, 0x45, 0xE0, 0x89, 0x52};
inline constexpr int32_t kZFFHeaderSize = 16;
inline constexpr int32_t kZFFVersion = 1;
inline constexpr int32_t kZFFMarker = 1234;

namespace decodezff {
// A new decoder (count 1, owned by the caller) for IID_DecodeZFF, else null.
IDecodeZFF* CreateInterface(const InterfaceID& id);
// The movie archive: game folder (ending in '\') + the script image's file
// name without its extension + "ZFF.zfa".
std::string MovieArchivePath(std::string_view gameFolder, std::string_view codeName);
}  // namespace decodezff
