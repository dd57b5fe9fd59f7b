#include "sprite/text/ink.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <type_traits>

namespace dravel {

namespace {

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;

// Bit i of a byte becomes byte i of the word (0 or 255).
constexpr auto kSpread = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i)) t[size_t(b)] |= uint64_t(0xFF) << (8 * i);
    return t;
}();

// Bit j of the result: byte j of v is not 0.
inline uint64_t NonZeroBytes(uint64_t v) {
    const uint64_t t = (((v & kLow7) + kLow7) | v) & kHigh;
    return ((t >> 7) * 0x0102040810204080ull) >> 56;
}

// dst = src moved s columns up (towards higher x), over words words.
void MoveUp(uint64_t* dst, const uint64_t* src, int64_t srcWords, int64_t words, int64_t s) {
    const int64_t q = s >> 6, r = s & 63;
    auto at = [&](int64_t a) { return a >= 0 && a < srcWords ? src[a] : 0; };
    if (r == 0) {
        for (int64_t k = 0; k < words; ++k) dst[k] = at(k - q);
        return;
    }
    uint64_t below = at(-q - 1);
    for (int64_t k = 0; k < words; ++k) {
        const uint64_t v = at(k - q);
        dst[k] = v << r | below >> (64 - r);
        below = v;
    }
}

// Rows of words words laid end to end, each after a 0 guard word, with one
// more guard at the end: count x (words + 1) + 1 words.
struct RowSet {
    uint64_t* base;
    int64_t count, words;
    int64_t Stride() const { return words + 1; }
    int64_t Length() const { return count * Stride() + 1; }
    uint64_t* Row(int64_t i) const { return base + i * Stride() + 1; }
};

// dst = src | src moved s columns either way, row by row. The rows are
// treated as one long run of words: a shift below 64 carries a row's bits
// only into the guards beside it, which are cleared afterwards.
void Smear(const RowSet& dst, const RowSet& src, int64_t s, bool simd) {
    const int64_t n = src.Length();
    uint64_t* d = dst.base;
    const uint64_t* p = src.base;
    if (s < 64) {
        const int r = int(s);
        int64_t k = 1;
        if (simd) {
            const __m128i left = _mm_cvtsi32_si128(r), right = _mm_cvtsi32_si128(64 - r);
            for (; k + 2 <= n - 1; k += 2) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
                const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 1));
                const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
                const __m128i up = _mm_or_si128(_mm_sll_epi64(v, left), _mm_srl_epi64(below, right));
                const __m128i down = _mm_or_si128(_mm_srl_epi64(v, left), _mm_sll_epi64(above, right));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_or_si128(v, _mm_or_si128(up, down)));
            }
        }
        for (; k < n - 1; ++k) {
            const uint64_t v = p[k];
            d[k] = v | v << r | p[k - 1] >> (64 - r) | v >> r | p[k + 1] << (64 - r);
        }
        for (int64_t i = 1; i < src.count; ++i) d[i * src.Stride()] = 0;
        return;
    }
    // Shifts of whole words (radii beyond 16 pixels), row by row.
    const int64_t q = s >> 6, r = s & 63, w = src.words;
    for (int64_t i = 0; i < src.count; ++i) {
        const uint64_t* x = src.Row(i);
        uint64_t* y = dst.Row(i);
        for (int64_t k = 0; k < w; ++k) {
            uint64_t v = x[k];
            if (k - q >= 0) v |= x[k - q] << r | (r && k - q - 1 >= 0 ? x[k - q - 1] >> (64 - r) : 0);
            if (k + q < w) v |= x[k + q] >> r | (r && k + q + 1 < w ? x[k + q + 1] << (64 - r) : 0);
            y[k] = v;
        }
    }
    for (int64_t i = 1; i < src.count; ++i) d[i * src.Stride()] = 0;
}

// The steps that grow a run by d either way: a run grown by c grows by up to
// c + 1 more in one step and stays one run.
int64_t StepCount(int64_t d) {
    int64_t n = 0;
    for (int64_t c = 0; c < d; c += std::min(c + 1, d - c)) ++n;
    return n;
}

