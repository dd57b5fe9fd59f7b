#pragma once
// An installation, an update package with build/bin/updater copied beside it,
// the machine-wide settings that point at the installation, and the program
// run headless with its answers scripted and its boxes recorded.
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/update_writers.h"
#include "tests/support/temp_game.h"

struct ShownBox {
    std::string kind;  // "box ok result 6", "dialog 103 result 0"
    std::string text;  // CP932
    std::string progress;  // a dialog's "progress ..." line
};

class UpdaterRun {
public:
    UpdaterRun();
    std::string Install() const { return tmp.GameDir() + "/install"; }
    std::string PackageFolder() const { return tmp.GameDir() + "/package"; }
    std::string Program() const { return PackageFolder() + "/updater"; }
    static constexpr const char* kKey = "Software\\Velqsoft\\Orvane\\GameA";

    // machine.ini: each key with its InstallPath line (written as given).
    void SetMachineConfig(const std::string& text);
    void WritePackage(const fixtures::IfoPackage& p, const std::vector<std::pair<std::string, std::string>>& files);
    // Runs the program with these answer lines; the exit code (255 for -1).
    int Run(const std::vector<std::string>& answers);
    // Starts it without waiting.
    int StartAndGetPid(const std::vector<std::string>& answers);
    std::vector<ShownBox> Shown() const;
    std::vector<std::string> ShownTexts() const;

    TempGameFolder tmp;
    fixtures::IfoPackage package;
};
