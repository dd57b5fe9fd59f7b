#pragma once
// One log page: the text it was given, as lines, with the small markup read
// out of it, and the page's files. The page's window (drawing, selection,
// clipboard) comes and goes with the log viewer's frame; the text stays.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace dplogviewer {

// The pending segment of the markup reader; a longer run is flushed in parts.
inline constexpr size_t kSegmentBytes = 16384;

// The first byte of a two-byte character as the log pages read text (wider
// than the program's usual rule).
inline bool IsLogLeadByte(unsigned char c) { return (c >= 0x80 && c <= 0xA0) || c >= 0xE0; }

class CLogWnd {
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

    size_t GetLineCount() const { return lines_.size(); }
    const std::string& Line(size_t i) const { return lines_[i]; }
    int GetMaxColumns() const { return widest_; }
    const std::string& LogFolder() const { return logFolder_; }
    // Colour tags by the line count when they were read, relative to the
    // lines kept now; no drawing uses them.
    std::map<int, uint32_t> ColourMarks() const;
    // The whole text as a save writes it: each line and CR LF.
    std::string TextWithLineEnds() const;

private:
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
};

}  // namespace dplogviewer
