#pragma once
// The window kit's demo: two top-level windows with a menu, a toolbar with
// tool-tips, a self-drawn scrolling text pane, status bars, a tree view, a
// settings dialog (edit, check box, combo box, progress bar) and the three
// common dialogs. The headless test and the Xvfb run work the same demo.
#include <string>

#include "platform/controls/controls.h"

namespace kitdemo {

namespace pw = platform::win;

enum : uint32_t {
    kCmdSettings = 100, kCmdSave = 101, kCmdColor = 102, kCmdFolder = 103, kCmdExit = 104,
    kCmdWrap = 110, kCmdSmall = 120, kCmdMiddle = 121, kCmdLarge = 122,
    kCmdRun = 200, kCmdStop = 201, kCmdWatch = 202,
};
enum : int { kSettingsDialog = 300, kIdName = 301, kIdWrap = 302, kIdSize = 303, kIdProgress = 304 };
inline constexpr int kTextLines = 200;
inline constexpr const char* kMainTitle = "Kit デモ";
inline constexpr const char* kTreeTitle = "Kit ツリー";

struct Demo {
    pw::WindowHandle main = nullptr, second = nullptr;
    pw::WindowHandle toolbar = nullptr, text = nullptr, status = nullptr;
    pw::WindowHandle tree = nullptr, treeStatus = nullptr;
    // What the player chose.
    std::string name = "demo";
    bool wrap = false;
    int fontSize = 12;
    int progressAtOk = -1;
    std::string savedPath, folder;
    pw::ColorRef textBack = pw::Rgb(255, 255, 255);
    int caretLine = 0;
    int running = 0;  // run / stop presses: +1 / -1
};

Demo& TheDemo();
// Registers the classes (once), opens both windows and shows them.
bool OpenDemo();
void CloseDemo();
// The text pane's line n (CP932: half-width and full-width characters).
std::string TextLine(int n);

}  // namespace kitdemo
