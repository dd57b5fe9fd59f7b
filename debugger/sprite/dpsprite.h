#pragma once
// The sprite viewer plug-in: a window of its own ("ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝﾃﾞﾊﾞｯｶﾞ") that
// shows the sprite engine live. Its main window holds a two-column grid: on
// the left a column with the sample pane above the sprite list, on the right
// the zoom view, and a status bar with counts and memory estimates at the
// bottom. One 80 ms timer drives it all (snapshot, the grids' border drags,
// list, sample, view, status). Placement, pane sizes, colours and options
// live in the settings store under "Software\VelqSoft\DPSprite".
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "debugger/sprite/image_panes.h"
#include "debugger/sprite/sprite_list.h"
#include "debugger/spritekit/split_window.h"
#include "debugger/spritekit/tool_plugin.h"
#include "include/component_descriptor.h"
#include "include/shell_services.h"
#include "include/sprite_viewer.h"

namespace dpsprite {

inline constexpr int kMenuId = 40092, kIconId = 130;
inline constexpr int kCommandExit = 40003, kCommandSampleColour = 40083, kCommandHide = 40084,
                     kCommandViewColour = 40085;
inline constexpr uint32_t kTimerId = 1, kTimerInterval = 80;

// The smallest power of two not below n (n > 0); 0 for n <= 0.
uint32_t RoundUpToPowerOfTwo(int32_t n);

// The status bar's text for a snapshot (view mode and texture pages from the engine).
std::string StatusText(const SpriteRowList& rows);

class SubWindow final : public Window {
public:
    SubWindow(void* instance, SpriteRowList& rows, std::map<uint8_t, bool>& keyStates, HWND& activePane);
    ~SubWindow() override;
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;

    int32_t gridColumns = 1, gridRows = 2, borderThickness = 8, sampleHeight = 200, minWidth = 50, minHeight = 20;
    ColorRef borderColour = 0xD2D2D2;
    SpriteRowList& rows;
    std::map<uint8_t, bool>& keyStates;
    HWND& activePane;
    ColorRef sampleBackground = 0;
    std::unique_ptr<CSplitWindow> grid;
    std::unique_ptr<ListWindow> list;
    std::unique_ptr<SampleWindow> sample;
};

class MainWindow final : public Window {
public:
    MainWindow(void* instance, const std::string& title);
    ~MainWindow() override;
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;

    // One refresh tick (the timer's work).
    void Tick();

    int32_t timerInterval = int32_t(kTimerInterval);
    int32_t gridColumns = 2, gridRows = 1, borderThickness = 8;
    int32_t viewWidth = 292, viewHeight = 400;
    int32_t minWidth = 50, minHeight = 20;
    ColorRef borderColour = 0xD2D2D2;
    SpriteRowList rows;
    int32_t hideFlag = 0;
    HWND statusBar = nullptr;
    std::unique_ptr<CSplitWindow> grid;
    std::unique_ptr<ViewWindow> view;
    std::unique_ptr<SubWindow> sub;
    spritekit::ToolTimer timer;
    std::map<uint8_t, bool> keyStates;
    HWND activePane = nullptr;

private:
    void SaveSettings(HWND w);
    void Command(HWND w, uint32_t id);
};

inline constexpr spritekit::ToolSpec kTool{kSettingsKey, kMenuId, "ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝ(&S)", "ｽﾌﾟﾗｲﾄｴﾝｼﾞﾝﾃﾞﾊﾞｯｶﾞ"};

class DPSprite final : public spritekit::ToolPlugin<DPSprite, MainWindow> {
public:
    explicit DPSprite(void* instance) : ToolPlugin(instance, kTool) {}
    static void AddResources();
    // The colours and the hide flag kept at the last close.
    void Opened(MainWindow& m);
};

// The current plug-in object, null before the factory and after release.
DPSprite* Current();
bool CreatePlugin(void* instance);
void DestroyPlugin();

}  // namespace dpsprite
