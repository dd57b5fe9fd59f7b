// The script library "CommonSystemData": typed values common to the whole
// game, loaded when the script asks and written when the store goes away
// (every restart and the shutdown).
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/fileutil.h"
#include "include/istring.h"
#include "include/service_libraries.h"
#include "libraries/commonsystemdata/csd_file.h"
#include "libraries/fileimage/packed_file.h"

namespace commonsystemdata {
namespace {

// Saving is tied to lifetime: the destructor is the only caller of Write. The expected order is
// path, then Load, then changes; a store given a path but never loaded still writes, and then the
// file holds only the values set in this run.
class CCommonSystemData {
public:
    virtual ~CCommonSystemData() { Write(); }

    // While this is empty, neither Load nor Write touches the disk.
    std::string path;
    PropertyMap properties;
    std::string failedPath;  // the file there did not load: it is kept before it is replaced

    bool Load() {
        // No path or no file yet counts as success, so a first run starts with no properties. An
        // existing file of zero bytes is accepted as well, without being parsed.
        if (path.empty() || !base::IsFileExist(path)) return true;
        std::vector<uint8_t> file;
        bool ok = base::ReadFileToVector(path, &file);
        if (ok && !file.empty()) ok = ParseCsdFile(file, &properties) != CsdLoad::Failed;
        if (ok) {
            // Only a good load of the same path lifts the mark; success with another file says
            // nothing about the one that failed.
            if (failedPath == path) failedPath.clear();
        } else {
            failedPath = path;
        }
        return ok;
    }

private:
    void Write() {
        if (path.empty()) return;
        std::vector<uint8_t> file;
        // Building comes before the backup and the write, so if it fails the file on disk is not
        // touched.
        if (!BuildCsdFile(properties, &file)) return;
        // If the backup cannot be made, the unreadable file stays and this run's values are not
        // saved. The paths are compared so that a failure at one path does not demand a backup
        // after the script has switched to another.
        if (failedPath == path && !fileimage::KeepBackup(path)) return;
        base::WriteVectorToFile(file, path);
    }
};

std::unique_ptr<CCommonSystemData>& Store() {
    static std::unique_ptr<CCommonSystemData> s;
    return s;
}

// A null name becomes an empty one, so it addresses the property whose name is empty instead of
// failing.
const char* Text(IString* s) {
    const char* t = s ? s->Get() : nullptr;
    return t ? t : "";
}

// The property to set: false when the name holds another type.
CProperty* ForSet(IString* name, int32_t type) {
    CCommonSystemData* s = Store().get();
    if (!s) return nullptr;
    auto it = s->properties.find(Text(name));
    if (it != s->properties.end()) return it->second.type == type ? &it->second : nullptr;
    CProperty& p = s->properties[Text(name)];
    // The first set fixes the type. After SetDataInt on a new name, SetDataFloat on that name
    // returns false and the int stays.
    p.type = type;
    return &p;
}

// Uses find, not operator[], so asking for an unknown name adds nothing to the map or to the saved
// file. A name of another type looks the same as a missing one.
const CProperty* ForGet(IString* name, int32_t type) {
    CCommonSystemData* s = Store().get();
    if (!s) return nullptr;
    auto it = s->properties.find(Text(name));
    return it != s->properties.end() && it->second.type == type ? &it->second : nullptr;
}

// Only stores the path; loading is a separate call, and the path held when the store goes away is
// the one written.
void SetFullPathSaveFileName(IString* path) {
    if (Store()) Store()->path = Text(path);
}

bool LoadAtStartup() { return Store() && Store()->Load(); }

bool SetDataInt(IString* name, int value) {
    CProperty* p = ForSet(name, CProperty::kInt);
    // The comma operator makes the result true whatever was assigned, so storing 0, or false in
    // SetDataBool, still reports success.
    return p && (p->intValue = value, true);
}

bool SetDataFloat(IString* name, float value) {
    CProperty* p = ForSet(name, CProperty::kFloat);
    return p && (p->floatValue = value, true);
}

bool SetDataString(IString* name, IString* value) {
    CProperty* p = ForSet(name, CProperty::kString);
    return p && (p->stringValue = Text(value), true);
}

bool SetDataBool(IString* name, bool value) {
    CProperty* p = ForSet(name, CProperty::kBool);
    return p && (p->boolValue = value, true);
}

bool GetDataInt(IString* name, int* value) {
    const CProperty* p = ForGet(name, CProperty::kInt);
    if (!p) return false;
    // A null target is allowed, which turns the call into a test for the name and type. On false
    // the target keeps its value.
    if (value) *value = p->intValue;
    return true;
}

bool GetDataFloat(IString* name, float* value) {
    const CProperty* p = ForGet(name, CProperty::kFloat);
    if (!p) return false;
    if (value) *value = p->floatValue;
    return true;
}

bool GetDataString(IString* name, native::StringRef value) {
    const CProperty* p = ForGet(name, CProperty::kString);
    if (!p) return false;
    if (value.value) value.value->Set(p->stringValue.c_str());
    return true;
}

bool GetDataBool(IString* name, native::BoolRef value) {
    const CProperty* p = ForGet(name, CProperty::kBool);
    if (!p) return false;
    if (value.value) *value.value = p->boolValue ? 1 : 0;
    return true;
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(SetFullPathSaveFileName),
    MOORVALE_NATIVE(LoadAtStartup),
    MOORVALE_NATIVE(SetDataInt),
    MOORVALE_NATIVE(SetDataFloat),
    MOORVALE_NATIVE(SetDataString),
    MOORVALE_NATIVE(SetDataBool),
    MOORVALE_NATIVE(GetDataInt),
    MOORVALE_NATIVE(GetDataFloat),
    MOORVALE_NATIVE(GetDataString),
    MOORVALE_NATIVE(GetDataBool),
};

// Deleting the store runs its destructor and so writes the file; a second call finds nothing to
// write.
void DestroyComponent() { Store().reset(); }

bool CreateComponent(void*) {
    // Finishes the old store's write before the new, empty one exists; the new one needs its path
    // set again.
    DestroyComponent();
    Store() = std::make_unique<CCommonSystemData>();
    return true;
}

}  // namespace
}  // namespace commonsystemdata

const ComponentDescriptor kCommonSystemDataComponent{
    .name = "CommonSystemData",
    .create = commonsystemdata::CreateComponent,
    .release = commonsystemdata::DestroyComponent,
};

const NativeLibrary kCommonSystemDataLibrary{"CommonSystemData", commonsystemdata::kFunctions,
                                             std::size(commonsystemdata::kFunctions)};