// ORs each block's grown rows into the out rows they reach. Out row y + t
// takes the disc rows i with y + t - i inside the block; their runs nest, so
// only the widest (the row nearest the centre) counts: rows t < f take disc
// row t, the k rows from f the centre row, the f rows after them disc row
// t - k + 1. discRows[i] is disc row i's grown rows (stride apart, one per
// block); rows outside i0 .. i1 add nothing. W: the out row's words when
// known (1 to 4), else 0.
template <int W, bool Simd>
void OrBlocks(uint64_t* out0, int64_t outWords, int64_t oh, const uint64_t* const* discRows, int64_t f, int64_t i0,
              int64_t i1, const int32_t* blocks, int64_t count, int64_t stride) {
    const int64_t ow = W ? W : outWords;
    auto orRow = [ow](uint64_t* o, const uint64_t* g) {
        int64_t q = 0;
        if constexpr (Simd) {
            // Two words to an operation.
            for (; q + 2 <= (W ? W : ow); q += 2) {
                __m128i* to = reinterpret_cast<__m128i*>(o + q);
                _mm_storeu_si128(to, _mm_or_si128(_mm_loadu_si128(to),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + q))));
            }
        }
        for (; q < (W ? W : ow); ++q) o[q] |= g[q];
    };
    for (int64_t b = 0; b < count; ++b) {
        const int64_t y = blocks[2 * b], k = blocks[2 * b + 1], at = b * stride;
        // Out rows t from i0 to the last one disc row i1 reaches, within out.
        const int64_t end = std::min(i1 + k, oh - y);
        const int64_t upper = std::min(f, end), middle = std::min(f + k, end);
        uint64_t* o = out0 + (y + i0) * ow;
        int64_t t = i0;
        for (; t < upper; ++t, o += ow) orRow(o, discRows[t] + at);
        const uint64_t* centre = discRows[f] + at;
        for (; t < middle; ++t, o += ow) orRow(o, centre);
        for (; t < end; ++t, o += ow) orRow(o, discRows[t - k + 1] + at);
    }
}

}  // namespace

void InkRows::Reset(int64_t width, int64_t height) {
    if (width < 1 || height < 1) width = height = 0;
    width_ = int32_t(width);
    height_ = int32_t(height);
    words_ = int32_t((width + 63) >> 6);
    bits_.assign(size_t(words_) * size_t(height_), 0);
}

void PackInk(InkRows& out, const uint8_t* bytes, int64_t pitch, int64_t width, int64_t height, bool simd) {
    out.Reset(bytes ? width : 0, height);
    const int64_t w = out.Width(), h = out.Height();
    const __m128i zero = _mm_setzero_si128();
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* src = bytes + y * pitch;
        uint64_t* dst = out.Row(y);
        int64_t x = 0;
        if (simd) {
            // Sixteen bytes to a compare: the zero bytes' mask, inverted.
            auto ink16 = [&](int64_t at) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
                return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) ^ 0xFFFFu);
            };
            for (; x + 64 <= w; x += 64)
                dst[x >> 6] = ink16(x) | ink16(x + 16) << 16 | ink16(x + 32) << 32 | ink16(x + 48) << 48;
            for (; x + 16 <= w; x += 16) dst[x >> 6] |= ink16(x) << (x & 63);
        }
        for (; x + 8 <= w; x += 8) {
            uint64_t v;
            std::memcpy(&v, src + x, 8);
            if (v) dst[x >> 6] |= NonZeroBytes(v) << (x & 63);
        }
        for (; x < w; ++x)
            if (src[x]) dst[x >> 6] |= uint64_t(1) << (x & 63);
    }
}

