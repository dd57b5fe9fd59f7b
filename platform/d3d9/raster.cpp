/*
 * Draws textured, blended and depth-tested triangles into an image in memory under Direct3D 9
 * fixed-function rules. Prepare stores the draw state and refuses what the other code has no
 * branch for, so it must succeed before Draw, which trusts the stored fields. Draw offers each
 * adjacent pair of triangles to TryRect, whose rectangles get their texels row by row from
 * RowFetcher; other triangles step attribute planes along each row in DrawTriangle. Apart from
 * direct row copies, both paths end in SpanShader, which tests depth and blends. Several sums
 * exist in a scalar and an SSE2 form that must round alike, so change them together.
 */
#include "platform/d3d9/raster.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d9/pixel_math.h"

namespace d3d9::cpu {
namespace {

constexpr int kSub = 256;                 // positions snap to 1/256 pixel
// In 1/256 steps this limit is 2^30, so differences of two coordinates stay within 2^31 and their
// products within 2^62, which int64 holds.
constexpr double kGuard = 4194304.0;      // vertices beyond +-4M pixels are not drawn
// Sizes the stack arrays of DrawTriangle. A span of 600 pixels is shaded as 256, 256 and 88.
constexpr int kChunk = 256;               // pixels shaded at a time
constexpr uint32_t kWhite = 0xFFFFFFFFu;  // what TEXTURE reads on a stage without a texture

// Only an alpha operation may be DISABLE, which keeps the alpha of the previous stage. Prepare
// ends the stage chain at a disabled colour operation, so that one is never asked about here.
bool ValidOp(uint32_t op, bool alpha) {
    switch (op) {
        case D3DTOP_SELECTARG1:
        case D3DTOP_SELECTARG2:
        case D3DTOP_MODULATE:
        case D3DTOP_ADD:
        case D3DTOP_BLENDCURRENTALPHA: return true;
        case D3DTOP_DISABLE: return alpha;
        default: return false;
    }
}

// Whatever passes here must be understood by ArgValue and by the operand builder in CombineSpan.
// Both treat a source they don't name as TFACTOR, so a new source has to be added in all three
// places.
bool ValidArg(uint32_t a) {
    if (a & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) return false;
    const uint32_t s = a & D3DTA_SELECTMASK;
    return s == D3DTA_DIFFUSE || s == D3DTA_CURRENT || s == D3DTA_TEXTURE || s == D3DTA_TFACTOR;
}

inline uint32_t ArgValue(uint32_t arg, uint32_t diffuse, uint32_t current, uint32_t tex, uint32_t tf) {
    uint32_t v;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: v = diffuse; break;
        case D3DTA_CURRENT: v = current; break;
        case D3DTA_TEXTURE: v = tex; break;
        default: v = tf; break;
    }
    // With both modifiers 0x40123456 becomes 0xBFEDCBA9 and then 0xBFBFBFBF: the multiplication
    // copies the alpha byte into all four channels.
    if (arg & D3DTA_COMPLEMENT) v = ~v;
    if (arg & D3DTA_ALPHAREPLICATE) v = (v >> 24) * 0x01010101u;
    return v;
}

// One stage operation on the four channels of its arguments.
inline uint32_t ApplyOp(uint32_t op, uint32_t a1, uint32_t a2, uint32_t currentAlpha) {
    // The selects hand back a whole pixel without the channel loop. DISABLE must not reach this
    // function, since anything other than MODULATE and ADD is computed as BLENDCURRENTALPHA;
    // Combine tests for it first.
    switch (op) {
        case D3DTOP_SELECTARG1: return a1;
        case D3DTOP_SELECTARG2: return a2;
        default: break;
    }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        // For BLENDCURRENTALPHA with x = 200, y = 100 and alpha 51 the sum is 10200 + 20400 =
        // 30600, which gives 120. Both products are added before the one division, so the result
        // is rounded once.
        const uint32_t x = Ch(a1, k), y = Ch(a2, k);
        uint32_t r;
        if (op == D3DTOP_MODULATE)
            r = Div255(x * y);
        else if (op == D3DTOP_ADD)
            r = Sat255(x + y);
        else  // BLENDCURRENTALPHA
            r = Div255(x * currentAlpha + y * (255 - currentAlpha));
        out |= r << (8 * k);
    }
    return out;
}

// Maps any texel index into 0 .. size - 1, for size of at least 1. Every mode except CLAMP wraps,
// which is enough because Prepare accepts only WRAP and CLAMP.
inline int64_t Address(int64_t i, int size, uint32_t mode) {
    if (mode == D3DTADDRESS_CLAMP) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    // Index -1 gives 7 for size 8 here. For size 5 the remainder below is -1, and adding the size
    // makes it 4, so both branches wrap negative indices to the far end.
    if ((size & (size - 1)) == 0) return i & (size - 1);  // two's complement: a true modulo
    const int64_t m = i % size;
    return m < 0 ? m + size : m;
}

// Makes a coordinate fit for conversion to an integer: NaN becomes 0 and huge values are clamped.
// Even after the factor 256 of bilinear sampling, 1e12 is only 2.56e14, which a double and an
// int64 both hold exactly.
inline double SafeCoord(double x) {
    if (!(x == x)) return 0.0;
    return std::clamp(x, -1e12, 1e12);
}

// x and y must already have gone through Address, as nothing is checked here. The pitch counts
// bytes, so the row offset is applied before the cast to pixels. For an opaque image the stored
// alpha byte is ignored and reads as 255.
inline uint32_t Texel(const ImageView& t, int64_t x, int64_t y) {
    const uint32_t c = reinterpret_cast<const uint32_t*>(t.bits + y * t.pitch)[x];
    return t.opaque ? (c | 0xFF000000u) : c;
}

// sx, sy in texels (u x width, v x height).
uint32_t SamplePoint(const ImageView& t, uint32_t au, uint32_t av, double sx, double sy) {
    // Floor rather than truncation matters left of zero: -0.25 belongs to texel -1, which wraps to
    // the last column, whereas truncation would give texel 0.
    const int64_t i = Address(FloorToInt(SafeCoord(sx)), t.width, au);
    const int64_t j = Address(FloorToInt(SafeCoord(sy)), t.height, av);
    return Texel(t, i, j);
}

// Bilinear weights of 1/256: ((c00 (256 - fx) + c10 fx) (256 - fy) + (c01 (256 - fx) + c11 fx) fy + 2^15) >> 16,
// through SSE2: the vertical pass exact in 16 bits, the horizontal by madd.
inline uint32_t BilerpSse(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy) {
    const __m128i zero = _mm_setzero_si128();
    // top holds the four channels of c00 in its low lanes and those of c10 in its high lanes, each
    // widened to 16 bits; bot holds c01 and c11 the same way.
    const __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(c10), static_cast<int>(c00)), zero);
    const __m128i bot = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(c11), static_cast<int>(c01)), zero);
    // The two weights add up to 256, so a lane is at most 255 x 256 = 65280. That fits only as an
    // unsigned 16-bit number.
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - fy))),
                              _mm_mullo_epi16(bot, _mm_set1_epi16(static_cast<short>(fy))));
    // The multiply-add below takes signed lanes. Flipping the top bit subtracts 32768, so that
    // 65280 becomes 32512 and 0 becomes -32768.
    v = _mm_xor_si128(v, _mm_set1_epi16(static_cast<short>(0x8000)));
    // Brings the left and right value of each channel side by side, the order in which the
    // multiply-add consumes them.
    v = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    const __m128i r = _mm_madd_epi16(v, _mm_set1_epi32(static_cast<int>((fx << 16) | (256 - fx))));
    // Each lane was 32768 too low and the horizontal weights add up to 256, so 32768 x 256
    // restores the true sum. The other 32768 is one half in units of 2^16 and makes the shift
    // round to nearest.
    const __m128i q = _mm_srli_epi32(_mm_add_epi32(r, _mm_set1_epi32(32768 * 256 + 32768)), 16);
    const __m128i q16 = _mm_packs_epi32(q, q);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q16, q16)));
}

// The same sum in scalar integers.
inline uint32_t Bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy) {
    // Must stay equal to BilerpSse, because RowFetcher uses one or the other depending on the simd
    // flag. For 100 and 200 with fx = 64 and fy = 0, top is 19200 + 12800 = 32000, times 256 is
    // 8192000, and the shift gives 125.
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t top = Ch(c00, k) * (256 - fx) + Ch(c10, k) * fx, bottom = Ch(c01, k) * (256 - fx) + Ch(c11, k) * fx;
        out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << (8 * k);
    }
    return out;
}

uint32_t SampleLinear(const ImageView& t, uint32_t au, uint32_t av, double sx, double sy) {
    // Texel centres lie at half-integers, hence the 0.5 taken off before scaling. For sx = 3.75
    // the position is 3.25 x 256 = 832, which splits into texel 3 and weight 64; at sx = 3.5 the
    // weight is 0.
    const int64_t tx = FloorToInt(SafeCoord(sx - 0.5) * 256 + 0.5);
    const int64_t ty = FloorToInt(SafeCoord(sy - 0.5) * 256 + 0.5);
    // The shift floors negative positions and the low byte agrees with it: -64 splits into texel
    // -1 and weight 192, since -256 + 192 = -64.
    const int64_t i = tx >> 8, j = ty >> 8;
    // The neighbour is addressed by itself, so at the right border it becomes column 0 under WRAP
    // and stays on the last column under CLAMP.
    const int64_t i0 = Address(i, t.width, au), i1 = Address(i + 1, t.width, au);
    const int64_t j0 = Address(j, t.height, av), j1 = Address(j + 1, t.height, av);
    return BilerpSse(Texel(t, i0, j0), Texel(t, i1, j0), Texel(t, i0, j1), Texel(t, i1, j1), uint32_t(tx & 255),
                     uint32_t(ty & 255));
}

inline uint32_t SampleStage(const Rasterizer::Stage& s, bool linear, double u, double v) {
    if (!s.hasTexture) return kWhite;
    // u and v run from 0 to 1 over the texture. The early return above also keeps the size and
    // pixels of an absent texture from being used.
    const double sx = u * s.tex.width, sy = v * s.tex.height;
    return linear ? SampleLinear(s.tex, s.addressU, s.addressV, sx, sy)
                  : SamplePoint(s.tex, s.addressU, s.addressV, sx, sy);
}

// The presenter's scaling program: cubic convolution (a = -1) over 4 x 4 taps,
// each tap sampled through sampler 0 at min(coordinate + offset, c1).
uint32_t ScalingShader(const Rasterizer::Stage& s0, bool linear, const float (*c)[4], float u, float v) {
    // Weights of the taps at -1, 0, 1 and 2 for a fraction f. They add up to 1: f = 0 gives 0, 1,
    // 0, 0 and f = 0.5 gives -0.125, 0.625, 0.625, -0.125. DrawRectShader has its own copy, which
    // has to stay identical.
    auto weights = [](float f, float* w) {
        const float g = 1.0f - f;
        w[0] = -f * g * g;
        w[1] = f * f * f - 2.0f * f * f + 1.0f;
        w[2] = g * g * g - 2.0f * g * g + 1.0f;
        w[3] = -g * f * f;
    };
    // Only the fraction of this scaled coordinate is used, to choose the weights. The texels
    // themselves are found from u and v plus the offsets below.
    const float px = u * c[0][0], py = v * c[0][1];
    float wx[4], wy[4];
    weights(px - std::floor(px), wx);
    weights(py - std::floor(py), wy);
    float acc[4] = {0, 0, 0, 0};
    for (int g = -1; g <= 2; ++g)
        for (int i = -1; i <= 2; ++i) {
            // The offsets are stored row by row from c[2]: g = -1, i = -1 reads c[2] and g = 2, i
            // = 2 reads c[17].
            const float* off = c[2 + 4 * (g + 1) + (i + 1)];
            const float tu = std::min(u + off[0], c[1][0]), tv = std::min(v + off[1], c[1][1]);
            const uint32_t t = SampleStage(s0, linear, tu, tv);
            const float w = wx[i + 1] * wy[g + 1];
            for (int k = 0; k < 4; ++k) acc[k] += w * static_cast<float>(Ch(t, k)) * (1.0f / 255.0f);
        }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        // The outer weights are negative, so next to a sharp edge the sum can fall below 0 or rise
        // above 1. It has to be clamped before it is packed into a byte.
        float x = std::clamp(acc[k], 0.0f, 1.0f);
        out |= static_cast<uint32_t>(std::lround(x * 255.0f)) << (8 * k);
    }
    return out;
}

// z belongs to the new pixel and stored to the buffer. The default is ALWAYS, the only function
// left once Prepare has checked the range.
inline bool DepthPass(uint32_t func, uint32_t z, uint32_t stored) {
    switch (func) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return z < stored;
        case D3DCMP_EQUAL: return z == stored;
        case D3DCMP_LESSEQUAL: return z <= stored;
        case D3DCMP_GREATER: return z > stored;
        case D3DCMP_NOTEQUAL: return z != stored;
        case D3DCMP_GREATEREQUAL: return z >= stored;
        default: return true;
    }
}

