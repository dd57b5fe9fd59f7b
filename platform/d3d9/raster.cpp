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
constexpr double kGuard = 4194304.0;      // vertices beyond +-4M pixels are not drawn
constexpr int kChunk = 256;               // pixels shaded at a time
constexpr uint32_t kWhite = 0xFFFFFFFFu;  // what TEXTURE reads on a stage without a texture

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
    if (arg & D3DTA_COMPLEMENT) v = ~v;
    if (arg & D3DTA_ALPHAREPLICATE) v = (v >> 24) * 0x01010101u;
    return v;
}

// One stage operation on the four channels of its arguments.
inline uint32_t ApplyOp(uint32_t op, uint32_t a1, uint32_t a2, uint32_t currentAlpha) {
    switch (op) {
        case D3DTOP_SELECTARG1: return a1;
        case D3DTOP_SELECTARG2: return a2;
        default: break;
    }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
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

inline int64_t Address(int64_t i, int size, uint32_t mode) {
    if (mode == D3DTADDRESS_CLAMP) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    const int64_t m = i % size;
    return m < 0 ? m + size : m;
}

inline double SafeCoord(double x) {
    if (!(x == x)) return 0.0;
    return std::clamp(x, -1e12, 1e12);
}

inline uint32_t Texel(const ImageView& t, int64_t x, int64_t y) {
    const uint32_t c = reinterpret_cast<const uint32_t*>(t.bits + y * t.pitch)[x];
    return t.opaque ? (c | 0xFF000000u) : c;
}

// sx, sy in texels (u x width, v x height).
uint32_t SamplePoint(const ImageView& t, uint32_t au, uint32_t av, double sx, double sy) {
    const int64_t i = Address(FloorToInt(SafeCoord(sx)), t.width, au);
    const int64_t j = Address(FloorToInt(SafeCoord(sy)), t.height, av);
    return Texel(t, i, j);
}

inline uint32_t Bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy) {
    uint32_t c = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t top = Ch(c00, k) * (256 - fx) + Ch(c10, k) * fx;
        const uint32_t bot = Ch(c01, k) * (256 - fx) + Ch(c11, k) * fx;
        c |= ((top * (256 - fy) + bot * fy + 32768) >> 16) << (8 * k);
    }
    return c;
}

uint32_t SampleLinear(const ImageView& t, uint32_t au, uint32_t av, double sx, double sy) {
    const int64_t tx = FloorToInt(SafeCoord(sx - 0.5) * 256 + 0.5);
    const int64_t ty = FloorToInt(SafeCoord(sy - 0.5) * 256 + 0.5);
    const int64_t i = tx >> 8, j = ty >> 8;
    const int64_t i0 = Address(i, t.width, au), i1 = Address(i + 1, t.width, au);
    const int64_t j0 = Address(j, t.height, av), j1 = Address(j + 1, t.height, av);
    return Bilerp(Texel(t, i0, j0), Texel(t, i1, j0), Texel(t, i0, j1), Texel(t, i1, j1), uint32_t(tx & 255),
                  uint32_t(ty & 255));
}

inline uint32_t SampleStage(const Rasterizer::Stage& s, bool linear, double u, double v) {
    if (!s.hasTexture) return kWhite;
    const double sx = u * s.tex.width, sy = v * s.tex.height;
    return linear ? SampleLinear(s.tex, s.addressU, s.addressV, sx, sy)
                  : SamplePoint(s.tex, s.addressU, s.addressV, sx, sy);
}

