#pragma once
// One log page: the text it was given, as lines, with the small markup read
// out of it, and the page's files; and the page's window, a text pane of the
// log viewer's kit that comes and goes with the log viewer's frame (the text
// stays). The window draws its visible lines from cached glyph masks into its
// 32-bit surface, selects by client pixels (the cells a drag covers) and
// copies the selection, CR LF line ends, to the clipboard. Appends while the
// window is open only mark it: they are shown together on a 15 ms timer of
// the pump, so a storm of prints never stalls the script.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "include/surface.h"

#include "debugger/kit/flavours.h"

namespace dplogviewer {

// The pending segment of the markup reader; a longer run is flushed in parts.
inline constexpr size_t kSegmentBytes = 16384;

// The first byte of a two-byte character as the log pages read text (wider
// than the program's usual rule).
inline bool IsLogLeadByte(unsigned char c) { return (c >= 0x80 && c <= 0xA0) || c >= 0xE0; }

// An 8-bit mask of one character cell: no colour plane.
class CSurface final : public ISurface {
public:
    bool Make(int w, int h);
    int AddRef() override { return ++refs_; }
    int Release() override;
    uint8_t* GetPixelAddress(int, int) override { return nullptr; }
    uint8_t* GetAMapAddress(int x, int y) override {
        return plane_ ? plane_ + ptrdiff_t(y) * row_ + x : nullptr;
    }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 8; }
    int GetPitch() override { return row_; }
    int GetAMapPitch() override { return row_; }
    bool HasPixel() override { return false; }
    bool HasAMap() override { return plane_ != nullptr; }

private:
    std::vector<uint8_t> bytes_;
    uint8_t* plane_ = nullptr;
    int w_ = 0, h_ = 0, row_ = 0, refs_ = 1;
};

// The page's glyphs: the mask of each character at each size, drawn once
// through the canvas (white on black; the mask is the blue byte).
class CGlyphCache {
public:
    ~CGlyphCache();
    CSurface* GetGlyph(std::string_view character, int size);
    size_t Count() const { return glyphs_.size(); }

private:
    std::map<std::pair<std::string, int>, std::unique_ptr<CSurface>> glyphs_;
    dbgkit::CDIBSurface work_;
    platform::win::GdiObject font_ = nullptr;
    platform::win::GdiObject oldFont_ = nullptr;
    int fontSize_ = 0;
};

class CLogWnd final : public CTextChildWnd {
public:
    // `logFolder`: where relative saves go (the save root and "LOG"), empty
    // when there is none; relative saves then fail.
    explicit CLogWnd(std::string logFolder);
    // Writes the auto-save file when auto-save is on.
    ~CLogWnd();
    CLogWnd(const CLogWnd&) = delete;
    CLogWnd& operator=(const CLogWnd&) = delete;

    void SetName(std::string_view name) { name_ = name; }
    const std::string& Name() const { return name_; }

    // Appends text with the markup; max(lines before the call - 1, 0).
    int AddText(std::string_view text);
    void Clear();
    // The popup's "clear": the lines go; the widest line and the marks stay.
    void ClearLines();
    // `fullPath` false: `name` inside the log folder (made when missing).
    // A page without lines is never written. The file is put in place whole.
    bool SaveToFile(std::string_view name, bool fullPath);

    void EnableAutoSave(std::string_view fileName) {
        autoSave_ = true;
        autoSaveName_ = fileName;
    }
    void DisableAutoSave() { autoSave_ = false; }
    bool AutoSave() const { return autoSave_; }
    const std::string& AutoSaveName() const { return autoSaveName_; }

    // Keeps only the newest `maxLines` lines (0: no limit), so a page that
    // takes every print of a long run stays bounded.
    void SetLineLimit(size_t maxLines);

    size_t LineCount() const { return lines_.size(); }
    const std::string& Line(size_t i) const { return lines_[i]; }
    int Widest() const { return widest_; }
    const std::string& LogFolder() const { return logFolder_; }
    // Colour tags by the line count when they were read, relative to the
    // lines kept now; no drawing uses them.
    std::map<int, uint32_t> ColourMarks() const;
    // The whole text as a save writes it: each line and CR LF.
    std::string TextWithLineEnds() const;

    // --- the window ---
    // The page's window under the tab window (class "DPLogViewer_TextChildWnd"
    // and the viewer's counter); false when it cannot be made.
    bool Create(platform::win::WindowHandle tabWindow, void* instance);
    int GetLineCount() override;
    int GetMaxColumns() override { return widest_; }
    // Marks the page for drawing at the next paint (the pump's).
    void Redraw() override;
    // Draws the visible lines into the surface now (also the selected text).
    void DrawLines();
    int DrawLine(platform::win::Dc dc, int line, int x, int y) override;
    // The selection's text, CR before every LF, onto the clipboard.
    bool CopySelection();
    // What the last drawing marked selected (a line end as "\r\n").
    const std::string& SelectedText() const { return selected_; }
    struct Selection {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    const Selection& Points() const { return sel_; }
    void SetSelection(const Selection& s) { sel_ = s; }
    bool DrawPending() const { return drawPending_; }
    CGlyphCache& Glyphs() { return glyphs_; }
    // The selection rules for one cell (client pixels, after clipping).
    static bool CellSelected(const Selection& s, int x, int y, int cw, int ch);

    LResult OnPaint(HWND w, WParam wp, LParam lp) override;
    LResult OnKeyDown(HWND w, WParam wp, LParam lp) override;
    LResult OnLButtonDown(HWND w, WParam wp, LParam lp) override;
    LResult OnLButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnMouseMove(HWND w, WParam wp, LParam lp) override;
    LResult OnRButtonUp(HWND w, WParam wp, LParam lp) override;
    LResult OnCommand(HWND w, WParam wp, LParam lp) override;
    LResult OnDestroy(HWND w, WParam wp, LParam lp) override;
    LResult OnTimer(HWND w, WParam wp, LParam lp) override;

    static constexpr uint32_t kCommandCopy = 1, kCommandClear = 2;
    // Appends show at most this long after they came.
    static constexpr uintptr_t kAppendTimer = 0x4C4F;
    static constexpr uint32_t kAppendDelayMs = 15;
    bool LayoutPending() const { return layoutPending_; }

private:
    void AfterAppend();
    void DrawChar(int x, int y, std::string_view ch, uint32_t fg, uint32_t bg);
    void Flush();
    void NewLine();
    void Trim();

    std::string logFolder_;
    std::string name_;
    std::deque<std::string> lines_;
    int widest_ = 0;
    std::map<int64_t, uint32_t> marks_;  // keyed by absolute line number
    int64_t dropped_ = 0;                // lines trimmed off the front since the last Clear
    size_t lineLimit_ = 0;
    std::string segment_;
    bool autoSave_ = false;
    std::string autoSaveName_;
    Selection sel_;
    bool dragging_ = false;
    std::string selected_;
    CGlyphCache glyphs_;
    bool drawPending_ = false;
    bool layoutPending_ = false;
    dbgkit::CPopupMenu popup_;
};

}  // namespace dplogviewer
