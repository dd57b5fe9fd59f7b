/*
 * Turns identifier text into a value and gives such values equality and a strict ordering, so they
 * can be matched directly or serve as sorted keys. Both comparisons cover the same four fields, so
 * two identifiers are equal exactly when neither sorts before the other.
 */
#pragma once
// 16-byte interface identifiers in the Windows GUID layout, compared by value.
#include <cstdint>
#include <cstring>

struct InterfaceID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(InterfaceID) == 16);

inline bool IsEqualInterfaceID(const InterfaceID& a, const InterfaceID& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, 8) == 0;
}

inline bool InterfaceIDLess(const InterfaceID& a, const InterfaceID& b) {
    if (a.data1 != b.data1) return a.data1 < b.data1;
    if (a.data2 != b.data2) return a.data2 < b.data2;
    if (a.data3 != b.data3) return a.data3 < b.data3;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return a.data4[i] < b.data4[i];
    return false;
}

inline bool operator==(const InterfaceID& a, const InterfaceID& b) { return IsEqualInterfaceID(a, b); }

struct InterfaceIDLessOp {
    bool operator()(const InterfaceID& a, const InterfaceID& b) const { return InterfaceIDLess(a, b); }
};

namespace guid_detail {
constexpr uint32_t Hex(char c) {
    // A throw cannot be part of a constant expression, so a bad digit in a constexpr identifier
    // stops the build.
    return c >= '0' && c <= '9' ? uint32_t(c - '0')
         : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
         : throw "bad hex digit in identifier";
}
constexpr uint32_t HexN(const char* s, int n) {
    uint32_t v = 0;
    // Most significant digit first: "A5" gives 10, then 10 << 4 | 5 = 165. Beyond 8 digits the
    // leading ones would shift out.
    for (int i = 0; i < n; ++i) v = v << 4 | Hex(s[i]);
    return v;
}
}  // namespace guid_detail

// MakeID("{EDC55CD4-613C-43B9-A515-EC5472F5690C}") at compile time; the braces are optional.
constexpr InterfaceID MakeID(const char* s) {
    if (s[0] == '{') ++s;
    using guid_detail::HexN;
    InterfaceID id{HexN(s, 8), uint16_t(HexN(s + 9, 4)), uint16_t(HexN(s + 14, 4)), {}};
    // Offsets of the last eight digit pairs; 21 to 24 steps over the dash at 23.
    const int pos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) id.data4[i] = uint8_t(HexN(s + pos[i], 2));
    return id;
}
