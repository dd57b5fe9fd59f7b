// Box blurs along rows and along columns: a running window sum per colour byte
// turned into the mean by a division table, the edge pixels repeated.
#include <algorithm>
#include <vector>

#include "graph/engine/cgraph.h"
#include "graph/engine/pixels.h"

namespace graph {

namespace {

// The radius clamp against the line length n. A line of one pixel would get
// -1 from it (a table of negative size); the clamp stops at 0, a plain copy.
int ClampRadius(int r, int n) {
    if (r < 1)
        r = 1;
    else if (r >= n / 2)
        r = n / 2 - 1;
    return std::max(r, 0);
}

// A block blurred onto itself reads pixels it already wrote, so a running sum
// can leave the range of honest sums: it is looked up at the nearest end.
inline uint8_t Mean(const std::vector<uint8_t>& table, int sum) {
    return table[size_t(std::clamp(sum, 0, int(table.size()) - 1))];
}

std::vector<uint8_t> DivisionTable(int r) {
    const int n = 2 * r + 1;
    std::vector<uint8_t> t(size_t(510) * r + 256);
    for (size_t s = 0; s < t.size(); ++s) t[s] = uint8_t(s / n);
    return t;
}

}  // namespace

void CGraph::CopyWidthBlur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) {
    if (w <= 0 || h <= 0) return;
    const int r = ClampRadius(radius, w);
    const std::vector<uint8_t> table = DivisionTable(r);
    const px::Block b = px::MakeBlock(dst, dx, dy, src, sx, sy, w, h);
    for (int j = 0; j < h; ++j) {
        const uint8_t* p = b.s + j * b.sPitch;
        uint8_t* d = b.d + j * b.dPitch;
        auto at = [&](int k) { return p + 4 * std::clamp(k, 0, w - 1); };
        int sum[3];
        for (int c = 0; c < 3; ++c) {
            sum[c] = r * p[c];
            for (int k = 0; k <= r; ++k) sum[c] += at(k)[c];
        }
        for (int i = 0; i < w; ++i) {
            for (int c = 0; c < 3; ++c) d[4 * i + c] = Mean(table, sum[c]);
            if (i + 1 == w) break;
            const uint8_t *in = at(i + 1 + r), *out = at(i - r);
            for (int c = 0; c < 3; ++c) sum[c] += in[c] - out[c];
        }
    }
}

void CGraph::CopyHeightBlur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) {
    if (w <= 0 || h <= 0) return;
    const int r = ClampRadius(radius, h);
    const std::vector<uint8_t> table = DivisionTable(r);
    const px::Block b = px::MakeBlock(dst, dx, dy, src, sx, sy, w, h);
    auto row = [&](int k) { return b.s + std::clamp(k, 0, h - 1) * b.sPitch; };
    // Every column's window advances one row per pass, so each column sees its
    // reads and writes in the same order as when filtered on its own.
    std::vector<int> sum(size_t(3) * w);
    for (int i = 0; i < w; ++i)
        for (int c = 0; c < 3; ++c) {
            int s = r * b.s[4 * i + c];
            for (int k = 0; k <= r; ++k) s += row(k)[4 * i + c];
            sum[3 * i + c] = s;
        }
    for (int j = 0; j < h; ++j) {
        uint8_t* d = b.d + j * b.dPitch;
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < 3; ++c) d[4 * i + c] = Mean(table, sum[3 * i + c]);
        if (j + 1 == h) break;
        const uint8_t *in = row(j + 1 + r), *out = row(j - r);
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < 3; ++c) sum[3 * i + c] += in[4 * i + c] - out[4 * i + c];
    }
}

}  // namespace graph
