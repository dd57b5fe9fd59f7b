#include "sprite/text/ink.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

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

// The alpha of 0..16 set samples of 255: (255 x count) >> 4.
constexpr auto kAlpha = [] {
    std::array<uint8_t, 17> t{};
    for (int c = 0; c <= 16; ++c) t[size_t(c)] = uint8_t(255 * c >> 4);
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
    for (int64_t k = 0; k < words; ++k) {
        const int64_t a = k - q;
        uint64_t v = a >= 0 && a < srcWords ? src[a] << r : 0;
        if (r && a - 1 >= 0 && a - 1 < srcWords) v |= src[a - 1] >> (64 - r);
        dst[k] = v;
    }
}

// dst = src | src moved s columns either way. Both rows have a 0 guard word
// before and after, which keeps the common s < 64 free of edge tests.
void Smear(uint64_t* dst, const uint64_t* src, int64_t words, int64_t s) {
    if (s < 64) {
        const int r = int(s);
        for (int64_t k = 0; k < words; ++k) {
            const uint64_t v = src[k];
            dst[k] = v | v << r | src[k - 1] >> (64 - r) | v >> r | src[k + 1] << (64 - r);
        }
        return;
    }
    const int64_t q = s >> 6, r = s & 63;
    for (int64_t k = 0; k < words; ++k) {
        uint64_t v = src[k];
        if (k - q >= 0) v |= src[k - q] << r | (r && k - q - 1 >= 0 ? src[k - q - 1] >> (64 - r) : 0);
        if (k + q < words) v |= src[k + q] >> r | (r && k + q + 1 < words ? src[k + q + 1] << (64 - r) : 0);
        dst[k] = v;
    }
}

// row = row grown by d columns either way, by doubling: a run grown by c
// grows by up to c + 1 more in one step and stays one run.
void Widen(uint64_t* row, uint64_t* tmp, int64_t words, int64_t d) {
    for (int64_t c = 0; c < d;) {
        const int64_t s = std::min(c + 1, d - c);
        Smear(tmp, row, words, s);
        std::memcpy(row, tmp, size_t(words) * 8);
        c += s;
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
            for (; x + 16 <= w; x += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
                const uint32_t m = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) ^ 0xFFFFu;
                dst[x >> 6] |= uint64_t(m) << (x & 63);
            }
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
             int64_t limitHeight, InkScratch& scratch) {
    const int64_t n = int64_t(spans.size()), f = (n - 1) / 2;
    if (n == 0 || in.Width() == 0) {
        out.Reset(0, 0);
        return;
    }
    // The work rows hold the whole grown width, so no ink is ever cut off
    // before its growth is complete; out takes what fits.
    const int64_t fullWidth = in.Width() + 2 * f;
    out.Reset(std::min(limitWidth, fullWidth), std::min(limitHeight, in.Height() + 2 * f));
    if (out.Width() == 0) return;
    // One grown row per distinct half width, smallest first: each is the one
    // before it grown by the difference.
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
    const int64_t levels = int64_t(widths.size());
    const int64_t words = (fullWidth + 63) >> 6, stride = words + 2;
    scratch.rows.assign(size_t((levels + 1) * stride), 0);
    auto level = [&](int64_t j) { return scratch.rows.data() + j * stride + 1; };
    uint64_t* tmp = level(levels);
    const int64_t inWords = in.Words(), outWords = out.Words(), oh = out.Height();
    for (int64_t y = 0; y < in.Height();) {
        const uint64_t* row = in.Row(y);
        // Rows below with the same ink form a block of k rows.
        int64_t k = 1;
        while (y + k < in.Height() && std::equal(row, row + inWords, in.Row(y + k))) ++k;
        if (std::any_of(row, row + inWords, [](uint64_t v) { return v != 0; })) {
            MoveUp(level(0), row, inWords, words, f);
            Widen(level(0), tmp, words, widths[0]);
            for (int64_t j = 1; j < levels; ++j) {
                std::memcpy(level(j), level(j - 1), size_t(words) * 8);
                Widen(level(j), tmp, words, widths[size_t(j)] - widths[size_t(j - 1)]);
            }
            // Out row y + t takes the disc rows i with y + t - i inside the
            // block; their runs nest, so only the widest (the row nearest
            // the centre) counts.
            for (int64_t t = 0; t < k + n - 1 && y + t < oh; ++t) {
                const int64_t lo = std::max<int64_t>(0, t - k + 1), hi = std::min(n - 1, t);
                const int32_t j = scratch.levelOf[size_t(std::clamp(f, lo, hi))];
                if (j < 0) continue;
                const uint64_t* g = level(j);
                uint64_t* o = out.Row(y + t);
                for (int64_t q = 0; q < outWords; ++q) o[q] |= g[q];
            }
        }
        y += k;
    }
    if (const int64_t tail = out.Width() & 63) {
        const uint64_t mask = (uint64_t(1) << tail) - 1;
        for (int64_t y = 0; y < oh; ++y) out.Row(y)[outWords - 1] &= mask;
    }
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

void DownsampleInk(ISurface& destination, const InkRows& ink, int32_t sourceWidth, int32_t sourceHeight) {
    uint8_t* d0 = destination.GetPixelAddress(0, 0);
    if (!d0) return;
    const int64_t dw = destination.GetWidth(), dh = destination.GetHeight(), dp = destination.GetPitch();
    const int64_t sw = std::min<int64_t>(std::max(sourceWidth, 0), ink.Width());
    const int64_t sh = std::min<int64_t>(std::max(sourceHeight, 0), ink.Height());
    constexpr uint64_t m1 = 0x5555555555555555ull, m2 = 0x3333333333333333ull, m4 = 0x0F0F0F0F0F0F0F0Full;
    for (int64_t Y = 0; Y < dh; ++Y) {
        uint8_t* d = d0 + Y * dp + 3;
        const uint64_t* rows[4];
        for (int i = 0; i < 4; ++i) rows[i] = 4 * Y + i < sh ? ink.Row(4 * Y + i) : nullptr;
        for (int64_t k = 0; 16 * k < dw; ++k) {
            // Columns 64k .. 64k + 63 of the four rows: 16 destination pixels.
            const int64_t left = sw - 64 * k;
            const uint64_t mask = left >= 64 ? ~uint64_t(0) : (left > 0 ? (uint64_t(1) << left) - 1 : 0);
            uint64_t pair[2] = {0, 0};
            for (int i = 0; i < 4; ++i) {
                if (!rows[i] || !mask) continue;
                uint64_t v = rows[i][k] & mask;
                v -= (v >> 1) & m1;
                v = (v & m2) + ((v >> 2) & m2);  // set bits per 4-column group, 0..4
                pair[i >> 1] += v;               // two rows: 0..8, still one nibble
            }
            // Even groups in the low nibble of each byte, odd ones in the high.
            const uint64_t even = (pair[0] & m4) + (pair[1] & m4), odd = ((pair[0] >> 4) & m4) + ((pair[1] >> 4) & m4);
            const int64_t count = std::min<int64_t>(16, dw - 16 * k);
            uint8_t* p = d + 64 * k;
            for (int64_t j = 0; j < count; ++j)
                p[4 * j] = kAlpha[((j & 1 ? odd : even) >> (8 * (j >> 1))) & 0xFF];
        }
    }
}

}  // namespace dravel
