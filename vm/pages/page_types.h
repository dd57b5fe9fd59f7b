#pragma once
// Script value type codes as slots record them, and the classes the page
// operations sort them into.
#include <cstdint>

namespace orvanevm {

enum VMDataType : int32_t {
    kTypeVoid = 0,
    kTypeInt = 10,
    kTypeFloat = 11,
    kTypeString = 12,
    kTypeStruct = 13,
    kTypeIntArray = 14,
    kTypeFloatArray = 15,
    kTypeStringArray = 16,
    kTypeStructArray = 17,
    kTypeRefInt = 18,
    kTypeRefFloat = 19,
    kTypeRefString = 20,
    kTypeRefStruct = 21,
    kTypeRefIntArray = 22,
    kTypeRefFloatArray = 23,
    kTypeRefStringArray = 24,
    kTypeRefStructArray = 25,
    kTypeMainSystem = 26,
    kTypeIntLike = 27,
    kTypeIntLikeArray = 30,
    kTypeRefIntLike = 31,
    kTypeRefIntLikeArray = 32,
    kTypeBool = 47,
    kTypeBoolArray = 50,
    kTypeRefBool = 51,
    kTypeRefBoolArray = 52,
    kTypeLongInt = 55,
    kTypeLongIntArray = 58,
    kTypeRefLongInt = 59,
    kTypeRefLongIntArray = 60,
};

// A plain 32-bit word in the slot.
constexpr bool IsValueType(int32_t t) {
    constexpr uint64_t kValueTypes = uint64_t{1} << 0 | uint64_t{1} << 10 | uint64_t{1} << 11 | uint64_t{1} << 27 |
                                     uint64_t{1} << 47 | uint64_t{1} << 55;
    return static_cast<uint32_t>(t) < 64 && (kValueTypes >> t & 1) != 0;
}

// A declared array type: the slot owns an array page.
constexpr bool IsArrayType(int32_t t) {
    return (t >= 14 && t <= 17) || t == 30 || t == 50 || t == 58;
}

// Any reference: the slot holds a counted page number owned elsewhere.
constexpr bool IsReferenceType(int32_t t) {
    return (t >= 18 && t <= 25) || t == 31 || t == 32 || t == 51 || t == 52 || t == 59 || t == 60;
}

// First slot of a (page, slot index) pair.
constexpr bool IsScalarReferenceType(int32_t t) {
    return t == 18 || t == 19 || t == 31 || t == 51 || t == 59;
}

// Slots whose page number a teardown releases: strings, structs, arrays and references.
constexpr bool IsPageHoldingType(int32_t t) {
    return (t >= 12 && t <= 25) || t == 30 || t == 31 || t == 32 || t == 50 || t == 51 || t == 52 ||
           t == 58 || t == 59 || t == 60;
}

// Element type of an array type (or of a reference to one); -1 for others.
constexpr int32_t ArrayElementType(int32_t t) {
    switch (t) {
        case 14: case 22: return 10;
        case 15: case 23: return 11;
        case 16: case 24: return 12;
        case 17: case 25: return 13;
        case 30: case 32: return 27;
        case 50: case 52: return 47;
        case 58: case 60: return 55;
        default: return -1;
    }
}

}  // namespace orvanevm
