#pragma once
// Boxes drawn by the window kit in the program's own process: a modal loop on
// the one pump, so the game window keeps painting and SIGTERM/SIGHUP still
// end the program in order while a box is open.
#include <string>
#include <vector>

namespace platform {

struct KitBoxButton {
    int id = 0;
    std::string label;  // CP932
    bool isDefault = false;  // Return presses it first
    bool isEscape = false;   // Escape and the close box press it
};
// The pressed button's id; -1 when the box went without one (closed, or the
// program ended meanwhile); -2 when no kit box can be shown here (not the
// main thread, no window to be had).
// The kit's windows can be made from this thread (the main one) and a person
// can see them (not SDL's dummy or offscreen driver, where a box would wait
// for ever; there the box goes to stderr as before).
bool KitCanShow();
int ShowKitBox(void* ownerNative, const std::string& caption, const std::string& text,
               const std::vector<KitBoxButton>& buttons);

}  // namespace platform
