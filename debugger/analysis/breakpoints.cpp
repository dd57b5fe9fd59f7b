/*
 * Keeps the breakpoint list in insertion order together with a sorted copy of its enabled offsets.
 * Each method that changes the list or an enabled flag ends in Reindex, which rebuilds that copy,
 * so the lookup can reject most offsets by bisection and walk the list only on a hit. Entry texts
 * are made when a breakpoint is added or switched, with file names from the source file table.
 */
#include "debugger/analysis/breakpoints.h"

#include <algorithm>
#include <cstdio>

#include "debugger/analysis/source_file_table.h"

namespace dpanalysis {

bool FindEnabledAtReference(const std::vector<Breakpoint>& entries, uint32_t offset, int* file, int* line) {
    for (const Breakpoint& b : entries) {
        if (b.enabled && b.offset == offset) {
            *file = b.file;
            *line = b.line;
            return true;
        }
    }
    return false;
}

std::string BreakpointStore::Text(const Breakpoint& b, bool withMark) const {
    const char* name = files_ ? files_->GetSourceFileName(b.file) : nullptr;
    char buf[256];
    if (withMark)
        std::snprintf(buf, sizeof buf, "%s %s(%d)", b.enabled ? "○" : "×", name ? name : "", b.line + 1);
    else
        std::snprintf(buf, sizeof buf, "○ %s(%d)", name ? name : "", b.line + 1);
    return buf;
}

void BreakpointStore::Reindex() {
    // Whoever caches the offsets can compare this number to see whether they are stale. It also
    // grows when DeleteAll or DropFilesFrom finds nothing to remove, so a new value does not prove
    // that the list differs.
    ++generation_;
    enabledOffsets_.clear();
    for (const Breakpoint& b : entries_)
        if (b.enabled) enabledOffsets_.push_back(b.offset);
    std::sort(enabledOffsets_.begin(), enabledOffsets_.end());
}

bool BreakpointStore::Toggle(int file, int line, uint32_t offset) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].file == file && entries_[i].line == line) {
            // The offset plays no part in the match, so a second toggle of a line removes its
            // entry even when the caller passes another offset.
            entries_.erase(entries_.begin() + std::ptrdiff_t(i));
            Reindex();
            return false;
        }
    }
    Breakpoint b{file, line, offset, true, {}};
    b.text = Text(b, false);
    entries_.push_back(std::move(b));
    // Recomputed over the whole list, so the width of entries deleted since the last addition
    // drops out here.
    widest_ = 0;
    for (const Breakpoint& e : entries_) widest_ = std::max(widest_, int(e.text.size()));
    Reindex();
    return true;
}

bool BreakpointStore::Has(int file, int line) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Breakpoint& b) { return b.file == file && b.line == line; });
}

bool BreakpointStore::FindEnabledAtSorted(uint32_t offset, int* file, int* line) const {
    if (!std::binary_search(enabledOffsets_.begin(), enabledOffsets_.end(), offset)) return false;
    // Found: the first such entry in list order is the one reported.
    return FindEnabledAtReference(entries_, offset, file, line);
}

void BreakpointStore::DeleteAll() {
    entries_.clear();
    Reindex();
}

bool BreakpointStore::ToggleEnabled(int i) {
    if (i < 0 || size_t(i) >= entries_.size()) return false;
    Breakpoint& b = entries_[size_t(i)];
    b.enabled = !b.enabled;
    // The text holds the enabled mark, so it has to be rewritten after the flag has flipped, not
    // before.
    b.text = Text(b, true);
    Reindex();
    return true;
}

bool BreakpointStore::Delete(int i) {
    if (i < 0 || size_t(i) >= entries_.size()) return false;
    entries_.erase(entries_.begin() + i);
    Reindex();
    return true;
}

void BreakpointStore::DropFilesFrom(int fileCount) {
    std::erase_if(entries_, [&](const Breakpoint& b) { return b.file < 0 || b.file >= fileCount; });
    Reindex();
}

}  // namespace dpanalysis
