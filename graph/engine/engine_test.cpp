// The pixel engine against slow reference models written from the formulas,
// in every form the processor override can select, with guard bands intact.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "graph/engine/cgraph.h"
#include "graph/engine/surface_test_support.h"

namespace graph {
namespace {

using testing::GuardedSurface;
using testing::Layout;

// ---- Reference arithmetic, straight from the formulas ----
int Mul(int a, int b) { return a * b / 255; }
// Subtracting the rounded-down product matches the engine's inverted table: 128 and 128 give 128 +
// 128 - 64 = 192.
int Scr(int a, int b) { return a + b - a * b / 255; }
int Sat(int v) { return std::min(v, 255); }
// C++ division cuts towards zero, but the engine's right shifts round down. x = -1, d = 256 gives
// -((1 + 255) / 256) = -1, where plain division would give 0.
int FloorDiv(int x, int d) { return x >= 0 ? x / d : -((-x + d - 1) / d); }

// Ordered from least to most, each form adding to the one before it. FormName turns a form into
// the value that the override variable takes.
enum class Form { Scalar, MMX, SSE, SSE2 };
const char* FormName(Form f) {
    switch (f) {
        case Form::Scalar: return "scalar";
        case Form::MMX: return "mmx";
        case Form::SSE: return "sse";
        default: return "sse2";
    }
}

// Selects a form the way the program would: cap the probes, then let the
// engine read them again.
void UseForm(CGraph& g, Form f) {
    // The variable has to be set before SetCPUExtensions, as the flags are worked out during that
    // call and then kept.
    setenv("MOORVALE_CPU", FormName(f), 1);
    g.SetCPUExtensions(true);
}

// One set of arguments serves every operation, and each picks what it needs. The struct is filled
// by position in Trial and in EmptyRectanglesDrawNothing, so a new or moved field means changing
// both lists.
struct Params {
    int rate, bright, r, g, b, border, key, value, from, to, alpha;
};

// What a model needs beyond the pixel: the rectangle size for the gradations, and the flags and
// AMap state that decide which formula applies. Trial reads the flags from the engine after a form
// is chosen, so model and engine follow the same choice.
struct Ctx {
    Params p;
    int w, h;          // rectangle size
    bool sse2;         // engine's SSE2 flag
    bool mmxSse;       // MMX-with-SSE flag
    bool dstHasAMap;
};

// Tells Trial which source pixel belongs to a destination pixel. None is for operations without a
// source; their models still get a pixel but ignore it.
enum class Source { Block, MirrorLR, MirrorUD, None };

using Model = std::function<void(uint8_t* d, const uint8_t* s, int i, int j, const Ctx& c)>;
using Run = std::function<void(CGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h,
                               const Params& p)>;

// Pairs the call on the engine with the formula for one pixel. The model gets the destination
// pixel's four bytes to change in place, the source pixel and the position i, j within the
// rectangle.
struct OpCase {
    const char* name;
    Source source;
    Run run;
    Model model;
};

void Colour(uint8_t* d, const uint8_t* s, const std::function<int(int, int)>& f) {
    for (int c = 0; c < 3; ++c) d[c] = uint8_t(f(d[c], s[c]));
}
int Col(const Params& p, int c) { return c == 0 ? p.b : c == 1 ? p.g : p.r; }

// Blend of the brightened source by weight a (slots with the 0 and 255 shortcuts).
void LayBright(uint8_t* d, const uint8_t* s, int a, int bright) {
    // The shortcuts agree with the full formula, since Mul(255, x) is x and Mul(0, x) is 0.
    if (a == 0) return;
    for (int c = 0; c < 3; ++c)
        d[c] = uint8_t(a == 255 ? Mul(bright, s[c]) : Mul(a, Mul(bright, s[c])) + Mul(255 - a, d[c]));
}
// The weight a belongs to the fixed colour: a = 128 with colour 200 over 100 gives Mul(127, 100) +
// Mul(200, 128) = 49 + 100 = 149.
void LayColour(uint8_t* d, int a, const Params& p) {
    if (a == 0) return;
    for (int c = 0; c < 3; ++c) d[c] = uint8_t(a == 255 ? Col(p, c) : Mul(255 - a, d[c]) + Mul(Col(p, c), a));
}

// The call text is pasted into a lambda with fixed parameter names, so it has to spell them d, dx,
// s, sx, p and so on. The cast of p quiets the warning for calls that take no extra argument.
#define BLOCK_RUN(call) \
    [](CGraph& g, ISurface* d, int dx, int dy, ISurface* s, int sx, int sy, int w, int h, const Params& p) { \
        (void)p;                                                                                            \
        g.call;                                                                                             \
    }
// The source parameters have no names here, so a fill that tried to use s would not compile.
#define AREA_RUN(call) \
    [](CGraph& g, ISurface* d, int dx, int dy, ISurface*, int, int, int w, int h, const Params& p) { \
        (void)p;                                                                                   \
        g.call;                                                                                    \
    }

// The operation table, built on first use. EveryOperationMatchesItsModel walks it with one random
// stream, so inserting a case changes the trials of the cases after it.
const std::vector<OpCase>& Ops() {
    static const std::vector<OpCase> ops = {
        // Copies
        {"Copy", Source::Block, BLOCK_RUN(Copy(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             // Four bytes are copied only on the SSE2 path for a destination without an AMap;
             // otherwise byte 3 has to survive.
             std::memcpy(d, s, !c.dstHasAMap && c.sse2 ? 4 : 3);
         }},
        {"CopyAMap", Source::Block, BLOCK_RUN(CopyAMap(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = s[3]; }},
        {"CopyBright", Source::Block, BLOCK_RUN(CopyBright(d, dx, dy, s, sx, sy, w, h, p.bright)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             Colour(d, s, [&](int, int sc) { return Mul(c.p.bright, sc); });
         }},
        {"SpriteCopyAMap", Source::Block, BLOCK_RUN(SpriteCopyAMap(d, dx, dy, s, sx, sy, w, h, p.key)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             // The engine cuts key to a byte, so 256, which Trial sometimes passes, must act as 0
             // and not as no key.
             if (s[3] != (c.p.key & 255)) d[3] = s[3];
         }},
        {"CopySprite", Source::Block, BLOCK_RUN(CopySprite(d, dx, dy, s, sx, sy, w, h, p.r, p.g, p.b)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             // Compares the three colour bytes one by one where the engine compares a masked word;
             // both leave alpha out.
             if (!(s[0] == c.p.b && s[1] == c.p.g && s[2] == c.p.r)) std::memcpy(d, s, 3);
         }},
        {"CopyReverseLR", Source::MirrorLR, BLOCK_RUN(CopyReverseLR(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { std::memcpy(d, s, 3); }},
        {"CopyReverseUD", Source::MirrorUD, BLOCK_RUN(CopyReverseUD(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { std::memcpy(d, s, 3); }},
        {"CopyReverseAMapLR", Source::MirrorLR, BLOCK_RUN(CopyReverseAMapLR(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = s[3]; }},
        {"CopyReverseAMapUD", Source::MirrorUD, BLOCK_RUN(CopyReverseAMapUD(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = s[3]; }},
        {"CopyUseAMapUnder", Source::Block, BLOCK_RUN(CopyUseAMapUnder(d, dx, dy, s, sx, sy, w, h, p.border)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             if (s[3] <= c.p.border) std::memcpy(d, s, 3);
         }},
        {"CopyUseAMapBorder", Source::Block, BLOCK_RUN(CopyUseAMapBorder(d, dx, dy, s, sx, sy, w, h, p.border)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             if (s[3] >= c.p.border) std::memcpy(d, s, 3);
         }},
        {"CopyAMapMax", Source::Block, BLOCK_RUN(CopyAMapMax(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = std::max(d[3], s[3]); }},
        {"CopyAMapMin", Source::Block, BLOCK_RUN(CopyAMapMin(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = std::min(d[3], s[3]); }},
        {"CopyColorReverse", Source::Block, BLOCK_RUN(CopyColorReverse(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { Colour(d, s, [](int, int sc) { return 255 - sc; }); }},
        {"CopyAMapReverse", Source::Block, BLOCK_RUN(CopyAMapReverse(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = uint8_t(255 - s[3]); }},
        {"CopyWithAlphaMap", Source::Block, BLOCK_RUN(CopyWithAlphaMap(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { std::memcpy(d, s, 4); }},

        // Blends
        {"Blend", Source::Block, BLOCK_RUN(Blend(d, dx, dy, s, sx, sy, w, h, p.rate)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             // The products are rounded down apart, not together: rate 128 with 100 on both sides
             // gives 50 + 49 = 99, where a single division would give 100.
             Colour(d, s, [&](int dc, int sc) { return Mul(c.p.rate, sc) + Mul(255 - c.p.rate, dc); });
         }},
        {"BlendSrcBright", Source::Block, BLOCK_RUN(BlendSrcBright(d, dx, dy, s, sx, sy, w, h, p.rate, p.bright)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             Colour(d, s, [&](int dc, int sc) { return Mul(c.p.rate, Mul(c.p.bright, sc)) + Mul(255 - c.p.rate, dc); });
         }},
        {"BlendAddSatur", Source::Block, BLOCK_RUN(BlendAddSatur(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) {
             Colour(d, s, [](int dc, int sc) { return Sat(dc + sc); });
         }},
        {"BlendAMap", Source::Block, BLOCK_RUN(BlendAMap(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             const int a = s[3];
             // Two formulas apply. The vector forms halve the alpha and work in 128ths, the exact
             // form keeps it in 256ths, so Dc = 0, Sc = 255, a = 255 expects 253 or 254.
             if (!c.dstHasAMap && (c.sse2 || c.mmxSse)) {
                 Colour(d, s, [a](int dc, int sc) { return dc + FloorDiv((sc - dc) * (a / 2), 128); });
                 // SSE2 clears byte 3, while the MMX form blends it like a colour whose source is
                 // a: d[3] = 100, a = 200 gives 100 + 78 = 178. No AMap lives in the byte here,
                 // but it is still held to an exact value.
                 d[3] = uint8_t(c.sse2 ? 0 : d[3] + FloorDiv((a - d[3]) * (a / 2), 128));
             } else {
                 Colour(d, s, [a](int dc, int sc) { return dc + FloorDiv((sc - dc) * a, 256); });
             }
         }},
        {"BlendAMapSrcOnly", Source::Block, BLOCK_RUN(BlendAMapSrcOnly(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) {
             const int a = s[3];
             if (a == 0) return;
             Colour(d, s, [a](int dc, int sc) { return std::min(dc + (a == 255 ? sc : Mul(a, sc)), 255); });
         }},
        {"BlendAMapColor", Source::Block, BLOCK_RUN(BlendAMapColor(d, dx, dy, s, sx, sy, w, h, p.r, p.g, p.b)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) { LayColour(d, s[3], c.p); }},
        {"BlendAMapColorAlpha", Source::Block,
         BLOCK_RUN(BlendAMapColorAlpha(d, dx, dy, s, sx, sy, w, h, p.r, p.g, p.b, p.rate)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) { LayColour(d, Mul(c.p.rate, s[3]), c.p); }},
        {"BlendAMapAlpha", Source::Block, BLOCK_RUN(BlendAMapAlpha(d, dx, dy, s, sx, sy, w, h, p.rate)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             if (!c.dstHasAMap && c.sse2) {
                 // The halving sits in the single division by 512: alpha 200 and rate 128 give
                 // 25600 / 512 = 50 of 128, against 100 of 256 in the other branch.
                 const int a = s[3] * c.p.rate / 512;
                 Colour(d, s, [a](int dc, int sc) { return dc + FloorDiv((sc - dc) * a, 128); });
                 d[3] = 0;
             } else {
                 const int a = s[3] * c.p.rate / 256;
                 Colour(d, s, [a](int dc, int sc) { return dc + FloorDiv((sc - dc) * a, 256); });
             }
         }},
        {"BlendAMapBright", Source::Block, BLOCK_RUN(BlendAMapBright(d, dx, dy, s, sx, sy, w, h, p.bright)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) { LayBright(d, s, s[3], c.p.bright); }},
        {"BlendAMapAlphaSrcBright", Source::Block,
         BLOCK_RUN(BlendAMapAlphaSrcBright(d, dx, dy, s, sx, sy, w, h, p.rate, p.bright)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             // The rate scales the alpha first, so the shortcuts for 0 and 255 look at the scaled
             // value: alpha 255 at rate 0 leaves the pixel alone.
             LayBright(d, s, Mul(c.p.rate, s[3]), c.p.bright);
         }},
        {"BlendUseAMapColor", Source::Block,
         BLOCK_RUN(BlendUseAMapColor(d, dx, dy, w, h, s, sx, sy, p.r, p.g, p.b, p.border)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             const int a = s[3], border = c.p.border;
             for (int k = 0; k < 3; ++k) {
                 if (a < border) {
                     d[k] = uint8_t(Col(c.p, k));
                 } else if (a < border + 16) {
                     // The weight worked out without the engine's step table: 255 at a = border,
                     // 127 eight above it and 15 at border + 15.
                     const int wgt = 255 - 16 * (a - border);
                     d[k] = uint8_t(Mul(255 - wgt, d[k]) + Mul(wgt, Col(c.p, k)));
                 }
             }
         }},
        {"BlendScreen", Source::Block, BLOCK_RUN(BlendScreen(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { Colour(d, s, Scr); }},
        {"BlendMultiply", Source::Block, BLOCK_RUN(BlendMultiply(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { Colour(d, s, Mul); }},
        {"BlendScreenAlpha", Source::Block, BLOCK_RUN(BlendScreenAlpha(d, dx, dy, s, sx, sy, w, h, p.rate)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             Colour(d, s, [&](int dc, int sc) { return Scr(dc, Mul(c.p.rate, sc)); });
         }},
        {"BlendMultiplyAlpha", Source::Block, BLOCK_RUN(BlendMultiplyAlpha(d, dx, dy, s, sx, sy, w, h, p.rate)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             Colour(d, s, [&](int dc, int sc) { return Mul(dc, 255 - Mul(c.p.rate, 255 - sc)); });
         }},
        {"AddSaturWithAlphaMap", Source::Block, BLOCK_RUN(AddSaturWithAlphaMap(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) {
             for (int k = 0; k < 4; ++k) d[k] = uint8_t(Sat(d[k] + s[k]));
         }},
        {"BlendWithAlphaMap", Source::Block, BLOCK_RUN(BlendWithAlphaMap(d, dx, dy, s, sx, sy, w, h, p.rate)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             // Byte 3 is blended as well. Only SSE2 switches the formula here; the MMX and SSE
             // forms still expect the table sums.
             for (int k = 0; k < 4; ++k)
                 d[k] = uint8_t(c.sse2 ? d[k] + FloorDiv((s[k] - d[k]) * (c.p.rate / 2), 128)
                                       : Mul(c.p.rate, s[k]) + Mul(255 - c.p.rate, d[k]));
         }},
        {"BlendAddSaturWithAlphaMap", Source::Block,
         BLOCK_RUN(BlendAddSaturWithAlphaMap(d, dx, dy, s, sx, sy, w, h, p.rate)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             // The source part is rounded before the sum is capped: at rate 255 a source byte of
             // 255 adds 253 under SSE2 and 255 otherwise.
             for (int k = 0; k < 4; ++k)
                 d[k] = uint8_t(Sat(d[k] + (c.sse2 ? s[k] * (c.p.rate / 2) / 128 : Mul(c.p.rate, s[k]))));
         }},
        {"BlendAMapAdd", Source::Block, BLOCK_RUN(BlendAMapAdd(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             const int a = s[3];
             Colour(d, s, [&](int dc, int sc) { return Sat(dc + (c.sse2 ? sc * (a / 2) / 128 : sc * a / 256)); });
         }},
        {"BlendAMapAlphaAdd", Source::Block, BLOCK_RUN(BlendAMapAlphaAdd(d, dx, dy, s, sx, sy, w, h, p.rate)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx& c) {
             // Under SSE2 the first division already halves the weight, which is why the second
             // one divides by 128 and not by 256.
             const int a = c.sse2 ? s[3] * c.p.rate / 512 : c.p.rate * s[3] / 256;
             Colour(d, s, [&](int dc, int sc) { return Sat(dc + (c.sse2 ? sc * a / 128 : sc * a / 256)); });
         }},

        // Fills and alpha-map arithmetic
        {"Fill", Source::None, AREA_RUN(Fill(d, dx, dy, w, h, p.r, p.g, p.b)),
         [](uint8_t* d, const uint8_t*, int, int, const Ctx& c) {
             for (int k = 0; k < 3; ++k) d[k] = uint8_t(Col(c.p, k));
             // The SSE2 fill writes whole pixels, with 255 in byte 3, where there is no AMap to
             // keep.
             if (!c.dstHasAMap && c.sse2) d[3] = 255;
         }},
        {"FillAMap", Source::None, AREA_RUN(FillAMap(d, dx, dy, w, h, p.value)),
         [](uint8_t* d, const uint8_t*, int, int, const Ctx& c) { d[3] = uint8_t(c.p.value); }},
        {"FillAlphaColor", Source::None, AREA_RUN(FillAlphaColor(d, dx, dy, w, h, p.r, p.g, p.b, p.rate)),
         [](uint8_t* d, const uint8_t*, int, int, const Ctx& c) {
             for (int k = 0; k < 3; ++k) d[k] = uint8_t(Mul(c.p.rate, Col(c.p, k)) + Mul(255 - c.p.rate, d[k]));
         }},
        {"SaturDP_DPxSA", Source::Block, BLOCK_RUN(SaturDP_DPxSA(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) {
             for (int k = 0; k < 3; ++k) d[k] = uint8_t(Sat(d[k] + s[3]));
         }},
        {"ScreenDA_DAxSA", Source::Block, BLOCK_RUN(ScreenDA_DAxSA(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = uint8_t(Scr(d[3], s[3])); }},
        {"AddDA_DAxSA", Source::Block, BLOCK_RUN(AddDA_DAxSA(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = uint8_t(Sat(d[3] + s[3])); }},
        {"BrightDestOnly", Source::None, AREA_RUN(BrightDestOnly(d, dx, dy, w, h, p.bright)),
         [](uint8_t* d, const uint8_t*, int, int, const Ctx& c) {
             for (int k = 0; k < 3; ++k) d[k] = uint8_t(Mul(c.p.bright, d[k]));
         }},
        {"BlendDA_DAxInvSA", Source::Block, BLOCK_RUN(BlendDA_DAxInvSA(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = uint8_t(Mul(d[3], 255 - s[3])); }},
        {"MaxDA_DAxSA", Source::Block, BLOCK_RUN(MaxDA_DAxSA(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = std::max(d[3], s[3]); }},
        {"BlendDA_DAxSA", Source::Block, BLOCK_RUN(BlendDA_DAxSA(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = uint8_t(Mul(d[3], s[3])); }},
        {"SubDA_DAxSA", Source::Block, BLOCK_RUN(SubDA_DAxSA(d, dx, dy, s, sx, sy, w, h)),
         [](uint8_t* d, const uint8_t* s, int, int, const Ctx&) { d[3] = uint8_t(std::max(d[3] - s[3], 0)); }},
        {"FillAMapOverBorder", Source::None, AREA_RUN(FillAMapOverBorder(d, dx, dy, w, h, p.value, p.border)),
         [](uint8_t* d, const uint8_t*, int, int, const Ctx& c) {
             if (d[3] >= c.p.border) d[3] = uint8_t(c.p.value);
         }},
        {"FillAMapUnderBorder", Source::None, AREA_RUN(FillAMapUnderBorder(d, dx, dy, w, h, p.value, p.border)),
         [](uint8_t* d, const uint8_t*, int, int, const Ctx& c) {
             if (d[3] <= c.p.border) d[3] = uint8_t(c.p.value);
         }},
        {"FillScreen", Source::None, AREA_RUN(FillScreen(d, dx, dy, w, h, p.r, p.g, p.b)),
         [](uint8_t* d, const uint8_t*, int, int, const Ctx& c) {
             for (int k = 0; k < 3; ++k) d[k] = uint8_t(Scr(Col(c.p, k), d[k]));
         }},
        {"FillMultiply", Source::None, AREA_RUN(FillMultiply(d, dx, dy, w, h, p.r, p.g, p.b)),
         [](uint8_t* d, const uint8_t*, int, int, const Ctx& c) {
             // 256 here, not 255 as in Mul, so white times white gives 254.
             for (int k = 0; k < 3; ++k) d[k] = uint8_t(d[k] * Col(c.p, k) / 256);
         }},
        {"FillAMapGradationLR", Source::None, AREA_RUN(FillAMapGradationLR(d, dx, dy, w, h, p.from, p.to)),
         [](uint8_t* d, const uint8_t*, int i, int, const Ctx& c) {
             // Dividing by the width means the end value is not reached: 0 to 255 over four
             // columns gives 0, 63, 127, 191. A falling ramp has negative steps, cut towards zero:
             // 255 to 0 gives 255, 192, 128, 64.
             d[3] = uint8_t(c.p.from + i * (c.p.to - c.p.from) / c.w);
         }},
        {"FillAMapGradationUD", Source::None, AREA_RUN(FillAMapGradationUD(d, dx, dy, w, h, p.from, p.to)),
         [](uint8_t* d, const uint8_t*, int, int j, const Ctx& c) {
             d[3] = uint8_t(c.p.from + j * (c.p.to - c.p.from) / c.h);
         }},
        {"FillWithAlpha", Source::None, AREA_RUN(FillWithAlpha(d, dx, dy, w, h, p.r, p.g, p.b, p.alpha)),
         [](uint8_t* d, const uint8_t*, int, int, const Ctx& c) {
             for (int k = 0; k < 3; ++k) d[k] = uint8_t(Col(c.p, k));
             d[3] = uint8_t(c.p.alpha);
         }},
    };
    return ops;
}

// Looked up each time: other tests in the process tear the component down.
ISurfaceFactory* Factory() {
    if (!surfacefactory::GetInterface(IID_SurfaceFactoryShared)) surfacefactory::CreateComponent();
    return surfacefactory::GetInterface(IID_SurfaceFactoryShared);
}

// Holds a ready engine and cleans up the override. Init runs in the constructor and sets the flags
// itself, so UseForm has to come after it. The destructor removes the variable so that the cap
// does not reach later tests in the process.
struct Engine {
    CGraph g;
    Engine() { EXPECT_TRUE(g.Init()); }
    ~Engine() { unsetenv("MOORVALE_CPU"); }
};

// Reports the first byte where two snapshots differ, as a surface position
// where it lies inside the pixels.
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got,
                                     const GuardedSurface& s) {
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == got[i]) continue;
        // Negative for a byte that lies in front of pixel 0,0 in memory. The printed pitch lets a
        // reader split the offset: with pitch 64, offset 140 is row 2, byte 12, the first byte of
        // column 3.
        const ptrdiff_t rel = ptrdiff_t(i) - ptrdiff_t(s.Offset(0, 0));
        return ::testing::AssertionFailure() << "byte " << i << " (offset " << rel << " from pixel 0,0; pitch "
                                             << const_cast<GuardedSurface&>(s).GetPitch() << "): want "
                                             << int(want[i]) << " got " << int(got[i]);
    }
    return ::testing::AssertionSuccess();
}

class EveryForm : public ::testing::TestWithParam<Form> {};

// One random trial of an operation: random surfaces, layouts and rectangle,
// the model run on a copy of the destination's bytes, and every byte of both
// mappings compared afterwards. With `same`, source and destination are one
// surface and the rectangles may overlap: the model then works pixel by pixel
// in walking order on the bytes as they are being written.
void Trial(Engine& e, const OpCase& op, std::mt19937& rng, bool same) {
    // Both ends are included. Every draw comes from the caller's generator, so adding, dropping or
    // moving one changes the later trials too.
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int kind = uni(0, 2);  // colour and AMap, colour only, AMap only
    const bool dstHasAMap = kind != 1;
    const Layout dl = uni(0, 3) == 0 ? Layout::Tight : Layout::Standard;
    const Layout sl = uni(0, 3) == 0 ? Layout::Tight : Layout::Standard;
    const int w = uni(1, 40), h = uni(1, 9);
    // Now and then the factory's own surfaces, else guarded ones.
    const bool made = uni(0, 4) == 0;
    auto make = [&](int sw, int sh, int k, Layout l) {
        // made is drawn once per trial, so destination and source either both come from the
        // factory or are both guarded.
        if (made) {
            ISurface* s = k == 0 ? Factory()->Create(sw, sh, 32)
                        : k == 1 ? Factory()->CreatePixelOnly(sw, sh, 32)
                                 : Factory()->CreateAMapOnly(sw, sh);
            return std::make_unique<GuardedSurface>(s);
        }
        return std::make_unique<GuardedSurface>(sw, sh, k != 2, k != 1, l, 8 * uni(0, 1));
    };
    // The surface is up to 9 columns and 3 rows larger than the rectangle, which leaves pixels
    // around it that must not change.
    std::unique_ptr<GuardedSurface> ownDst = make(w + uni(0, 9), h + uni(0, 3), kind, dl);
    GuardedSurface& dst = *ownDst;
    std::unique_ptr<GuardedSurface> own;
    if (!same) own = make(w + uni(0, 9), h + uni(0, 3), 0, sl);
    // Sharing one surface also gives the source the destination's kind, so a shared source can be
    // without an AMap.
    GuardedSurface& src = same ? dst : *own;
    dst.Randomise(rng);
    if (!same) src.Randomise(rng);
    const int dx = uni(0, dst.GetWidth() - w), dy = uni(0, dst.GetHeight() - h);
    int sx = uni(0, src.GetWidth() - w), sy = uni(0, src.GetHeight() - h);
    if (same && uni(0, 1)) {  // a near neighbour of the destination, which overlaps most
        // Clamping keeps the rectangle within the surface. With a shift of at most two columns and
        // one row, a form that loads several pixels before storing any would show different bytes
        // from the model.
        sx = std::clamp(dx + uni(-2, 2), 0, src.GetWidth() - w);
        sy = std::clamp(dy + uni(-1, 1), 0, src.GetHeight() - h);
    }
    Params p{uni(0, 255), uni(0, 255), uni(0, 255), uni(0, 255), uni(0, 255), uni(0, 255),
             uni(0, 255), uni(0, 255), uni(0, 255), uni(0, 255), uni(0, 255)};
    // About a quarter of the trials force the rate to 0 or 255, the ends where one weight vanishes
    // and where a random draw seldom lands.
    if (uni(0, 3) == 0) p.rate = uni(0, 1) * 255;
    if (uni(0, 3) == 0) p.key = 256;
    const Ctx c{p, w, h, e.g.SSE2Flag(), e.g.MMXSSEFlag(), dstHasAMap};

    // Both snapshots have to be taken before op.run, since the model must start from the same
    // bytes as the engine.
    std::vector<uint8_t> want = dst.Snapshot();
    const std::vector<uint8_t> srcBefore = src.Snapshot();
    // A reference, not a copy: with a shared surface the model has to read from want itself, so
    // that later pixels see earlier results.
    const std::vector<uint8_t>& from = same ? want : srcBefore;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int u = sx + i, v = sy + j;
            // Mirrors are taken within the rectangle, not the surface: sx = 10, w = 4 pairs
            // columns 0 to 3 with source columns 13 to 10. The destination still runs left to
            // right.
            if (op.source == Source::MirrorLR) u = sx + w - 1 - i;
            if (op.source == Source::MirrorUD) v = sy + h - 1 - j;
            uint8_t s[4];
            // A local copy keeps the source pixel fixed while the model writes, since with a
            // shared surface d can be the very same four bytes.
            std::memcpy(s, &from[src.Offset(u, v)], 4);
            op.model(&want[dst.Offset(dx + i, dy + j)], s, i, j, c);
        }
    op.run(e.g, dst.Target(), dx, dy, src.Target(), sx, sy, w, h, p);
    // The whole mapping is compared, so a stray write beside the rectangle or in the guard bands
    // fails just as a wrong pixel does.
    EXPECT_TRUE(SameBytes(want, dst.Snapshot(), dst))
        << op.name << " " << w << "x" << h << " at " << dx << "," << dy << " from " << sx << "," << sy
        << " dst kind " << kind << " rate " << p.rate << " tight " << (dl == Layout::Tight) << " same " << same << " factory " << made;
    // A shared source is meant to change, so this check makes sense for separate surfaces only.
    if (!same) {
        EXPECT_TRUE(SameBytes(srcBefore, src.Snapshot(), src)) << op.name << " wrote into its source";
    }
}

TEST_P(EveryForm, EveryOperationMatchesItsModel) {
    Engine e;
    UseForm(e.g, GetParam());
    // The fixed seed lets a failing trial be repeated with the same standard library.
    std::mt19937 rng(1234);
    for (const OpCase& op : Ops()) {
        for (int t = 0; t < 40; ++t) {
            Trial(e, op, rng, t % 4 == 3);
            // Stops at the first failing trial, so the log holds that one mismatch and not a long
            // run of them.
            if (HasFailure()) return;
        }
    }
}

TEST_P(EveryForm, FlagsFollowTheProbes) {
    Engine e;
    UseForm(e.g, GetParam());
    const Form f = GetParam();
    // The forms nest: SSE is expected to show the MMX and the MMX-with-SSE flags but not SSE2. The
    // override only caps the probes, so the processor itself must have SSE2 for the last form to
    // pass.
    EXPECT_EQ(e.g.MMXFlag(), f != Form::Scalar);
    EXPECT_EQ(e.g.MMXSSEFlag(), f == Form::SSE || f == Form::SSE2);
    EXPECT_EQ(e.g.SSE2Flag(), f == Form::SSE2);
    // The override is still set at this point, so this shows that false wins over the probes.
    e.g.SetCPUExtensions(false);
    EXPECT_FALSE(e.g.MMXFlag() || e.g.MMXSSEFlag() || e.g.SSE2Flag());
    // Init sets the flags again from the probes.
    EXPECT_TRUE(e.g.Init());
    EXPECT_EQ(e.g.SSE2Flag(), f == Form::SSE2);
}

// Zero and negative sizes draw nothing, in every operation.
TEST_P(EveryForm, EmptyRectanglesDrawNothing) {
    Engine e;
    UseForm(e.g, GetParam());
    std::mt19937 rng(7);
    // The destination has no AMap, so the whole-pixel paths are among those that have to stop at
    // an empty size.
    GuardedSurface dst(8, 4, true, false), src(8, 4, true, true);
    dst.Randomise(rng);
    src.Randomise(rng);
    const auto before = dst.Snapshot();
    const Params p{255, 128, 1, 2, 3, 100, 7, 9, 0, 255, 40};
    for (const OpCase& op : Ops()) {
        // Zero and negative sizes come up in the width and in the height, each beside a valid
        // other side, so either one alone has to stop the operation.
        for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-3, 2}, {2, -1}}) op.run(e.g, &dst, 0, 0, &src, 0, 0, w, h, p);
        EXPECT_TRUE(SameBytes(before, dst.Snapshot(), dst)) << op.name;
    }
    // The blurs have no entry in Ops, so they are called by hand.
    e.g.CopyWidthBlur(&dst, 0, 0, &src, 0, 0, 0, 4, 3);
    e.g.CopyHeightBlur(&dst, 0, 0, &src, 0, 0, 4, -1, 3);
    EXPECT_TRUE(SameBytes(before, dst.Snapshot(), dst));
}

// Each test name ends in its form's name, such as sse2, so a filter can pick out one form.
INSTANTIATE_TEST_SUITE_P(Forms, EveryForm, ::testing::Values(Form::Scalar, Form::MMX, Form::SSE, Form::SSE2),
                         [](const auto& info) { return std::string(FormName(info.param)); });

}  // namespace
}  // namespace graph
