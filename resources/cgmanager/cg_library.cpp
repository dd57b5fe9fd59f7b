#include "resources/cgmanager/cg_library.h"

#include "include/cgmanager.h"
#include "include/istring.h"

namespace cgmanager_library {
namespace {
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

void GetTitleByIndexFromArchive(int32_t index, IString* title) {
    ICGManager* m = cgmanager::GetManager();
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

void GetSearchTitleByIndexFromArchive(int32_t index, IString* title) {
    ICGManager* m = cgmanager::GetManager();
    if (m && title) title->Set(m->GetSearchTitleByIndexFromArchive(index).c_str());
}

namespace {

// Script value type codes of the signatures.
constexpr int32_t kVoid = 0, kInt = 10, kString = 12, kRefString = 20, kMainSystem = 26, kBool = 47;

void InitThunk(const NativeArg* a, NativeRet* r) { r->i = Init(a[0].system, a[1].i) ? 1 : 0; }
void LoadArchiveThunk(const NativeArg* a, NativeRet* r) { r->i = LoadArchive(a[0].string) ? 1 : 0; }
void GetCountOfDataThunk(const NativeArg*, NativeRet* r) { r->i = GetCountOfDataFromArchive(); }
void GetTitleThunk(const NativeArg* a, NativeRet*) { GetTitleByIndexFromArchive(a[0].i, a[1].string); }
void SearchThunk(const NativeArg* a, NativeRet* r) { r->i = SearchTitleFromArchive(a[0].string); }
void PrefixSearchThunk(const NativeArg* a, NativeRet* r) { r->i = PrefixSearchTitleFromArchive(a[0].string); }
void SuffixSearchThunk(const NativeArg* a, NativeRet* r) { r->i = SuffixSearchTitleFromArchive(a[0].string); }
void GetCountOfSearchThunk(const NativeArg*, NativeRet* r) { r->i = GetCountOfSearchDataFromArchive(); }
void GetSearchTitleThunk(const NativeArg* a, NativeRet*) { GetSearchTitleByIndexFromArchive(a[0].i, a[1].string); }

const int32_t kInitParams[] = {kMainSystem, kInt};
const int32_t kStringParam[] = {kString};
const int32_t kIndexAndRefString[] = {kInt, kRefString};

const NativeFunction kFunctions[] = {
    {"Init", InitThunk, kBool, 2, kInitParams},
    {"LoadArchive", LoadArchiveThunk, kBool, 1, kStringParam},
    {"GetCountOfDataFromArchive", GetCountOfDataThunk, kInt, 0, nullptr},
    {"GetTitleByIndexFromArchive", GetTitleThunk, kVoid, 2, kIndexAndRefString},
    {"SearchTitleFromArchive", SearchThunk, kInt, 1, kStringParam},
    {"PrefixSearchTitleFromArchive", PrefixSearchThunk, kInt, 1, kStringParam},
    {"SuffixSearchTitleFromArchive", SuffixSearchThunk, kInt, 1, kStringParam},
    {"GetCountOfSearchDataFromArchive", GetCountOfSearchThunk, kInt, 0, nullptr},
    {"GetSearchTitleByIndexFromArchive", GetSearchTitleThunk, kVoid, 2, kIndexAndRefString},
};

}  // namespace

const NativeFunction* Functions(size_t* count) {
    *count = sizeof kFunctions / sizeof kFunctions[0];
    return kFunctions;
}

const NativeFunction* LookupNativeFunction(const char* name) {
    return FindNativeFunction(kFunctions, sizeof kFunctions / sizeof kFunctions[0], name);
}

}  // namespace cgmanager_library
