#pragma once
// A main system for component tests: the INI, path and debug-mode services
// with values a test sets, each one removable to test its absence.
#include <string>

#include "include/component.h"
#include "include/shell_services.h"
#include "tests/support/fake_ini.h"

class FakeMainSystem : public IMainSystem, public FakeIni, public IOrvanePath, public IDebugMode {
public:
    FakeMainSystem() {
        viewWidth = 800;
        viewHeight = 600;
        saveFolder.clear();
    }

    std::string gameFolder;  // program form, ending in '\'
    bool debugMode = false;
    bool hasIni = true, hasPath = true, hasDebugMode = true;

    void* GetInterface(const InterfaceID& id) override {
        if (hasIni && (id == IID_OrvaneIni2 || id == IID_OrvaneIni)) return static_cast<IOrvaneIni2*>(this);
        if (hasPath && id == IID_OrvanePath) return static_cast<IOrvanePath*>(this);
        if (hasDebugMode && id == IID_DebugMode) return static_cast<IDebugMode*>(this);
        return nullptr;
    }

    const char* GetSaveFolder() override { return saveFolder.c_str(); }  // both interfaces ask the same
    const char* GetGameFolder() override { return gameFolder.c_str(); }
    const char* GetModuleFolder() override { return gameFolder.c_str(); }
    bool IsDebugMode() override { return debugMode; }
};
