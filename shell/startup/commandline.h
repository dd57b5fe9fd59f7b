#pragma once
// The program's command line: -X=value or /X=value options and bare words.
#include <string>
#include <vector>

namespace startup {

struct CommandLineEntry {
    std::string name;   // the option letter, empty for a bare or quoted word
    std::string value;
};

// Shift-JIS aware. False (and no entries) when the line is malformed anywhere.
bool ParseCommandLine(const std::string& text, std::vector<CommandLineEntry>* entries);

// argv words as the one command-line text the parser reads: a word holding a blank is
// quoted (after its '=' for an option), so the shell's own quoting survives; so is an
// absolute path, which would otherwise read as a '/' option.
std::string JoinArguments(int argc, const char* const* argv);

struct CommandLineEffects {
    std::string pluginFolder;       // D
    bool hasDevWindow = false;      // H
    unsigned long devWindow = 0;
};

// What applying the entries needs from the outside world; tests replace it.
struct CommandLineActions {
    virtual ~CommandLineActions() = default;
    virtual void ShowError(const std::string& text) = 0;
    virtual void WaitForProcess(int pid) = 0;
    virtual bool ChangeFolder(const std::string& folder) = 0;
};

// Applies the entries in order; a later entry of a kind overrides an earlier one.
void ReadCommandLine(const std::vector<CommandLineEntry>& entries, CommandLineEffects* effects,
                     CommandLineActions* actions);

}  // namespace startup
