/*
 * Maps a code offset to the source line that owns it, and a line to the nearest code at or above
 * it. Build turns each table into sorted ranges for a binary search, and FindLine falls back to
 * the plain line-by-line scan for tables whose code goes backwards. Both routes must give the same
 * answer as the reference functions.
 */
#include "debugger/analysis/line_map.h"

#include <algorithm>

namespace dpanalysis {

namespace {

bool Considered(const LineTable& t, uint32_t ip) {
    return !t.offsets.empty() && ip >= t.lowest && ip <= t.highest;
}

int LineIn(const LineTable& t, uint32_t ip) {
    const auto& e = t.offsets;
    for (size_t i = 0; i < e.size(); ++i) {
        if (e[i] == kNoCode) continue;
        size_t j = i + 1;
        while (j < e.size() && e[j] == kNoCode) ++j;
        if (j < e.size() && e[i] <= ip && ip < e[j]) return int(i);
    }
    return -1;
}

}  // namespace

SourceLine FindLineReference(const std::vector<LineTable>& tables, uint32_t ip) {
    for (size_t f = 0; f < tables.size(); ++f) {
        if (!Considered(tables[f], ip)) continue;
        const int line = LineIn(tables[f], ip);
        // A table whose bounds admit ip may still have no line for it; the search then goes on to
        // the next table.
        if (line >= 0) return {int(f), line};
    }
    return {};
}

bool FindCodeAtOrAboveReference(const std::vector<LineTable>& tables, int file, int line, uint32_t* offset) {
    if (file < 0 || size_t(file) >= tables.size() || line < 0) return false;
    const auto& e = tables[size_t(file)].offsets;
    if (size_t(line) >= e.size()) return false;
    for (int k = line; k >= 0; --k) {
        if (e[size_t(k)] != kNoCode) {
            *offset = e[size_t(k)];
            return true;
        }
    }
    return false;
}

void LineMap::Clear() {
    tables_ = nullptr;
    index_.clear();
}

void LineMap::Build(const std::vector<LineTable>* tables) {
    // Just the pointer is kept, and FindLine reads the bounds through it, so a changed table list
    // needs another Build.
    tables_ = tables;
    index_.assign(tables->size(), Index{});
    for (size_t f = 0; f < tables->size(); ++f) {
        const auto& e = (*tables)[f].offsets;
        Index& ix = index_[f];
        int prev = -1;
        for (size_t i = 0; i < e.size(); ++i) {
            if (e[i] == kNoCode) continue;
            // An empty range matches nothing; a reversed one matches nothing
            // either, but then the line order is no longer the offset order.
            if (prev >= 0 && e[size_t(prev)] < e[i]) ix.ranges.push_back({e[size_t(prev)], e[i], prev});
            else if (prev >= 0 && e[size_t(prev)] > e[i]) ix.ordered = false;
            prev = int(i);
        }
        for (size_t k = 1; k < ix.ranges.size() && ix.ordered; ++k)
            if (ix.ranges[k].begin < ix.ranges[k - 1].end) ix.ordered = false;
        if (!ix.ordered) ix.ranges.clear();
    }
}

SourceLine LineMap::FindLine(uint32_t ip) const {
    if (!tables_) return {};
    for (size_t f = 0; f < index_.size(); ++f) {
        const LineTable& t = (*tables_)[f];
        if (!Considered(t, ip)) continue;
        const Index& ix = index_[f];
        if (!ix.ordered) {
            const int line = LineIn(t, ip);
            if (line >= 0) return {int(f), line};
            continue;
        }
        // The last range that begins at or below ip.
        auto it = std::upper_bound(ix.ranges.begin(), ix.ranges.end(), ip,
                                   [](uint32_t v, const Range& r) { return v < r.begin; });
        // Here ip lies before the first range, or the table has no ranges, and stepping back would
        // leave the vector.
        if (it == ix.ranges.begin()) continue;
        --it;
        if (ip < it->end) return {int(f), it->line};
    }
    return {};
}

bool LineMap::FindCodeAtOrAbove(int file, int line, uint32_t* offset) const {
    // Already one short walk up from the clicked line: the plain form is the form.
    return tables_ && FindCodeAtOrAboveReference(*tables_, file, line, offset);
}

}  // namespace dpanalysis
