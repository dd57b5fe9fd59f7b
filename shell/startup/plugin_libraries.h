#pragma once
// The "LoadDLL" plug-in libraries of a run, and the registry that finds them by name.
#include <string>
#include <vector>

#include "include/component.h"
#include "platform/dynlib.h"

namespace startup {

class PluginLibraries {
public:
    ~PluginLibraries() { Free(); }

    // Loads every entry (plug-in folder, then plug-in library folder, then the bare name),
    // handing each the supplier. False at the first entry found nowhere.
    bool Load(const std::string& libraryFolder, IComponentSupplier* supplier, const std::vector<std::string>& list,
              const std::string& pluginFolder);
    // Last first.
    void Free();

    size_t Count() const { return handles_.size(); }
    platform::LibraryHandle Handle(size_t i) const { return i < handles_.size() ? handles_[i] : nullptr; }

private:
    std::vector<platform::LibraryHandle> handles_;
    std::vector<std::string> names_;
};

// The file name without folder and extension (Shift-JIS aware).
std::string PluginBaseName(const std::string& entry);
// A loaded plug-in library by base name, ASCII case ignored, with or without extension.
platform::LibraryHandle FindLoadedPlugin(const std::string& name);
// An export of a loaded plug-in library found by base name (as FindLoadedPlugin
// finds it), or null; nothing is loaded here.
void* GetPluginLibraryExport(const char* library, const char* exportName);

}  // namespace startup
