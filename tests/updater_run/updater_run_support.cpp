/*
 * Builds an installation at version 1.00 with a package for 1.01, runs the updater on it and reads
 * back what it showed. The constructor sets up a state in which an update can succeed, and tests
 * then change parts of it. Answers go to the program through one text file and its boxes come back
 * through another, both named in its environment. Shown is meant to be read after the process has
 * ended.
 */
#include "tests/updater_run/updater_run_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/textcodec.h"
#include "tests/support/spawn.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

UpdaterRun::UpdaterRun() {
    fs::create_directories(PackageFolder());
    fs::copy_file(BinDir() + "/updater", Program(), fs::copy_options::overwrite_existing);
    tmp.Put("install\\Version.txt", "1.00");
    tmp.Put("install\\InstallInfo\\InstallFiles.ini", "#InstallFileList {\r\n\"data\\b.dat\", 3, 0x00000001\r\n}\r\n");
    tmp.Put("install\\data\\b.dat", "old");
    SetMachineConfig(std::string("[") + kKey + "]\nInstallPath=text:" + Install() + "\n");
    package.accepted = {"0.99", "1.00"};
    package.newVersion = "1.01";
    package.confirmation = "Orvane 1.01 (100%) へ更新しますか？ %s %d";
    package.keys = {kKey};
    // Tests run side by side: each run has a game lock of its own.
    static int runs = 0;
    package.mutex = "UpdaterTestGame-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
}

// Replaces the whole file, so the key set by the constructor is lost unless the new text repeats
// it. The temporary stream closes at the end of the statement, before a program can be started.
void UpdaterRun::SetMachineConfig(const std::string& text) {
    std::ofstream(tmp.Root() + "/machine.ini", std::ios::binary | std::ios::trunc) << text;
}

void UpdaterRun::WritePackage(const fixtures::IfoPackage& p, const std::vector<std::pair<std::string, std::string>>& files) {
    ASSERT_TRUE(fixtures::WriteUpdatePackage(PackageFolder(), p, files));
}

int UpdaterRun::StartAndGetPid(const std::vector<std::string>& answers) {
    {
        // The inner block closes the script before the program starts. {"yes", "no"} becomes the
        // lines "answer yes" and "answer no".
        std::ofstream script(tmp.Root() + "/answers.txt", std::ios::trunc);
        for (const auto& a : answers) script << "answer " << a << "\n";
    }
    // Without this, a run that shows nothing would appear to have shown the previous run's boxes.
    fs::remove(tmp.Root() + "/shown.txt");
    return int(testspawn::Start({Program()}, {{"MOORVALE_PLATFORM", "headless"},
                                               {"MOORVALE_HEADLESS_SCRIPT", tmp.Root() + "/answers.txt"},
                                               {"MOORVALE_HEADLESS_RECORD", tmp.Root() + "/shown.txt"}}));
}

// Returns -2 if the process could not be started or waited for and -1 if a signal ended it. Exit
// codes are 0 to 255, so neither can be mistaken for one.
int UpdaterRun::Run(const std::vector<std::string>& answers) {
    const pid_t pid = StartAndGetPid(answers);
    if (pid <= 0) return -2;
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) return -2;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A record is a kind line, then body lines up to "--". A missing file gives an empty result.
std::vector<ShownBox> UpdaterRun::Shown() const {
    std::ifstream f(tmp.Root() + "/shown.txt", std::ios::binary);
    std::vector<ShownBox> out;
    std::string line;
    while (std::getline(f, line)) {
        ShownBox b;
        b.kind = line;
        std::vector<std::string> text;
        while (std::getline(f, line) && line != "--") {
            // Progress and caption lines are recognised only ahead of the text, so a message line
            // that begins with the same word further down is kept.
            if (line.rfind("progress", 0) == 0 && b.progress.empty() && text.empty()) b.progress = line;
            else if (line.rfind("caption ", 0) == 0 && text.empty()) continue;
            else text.push_back(line);
        }
        // Only the line feeds were removed by getline, so a carriage return inside a message
        // survives and the text comes back with its own line breaks.
        for (size_t i = 0; i < text.size(); ++i) b.text += (i ? "\n" : "") + text[i];
        b.text = platform::Utf8ToCp932(b.text);
        out.push_back(std::move(b));
    }
    return out;
}

// A dialog is reduced to "(dialog)", so a successful run reads: confirmation, last question,
// "(dialog)", success notice.
std::vector<std::string> UpdaterRun::ShownTexts() const {
    std::vector<std::string> out;
    for (const auto& b : Shown()) out.push_back(b.kind.rfind("dialog", 0) == 0 ? "(dialog)" : b.text);
    return out;
}