// Converts depth to 16 bits, rounded to nearest: 0.5 becomes 32768 and 1.0 becomes 65535. NaN is
// turned into 0 first, because a clamp does not remove it and the cast needs a number in range.
inline uint16_t DepthValue(double z) {
    if (!(z == z)) z = 0;
    z = std::clamp(z, 0.0, 1.0);
    return static_cast<uint16_t>(z * 65535.0 + 0.5);
}

// Returns a weight of 0..255 for channel k. The colour factors apply to alpha as well: for k = 3
// SRCCOLOR is the source alpha. The default is reached only by INVDESTCOLOR, as Prepare refuses
// factors beyond it.
inline uint32_t Factor(uint32_t f, uint32_t s, uint32_t d, int k) {
    switch (f) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_ONE: return 255;
        case D3DBLEND_SRCCOLOR: return Ch(s, k);
        case D3DBLEND_INVSRCCOLOR: return 255 - Ch(s, k);
        case D3DBLEND_SRCALPHA: return s >> 24;
        case D3DBLEND_INVSRCALPHA: return 255 - (s >> 24);
        case D3DBLEND_DESTALPHA: return d >> 24;
        case D3DBLEND_INVDESTALPHA: return 255 - (d >> 24);
        case D3DBLEND_DESTCOLOR: return Ch(d, k);
        default: return 255 - Ch(d, k);  // INVDESTCOLOR
    }
}

inline uint32_t BlendPixel(uint32_t sf, uint32_t df, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        // The sum is divided only once. With s = 200, d = 100 and source alpha 128, the over blend
        // gives 25600 + 12700 = 38300, hence 150. With factors ONE and ONE the sum can reach twice
        // 65025, which is why the quotient is saturated.
        const uint32_t x = Ch(s, k) * Factor(sf, s, d, k) + Ch(d, k) * Factor(df, s, d, k);
        out |= Sat255(Div255(x)) << (8 * k);
    }
    return out;
}

// --- SSE2 blends of n source pixels onto a destination row ---

inline __m128i Lo16(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i Hi16(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
inline __m128i Alpha16(__m128i p16) {  // broadcasts each pixel's alpha over its four lanes
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p16, 0xFF), 0xFF);
}

// The factor pairs that have a vector form. Generic stands for every other pair and goes pixel by
// pixel through BlendPixel.
enum class BlendKind { Copy, Over, AddAlpha, AddOne, Multiply, Screen, Generic };

BlendKind KindOf(bool blend, uint32_t sf, uint32_t df) {
    // With blending off the factors are not looked at, so Prepare can leave them unchecked in that
    // case.
    if (!blend || (sf == D3DBLEND_ONE && df == D3DBLEND_ZERO)) return BlendKind::Copy;
    if (sf == D3DBLEND_SRCALPHA && df == D3DBLEND_INVSRCALPHA) return BlendKind::Over;
    if (sf == D3DBLEND_SRCALPHA && df == D3DBLEND_ONE) return BlendKind::AddAlpha;
    if (sf == D3DBLEND_ONE && df == D3DBLEND_ONE) return BlendKind::AddOne;
    if (sf == D3DBLEND_ZERO && df == D3DBLEND_SRCCOLOR) return BlendKind::Multiply;
    if (sf == D3DBLEND_INVDESTCOLOR && df == D3DBLEND_ONE) return BlendKind::Screen;
    return BlendKind::Generic;
}

// Source over destination by source alpha, four pixels, channels split into the
// even (blue, red) and odd (green, alpha) bytes of each pixel: s a + d (255 - a), rounded once.
inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i low = _mm_set1_epi32(0x00FF00FF), r128 = _mm_set1_epi16(128), k257 = _mm_set1_epi16(257);
    // The shift by 8 within 16-bit lanes leaves green and alpha alone in the low byte of each
    // lane, just as the mask does for blue and red.
    const __m128i se = _mm_and_si128(s, low), so = _mm_srli_epi16(s, 8);
    const __m128i de = _mm_and_si128(d, low), dox = _mm_srli_epi16(d, 8);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(so, 0xF5), 0xF5);  // alpha in both lanes
    // For a in 0..255, flipping the low eight bits gives 255 - a.
    const __m128i na = _mm_xor_si128(a, _mm_set1_epi16(255));
    // The weighted sum is at most 255 x 255 = 65025, and with the 128 added 65153, so it does not
    // overflow an unsigned 16-bit lane. The high half of the product with 257 is then the rounded
    // quotient by 255.
    const __m128i e = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(se, a), _mm_mullo_epi16(de, na)), r128);
    const __m128i o = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(so, a), _mm_mullo_epi16(dox, na)), r128);
    return _mm_or_si128(_mm_mulhi_epu16(e, k257), _mm_slli_epi16(_mm_mulhi_epu16(o, k257), 8));
}

// Four pixels at a time through 16-bit lanes; the arithmetic equals BlendPixel's.
template <BlendKind K>
inline __m128i Blend4(__m128i s, __m128i d) {
    const __m128i s0 = Lo16(s), s1 = Hi16(s), d0 = Lo16(d), d1 = Hi16(d);
    const __m128i c255 = _mm_set1_epi16(255);
    __m128i r0, r1;
    if constexpr (K == BlendKind::Over) {
        return Over4(s, d);
    } else if constexpr (K == BlendKind::AddAlpha) {
        // d x 255 / 255 is exact, so only the source product is rounded.
        r0 = _mm_add_epi16(d0, Div255x8(_mm_mullo_epi16(s0, Alpha16(s0))));
        r1 = _mm_add_epi16(d1, Div255x8(_mm_mullo_epi16(s1, Alpha16(s1))));
    } else if constexpr (K == BlendKind::Multiply) {
        r0 = Div255x8(_mm_mullo_epi16(d0, s0));
        r1 = Div255x8(_mm_mullo_epi16(d1, s1));
    } else {  // Screen
        // The destination has factor 255 here, so again only the source product needs rounding.
        // For s = 128 and d = 100 that is 128 x 155 = 19840, rounded to 78, plus 100 gives 178,
        // and BlendPixel gets 178 as well.
        r0 = _mm_add_epi16(d0, Div255x8(_mm_mullo_epi16(s0, _mm_sub_epi16(c255, d0))));
        r1 = _mm_add_epi16(d1, Div255x8(_mm_mullo_epi16(s1, _mm_sub_epi16(c255, d1))));
    }
    // The unsigned saturation of this pack does the work of Sat255 for AddAlpha, whose sums can
    // reach 510.
    return _mm_packus_epi16(r0, r1);
}

template <BlendKind K, bool Or>
void BlendRun(const uint32_t* src, uint32_t* dst, int n, uint32_t sf, uint32_t df, uint32_t orMask) {
    // orMask forces alpha to 255 in targets that have none of their own. Or is true exactly when
    // the mask is not zero, so that the common loops carry no needless operation.
    const __m128i mk = _mm_set1_epi32(static_cast<int>(orMask));
    const __m128i ones = _mm_set1_epi32(-1);
    // For 23 pixels there are 5 groups: Over takes the first four groups as one block of sixteen
    // pixels, the next loop takes the fifth, and the scalar tail does pixels 20 to 22.
    const int groups = n / 4;
    const __m128i* sp = reinterpret_cast<const __m128i*>(src);
    __m128i* dp = reinterpret_cast<__m128i*>(dst);
    int g = 0;
    if constexpr (K == BlendKind::Over) {
        // Sixteen opaque or sixteen clear pixels need no arithmetic (the rule gives s and d
        // exactly); tested per sixteen, and after a mixed sixteen not for the next 48,
        // so that mixed pixels pay little for the test.
        const __m128i zero = _mm_setzero_si128();
        int untested = 0;
        for (; g + 4 <= groups; g += 4, sp += 4, dp += 4) {
            const __m128i s0 = _mm_loadu_si128(sp), s1 = _mm_loadu_si128(sp + 1);
            const __m128i s2 = _mm_loadu_si128(sp + 2), s3 = _mm_loadu_si128(sp + 3);
            if (untested > 0) {
                --untested;
            } else {
                // A byte of the AND is 255 only if it is 255 in all sixteen pixels' matching
                // positions, and a byte of the OR is 0 only if all are 0. One test of the alpha
                // bytes of each therefore answers for the whole block.
                const __m128i allOnes = _mm_and_si128(_mm_and_si128(s0, s1), _mm_and_si128(s2, s3));
                const __m128i anySet = _mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3));
                // The alphas' top bits first: a cheap test that mixed pixels nearly always fail.
                const int top = _mm_movemask_epi8(allOnes) & 0x8888, anyTop = _mm_movemask_epi8(anySet) & 0x8888;
                // In the byte mask 0x8888 picks byte 3 of each pixel, its alpha. A set top bit
                // only says that alpha is at least 128, so the full comparison with 255 still has
                // to follow.
                if (top == 0x8888 && (_mm_movemask_epi8(_mm_cmpeq_epi8(allOnes, ones)) & 0x8888) == 0x8888) {
                    _mm_storeu_si128(dp, Or ? _mm_or_si128(s0, mk) : s0);
                    _mm_storeu_si128(dp + 1, Or ? _mm_or_si128(s1, mk) : s1);
                    _mm_storeu_si128(dp + 2, Or ? _mm_or_si128(s2, mk) : s2);
                    _mm_storeu_si128(dp + 3, Or ? _mm_or_si128(s3, mk) : s3);
                    continue;
                }
                if (anyTop == 0 && (_mm_movemask_epi8(_mm_cmpeq_epi8(anySet, zero)) & 0x8888) == 0x8888) {
                    // Clear pixels leave the destination as it is, but the alpha of an opaque
                    // target must still be forced.
                    if (Or)
                        for (int k = 0; k < 4; ++k) _mm_storeu_si128(dp + k, _mm_or_si128(_mm_loadu_si128(dp + k), mk));
                    continue;
                }
                // Counts blocks of sixteen, so the next three blocks skip the test. It only saves
                // time: Over4 gives the same result for opaque and clear pixels.
                untested = 3;
            }
            const __m128i r0 = Over4(s0, _mm_loadu_si128(dp)), r1 = Over4(s1, _mm_loadu_si128(dp + 1));
            const __m128i r2 = Over4(s2, _mm_loadu_si128(dp + 2)), r3 = Over4(s3, _mm_loadu_si128(dp + 3));
            _mm_storeu_si128(dp, Or ? _mm_or_si128(r0, mk) : r0);
            _mm_storeu_si128(dp + 1, Or ? _mm_or_si128(r1, mk) : r1);
            _mm_storeu_si128(dp + 2, Or ? _mm_or_si128(r2, mk) : r2);
            _mm_storeu_si128(dp + 3, Or ? _mm_or_si128(r3, mk) : r3);
        }
    }
    // Takes the groups that are left: at most three for Over, all of them for the other kinds,
    // since g, sp and dp have not moved for those.
    for (; g < groups; ++g, ++sp, ++dp) {
        const __m128i s = _mm_loadu_si128(sp);
        const __m128i d = _mm_loadu_si128(dp);
        __m128i r;
        if constexpr (K == BlendKind::Copy)
            r = s;
        else if constexpr (K == BlendKind::AddOne)
            r = _mm_adds_epu8(s, d);
        else
            r = Blend4<K>(s, d);
        _mm_storeu_si128(dp, Or ? _mm_or_si128(r, mk) : r);
    }
    // The last one to three pixels go through BlendPixel, so any vector form must match it exactly
    // or the right end of a span would differ in colour. orMask is 0 when Or is false, which makes
    // the OR below harmless.
    for (int i = groups * 4; i < n; ++i) {
        uint32_t r;
        if constexpr (K == BlendKind::Copy)
            r = src[i];
        else
            r = BlendPixel(sf, df, src[i], dst[i]);
        dst[i] = r | orMask;
    }
}

template <BlendKind K>
void BlendRunOf(const uint32_t* src, uint32_t* dst, int n, uint32_t sf, uint32_t df, uint32_t orMask) {
    // Turns the run-time mask into a template argument once per run, so the inner loops do not
    // test it.
    if (orMask)
        BlendRun<K, true>(src, dst, n, sf, df, orMask);
    else
        BlendRun<K, false>(src, dst, n, sf, df, orMask);
}

void BlendSpan(BlendKind k, const uint32_t* src, uint32_t* dst, int n, uint32_t sf, uint32_t df, uint32_t orMask) {
    switch (k) {
        case BlendKind::Copy: BlendRunOf<BlendKind::Copy>(src, dst, n, sf, df, orMask); break;
        case BlendKind::Over: BlendRunOf<BlendKind::Over>(src, dst, n, sf, df, orMask); break;
        case BlendKind::AddAlpha: BlendRunOf<BlendKind::AddAlpha>(src, dst, n, sf, df, orMask); break;
        case BlendKind::AddOne: BlendRunOf<BlendKind::AddOne>(src, dst, n, sf, df, orMask); break;
        case BlendKind::Multiply: BlendRunOf<BlendKind::Multiply>(src, dst, n, sf, df, orMask); break;
        case BlendKind::Screen: BlendRunOf<BlendKind::Screen>(src, dst, n, sf, df, orMask); break;
        default:
            for (int i = 0; i < n; ++i) dst[i] = BlendPixel(sf, df, src[i], dst[i]) | orMask;
            break;
    }
}

