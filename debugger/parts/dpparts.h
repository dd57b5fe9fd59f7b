#pragma once
// The parts debugger plug-in: a window of its own ("ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ") with the
// parts table on the left and the state and tree panes on the right, and a
// status bar with the number of parts of each sprite kind. One 16 ms timer
// drives it all: a fresh snapshot of the part numbers every eleventh tick,
// the grids' border drags, the panes, the status text, and the selected part
// handed to the sprite viewer's list, which marks that part's sprites. The
// window's place lives in the settings store under "Software\VelqSoft\DPParts".
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/parts/list_window.h"
#include "debugger/parts/pane_kit.h"
#include "debugger/parts/right_window.h"
#include "debugger/parts/snapshot.h"
#include "debugger/spritekit/tool_plugin.h"
#include "include/shell_services.h"

namespace dpparts {

inline constexpr int kMenuId = 131, kIconId = 132;
inline constexpr uint32_t kCommandListItems = 40095;
inline constexpr uint32_t kTimerId = 1;
inline constexpr char kSettingsKey[] = "Software\\VelqSoft\\DPParts";

// The status bar's text for the counts of kinds 1 to 9 and their sum.
std::string StatusText(const int32_t counts[9]);

class CMainWindow final : public CWindow {
public:
    CMainWindow(void* instance, const std::string& title);
    ~CMainWindow() override;
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;

    // One timer tick.
    void Tick();

    int32_t timerInterval = 16, snapshotPeriod = 10;
    int32_t gridColumns = 2, gridRows = 1, borderThickness = 8;
    int32_t minWidth = 50, minHeight = 20;
    ColorRef borderColour = pw::Rgb(210, 210, 210);
    int32_t tick = 0;
    WheelTarget wheelTarget = nullptr;
    std::unique_ptr<CSplitWindow> grid;
    std::unique_ptr<CListWindow> list;
    std::unique_ptr<CRightWindow> right;
    HWND statusBar = nullptr;
    sk::ToolTimer timer;
    PartsSnapshot snapshot;

private:
    void Create(HWND w);
};

inline constexpr sk::ToolSpec kTool{kSettingsKey, kMenuId, "ﾊﾟｰﾂ(&P)", "ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ"};

class DPParts final : public sk::ToolPlugin<DPParts, CMainWindow> {
public:
    explicit DPParts(void* instance) : ToolPlugin(instance, kTool) {}
    static void AddResources();
};

// The current plug-in object, null before the factory and after release.
DPParts* Current();
bool CreatePlugin(void* instance);
void DestroyPlugin();

}  // namespace dpparts
