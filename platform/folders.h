#pragma once
// The folders the program starts from, in the program's path form (CP932,
// '\' separators, no trailing '\'). Each can be redirected by an environment
// variable, read at every call:
//   MOORVALE_DOCUMENTS_DIR  "My Documents"    (else the XDG documents folder, else $HOME)
//   MOORVALE_DATA_DIR       application data  (else $XDG_DATA_HOME, else ~/.local/share)
//   MOORVALE_CONFIG_DIR     the settings store's folder (else $XDG_CONFIG_HOME/moorvale)
//   MOORVALE_MACHINE_CONFIG the machine-wide settings file (else /etc/moorvale/machine.ini)
#include <string>
#include <string_view>

namespace platform {

std::string DocumentsFolder();
std::string AppDataFolder();
std::string ConfigFolder();
std::string MachineConfigFile();

std::string CurrentFolder();
bool SetCurrentFolder(std::string_view path);

}  // namespace platform
