#pragma once
// The script library "CGManager" (kCGManagerLibrary, include/cgmanager.h):
// each function works on the one CG manager and answers false, 0 or nothing
// while there is none.
#include <cstdint>

#include "include/native.h"

class IMainSystem;
class IString;

namespace cgmanager_library {

bool Init(IMainSystem* system, int32_t megabytes);  // budget = megabytes << 20, in 64 bits
bool LoadArchive(IString* name);
int32_t GetCountOfDataFromArchive();
void GetTitleByIndexFromArchive(int32_t index, native::StringRef title);
int32_t SearchTitleFromArchive(IString* text);
int32_t PrefixSearchTitleFromArchive(IString* text);
int32_t SuffixSearchTitleFromArchive(IString* text);
int32_t GetCountOfSearchDataFromArchive();
void GetSearchTitleByIndexFromArchive(int32_t index, native::StringRef title);

}  // namespace cgmanager_library
