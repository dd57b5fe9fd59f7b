#pragma once
// The canvas of the window kit: device contexts over windows (kit.h) and over
// 24- and 32-bit bitmaps, with the small drawing set the developer tools use:
// solid and stock brushes, pens, rectangles, lines, polygon regions, BitBlt
// and StretchBlt, and fixed-pitch CP932 text in the IPA Gothic face, where a
// one-byte character takes half a cell and a two-byte character a whole one
// (so columns line up by byte count). Colours are Windows COLORREFs
// (0x00BBGGRR, see Rgb). Everything is software drawing into memory, the same
// on both back ends; a window DC draws into its top-level window's picture,
// clipped to the window's visible client area (and, in BeginPaint, to the
// invalid rectangle). Texts are (pointer, length) views: nothing is read past
// their end, and a last byte that is a lead byte shows as one half cell.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/kit.h"

namespace platform::win {

using ColorRef = uint32_t;
constexpr ColorRef Rgb(int r, int g, int b) {
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RValue(ColorRef c) { return c & 0xFF; }
constexpr int GValue(ColorRef c) { return (c >> 8) & 0xFF; }
constexpr int BValue(ColorRef c) { return (c >> 16) & 0xFF; }
inline constexpr ColorRef CLR_INVALID = 0xFFFFFFFF;

struct DcRec;
using Dc = DcRec*;
struct GdiObjectRec;
using GdiObject = GdiObjectRec*;  // a brush, pen, font, bitmap or region

struct Size {
    int32_t cx = 0, cy = 0;
    bool operator==(const Size&) const = default;
};

// --- system colours (Windows numbers; our own light theme) ---
enum : int {
    COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_MENU = 4, COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9,
    COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24, kSysColorCount = 31,
};
ColorRef GetSysColor(int index);  // 0 for an unknown number
GdiObject GetSysColorBrush(int index);  // a stock brush; null for an unknown number

// --- objects ---
enum : int {
    WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
    WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, ANSI_FIXED_FONT = 11, SYSTEM_FONT = 13, SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
};
GdiObject GetStockObject(int which);  // never deleted
GdiObject CreateSolidBrush(ColorRef c);
enum : int { PS_SOLID = 0, PS_DOT = 2, PS_NULL = 5 };
GdiObject CreatePen(int style, int width, ColorRef c);
// A fixed-pitch Japanese font `height` pixels tall (the cell), 6 to 256;
// half-width characters are height / 2 wide. Null outside that range.
GdiObject CreateFont(int height, bool bold, bool underline);
// A bitmap of width x |height| pixels at 24 or 32 bits, rows 4-byte aligned;
// height < 0 stores rows top-down, > 0 bottom-up (as Windows' DIB sections).
// *bits receives the pixels (blue, green, red[, unused]). Null for other
// depths or sizes past kMaxClientSide.
GdiObject CreateDIBSection(int width, int height, int bitCount, uint8_t** bits);
// A bitmap filled from pixels given row by row top-down at its depth.
GdiObject CreateBitmapFromPixels(int width, int height, int bitCount, const uint8_t* pixels, int pitch);
enum : int { ALTERNATE = 1, WINDING = 2 };
GdiObject CreatePolygonRgn(const Point* points, int count, int fillMode);
GdiObject CreateRectRgn(int left, int top, int right, int bottom);
bool OffsetRgn(GdiObject rgn, int dx, int dy);
bool PtInRegion(GdiObject rgn, int x, int y);
bool GetRgnBox(GdiObject rgn, Rect* box);
bool DeleteObject(GdiObject o);  // false for stock objects, objects selected somewhere and non-objects
bool IsGdiObject(GdiObject o);
// A bitmap's measures: width, height (positive), depth, stride and pixels (row 0 first in memory).
struct BitmapInfo {
    int width = 0, height = 0, bitCount = 0, pitch = 0;
    bool topDown = true;
    uint8_t* bits = nullptr;
};
bool GetBitmapInfo(GdiObject bitmap, BitmapInfo* out);

// --- device contexts ---
Dc GetDC(WindowHandle w);  // the client area of a kit window
bool ReleaseDC(WindowHandle w, Dc dc);
Dc CreateCompatibleDC(Dc like);  // a memory DC (like may be null) holding a 1 x 1 bitmap
bool DeleteDC(Dc dc);
// Selects a brush, pen, font or bitmap (memory DCs) and answers the one of
// that kind it replaces; null when the object or DC is bad.
GdiObject SelectObject(Dc dc, GdiObject o);

struct PaintStruct {
    Dc dc = nullptr;
    bool erase = false;  // WM_ERASEBKGND was not answered (the background is still to be drawn)
    Rect paint;  // the invalid rectangle, in client pixels
};
// Sends WM_ERASEBKGND when the window was invalidated with erase, draws its
// frame parts (border, scroll bars) and validates it.
Dc BeginPaint(WindowHandle w, PaintStruct* ps);
bool EndPaint(WindowHandle w, const PaintStruct* ps);

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
ColorRef SetTextColor(Dc dc, ColorRef c);
ColorRef SetBkColor(Dc dc, ColorRef c);
int SetBkMode(Dc dc, int mode);
ColorRef GetTextColor(Dc dc);
ColorRef GetBkColor(Dc dc);
// Narrows the clip to the rectangle (DC pixels); answers false when nothing is left.
bool IntersectClipRect(Dc dc, int left, int top, int right, int bottom);
bool GetClipBox(Dc dc, Rect* r);
// The DC's pixel size (the bitmap's or the client area's).
Size GetDcSize(Dc dc);

bool FillRect(Dc dc, const Rect& r, GdiObject brush);
bool FrameRect(Dc dc, const Rect& r, GdiObject brush);
// Outline with the pen, inside with the brush.
bool Rectangle(Dc dc, int left, int top, int right, int bottom);
bool MoveToEx(Dc dc, int x, int y, Point* old);
bool LineTo(Dc dc, int x, int y);  // the end point itself is not drawn, as on Windows
bool FillRgn(Dc dc, GdiObject rgn, GdiObject brush);
bool FrameRgn(Dc dc, GdiObject rgn, GdiObject brush);
bool SetPixel(Dc dc, int x, int y, ColorRef c);
ColorRef GetPixel(Dc dc, int x, int y);  // CLR_INVALID outside the surface
enum : uint32_t { SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, PATCOPY = 0x00F00021 };
bool BitBlt(Dc dst, int x, int y, int width, int height, Dc src, int sx, int sy, uint32_t rop);
bool StretchBlt(Dc dst, int x, int y, int width, int height, Dc src, int sx, int sy, int sw, int sh, uint32_t rop);
// Draws pixels of another bitmap without a DC (image lists, toolbar strips).
bool DrawBitmapPart(Dc dst, int x, int y, GdiObject bitmap, int sx, int sy, int width, int height,
                    ColorRef transparent = CLR_INVALID);

// --- text ---
struct TextMetrics {
    int height = 0, ascent = 0, descent = 0;
    int aveCharWidth = 0;  // the half cell
    int maxCharWidth = 0;  // the whole cell
};
bool GetTextMetrics(Dc dc, TextMetrics* tm);
// Draws the text with its cell's top-left at (x, y) in the selected font and
// the text colour; OPAQUE mode fills each cell with the background colour first.
bool TextOut(Dc dc, int x, int y, std::string_view cp932);
bool GetTextExtentPoint32(Dc dc, std::string_view cp932, Size* size);
// Text of a font without a DC: its width in pixels (half cells x bytes, the
// trailing lone lead byte counted as half a cell).
int TextWidth(GdiObject font, std::string_view cp932);
enum : uint32_t { DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_SINGLELINE = 0x20 };
// One line of text in a rectangle, clipped to it.
bool DrawText(Dc dc, std::string_view cp932, const Rect& r, uint32_t format);
// True when byte i of the text starts a two-byte character (and its trail is there).
bool IsDoubleByteAt(std::string_view cp932, size_t i);

// --- frame helpers the controls share ---
// A raised (or, sunken, a pressed) 3-D edge one pixel wide, inside r.
void DrawEdge3d(Dc dc, const Rect& r, bool sunken);

// --- what was drawn, for tests that check colouring and selection by call
// rather than by pixels (which follow the font's version) ---
struct DrawRecord {
    enum Kind { Text, Fill } kind = Text;
    WindowHandle window = nullptr;  // the window of a window DC; null for memory DCs
    Rect rect;                      // DC pixels: the text's cells or the filled rectangle (before clipping)
    std::string text;               // CP932, as passed
    ColorRef color = 0;             // the text colour or the brush's
    ColorRef back = 0;              // the background colour (text)
    int bkMode = OPAQUE;
};
// Every TextOut (DrawText too) and FillRect is told to the recorder; null stops it.
void SetDrawRecorder(std::function<void(const DrawRecord&)> recorder);

// Counts of live objects and DCs, for leak checks in tests.
size_t LiveGdiObjects();
size_t LiveDcs();

}  // namespace platform::win
