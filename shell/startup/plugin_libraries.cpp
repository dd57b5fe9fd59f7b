/*
 * Loads the listed plug-in libraries, offers each one the component supplier, and lets other code
 * look up their exports by name. Each PluginLibraries object keeps the handles it loaded, while a
 * registry shared by the whole process maps base names to handles. Load and Free keep the two in
 * step.
 */
#include "shell/startup/plugin_libraries.h"

#include <algorithm>

#include "base/usernotice.h"
#include "include/sjis.h"

namespace startup {

namespace {

struct Loaded {
    std::string base;
    platform::LibraryHandle handle;
};

std::vector<Loaded>& Registry() {
    static std::vector<Loaded> loaded;
    return loaded;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

platform::LibraryHandle TryLoad(const std::string& path) { return platform::LoadLibraryPath(path); }

}  // namespace

// A separator resets both positions, so only dots in the last part count: "a.b\Foo.v2.dll" gives
// "Foo.v2", and "a.b\Foo" gives "Foo".
std::string PluginBaseName(const std::string& entry) {
    size_t start = 0, dot = std::string::npos;
    for (size_t i = 0; i < entry.size(); ++i) {
        if (IsSjisLead(entry[i]) && i + 1 < entry.size()) {
            ++i;
            continue;
        }
        if (entry[i] == '\\' || entry[i] == '/') {
            start = i + 1;
            dot = std::string::npos;
        } else if (entry[i] == '.') {
            dot = i;
        }
    }
    return entry.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

platform::LibraryHandle FindLoadedPlugin(const std::string& name) {
    std::string base = PluginBaseName(name);
    // Searched from the oldest entry, so the first library loaded under a name wins.
    for (const auto& l : Registry())
        if (EqualNoCase(l.base, base)) return l.handle;
    return nullptr;
}

void* GetPluginLibraryExport(const char* library, const char* exportName) {
    if (!library || !exportName) return nullptr;
    void* module = FindLoadedPlugin(library);
    return module ? platform::FindLibrarySymbol(module, exportName) : nullptr;
}

bool PluginLibraries::Load(const std::string& libraryFolder, IComponentSupplier* supplier,
                           const std::vector<std::string>& list, const std::string& pluginFolder) {
    // A duplicate only brings up a message; both entries are still loaded below.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (PluginBaseName(list[i]) == PluginBaseName(list[j]))
                base::ShowErrorMessage("DLL【 %s 】は重複してロードされています", list[i].c_str());

    Free();
    handles_.assign(list.size(), nullptr);
    names_.assign(list.size(), std::string());
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& entry = list[i];
        platform::LibraryHandle h = nullptr;
        // The plug-in folder comes first so that it can override the library folder; the bare
        // entry leaves the search to the platform's loader.
        if (!pluginFolder.empty()) h = TryLoad(pluginFolder + "\\" + entry);
        if (!h) h = TryLoad(libraryFolder + "\\" + entry);
        if (!h) h = TryLoad(entry);
        // Libraries loaded so far stay recorded until Free, and the slots not reached stay null,
        // which is why Free skips nulls.
        if (!h) return base::ShowErrorMessage("DLL【 %s 】の読み込みに失敗しました", entry.c_str());
        handles_[i] = h;
        names_[i] = PluginBaseName(entry);
        Registry().push_back({names_[i], h});
        if (auto set = reinterpret_cast<SetComponentSupplierFn>(platform::FindLibrarySymbol(h, "SetComponentSupplier")))
            set(supplier);
    }
    return true;
}

void PluginLibraries::Free() {
    for (size_t i = handles_.size(); i-- > 0;) {
        if (!handles_[i]) continue;
        auto& reg = Registry();
        // Forget the newest registry entry for this handle (a library loaded twice counts twice).
        for (size_t k = reg.size(); k-- > 0;) {
            if (reg[k].handle == handles_[i]) {
                reg.erase(reg.begin() + long(k));
                break;
            }
        }
        // Freed only after its registry entry is gone, one entry per load, in reverse order of
        // loading.
        platform::FreeLibraryHandle(handles_[i]);
    }
    handles_.clear();
    names_.clear();
}

}  // namespace startup