void GrowInk(InkRows& out, const InkRows& in, const std::vector<int32_t>& spans, int64_t limitWidth,
             int64_t limitHeight, InkScratch& scratch, bool simd) {
    const int64_t n = int64_t(spans.size()), f = (n - 1) / 2;
    if (n == 0 || in.Width() == 0) {
        out.Reset(0, 0);
        return;
    }
    // The work rows hold the whole grown width, so no ink is cut off before
    // its growth is complete; out takes what fits.
    const int64_t fullWidth = in.Width() + 2 * f;
    out.Reset(std::min(limitWidth, fullWidth), std::min(limitHeight, in.Height() + 2 * f));
    if (out.Width() == 0) return;
    // The distinct half widths, smallest first, and each disc row's.
    std::vector<int32_t>& widths = scratch.widths;
    widths.clear();
    for (int32_t s : spans)
        if (s >= 0) widths.push_back(s);
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    if (widths.empty()) return;
    scratch.levelOf.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i)
        scratch.levelOf[size_t(i)] =
            spans[size_t(i)] < 0
                ? -1
                : int32_t(std::lower_bound(widths.begin(), widths.end(), spans[size_t(i)]) - widths.begin());
    // Raster rows equal to the one above form blocks; only blocks with ink count.
    const int64_t inWords = in.Words();
    std::vector<int32_t>& blocks = scratch.blocks;
    // Where each block starts, then the blocks with ink, both found without
    // a branch per row: rows of a glyph change too irregularly to guess.
    const int64_t h = in.Height();
    blocks.resize(size_t(3 * h + 3));
    int32_t* const starts = blocks.data() + 2 * h + 2;
    int64_t nb = 0;
    const auto findStarts = [&](auto w) {
        constexpr int64_t W = decltype(w)::value;  // the row's words when known, else 0
        const int64_t rw = W ? W : inWords;
        starts[nb++] = 0;
        for (int64_t y = 1; y < h; ++y) {
            const uint64_t *row = in.Row(y), *above = row - rw;
            uint64_t d = 0;
            for (int64_t q = 0; q < (W ? W : rw); ++q) d |= row[q] ^ above[q];
            starts[nb] = int32_t(y);
            nb += d != 0;
        }
    };
    switch (inWords) {
        case 2: findStarts(std::integral_constant<int64_t, 2>()); break;
        case 3: findStarts(std::integral_constant<int64_t, 3>()); break;
        default: findStarts(std::integral_constant<int64_t, 0>());
    }
    starts[nb] = int32_t(h);
    int64_t kept = 0;
    for (int64_t i = 0; i < nb; ++i) {
        const uint64_t* row = in.Row(starts[i]);
        uint64_t any = 0;
        for (int64_t q = 0; q < inWords; ++q) any |= row[q];
        blocks[size_t(2 * kept)] = starts[i];
        blocks[size_t(2 * kept + 1)] = starts[i + 1] - starts[i];
        kept += any != 0;
    }
    blocks.resize(size_t(2 * kept));
    const int64_t count = int64_t(blocks.size()) / 2;
    if (count == 0) return;
    // Each block's row grown by each distinct half width, many blocks at
    // once: set 0 is the rows moved to the plane's columns, set j + 1 set j
    // grown by the next width; one more set is spare. Blocks go in chunks
    // that keep this near a few MiB however wide the disc.
    const int64_t levels = int64_t(widths.size()), words = (fullWidth + 63) >> 6, stride = words + 1;
    const int64_t chunk = std::clamp<int64_t>(scratch.budgetWords / ((levels + 2) * stride), 1, count);
    const int64_t length = chunk * stride + 1;
    // Every word but the guards is written before it is read.
    if (scratch.rows.size() < size_t(length * (levels + 2))) scratch.rows.resize(size_t(length * (levels + 2)));
    std::vector<const uint64_t*>& first = scratch.levelRows;
    first.resize(size_t(levels));
    const int32_t* levelOf = scratch.levelOf.data();
    const int64_t outWords = out.Words(), oh = out.Height();
    uint64_t* const out0 = out.Row(0);
    // Disc rows without a run read rows of zeros, so the loops below never branch on them.
    if (scratch.zeroRow.size() < size_t(length)) scratch.zeroRow.assign(size_t(length), 0);
    std::vector<const uint64_t*>& discRows = scratch.discRows;
    discRows.resize(size_t(n));
    // Rows outside the first and last run add nothing.
    int64_t i0 = 0, i1 = n - 1;
    while (levelOf[i0] < 0) ++i0;
    while (levelOf[i1] < 0) --i1;
    for (int64_t b0 = 0; b0 < count; b0 += chunk) {
        const int64_t cc = std::min(chunk, count - b0);
        auto set = [&](int64_t i) { return RowSet{scratch.rows.data() + i * length, cc, words}; };
        // Guards start at 0; a smear clears those between rows itself.
        for (int64_t g = 0; g <= cc; ++g) set(0).base[g * stride] = 0;
        for (int64_t i = 1; i < levels + 2; ++i) set(i).base[0] = set(i).base[cc * stride] = 0;
        const RowSet moved = set(0);
        for (int64_t b = 0; b < cc; ++b) MoveUp(moved.Row(b), in.Row(blocks[size_t(2 * (b0 + b))]), inWords, words, f);
        RowSet previous = moved;
        const RowSet spare = set(levels + 1);
        for (int64_t j = 0; j < levels; ++j) {
            const int64_t d = widths[size_t(j)] - (j ? widths[size_t(j - 1)] : 0);
            const int64_t steps = StepCount(d);
            if (steps > 0) {
                // Alternate between the set's own rows and the spare so the last step lands in its own.
                const RowSet own = set(j + 1);
                RowSet from = previous, to = steps % 2 ? own : spare;
                for (int64_t c = 0; c < d;) {
                    const int64_t s = std::min(c + 1, d - c);
                    Smear(to, from, s, simd);
                    c += s;
                    from = to;
                    to = (to.base == own.base) ? spare : own;
                }
                previous = own;
            }
            first[size_t(j)] = previous.Row(0);
        }
        for (int64_t i = 0; i < n; ++i)
            discRows[size_t(i)] = levelOf[i] >= 0 ? first[size_t(levelOf[i])] : scratch.zeroRow.data();
        const auto orBlocks = [&](auto w, auto simdForm) {
            OrBlocks<decltype(w)::value, decltype(simdForm)::value>(out0, outWords, oh, discRows.data(), f, i0, i1,
                                                                    blocks.data() + 2 * b0, cc, stride);
        };
        const auto withWords = [&](auto simdForm) {
            switch (outWords) {
                case 1: orBlocks(std::integral_constant<int, 1>(), simdForm); break;
                case 2: orBlocks(std::integral_constant<int, 2>(), simdForm); break;
                case 3: orBlocks(std::integral_constant<int, 3>(), simdForm); break;
                case 4: orBlocks(std::integral_constant<int, 4>(), simdForm); break;
                default: orBlocks(std::integral_constant<int, 0>(), simdForm);
            }
        };
        if (simd)
            withWords(std::true_type());
        else
            withWords(std::false_type());
    }
    // Runs no wider than f never reach past the full width, so a full-width out has nothing to cut.
    if (const int64_t tail = out.Width() & 63; tail && (out.Width() < fullWidth || widths.back() > f)) {
        const uint64_t mask = (uint64_t(1) << tail) - 1;
        for (int64_t y = 0; y < oh; ++y) out.Row(y)[outWords - 1] &= mask;
    }
}