// Plane of one attribute over the screen: value = c + dx * x + dy * y.
struct Plane {
    double c = 0, dx = 0, dy = 0;
    double At(double x, double y) const { return c + dx * x + dy * y; }
};

// Fits the plane through three vertices by dividing by twice the signed area, which must not be
// zero; DrawTriangle returns earlier on that. For the corners (0,0), (4,0), (0,2) with values 10,
// 18, 20 the area term is 8, dx is 2, dy is 5 and c is 10.
Plane MakePlane(const double* x, const double* y, double a0, double a1, double a2) {
    const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    Plane p;
    p.dx = ((a1 - a0) * (y[2] - y[0]) - (a2 - a0) * (y[1] - y[0])) / area;
    p.dy = ((a2 - a0) * (x[1] - x[0]) - (a1 - a0) * (x[2] - x[0])) / area;
    p.c = a0 - p.dx * x[0] - p.dy * y[0];
    return p;
}

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    // C++ division truncates toward zero: -7 / 4 is -1 with a remainder, so one is taken off to
    // reach the floor, -2. CeilDiv(7, 4) goes through that same value and returns 2.
    int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Converts a position to 1/256 pixel: 10.3 becomes 2637. Triangles and rectangles share this
// rounding, so vertices with equal positions land on the same grid point and leave no gap between
// neighbours.
bool Snap(float v, int64_t* out) {
    if (!(std::fabs(v) <= kGuard)) return false;  // also refuses NaN
    *out = std::llround(static_cast<double>(v) * kSub);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- preparation

bool Rasterizer::Prepare(const DrawState& s) {
    // Copies the state, but the images in it only point at their pixels, which must stay in place
    // until drawing is finished. If this method returns false the members are only partly set and
    // nothing may be drawn from them.
    st_ = s;
    const uint32_t* rs = s.rs;
    // None of these states has code further on. Ignoring one would draw wrong pixels, so the whole
    // draw is refused instead.
    if (rs[D3DRS_FILLMODE] != D3DFILL_SOLID || rs[D3DRS_ALPHATESTENABLE] || rs[D3DRS_FOGENABLE] ||
        rs[D3DRS_SEPARATEALPHABLENDENABLE] || rs[D3DRS_COLORWRITEENABLE] != 0xF)
        return false;
    flat_ = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    cull_ = rs[D3DRS_CULLMODE];
    if (cull_ < D3DCULL_NONE || cull_ > D3DCULL_CCW) return false;
    blend_ = rs[D3DRS_ALPHABLENDENABLE] != 0;
    srcBlend_ = rs[D3DRS_SRCBLEND];
    dstBlend_ = rs[D3DRS_DESTBLEND];
    // The factor range matters only while blending, because KindOf ignores the factors otherwise.
    // Factor relies on this check for its default branch.
    if (blend_ && (srcBlend_ < D3DBLEND_ZERO || srcBlend_ > D3DBLEND_INVDESTCOLOR || dstBlend_ < D3DBLEND_ZERO ||
                   dstBlend_ > D3DBLEND_INVDESTCOLOR || rs[D3DRS_BLENDOP] != D3DBLENDOP_ADD))
        return false;
    // A depth surface smaller than the target is not tested against.
    zTest_ = rs[D3DRS_ZENABLE] != D3DZB_FALSE && s.depth.bits && s.depth.width >= s.target.width &&
             s.depth.height >= s.target.height;
    zFunc_ = rs[D3DRS_ZFUNC];
    if (zTest_ && (zFunc_ < D3DCMP_NEVER || zFunc_ > D3DCMP_ALWAYS)) return false;
    // Depth is written only where it is also tested, so disabling the test disables writing too.
    zWrite_ = zTest_ && rs[D3DRS_ZWRITEENABLE] != 0;
    tfactor_ = rs[D3DRS_TEXTUREFACTOR];

    // Fills the sampler part of a stage and tells whether it can be honoured. The filter values up
    // to LINEAR are taken, and all but LINEAR itself are sampled as point.
    auto samplerOf = [&](uint32_t i, Stage& st) {
        const uint32_t* ss = s.ss[i];
        st.magFilter = ss[D3DSAMP_MAGFILTER];
        st.minFilter = ss[D3DSAMP_MINFILTER];
        st.addressU = ss[D3DSAMP_ADDRESSU];
        st.addressV = ss[D3DSAMP_ADDRESSV];
        auto filterOk = [](uint32_t f) { return f <= D3DTEXF_LINEAR; };
        auto addrOk = [](uint32_t a) { return a == D3DTADDRESS_WRAP || a == D3DTADDRESS_CLAMP; };
        return filterOk(st.magFilter) && filterOk(st.minFilter) && addrOk(st.addressU) && addrOk(st.addressV);
    };

    stageCount_ = 0;
    // The scaling program replaces the texture stages: only texture and sampler 0 count and the
    // stage states are not examined. stageCount_ stays 0 here, so code that walks the stages has
    // to take one stage when a shader is set.
    if (s.shader) {
        Stage& st = stages_[0];
        st = Stage{};
        st.texSet = 0;
        st.hasTexture = s.textures[0].bits != nullptr;
        st.tex = s.textures[0];
        if (!samplerOf(0, st)) return false;
        return true;
    }
    for (uint32_t i = 0; i < kStageCount; ++i) {
        const uint32_t* t = s.tss[i];
        // The first disabled colour operation ends the chain, whatever the later stages contain.
        // If it is stage 0, stageCount_ stays 0 and a pixel is just its diffuse colour.
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        Stage& st = stages_[i];
        st.colorOp = t[D3DTSS_COLOROP];
        st.colorArg1 = t[D3DTSS_COLORARG1];
        st.colorArg2 = t[D3DTSS_COLORARG2];
        st.alphaOp = t[D3DTSS_ALPHAOP];
        st.alphaArg1 = t[D3DTSS_ALPHAARG1];
        st.alphaArg2 = t[D3DTSS_ALPHAARG2];
        if (!ValidOp(st.colorOp, false) || !ValidOp(st.alphaOp, true) || !ValidArg(st.colorArg1) ||
            !ValidArg(st.colorArg2) || !ValidArg(st.alphaArg1) || !ValidArg(st.alphaArg2))
            return false;
        // Values above 0xFFFF carry Direct3D's flags for generated texture coordinates, which are
        // not available here.
        if (t[D3DTSS_RESULTARG] != D3DTA_CURRENT || t[D3DTSS_TEXCOORDINDEX] > 0xFFFF) return false;
        const uint32_t set = t[D3DTSS_TEXCOORDINDEX];
        // A set number that the vertices do not have is kept as -1. Such a stage is not refused;
        // it reads its texture at coordinate 0, 0 for every pixel.
        st.texSet = set < static_cast<uint32_t>(kMaxTexSets) ? static_cast<int>(set) : -1;
        st.hasTexture = s.textures[i].bits != nullptr;
        st.tex = s.textures[i];
        if (!samplerOf(i, st)) return false;
        stageCount_ = static_cast<int>(i) + 1;
    }
    return true;
}

// ---------------------------------------------------------------- shading a span

// Everything known about a triangle or rectangle while its spans are shaded.
struct SpanShader {
    // Holds a reference only, so a SpanShader must not outlive its rasterizer or be kept across a
    // Prepare: kind and orMask are computed once, in the constructor.
    const Rasterizer& r;
    bool linear[kStageCount] = {};
    uint32_t orMask = 0;
    BlendKind kind = BlendKind::Copy;

    explicit SpanShader(const Rasterizer& rz) : r(rz) {
        orMask = r.st_.target.opaque ? 0xFF000000u : 0;
        kind = KindOf(r.blend_, r.srcBlend_, r.dstBlend_);
    }

    // Picks each stage's filter from how many texels a pixel covers.
    void ChooseFilters(const double* texelsPerPixel) {
        // Must run after the constructor and before sampling, as every linear flag starts out
        // false. The array needs one entry for each stage in use.
        const int n = r.st_.shader ? 1 : r.stageCount_;
        for (int i = 0; i < n; ++i) {
            const auto& s = r.stages_[i];
            // More than one texel per pixel means that the texture is shrunk. Exactly 1.0 counts
            // as magnification.
            const uint32_t f = texelsPerPixel[i] > 1.0 ? s.minFilter : s.magFilter;
            linear[i] = f == D3DTEXF_LINEAR;
        }
    }

    // Runs the stages for one pixel. cur is handed from stage to stage while diffuse stays the
    // vertex colour throughout; without stages the diffuse colour comes back unchanged.
    uint32_t Combine(uint32_t diffuse, const uint32_t* tex) const {
        uint32_t cur = diffuse;
        for (int i = 0; i < r.stageCount_; ++i) {
            const auto& s = r.stages_[i];
            const uint32_t t = tex[i];
            // Both operations of a stage use the alpha from before that stage. It is therefore
            // saved here, and it is also the result when the alpha operation is disabled.
            const uint32_t ca = cur >> 24;
            const uint32_t c = ApplyOp(s.colorOp, ArgValue(s.colorArg1, diffuse, cur, t, r.tfactor_),
                                       ArgValue(s.colorArg2, diffuse, cur, t, r.tfactor_), ca);
            uint32_t a = ca;
            if (s.alphaOp != D3DTOP_DISABLE)
                a = ApplyOp(s.alphaOp, ArgValue(s.alphaArg1, diffuse, cur, t, r.tfactor_),
                            ArgValue(s.alphaArg2, diffuse, cur, t, r.tfactor_), ca) >> 24;
            // For diffuse 0xFF808080 and texel 0x80FF0000, with MODULATE for colour and the texel
            // selected for alpha, c is 0x..800000 and a is 0x80, so cur becomes 0x80800000.
            cur = (c & 0x00FFFFFFu) | (a << 24);
        }
        return cur;
    }

    // Combine over n pixels: stage by stage over the whole span, four pixels at a
    // time with the same integers as Combine. diffuse is one colour for all
    // (diffuseStep 0) or one per pixel (1); tex[i] holds stage i's texels.
    void CombineSpan(const uint32_t* diffuse, int diffuseStep, const uint32_t* const* tex, int n, uint32_t* out) const;

    // Depth test and write, blending and the store of n shaded pixels.
    void Write(int y, int x0, int n, const uint32_t* color, const uint16_t* z, bool zConst) const {
        // x0 and n must already be clipped to the target, since nothing is clipped here. color, z
        // and dst are all indexed from the start of the span.
        uint32_t* dst = reinterpret_cast<uint32_t*>(r.st_.target.bits + static_cast<ptrdiff_t>(y) * r.st_.target.pitch) + x0;
        // Without a depth test z is not read at all, so callers may leave it unfilled.
        if (!r.zTest_) {
            BlendSpan(kind, color, dst, n, r.srcBlend_, r.dstBlend_, orMask);
            return;
        }
        uint16_t* zb = reinterpret_cast<uint16_t*>(r.st_.depth.bits + static_cast<ptrdiff_t>(y) * r.st_.depth.pitch) + x0;
        int i = 0;
        while (i < n) {
            // Runs of passing pixels go through the blend together.
            while (i < n && !DepthPass(r.zFunc_, zConst ? z[0] : z[i], zb[i])) ++i;
            // For pass, pass, fail, pass the blend is called twice, with two pixels from index 0
            // and with one from index 3. Failing pixels change neither colour nor depth.
            int j = i;
            while (j < n && DepthPass(r.zFunc_, zConst ? z[0] : z[j], zb[j])) {
                // The depth is stored while the run is still being measured. That is sound because
                // each pixel is compared only with its own buffer entry.
                if (r.zWrite_) zb[j] = zConst ? z[0] : z[j];
                ++j;
            }
            if (j > i) BlendSpan(kind, color + i, dst + i, j - i, r.srcBlend_, r.dstBlend_, orMask);
            i = j;
        }
    }
};

namespace {

// One argument of a stage over a span: an array (step 1), a repeated constant
// (step 0, four copies), or the current colour (p null).
struct Operand {
    // A constant still needs four entries behind p, because Load always reads a full vector. With
    // step 0 every group reads those same four.
    const uint32_t* p;
    int step;
    __m128i flip;    // complement
    bool replicate;  // alpha replicate
};

// Smears the alpha byte over the pixel in two doublings: 000000aa, 0000aaaa, aaaaaaaa.
inline __m128i ReplicateAlpha(__m128i v) {
    __m128i a = _mm_srli_epi32(v, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

inline __m128i Load(const Operand& o, int g, __m128i cur) {
    // The offset is 4 x g pixels for an array and 0 for a constant. A null p selects the running
    // colour of this group, read before the stage changes it.
    __m128i v = o.p ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(o.p + 4 * g * o.step)) : cur;
    // flip is all ones or all zeros, so the complement needs no branch.
    v = _mm_xor_si128(v, o.flip);
    return o.replicate ? ReplicateAlpha(v) : v;
}

template <uint32_t Op>
inline __m128i OpPacked(__m128i a, __m128i b, __m128i cur) {
    if constexpr (Op == D3DTOP_SELECTARG1) {
        return a;
    } else if constexpr (Op == D3DTOP_SELECTARG2) {
        return b;
    } else if constexpr (Op == D3DTOP_ADD) {
        return _mm_adds_epu8(a, b);  // min(a + b, 255) per channel
    } else if constexpr (Op == D3DTOP_MODULATE) {
        // Each product is at most 65025, the upper limit for which Div255x8 is exact.
        return _mm_packus_epi16(Div255x8(_mm_mullo_epi16(Lo16(a), Lo16(b))), Div255x8(_mm_mullo_epi16(Hi16(a), Hi16(b))));
    } else {  // BLENDCURRENTALPHA
        const __m128i c255 = _mm_set1_epi16(255);
        const __m128i c0 = Alpha16(Lo16(cur)), c1 = Alpha16(Hi16(cur));
        // The weights c and 255 - c add up to 255, so this sum too stays within 65025 and fits its
        // 16-bit lane.
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(Lo16(a), c0), _mm_mullo_epi16(Lo16(b), _mm_sub_epi16(c255, c0)));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(Hi16(a), c1), _mm_mullo_epi16(Hi16(b), _mm_sub_epi16(c255, c1)));
        return _mm_packus_epi16(Div255x8(lo), Div255x8(hi));
    }
}

// Same: the alpha operation and its arguments equal the colour's, so one result serves both.
template <uint32_t COp, uint32_t AOp, bool Same>
void StageLoop(const Operand* ops, uint32_t* cur, int groups) {
    // Runs one stage in place over whole groups of four. ops[0] and ops[1] are the colour
    // arguments, ops[2] and ops[3] the alpha arguments; the last two are not read when Same is set
    // or the alpha operation is disabled.
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int g = 0; g < groups; ++g) {
        __m128i* cp = reinterpret_cast<__m128i*>(cur) + g;
        // Loaded once before the store, so the colour and the alpha operation both see the
        // previous stage's result, as in Combine.
        const __m128i cv = _mm_loadu_si128(cp);
        const __m128i c = OpPacked<COp>(Load(ops[0], g, cv), Load(ops[1], g, cv), cv);
        __m128i r;
        if constexpr (Same) {
            r = c;
        } else {
            __m128i a;
            if constexpr (AOp == D3DTOP_DISABLE)
                a = cv;
            else
                a = OpPacked<AOp>(Load(ops[2], g, cv), Load(ops[3], g, cv), cv);
            // Takes blue, green and red from the colour result and only the top byte from the
            // alpha result.
            r = _mm_or_si128(_mm_andnot_si128(alphaMask, c), _mm_and_si128(alphaMask, a));
        }
        _mm_storeu_si128(cp, r);
    }
}

