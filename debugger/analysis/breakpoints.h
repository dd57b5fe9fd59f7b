#pragma once
// The source debugger's breakpoints, in the order they were added. The
// trace callback asks FindEnabledAt after every instruction, so the store
// keeps the enabled offsets sorted beside the list: an empty set answers at
// once and any other in one bisection.
#include <cstdint>
#include <string>
#include <vector>

namespace dpanalysis {

class SourceFileTable;

struct Breakpoint {
    int file = 0;
    int line = 0;  // 0-based, the line chosen (its code may begin on a line above)
    uint32_t offset = 0;
    bool enabled = true;
    std::string text;  // what the list shows
};

class BreakpointStore {
public:
    // Names come from this table for the entries' texts (may be null).
    explicit BreakpointStore(const SourceFileTable* files = nullptr) : files_(files) {}

    // Removes the breakpoint at (file, line), else adds an enabled one. True when added.
    bool Toggle(int file, int line, uint32_t offset);
    // Enabled or not.
    bool Has(int file, int line) const;
    bool FindEnabledAt(uint32_t offset, int* file, int* line) const {
        if (enabledOffsets_.empty()) return false;
        return FindEnabledAtSorted(offset, file, line);
    }
    void DeleteAll();
    // Flips the enabled flag of entry i and rewrites its text; false for no such entry.
    bool ToggleEnabled(int i);
    bool Delete(int i);
    // After a reload: entries whose file no longer exists are dropped.
    void DropFilesFrom(int fileCount);

    const std::vector<Breakpoint>& Entries() const { return entries_; }
    int Count() const { return int(entries_.size()); }
    // The largest text length when the last breakpoint was added.
    int WidestEntry() const { return widest_; }
    // The enabled offsets, sorted, and a count that grows at every change.
    const std::vector<uint32_t>& EnabledOffsets() const { return enabledOffsets_; }
    uint32_t Generation() const { return generation_; }

private:
    bool FindEnabledAtSorted(uint32_t offset, int* file, int* line) const;
    std::string Text(const Breakpoint& b, bool withMark) const;
    void Reindex();

    const SourceFileTable* files_;
    std::vector<Breakpoint> entries_;
    std::vector<uint32_t> enabledOffsets_;  // sorted, repeats kept
    int widest_ = 0;
    uint32_t generation_ = 0;
};

// The plain form: one pass over the list in order.
bool FindEnabledAtReference(const std::vector<Breakpoint>& entries, uint32_t offset, int* file, int* line);

}  // namespace dpanalysis