bool SplitGrowth(const std::vector<int32_t>& outer, const std::vector<int32_t>& inner, std::vector<int32_t>& rest) {
    rest.clear();
    const int64_t no = int64_t(outer.size()), ni = int64_t(inner.size());
    if (no % 2 == 0 || ni % 2 == 0 || ni > no) return false;
    const int64_t fo = no / 2, fi = ni / 2, fr = fo - fi;
    auto at = [](const std::vector<int32_t>& v, int64_t i) { return i >= 0 && i < int64_t(v.size()) ? v[size_t(i)] : -1; };
    // Row r of the rest: the widest run that no inner row p carries past outer row r + p.
    std::vector<int32_t> r(size_t(2 * fr + 1), -1);
    bool anyInner = false;
    for (int64_t i = 0; i < 2 * fr + 1; ++i) {
        int64_t m = INT32_MAX;
        for (int64_t p = 0; p < ni; ++p) {
            if (inner[size_t(p)] < 0) continue;
            anyInner = true;
            const int32_t o = at(outer, i + p);  // outer row (i - fr) + (p - fi), offset by fo
            m = std::min<int64_t>(m, o < 0 ? -1 : int64_t(o) - inner[size_t(p)]);
        }
        r[size_t(i)] = int32_t(std::max<int64_t>(-1, m));
    }
    if (!anyInner) return false;
    // GrowInk's shape: runs widening to the centre row, narrowing after it.
    for (int64_t i = 0; i < fr; ++i)
        if (r[size_t(i)] > r[size_t(i + 1)] || r[size_t(2 * fr - i)] > r[size_t(2 * fr - i - 1)]) return false;
    if (r[size_t(fr)] < 0) return false;
    // Inner then rest must give every outer row exactly.
    for (int64_t o = 0; o < no; ++o) {
        int64_t m = -1;
        for (int64_t p = 0; p < ni; ++p) {
            const int32_t sr = at(r, o - p);
            if (inner[size_t(p)] >= 0 && sr >= 0) m = std::max<int64_t>(m, int64_t(inner[size_t(p)]) + sr);
        }
        if (m != outer[size_t(o)]) return false;
    }
    rest = std::move(r);
    return true;
}

