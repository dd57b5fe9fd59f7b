#pragma once
// Script value type codes, as the image declares them and native calls marshal them.
#include <cstdint>

enum VMDataType : int32_t {
    VMT_VOID = 0,
    VMT_INT = 10,
    VMT_FLOAT = 11,
    VMT_STRING = 12,
    VMT_STRUCT = 13,
    VMT_ARRAY_INT = 14,
    VMT_ARRAY_FLOAT = 15,
    VMT_ARRAY_STRING = 16,
    VMT_ARRAY_STRUCT = 17,
    VMT_REF_INT = 18,
    VMT_REF_FLOAT = 19,
    VMT_REF_STRING = 20,
    VMT_REF_STRUCT = 21,
    VMT_REF_ARRAY_INT = 22,
    VMT_REF_ARRAY_FLOAT = 23,
    VMT_REF_ARRAY_STRING = 24,
    VMT_REF_ARRAY_STRUCT = 25,
    VMT_IMAINSYSTEM = 26,
    VMT_INT27 = 27,
    VMT_ARRAY_INT27 = 30,
    VMT_REF_INT27 = 31,
    VMT_REF_ARRAY_INT27 = 32,
    VMT_BOOL = 47,
    VMT_ARRAY_BOOL = 50,
    VMT_REF_BOOL = 51,
    VMT_REF_ARRAY_BOOL = 52,
    VMT_LONG_INT = 55,
    VMT_ARRAY_LONG_INT = 58,
    VMT_REF_LONG_INT = 59,
    VMT_REF_ARRAY_LONG_INT = 60,
};

// The element type of an array or array-reference type code, else -1.
inline int32_t VMArrayElementType(int32_t t) {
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
