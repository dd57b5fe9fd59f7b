#pragma once
// The right-hand half of the parts debugger's window: a one-column grid with
// the state pane on top (the sprite kind the selected part uses in the input
// state its tab names) and the tree pane below (every part as its path from
// a root of the parent/child tree). The main window's timer refreshes both
// panes; each takes the mouse wheel while it is the one pressed last. Parts
// are read only through engine_reads.h and the shared snapshot.
//
// The main window makes it with pointers to its wheel target and snapshot and
// places it in its grid; on each tick it calls PollDrag,
// partsWindow->Refresh(selected part) and childWindow->Refresh(), and it hands
// WM_MOUSEWHEEL to the wheel target's OnWheel.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/parts/pane_kit.h"
#include "debugger/parts/snapshot.h"

namespace dpparts {

// The state pane's line for a sprite kind (1 to 9), ending in its shown
// marker; empty for any other kind.
std::string StateLine(int32_t kind);

// The right column's two panes: lines that scroll, the mouse's place, and a
// press that makes the pane the wheel target.
class CLinesPane : public CWindow {
public:
    CLinesPane(void* instance, std::string className, PartsSnapshot* snapshot, WheelTarget* wheelTarget)
        : CWindow(instance, std::move(className), PaneClass()), wheelTarget(wheelTarget), snapshot(snapshot) {}
    void OnWheel(WParam wp) override;

    int32_t margin = 8, lineHeight = 12;
    WheelTarget* wheelTarget;
    PartsSnapshot* snapshot;
    TextPane text;
    bool buttonDown = false;
    int32_t cursorX = 0, cursorY = 0;
    CGuiVScrollBar vertical;
    CGuiHScrollBar horizontal;

protected:
    // The pane's lines drawn again at the scrolled place.
    virtual void Redraw() = 0;
    // The input both panes take alike: the scroll bars, the mouse's moves,
    // presses and releases, WM_DESTROY. False for any other message.
    bool PaneInput(HWND w, uint32_t msg, WParam wp, LParam lp);
};

class CPartsWindow final : public CLinesPane {
public:
    CPartsWindow(void* instance, PartsSnapshot* snapshot, WheelTarget* wheelTarget);
    ~CPartsWindow() override { destroyWindow(); }
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;
    // Every tick, with the table's selected part number (-2 none).
    void Refresh(int32_t partNumber);

    int32_t tabHeight = 24;
    int32_t chosenTab = 0;  // tab t shows state t + 1: normal, on-cursor, pressed
    int32_t linesTab = 0, linesPart = 0;
    HeaderBar tabs;
    std::vector<std::string> lines;

private:
    void Redraw() override { Refresh(linesPart); }
};

struct PartNode {
    int32_t number = 0;
    int32_t parent = 0;
    std::vector<PartNode*> children;  // into the same vector, which is never resized once linked
};

class CChildWindow final : public CLinesPane {
public:
    CChildWindow(void* instance, PartsSnapshot* snapshot, WheelTarget* wheelTarget);
    ~CChildWindow() override { destroyWindow(); }
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;
    // Every tick; the tree is made anew only on a tick that took a snapshot.
    void Refresh();

    // The tree of the snapshot's parts: every part with the parent it names
    // (0 when it has no normal-state sprite), children in ascending order.
    static std::vector<PartNode> BuildNodes(const std::vector<int32_t>& numbers);
    // Depth-first from each root (parent 0) in order, children in their
    // order: the nodes reached, each with the place of its parent in the walk
    // (-1 for a root) and its depth. Parts under a missing parent or in a
    // parent cycle are never reached; each node comes once, whatever the links say.
    struct Step {
        const PartNode* node;
        int32_t up;
        int32_t depth;
    };
    static std::vector<Step> Walk(const std::vector<PartNode>& nodes);
    // Step k's line: the path from its root down to it, each number written
    // " - %010d", then the shown marker.
    static std::string PathLine(const std::vector<Step>& walk, size_t k);

    std::vector<PartNode> nodes;
    std::vector<std::string> pageLines;
    int32_t totalLines = 0;
    int32_t longestLine = 0;  // bytes

private:
    void Redraw() override { Refresh(); }
};

class CRightWindow final : public CWindow {
public:
    CRightWindow(void* instance, WheelTarget* wheelTarget, PartsSnapshot* snapshot);
    ~CRightWindow() override;
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;
    // The grid's border drag, polled on the main window's tick.
    void PollDrag() {
        if (grid) grid->PollDrag();
    }

    int32_t gridColumns = 1, gridRows = 2, borderThickness = 8, minColumnWidth = 50, minRowHeight = 20;
    ColorRef borderColour = pw::Rgb(210, 210, 210);
    WheelTarget* wheelTarget;
    std::unique_ptr<CSplitWindow> grid;
    std::unique_ptr<CPartsWindow> partsWindow;
    std::unique_ptr<CChildWindow> childWindow;
    PartsSnapshot* snapshot;

private:
    void Create(HWND w);
    void Release();
};

}  // namespace dpparts
