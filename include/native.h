#pragma once
// Script-callable native functions: each library function is an ordinary typed C++
// function reached through a thunk of one uniform shape, with the signature that
// binding checks against the script image's declared type codes.
#include <cstddef>
#include <cstdint>
#include <cstring>

class IString;
class IVMArray2;
class IVMStruct3;
class IMainSystem;

union NativeArg {
    int32_t i;
    float f;
    IString* string;
    IVMArray2* array;
    IVMStruct3* structure;
    int32_t* slot;  // address of a referenced scalar
    IMainSystem* system;
};

union NativeRet {
    int32_t i;
    float f;
    IString* string;
};

using NativeThunk = void (*)(const NativeArg* args, NativeRet* ret);

struct NativeFunction {
    const char* name;
    NativeThunk thunk;
    int32_t returnType;         // script value type code
    int32_t paramCount;
    const int32_t* paramTypes;  // paramCount type codes
};

// Exact, case-sensitive, first match; null when absent.
inline const NativeFunction* FindNativeFunction(const NativeFunction* table, size_t count, const char* name) {
    if (!name) return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, name) == 0) return &table[i];
    return nullptr;
}

// A library's lookup routine. Plug-in libraries export one under this name.
extern "C" typedef const NativeFunction* (*LookupNativeFunctionFn)(const char* name);
inline constexpr char kLookupNativeFunctionExport[] = "LookupNativeFunction";
