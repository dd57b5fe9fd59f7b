#pragma once
// Code offsets to source lines and back. A line owns the code from its own
// offset up to the offset of the next line that has code, so the last line
// with code in a file never matches; the first table in file order wins, and
// a table is only asked when the offset lies within its bounds (which the
// "no code" marker raises to the top).
#include <cstdint>
#include <vector>

#include "debugger/analysis/debug_info.h"

namespace dpanalysis {

struct SourceLine {
    int file = -1;
    int line = -1;
    bool operator==(const SourceLine&) const = default;
};

class LineMap {
public:
    // Builds the sorted ranges of every table; the tables must outlive the map.
    void Build(const std::vector<LineTable>* tables);
    void Clear();

    SourceLine FindLine(uint32_t ip) const;
    // The nearest line at or above `line` of `file` that has code.
    bool FindCodeAtOrAbove(int file, int line, uint32_t* offset) const;

private:
    struct Range {
        uint32_t begin;
        uint32_t end;  // exclusive
        int line;
    };
    struct Index {
        // Ranges sorted by begin; when a table's code does not grow line by
        // line, ranges can overlap and the lowest line must win, so such a
        // table is searched line by line instead.
        std::vector<Range> ranges;
        bool ordered = true;
    };
    const std::vector<LineTable>* tables_ = nullptr;
    std::vector<Index> index_;
};

// The plain forms, one pass over the lines: the fast ones are tested against them.
SourceLine FindLineReference(const std::vector<LineTable>& tables, uint32_t ip);
bool FindCodeAtOrAboveReference(const std::vector<LineTable>& tables, int file, int line, uint32_t* offset);

}  // namespace dpanalysis
