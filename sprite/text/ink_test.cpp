// The bit rows under the text planes: packing, growing by any stack of runs
// (whole-word shifts and small working memory included) and averaging,
// against direct per-pixel definitions.
#include "sprite/text/ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "sprite/text/glyph_renderer.h"
#include "sprite/text/raster.h"
#include "tests/support/text_test_support.h"

namespace {

using dravel::InkRows;

bool Bit(const InkRows& ink, int x, int y) { return (ink.Row(y)[x >> 6] >> (x & 63)) & 1; }

TEST(Ink, PackMarksEveryNonZeroByte) {
    std::mt19937 rng(7);
    for (int round = 0; round < 30; ++round) {
        const int w = 1 + int(rng() % 200), h = 1 + int(rng() % 5), pitch = w + int(rng() % 20);
        std::vector<uint8_t> bytes(size_t(pitch * h));
        for (uint8_t& b : bytes) b = rng() % 3 ? 0 : uint8_t(rng());
        for (bool simd : {false, true}) {
            InkRows ink;
            dravel::PackInk(ink, bytes.data(), pitch, w, h, simd);
            ASSERT_EQ(ink.Width(), w);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < ink.Words() * 64; ++x)
                    ASSERT_EQ(Bit(ink, x, y), x < w && bytes[size_t(y * pitch + x)] != 0) << x << "," << y;
        }
    }
}

// Spans rising to the centre row and falling after it, with jumps beyond a
// word, cut to small limits; the working memory squeezed to one block.
TEST(Ink, GrowMatchesTheRunsInEveryForm) {
    std::mt19937 rng(117);
    dravel::InkScratch scratch;
    for (int round = 0; round < 60; ++round) {
        // Every fourth round a disc whose rows jump from 0 to over 127: growth by whole words.
        const bool jump = round % 4 == 0;
        const int w = 1 + int(rng() % (jump ? 20 : 90)), h = 1 + int(rng() % (jump ? 4 : 12));
        const int f = jump ? 130 + int(rng() % 30) : int(rng() % 12);
        std::vector<int32_t> spans(size_t(2 * f + 1), -1);
        int32_t s = -1;
        for (int i = 0; i <= f; ++i)
            spans[size_t(i)] = s = jump ? (i == 0 ? 0 : std::max<int32_t>(s, f - int32_t(rng() % 3)))
                                        : std::min<int32_t>(f, s + int32_t(rng() % 4));
        s = spans[size_t(f)];
        for (int i = f + 1; i < 2 * f + 1; ++i)
            spans[size_t(i)] = s = jump ? spans[size_t(2 * f - i)] : std::max<int32_t>(-1, s - int32_t(rng() % 5));
        InkRows in;
        in.Reset(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rng() % 5 == 0 || (y > 0 && Bit(in, x, y - 1) && rng() % 2)) in.Row(y)[x >> 6] |= uint64_t(1) << (x & 63);
        const int fullW = w + 2 * f, fullH = h + 2 * f;
        std::vector<uint8_t> model(size_t(fullW * fullH), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Bit(in, x, y))
                    for (int i = 0; i < 2 * f + 1; ++i)
                        for (int j = f - spans[size_t(i)]; j <= f + spans[size_t(i)]; ++j) model[size_t((y + i) * fullW + x + j)] = 1;
        const int limitW = round % 3 ? fullW : fullW - int(rng() % fullW), limitH = round % 5 ? fullH : 1 + int(rng() % fullH);
        for (bool simd : {false, true})
            for (int64_t budget : {int64_t(1) << 19, int64_t(1)}) {
                SCOPED_TRACE(::testing::Message() << "round " << round << " simd " << simd << " budget " << budget);
                // Working memory left over from before holds anything.
                std::fill(scratch.rows.begin(), scratch.rows.end(), ~uint64_t(0));
                scratch.budgetWords = budget;
                InkRows out;
                dravel::GrowInk(out, in, spans, limitW, limitH, scratch, simd);
                ASSERT_EQ(out.Width(), std::min(limitW, fullW));
                ASSERT_EQ(out.Height(), std::min(limitH, fullH));
                for (int y = 0; y < out.Height(); ++y)
                    for (int x = 0; x < out.Words() * 64; ++x)
                        ASSERT_EQ(Bit(out, x, y), x < out.Width() && model[size_t(y * fullW + x)]) << x << "," << y;
            }
    }
}

// Offsets (row, column) of a stack of runs, as GrowInk reads them.
std::vector<std::pair<int, int>> Cells(const std::vector<int32_t>& spans) {
    std::vector<std::pair<int, int>> out;
    const int f = int(spans.size()) / 2;
    for (int i = 0; i < int(spans.size()); ++i)
        for (int j = -spans[size_t(i)]; j <= spans[size_t(i)]; ++j) out.emplace_back(i - f, j);
    return out;
}

