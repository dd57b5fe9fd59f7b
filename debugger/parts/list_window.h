#pragma once
// The parts table's pane (the left half of the parts debugger): the model of
// parts_table.h drawn with the pane kit's title strip and line area. The main
// window's 16 ms timer calls Refresh; the rows are rebuilt only on ticks on
// which a snapshot was taken. A press on a line selects its part, a press on
// a column title changes the sort (shown at the next rebuild), and the line
// under the mouse dims its part in the game until the mouse leaves it, leaves
// the pane, or the pane goes.
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/parts/pane_kit.h"
#include "debugger/parts/parts_table.h"
#include "debugger/parts/snapshot.h"

namespace dpparts {

inline constexpr uint32_t kCommandExit = 40094;

class CListWindow final : public CWindow {
public:
    CListWindow(void* instance, WheelTarget* wheelTarget, PartsSnapshot* snapshot);
    ~CListWindow() override;
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;
    void OnWheel(WParam wp) override;

    void Refresh();
    int32_t CountOfKind(int32_t kind) const { return table.CountOfKind(kind); }
    // The table's selection, -2 none.
    int32_t SelectedNumber() const { return pane.selected; }

    int32_t headerHeight = 24, margin = 8, lineHeight = 12;
    HoverDimmer hover;
    WheelTarget* wheelTarget;
    PartsSnapshot* snapshot;
    bool buttonDown = false, previousButtonDown = false;
    // A press not yet seen by a refresh: a click quicker than one tick still selects.
    bool pressPending = false;
    bool mouseInside = false;
    int32_t cursorX = 0, cursorY = 0, previousX = 0, previousY = 0;
    CGuiVScrollBar vertical;
    CGuiHScrollBar horizontal;
    PartsTable table;
    std::vector<std::string> lines;
    HeaderBar header;
    TextPane pane;
    int32_t clientHeight = 0;

private:
    void FormatLines();
    int32_t pageStart_ = -1, pageHeight_ = -1;
};

}  // namespace dpparts
