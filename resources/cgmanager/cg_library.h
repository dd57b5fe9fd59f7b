#pragma once
// The script library "CGManager": each function works on the one CG manager
// and answers false, 0 or nothing while there is none.
#include <cstdint>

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

}  // namespace cgmanager_library

// The library's name table: X(name) once per function, in the library's order.
// The name is both the script's (exact, case-sensitive) and the C++ function's
// in cgmanager_library, so a binder can expand it into its descriptors:
//   #define ROW(f) {#f, MakeThunk<&cgmanager_library::f>()},
#define CGMANAGER_LIBRARY_FUNCTIONS(X) \
    X(Init)                            \
    X(LoadArchive)                     \
    X(GetCountOfDataFromArchive)       \
    X(GetTitleByIndexFromArchive)      \
    X(SearchTitleFromArchive)          \
    X(PrefixSearchTitleFromArchive)    \
    X(SuffixSearchTitleFromArchive)    \
    X(GetCountOfSearchDataFromArchive) \
    X(GetSearchTitleByIndexFromArchive)

namespace cgmanager_library {
inline constexpr char kLibraryName[] = "CGManager";
// The names of the table, in order.
#define CGMANAGER_LIBRARY_NAME_ROW(f) #f,
inline constexpr const char* kFunctionNames[] = {CGMANAGER_LIBRARY_FUNCTIONS(CGMANAGER_LIBRARY_NAME_ROW)};
#undef CGMANAGER_LIBRARY_NAME_ROW
}  // namespace cgmanager_library