// The presenter's scaling program: cubic convolution (a = -1) over 4 x 4 taps,
// each tap sampled through sampler 0 at min(coordinate + offset, c1).
uint32_t ScalingShader(const Rasterizer::Stage& s0, bool linear, const float (*c)[4], float u, float v) {
    auto weights = [](float f, float* w) {
        const float g = 1.0f - f;
        w[0] = -f * g * g;
        w[1] = f * f * f - 2.0f * f * f + 1.0f;
        w[2] = g * g * g - 2.0f * g * g + 1.0f;
        w[3] = -g * f * f;
    };
    const float px = u * c[0][0], py = v * c[0][1];
    float wx[4], wy[4];
    weights(px - std::floor(px), wx);
    weights(py - std::floor(py), wy);
    float acc[4] = {0, 0, 0, 0};
    for (int g = -1; g <= 2; ++g)
        for (int i = -1; i <= 2; ++i) {
            const float* off = c[2 + 4 * (g + 1) + (i + 1)];
            const float tu = std::min(u + off[0], c[1][0]), tv = std::min(v + off[1], c[1][1]);
            const uint32_t t = SampleStage(s0, linear, tu, tv);
            const float w = wx[i + 1] * wy[g + 1];
            for (int k = 0; k < 4; ++k) acc[k] += w * static_cast<float>(Ch(t, k)) * (1.0f / 255.0f);
        }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        float x = std::clamp(acc[k], 0.0f, 1.0f);
        out |= static_cast<uint32_t>(std::lround(x * 255.0f)) << (8 * k);
    }
    return out;
}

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

inline uint16_t DepthValue(double z) {
    if (!(z == z)) z = 0;
    z = std::clamp(z, 0.0, 1.0);
    return static_cast<uint16_t>(std::lround(z * 65535.0));
}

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

enum class BlendKind { Copy, Over, AddAlpha, AddOne, Multiply, Screen, Generic };

BlendKind KindOf(bool blend, uint32_t sf, uint32_t df) {
    if (!blend || (sf == D3DBLEND_ONE && df == D3DBLEND_ZERO)) return BlendKind::Copy;
    if (sf == D3DBLEND_SRCALPHA && df == D3DBLEND_INVSRCALPHA) return BlendKind::Over;
    if (sf == D3DBLEND_SRCALPHA && df == D3DBLEND_ONE) return BlendKind::AddAlpha;
    if (sf == D3DBLEND_ONE && df == D3DBLEND_ONE) return BlendKind::AddOne;
    if (sf == D3DBLEND_ZERO && df == D3DBLEND_SRCCOLOR) return BlendKind::Multiply;
    if (sf == D3DBLEND_INVDESTCOLOR && df == D3DBLEND_ONE) return BlendKind::Screen;
    return BlendKind::Generic;
}

// Four pixels at a time through 16-bit lanes; the arithmetic equals BlendPixel's.
template <BlendKind K>
inline __m128i Blend4(__m128i s, __m128i d) {
    const __m128i s0 = Lo16(s), s1 = Hi16(s), d0 = Lo16(d), d1 = Hi16(d);
    const __m128i c255 = _mm_set1_epi16(255);
    __m128i r0, r1;
    if constexpr (K == BlendKind::Over) {
        const __m128i a0 = Alpha16(s0), a1 = Alpha16(s1);
        r0 = Div255x8(_mm_add_epi16(_mm_mullo_epi16(s0, a0), _mm_mullo_epi16(d0, _mm_sub_epi16(c255, a0))));
        r1 = Div255x8(_mm_add_epi16(_mm_mullo_epi16(s1, a1), _mm_mullo_epi16(d1, _mm_sub_epi16(c255, a1))));
    } else if constexpr (K == BlendKind::AddAlpha) {
        // d x 255 / 255 is exact, so only the source product is rounded.
        r0 = _mm_add_epi16(d0, Div255x8(_mm_mullo_epi16(s0, Alpha16(s0))));
        r1 = _mm_add_epi16(d1, Div255x8(_mm_mullo_epi16(s1, Alpha16(s1))));
    } else if constexpr (K == BlendKind::Multiply) {
        r0 = Div255x8(_mm_mullo_epi16(d0, s0));
        r1 = Div255x8(_mm_mullo_epi16(d1, s1));
    } else {  // Screen
        r0 = _mm_add_epi16(d0, Div255x8(_mm_mullo_epi16(s0, _mm_sub_epi16(c255, d0))));
        r1 = _mm_add_epi16(d1, Div255x8(_mm_mullo_epi16(s1, _mm_sub_epi16(c255, d1))));
    }
    return _mm_packus_epi16(r0, r1);
}

