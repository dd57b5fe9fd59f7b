#pragma once
// Shift-JIS (CP932) lead bytes: the byte after one is never a separator or a dot.
#include <cstdint>

inline bool IsSjisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }
inline bool IsSjisLead(char c) { return IsSjisLead(static_cast<uint8_t>(c)); }
