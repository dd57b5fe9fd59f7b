// The script library "InstallInfo".
#include <iterator>

#include "include/istring.h"
#include "include/service_libraries.h"
#include "libraries/install_info/install_info.h"
#include "platform/settingsstore.h"

// The other game's title (three two-byte characters); a build may name another.
#ifndef MOORVALE_INSTALLED_GAME_TITLE
#define MOORVALE_INSTALLED_GAME_TITLE "ハルヴ"
#endif

namespace installinfo {

std::string_view KnownTitle() { return MOORVALE_INSTALLED_GAME_TITLE; }

bool IsInstalled(std::string_view title, std::string_view known) {
    // The titles are compared byte for byte, so the script's text has to be in the encoding of the
    // build's title. An empty known title is refused first, as it would equal an empty title from
    // the script.
    if (known.empty() || title != known) return false;
    return platform::settings::HasKey(platform::settings::Scope::Machine, "SOFTWARE\\VelqSoftGames\\Halvegrin");
}

namespace {

// A null object or text becomes an empty title, which IsInstalled answers with false.
bool IsInstalledGame(IString* title) {
    const char* t = title ? title->Get() : nullptr;
    return IsInstalled(t ? t : "", KnownTitle());
}

const NativeFunction kFunctions[] = {MOORVALE_NATIVE(IsInstalledGame)};

}  // namespace
}  // namespace installinfo

const NativeLibrary kInstallInfoLibrary{"InstallInfo", installinfo::kFunctions, std::size(installinfo::kFunctions)};