void ExpandInk(uint8_t* bytes, int64_t pitch, const InkRows& ink) {
    const int64_t groups = (int64_t(ink.Width()) + 7) >> 3;
    for (int64_t y = 0; y < ink.Height(); ++y) {
        const uint64_t* src = ink.Row(y);
        uint8_t* dst = bytes + y * pitch;
        for (int64_t g = 0; g < groups; ++g) {
            const uint64_t b = (src[g >> 3] >> (8 * (g & 7))) & 0xFF;
            if (!b) continue;
            uint64_t v;
            std::memcpy(&v, dst + 8 * g, 8);
            v |= kSpread[b];
            std::memcpy(dst + 8 * g, &v, 8);
        }
    }
}

void DownsampleInk(ISurface& destination, const InkRows& ink, int32_t sourceWidth, int32_t sourceHeight, bool simd) {
    uint8_t* d0 = destination.GetPixelAddress(0, 0);
    if (!d0) return;
    const int64_t dw = destination.GetWidth(), dh = destination.GetHeight(), dp = destination.GetPitch();
    const int64_t sw = std::min<int64_t>(std::max(sourceWidth, 0), ink.Width());
    const int64_t sh = std::min<int64_t>(std::max(sourceHeight, 0), ink.Height());
    constexpr uint64_t m1 = 0x5555555555555555ull, m2 = 0x3333333333333333ull, m4 = 0x0F0F0F0F0F0F0F0Full;
    constexpr uint64_t ones = 0x0101010101010101ull;
    const __m128i zero = _mm_setzero_si128(), colour = _mm_set1_epi32(0x00FFFFFF);
    if (sw == 0 || sh == 0) {
        for (int64_t Y = 0; Y < dh; ++Y)
            for (int64_t X = 0; X < dw; ++X) d0[Y * dp + 4 * X + 3] = 0;
        return;
    }
    const int64_t lastWord = ink.Words() - 1;
    for (int64_t Y = 0; Y < dh; ++Y) {
        uint8_t* d = d0 + Y * dp;
        // Rows past the source read as row 0 masked to nothing.
        const uint64_t* rows[4];
        uint64_t rowMask[4];
        for (int i = 0; i < 4; ++i) {
            const bool inside = 4 * Y + i < sh;
            rows[i] = ink.Row(inside ? 4 * Y + i : 0);
            rowMask[i] = inside ? ~uint64_t(0) : 0;
        }
        auto put16 = [&](uint8_t* p, __m128i a) {
            // Sixteen alphas in pixel order, each moved to byte 3 of its pixel.
            const __m128i lo = _mm_unpacklo_epi8(zero, a), hi = _mm_unpackhi_epi8(zero, a);
            const __m128i quads[4] = {_mm_unpacklo_epi16(zero, lo), _mm_unpackhi_epi16(zero, lo),
                                      _mm_unpacklo_epi16(zero, hi), _mm_unpackhi_epi16(zero, hi)};
            for (int q = 0; q < 4; ++q) {
                __m128i* px = reinterpret_cast<__m128i*>(p + 16 * q);
                _mm_storeu_si128(px, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(px), colour), quads[q]));
            }
        };
        int64_t k = 0;
        if (simd) {
            // Two words of each row at once: 32 destination pixels, the same
            // counting as below in both 64-bit lanes.
            const __m128i M1 = _mm_set1_epi8(0x55), M2 = _mm_set1_epi8(0x33), M4 = _mm_set1_epi8(0x0F);
            const __m128i high = _mm_set1_epi8(char(0xF0)), low = _mm_set1_epi8(0x0F), one = _mm_set1_epi8(1);
            __m128i rowKeep[4];
            for (int i = 0; i < 4; ++i) rowKeep[i] = _mm_set1_epi64x(int64_t(rowMask[i]));
            for (; 16 * (k + 2) <= dw && k + 1 <= lastWord; k += 2) {
                auto wordMask = [&](int64_t kw) {
                    const int64_t left = sw - 64 * kw;
                    return left >= 64 ? ~uint64_t(0) : (left > 0 ? (uint64_t(1) << left) - 1 : 0);
                };
                const __m128i mask = _mm_set_epi64x(int64_t(wordMask(k + 1)), int64_t(wordMask(k)));
                auto groups = [&](int i) {
                    __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + k)),
                                              _mm_and_si128(mask, rowKeep[i]));
                    v = _mm_sub_epi64(v, _mm_and_si128(_mm_srli_epi64(v, 1), M1));
                    return _mm_add_epi64(_mm_and_si128(v, M2), _mm_and_si128(_mm_srli_epi64(v, 2), M2));
                };
                const __m128i p0 = _mm_add_epi64(groups(0), groups(1)), p1 = _mm_add_epi64(groups(2), groups(3));
                const __m128i even = _mm_add_epi8(_mm_and_si128(p0, M4), _mm_and_si128(p1, M4));
                const __m128i odd = _mm_add_epi8(_mm_and_si128(_mm_srli_epi64(p0, 4), M4),
                                                 _mm_and_si128(_mm_srli_epi64(p1, 4), M4));
                auto alpha = [&](__m128i c) {
                    const __m128i set = _mm_cmpgt_epi8(c, zero);
                    const __m128i top = _mm_and_si128(_mm_slli_epi16(_mm_sub_epi8(c, one), 4), high);
                    return _mm_and_si128(_mm_or_si128(top, low), set);
                };
                const __m128i ae = alpha(even), ao = alpha(odd);
                put16(d + 64 * k, _mm_unpacklo_epi8(ae, ao));
                put16(d + 64 * (k + 1), _mm_unpackhi_epi8(ae, ao));
            }
        }
        for (; 16 * k < dw; ++k) {
            // Columns 64k .. 64k + 63 of the four rows: 16 destination pixels.
            const int64_t left = sw - 64 * k, kk = std::min(k, lastWord);
            const uint64_t mask = left >= 64 ? ~uint64_t(0) : (left > 0 ? (uint64_t(1) << left) - 1 : 0);
            // Set bits per 4-column group (0..4); two rows summed stay within a nibble.
            auto groups = [&](int i) {
                uint64_t v = rows[i][kk] & mask & rowMask[i];
                v -= (v >> 1) & m1;
                return (v & m2) + ((v >> 2) & m2);
            };
            const uint64_t pair[2] = {groups(0) + groups(1), groups(2) + groups(3)};
            // Counts of the even groups in one word's bytes, the odd in the
            // other's; (255 c) >> 4 is 0 for c = 0, else (c - 1) x 16 + 15.
            uint64_t alpha[2] = {(pair[0] & m4) + (pair[1] & m4), ((pair[0] >> 4) & m4) + ((pair[1] >> 4) & m4)};
            for (uint64_t& c : alpha) {
                const uint64_t set = ((c + 0x7F * ones) >> 7) & ones;
                c = ((c - set) << 4) | (set * 0x0F);
            }
            uint8_t* p = d + 64 * k;
            const int64_t count = std::min<int64_t>(16, dw - 16 * k);
            if (simd && count == 16) {
                put16(p, _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(alpha[0])), _mm_cvtsi64_si128(int64_t(alpha[1]))));
                continue;
            }
            for (int64_t j = 0; j < count; ++j) p[4 * j + 3] = uint8_t(alpha[j & 1] >> (8 * (j >> 1)));
        }
    }
}

}  // namespace dravel