template <BlendKind K>
void BlendRun(const uint32_t* src, uint32_t* dst, int n, uint32_t sf, uint32_t df, uint32_t orMask) {
    const __m128i m = _mm_set1_epi32(static_cast<int>(orMask));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i r;
        if constexpr (K == BlendKind::Copy)
            r = s;
        else if constexpr (K == BlendKind::AddOne)
            r = _mm_adds_epu8(s, d);
        else
            r = Blend4<K>(s, d);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(r, m));
    }
    for (; i < n; ++i) {
        uint32_t r;
        if constexpr (K == BlendKind::Copy)
            r = src[i];
        else
            r = BlendPixel(sf, df, src[i], dst[i]);
        dst[i] = r | orMask;
    }
}

void BlendSpan(BlendKind k, const uint32_t* src, uint32_t* dst, int n, uint32_t sf, uint32_t df, uint32_t orMask) {
    switch (k) {
        case BlendKind::Copy: BlendRun<BlendKind::Copy>(src, dst, n, sf, df, orMask); break;
        case BlendKind::Over: BlendRun<BlendKind::Over>(src, dst, n, sf, df, orMask); break;
        case BlendKind::AddAlpha: BlendRun<BlendKind::AddAlpha>(src, dst, n, sf, df, orMask); break;
        case BlendKind::AddOne: BlendRun<BlendKind::AddOne>(src, dst, n, sf, df, orMask); break;
        case BlendKind::Multiply: BlendRun<BlendKind::Multiply>(src, dst, n, sf, df, orMask); break;
        case BlendKind::Screen: BlendRun<BlendKind::Screen>(src, dst, n, sf, df, orMask); break;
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

Plane MakePlane(const double* x, const double* y, double a0, double a1, double a2) {
    const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    Plane p;
    p.dx = ((a1 - a0) * (y[2] - y[0]) - (a2 - a0) * (y[1] - y[0])) / area;
    p.dy = ((a2 - a0) * (x[1] - x[0]) - (a1 - a0) * (x[2] - x[0])) / area;
    p.c = a0 - p.dx * x[0] - p.dy * y[0];
    return p;
}

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

bool Snap(float v, int64_t* out) {
    if (!(std::fabs(v) <= kGuard)) return false;  // also refuses NaN
    *out = std::llround(static_cast<double>(v) * kSub);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- preparation

bool Rasterizer::Prepare(const DrawState& s) {
    st_ = s;
    const uint32_t* rs = s.rs;
    if (rs[D3DRS_FILLMODE] != D3DFILL_SOLID || rs[D3DRS_ALPHATESTENABLE] || rs[D3DRS_FOGENABLE] ||
        rs[D3DRS_SEPARATEALPHABLENDENABLE] || rs[D3DRS_COLORWRITEENABLE] != 0xF)
        return false;
    flat_ = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    cull_ = rs[D3DRS_CULLMODE];
    if (cull_ < D3DCULL_NONE || cull_ > D3DCULL_CCW) return false;
    blend_ = rs[D3DRS_ALPHABLENDENABLE] != 0;
    srcBlend_ = rs[D3DRS_SRCBLEND];
    dstBlend_ = rs[D3DRS_DESTBLEND];
    if (blend_ && (srcBlend_ < D3DBLEND_ZERO || srcBlend_ > D3DBLEND_INVDESTCOLOR || dstBlend_ < D3DBLEND_ZERO ||
                   dstBlend_ > D3DBLEND_INVDESTCOLOR || rs[D3DRS_BLENDOP] != D3DBLENDOP_ADD))
        return false;
    // A depth surface smaller than the target is not tested against.
    zTest_ = rs[D3DRS_ZENABLE] != D3DZB_FALSE && s.depth.bits && s.depth.width >= s.target.width &&
             s.depth.height >= s.target.height;
    zFunc_ = rs[D3DRS_ZFUNC];
    if (zTest_ && (zFunc_ < D3DCMP_NEVER || zFunc_ > D3DCMP_ALWAYS)) return false;
    zWrite_ = zTest_ && rs[D3DRS_ZWRITEENABLE] != 0;
    tfactor_ = rs[D3DRS_TEXTUREFACTOR];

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
        if (t[D3DTSS_RESULTARG] != D3DTA_CURRENT || t[D3DTSS_TEXCOORDINDEX] > 0xFFFF) return false;
        const uint32_t set = t[D3DTSS_TEXCOORDINDEX];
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
        const int n = r.st_.shader ? 1 : r.stageCount_;
        for (int i = 0; i < n; ++i) {
            const auto& s = r.stages_[i];
            const uint32_t f = texelsPerPixel[i] > 1.0 ? s.minFilter : s.magFilter;
            linear[i] = f == D3DTEXF_LINEAR;
        }
    }

    uint32_t Combine(uint32_t diffuse, const uint32_t* tex) const {
        uint32_t cur = diffuse;
        for (int i = 0; i < r.stageCount_; ++i) {
            const auto& s = r.stages_[i];
            const uint32_t t = tex[i];
            const uint32_t ca = cur >> 24;
            const uint32_t c = ApplyOp(s.colorOp, ArgValue(s.colorArg1, diffuse, cur, t, r.tfactor_),
                                       ArgValue(s.colorArg2, diffuse, cur, t, r.tfactor_), ca);
            uint32_t a = ca;
            if (s.alphaOp != D3DTOP_DISABLE)
                a = ApplyOp(s.alphaOp, ArgValue(s.alphaArg1, diffuse, cur, t, r.tfactor_),
                            ArgValue(s.alphaArg2, diffuse, cur, t, r.tfactor_), ca) >> 24;
            cur = (c & 0x00FFFFFFu) | (a << 24);
        }
        return cur;
    }

    // Depth test and write, blending and the store of n shaded pixels.
    void Write(int y, int x0, int n, uint32_t* color, const uint16_t* z, bool zConst) const {
        uint32_t* dst = reinterpret_cast<uint32_t*>(r.st_.target.bits + static_cast<ptrdiff_t>(y) * r.st_.target.pitch) + x0;
        if (!r.zTest_) {
            BlendSpan(kind, color, dst, n, r.srcBlend_, r.dstBlend_, orMask);
            return;
        }
        uint16_t* zb = reinterpret_cast<uint16_t*>(r.st_.depth.bits + static_cast<ptrdiff_t>(y) * r.st_.depth.pitch) + x0;
        int i = 0;
        while (i < n) {
            // Runs of passing pixels go through the blend together.
            while (i < n && !DepthPass(r.zFunc_, zConst ? z[0] : z[i], zb[i])) ++i;
            int j = i;
            while (j < n && DepthPass(r.zFunc_, zConst ? z[0] : z[j], zb[j])) {
                if (r.zWrite_) zb[j] = zConst ? z[0] : z[j];
                ++j;
            }
            if (j > i) BlendSpan(kind, color + i, dst + i, j - i, r.srcBlend_, r.dstBlend_, orMask);
            i = j;
        }
    }
};

// ---------------------------------------------------------------- triangles

void Rasterizer::Draw(const Vertex* v, const uint32_t (*tris)[3], size_t count) {
    if (!st_.target.bits) return;
    size_t i = 0;
    while (i < count) {
        if (i + 1 < count) {
            const Vertex* q[6] = {&v[tris[i][0]],     &v[tris[i][1]],     &v[tris[i][2]],
                                  &v[tris[i + 1][0]], &v[tris[i + 1][1]], &v[tris[i + 1][2]]};
            if (TryRect(q)) {
                i += 2;
                continue;
            }
        }
        DrawTriangle(v[tris[i][0]], v[tris[i][1]], v[tris[i][2]]);
        ++i;
    }
}

void Rasterizer::DrawTriangle(const Vertex& va, const Vertex& vb, const Vertex& vc) {
    const Vertex* p[3] = {&va, &vb, &vc};
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k)
        if (!Snap(p[k]->x, &X[k]) || !Snap(p[k]->y, &Y[k])) return;
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    // With y pointing down, a positive area is a clockwise triangle on screen.
    if ((cull_ == D3DCULL_CCW && area < 0) || (cull_ == D3DCULL_CW && area > 0)) return;
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }
    for (int k = 0; k < 3; ++k)
        if (!(p[k]->z == p[k]->z) || !(p[k]->rhw == p[k]->rhw)) return;

    const int W = st_.target.width, H = st_.target.height;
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
        e[k].A = -dy;
        e[k].B = dx;
        e[k].C = dy * X[a] - dx * Y[a];
        const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        e[k].bias = topLeft ? 0 : -1;
    }

    // Attribute planes from the snapped positions.
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = static_cast<double>(X[k]) / kSub;
        y[k] = static_cast<double>(Y[k]) / kSub;
    }
    const bool persp = !(p[0]->rhw == p[1]->rhw && p[1]->rhw == p[2]->rhw);
    double w[3];
    for (int k = 0; k < 3; ++k) w[k] = persp ? static_cast<double>(p[k]->rhw) : 1.0;
    const Plane pw = MakePlane(x, y, w[0], w[1], w[2]);
    const Plane pz = MakePlane(x, y, p[0]->z, p[1]->z, p[2]->z);
    Plane pu[kMaxTexSets], pv[kMaxTexSets];
    bool setUsed[kMaxTexSets] = {};
    const int nStages = st_.shader ? 1 : stageCount_;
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
            if (s.texSet < 0 || !s.hasTexture || wc == 0) continue;
            const Plane& a = pu[s.texSet];
            const Plane& b = pv[s.texSet];
            const double dudx = (a.dx - a.At(cx, cy) / wc * pw.dx) / wc * s.tex.width;
            const double dvdy = (b.dy - b.At(cx, cy) / wc * pw.dy) / wc * s.tex.height;
            const double dudy = (a.dy - a.At(cx, cy) / wc * pw.dy) / wc * s.tex.width;
            const double dvdx = (b.dx - b.At(cx, cy) / wc * pw.dx) / wc * s.tex.height;
            tpp[i] = std::max(std::hypot(dudx, dvdx), std::hypot(dudy, dvdy));
        }
        sh.ChooseFilters(tpp);
    }

    uint32_t color[kChunk];
    uint16_t zs[kChunk];
    for (int64_t py = minY; py <= maxY; ++py) {
        // The span of this row: each edge bounds px from one side.
        int64_t lo = minX, hi = maxX;
        const int64_t Py = py * kSub;
        for (const Edge& g : e) {
            const int64_t base = g.B * Py + g.C + g.bias;  // need A * px * 256 + base >= 0
            const int64_t a = g.A * kSub;
            if (a > 0)
                lo = std::max(lo, CeilDiv(-base, a));
            else if (a < 0)
                hi = std::min(hi, FloorDiv(base, -a));
            else if (base < 0)
                hi = lo - 1;
        }
        for (int64_t x0 = lo; x0 <= hi; x0 += kChunk) {
            const int n = static_cast<int>(std::min<int64_t>(kChunk, hi - x0 + 1));
            const double fy = static_cast<double>(py);
            for (int k = 0; k < n; ++k) {
                const double fx = static_cast<double>(x0 + k);
                const double wv = pw.At(fx, fy);
                const double inv = persp ? (wv != 0 ? 1.0 / wv : 0.0) : 1.0;
                uint32_t tex[kStageCount];
                double uu[kMaxTexSets] = {}, vv[kMaxTexSets] = {};
                for (int t = 0; t < kMaxTexSets; ++t)
                    if (setUsed[t]) {
                        uu[t] = pu[t].At(fx, fy) * inv;
                        vv[t] = pv[t].At(fx, fy) * inv;
                    }
                uint32_t diffuse = flatColor;
                if (!constColor) {
                    diffuse = 0;
                    for (int c = 0; c < 4; ++c) {
                        const double cv = std::clamp(pc[c].At(fx, fy) * inv, 0.0, 255.0);
                        diffuse |= static_cast<uint32_t>(std::lround(cv)) << (8 * c);
                    }
                }
                if (st_.shader) {
                    color[k] = ScalingShader(stages_[0], sh.linear[0], st_.shaderConstants, float(uu[0]), float(vv[0]));
                } else {
                    for (int i = 0; i < stageCount_; ++i) {
                        const auto& s = stages_[i];
                        tex[i] = s.texSet >= 0 ? SampleStage(s, sh.linear[i], uu[s.texSet], vv[s.texSet])
                                               : SampleStage(s, sh.linear[i], 0, 0);
                    }
                    color[k] = sh.Combine(diffuse, tex);
                }
                if (zTest_) zs[k] = DepthValue(pz.At(fx, fy));
            }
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
    if (st_.shader) return false;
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
            if (std::memcmp(&o, &v, sizeof(Vertex)) != 0) return false;
        } else {
            corner[c] = &v;
        }
    }
    if ((cornerMask[0] | cornerMask[1]) != 0xF) return false;
    if (__builtin_popcount(cornerMask[0] & cornerMask[1]) != 2) return false;
    const int shared = cornerMask[0] & cornerMask[1];
    if (shared != 0x9 && shared != 0x6) return false;
    const Vertex &tl = *corner[0], &tr = *corner[1], &bl = *corner[2], &br = *corner[3];
    if (!(tl.rhw == tr.rhw && tl.rhw == bl.rhw && tl.rhw == br.rhw && tl.rhw == tl.rhw)) return false;
    if (!(tl.z == tr.z && tl.z == bl.z && tl.z == br.z && tl.z == tl.z)) return false;
    if (tl.diffuse != tr.diffuse || tl.diffuse != bl.diffuse || tl.diffuse != br.diffuse) return false;
    for (int s = 0; s < kMaxTexSets; ++s)
        if (tl.u[s] != bl.u[s] || tr.u[s] != br.u[s] || tl.v[s] != tr.v[s] || bl.v[s] != br.v[s]) return false;
    DrawRect(tl, br, l, t, r, b);
    return true;
}

