#pragma once
// The updater's one pass: read the package beside the program, ask, make sure
// the game is not running, find the installation, check its version, ask
// again, run the update. 0 when the update succeeded, -1 otherwise.
namespace updater {

int RunUpdater();

}  // namespace updater
