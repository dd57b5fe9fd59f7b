#pragma once
// The scrolling, self-drawn text pane of the debugger tools: lines of CP932
// text in a fixed-pitch font (one byte half a cell, a two-byte character a
// whole one), drawn into an off-screen surface and copied to the screen in
// WM_PAINT, with the window's own scroll bars (vertical: the top line;
// horizontal: half-width columns). A subclass supplies the lines
// (GetLineCount, DrawLine) and may colour them (IsKeyword, IsInComment, used
// by DrawTokenLine), fill around them (FillLineBackground) or draw over them
// (DrawOverlay).
//
// The three tools' panes differ in a TextChildFlavour (flavours.h):
// the cell height H, line gap G and left margin M (a line is H + G pixels, a
// half-width column H / 2); the class name (a prefix and a counter shared by
// the tool's panes), class and window styles; the horizontal range's end
// (GetMaxColumns - 1 or + 1); the surface depth; whether the lines are drawn
// at paint time (the source debugger and the variable watch) or by Redraw
// into the surface, which painting then only copies (the log viewer, whose
// scroll requests redraw instead of invalidating); whether paint first sets
// the text colour black; whether text colours are cached; and whether the
// client size is fitted after creation.
#include <cstdint>
#include <string>

#include "debugger/kit/surface.h"
#include "debugger/kit/window.h"

namespace dbgkit {

struct TextChildFlavour {
    const WindowFlavour* window;
    const char* classPrefix;  // followed by the decimal counter of the tool's panes
    uint32_t classStyle;
    uint32_t exStyle;
    uint32_t style;
    int cellHeight;
    int lineGap;
    int margin;
    int hScrollMaxExtra;  // horizontal range 0 .. GetMaxColumns() + this
    int surfaceBits;
    bool drawAtPaint;
    bool paintSetsBlack;
    bool cacheTextColour;
    bool fitClientAfterCreate;
};

class CTextChildWnd : public CWindow {
public:
    explicit CTextChildWnd(const TextChildFlavour& flavour);
    ~CTextChildWnd() override;

    // Makes the font, fills the creation fields (PrepareCreate), registers
    // and creates the pane under `parent`, shows and updates it.
    bool Create(HWND parent, void* instance);
    // Default: the flavour's class name with the next counter value, no
    // background, empty title, the flavour's styles.
    virtual void PrepareCreate();

    virtual int GetLineCount() = 0;
    virtual int GetMaxColumns() { return 80; }
    // Draws one line with its left edge at x and top at y; answers its width
    // in half-width columns.
    virtual int DrawLine(pw::Dc dc, int line, int x, int y) = 0;
    virtual void DrawOverlay(pw::Dc) {}
    // Paints the part of a line's row the text left (white by default).
    virtual void FillLineBackground(int line, pw::Dc dc, const pw::Rect& r);
    virtual bool IsKeyword(const std::string& token) { (void)token; return false; }
    virtual bool IsInComment(const char* character) { (void)character; return false; }
    // Shows the lines anew: at paint time drawing panes invalidate (no erase);
    // the others draw the visible lines into the surface and repaint now.
    virtual void Redraw();

    // The font's cell height; the scroll pages follow at the next WM_SIZE.
    void SetFontSize(int size);
    void SetTextColorCached(pw::Dc dc, pw::ColorRef c);
    // Draws a line token by token: keywords blue, characters in a comment
    // green, others in the current colour; a tab pads to the next multiple
    // of 4 columns.
    void DrawTokenLine(pw::Dc dc, int x, int y, const char* text);
    // With onlyWhenHidden, nothing when the line is visible; else the line
    // goes to the middle of the view.
    void ScrollToLine(int line, bool onlyWhenHidden = true);
    void SetVScrollRange(int page);
    void SetHScrollRange(int page);
    void ResetHScroll();
    // The visible lines into the surface, as the paint of a drawing pane does.
    void DrawVisibleLines();

    int ClientWidth() const { return surfaceWidth_; }
    int ClientHeight() const { return surfaceHeight_; }
    int LineHeight() const { return cellHeight + lineGap; }
    CDIBSurface& Surface() { return surface_; }
    pw::GdiObject Font() const { return font_; }
    const TextChildFlavour& TextFlavour() const { return text_; }

    LResult OnCreate(HWND w, WParam wp, LParam lp) override;
    LResult OnPaint(HWND w, WParam wp, LParam lp) override;
    LResult OnSize(HWND w, WParam wp, LParam lp) override;
    LResult OnVScroll(HWND w, WParam wp, LParam) override { return Scroll(w, pw::SB_VERT, wp); }
    LResult OnHScroll(HWND w, WParam wp, LParam) override { return Scroll(w, pw::SB_HORZ, wp); }
    LResult OnMouseWheel(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;

    int cellHeight;
    int lineGap;
    int margin;

protected:
    LResult Scroll(HWND w, int bar, WParam wp);
    void SelectFont();
    void DeselectFont();

    const TextChildFlavour& text_;
    CDIBSurface surface_;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    pw::GdiObject font_ = nullptr;
    pw::GdiObject oldFont_ = nullptr;
    pw::ColorRef textColour_ = 0;
};

// The next value of the counter the panes of one class prefix share (from 0).
int NextClassCounter(const char* prefix);

}  // namespace dbgkit
