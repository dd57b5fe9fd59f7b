/*
 * Passes script calls on to the current CG manager, converting script strings to C strings and
 * back. Each function fetches the manager anew, so it follows the component being created or
 * destroyed between calls. The table at the end binds the functions to their script names and is
 * exported as one library.
 */
#include "resources/cgmanager/cg_library.h"

#include <iterator>

#include "include/cgmanager.h"
#include "include/istring.h"

namespace cgmanager_library {
namespace {
// A null string object and a null text both become empty text, so the manager is not handed a null
// pointer from here.
const char* TextOf(IString* s) {
    const char* t = s ? s->Get() : nullptr;
    return t ? t : "";
}
}  // namespace

bool Init(IMainSystem* system, int32_t megabytes) {
    ICGManager* m = cgmanager::GetManager();
    // Megabytes become bytes in 64 bits: 2048 MB and more stay positive.
    return m && m->Init(system, int64_t(megabytes) * (int64_t(1) << 20));
}

bool LoadArchive(IString* name) {
    ICGManager* m = cgmanager::GetManager();
    return m && m->LoadArchive(TextOf(name));
}

int32_t GetCountOfDataFromArchive() {
    ICGManager* m = cgmanager::GetManager();
    return m ? m->GetCountOfDataFromArchive() : 0;
}

void GetTitleByIndexFromArchive(int32_t index, native::StringRef title) {
    ICGManager* m = cgmanager::GetManager();
    // The temporary string lives until the end of the full expression, so its pointer is valid
    // during Set. Without a manager the caller's title is left as it was; an index out of range
    // sets it to empty text.
    if (m && title) title->Set(m->GetTitleByIndexFromArchive(index).c_str());
}

int32_t SearchTitleFromArchive(IString* text) {
    ICGManager* m = cgmanager::GetManager();
    return m ? m->SearchTitleFromArchive(TextOf(text)) : 0;
}

int32_t PrefixSearchTitleFromArchive(IString* text) {
    ICGManager* m = cgmanager::GetManager();
    return m ? m->PrefixSearchTitleFromArchive(TextOf(text)) : 0;
}

int32_t SuffixSearchTitleFromArchive(IString* text) {
    ICGManager* m = cgmanager::GetManager();
    return m ? m->SuffixSearchTitleFromArchive(TextOf(text)) : 0;
}

int32_t GetCountOfSearchDataFromArchive() {
    ICGManager* m = cgmanager::GetManager();
    return m ? m->GetCountOfSearchDataFromArchive() : 0;
}

void GetSearchTitleByIndexFromArchive(int32_t index, native::StringRef title) {
    ICGManager* m = cgmanager::GetManager();
    if (m && title) title->Set(m->GetSearchTitleByIndexFromArchive(index).c_str());
}

namespace {

// In the library's order, each under its exact (case-sensitive) script name.
const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(Init),
    MOORVALE_NATIVE(LoadArchive),
    MOORVALE_NATIVE(GetCountOfDataFromArchive),
    MOORVALE_NATIVE(GetTitleByIndexFromArchive),
    MOORVALE_NATIVE(SearchTitleFromArchive),
    MOORVALE_NATIVE(PrefixSearchTitleFromArchive),
    MOORVALE_NATIVE(SuffixSearchTitleFromArchive),
    MOORVALE_NATIVE(GetCountOfSearchDataFromArchive),
    MOORVALE_NATIVE(GetSearchTitleByIndexFromArchive),
};

}  // namespace
}  // namespace cgmanager_library

// The count is taken from the array, so a new table row needs no other change here.
const NativeLibrary kCGManagerLibrary{"CGManager", cgmanager_library::kFunctions,
                                      std::size(cgmanager_library::kFunctions)};
