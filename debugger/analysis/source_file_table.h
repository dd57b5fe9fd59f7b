#pragma once
// The source files as the debugger's windows list them: name, background
// colour (alternating at each change of folder) and shown flag.
#include <cstdint>
#include <string>
#include <vector>

namespace dpanalysis {

inline constexpr uint32_t kFolderColourA = 0xF0F0FF;  // COLORREF 0x00BBGGRR
inline constexpr uint32_t kFolderColourB = 0xF0FFF0;

class SourceFileTable {
public:
    struct Entry {
        std::string name;
        uint32_t colour = 0;
        int shown = 1;
    };

    // False for a count below 1; else exactly count empty, shown entries.
    bool ResizeSourceFileTable(int count);
    int Count() const { return int(entries_.size()); }
    // Stores the name and picks the colour from the previous file's folder.
    void SetSourceFileName(int i, const std::string& name);
    // Null / false for an index outside the table.
    const char* GetSourceFileName(int i) const;
    bool IsSourceFileShown(int i) const;
    uint32_t GetColour(int i) const;

    int displayed = 0;   // the file the source window shows
    int chosenLast = 0;  // the file chosen last in the file list
    void ToggleCurrentFileShown();

private:
    bool Valid(int i) const { return i >= 0 && size_t(i) < entries_.size(); }
    std::vector<Entry> entries_;
};

}  // namespace dpanalysis
