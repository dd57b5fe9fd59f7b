#pragma once
// A grid of panes separated by draggable border bars: width bars between
// columns, height bars between rows and cross bars where they meet. The bars
// only flag a drag (button down on a bar, then a move in its grip); the owner
// calls PollDrag on its refresh timer, which moves the dragged bar by the
// cursor's movement, within limits that keep every pane at least
// minWidth x minHeight, and resizes the panes beside it. Fit (from the owner's
// WM_SIZE) lets the last column and row take every change of the client size.
// The bars are windows of the kit and take its flavour; the panes belong to
// the owner. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debugger/spritekit/window.h"

namespace spritekit {

class SplitWindowBorder : public Window {
public:
    SplitWindowBorder(void* instance, const std::string& name, const KitFlavour& flavour);
    ~SplitWindowBorder() override { destroyWindow(); }
    LResult WndProc(HWND w, uint32_t msg, WParam wp, LParam lp) override;
    virtual LResult OnMouseMove(HWND w, WParam wp, LParam lp) = 0;
    virtual void OnPaint(HWND w) = 0;

    BackBuffer buffer;
    int32_t cursorOffsetX = 0, cursorOffsetY = 0;
    bool pressed = false;
    bool* releasedFlag = nullptr;
    bool* draggingFlag = nullptr;
    int32_t thickness = 0;
    uint8_t red = 255, green = 255, blue = 255;
    bool active = false;

protected:
    // Paints the buffer (filled by `draw`) to the window.
    void PaintWith(HWND w, void (*draw)(SplitWindowBorder& self, const pw::Rect& r));
    // The grip test and drag start of a width (horizontal) or height bar.
    LResult GripMove(HWND w, LParam lp, bool horizontal);
};

class SplitWindowBorderWidthTuning final : public SplitWindowBorder {
public:
    using SplitWindowBorder::SplitWindowBorder;
    LResult OnMouseMove(HWND w, WParam wp, LParam lp) override;
    void OnPaint(HWND w) override;
};

class SplitWindowBorderHeightTuning final : public SplitWindowBorder {
public:
    using SplitWindowBorder::SplitWindowBorder;
    LResult OnMouseMove(HWND w, WParam wp, LParam lp) override;
    void OnPaint(HWND w) override;
};

class SplitWindowBorderCrossTuning final : public SplitWindowBorder {
public:
    using SplitWindowBorder::SplitWindowBorder;
    LResult OnMouseMove(HWND w, WParam wp, LParam lp) override;
    void OnPaint(HWND w) override;
};

class CSplitWindow {
public:
    explicit CSplitWindow(const KitFlavour& flavour = kSpriteViewerKit) : flavour_(flavour) {}
    ~CSplitWindow();
    CSplitWindow(const CSplitWindow&) = delete;
    CSplitWindow& operator=(const CSplitWindow&) = delete;

    // The bars are children of parent, placed for cells of cellWidth x
    // cellHeight (both owners pass 0: the first Fit places them). Colour is a COLORREF.
    bool Create(const std::string& name, HWND parent, void* instance, int columns, int rows, int cellWidth,
                int cellHeight, int thickness, ColorRef colour);
    bool SetPane(Window* pane, int column, int row);
    void Fit(int width, int height);
    void PollDrag();

    int Columns() const { return int(cells.size()); }
    int Rows() const { return cells.empty() ? 0 : int(cells[0].size()); }

    int32_t maxX = 0, minX = 0, maxY = 0, minY = 0;
    int32_t lastCursorX = 0, lastCursorY = 0;
    HWND parent = nullptr;
    void* instance = nullptr;
    int32_t thickness = 0;
    int32_t minWidth = 0, minHeight = 0;
    bool dragging = false;
    bool wasDragging = false;
    bool released = false;
    std::string name;
    uint8_t red = 255, green = 255, blue = 255;
    int32_t dragX = 0, dragY = 0;
    int32_t dragColumn = -1, dragRow = -1;
    std::map<SplitWindowBorder*, std::vector<Window*>> adjacency;
    std::vector<SplitWindowBorderWidthTuning*> widthBars;
    std::vector<SplitWindowBorderHeightTuning*> heightBars;
    std::vector<std::vector<Window*>> cells;
    std::vector<std::vector<SplitWindowBorderCrossTuning*>> crossBars;

private:
    template <class Bar>
    Bar* MakeBar(const std::string& barName, int x, int y, int w, int h);
    void DestroyBars();
    // The grid's right and bottom edges.
    int RightEdge() const;
    int BottomEdge() const;
    void ResizeColumn(int c, int w);
    void ResizeRow(int r, int h);
    const KitFlavour& flavour_;
};

}  // namespace spritekit