using StageFn = void (*)(const Operand*, uint32_t*, int);

template <uint32_t COp, bool Same>
StageFn PickAlpha(uint32_t aop) {
    switch (aop) {
        // Passes false rather than Same: with alpha disabled the old alpha must be kept, so the
        // colour result can't serve for it.
        case D3DTOP_DISABLE: return &StageLoop<COp, D3DTOP_DISABLE, false>;
        case D3DTOP_SELECTARG1: return &StageLoop<COp, D3DTOP_SELECTARG1, Same>;
        case D3DTOP_SELECTARG2: return &StageLoop<COp, D3DTOP_SELECTARG2, Same>;
        case D3DTOP_MODULATE: return &StageLoop<COp, D3DTOP_MODULATE, Same>;
        case D3DTOP_ADD: return &StageLoop<COp, D3DTOP_ADD, Same>;
        default: return &StageLoop<COp, D3DTOP_BLENDCURRENTALPHA, Same>;
    }
}

// Together with PickAlpha it turns the two run-time operations into one ready-made loop, so the
// choice is made once per stage and span. The defaults stand for BLENDCURRENTALPHA, the only
// operation left after ValidOp.
template <bool Same>
StageFn Pick(uint32_t cop, uint32_t aop) {
    switch (cop) {
        case D3DTOP_SELECTARG1: return PickAlpha<D3DTOP_SELECTARG1, Same>(aop);
        case D3DTOP_SELECTARG2: return PickAlpha<D3DTOP_SELECTARG2, Same>(aop);
        case D3DTOP_MODULATE: return PickAlpha<D3DTOP_MODULATE, Same>(aop);
        case D3DTOP_ADD: return PickAlpha<D3DTOP_ADD, Same>(aop);
        default: return PickAlpha<D3DTOP_BLENDCURRENTALPHA, Same>(aop);
    }
}

}  // namespace

void SpanShader::CombineSpan(const uint32_t* diffuse, int diffuseStep, const uint32_t* const* tex, int n,
                             uint32_t* out) const {
    const int groups = n / 4;
    if (groups > 0) {
        // Four copies of each constant, as Operand requires for step 0.
        alignas(16) uint32_t dif4[4], tf4[4];
        std::fill_n(dif4, 4, diffuse[0]);
        std::fill_n(tf4, 4, r.tfactor_);
        // out serves as the running colour and starts as diffuse. It is overwritten by the first
        // stage while later stages still read diffuse and the texels, so it must not overlap any
        // of them.
        if (diffuseStep)
            std::memcpy(out, diffuse, size_t(groups) * 16);
        else
            std::fill_n(out, groups * 4, diffuse[0]);
        for (int i = 0; i < r.stageCount_; ++i) {
            const auto& st = r.stages_[i];
            auto operand = [&](uint32_t a) {
                Operand o{};
                switch (a & D3DTA_SELECTMASK) {
                    case D3DTA_DIFFUSE:
                        // A later stage that asks for DIFFUSE gets the original vertex colour, not
                        // the result of the stages before it.
                        o.p = diffuseStep ? diffuse : dif4;
                        o.step = diffuseStep;
                        break;
                    case D3DTA_CURRENT: o.p = nullptr; break;
                    case D3DTA_TEXTURE:
                        o.p = tex[i];
                        o.step = 1;
                        break;
                    default:
                        o.p = tf4;
                        o.step = 0;
                        break;
                }
                o.flip = (a & D3DTA_COMPLEMENT) ? _mm_set1_epi32(-1) : _mm_setzero_si128();
                o.replicate = (a & D3DTA_ALPHAREPLICATE) != 0;
                return o;
            };
            const Operand ops[4] = {operand(st.colorArg1), operand(st.colorArg2), operand(st.alphaArg1),
                                    operand(st.alphaArg2)};
            // The colour operation is computed on all four channels anyway. When operation and
            // arguments agree, its alpha byte is already the wanted alpha and the second
            // calculation can be dropped.
            const bool same = st.alphaOp == st.colorOp && st.alphaArg1 == st.colorArg1 && st.alphaArg2 == st.colorArg2;
            const StageFn f = same ? Pick<true>(st.colorOp, st.alphaOp) : Pick<false>(st.colorOp, st.alphaOp);
            f(ops, out, groups);
        }
    }
    // For n = 10 the two groups cover pixels 0 to 7, and pixels 8 and 9 go through Combine,
    // starting again from diffuse.
    for (int k = groups * 4; k < n; ++k) {
        uint32_t tp[kStageCount];
        for (int i = 0; i < r.stageCount_; ++i) tp[i] = tex[i][k];
        out[k] = Combine(diffuse[diffuseStep ? k : 0], tp);
    }
}

// ---------------------------------------------------------------- triangles

void Rasterizer::Draw(const Vertex* v, const uint32_t (*tris)[3], size_t count) {
    if (!st_.target.bits) return;
    size_t i = 0;
    while (i < count) {
        if (i + 1 < count) {
            const Vertex* q[6] = {&v[tris[i][0]],     &v[tris[i][1]],     &v[tris[i][2]],
                                  &v[tris[i + 1][0]], &v[tris[i + 1][1]], &v[tris[i + 1][2]]};
            // On refusal only the first triangle is drawn and the second is offered again with its
            // successor. If triangles 1 and 2 form a rectangle, 0 is drawn alone and the pair is
            // still found, and the drawing order is kept.
            if (TryRect(q)) {
                i += 2;
                continue;
            }
        }
        DrawTriangle(v[tris[i][0]], v[tris[i][1]], v[tris[i][2]]);
        ++i;
    }
}

