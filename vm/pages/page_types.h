#pragma once
// The classes the page operations sort script value types into.
#include <cstdint>

#include "include/value_types.h"

namespace orvanevm {

// A plain 32-bit word in the slot.
constexpr bool IsValueType(int32_t t) {
    // One bit test in place of six comparisons: the call and return paths ask it every time.
    constexpr uint64_t kValueTypes = uint64_t{1} << kTypeVoid | uint64_t{1} << kTypeInt | uint64_t{1} << kTypeFloat |
                                     uint64_t{1} << kTypeIntLike | uint64_t{1} << kTypeBool |
                                     uint64_t{1} << kTypeLongInt;
    return static_cast<uint32_t>(t) < 64 && (kValueTypes >> t & 1) != 0;
}

// A declared array type: the slot owns an array page.
constexpr bool IsArrayType(int32_t t) {
    return (t >= kTypeIntArray && t <= kTypeStructArray) || t == kTypeIntLikeArray || t == kTypeBoolArray ||
           t == kTypeLongIntArray;
}

// Any reference: the slot holds a counted page number owned elsewhere.
constexpr bool IsReferenceType(int32_t t) {
    return (t >= kTypeRefInt && t <= kTypeRefStructArray) || t == kTypeRefIntLike || t == kTypeRefIntLikeArray ||
           t == kTypeRefBool || t == kTypeRefBoolArray || t == kTypeRefLongInt || t == kTypeRefLongIntArray;
}

// First slot of a (page, slot index) pair.
constexpr bool IsScalarReferenceType(int32_t t) {
    return t == kTypeRefInt || t == kTypeRefFloat || t == kTypeRefIntLike || t == kTypeRefBool || t == kTypeRefLongInt;
}

// Slots whose page number a teardown releases: strings, structs, arrays and references.
constexpr bool IsPageHoldingType(int32_t t) {
    return (t >= kTypeString && t <= kTypeRefStructArray) || t == kTypeIntLikeArray || t == kTypeRefIntLike ||
           t == kTypeRefIntLikeArray || t == kTypeBoolArray || t == kTypeRefBool || t == kTypeRefBoolArray ||
           t == kTypeLongIntArray || t == kTypeRefLongInt || t == kTypeRefLongIntArray;
}

// Element type of an array type (or of a reference to one); -1 for others.
constexpr int32_t ArrayElementType(int32_t t) {
    switch (t) {
        case kTypeIntArray: case kTypeRefIntArray: return kTypeInt;
        case kTypeFloatArray: case kTypeRefFloatArray: return kTypeFloat;
        case kTypeStringArray: case kTypeRefStringArray: return kTypeString;
        case kTypeStructArray: case kTypeRefStructArray: return kTypeStruct;
        case kTypeIntLikeArray: case kTypeRefIntLikeArray: return kTypeIntLike;
        case kTypeBoolArray: case kTypeRefBoolArray: return kTypeBool;
        case kTypeLongIntArray: case kTypeRefLongIntArray: return kTypeLongInt;
        default: return -1;
    }
}

}  // namespace orvanevm
