// The script library "PassRegister": numbered registers, each a set of
// numbers and a set of texts in a file of its own in the save folder,
// rewritten at every change that alters a set.
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/fileutil.h"
#include "base/pathutil.h"
#include "base/usernotice.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/istring.h"
#include "include/service_libraries.h"
#include "include/shell_services.h"
#include "libraries/passregister/psr_file.h"

namespace passregister {
namespace {

struct PassRegisterRecord {
    std::string fileName;
    bool loaded = false;
    PassSets sets;
};

using Registry = std::map<int32_t, std::unique_ptr<PassRegisterRecord>>;

std::unique_ptr<Registry>& Reg() {
    static std::unique_ptr<Registry> r;
    return r;
}

const char* Text(IString* s) {
    const char* t = s ? s->Get() : nullptr;
    return t ? t : "";
}

PassRegisterRecord* Find(int32_t number) {
    Registry* r = Reg().get();
    if (!r) return nullptr;
    try {
        auto& slot = (*r)[number];
        if (!slot) slot = std::make_unique<PassRegisterRecord>();
        return slot.get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Empty (no path) also for a name that would leave the save folder, which
// the machine's own save files refuse alike.
std::string PathOf(const PassRegisterRecord& rec) {
    if (!base::StaysInsideFolder(rec.fileName)) return {};
    auto* sys = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!sys) return {};
    auto* path = static_cast<IOrvanePath*>(sys->GetInterface(IID_OrvanePath));
    auto* ini = static_cast<IOrvaneIni2*>(sys->GetInterface(IID_OrvaneIni2));
    if (!path || !ini) return {};
    const char* root = path->GetSaveFolder();
    const char* folder = ini->GetSaveFolder();
    return std::string(root ? root : "") + (folder ? folder : "") + "\\" + rec.fileName;
}

bool Load(PassRegisterRecord* rec) {
    const std::string path = PathOf(*rec);
    if (path.empty()) return false;
    if (!base::IsFileExist(path)) return true;
    std::vector<uint8_t> file;
    if (!base::ReadFileToVector(path, &file)) return false;
    return file.empty() || ParsePsrFile(file, &rec->sets);
}

bool Write(const PassRegisterRecord& rec) {
    if (!rec.loaded) return true;
    const std::string path = PathOf(rec);
    std::vector<uint8_t> file;
    return !path.empty() && BuildPsrFile(rec.sets, &file) && base::WriteVectorToFile(file, path);
}

// The register ready for functions 2 to 8, or null.
PassRegisterRecord* Prepare(int32_t number) {
    PassRegisterRecord* rec = Find(number);
    if (!rec) return nullptr;
    if (rec->fileName.empty()) {
        base::ShowErrorText("ファイル名が登録されていない状態で機能が呼び出されました");
        return nullptr;
    }
    if (!rec->loaded) {
        if (!Load(rec)) return nullptr;  // tried again at the next call
        rec->loaded = true;
    }
    return rec;
}

bool SetFileName(int number, IString* name) {
    PassRegisterRecord* rec = Find(number);
    if (!rec) return false;
    rec->fileName = Text(name);
    return true;
}

bool RegistNumber(int number, int value) {
    PassRegisterRecord* rec = Prepare(number);
    if (!rec) return false;
    return !rec->sets.numbers.insert(value).second || Write(*rec);
}

bool RegistText(int number, IString* text) {
    PassRegisterRecord* rec = Prepare(number);
    if (!rec) return false;
    return !rec->sets.texts.insert(Text(text)).second || Write(*rec);
}

bool UnregistNumber(int number, int value) {
    PassRegisterRecord* rec = Prepare(number);
    if (!rec) return false;
    return rec->sets.numbers.erase(value) == 0 || Write(*rec);
}

bool UnregistText(int number, IString* text) {
    PassRegisterRecord* rec = Prepare(number);
    if (!rec) return false;
    return rec->sets.texts.erase(Text(text)) == 0 || Write(*rec);
}

bool UnregistAll(int number) {
    PassRegisterRecord* rec = Prepare(number);
    if (!rec) return false;
    if (rec->sets.numbers.empty() && rec->sets.texts.empty()) return true;
    rec->sets.numbers.clear();
    rec->sets.texts.clear();
    return Write(*rec);
}

bool ExistNumber(int number, int value) {
    PassRegisterRecord* rec = Prepare(number);
    return rec && rec->sets.numbers.count(value) > 0;
}

bool ExistText(int number, IString* text) {
    PassRegisterRecord* rec = Prepare(number);
    return rec && rec->sets.texts.count(Text(text)) > 0;
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(SetFileName),    MOORVALE_NATIVE(RegistNumber), MOORVALE_NATIVE(RegistText),
    MOORVALE_NATIVE(UnregistNumber), MOORVALE_NATIVE(UnregistText), MOORVALE_NATIVE(UnregistAll),
    MOORVALE_NATIVE(ExistNumber),    MOORVALE_NATIVE(ExistText),
};

void DestroyComponent() { Reg().reset(); }

bool CreateComponent(void*) {
    DestroyComponent();
    Reg() = std::make_unique<Registry>();
    return true;
}

}  // namespace
}  // namespace passregister

const ComponentDescriptor kPassRegisterComponent{
    .name = "PassRegister",
    .create = passregister::CreateComponent,
    .release = passregister::DestroyComponent,
};

const NativeLibrary kPassRegisterLibrary{"PassRegister", passregister::kFunctions, std::size(passregister::kFunctions)};