namespace {

// Texels of one stage along a row of the rectangle: sx = A * px + B, sy fixed.
struct RowSampler {
    const Rasterizer::Stage* s;
    bool linear;
    double A, B;  // texel x of pixel px
    double C, D;  // texel y of row py
};

// Vertical then horizontal bilinear filtering of a row, 16-bit exact (the same
// integers as Bilerp, summed in another order).
void BilinearRow(const RowSampler& rs, double sy, int x0, int n, uint32_t* out, std::vector<uint16_t>& vbuf) {
    const ImageView& t = rs.s->tex;
    const int64_t ty = FloorToInt(SafeCoord(sy - 0.5) * 256 + 0.5);
    const uint32_t fy = uint32_t(ty & 255);
    const int64_t j0 = Address(ty >> 8, t.height, rs.s->addressV), j1 = Address((ty >> 8) + 1, t.height, rs.s->addressV);
    const double a = rs.A * 256, b = (rs.B - 0.5) * 256 + 0.5;
    const int64_t tFirst = FloorToInt(SafeCoord(a * x0 + b)), tLast = FloorToInt(SafeCoord(a * (x0 + n - 1) + b));
    const int64_t iMin = (std::min(tFirst, tLast) >> 8), iMax = (std::max(tFirst, tLast) >> 8) + 1;
    const int64_t count = iMax - iMin + 1;
    const uint32_t* row0 = reinterpret_cast<const uint32_t*>(t.bits + j0 * t.pitch);
    const uint32_t* row1 = reinterpret_cast<const uint32_t*>(t.bits + j1 * t.pitch);
    const uint32_t om = t.opaque ? 0xFF000000u : 0;
    if (count > 4 * int64_t{n} + 16) {  // strong minification: pixel by pixel
        for (int k = 0; k < n; ++k)
            out[k] = SampleLinear(t, rs.s->addressU, rs.s->addressV, rs.A * (x0 + k) + rs.B, sy);
        return;
    }
    vbuf.resize(static_cast<size_t>(count) * 4 + 8);
    uint16_t* V = vbuf.data();
    const __m128i w0 = _mm_set1_epi16(static_cast<short>(256 - fy)), w1 = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i omv = _mm_set1_epi32(static_cast<int>(om));
    int64_t i = 0;
    if (iMin >= 0 && iMax < t.width) {
        for (; i + 2 <= count; i += 2) {
            const __m128i p0 = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + iMin + i)), omv);
            const __m128i p1 = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + iMin + i)), omv);
            const __m128i v = _mm_add_epi16(_mm_mullo_epi16(Lo16(p0), w0), _mm_mullo_epi16(Lo16(p1), w1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(V + 4 * i), v);
        }
    }
    for (; i < count; ++i) {
        const int64_t ti = Address(iMin + i, t.width, rs.s->addressU);
        const uint32_t c0 = row0[ti] | om, c1 = row1[ti] | om;
        for (int k = 0; k < 4; ++k) V[4 * i + k] = static_cast<uint16_t>(Ch(c0, k) * (256 - fy) + Ch(c1, k) * fy);
    }
    const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i round = _mm_set1_epi32(32768 * 256 + 32768);
    auto one = [&](int k) {
        const int64_t tx = FloorToInt(SafeCoord(a * (x0 + k) + b));
        const int64_t idx = (tx >> 8) - iMin;
        const int fx = static_cast<int>(tx & 255);
        __m128i p = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(V + 4 * idx)), sign);
        p = _mm_unpacklo_epi16(p, _mm_srli_si128(p, 8));
        const __m128i wv = _mm_set1_epi32((fx << 16) | (256 - fx));
        return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(p, wv), round), 16);
    };
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        const __m128i s = _mm_packs_epi32(one(k), one(k + 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(s, s));
    }
    for (; k < n; ++k) {
        const __m128i s = _mm_packs_epi32(one(k), one(k));
        out[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(s, s)));
    }
}

