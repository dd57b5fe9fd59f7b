/*
 * Answers the start-up file's queries from public fields, so a test or a derived class changes a
 * value by assigning the field before the component asks.
 */
#pragma once
// The start-up file's values as the components read them, set by the test.
#include <string>

#include "include/shell_services.h"

class FakeIni : public IOrvaneIni2 {
public:
    int GetIniFileVersion() override { return 1; }
    int GetViewWidth() override { return viewWidth; }
    int GetViewHeight() override { return viewHeight; }
    // The pointer goes into the field's own string, so assigning the field later can invalidate
    // it.
    const char* GetGameName() override { return gameName.c_str(); }
    const char* GetRegName() override { return regName.c_str(); }
    const char* GetCodeName() override { return codeName.c_str(); }
    const char* GetMainVM() override { return ""; }
    const char* GetDLL() override { return ""; }
    // Null for every index, so no plug-in is ever listed.
    const char* GetLoadDll(int) override { return nullptr; }
    const char* GetSaveFolder() override { return saveFolder.c_str(); }

    int viewWidth = 640;
    int viewHeight = 480;
    std::string gameName = "test";
    std::string regName = "test";
    std::string codeName = "code.vdb";
    std::string saveFolder = "save";
};
