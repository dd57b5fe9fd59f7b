#pragma once
// Text ink as bits, for growing planes and averaging them quickly: one bit a
// 4x pixel, 64 to a word, so a disc grows a whole word of pixels per
// operation instead of a byte at a time. The byte planes and the raster keep
// their bytes; these are exact shadows of them, which are only 0 or 255.
#include <cstdint>
#include <vector>

#include "include/surface.h"

namespace dravel {

// Rows of bits: bit x % 64 of word x / 64 of row y is pixel (x, y). Bits at
// or past the width are always 0.
class InkRows {
public:
    // width x height pixels, all clear (below 1 on a side: empty). Keeps its memory.
    void Reset(int64_t width, int64_t height);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Words() const { return words_; }
    uint64_t* Row(int64_t y) { return bits_.data() + y * words_; }
    const uint64_t* Row(int64_t y) const { return bits_.data() + y * words_; }

private:
    int32_t width_ = 0, height_ = 0, words_ = 0;
    std::vector<uint64_t> bits_;
};

// The ink of width x height bytes (rows pitch apart): a bit for every byte
// that is not 0. simd: with SSE2 compares.
void PackInk(InkRows& out, const uint8_t* bytes, int64_t pitch, int64_t width, int64_t height, bool simd);

// out = in grown by the disc whose row i (of spans.size() rows, centre f)
// covers the columns f - spans[i] .. f + spans[i] (none for -1): in pixel
// (x, y) sets out pixels (x + j, y + i) for |j - f| <= spans[i]. Spans
// must grow towards the centre row and shrink after it, as a disc's do. out
// is in + 2f wide and high, cut to limitWidth x limitHeight.
// scratch is working memory kept between calls; simd: with SSE2 shifts.
struct InkScratch {
    // About how many words of grown rows are kept at once.
    int64_t budgetWords = int64_t(1) << 19;
    std::vector<uint64_t> rows;
    std::vector<int32_t> widths, levelOf, blocks;
    std::vector<const uint64_t*> levelRows, discRows;
    std::vector<uint64_t> zeroRow;
};
void GrowInk(InkRows& out, const InkRows& in, const std::vector<int32_t>& spans, int64_t limitWidth,
             int64_t limitHeight, InkScratch& scratch, bool simd);

// Spans (as GrowInk takes them) that grow ink already grown by inner into
// exactly what growing it by outer gives, when some do: the largest such,
// checked row by row. False, with rest empty, when none does (or outer is
// not wider than inner by whole rows either way).
bool SplitGrowth(const std::vector<int32_t>& outer, const std::vector<int32_t>& inner, std::vector<int32_t>& rest);

// ORs 255 into every byte (rows pitch apart) whose bit is set. Writes whole
// 8-byte groups: the rows must have the ink's width raised to 8 bytes.
void ExpandInk(uint8_t* bytes, int64_t pitch, const InkRows& ink);

// What DownsampleToAlpha gives for the ink's bytes (255 for a set bit, 0
// else) over its first sourceWidth x sourceHeight pixels. simd: 32 pixels
// at a time with SSE2.
void DownsampleInk(ISurface& destination, const InkRows& ink, int32_t sourceWidth, int32_t sourceHeight, bool simd);

}  // namespace dravel