// Texels of a row; contiguous: the texel x of the first pixel when the row maps
// pixel for pixel onto texels inside the texture (else -1).
int64_t ContiguousStart(const RowSampler& rs, int x0, int n) {
    if (std::fabs(rs.A - 1.0) > 1e-7) return -1;
    int64_t first, last;
    if (rs.linear) {
        const double a = rs.A * 256, b = (rs.B - 0.5) * 256 + 0.5;
        const int64_t t0 = FloorToInt(SafeCoord(a * x0 + b)), t1 = FloorToInt(SafeCoord(a * (x0 + n - 1) + b));
        if ((t0 & 255) || (t1 & 255)) return -1;
        first = t0 >> 8;
        last = t1 >> 8;
    } else {
        first = FloorToInt(SafeCoord(rs.A * x0 + rs.B));
        last = FloorToInt(SafeCoord(rs.A * (x0 + n - 1) + rs.B));
    }
    if (last - first != n - 1 || first < 0 || last >= rs.s->tex.width) return -1;
    return first;
}

// Texel row of a pixel row, or -1 when a linear filter blends two rows.
int64_t SingleRow(const RowSampler& rs, double sy) {
    const ImageView& t = rs.s->tex;
    if (rs.linear) {
        const int64_t ty = FloorToInt(SafeCoord(sy - 0.5) * 256 + 0.5);
        if (ty & 255) return -1;
        return Address(ty >> 8, t.height, rs.s->addressV);
    }
    return Address(FloorToInt(SafeCoord(sy)), t.height, rs.s->addressV);
}