// Covers the pixels whose centres are inside under the top-left rule. One vertex beyond the guard
// range, or with a NaN position, drops the whole triangle, as there is no geometric clipping.
void Rasterizer::DrawTriangle(const Vertex& va, const Vertex& vb, const Vertex& vc) {
    const Vertex* p[3] = {&va, &vb, &vc};
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k)
        if (!Snap(p[k]->x, &X[k]) || !Snap(p[k]->y, &Y[k])) return;
    // Twice the signed area, in units of 1/65536 square pixel. It is exact, so zero means truly
    // degenerate after snapping.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    // With y pointing down, a positive area is a clockwise triangle on screen.
    if ((cull_ == D3DCULL_CCW && area < 0) || (cull_ == D3DCULL_CW && area > 0)) return;
    // Reorders the triangle so that the inside always has positive edge functions. Only p, X and Y
    // are swapped; va, vb and vc keep the caller's order, which the flat colour below depends on.
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }
    for (int k = 0; k < 3; ++k)
        if (!(p[k]->z == p[k]->z) || !(p[k]->rhw == p[k]->rhw)) return;

    const int W = st_.target.width, H = st_.target.height;
    // Pixel centres lie at whole coordinates, so the first column is the ceiling of the left edge:
    // 2600 / 256 = 10.16 gives column 11. The box is clipped to the target, which keeps every
    // later memory access inside it.
    const int64_t minX = std::max<int64_t>(0, CeilDiv(std::min({X[0], X[1], X[2]}), kSub));
    const int64_t maxX = std::min<int64_t>(W - 1, FloorDiv(std::max({X[0], X[1], X[2]}), kSub));
    const int64_t minY = std::max<int64_t>(0, CeilDiv(std::min({Y[0], Y[1], Y[2]}), kSub));
    const int64_t maxY = std::min<int64_t>(H - 1, FloorDiv(std::max({Y[0], Y[1], Y[2]}), kSub));
    if (minX > maxX || minY > maxY) return;

    // Edges a -> b; a pixel centre is inside when every edge function is positive,
    // or zero on a top or left edge.
    struct Edge {
        int64_t A, B, C;  // E = A * px + B * py + C in 1/256 units, px, py in 1/256 too
        int64_t bias;
    } e[3];
    for (int k = 0; k < 3; ++k) {
        const int a = k, b = (k + 1) % 3;
        const int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        // This is dx (py - Ya) - dy (px - Xa) multiplied out, so it is zero along the edge from a
        // to b.
        e[k].A = -dy;
        e[k].B = dx;
        e[k].C = dy * X[a] - dx * Y[a];
        // On a triangle that runs clockwise with y down, a horizontal edge going right is a top
        // edge and an edge going up is a left edge.
        const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        // Edge values are whole numbers, so requiring E - 1 >= 0 is the same as E > 0. A pixel
        // centre exactly on an edge shared by two triangles is thus drawn by one of them, neither
        // twice nor not at all.
        e[k].bias = topLeft ? 0 : -1;
    }

    // Attribute planes from the snapped positions.
    double x[3], y[3];
    // The planes use the same snapped positions as the edges, so attributes and coverage belong to
    // one and the same triangle.
    for (int k = 0; k < 3; ++k) {
        x[k] = static_cast<double>(X[k]) / kSub;
        y[k] = static_cast<double>(Y[k]) / kSub;
    }
    // With equal rhw the attributes are linear on screen, and w = 1 avoids a division per pixel.
    // Otherwise attribute x rhw is the linear quantity, and each pixel divides by the interpolated
    // rhw.
    const bool persp = !(p[0]->rhw == p[1]->rhw && p[1]->rhw == p[2]->rhw);
    double w[3];
    for (int k = 0; k < 3; ++k) w[k] = persp ? static_cast<double>(p[k]->rhw) : 1.0;
    const Plane pw = MakePlane(x, y, w[0], w[1], w[2]);
    // z is not multiplied by w: a transformed depth is already linear on screen.
    const Plane pz = MakePlane(x, y, p[0]->z, p[1]->z, p[2]->z);
    Plane pu[kMaxTexSets], pv[kMaxTexSets];
    bool setUsed[kMaxTexSets] = {};
    const int nStages = st_.shader ? 1 : stageCount_;
    // Planes are built only for coordinate sets that a textured stage reads. The others stay zero
    // and are skipped in the pixel loop.
    for (int i = 0; i < nStages; ++i)
        if (stages_[i].texSet >= 0 && stages_[i].hasTexture) setUsed[stages_[i].texSet] = true;
    for (int t = 0; t < kMaxTexSets; ++t)
        if (setUsed[t]) {
            pu[t] = MakePlane(x, y, p[0]->u[t] * w[0], p[1]->u[t] * w[1], p[2]->u[t] * w[2]);
            pv[t] = MakePlane(x, y, p[0]->v[t] * w[0], p[1]->v[t] * w[1], p[2]->v[t] * w[2]);
        }
    const bool constColor = flat_ || (va.diffuse == vb.diffuse && vb.diffuse == vc.diffuse);
    const uint32_t flatColor = va.diffuse;  // flat shading takes the first vertex's colour
    Plane pc[4];
    if (!constColor)
        for (int k = 0; k < 4; ++k)
            pc[k] = MakePlane(x, y, Ch(p[0]->diffuse, k) * w[0], Ch(p[1]->diffuse, k) * w[1],
                              Ch(p[2]->diffuse, k) * w[2]);

    SpanShader sh(*this);
    {
        // Texels per pixel at the centroid, for the choice between the two filters.
        double tpp[kStageCount] = {};
        const double cx = (x[0] + x[1] + x[2]) / 3, cy = (y[0] + y[1] + y[2]) / 3;
        const double wc = pw.At(cx, cy);
        for (int i = 0; i < nStages; ++i) {
            const auto& s = stages_[i];
            // A skipped stage keeps 0 texels per pixel and so gets its magnification filter.
            if (s.texSet < 0 || !s.hasTexture || wc == 0) continue;
            const Plane& a = pu[s.texSet];
            const Plane& b = pv[s.texSet];
            // Quotient rule: with u = a / w the slope is (a' - u w') / w, and the texture width
            // turns it into texels. Without perspective w' is 0 and w is 1, which leaves the
            // plane's own slope.
            const double dudx = (a.dx - a.At(cx, cy) / wc * pw.dx) / wc * s.tex.width;
            const double dvdy = (b.dy - b.At(cx, cy) / wc * pw.dy) / wc * s.tex.height;
            const double dudy = (a.dy - a.At(cx, cy) / wc * pw.dy) / wc * s.tex.width;
            const double dvdx = (b.dx - b.At(cx, cy) / wc * pw.dx) / wc * s.tex.height;
            // The longer of the two texel steps, one pixel right and one pixel down, decides.
            tpp[i] = std::max(std::hypot(dudx, dvdx), std::hypot(dudy, dvdy));
        }
        sh.ChooseFilters(tpp);
    }

    uint32_t color[kChunk], diffuses[kChunk], texels[kStageCount][kChunk];
    const uint32_t* texRows[kStageCount];
    for (uint32_t i = 0; i < kStageCount; ++i) texRows[i] = texels[i];
    uint16_t zs[kChunk];
    for (int64_t py = minY; py <= maxY; ++py) {
        // The span of this row: each edge bounds px from one side.
        int64_t lo = minX, hi = maxX;
        const int64_t Py = py * kSub;
        // A horizontal edge has no px term, so it accepts or rejects the row as a whole, and
        // rejection makes hi smaller than lo. The other edges can only raise lo or lower hi, so an
        // emptied span stays empty.
        for (const Edge& g : e) {
            // Adding the bias here turns both kinds of edge into the same condition, a x px + base
            // >= 0, solved for px below. For a = 512 and base = -1300 the first column is the
            // ceiling of 2.54, which is 3.
            const int64_t base = g.B * Py + g.C + g.bias;  // need A * px * 256 + base >= 0
            const int64_t a = g.A * kSub;
            if (a > 0)
                lo = std::max(lo, CeilDiv(-base, a));
            else if (a < 0)
                hi = std::min(hi, FloorDiv(base, -a));
            else if (base < 0)
                hi = lo - 1;
        }
        // Each chunk evaluates the planes afresh at its first pixel, so the rounding error of the
        // additions can build up over 255 steps at most.
        for (int64_t x0 = lo; x0 <= hi; x0 += kChunk) {
            const int n = static_cast<int>(std::min<int64_t>(kChunk, hi - x0 + 1));
            // Attributes step along the span by their planes' x slopes.
            const double fy = static_cast<double>(py), fx0 = static_cast<double>(x0);
            double wv = pw.At(fx0, fy), zv = pz.At(fx0, fy);
            double uw[kMaxTexSets] = {}, vw[kMaxTexSets] = {}, cw[4] = {};
            for (int t = 0; t < kMaxTexSets; ++t)
                if (setUsed[t]) {
                    uw[t] = pu[t].At(fx0, fy);
                    vw[t] = pv[t].At(fx0, fy);
                }
            if (!constColor)
                for (int c = 0; c < 4; ++c) cw[c] = pc[c].At(fx0, fy);
            for (int k = 0; k < n; ++k) {
                // An interpolated rhw of zero would divide to infinity; such a pixel gets
                // coordinate and colour 0 instead.
                const double inv = persp ? (wv != 0 ? 1.0 / wv : 0.0) : 1.0;
                double uu[kMaxTexSets] = {}, vv[kMaxTexSets] = {};
                for (int t = 0; t < kMaxTexSets; ++t)
                    if (setUsed[t]) {
                        uu[t] = uw[t] * inv;
                        vv[t] = vw[t] * inv;
                        uw[t] += pu[t].dx;
                        vw[t] += pv[t].dx;
                    }
                uint32_t diffuse = flatColor;
                if (!constColor) {
                    diffuse = 0;
                    for (int c = 0; c < 4; ++c) {
                        // Rounding in the steps can carry a channel slightly outside 0..255, where
                        // the cast and the packing would go wrong. The 0.5 added next makes the
                        // cast round to nearest.
                        const double cv = std::clamp(cw[c] * inv, 0.0, 255.0);
                        diffuse |= static_cast<uint32_t>(cv + 0.5) << (8 * c);
                        cw[c] += pc[c].dx;
                    }
                }
                if (st_.shader) {
                    // The scaling program uses neither the diffuse colour nor the stage states; it
                    // writes its result straight to color, and CombineSpan is skipped for it.
                    color[k] = ScalingShader(stages_[0], sh.linear[0], st_.shaderConstants, float(uu[0]), float(vv[0]));
                } else {
                    for (int i = 0; i < stageCount_; ++i) {
                        const auto& s = stages_[i];
                        texels[i][k] = s.texSet >= 0 ? SampleStage(s, sh.linear[i], uu[s.texSet], vv[s.texSet])
                                                     : SampleStage(s, sh.linear[i], 0, 0);
                    }
                    diffuses[k] = diffuse;
                }
                // Filled only for a depth test, the one case in which Write reads it.
                if (zTest_) zs[k] = DepthValue(zv);
                zv += pz.dx;
                wv += pw.dx;
            }
            if (!st_.shader) sh.CombineSpan(diffuses, 1, texRows, n, color);
            sh.Write(static_cast<int>(py), static_cast<int>(x0), n, color, zs, false);
        }
    }
}

// ---------------------------------------------------------------- rectangles

// Two triangles that together make an axis-aligned rectangle with rhw, z and
// colour constant and each texture coordinate depending on one axis only are
// drawn row by row without per-pixel setup. The pixels are those the two
// triangles would cover under the fill rule: centres in [left, right) x [top, bottom).
bool Rasterizer::TryRect(const Vertex* q[6]) {
    // Every check comes before the first pixel is written, so on false the caller can draw the two
    // triangles normally.
    int64_t X[6], Y[6];
    for (int k = 0; k < 6; ++k)
        if (!Snap(q[k]->x, &X[k]) || !Snap(q[k]->y, &Y[k])) return false;
    // Both triangles must be drawn (same winding, not culled, not degenerate).
    for (int t = 0; t < 2; ++t) {
        const int b = 3 * t;
        const int64_t area = (X[b + 1] - X[b]) * (Y[b + 2] - Y[b]) - (X[b + 2] - X[b]) * (Y[b + 1] - Y[b]);
        if (area == 0) return false;
        if ((cull_ == D3DCULL_CCW && area < 0) || (cull_ == D3DCULL_CW && area > 0)) return false;
    }
    // The bounds come from the first triangle only. The loop below then demands that all six
    // vertices lie on these corners, which ties the second triangle to the same rectangle.
    const int64_t l = std::min({X[0], X[1], X[2]}), r = std::max({X[0], X[1], X[2]});
    const int64_t t = std::min({Y[0], Y[1], Y[2]}), b = std::max({Y[0], Y[1], Y[2]});
    // Every vertex on a corner, the two triangles' lone corners opposite, the shared pair a diagonal.
    int cornerMask[2] = {0, 0};
    const Vertex* corner[4] = {};
    for (int k = 0; k < 6; ++k) {
        const bool xl = X[k] == l, xr = X[k] == r, yt = Y[k] == t, yb = Y[k] == b;
        if (!(xl || xr) || !(yt || yb)) return false;
        const int c = (xr ? 1 : 0) + (yb ? 2 : 0);  // 0 TL, 1 TR, 2 BL, 3 BR
        cornerMask[k / 3] |= 1 << c;
        const Vertex& v = *q[k];
        if (corner[c]) {
            const Vertex& o = *corner[c];
            // Two vertices on one corner must agree in every byte, because only the first is kept
            // and stands for both.
            if (std::memcmp(&o, &v, sizeof(Vertex)) != 0) return false;
        } else {
            corner[c] = &v;
        }
    }
    // Together the triangles must touch all four corners. Corners TL, TR, BL give mask 7 and TR,
    // BL, BR give 14; they share 6, which is two corners.
    if ((cornerMask[0] | cornerMask[1]) != 0xF) return false;
    if (__builtin_popcount(cornerMask[0] & cornerMask[1]) != 2) return false;
    const int shared = cornerMask[0] & cornerMask[1];
    // 0x9 is top left with bottom right, 0x6 is top right with bottom left. Any other shared pair
    // is a side, and the triangles would overlap instead of filling the rectangle.
    if (shared != 0x9 && shared != 0x6) return false;
    const Vertex &tl = *corner[0], &tr = *corner[1], &bl = *corner[2], &br = *corner[3];
    // The last comparison, of a value with itself, refuses NaN; the same holds for z below.
    if (!(tl.rhw == tr.rhw && tl.rhw == bl.rhw && tl.rhw == br.rhw && tl.rhw == tl.rhw)) return false;
    if (!(tl.z == tr.z && tl.z == bl.z && tl.z == br.z && tl.z == tl.z)) return false;
    // Colour constant, or changing along one axis only (a soft-edged wipe).
    if (tl.diffuse == tr.diffuse && tl.diffuse == bl.diffuse && tl.diffuse == br.diffuse)
        rectColor_ = 0;
    else if (!flat_ && tl.diffuse == bl.diffuse && tr.diffuse == br.diffuse)
        rectColor_ = 1;
    else if (!flat_ && tl.diffuse == tr.diffuse && bl.diffuse == br.diffuse)
        rectColor_ = 2;
    else
        return false;
    // u may differ only between left and right, v only between top and bottom. That allows one
    // column table for all rows. A NaN coordinate differs from itself and is refused as well.
    for (int s = 0; s < kMaxTexSets; ++s)
        if (tl.u[s] != bl.u[s] || tr.u[s] != br.u[s] || tl.v[s] != tr.v[s] || bl.v[s] != br.v[s]) return false;
    if (st_.shader) return DrawRectShader(tl, br, l, t, r, b);
    DrawRect(tl, br, l, t, r, b);
    return true;
}

namespace {

// Whether two images share memory (a texture drawn into itself).
bool Overlaps(const ImageView& a, const ImageView& b) {
    // An image without pixels overlaps nothing.
    if (!a.bits || !b.bits || a.height <= 0 || b.height <= 0) return false;
    // The end is just past the last pixel of the last row, without that row's padding. Both ranges
    // are half-open, so images that merely touch are not reported, while two parts of one surface
    // with interleaved rows are.
    auto end = [](const ImageView& v) { return v.bits + ptrdiff_t(v.height - 1) * v.pitch + ptrdiff_t(v.width) * 4; };
    return a.bits < end(b) && b.bits < end(a);
}

// The loop of RowFetcher::Setup, floor(a x + b) for x = x0 .. x0 + n - 1 with
// the low and high texels and whether all are whole, two at a time through
// 32 bits: taken when both ends lie within +-2^30 (a x + b is monotonic in x
// in floating point too, so every value does, and SafeCoord leaves it alone).
bool TapsSse2(double a, double b, int x0, int n, int64_t* tx, int64_t* lo, int64_t* hi, bool* whole) {
    // The values at the two ends bound all those between, so testing them is enough to know that
    // the 32-bit conversion can't overflow. On false nothing has been stored and the caller runs
    // its scalar loop.
    const double e0 = a * x0 + b, e1 = a * (x0 + n - 1) + b;
    if (!(std::fabs(e0) < 1073741824.0 && std::fabs(e1) < 1073741824.0)) return false;  // NaN too
    const __m128d av = _mm_set1_pd(a), bv = _mm_set1_pd(b), two = _mm_set1_pd(2.0);
    __m128d x = _mm_set_pd(double(x0) + 1, double(x0));
    __m128i bits = _mm_setzero_si128();
    int k = 0;
    for (; k + 2 <= n; k += 2, x = _mm_add_pd(x, two)) {
        const __m128d v = _mm_add_pd(_mm_mul_pd(av, x), bv);
        __m128i t = _mm_cvttpd_epi32(v);  // truncated, in the two low lanes
        const __m128d back = _mm_cvtepi32_pd(t);
        // The comparison yields -1 where truncation went up, and adding it gives the floor: -1.25
        // truncates to -1 and becomes -2. The shuffle brings the two 64-bit masks into the two low
        // 32-bit lanes; the upper lanes are not used.
        t = _mm_add_epi32(t, _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(back, v)), _MM_SHUFFLE(3, 3, 2, 0)));
        // Collects the bits of all positions, so that one look at the low bytes at the end tells
        // whether any of them had a fraction.
        bits = _mm_or_si128(bits, t);
        // Interleaving with the sign word widens the two 32-bit values to int64.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(tx + k), _mm_unpacklo_epi32(t, _mm_srai_epi32(t, 31)));
    }
    int64_t low = _mm_cvtsi128_si64(bits);
    for (; k < n; ++k) {
        tx[k] = FloorToInt(a * (x0 + k) + b);
        low |= tx[k];
    }
    *whole = (low & 0x000000FF000000FFll) == 0;
    *lo = std::min(tx[0], tx[n - 1]) >> 8;
    *hi = std::max(tx[0], tx[n - 1]) >> 8;
    return true;
}

