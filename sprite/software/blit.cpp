// One per-pixel model for all 128 members, instantiated for every method and
// key; the SSE2 members run groups of four pixels with the same arithmetic.
#include "sprite/software/blit.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace dravel {

// The screen table is filled from the multiply table through mirrored indices, so the multiply
// loop has to finish first. Entry (128, 128) reads multiply at (127, 127), which is 16129 / 255 =
// 63, and stores 255 - 63 = 192.
void BuildBlendTables(BlendTables& t) {
    // The index is a sum of two bytes, at most 510, so one lookup clamps it to 255 without a
    // branch.
    for (int k = 0; k < 512; ++k) t.saturation[k] = uint8_t(k < 256 ? k : 255);
    // Adding 1 to the doubled product never carries it over a multiple of 510, so the entry is
    // floor(i * j / 255): 128 by 128 gives 32769 / 510 = 64.
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) t.multiply[i * 256 + j] = uint8_t((2 * i * j + 1) / 510);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) t.screen[i * 256 + j] = uint8_t(255 - t.multiply[(255 - i) * 256 + (255 - j)]);
}

namespace {

// What one call needs inside its loops, read once.
struct Context {
    const uint8_t* sat;
    const uint8_t* screen;
    int rate;
    // Filled only for keys with the colour bit; the other members never read them.
    int add[4], mul[4];  // in byte order B, G, R, A; low bytes of the sprite's values
};

// The key is a template argument, so each test on it is settled at compile time. Pixel defines the
// result, Group has to reproduce it bit for bit, and Run walks the rows and feeds them.
template <int Method, unsigned Key>
struct Member {
    static constexpr bool kColor = Key & kBlitColor;
    static constexpr bool kClip = Key & kBlitClip;
    static constexpr bool kBlend = Key & kBlitBlend;
    static constexpr bool kAlpha = Key & kBlitAlpha;
    // Colour is not a weight: it changes the source pixel before any weighting, so a colour-only
    // key still counts as unweighted.
    static constexpr bool kWeighted = kClip || kBlend || kAlpha;
    static constexpr int kFactors = int(kClip) + int(kBlend) + int(kAlpha);

    // The order of the steps matters: colour the source, join the key's factors into one weight w,
    // then combine B, G and R with the target. The coloured alpha, not the raw one, enters the
    // weight.
    static inline uint32_t Pixel(uint32_t s, uint32_t d, uint32_t k, const Context& c) {
        int sc[4] = {int(s & 255), int(s >> 8 & 255), int(s >> 16 & 255), int(s >> 24)};
        // The index peaks at 255 + (255 * 255 >> 8) = 509, inside the 512 entries of the table.
        if constexpr (kColor)
            for (int i = 0; i < 4; ++i) sc[i] = c.sat[c.add[i] + ((sc[i] * c.mul[i]) >> 8)];
        // Unweighted normal drawing replaces the whole pixel, alpha included; every path below
        // keeps the target's alpha.
        if constexpr (Method == 0 && !kWeighted)
            return uint32_t(sc[0]) | uint32_t(sc[1]) << 8 | uint32_t(sc[2]) << 16 | uint32_t(sc[3]) << 24;
        int w = 0;
        if constexpr (kFactors == 3) {
            // Three bytes multiply to at most 16581375, which fits an int. Three factors of 128
            // give 2097152 >> 16 = 32.
            w = (sc[3] * c.rate * int(k >> 24)) >> 16;
        } else if constexpr (kFactors == 2) {
            // Alpha can only be f1 and the clipper only f2, so the rate takes whichever slot the
            // pair leaves free.
            const int f1 = kAlpha ? sc[3] : c.rate;
            const int f2 = kClip ? int(k >> 24) : c.rate;
            // The shift divides by 256, not 255, so two full factors of 255 give a weight of 254.
            w = (f1 * f2) >> 8;
        } else if constexpr (kFactors == 1) {
            w = kAlpha ? sc[3] : kBlend ? c.rate : int(k >> 24);
        }
        (void)k;
        (void)w;
        uint32_t out = d & 0xFF000000u;
        for (int i = 0; i < 3; ++i) {
            const int dc = int(d >> (8 * i) & 255);
            const int s1 = sc[i];
            int r;
            if constexpr (Method == 0) {
                // The difference may be negative and the shift floors it: 0 over 255 at weight 128
                // is -32640 >> 8 = -128, which leaves 127.
                r = dc + (((s1 - dc) * w) >> 8);
            } else if constexpr (Method == 1) {
                // Either sum is at most 510, so the lookup is in range: 200 + (100 * 128 >> 8)
                // stays 250, while 200 + 100 becomes 255.
                r = kWeighted ? c.sat[dc + ((s1 * w) >> 8)] : c.sat[dc + s1];
            } else {
                // Multiply shifts by 8 here and does not read the multiply table, so 255 by 255
                // gives 254. Group shifts the same way, and the two must change together.
                const int m = Method == 2 ? (s1 * dc) >> 8 : c.screen[dc * 256 + s1];
                r = kWeighted ? dc + (((m - dc) * w) >> 8) : m;
            }
            out |= uint32_t(r & 255) << (8 * i);
        }
        return out;
    }

