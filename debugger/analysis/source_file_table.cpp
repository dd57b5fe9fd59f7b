#include "debugger/analysis/source_file_table.h"

#include "common/sjis_path.h"

namespace dpanalysis {

bool SourceFileTable::ResizeSourceFileTable(int count) {
    if (count < 1) return false;
    entries_.assign(size_t(count), Entry{});
    return true;
}

void SourceFileTable::SetSourceFileName(int i, const std::string& name) {
    if (!Valid(i)) return;
    entries_[size_t(i)].name = name;
    uint32_t colour = kFolderColourA;
    if (i > 0) {
        const Entry& prev = entries_[size_t(i) - 1];
        colour = prev.colour;
        if (sjis_path::GetDirectoryPart(name) != sjis_path::GetDirectoryPart(prev.name))
            colour = colour == kFolderColourA ? kFolderColourB : kFolderColourA;
    }
    entries_[size_t(i)].colour = colour;
}

const char* SourceFileTable::GetSourceFileName(int i) const { return Valid(i) ? entries_[size_t(i)].name.c_str() : nullptr; }
bool SourceFileTable::IsSourceFileShown(int i) const { return Valid(i) && entries_[size_t(i)].shown != 0; }
uint32_t SourceFileTable::GetColour(int i) const { return Valid(i) ? entries_[size_t(i)].colour : 0; }

void SourceFileTable::ToggleCurrentFileShown() {
    if (Valid(chosenLast)) entries_[size_t(chosenLast)].shown ^= 1;
}

}  // namespace dpanalysis