// How one stage's texels are found along the rows of a rectangle. The texel x
// of pixel px is A * px + B for every row, so the column work is done once per
// rectangle; the texel y of row py is C * py + D.
class RowFetcher {
public:
    // Rows y0 .. y0 + h - 1 will be fetched. simd: the SSE2 forms (else the
    // scalar one); cacheRows: the texture is not the target, so rows filtered
    // once may serve later rows.
    void Setup(const Rasterizer::Stage& s, bool linear, double A, double B, double C, double D, int x0, int n, int y0,
               int h, bool simd, bool cacheRows) {
        // Keeps a pointer to the stage, which must outlive the fetcher. Setup chooses one of
        // several ways to read a row and fills only the tables which that way needs; Fetch
        // recognises the choice by start_, perPixel_ and form_. It is meant for a fresh object, as
        // start_ and perPixel_ are not reset.
        s_ = &s;
        linear_ = linear;
        C_ = C;
        D_ = D;
        n_ = n;
        // Sized before the early return, because Fetch writes white into this buffer even for a
        // stage without a texture.
        buf_.resize(static_cast<size_t>(n) + 4);
        if (!s.hasTexture) return;
        const ImageView& t = s.tex;
        // Each row's texel (or 256 times it, bilinear), made here where the rows do
        // not wait for one another, rather than in Fetch at the head of each row.
        y0_ = y0;
        rowTap_.resize(size_t(h));
        for (int k = 0; k < h; ++k) rowTap_[size_t(k)] = RowTap(y0 + k);
        if (!linear) {
            const int64_t first = FloorToInt(SafeCoord(A * x0 + B));
            const int64_t last = FloorToInt(SafeCoord(A * (x0 + n - 1) + B));
            // One texel per pixel, with the whole run inside the texture: the row can be read in
            // place from start_. The difference of the ends confirms that rounding has not skipped
            // or repeated a texel.
            if (std::fabs(A - 1.0) <= 1e-7 && last - first == n - 1 && first >= 0 && last < t.width) {
                start_ = first;
                return;
            }
            // Otherwise the addressed texture column is stored per pixel, and a row becomes a
            // plain table lookup.
            index_.resize(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k)
                index_[size_t(k)] = static_cast<int32_t>(Address(FloorToInt(SafeCoord(A * (x0 + k) + B)), t.width, s.addressU));
            return;
        }
        // Bilinear: taps i and i + 1 with weight fx / 256 of the second, t = 256 i + fx.
        const double a = A * 256, b = (B - 0.5) * 256 + 0.5;
        std::vector<int64_t> tx(static_cast<size_t>(n));
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        bool whole = true;
        // The scalar loop is both the form for simd off and the fallback for positions too large
        // for TapsSse2; either one fills tx, lo, hi and whole.
        if (!(simd && TapsSse2(a, b, x0, n, tx.data(), &lo, &hi, &whole)))
            for (int k = 0; k < n; ++k) {
                tx[size_t(k)] = FloorToInt(SafeCoord(a * (x0 + k) + b));
                lo = std::min(lo, tx[size_t(k)] >> 8);
                hi = std::max(hi, tx[size_t(k)] >> 8);
                whole = whole && (tx[size_t(k)] & 255) == 0;
            }
        // Having tx[0] at the low end rules out a mirrored run, which covers the same texels from
        // right to left and can't be copied in order.
        if (whole && hi - lo == n - 1 && tx[0] >> 8 == lo && lo >= 0 && hi < t.width) {
            start_ = lo;  // every pixel on a texel centre: a plain copy when the row is too
            return;
        }
        iMin_ = lo;
        // One more than the number of first taps, since the last pixel also needs its right
        // neighbour: lo = 3 and hi = 6 use columns 3 to 7, five in all.
        count_ = hi - lo + 2;
        // The columns form filters every column between the ends, read or not. For n = 100 it is
        // given up above 416 columns, and Fetch then samples each pixel with SampleLinear.
        if (count_ > 4 * int64_t{n} + 16) {  // strong minification: pixel by pixel
            perPixel_ = true;
            A_ = A;
            B_ = B;
            x0_ = x0;
            return;
        }
        index_.resize(static_cast<size_t>(n));
        weight_.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            const int64_t v = tx[size_t(k)];
            // Relative to lo, so it indexes columns_ and the row buffers rather than the texture.
            index_[size_t(k)] = static_cast<int32_t>((v >> 8) - lo);
            const int fx = static_cast<int>(v & 255);
            // Both weights in one 32-bit word, as the multiply-add wants them: fx = 64 gives 192
            // in the low half and 64 in the high half.
            weight_[size_t(k)] = (fx << 16) | (256 - fx);
        }
        columns_.resize(static_cast<size_t>(count_));
        // Applies the address mode once per column. Relative column i stands for texel lo + i,
        // which may lie outside the texture.
        for (int64_t i = 0; i < count_; ++i) columns_[size_t(i)] = static_cast<int32_t>(Address(lo + i, t.width, s.addressU));
        if (!simd) {
            form_ = Form::Scalar;
            return;
        }
        // Rows a texel or less apart share their texture rows: filtering each
        // texture row once across and then blending two filtered rows down does
        // half the work or less of filtering every row afresh.
        if (cacheRows && std::fabs(C) < 1.0) {
            SetupCached(t);
            return;
        }
        form_ = Form::Columns;
        pairs_.resize(static_cast<size_t>(count_) * 8 + 8);
        vert_.resize(static_cast<size_t>(count_) * 4 + 8);
    }

    // The texels of row py; may point into the texture itself.
    const uint32_t* Fetch(int py, uint32_t* out) {
        // out needs room for n pixels, but the result may be elsewhere: callers must use the
        // returned pointer and must not write through it.
        const Rasterizer::Stage& s = *s_;
        const int n = n_;
        if (!s.hasTexture) {
            std::fill_n(out, n, kWhite);
            return out;
        }
        const ImageView& t = s.tex;
        // A row above y0_ gives a negative difference, which becomes a huge unsigned number and
        // fails the size test, so the tap is then computed directly.
        const size_t r = size_t(int64_t(py) - y0_);
        const int64_t tap = r < rowTap_.size() ? rowTap_[r] : RowTap(py);
        int64_t row;
        uint32_t fy = 0;
        int64_t row1 = 0;
        if (linear_) {
            fy = uint32_t(tap & 255);
            row = Address(tap >> 8, t.height, s.addressV);
            // The second row is addressed separately, so it wraps or clamps at the lower border
            // just as the columns do in SampleLinear.
            row1 = Address((tap >> 8) + 1, t.height, s.addressV);
        } else {
            row = Address(tap, t.height, s.addressV);
        }
        const uint32_t* src = reinterpret_cast<const uint32_t*>(t.bits + row * t.pitch);
        const uint32_t om = t.opaque ? 0xFF000000u : 0;
        // For point sampling fy is still 0 here, so start_ alone decides. An opaque texture can't
        // be handed out in place, because its alpha bytes have to be forced to 255 first.
        if (start_ >= 0 && fy == 0) {
            if (!om) return src + start_;
            for (int k = 0; k < n; ++k) out[k] = src[start_ + k] | om;
            return out;
        }
        if (!linear_) {
            for (int k = 0; k < n; ++k) out[k] = src[index_[size_t(k)]] | om;
            return out;
        }
        if (start_ >= 0 || perPixel_) {  // on texel centres across, between rows down; or minified
            // In the first case pixel k sits on the centre of texel start_ + k, hence the 0.5: the
            // horizontal weight comes out as 0 and only the rows are mixed.
            const double sy = C_ * py + D_;
            for (int k = 0; k < n; ++k)
                out[k] = perPixel_ ? SampleLinear(t, s.addressU, s.addressV, A_ * (x0_ + k) + B_, sy)
                                   : SampleLinear(t, s.addressU, s.addressV, double(start_ + k) + 0.5, sy);
            return out;
        }
        if (form_ == Form::Cached) {
            if (fy == 0) row1 = row;  // the second row has no weight: the same sums
            // Finds the slot that already holds the second row, so that filling the first does not
            // evict it. With rows 5 and 6 cached and 4 and 5 wanted, row 5 is held in its slot and
            // row 4 replaces row 6.
            const int hold = key_[0] == row1 ? 0 : key_[1] == row1 ? 1 : -1;
            const int k0 = Slot(row, row1 == row ? -1 : hold);
            // When one row serves as both, the slot is used twice. Otherwise k0 is protected, so
            // the two pointers passed to Down are both still valid.
            const int k1 = row1 == row ? k0 : Slot(row1, k0);
            Down(cache_[k0].data(), cache_[k1].data(), fy, om, out);
            return out;
        }
        const uint32_t* src1 = reinterpret_cast<const uint32_t*>(t.bits + row1 * t.pitch);
        if (form_ == Form::Scalar) {
            // Through the buffer: a texture drawn into itself gives what the columns form
            // gives, which reads the whole row before writing.
            BilinearScalar(src, src1, fy, om, buf_.data());
            if (out != buf_.data()) std::memcpy(out, buf_.data(), size_t(n) * 4);
        } else
            Bilinear(src, src1, fy, om, out);
        return out;
    }