void FetchRow(const RowSampler& rs, int py, int x0, int n, uint32_t* out, std::vector<uint16_t>& vbuf) {
    const Rasterizer::Stage& s = *rs.s;
    if (!s.hasTexture) {
        std::fill_n(out, n, kWhite);
        return;
    }
    const ImageView& t = s.tex;
    const double sy = rs.C * py + rs.D;
    const int64_t row = SingleRow(rs, sy);
    if (row >= 0) {
        const int64_t start = ContiguousStart(rs, x0, n);
        const uint32_t* src = reinterpret_cast<const uint32_t*>(t.bits + row * t.pitch);
        if (start >= 0) {
            if (t.opaque)
                for (int k = 0; k < n; ++k) out[k] = src[start + k] | 0xFF000000u;
            else
                std::memcpy(out, src + start, static_cast<size_t>(n) * 4);
            return;
        }
        if (!rs.linear) {
            for (int k = 0; k < n; ++k) {
                const int64_t i = Address(FloorToInt(SafeCoord(rs.A * (x0 + k) + rs.B)), t.width, s.addressU);
                out[k] = Texel(t, i, row);
            }
            return;
        }
    }
    BilinearRow(rs, sy, x0, n, out, vbuf);
}

}  // namespace

void Rasterizer::DrawRect(const Vertex& tl, const Vertex& br, int64_t l, int64_t t, int64_t r, int64_t b) {
    const int W = st_.target.width, H = st_.target.height;
    const int64_t x0 = std::max<int64_t>(0, CeilDiv(l, kSub)), x1 = std::min<int64_t>(W, CeilDiv(r, kSub));
    const int64_t y0 = std::max<int64_t>(0, CeilDiv(t, kSub)), y1 = std::min<int64_t>(H, CeilDiv(b, kSub));
    if (x0 >= x1 || y0 >= y1) return;
    const double L = static_cast<double>(l) / kSub, R = static_cast<double>(r) / kSub;
    const double T = static_cast<double>(t) / kSub, B = static_cast<double>(b) / kSub;

    SpanShader sh(*this);
    RowSampler rows[kStageCount];
    double tpp[kStageCount] = {};
    for (int i = 0; i < stageCount_; ++i) {
        const Stage& s = stages_[i];
        RowSampler& rs = rows[i];
        rs.s = &s;
        double uL = 0, uR = 0, vT = 0, vB = 0;
        if (s.texSet >= 0) {
            uL = tl.u[s.texSet];
            uR = br.u[s.texSet];
            vT = tl.v[s.texSet];
            vB = br.v[s.texSet];
        }
        const double tw = s.hasTexture ? s.tex.width : 1, th = s.hasTexture ? s.tex.height : 1;
        const double dudx = (uR - uL) / (R - L), dvdy = (vB - vT) / (B - T);
        rs.A = dudx * tw;
        rs.B = (uL - L * dudx) * tw;
        rs.C = dvdy * th;
        rs.D = (vT - T * dvdy) * th;
        tpp[i] = std::max(std::fabs(rs.A), std::fabs(rs.C));
    }
    sh.ChooseFilters(tpp);
    for (int i = 0; i < stageCount_; ++i) rows[i].linear = sh.linear[i];

    const uint32_t diffuse = tl.diffuse;
    const uint16_t zc = DepthValue(tl.z);
    // Stage 0 passing its texel straight through, with its alpha or with a constant one.
    enum class Pass { None, Texel, ConstAlpha } pass = Pass::None;
    uint32_t constAlpha = 0;
    if (stageCount_ == 1) {
        const Stage& s = stages_[0];
        auto passes = [&](uint32_t op, uint32_t a1, uint32_t a2, uint32_t mask) {
            auto whiteArg = [&](uint32_t a) {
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
                    constAlpha = sh.Combine(diffuse, &tex0) & 0xFF000000u;
                    pass = Pass::ConstAlpha;
                }
            }
        }
    }

    uint32_t tex[kStageCount][kChunk];
    uint32_t color[kChunk];
    std::vector<uint16_t> vbuf;
    const bool direct = pass == Pass::Texel && sh.kind == BlendKind::Copy && !zTest_;
    for (int64_t py = y0; py < y1; ++py) {
        for (int64_t cx = x0; cx < x1; cx += kChunk) {
            const int n = static_cast<int>(std::min<int64_t>(kChunk, x1 - cx));
            if (direct) {
                uint32_t* dst = reinterpret_cast<uint32_t*>(st_.target.bits + py * st_.target.pitch) + cx;
                FetchRow(rows[0], int(py), int(cx), n, dst, vbuf);
                if (sh.orMask)
                    for (int k = 0; k < n; ++k) dst[k] |= sh.orMask;
                continue;
            }
            for (int i = 0; i < stageCount_; ++i) FetchRow(rows[i], int(py), int(cx), n, tex[i], vbuf);
            if (pass == Pass::Texel) {
                std::memcpy(color, tex[0], static_cast<size_t>(n) * 4);
            } else if (pass == Pass::ConstAlpha) {
                for (int k = 0; k < n; ++k) color[k] = (tex[0][k] & 0x00FFFFFFu) | constAlpha;
            } else if (stageCount_ == 0) {
                std::fill_n(color, n, diffuse);
            } else {
                uint32_t tp[kStageCount];
                for (int k = 0; k < n; ++k) {
                    for (int i = 0; i < stageCount_; ++i) tp[i] = tex[i][k];
                    color[k] = sh.Combine(diffuse, tp);
                }
            }
            sh.Write(int(py), int(cx), n, color, &zc, true);
        }
    }
}

}  // namespace d3d9::cpu
