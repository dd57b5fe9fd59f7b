#pragma once
// The debugger tools' tab strip: an owner-drawn row of tabs 23 pixels high
// above the page windows, one page shown at a time. Tabs are only added; a
// tab is selected when the button is released over it; the tab under the
// mouse is highlighted, tracked by a 100 ms timer so that the highlight goes
// once the mouse has left. The selected tab's caption is measured in bold.
//
// A TabFlavour gives the tool's differences: the class name, the default
// size, the settings key whose "TabWndWidth" replaces the width at creation
// and takes the window's width at destruction (none for the log viewer),
// whether the selected page gets the keyboard focus, whether the timer
// selects a lone tab, whether an empty strip paints the page area with the
// face colour, and whether the size also goes into the rectangle record.
// Subclasses hear OnLayoutChanged after every add, select, size or hover
// change (the variable watch places its filter box there) and OnHoverTick on
// every timer tick.
#include <string>
#include <vector>

#include "debugger/kit/surface.h"
#include "debugger/kit/window.h"

namespace dbgkit {

struct TabFlavour {
    const WindowFlavour* window;
    const char* className;
    int defaultWidth;
    int defaultHeight;
    const char* settingsKey;  // null: no "TabWndWidth"
    bool focusSelectedPage;
    bool timerSelectsLoneTab;
    bool fillBelowWhenEmpty;
    bool sizeInRect;
};

class CTabWindow : public CWindow {
public:
    static constexpr int kTopInset = 2, kStripGap = 1, kRowHeight = 20, kCaptionMargin = 2;
    static constexpr int kStripHeight = kRowHeight + kStripGap + kTopInset;  // 23
    static constexpr int kBaseFontSize = 8;
    static constexpr uintptr_t kHoverTimer = 1;
    static constexpr uint32_t kHoverMs = 100;

    explicit CTabWindow(const TabFlavour& flavour);
    ~CTabWindow() override;

    // Empties the tab list, fills the creation fields and creates the strip.
    bool Create(HWND parentWindow, void* inst);
    void AddTab(HWND page, const std::string& caption);
    void SelectTab(int index);
    int HitTestTab(int x, int y) const;
    void MeasureTabs();
    void DrawTabs();
    void DrawFrame();

    struct Tab {
        HWND page;
        std::string caption;
        int captionWidth;
    };
    const std::vector<Tab>& Tabs() const { return tabs_; }
    int Selected() const { return selected_; }
    int Hot() const { return hot_; }
    int RowWidth() const;
    CDIBSurface& Strip() { return strip_; }

    virtual void OnLayoutChanged() {}
    virtual void OnHoverTick() {}

    LResult OnCreate(HWND w, WParam wp, LParam lp) override;
    LResult OnPaint(HWND w, WParam wp, LParam lp) override;
    LResult OnSize(HWND w, WParam wp, LParam lp) override;
    LResult OnTimer(HWND w, WParam wp, LParam lp) override;
    LResult OnMouseMove(HWND w, WParam wp, LParam lp) override;
    LResult OnLButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;

protected:
    void Refresh(bool measure);
    void SetHot(int hot);
    void PlacePage(int index, int width, int height);

    const TabFlavour& tab_;
    std::vector<Tab> tabs_;
    int selected_ = -1;
    int hot_ = -1;
    CDIBSurface strip_;
    CDIBSurface row_;
    pw::GdiObject normalFont_ = nullptr;
    pw::GdiObject boldFont_ = nullptr;
    pw::ColorRef shadow_, face_, light_, highlight_;
    uintptr_t timer_ = 0;
};

// The splitter: two panes side by side with a 2-pixel bar between them that
// the mouse drags (the left pane at least 4 pixels, the right one too). The
// owner creates the panes inside it and sets their handles. The flavour
// gives the class name (with the tool's counter or without) and whether the
// splitter keeps its position from WM_MOVE and places itself at WM_SIZE.
struct SplitFlavour {
    const WindowFlavour* window;
    const char* className;
    bool counter;
    bool followsMove;
};

class CSplitWndLR : public CWindow {
public:
    explicit CSplitWndLR(const SplitFlavour& flavour);
    bool Create(HWND parentWindow, void* inst);
    virtual void PrepareCreate();
    void MoveSplit(int x);

    HWND left = nullptr;
    HWND right = nullptr;
    bool Dragging() const { return dragging_; }

    LResult OnPaint(HWND w, WParam wp, LParam lp) override;
    LResult OnSize(HWND w, WParam wp, LParam lp) override;
    LResult OnMove(HWND w, WParam wp, LParam lp) override;
    LResult OnMouseMove(HWND w, WParam wp, LParam lp) override;
    LResult OnLButtonDown(HWND w, WParam wp, LParam lp) override;
    LResult OnLButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;

private:
    const SplitFlavour& split_;
    bool dragging_ = false;
    int movedX_ = 0, movedY_ = 0;
};

// A client point of w for the cursor's place on the screen.
pw::Point CursorClientPos(HWND w);

}  // namespace dbgkit