private:
    enum class Form { Columns, Cached, Scalar };

    // Uses the same rounding as SampleLinear and SamplePoint. The linear result is 256 times the
    // row plus the weight of the next row.
    int64_t RowTap(int py) const {
        const double sy = C_ * py + D_;
        return linear_ ? FloorToInt(SafeCoord(sy - 0.5) * 256 + 0.5) : FloorToInt(SafeCoord(sy));
    }

    // The scalar form: four taps per pixel through the column table, the rule's
    // sum of products rounded once.
    void BilinearScalar(const uint32_t* row0, const uint32_t* row1, uint32_t fy, uint32_t om, uint32_t* out) const {
        const int32_t* cl = columns_.data();
        for (int k = 0; k < n_; ++k) {
            const int32_t i = index_[size_t(k)];
            // The second texel's weight sits in the upper half of the packed word.
            const uint32_t fx = uint32_t(weight_[size_t(k)]) >> 16;
            out[k] = Bilerp(row0[cl[i]] | om, row0[cl[i + 1]] | om, row1[cl[i]] | om, row1[cl[i + 1]] | om, fx, fy);
        }
    }

    // The row cache: for each pixel the first of its two texels, in the texture
    // row itself where both pixels of its group of two read inside it, else in
    // line_ (count_ texels from iMin_, addressed; only the entries such groups
    // read are filled); its weights as 16-bit lanes, sixteen per group of two.
    void SetupCached(const ImageView& t) {
        form_ = Form::Cached;
        // Rounded up to a multiple of four, because Across works on pairs and Down on fours. Ten
        // pixels are filtered as twelve, the last two repeating pixel 9.
        padded_ = (n_ + 3) & ~3;
        // The relative columns in0 .. in1 - 1 are those that lie inside the texture. With iMin_ =
        // -2, width 10 and count_ = 6 they are 2 to 5.
        const int64_t in0 = std::clamp<int64_t>(-iMin_, 0, count_), in1 = std::clamp<int64_t>(t.width - iMin_, in0, count_);
        auto tap = [&](int k) { return index_[size_t(std::min(k, n_ - 1))]; };  // the padding repeats the last pixel
        auto inside = [&](int k) { return tap(k) >= in0 && tap(k) + 1 < in1; };
        taps_.resize(size_t(padded_));
        edge_.assign(size_t(padded_ / 2), 0);
        across_.resize(size_t(padded_) * 8);
        std::vector<bool> read(size_t(count_), false);
        for (int k = 0; k < padded_; ++k) {
            // Both pixels of a pair are read from one base pointer, so if either touches an
            // addressed column, the pair as a whole uses line_.
            const bool edge = !inside(k & ~1) || !inside(k | 1);
            edge_[size_t(k / 2)] = edge;
            // The meaning depends on edge_: an index into line_ for an edge pair, a column of the
            // texture otherwise.
            taps_[size_t(k)] = edge ? tap(k) : static_cast<int32_t>(iMin_ + tap(k));
            if (edge) read[size_t(tap(k))] = read[size_t(tap(k)) + 1] = true;
            const uint16_t fx = uint16_t(uint32_t(weight_[size_t(std::min(k, n_ - 1))]) >> 16);
            // Each pair owns sixteen lanes: eight weights for the first texels of both pixels,
            // then eight for the second texels. For an odd k the writing starts four lanes further
            // on.
            uint16_t* w = &across_[size_t(k / 2) * 16 + size_t(k % 2) * 4];
            for (int c = 0; c < 4; ++c) {
                w[c] = uint16_t(256 - fx);
                w[8 + c] = fx;
            }
        }
        fill_.clear();
        for (int64_t m = 0; m < count_; ++m)
            if (read[size_t(m)]) fill_.push_back(static_cast<int32_t>(m));
        // Needed only when some pair reads at the border; otherwise fill_ is empty and line_ is
        // never touched.
        line_.resize(fill_.empty() ? 0 : size_t(count_));
        for (auto& c : cache_) c.resize(size_t(padded_) * 4);
        // Rows are numbered from 0 after Address, so -1 matches none and both slots count as
        // empty.
        key_[0] = key_[1] = -1;
    }

    // The slot that holds texture row j filtered across, filling the slot other than keep if needed.
    int Slot(int64_t j, int keep) {
        for (int k = 0; k < 2; ++k)
            if (key_[k] == j) return k;
        // On a miss the slot that is not protected is overwritten. With keep = -1 that is slot 0.
        const int k = keep == 0 ? 1 : 0;
        Across(j, cache_[k].data());
        key_[k] = j;
        return k;
    }

    // c0 (256 - fx) + c1 fx per channel: at most 255 x 256, exact in 16 bits,
    // stored less 32640 for the signed madd of Down.
    void Across(int64_t j, uint16_t* out) {
        const ImageView& t = s_->tex;
        const uint32_t* row = reinterpret_cast<const uint32_t*>(t.bits + j * t.pitch);
        uint32_t* line = line_.data();
        // Copies only the texels that edge pairs will read, each through its addressed column.
        // This has to come before the loop below.
        for (const int32_t m : fill_) line[m] = row[columns_[size_t(m)]];
        const uint32_t* base[2] = {row, line};
        const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(32640);
        const int32_t* tp = taps_.data();
        const uint8_t* edge = edge_.data();
        const __m128i* w = reinterpret_cast<const __m128i*>(across_.data());
        __m128i* o = reinterpret_cast<__m128i*>(out);
        const int groups = padded_ / 2;
        for (int g = 0; g < groups; ++g, tp += 2, w += 2, ++o) {
            const uint32_t* b = base[edge[g]];
            // Loads eight bytes, the texel and its right neighbour together. That is why both had
            // to be adjacent in the texture row, or in line_.
            const __m128i qa = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + tp[0]));
            const __m128i qb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + tp[1]));
            const __m128i x = _mm_unpacklo_epi32(qa, qb);  // the first texels of both pixels, then the second
            const __m128i h = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), _mm_loadu_si128(w)),
                                            _mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), _mm_loadu_si128(w + 1)));
            // 32640 is half of 65280, so lanes from 0 to 65280 become -32640 to 32640 and fit a
            // signed 16-bit number.
            _mm_storeu_si128(o, _mm_sub_epi16(h, bias));
        }
    }

    // (h0 (256 - fy) + h1 fy + 2^15) >> 16 per channel, the sum of Bilerp, four
    // pixels at a time through one madd of the two rows' lanes interleaved: with
    // the lanes less 32640 it gives that sum less 128 x 2^16, so the shift gives
    // the value less 128, a signed byte.
    void Down(const uint16_t* h0, const uint16_t* h1, uint32_t fy, uint32_t om, uint32_t* out) const {
        // No rounding constant is added afterwards, as the bias of 32640 = 32768 - 128 already
        // contains it. Two rows of 255 give 32640 x 256 = 8355840, shifted to 127, and flipping
        // the top bit makes it 255. Two rows of 0 give -128, which becomes 0.
        const __m128i w = _mm_set1_epi32(static_cast<int>((fy << 16) | (256 - fy)));
        const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
        const __m128i omv = _mm_set1_epi32(static_cast<int>(om));
        auto four = [&](int k) {
            const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + 4 * k));
            const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + 4 * k + 8));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + 4 * k));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + 4 * k + 8));
            auto sum = [&](__m128i v) { return _mm_srai_epi32(_mm_madd_epi16(v, w), 16); };
            const __m128i p01 = _mm_packs_epi32(sum(_mm_unpacklo_epi16(t0, b0)), sum(_mm_unpackhi_epi16(t0, b0)));
            const __m128i p23 = _mm_packs_epi32(sum(_mm_unpacklo_epi16(t1, b1)), sum(_mm_unpackhi_epi16(t1, b1)));
            // The flip adds the 128 back. The alpha of an opaque texture is forced only here,
            // since filtering four values of 255 would give 255 anyway.
            return _mm_or_si128(_mm_xor_si128(_mm_packs_epi16(p01, p23), flip), omv);
        };
        const int n = n_;
        int k = 0;
        for (; k + 4 <= n; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), four(k));
        // The padding of the cached rows allows a full group to be read. It goes through last so
        // that only n - k pixels are written and nothing past the span changes.
        if (k < n) {
            alignas(16) uint32_t last[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(last), four(k));
            std::memcpy(out + k, last, size_t(n - k) * 4);
        }
    }

    // Vertical first, kept exact in 16 bits (at most 255 x 256), stored biased by
    // -32768 and in pairs (i, i + 1) interleaved per channel for one madd per pixel.
    void Bilinear(const uint32_t* row0, const uint32_t* row1, uint32_t fy, uint32_t om, uint32_t* out) {
        // Both rows are read completely into vert_ before the first pixel goes to out. This keeps
        // the result right when out is a row of the texture itself.
        uint16_t* V = vert_.data();
        const __m128i w0 = _mm_set1_epi16(static_cast<short>(256 - fy)), w1 = _mm_set1_epi16(static_cast<short>(fy));
        const __m128i omv = _mm_set1_epi32(static_cast<int>(om));
        const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
        // Columns inside the texture run four at a time; the addressed ones at the ends one by one.
        const int64_t width = s_->tex.width;
        // Inside this range relative column i is texel iMin_ + i, so neighbours in memory can be
        // loaded together. Outside it each column has to go through columns_.
        const int64_t in0 = std::clamp<int64_t>(-iMin_, 0, count_), in1 = std::clamp<int64_t>(width - iMin_, in0, count_);
        auto scalar = [&](int64_t i) {
            const int32_t c = columns_[size_t(i)];
            const uint32_t c0 = row0[c] | om, c1 = row1[c] | om;
            // The same value as the vector loop: at most 65280, with the top bit flipped to make
            // it signed.
            for (int k = 0; k < 4; ++k)
                V[4 * i + k] = static_cast<uint16_t>((Ch(c0, k) * (256 - fy) + Ch(c1, k) * fy) ^ 0x8000u);
        };
        for (int64_t i = 0; i < in0; ++i) scalar(i);
        int64_t i = in0;
        {
            const uint32_t* r0 = row0 + iMin_;
            const uint32_t* r1 = row1 + iMin_;
            for (; i + 4 <= in1; i += 4) {
                const __m128i p0 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i)), omv);
                const __m128i p1 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i)), omv);
                const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(Lo16(p0), w0), _mm_mullo_epi16(Lo16(p1), w1));
                const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(Hi16(p0), w0), _mm_mullo_epi16(Hi16(p1), w1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(V + 4 * i), _mm_xor_si128(lo, sign));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(V + 4 * i + 8), _mm_xor_si128(hi, sign));
            }
        }
        // Finishes the up to three inside columns that did not fill a group of four, and then the
        // addressed ones on the right.
        for (; i < count_; ++i) scalar(i);
        // Pairs: (b_i, b_i+1, g_i, g_i+1, r_i, r_i+1, a_i, a_i+1).
        __m128i* P = reinterpret_cast<__m128i*>(pairs_.data());  // 16-byte entries
        for (int64_t j = 0; j + 1 < count_; ++j) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(V + 4 * j));
            // Joins column j with column j + 1. A pixel whose first tap is j then needs a single
            // load, and count_ includes the extra column on the right for this purpose.
            _mm_storeu_si128(P + j, _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)));
        }
        // The same constant as in BilerpSse: 32768 x 256 undoes the bias and 32768 rounds.
        const __m128i round = _mm_set1_epi32(32768 * 256 + 32768);
        const int32_t* idx = index_.data();
        const int32_t* wt = weight_.data();
        const int n = n_;
        int k = 0;
        for (; k + 2 <= n; k += 2) {
            const __m128i a = _mm_madd_epi16(_mm_loadu_si128(P + idx[k]), _mm_set1_epi32(wt[k]));
            // idx selects the pair that starts at the pixel's first column, and wt weighs its two
            // members across all four channels at once.
            const __m128i b = _mm_madd_epi16(_mm_loadu_si128(P + idx[k + 1]), _mm_set1_epi32(wt[k + 1]));
            const __m128i s = _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(a, round), 16),
                                              _mm_srli_epi32(_mm_add_epi32(b, round), 16));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(s, s));
        }
        for (; k < n; ++k) {
            const __m128i a = _mm_madd_epi16(_mm_loadu_si128(P + idx[k]), _mm_set1_epi32(wt[k]));
            const __m128i s = _mm_packs_epi32(_mm_srli_epi32(_mm_add_epi32(a, round), 16), _mm_setzero_si128());
            out[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(s, s)));
        }
    }

    const Rasterizer::Stage* s_ = nullptr;
    bool linear_ = false, perPixel_ = false;
    double A_ = 0, B_ = 0, C_ = 0, D_ = 0;
    int x0_ = 0, n_ = 0;
    // start_ is the first texture column of a run that can be read in order, or -1 when there is
    // none. iMin_ is the texel that relative column 0 stands for.
    int64_t start_ = -1, iMin_ = 0, count_ = 0;
    // index_ holds texture columns for point sampling, but columns relative to iMin_ for bilinear.
    std::vector<int32_t> index_, weight_, columns_;
    std::vector<uint16_t> vert_;
    std::vector<uint16_t> pairs_;  // 8 per column
    std::vector<uint32_t> buf_;
    Form form_ = Form::Columns;
    int y0_ = 0;
    std::vector<int64_t> rowTap_;
    // The row cache.
    int padded_ = 0;
    std::vector<int32_t> taps_, fill_;
    std::vector<uint8_t> edge_;
    std::vector<uint16_t> across_;  // 16 per two pixels
    std::vector<uint32_t> line_;
    std::vector<uint16_t> cache_[2];
    // The texture row held by each slot of cache_, -1 for none.
    int64_t key_[2] = {-1, -1};

public:
    // Room for one row, to be passed to Fetch as out. Its content lasts until the next Fetch that
    // writes there.
    uint32_t* Buffer() { return buf_.data(); }
};

// A row copy, 64 bytes a step: faster than the C library's copy on rows of a
// few thousand bytes.
void CopyRowSSE2(uint32_t* dst, const uint32_t* src, int n) {
    int k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k + 8));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k + 4), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k + 8), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k + 12), d);
    }
    for (; k < n; ++k) dst[k] = src[k];
}

}  // namespace

void CopyRowAVX2(uint32_t* dst, const uint32_t* src, int n);

