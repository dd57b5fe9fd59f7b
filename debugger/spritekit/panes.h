#pragma once
// The two drawing blocks the kit's text panes are made of, shared by the
// sprite viewer's list and the parts debugger's panes: a title strip
// (HeaderBar) that draws column titles or tabs and finds the one under the
// mouse, and a line area (TextPane) that draws fixed-pitch text lines with
// selection, hover and hidden-line colours. Text is one byte per half cell,
// so a title or line of n bytes is n x (font height / 2) pixels wide and a
// strip's titles line up with the columns of the lines below it.
//
// Every line handed to a TextPane ends in a shown marker, "1" or "0", drawn
// as a blank: "0" greys the line (a hidden sprite or part).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/spritekit/window.h"

namespace spritekit {

inline constexpr char kShownMarker = '1';
inline constexpr char kHiddenMarker = '0';

struct HeaderCell {
    std::string title;
    bool shown = true;
};

struct HeaderBar {
    std::vector<HeaderCell> cells;
    ColorRef background = 0;
    BackBuffer buffer;  // its height is the strip height
    int32_t fontHeight = 12;
    int32_t margin = 8;  // where the first cell starts
    FontInfo font;       // its colour is set per cell while drawing
    int32_t pressed = 0; // the last cell hit

    HeaderBar() = default;
    explicit HeaderBar(const KitFlavour& f) : buffer(f) {}

    // A title of blanks only is never added.
    void AddCell(std::string_view title);
    // Every cell with exactly this title stops taking room; nothing shows it again.
    void HideCell(std::string_view title);
    // The cell under (x, y) with the strip scrolled by h pixels: its index
    // among all cells (hidden ones counted), which becomes the pressed cell;
    // -1 (pressed cell kept) when none. A point on the boundary of two cells
    // hits neither.
    int HitTest(int h, int x, int y);
    // Draws the shown cells scrolled by h: the pressed one light with black
    // text, the one under the mouse lighter still.
    void Paint(int h, int mouseX, int mouseY);
    int StripHeight() const { return buffer.height; }
    // Cell c's left and right edge, unscrolled (a hidden cell has no width).
    int Left(int c) const;
    int Right(int c) const;
};

struct TextPane {
    BackBuffer buffer;
    FontInfo font;  // black; the owner sets its height
    int32_t margin = 8;  // left margin, also the top of the first line
    int32_t selected = -2;  // none
    int32_t hovered = -1;
    int32_t pressY = 0;  // the last press within the area

    // What an owner may change of the line rules (the sprite viewer's list
    // names its lines by a number list, marks some rows and finds no line
    // above the first).
    struct Rules {
        // The number of line i; null: the line's first 12 bytes read as an unsigned decimal.
        const std::vector<int32_t>* numbers = nullptr;
        // A last say on line i's background (number n, the background chosen so far).
        std::function<ColorRef(int32_t n, ColorRef back)> tint;
        // False: a point above the first line is on no line (else the
        // division by the line height truncates toward zero, so the few
        // pixels above the first line still count as it).
        bool truncateTowardZero = true;
    };

    TextPane() = default;
    explicit TextPane(const KitFlavour& f) : buffer(f) {}

    // Fills the buffer white and draws the lines scrolled by h pixels. mouseY
    // names the hovered line; with click set, the line at pressY becomes the
    // selected one. True when the press selected a line.
    bool Paint(const std::vector<std::string>& lines, int h, int mouseY, bool click);
    bool Paint(const std::vector<std::string>& lines, int h, int mouseY, bool click, const Rules& rules);
    int LineHeight() const { return font.height; }

private:
    FontInfo grey_;  // the hidden lines' font, made at the pane font's height
};

// The first 12 bytes of a line read as an unsigned decimal: leading blanks
// skipped, reading stops at the first non-digit (0 when there is none);
// numbers past 32 bits read as the largest.
int32_t LineNumber(std::string_view line);

// WM_PAINT of a pane with a strip above its lines: the strip's buffer in the
// top stripHeight rows, the body's below, each as far as the window reaches
// (a buffer not made yet draws nothing).
void PaintStripAboveBody(HWND w, const BackBuffer& strip, int stripHeight, const BackBuffer& body);

}  // namespace spritekit
