#pragma once
// The 70 shortcut instructions, plugged into the machine's dispatcher. The
// dispatcher itself runs the hottest local and global forms and falls back to
// these handlers whenever one of its checks fails.
namespace orvanevm {

void InstallShortcutInstructions();

}  // namespace orvanevm