void Rasterizer::DrawRect(const Vertex& tl, const Vertex& br, int64_t l, int64_t t, int64_t r, int64_t b) {
    const int W = st_.target.width, H = st_.target.height;
    // Ceilings on both sides give the half-open range: 10.0 to 20.0 covers columns 10 to 19, and
    // 10.25 to 20.25 covers 11 to 20, so rectangles that share an edge neither overlap nor leave a
    // gap.
    const int64_t x0 = std::max<int64_t>(0, CeilDiv(l, kSub)), x1 = std::min<int64_t>(W, CeilDiv(r, kSub));
    const int64_t y0 = std::max<int64_t>(0, CeilDiv(t, kSub)), y1 = std::min<int64_t>(H, CeilDiv(b, kSub));
    if (x0 >= x1 || y0 >= y1) return;
    const int n = static_cast<int>(x1 - x0);
    // The unclipped edges are used for the mapping, so clipping to the target does not shift or
    // stretch the texture.
    const double L = static_cast<double>(l) / kSub, R = static_cast<double>(r) / kSub;
    const double T = static_cast<double>(t) / kSub, B = static_cast<double>(b) / kSub;

    SpanShader sh(*this);
    double A[kStageCount], Bc[kStageCount], Cc[kStageCount], D[kStageCount];
    double tpp[kStageCount] = {};
    for (int i = 0; i < stageCount_; ++i) {
        const Stage& s = stages_[i];
        double uL = 0, uR = 0, vT = 0, vB = 0;
        if (s.texSet >= 0) {
            uL = tl.u[s.texSet];
            uR = br.u[s.texSet];
            vT = tl.v[s.texSet];
            vB = br.v[s.texSet];
        }
        // A stage without a texture gets size 1; its mapping is not used, as Fetch returns white
        // for it.
        const double tw = s.hasTexture ? s.tex.width : 1, th = s.hasTexture ? s.tex.height : 1;
        const double dudx = (uR - uL) / (R - L), dvdy = (vB - vT) / (B - T);
        // Coordinates become texels as A x px + Bc. For u from 0 to 1 over 100 pixels and a
        // texture 50 wide, A is 0.5; with L = 10, Bc is -5, so pixel 10 is at texel 0.
        A[i] = dudx * tw;
        Bc[i] = (uL - L * dudx) * tw;
        Cc[i] = dvdy * th;
        D[i] = (vT - T * dvdy) * th;
        // Each coordinate depends on one axis only, so the two slopes are already the lengths of
        // the texel steps.
        tpp[i] = std::max(std::fabs(A[i]), std::fabs(Cc[i]));
    }
    sh.ChooseFilters(tpp);
    RowFetcher rows[kStageCount];
    for (int i = 0; i < stageCount_; ++i)
        rows[i].Setup(stages_[i], sh.linear[i], A[i], Bc[i], Cc[i], D[i], int(x0), n, int(y0), int(y1 - y0), st_.simd,
                      !Overlaps(stages_[i].tex, st_.target));

    uint32_t diffuse = tl.diffuse;
    const uint16_t zc = DepthValue(tl.z);
    // A colour that changes along one axis, at the pixel centres, rounded as on triangles.
    auto lerpColor = [](uint32_t a, uint32_t b, double f) {
        uint32_t c = 0;
        for (int k = 0; k < 4; ++k) {
            const double v = std::clamp(Ch(a, k) + (double(Ch(b, k)) - double(Ch(a, k))) * f, 0.0, 255.0);
            c |= static_cast<uint32_t>(v + 0.5) << (8 * k);
        }
        return c;
    };
    std::vector<uint32_t> columnColor;
    // A left-to-right change is the same in every row, so it is worked out once. f is measured
    // from the unclipped left edge.
    if (rectColor_ == 1) {
        columnColor.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) columnColor[size_t(k)] = lerpColor(tl.diffuse, br.diffuse, (double(x0 + k) - L) / (R - L));
    }
    // Stage 0 passing its texel straight through, with its alpha or with a constant one.
    enum class Pass { None, Texel, ConstAlpha } pass = Pass::None;
    uint32_t constAlpha = 0;
    if (stageCount_ == 1 && rectColor_ == 0) {
        const Stage& s = stages_[0];
        // Tells whether an operation returns the texel unchanged in the channels of mask. The
        // comparisons with plain D3DTA_TEXTURE exclude a complemented or replicated texel.
        auto passes = [&](uint32_t op, uint32_t a1, uint32_t a2, uint32_t mask) {
            auto whiteArg = [&](uint32_t a) {
                // At stage 0 the current colour is the diffuse colour, hence diffuse for both.
                // Multiplying by 255 and dividing by 255 returns the other factor exactly, so such
                // a MODULATE changes nothing.
                const uint32_t v = ArgValue(a, diffuse, diffuse, 0, tfactor_);
                return (a & D3DTA_SELECTMASK) != D3DTA_TEXTURE && (v & mask) == mask;
            };
            if (op == D3DTOP_SELECTARG1) return a1 == D3DTA_TEXTURE;
            if (op == D3DTOP_SELECTARG2) return a2 == D3DTA_TEXTURE;
            if (op == D3DTOP_MODULATE)
                return (a1 == D3DTA_TEXTURE && whiteArg(a2)) || (a2 == D3DTA_TEXTURE && whiteArg(a1));
            return false;
        };
        if (passes(s.colorOp, s.colorArg1, s.colorArg2, 0x00FFFFFFu)) {
            if (s.alphaOp != D3DTOP_DISABLE && passes(s.alphaOp, s.alphaArg1, s.alphaArg2, 0xFF000000u)) {
                pass = Pass::Texel;
            } else {
                // An alpha that does not read the texture is the same for every pixel.
                auto readsTex = [](uint32_t a) { return (a & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
                const bool constant = s.alphaOp == D3DTOP_DISABLE ||
                                      (s.alphaOp == D3DTOP_SELECTARG1 && !readsTex(s.alphaArg1)) ||
                                      (s.alphaOp == D3DTOP_SELECTARG2 && !readsTex(s.alphaArg2)) ||
                                      (!readsTex(s.alphaArg1) && !readsTex(s.alphaArg2));
                if (constant) {
                    uint32_t tex0 = 0;
                    // Only the alpha is kept, and it does not depend on the texel, so a texel of 0
                    // will do for the calculation.
                    constAlpha = sh.Combine(diffuse, &tex0) & 0xFF000000u;
                    pass = Pass::ConstAlpha;
                }
            }
        }
    }

    std::vector<uint32_t> color(static_cast<size_t>(n));
    const uint32_t* tex[kStageCount] = {};
    for (int64_t py = y0; py < y1; ++py) {
        uint32_t* dst = reinterpret_cast<uint32_t*>(st_.target.bits + py * st_.target.pitch) + x0;
        // Only an unblended, untested texel copy may write into the target right away. Every other
        // case needs the row in a buffer first.
        const bool direct = pass == Pass::Texel && sh.kind == BlendKind::Copy && !zTest_;
        if (direct) {
            // Fetch either fills dst itself or returns a place inside the texture. Only in the
            // second case is a copy left to do.
            const uint32_t* src = rows[0].Fetch(int(py), dst);
            if (src != dst) {
                if (st_.avx2)
                    CopyRowAVX2(dst, src, n);
                else if (st_.simd)
                    CopyRowSSE2(dst, src, n);
                else
                    std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            }
            if (sh.orMask)
                for (int k = 0; k < n; ++k) dst[k] |= sh.orMask;
            continue;
        }
        // A pointer in tex may lead to the stage's buffer or into the texture, so these rows are
        // only read.
        for (int i = 0; i < stageCount_; ++i) tex[i] = rows[i].Fetch(int(py), rows[i].Buffer());
        // A top-to-bottom change gives one colour per row. pass is None in this case, so the new
        // diffuse goes through the general branches below.
        if (rectColor_ == 2) diffuse = lerpColor(tl.diffuse, br.diffuse, (double(py) - T) / (B - T));
        const uint32_t* src = color.data();
        if (pass == Pass::Texel) {
            src = tex[0];
        } else if (pass == Pass::ConstAlpha) {
            // Keeps the texel's colour and puts in the alpha that was computed once for the
            // rectangle.
            for (int k = 0; k < n; ++k) color[size_t(k)] = (tex[0][k] & 0x00FFFFFFu) | constAlpha;
        } else if (rectColor_ == 1) {
            if (stageCount_ == 0)
                src = columnColor.data();
            else
                sh.CombineSpan(columnColor.data(), 1, tex, n, color.data());
        } else if (stageCount_ == 0) {
            std::fill(color.begin(), color.end(), diffuse);
        } else {
            sh.CombineSpan(&diffuse, 0, tex, n, color.data());
        }
        // A single depth for the whole rectangle, which is why Write is told that z is constant.
        sh.Write(int(py), int(x0), n, src, &zc, true);
    }
}


// The scaling program over a rectangle: when the tap offsets of c2..c17 are one
// x per column of taps and one y per row (as the presenter sets them) and the
// sampler points, each pixel's taps, texel columns and weights come from tables
// made once per column and once per row.
bool Rasterizer::DrawRectShader(const Vertex& tl, const Vertex& br, int64_t l, int64_t t, int64_t r, int64_t b) {
    const float (*c)[4] = st_.shaderConstants;
    const Stage& s0 = stages_[0];
    // On false nothing has been drawn, and the caller falls back to the triangles, which run
    // ScalingShader per pixel and can filter linearly.
    if (!s0.hasTexture || s0.magFilter == D3DTEXF_LINEAR || s0.minFilter == D3DTEXF_LINEAR) return false;
    float ox[4], oy[4];
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 4; ++i) {
            const float* o = c[2 + 4 * g + i];
            // The x offset must equal that of the first row in the same column and the y offset
            // that of the first column in the same row. Otherwise the tables per column and per
            // row could not represent the taps.
            if (o[0] != c[2 + i][0] || o[1] != c[2 + 4 * g][1]) return false;
            ox[i] = o[0];
            oy[g] = o[1];
        }
    const int W = st_.target.width, H = st_.target.height;
    const int64_t x0 = std::max<int64_t>(0, CeilDiv(l, kSub)), x1 = std::min<int64_t>(W, CeilDiv(r, kSub));
    const int64_t y0 = std::max<int64_t>(0, CeilDiv(t, kSub)), y1 = std::min<int64_t>(H, CeilDiv(b, kSub));
    // True although nothing is drawn: the rectangle lies wholly outside the target, so there is
    // nothing for the triangles to do either.
    if (x0 >= x1 || y0 >= y1) return true;
    const int n = static_cast<int>(x1 - x0);
    const double L = static_cast<double>(l) / kSub, R = static_cast<double>(r) / kSub;
    const double T = static_cast<double>(t) / kSub, B = static_cast<double>(b) / kSub;
    const double dudx = (double(br.u[0]) - tl.u[0]) / (R - L), dvdy = (double(br.v[0]) - tl.v[0]) / (B - T);
    // Has to match the weights in ScalingShader, so that a picture does not depend on which path
    // draws it.
    auto weights = [](float f, float* w) {
        const float g = 1.0f - f;
        w[0] = -f * g * g;
        w[1] = f * f * f - 2.0f * f * f + 1.0f;
        w[2] = g * g * g - 2.0f * g * g + 1.0f;
        w[3] = -g * f * f;
    };
    const ImageView& tex = s0.tex;
    // Four entries per pixel, one for each column of taps, already addressed; wxs is laid out the
    // same way.
    std::vector<int32_t> cols(static_cast<size_t>(n) * 4);
    std::vector<float> wxs(static_cast<size_t>(n) * 4);
    for (int k = 0; k < n; ++k) {
        const float u = static_cast<float>(tl.u[0] + (double(x0 + k) - L) * dudx);
        const float px = u * c[0][0];
        weights(px - std::floor(px), &wxs[size_t(k) * 4]);
        for (int i = 0; i < 4; ++i) {
            // The limit is applied in texture coordinates before scaling, the same order as in
            // ScalingShader.
            const float tu = std::min(u + ox[i], c[1][0]);
            cols[size_t(k) * 4 + size_t(i)] =
                static_cast<int32_t>(Address(FloorToInt(SafeCoord(double(tu) * tex.width)), tex.width, s0.addressU));
        }
    }
    SpanShader sh(*this);
    std::vector<uint32_t> color(static_cast<size_t>(n));
    const __m128i zero = _mm_setzero_si128();
    const __m128 scale = _mm_set1_ps(1.0f / 255.0f), one = _mm_set1_ps(1.0f), c255 = _mm_set1_ps(255.0f);
    const uint16_t zc = DepthValue(tl.z);
    for (int64_t py = y0; py < y1; ++py) {
        const float v = static_cast<float>(tl.v[0] + (double(py) - T) * dvdy);
        const float pyf = v * c[0][1];
        float wy[4];
        weights(pyf - std::floor(pyf), wy);
        const uint32_t* rows[4];
        for (int g = 0; g < 4; ++g) {
            const float tv = std::min(v + oy[g], c[1][1]);
            const int64_t j = Address(FloorToInt(SafeCoord(double(tv) * tex.height)), tex.height, s0.addressV);
            // Four row pointers serve the whole output row. Several may be equal when the limit or
            // the address mode folds the taps together.
            rows[g] = reinterpret_cast<const uint32_t*>(tex.bits + j * tex.pitch);
        }
        const uint32_t om = tex.opaque ? 0xFF000000u : 0;
        for (int k = 0; k < n; ++k) {
            const int32_t* cl = &cols[size_t(k) * 4];
            const float* wx = &wxs[size_t(k) * 4];
            __m128 acc = _mm_setzero_ps();
            for (int g = 0; g < 4; ++g)
                for (int i = 0; i < 4; ++i) {
                    const __m128i p = _mm_cvtsi32_si128(static_cast<int>(rows[g][cl[i]] | om));
                    // Widens the four bytes to 32-bit integers and then to floats in 0..1, so all
                    // channels are accumulated at once.
                    const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(p, zero), zero)), scale);
                    acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(wx[i] * wy[g]), f));
                }
            // Clamped before scaling because the negative weights can push a sum out of 0..1.
            acc = _mm_mul_ps(_mm_min_ps(_mm_max_ps(acc, _mm_setzero_ps()), one), c255);
            const __m128i q = _mm_cvtps_epi32(acc);
            const __m128i q16 = _mm_packs_epi32(q, q);
            color[size_t(k)] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q16, q16)));
        }
        sh.Write(int(py), int(x0), n, color.data(), &zc, true);
    }
    return true;
}

}  // namespace d3d9::cpu
