#pragma once
// The script library "CGManager": each function works on the one CG manager
// and answers false, 0 or nothing while there is none.
#include <cstddef>
#include <cstdint>

#include "include/native.h"

class IMainSystem;
class IString;

namespace cgmanager_library {

bool Init(IMainSystem* system, int32_t megabytes);  // budget = megabytes << 20, in 64 bits
bool LoadArchive(IString* name);
int32_t GetCountOfDataFromArchive();
void GetTitleByIndexFromArchive(int32_t index, IString* title);
int32_t SearchTitleFromArchive(IString* text);
int32_t PrefixSearchTitleFromArchive(IString* text);
int32_t SuffixSearchTitleFromArchive(IString* text);
int32_t GetCountOfSearchDataFromArchive();
void GetSearchTitleByIndexFromArchive(int32_t index, IString* title);

inline constexpr char kLibraryName[] = "CGManager";

// The library's name table, in the library's order: each function under its
// exact (case-sensitive) script name, with its thunk and type codes.
const NativeFunction* Functions(size_t* count);
// The registry's lookup routine for this library: exact name, else null.
const NativeFunction* LookupNativeFunction(const char* name);

}  // namespace cgmanager_library
