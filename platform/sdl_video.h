#pragma once
namespace platform {
// Starts SDL's video part once, for services that need it before (or
// without) a window: clipboard, message boxes.
bool EnsureSdlVideo();
}  // namespace platform