    // Four pixels in 16-bit lanes: lo holds pixels 0 and 1, hi pixels 2 and 3.
    static inline __m128i Group(__m128i s, __m128i d, __m128i k, const __m128i& add16, const __m128i& mul16,
                                const __m128i& rate16) {
        // Products of two bytes reach 65025, which fits a 16-bit lane only as an unsigned value,
        // hence the logical shifts. Lanes run B, G, R, A, so every fourth lane is an alpha.
        const __m128i zero = _mm_setzero_si128();
        const __m128i c255 = _mm_set1_epi16(255);
        const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
        if constexpr (Method == 0 && !kWeighted && !kColor) return s;
        if constexpr (Method == 1 && !kWeighted && !kColor) {
            // Saturating byte addition gives min(d + s, 255) without widening. It also adds the
            // alphas, so the next line puts the target's back.
            const __m128i r = _mm_adds_epu8(d, s);
            return _mm_or_si128(_mm_andnot_si128(alphaMask, r), _mm_and_si128(d, alphaMask));
        }
        __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        if constexpr (kColor) {
            // A signed minimum is enough, since the shifted product is at most 254 and the sum at
            // most 509.
            slo = _mm_min_epi16(_mm_add_epi16(add16, _mm_srli_epi16(_mm_mullo_epi16(slo, mul16), 8)), c255);
            shi = _mm_min_epi16(_mm_add_epi16(add16, _mm_srli_epi16(_mm_mullo_epi16(shi, mul16), 8)), c255);
        }
        if constexpr (Method == 0 && !kWeighted) return _mm_packus_epi16(slo, shi);
        // The weight of each pixel in its four lanes.
        __m128i wlo = rate16, whi = rate16;
        if constexpr (kWeighted) {
            // The shuffle picks lane 3 four times in each half, which copies a pixel's alpha into
            // all four of its lanes.
            auto spread = [](__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); };
            // Taken after the colour step, so the weight uses the coloured alpha, as sc[3] does in
            // Pixel.
            __m128i salo = spread(slo), sahi = spread(shi);
            __m128i kalo = zero, kahi = zero;
            if constexpr (kClip) {
                kalo = spread(_mm_unpacklo_epi8(k, zero));
                kahi = spread(_mm_unpackhi_epi8(k, zero));
            }
            if constexpr (kFactors == 3) {
                // The low half holds the whole product of alpha and rate, and the unsigned high
                // half of the second product is the shift by 16: 128 * 128 = 16384, then 16384 *
                // 128 >> 16 = 32.
                wlo = _mm_mulhi_epu16(_mm_mullo_epi16(salo, rate16), kalo);
                whi = _mm_mulhi_epu16(_mm_mullo_epi16(sahi, rate16), kahi);
            } else if constexpr (kFactors == 2) {
                const __m128i f1lo = kAlpha ? salo : rate16, f1hi = kAlpha ? sahi : rate16;
                const __m128i f2lo = kClip ? kalo : rate16, f2hi = kClip ? kahi : rate16;
                wlo = _mm_srli_epi16(_mm_mullo_epi16(f1lo, f2lo), 8);
                whi = _mm_srli_epi16(_mm_mullo_epi16(f1hi, f2hi), 8);
            } else {
                wlo = kAlpha ? salo : kBlend ? rate16 : kalo;
                whi = kAlpha ? sahi : kBlend ? rate16 : kahi;
            }
        }
        const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
        // d + (((v - d) * w) >> 8) with a flooring shift is (d * (256 - w) + v * w) >> 8,
        // whose terms never leave 0..65280.
        auto mix = [](__m128i dv, __m128i v, __m128i w) {
            const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), w);
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dv, inv), _mm_mullo_epi16(v, w)), 8);
        };
        __m128i rlo, rhi;
        if constexpr (Method == 0) {
            // The same floor as d + (((v - d) * w) >> 8): (2(v - d)) * (128w) is
            // 256 (v - d) w, and its high half is floor((v - d) w / 256). The
            // alpha lane's weight is 0, so it keeps the target's alpha as it is.
            const __m128i k128 = _mm_setr_epi16(128, 128, 128, 0, 128, 128, 128, 0);
            // The largest lane weight is 128 * 255 = 32640, still positive as a signed value,
            // which the signed high multiply below needs.
            const __m128i w128lo = _mm_mullo_epi16(wlo, k128), w128hi = _mm_mullo_epi16(whi, k128);
            auto step = [](__m128i dv, __m128i v, __m128i w128) {
                // With v = 0, dv = 255 and a weight of 128, the doubled difference is -510 and
                // w128 is 16384. The high half of their product is -128, so the result is 127, as
                // in Pixel.
                const __m128i diff = _mm_sub_epi16(v, dv);
                return _mm_add_epi16(dv, _mm_mulhi_epi16(_mm_add_epi16(diff, diff), w128));
            };
            return _mm_packus_epi16(step(dlo, slo, w128lo), step(dhi, shi, w128hi));
        } else if constexpr (Method == 1) {
            if constexpr (kWeighted) {
                rlo = _mm_min_epi16(_mm_add_epi16(dlo, _mm_srli_epi16(_mm_mullo_epi16(slo, wlo), 8)), c255);
                rhi = _mm_min_epi16(_mm_add_epi16(dhi, _mm_srli_epi16(_mm_mullo_epi16(shi, whi), 8)), c255);
            } else {
                rlo = _mm_min_epi16(_mm_add_epi16(dlo, slo), c255);
                rhi = _mm_min_epi16(_mm_add_epi16(dhi, shi), c255);
            }
        } else {
            __m128i mlo, mhi;
            if constexpr (Method == 2) {
                mlo = _mm_srli_epi16(_mm_mullo_epi16(slo, dlo), 8);
                mhi = _mm_srli_epi16(_mm_mullo_epi16(shi, dhi), 8);
            } else {
                // 255 - floor((255 - d)(255 - s) / 255), the screen table's entry;
                // floor(x / 255) = (x + 1 + (x >> 8)) >> 8 for every product of two bytes.
                auto screen = [&](__m128i dv, __m128i sv) {
                    // For two inputs of 128, x is 127 * 127 = 16129, q is (16129 + 1 + 63) >> 8 =
                    // 63 and the result is 192.
                    const __m128i x = _mm_mullo_epi16(_mm_sub_epi16(c255, dv), _mm_sub_epi16(c255, sv));
                    const __m128i q =
                        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
                    return _mm_sub_epi16(c255, q);
                };
                mlo = screen(dlo, slo);
                mhi = screen(dhi, shi);
            }
            if constexpr (kWeighted) {
                rlo = mix(dlo, mlo, wlo);
                rhi = mix(dhi, mhi, whi);
            } else {
                rlo = mlo;
                rhi = mhi;
            }
        }
        // The alpha lanes went through the same arithmetic as the colours, so their packed values
        // are dropped for the target's own alpha.
        const __m128i r = _mm_packus_epi16(rlo, rhi);
        return _mm_or_si128(_mm_andnot_si128(alphaMask, r), _mm_and_si128(d, alphaMask));
    }

    // Reads the arguments once, finds the first pixel of each rectangle and steps from row to row
    // by pitch. The clipper and the colour pointers are dereferenced only when the key names them.
    static void Run(const BlitArgs& a) {
        Context c;
        c.sat = a.tables->saturation;
        c.screen = a.tables->screen;
        // Without the blend bit this is 255, but then no weight includes it.
        c.rate = kBlend ? a.rate : 255;
        if constexpr (kColor) {
            const QuadColor& ad = *a.add;
            const QuadColor& mu = *a.multiply;
            // Only the low byte of each component counts, so 256 acts as 0.
            c.add[0] = ad.b & 255, c.add[1] = ad.g & 255, c.add[2] = ad.r & 255, c.add[3] = ad.a & 255;
            c.mul[0] = mu.b & 255, c.mul[1] = mu.g & 255, c.mul[2] = mu.r & 255, c.mul[3] = mu.a & 255;
        }
        uint8_t* drow = a.target->GetPixelAddress(a.tx, a.ty);
        const uint8_t* srow = a.source->GetPixelAddress(a.sx, a.sy);
        const uint8_t* krow = kClip ? a.clipper->GetPixelAddress(a.cx, a.cy) : nullptr;
        const intptr_t dpitch = a.target->GetPitch(), spitch = a.source->GetPitch();
        const intptr_t kpitch = kClip ? a.clipper->GetPitch() : 0;
        const int w = a.w;

        // Rows are copied one at a time because each surface has its own pitch, which need not
        // equal w * 4.
        if constexpr (Method == 0 && !kWeighted && !kColor) {
            // The plain copy: every byte of the source, in both forms.
            for (int y = 0; y < a.h; ++y, drow += dpitch, srow += spitch) std::memcpy(drow, srow, size_t(w) * 4);
            return;
        }
        [[maybe_unused]] __m128i add16 = _mm_setzero_si128(), mul16 = _mm_setzero_si128();
        [[maybe_unused]] const __m128i rate16 = _mm_set1_epi16(short(c.rate));
        if constexpr (kColor) {
            add16 = _mm_setr_epi16(short(c.add[0]), short(c.add[1]), short(c.add[2]), short(c.add[3]),
                                   short(c.add[0]), short(c.add[1]), short(c.add[2]), short(c.add[3]));
            mul16 = _mm_setr_epi16(short(c.mul[0]), short(c.mul[1]), short(c.mul[2]), short(c.mul[3]),
                                   short(c.mul[0]), short(c.mul[1]), short(c.mul[2]), short(c.mul[3]));
        }
        // For keys without the clipper, krow is null and kpitch is 0, so the shared step leaves it
        // null.
        for (int y = 0; y < a.h; ++y, drow += dpitch, srow += spitch, krow += kpitch) {
            uint32_t* d = reinterpret_cast<uint32_t*>(drow);
            const uint8_t* s = srow;
            const uint8_t* k = krow;
            int x = 0;
            // memcpy reads the source and clipper pixels without asking for 4-byte alignment.
            auto one = [&](int i) {
                uint32_t sv, kv = 0;
                std::memcpy(&sv, s + 4 * i, 4);
                if constexpr (kClip) std::memcpy(&kv, k + 4 * i, 4);
                d[i] = Pixel(sv, d[i], kv, c);
            };
            if constexpr (Key & kBlitSIMD) {
                // Up to three pixels through one group in a scratch row, so that the
                // ends of a row cost one group each rather than a pixel loop.
                auto part = [&](int x0, int n) {
                    // Unused slots stay zero and their results are dropped. Loading or storing
                    // four pixels directly would reach past the rectangle, and a store would
                    // overwrite target pixels outside it.
                    alignas(16) uint32_t sb[4] = {}, db[4] = {}, kb[4] = {};
                    for (int i = 0; i < n; ++i) {
                        std::memcpy(&sb[i], s + 4 * (x0 + i), 4);
                        db[i] = d[x0 + i];
                        if constexpr (kClip) std::memcpy(&kb[i], k + 4 * (x0 + i), 4);
                    }
                    const __m128i r = Group(_mm_load_si128(reinterpret_cast<const __m128i*>(sb)),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(db)),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(kb)), add16, mul16, rate16);
                    _mm_store_si128(reinterpret_cast<__m128i*>(db), r);
                    for (int i = 0; i < n; ++i) d[x0 + i] = db[i];
                };
                const uintptr_t addr = reinterpret_cast<uintptr_t>(d);
                // A target not even 4-byte aligned takes the pixel loop for the whole row.
                if ((addr & 3) == 0) {
                    // Pixels before the first 16-byte boundary, then aligned groups, then the rest.
                    const int lead = std::min(w, int(((16 - (addr & 15)) & 15) >> 2));
                    // A row starting 4 bytes past a boundary has 12 bytes to go, so lead is 3.
                    // With w = 2 it is cut to 2, and neither groups nor a rest follow.
                    if (lead > 0) part(0, lead);
                    x = lead;
                    // For w = 13 and a lead of 3, two groups cover 8 pixels and the last 2 go
                    // through part.
                    const int groups = (w - x) >> 2;
                    uint32_t* dp = d + x;
                    const uint8_t* sp = s + 4 * x;
                    [[maybe_unused]] const uint8_t* kp = kClip ? k + 4 * x : nullptr;
                    // dp is on a 16-byte boundary here, which the aligned load and store require.
                    // The source and clipper may have any alignment, so they use unaligned loads.
                    for (uint32_t* const end = dp + 4 * groups; dp != end; dp += 4, sp += 16) {
                        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
                        const __m128i dv = _mm_load_si128(reinterpret_cast<const __m128i*>(dp));
                        __m128i kv = _mm_setzero_si128();
                        if constexpr (kClip) {
                            kv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kp));
                            kp += 16;
                        }
                        _mm_store_si128(reinterpret_cast<__m128i*>(dp), Group(sv, dv, kv, add16, mul16, rate16));
                    }
                    x += 4 * groups;
                    if (x < w) part(x, w - x);
                    // Marks the row as finished, so the pixel loop below does work only for keys
                    // without the SIMD bit or for a misaligned target.
                    x = w;
                }
            }
            for (; x < w; ++x) one(x);
        }
    }
};

