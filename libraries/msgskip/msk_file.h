#pragma once
// The read-message file: "MSK" and a zero byte, version 0, an identity text
// and its zero byte, the message count when written, the number n of flag
// bytes, then n bytes of one bit per message (the first message is the top
// bit of the first byte).
#include <cstdint>
#include <string>
#include <vector>

namespace msgskip {

// Loads a file image into *bits (sized for the game's count already): the
// bits are cleared, then the stored bytes covering the smaller of the two
// counts are copied. False for a damaged file, with the bits left clear;
// *identity takes the file's identity as soon as it is read.
bool ParseMskFile(const std::vector<uint8_t>& file, int32_t messageCount, std::vector<uint8_t>* bits,
                  std::string* identity);

std::vector<uint8_t> BuildMskFile(const std::string& identity, int32_t messageCount, const std::vector<uint8_t>& bits);

}  // namespace msgskip