// Cells of a grown by b, as a sorted set.
std::vector<std::pair<int, int>> Sum(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b) {
    std::vector<std::pair<int, int>> out;
    for (auto p : a)
        for (auto q : b) out.emplace_back(p.first + q.first, p.second + q.second);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<int32_t> RandomRuns(std::mt19937& rng, int f) {
    std::vector<int32_t> spans(size_t(2 * f + 1), -1);
    int32_t s = int32_t(rng() % 3) - 1;
    for (int i = 0; i <= f; ++i) spans[size_t(i)] = s = std::min<int32_t>(3 * f, s + int32_t(rng() % 4));
    spans[size_t(f)] = s = std::max(s, 0);  // a stack with no run at all grows nothing
    for (int i = f + 1; i < 2 * f + 1; ++i) spans[size_t(i)] = s = std::max<int32_t>(-1, s - int32_t(rng() % 4));
    return spans;
}

// A split, when found, gives the outer cells exactly; one is found whenever
// the outer stack was made as the inner grown by another; real discs split
// (or not) as their cells say; and growing in two steps gives the bits of one.
TEST(Ink, SplitGrowthIsExact) {
    std::mt19937 rng(41);
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        const std::vector<int32_t> inner = RandomRuns(rng, int(rng() % 5)), extra = RandomRuns(rng, int(rng() % 5));
        std::vector<int32_t> outer;
        if (round % 2) {
            // Made by growth: the stack of the summed cells' rows.
            const auto cells = Sum(Cells(inner), Cells(extra));
            const int f = int(inner.size() + extra.size() - 2) / 2;
            outer.assign(size_t(2 * f + 1), -1);
            for (auto c : cells) outer[size_t(c.first + f)] = std::max(outer[size_t(c.first + f)], c.second);
        } else {
            outer = RandomRuns(rng, int(inner.size() / 2) + int(rng() % 4));
        }
        std::vector<int32_t> rest{7};
        const bool split = dravel::SplitGrowth(outer, inner, rest);
        auto made = Cells(outer);
        std::sort(made.begin(), made.end());
        if (round % 2) {
            ASSERT_TRUE(split) << "round " << round << " " << ::testing::PrintToString(inner) << " "
                               << ::testing::PrintToString(extra) << " " << ::testing::PrintToString(outer);
            ASSERT_EQ(rest.size(), extra.size());
        }
        if (split) {
            ++found;
            ASSERT_EQ(Sum(Cells(inner), Cells(rest)), made) << "round " << round;
        } else {
            ASSERT_TRUE(rest.empty());
        }
    }
    EXPECT_GT(found, 150);
    // Discs at four times the size: bold 1 under edge 2 (or 3) splits, under 1.5 it cannot.
    struct Pair {
        float inner, outer;
        bool split;
    } pairs[] = {{1, 2, true}, {1, 3, true}, {1, 1.5f, false}, {0.5f, 2, false}, {2, 3, false}};
    for (const Pair& p : pairs) {
        dravel::CSurface8bpp a, b;
        dravel::BuildDiscMask(a, p.inner);
        dravel::BuildDiscMask(b, p.outer);
        std::vector<int32_t> rest;
        EXPECT_EQ(dravel::SplitGrowth(b.discSpans, a.discSpans, rest), p.split) << p.inner << " " << p.outer;
        // Two growths of random ink, through the rest, give the bits of the one.
        if (!p.split) continue;
        InkRows in;
        in.Reset(70, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 70; ++x)
                if (rng() % 6 == 0) in.Row(y)[x >> 6] |= uint64_t(1) << (x & 63);
        for (bool simd : {false, true}) {
            dravel::InkScratch scratch;
            InkRows once, first, twice;
            dravel::GrowInk(once, in, b.discSpans, 1 << 20, 1 << 20, scratch, simd);
            dravel::GrowInk(first, in, a.discSpans, 1 << 20, 1 << 20, scratch, simd);
            dravel::GrowInk(twice, first, rest, 1 << 20, 1 << 20, scratch, simd);
            ASSERT_EQ(twice.Width(), once.Width());
            ASSERT_EQ(twice.Height(), once.Height());
            for (int y = 0; y < once.Height(); ++y)
                for (int q = 0; q < once.Words(); ++q) ASSERT_EQ(twice.Row(y)[q], once.Row(y)[q]) << y << " " << simd;
        }
    }
}

// Every count of set samples, partial words and rows past the source, both forms.
TEST(Ink, DownsampleCountsSixteenSamples) {
    std::mt19937 rng(16);
    surfacefactory::CreateComponent();
    ISurfaceFactory* factory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    for (int round = 0; round < 20; ++round) {
        const int w = 1 + int(rng() % 300), h = 1 + int(rng() % 30);
        InkRows ink;
        ink.Reset(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rng() % 4 < uint32_t(round % 5)) ink.Row(y)[x >> 6] |= uint64_t(1) << (x & 63);
        const int sw = w - int(rng() % 9), sh = h - int(rng() % 5);
        const int dw = (w + 3) / 4 + int(rng() % 3), dh = (h + 3) / 4 + int(rng() % 3);
        for (bool simd : {false, true}) {
            ISurface* d = factory->Create(dw, dh, 32);
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x)
                    for (int c = 0; c < 4; ++c) d->GetPixelAddress(x, y)[c] = uint8_t(x * 7 + y * 3 + c);
            dravel::DownsampleInk(*d, ink, sw, sh, simd);
            for (int Y = 0; Y < dh; ++Y)
                for (int X = 0; X < dw; ++X) {
                    int sum = 0;
                    for (int y = 4 * Y; y < 4 * Y + 4; ++y)
                        for (int x = 4 * X; x < 4 * X + 4; ++x) sum += (x < sw && y < sh && Bit(ink, x, y)) ? 255 : 0;
                    const uint8_t* p = d->GetPixelAddress(X, Y);
                    ASSERT_EQ(p[3], sum >> 4) << X << "," << Y << " simd " << simd;
                    for (int c = 0; c < 3; ++c) ASSERT_EQ(p[c], uint8_t(X * 7 + Y * 3 + c));
                }
            d->Release();
        }
    }
    surfacefactory::DestroyComponent();
}

}  // namespace