// This macro and the ones below ignore the list's index, so names and functions land by position.
// The list must stay in index order for member numbers to hold.
#define MOORVALE_BLIT_NAME(index, method, key, name) #name,
constexpr const char* kNames[kBlitMembers] = {MOORVALE_BLIT_MEMBERS(MOORVALE_BLIT_NAME)};
#undef MOORVALE_BLIT_NAME

}  // namespace

// Each list entry becomes an ordinary function that forwards to its template instance, giving
// every member the signature BlitFn expects.
#define MOORVALE_DEFINE_BLIT(index, method, key, name) \
    void name(const BlitArgs& args) { Member<method, key>::Run(args); }
MOORVALE_BLIT_MEMBERS(MOORVALE_DEFINE_BLIT)
#undef MOORVALE_DEFINE_BLIT

#define MOORVALE_BLIT_ENTRY(index, method, key, name) &name,
const BlitFn kBlit[kBlitMembers] = {MOORVALE_BLIT_MEMBERS(MOORVALE_BLIT_ENTRY)};
#undef MOORVALE_BLIT_ENTRY

// The argument is unsigned, so one comparison covers the whole range. The text is a literal that
// the caller must not free.
const char* BlitName(unsigned member) { return member < kBlitMembers ? kNames[member] : nullptr; }

}  // namespace dravel
