// The DrawGraph script functions: the block, area, scaled, tiled and rotating
// copies, lines and pixel queries. Each starts the library if needed, looks up
// its surfaces, clips, checks the content flags, clamps the levels it lists,
// then calls the pixel engine or one of the library's own routines. Anything
// that fails returns with no surface touched.
#include "graph/drawgraph/functions.h"

#include <iterator>

#include "include/drawgraph.h"

#include "graph/drawgraph/own.h"
#include "graph/drawgraph/protocol.h"
#include "graph/drawgraph/shape_functions.h"

namespace drawgraph::script {

namespace {
constexpr double kPi = 3.1415927410125732;  // pi as a float, widened
// The product is taken in double and rounded to float once, at the end: 90 degrees gives about
// 1.5707964. CopyRotZoom, CopyRotZoomUseAMap and CopyRotZoomAMap convert here, while
// CopyRotZoom2Bilinear and the card turns hand their angle on unchanged.
inline float Radians(float degrees) { return float(double(degrees) * kPi / 180.0); }
}  // namespace

// The leading comma is part of the expansion, so extras can be pasted straight after the fixed
// parameters, while DG_NOARGS leaves nothing behind, not even a comma. The parentheses also keep
// the commas in a list such as (int r, int g, int b_) from splitting it into several arguments of
// the outer macro.
#define DG_ARGS(...) , __VA_ARGS__
#define DG_NOARGS

// Block functions: (destination, dx, dy, source, sx, sy, w, h, extras...).
#define DG_BLOCK(name, need, params, clamps, args)                                                 \
    void name(int d, int dx, int dy, int s, int sx, int sy, int w, int h params) {                 \
        Block b;                                                                                   \
        if (!BeginBlock(d, dx, dy, s, sx, sy, w, h, need, b)) return;                              \
        clamps;                                                                                    \
        Engine()->name(b.d, b.dx, b.dy, b.s, b.sx, b.sy, b.w, b.h args);                           \
    }
// For functions without extras: (void)0 fills the clamps slot with a statement that does nothing.
#define DG_BLOCK0(name, need) DG_BLOCK(name, need, DG_NOARGS, (void)0, DG_NOARGS)

// The name is used twice, for the script function and for the engine method it calls, so the two
// must match. In the masks the kD bits speak of the destination and the kS bits of the source.
// ClampLevel changes its argument in place before the call; an extra not listed there goes on as
// the script gave it, such as the colour of CopySprite, the border of CopyUseAMapUnder or the
// radius of CopyWidthBlur. Blue is spelled b_ because b is the macro's local Block.
DG_BLOCK0(Copy, kDPixel | kSPixel)
DG_BLOCK(CopyBright, kDPixel | kSPixel, DG_ARGS(int bright), ClampLevel(bright), DG_ARGS(bright))
DG_BLOCK0(CopyAMap, kDAMap | kSAMap)
DG_BLOCK(CopySprite, kDPixel | kSPixel, DG_ARGS(int r, int g, int b_), (void)0, DG_ARGS(r, g, b_))
DG_BLOCK(CopyUseAMapUnder, kDPixel | kSPixel | kSAMap, DG_ARGS(int border), (void)0, DG_ARGS(border))
DG_BLOCK(CopyUseAMapBorder, kDPixel | kSPixel | kSAMap, DG_ARGS(int border), (void)0, DG_ARGS(border))
DG_BLOCK0(CopyAMapMax, kDAMap | kSAMap)
DG_BLOCK0(CopyAMapMin, kDAMap | kSAMap)
DG_BLOCK(Blend, kDPixel | kSPixel, DG_ARGS(int rate), ClampLevel(rate), DG_ARGS(rate))
DG_BLOCK(BlendSrcBright, kDPixel | kSPixel, DG_ARGS(int rate, int bright), (ClampLevel(rate), ClampLevel(bright)),
         DG_ARGS(rate, bright))
DG_BLOCK0(BlendAddSatur, kDPixel | kSPixel)
DG_BLOCK0(BlendAMap, kDPixel | kSPixel | kSAMap)
DG_BLOCK0(BlendAMapSrcOnly, kDPixel | kSPixel | kSAMap)
DG_BLOCK(BlendAMapColor, kDPixel | kSAMap, DG_ARGS(int r, int g, int b_),
         (ClampLevel(r), ClampLevel(g), ClampLevel(b_)), DG_ARGS(r, g, b_))
DG_BLOCK(BlendAMapColorAlpha, kDPixel | kSAMap, DG_ARGS(int r, int g, int b_, int rate),
         (ClampLevel(r), ClampLevel(g), ClampLevel(b_), ClampLevel(rate)), DG_ARGS(r, g, b_, rate))
DG_BLOCK(BlendAMapAlpha, kDPixel | kSPixel | kSAMap, DG_ARGS(int rate), ClampLevel(rate), DG_ARGS(rate))
DG_BLOCK(BlendAMapBright, kDPixel | kSPixel | kSAMap, DG_ARGS(int bright), ClampLevel(bright), DG_ARGS(bright))
DG_BLOCK(BlendAMapAlphaSrcBright, kDPixel | kSPixel | kSAMap, DG_ARGS(int rate, int bright),
         (ClampLevel(rate), ClampLevel(bright)), DG_ARGS(rate, bright))
DG_BLOCK0(BlendScreen, kDPixel | kSPixel)
DG_BLOCK0(BlendMultiply, kDPixel | kSPixel)
DG_BLOCK(BlendScreenAlpha, kDPixel | kSPixel, DG_ARGS(int rate), ClampLevel(rate), DG_ARGS(rate))
DG_BLOCK0(SaturDP_DPxSA, kDPixel | kSAMap)
DG_BLOCK0(ScreenDA_DAxSA, kDAMap | kSAMap)
DG_BLOCK0(AddDA_DAxSA, kDAMap | kSAMap)
DG_BLOCK(SpriteCopyAMap, kDAMap | kSAMap, DG_ARGS(int key), ClampLevel(key), DG_ARGS(key))
DG_BLOCK0(BlendDA_DAxSA, kDAMap | kSAMap)
DG_BLOCK0(SubDA_DAxSA, kDAMap | kSAMap)
DG_BLOCK0(CopyReverseLR, kDPixel | kSPixel)
DG_BLOCK0(CopyReverseUD, kDPixel | kSPixel)
DG_BLOCK0(CopyReverseAMapLR, kDAMap | kSAMap)
DG_BLOCK0(CopyReverseAMapUD, kDAMap | kSAMap)
DG_BLOCK(CopyWidthBlur, kDPixel | kSPixel, DG_ARGS(int radius), (void)0, DG_ARGS(radius))
DG_BLOCK(CopyHeightBlur, kDPixel | kSPixel, DG_ARGS(int radius), (void)0, DG_ARGS(radius))
DG_BLOCK0(CopyWithAlphaMap, kNone)

void BlendUseAMapColor(int d, int dx, int dy, int s, int sx, int sy, int w, int h, int r, int g, int b_,
                       int border) {
    // Filled by BeginBlock and meaningful only when that returns true; from then on the rectangle
    // is read from b, not from the parameters, which still hold the unclipped numbers.
    Block b;
    if (!BeginBlock(d, dx, dy, s, sx, sy, w, h, kDPixel | kSPixel | kSAMap, b)) return;
    // The border is clamped here together with the colour, unlike the border of CopyUseAMapUnder
    // and CopyUseAMapBorder.
    ClampLevel(r), ClampLevel(g), ClampLevel(b_), ClampLevel(border);
    // This engine method takes w and h before the source surface, an order DG_BLOCK cannot
    // produce, so the function is written out. The values are all ints apart from the surfaces, so
    // numbers swapped by mistake would still compile.
    Engine()->BlendUseAMapColor(b.d, b.dx, b.dy, b.w, b.h, b.s, b.sx, b.sy, r, g, b_, border);
}

// Block functions of the library's own.
#define DG_OWN_BLOCK(name, need, routine, params, args)                                            \
    void name(int d, int dx, int dy, int s, int sx, int sy, int w, int h params) {                 \
        Block b;                                                                                   \
        if (!BeginBlock(d, dx, dy, s, sx, sy, w, h, need, b)) return;                              \
        own::routine(b.d, b.dx, b.dy, b.s, b.sx, b.sy, b.w, b.h args);                             \
    }

// The routine has its own argument here because its name differs from the script name. There is no
// clamps slot: the one extra in use, the blur radius, is bounded later by own::BlurRadius, which
// needs the clipped width or height to do it. The two WithAMap mirrors ask for kNone and move all
// four bytes of a pixel.
DG_OWN_BLOCK(CopyColorReverse, kDPixel | kSPixel, ColorReverse, DG_NOARGS, DG_NOARGS)
DG_OWN_BLOCK(CopyGrayscale, kDPixel | kSPixel, Grayscale, DG_NOARGS, DG_NOARGS)
DG_OWN_BLOCK(CopyReverseLRWithAMap, kNone, ReverseLRWithAMap, DG_NOARGS, DG_NOARGS)
DG_OWN_BLOCK(CopyReverseUDWithAMap, kNone, ReverseUDWithAMap, DG_NOARGS, DG_NOARGS)
DG_OWN_BLOCK(CopyAMapWidthBlur, kDAMap | kSAMap, AMapWidthBlur, DG_ARGS(int radius), DG_ARGS(radius))
DG_OWN_BLOCK(CopyAMapHeightBlur, kDAMap | kSAMap, AMapHeightBlur, DG_ARGS(int radius), DG_ARGS(radius))

// Area functions: (destination, x, y, w, h, extras...).
#define DG_AREA(name, need, params, clamps, args)                                                  \
    void name(int d, int x, int y, int w, int h params) {                                          \
        Area a;                                                                                    \
        if (!BeginArea(d, x, y, w, h, need, a)) return;                                            \
        clamps;                                                                                    \
        Engine()->name(a.d, a.x, a.y, a.w, a.h args);                                              \
    }
#define DG_RGB_CLAMP (ClampLevel(r), ClampLevel(g), ClampLevel(b))

DG_AREA(Fill, kDPixel, DG_ARGS(int r, int g, int b), DG_RGB_CLAMP, DG_ARGS(r, g, b))
DG_AREA(FillAlphaColor, kDPixel, DG_ARGS(int r, int g, int b, int rate), (DG_RGB_CLAMP, ClampLevel(rate)),
        DG_ARGS(r, g, b, rate))
DG_AREA(FillAMap, kDAMap, DG_ARGS(int value), ClampLevel(value), DG_ARGS(value))
DG_AREA(FillAMapOverBorder, kDAMap, DG_ARGS(int value, int border), (ClampLevel(value), ClampLevel(border)),
        DG_ARGS(value, border))
DG_AREA(FillAMapUnderBorder, kDAMap, DG_ARGS(int value, int border), (ClampLevel(value), ClampLevel(border)),
        DG_ARGS(value, border))
DG_AREA(FillAMapGradationUD, kDAMap, DG_ARGS(int from, int to), (ClampLevel(from), ClampLevel(to)),
        DG_ARGS(from, to))
DG_AREA(FillScreen, kDPixel, DG_ARGS(int r, int g, int b), DG_RGB_CLAMP, DG_ARGS(r, g, b))
DG_AREA(FillMultiply, kDPixel, DG_ARGS(int r, int g, int b), DG_RGB_CLAMP, DG_ARGS(r, g, b))
DG_AREA(BrightDestOnly, kDPixel, DG_ARGS(int bright), ClampLevel(bright), DG_ARGS(bright))
DG_AREA(FillWithAlpha, kNone, DG_ARGS(int r, int g, int b, int alpha), (DG_RGB_CLAMP, ClampLevel(alpha)),
        DG_ARGS(r, g, b, alpha))

void FillOverlay(int d, int x, int y, int w, int h, int r, int g, int b) {
    // No block named b exists in the area functions, so blue can keep its plain name here.
    Area a;
    if (!BeginArea(d, x, y, w, h, kDPixel, a)) return;
    // The macro is one parenthesised comma expression, so it serves both as a statement, as here,
    // and as part of a longer list, as in FillOverlayAlpha.
    DG_RGB_CLAMP;
    // The overlay table lives in the library state and is read after BeginArea has succeeded. The
    // clamped colour levels are used as the first index into it, so the clamp has to come before
    // this call.
    own::Overlay(a.d, a.x, a.y, a.w, a.h, r, g, b, State().overlay);
}

// Same path as FillOverlay with a mixing rate on top. The rate must be clamped as well, since the
// routine multiplies by it and stores the result in a byte.
void FillOverlayAlpha(int d, int x, int y, int w, int h, int r, int g, int b, int rate) {
    Area a;
    if (!BeginArea(d, x, y, w, h, kDPixel, a)) return;
    DG_RGB_CLAMP, ClampLevel(rate);
    own::OverlayAlpha(a.d, a.x, a.y, a.w, a.h, r, g, b, rate, State().overlay);
}

// Scaled copies: (destination, dx, dy, dw, dh, source, sx, sy, sw, sh, extras...).
namespace {
// The two pointers start as null but the eight ints start with no value. They may be read only
// after BeginStretch has returned true, which is why the macro below returns at once on false.
struct Stretch {
    ISurface* d = nullptr;
    ISurface* s = nullptr;
    int dx, dy, dw, dh, sx, sy, sw, sh;
};
// Common opening of the scaled copies. The script's numbers are copied into t and clipped there,
// so code after this call has to use t; the parameters of the calling function still hold the
// unclipped values.
bool BeginStretch(int dn, int dx, int dy, int dw, int dh, int sn, int sx, int sy, int sw, int sh, unsigned need,
                  Stretch& t) {
    if (!Ready()) return false;
    // A zero or negative destination width ends the call before any surface is looked up, so a
    // negative width is not a way to ask for a mirrored copy.
    if (dw <= 0) return false;
    t.d = GetDestSurface(dn);
    t.s = GetSourceSurface(sn);
    t.dx = dx, t.dy = dy, t.dw = dw, t.dh = dh, t.sx = sx, t.sy = sy, t.sw = sw, t.sh = sh;
    // Both rectangles go in together because they depend on each other: with a scaled copy,
    // cutting a strip from one side calls for a matching strip, in the other scale, on the other
    // side.
    if (!ClipStretch(t.d, t.dx, t.dy, t.dw, t.dh, t.s, t.sx, t.sy, t.sw, t.sh)) return false;
    return HasFlags(t.d, t.s, need);
}
}  // namespace

// The destination rectangle as int (I) or float (F); the source always as float.
#define DG_DEST_I t.dx, t.dy, t.dw, t.dh
// The forms for the engine's Interp and Bilinear methods, which take the destination as floats
// too. Clipping has already been done on ints, so the values converted here are whole numbers; a
// float holds these exactly up to 16777216.
#define DG_DEST_F float(t.dx), float(t.dy), float(t.dw), float(t.dh)
// These lists name t directly, so they work only inside a function whose local Stretch is called
// t, as DG_STRETCH declares it.
#define DG_SRC_F float(t.sx), float(t.sy), float(t.sw), float(t.sh)
// The int form of the source, used by CopyReduce and CopyReduceAMap; the other scaled copies take
// DG_SRC_F.
#define DG_SRC_I t.sx, t.sy, t.sw, t.sh
// dest and src each stand for four arguments, not one. With DG_DEST_I and DG_SRC_F the call
// becomes name(t.d, t.dx, t.dy, t.dw, t.dh, t.s, float(t.sx), and so on), followed by the extras
// with their own leading comma.
#define DG_STRETCH(name, need, dest, src, params, clamps, args)                                            \
    void name(int d, int dx, int dy, int dw, int dh, int s, int sx, int sy, int sw, int sh params) {       \
        Stretch t;                                                                                         \
        if (!BeginStretch(d, dx, dy, dw, dh, s, sx, sy, sw, sh, need, t)) return;                          \
        clamps;                                                                                            \
        Engine()->name(t.d, dest, t.s, src args);                                                          \
    }

// The dest and src forms must follow the parameter types of the engine method. A wrong choice may
// still compile through implicit conversion, so check the interface when adding a line.
DG_STRETCH(CopyStretch, kDPixel | kSPixel, DG_DEST_I, DG_SRC_F, DG_NOARGS, (void)0, DG_NOARGS)
DG_STRETCH(CopyStretchBlend, kDPixel | kSPixel, DG_DEST_I, DG_SRC_F, DG_ARGS(int rate), ClampLevel(rate),
           DG_ARGS(rate))
DG_STRETCH(CopyStretchBlendAMap, kDPixel | kSPixel | kSAMap, DG_DEST_I, DG_SRC_F, DG_NOARGS, (void)0, DG_NOARGS)
DG_STRETCH(CopyStretchAMap, kDAMap | kSAMap, DG_DEST_I, DG_SRC_F, DG_NOARGS, (void)0, DG_NOARGS)
DG_STRETCH(CopyStretchInterp, kDPixel | kSPixel, DG_DEST_F, DG_SRC_F, DG_NOARGS, (void)0, DG_NOARGS)
DG_STRETCH(CopyStretchAMapInterp, kDAMap | kSAMap, DG_DEST_F, DG_SRC_F, DG_NOARGS, (void)0, DG_NOARGS)
DG_STRETCH(CopyReduce, kDPixel | kSPixel, DG_DEST_I, DG_SRC_I, DG_NOARGS, (void)0, DG_NOARGS)
DG_STRETCH(CopyReduceAMap, kDAMap | kSAMap, DG_DEST_I, DG_SRC_I, DG_NOARGS, (void)0, DG_NOARGS)
DG_STRETCH(CopyStretchWithAlphaMap, kNone, DG_DEST_I, DG_SRC_F, DG_NOARGS, (void)0, DG_NOARGS)
DG_STRETCH(CopyStretchBilinearWithAlphaMap, kDPixel | kDAMap | kSPixel | kSAMap, DG_DEST_F, DG_SRC_F, DG_NOARGS,
           (void)0, DG_NOARGS)

// Tiling: (destination, x, y, w, h, source, sx, sy, tw, th, ox, oy, extras...).
namespace {
// As with Stretch, the ints have no value until BeginTile has filled them, and they count only
// after it returns true.
struct Tile {
    ISurface* d = nullptr;
    ISurface* s = nullptr;
    int x, y, w, h, sx, sy, tw, th;
};
// Clips the two rectangles apart from each other: the area to fill against the destination, the
// tile against the source. Neither cut changes the other, because the tile is repeated and need
// not match the filled area in size.
bool BeginTile(int dn, int x, int y, int w, int h, int sn, int sx, int sy, int tw, int th, Tile& t) {
    if (!Ready()) return false;
    t.d = GetDestSurface(dn);
    if (!t.d) return false;
    t.x = x, t.y = y, t.w = w, t.h = h;
    if (!ClipArea(t.d, t.x, t.y, t.w, t.h)) return false;
    t.s = GetSourceSurface(sn);
    if (!t.s) return false;
    t.sx = sx, t.sy = sy, t.tw = tw, t.th = th;
    // A tile reaching past the source is cut down, and the cut size is what gets repeated: with a
    // source 64 wide, sx 48 and tw 32, the part inside the surface is 16 wide.
    if (!ClipArea(t.s, t.sx, t.sy, t.tw, t.th)) return false;
    // The mask is fixed rather than passed in, as both tiling functions work on colour alone.
    return HasFlags(t.d, t.s, kDPixel | kSPixel);
}
}  // namespace

void CopyTextureWrap(int d, int x, int y, int w, int h, int s, int sx, int sy, int tw, int th, int ox, int oy) {
    Tile t;
    if (!BeginTile(d, x, y, w, h, s, sx, sy, tw, th, t)) return;
    // The offsets ox and oy go to the engine as the script gave them, with no clipping or wrapping
    // on this side.
    Engine()->CopyTextureWrap(t.d, t.x, t.y, t.w, t.h, t.s, t.sx, t.sy, t.tw, t.th, ox, oy);
}

void CopyTextureWrapAlpha(int d, int x, int y, int w, int h, int s, int sx, int sy, int tw, int th, int ox, int oy,
                          int rate) {
    Tile t;
    if (!BeginTile(d, x, y, w, h, s, sx, sy, tw, th, t)) return;
    // Clamping waits until BeginTile has succeeded; rate is a by-value parameter, so the caller's
    // number does not change.
    ClampLevel(rate);
    Engine()->CopyTextureWrapAlpha(t.d, t.x, t.y, t.w, t.h, t.s, t.sx, t.sy, t.tw, t.th, ox, oy, rate);
}

// In-plane rotation: the source rectangle cut to the source and to the
// destination's size, drawn over the whole destination.
namespace {
// Everything but the two surface numbers and the mask is passed by reference. The caller's sx, sy,
// w and h are overwritten with the clipped values, and dx, dy, d and s, which callers leave unset,
// get theirs here. None of them should be used after a false return.
bool BeginRotZoom(int dn, int sn, int& dx, int& dy, int& sx, int& sy, int& w, int& h, unsigned need, ISurface*& d,
                  ISurface*& s) {
    if (!Ready()) return false;
    d = GetDestSurface(dn);
    s = GetSourceSurface(sn);
    // Anchoring the block at the destination's corner is what limits w and h to the destination's
    // size. It has to happen before ClipBlock, which reads both values.
    dx = 0, dy = 0;
    if (!ClipBlock(d, s, dx, dy, sx, sy, w, h)) return false;
    return HasFlags(d, s, need);
}
}  // namespace

void CopyRotZoom(int d, int s, int sx, int sy, int w, int h, float angle, float zoom) {
    ISurface *D, *S;
    int dx, dy;
    if (!BeginRotZoom(d, s, dx, dy, sx, sy, w, h, kDPixel | kDAMap | kSPixel, D, S)) return;
    // The angle arrives from the script in degrees and the engine gets radians. The zoom is passed
    // through without a range check here.
    Engine()->CopyRotZoom(D, dx, dy, S, sx, sy, w, h, Radians(angle), zoom);
}

void CopyRotZoomUseAMap(int d, int s, int sx, int sy, int w, int h, float angle, float zoom) {
    ISurface *D, *S;
    int dx, dy;
    if (!BeginRotZoom(d, s, dx, dy, sx, sy, w, h, kDPixel | kDAMap | kSPixel | kSAMap, D, S)) return;
    Engine()->CopyRotZoomUseAMap(D, dx, dy, S, sx, sy, w, h, Radians(angle), zoom);
}

void CopyRotZoomAMap(int d, int s, int sx, int sy, int w, int h, float angle, float zoom) {
    ISurface *D, *S;
    int dx, dy;
    if (!BeginRotZoom(d, s, dx, dy, sx, sy, w, h, kDAMap | kSAMap, D, S)) return;
    // dx and dy are not passed on, as the routine scans the whole destination from its corner. The
    // clipped w and h matter beyond the limits, because their halves become the centre of
    // rotation: a rectangle 200 wide at sx 0, cut to a destination 100 wide, turns about source
    // column 50, not 100.
    own::RotZoomAMap(D, S, sx, sy, w, h, Radians(angle), zoom);
}

// Turns the whole source about (scx, scy) and puts that point at (dcx, dcy). There is no rectangle
// to clip: the routine walks the full destination and tests each sample against the source's size.
void CopyRotZoom2Bilinear(int d, float dcx, float dcy, int s, float scx, float scy, float angle, float zoom) {
    if (!Ready()) return;
    ISurface* D = GetDestSurface(d);
    if (!D) return;
    ISurface* S = GetSourceSurface(s);
    if (!S) return;
    // All four contents are needed, since the routine reads colour and alpha from the source and
    // writes both to the destination.
    if (!HasFlags(D, S, kDPixel | kDAMap | kSPixel | kSAMap)) return;
    // The angle stays in degrees; the routine converts it and flips its sign. Calling Radians here
    // as well would convert it twice.
    own::RotZoom2Bilinear(D, dcx, dcy, S, scx, scy, angle, zoom);
}

// Card turns: (destination, front, back, x, y, w, h, angle, scale).
#define DG_CARD(name, need)                                                                            \
    void name(int d, int front, int back, int x, int y, int w, int h, float angle, float scale) {      \
        if (!Ready()) return;                                                                          \
        ISurface* D = GetDestSurface(d);                                                               \
        if (!D) return;                                                                                \
        ISurface* F = GetSourceSurface(front);                                                         \
        if (!F) return;                                                                                \
        ISurface* B = GetSourceSurface(back);                                                          \
        if (!B) return;                                                                                \
        if (!ClipArea(B, x, y, w, h)) return;                                                          \
        if (!HasFlags(D, F, need) || !HasFlags(D, B, need & (kSPixel | kSAMap))) return;               \
        if (F->GetWidth() != B->GetWidth() || F->GetHeight() != B->GetHeight()) return;                \
        Engine()->name(D, 0, 0, F, B, x, y, w, h, angle, scale);                                       \
    }
// The mask for a front surface. The back is tested with the source bits of the same mask, as the
// destination has been covered by the first test.
#define DG_CARD_NEED (kDPixel | kDAMap | kSPixel)
// Adds the source alpha, which is then required of both the front and the back.
#define DG_CARD_NEED_AMAP (kDPixel | kDAMap | kSPixel | kSAMap)

// The rectangle is clipped against the back alone. The later test that front and back have equal
// width and height is what makes the same rectangle valid for the front, so neither check can go
// without the other. The destination position is fixed at 0, 0, and angle and scale reach the
// engine unconverted.
DG_CARD(CopyRotateY, DG_CARD_NEED)
DG_CARD(CopyRotateYUseAMap, DG_CARD_NEED_AMAP)
DG_CARD(CopyRotateYFixL, DG_CARD_NEED)
DG_CARD(CopyRotateYFixR, DG_CARD_NEED)
DG_CARD(CopyRotateYFixLUseAMap, DG_CARD_NEED_AMAP)
DG_CARD(CopyRotateYFixRUseAMap, DG_CARD_NEED_AMAP)
DG_CARD(CopyRotateX, DG_CARD_NEED)
DG_CARD(CopyRotateXUseAMap, DG_CARD_NEED_AMAP)
DG_CARD(CopyRotateXFixU, DG_CARD_NEED)
DG_CARD(CopyRotateXFixD, DG_CARD_NEED)
DG_CARD(CopyRotateXFixUUseAMap, DG_CARD_NEED_AMAP)
DG_CARD(CopyRotateXFixDUseAMap, DG_CARD_NEED_AMAP)

// Lines and pixel queries.
void DrawLine(int d, int x0, int y0, int x1, int y1, int r, int g, int b) {
    if (!Ready()) return;
    ISurface* D = GetDestSurface(d);
    if (!D) return;
    // own::Line tests no bounds, so both ends must lie inside the surface before it runs. The ends
    // are changed in place, and the routine takes its slope from the cut ends.
    if (!ClipLine(D, x0, y0, x1, y1)) return;
    if (!D->HasPixel()) return;
    DG_RGB_CLAMP;
    // A pixel is stored blue, green, red, alpha, so the colour is turned round here. The levels
    // are clamped first because the cast would otherwise keep just the low eight bits, turning 256
    // into 0.
    const uint8_t bytes[3] = {uint8_t(b), uint8_t(g), uint8_t(r)};
    // Start at byte 0 and write 3 bytes per pixel, which leaves the alpha as it was.
    own::Line(D, x0, y0, x1, y1, bytes, 0, 3);
}

void DrawLineToAMap(int d, int x0, int y0, int x1, int y1, int alpha) {
    if (!Ready()) return;
    ISurface* D = GetDestSurface(d);
    if (!D) return;
    if (!ClipLine(D, x0, y0, x1, y1)) return;
    if (!D->HasAMap()) return;
    ClampLevel(alpha);
    const uint8_t bytes[1] = {uint8_t(alpha)};
    // Start at byte 3 and write 1 byte per pixel: the alpha changes and the colour stays.
    own::Line(D, x0, y0, x1, y1, bytes, 3, 1);
}

namespace {
// Shared lookup of the two queries. It returns the address of the four-byte pixel inside the
// surface, or null if any test fails; alpha selects which content the surface must have. The
// pointer is borrowed, so callers read it at once and do not keep it.
const uint8_t* QueryPixel(int n, int x, int y, bool alpha) {
    if (!Ready()) return nullptr;
    ISurface* S = GetSourceSurface(n);
    if (!S) return nullptr;
    // A query outside the surface is refused, not moved to the edge: a width of 640 accepts x from
    // 0 to 639.
    if (x < 0 || x >= S->GetWidth() || y < 0 || y >= S->GetHeight()) return nullptr;
    if (alpha ? !S->HasAMap() : !S->HasPixel()) return nullptr;
    return S->GetPixelAddress(x, y);
}
}  // namespace

bool GetPixelColor(int n, int x, int y, int* r, int* g, int* b) {
    const uint8_t* p = QueryPixel(n, x, y, false);
    // The output pointers are tested together before any is written, so a false return leaves r, g
    // and b as they were.
    if (!p || !r || !g || !b) return false;
    *r = p[2], *g = p[1], *b = p[0];
    return true;
}

bool GetAlphaColor(int n, int x, int y, int* alpha) {
    const uint8_t* p = QueryPixel(n, x, y, true);
    // As in GetPixelColor, a false return writes nothing.
    if (!p || !alpha) return false;
    *alpha = p[3];
    return true;
}


// The name table, in its fixed order.
const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(Copy),
    MOORVALE_NATIVE(CopyBright),
    MOORVALE_NATIVE(CopyAMap),
    MOORVALE_NATIVE(CopySprite),
    MOORVALE_NATIVE(CopyColorReverse),
    MOORVALE_NATIVE(CopyUseAMapUnder),
    MOORVALE_NATIVE(CopyUseAMapBorder),
    MOORVALE_NATIVE(CopyAMapMax),
    MOORVALE_NATIVE(CopyAMapMin),
    MOORVALE_NATIVE(Blend),
    MOORVALE_NATIVE(BlendSrcBright),
    MOORVALE_NATIVE(BlendAddSatur),
    MOORVALE_NATIVE(BlendAMap),
    MOORVALE_NATIVE(BlendAMapSrcOnly),
    MOORVALE_NATIVE(BlendAMapColor),
    MOORVALE_NATIVE(BlendAMapColorAlpha),
    MOORVALE_NATIVE(BlendAMapAlpha),
    MOORVALE_NATIVE(BlendAMapBright),
    MOORVALE_NATIVE(BlendAMapAlphaSrcBright),
    MOORVALE_NATIVE(BlendUseAMapColor),
    MOORVALE_NATIVE(BlendScreen),
    MOORVALE_NATIVE(BlendMultiply),
    MOORVALE_NATIVE(BlendScreenAlpha),
    MOORVALE_NATIVE(Fill),
    MOORVALE_NATIVE(FillAlphaColor),
    MOORVALE_NATIVE(FillAMap),
    MOORVALE_NATIVE(FillAMapOverBorder),
    MOORVALE_NATIVE(FillAMapUnderBorder),
    MOORVALE_NATIVE(FillAMapGradationUD),
    MOORVALE_NATIVE(FillScreen),
    MOORVALE_NATIVE(FillMultiply),
    MOORVALE_NATIVE(FillOverlay),
    MOORVALE_NATIVE(FillOverlayAlpha),
    MOORVALE_NATIVE(SaturDP_DPxSA),
    MOORVALE_NATIVE(ScreenDA_DAxSA),
    MOORVALE_NATIVE(AddDA_DAxSA),
    MOORVALE_NATIVE(SpriteCopyAMap),
    MOORVALE_NATIVE(BlendDA_DAxSA),
    MOORVALE_NATIVE(SubDA_DAxSA),
    MOORVALE_NATIVE(BrightDestOnly),
    MOORVALE_NATIVE(CopyTextureWrap),
    MOORVALE_NATIVE(CopyTextureWrapAlpha),
    MOORVALE_NATIVE(CopyStretch),
    MOORVALE_NATIVE(CopyStretchBlend),
    MOORVALE_NATIVE(CopyStretchBlendAMap),
    MOORVALE_NATIVE(CopyStretchAMap),
    MOORVALE_NATIVE(CopyStretchInterp),
    MOORVALE_NATIVE(CopyStretchAMapInterp),
    MOORVALE_NATIVE(CopyReduce),
    MOORVALE_NATIVE(CopyReduceAMap),
    MOORVALE_NATIVE(CopyRotZoom),
    MOORVALE_NATIVE(CopyRotZoomAMap),
    MOORVALE_NATIVE(CopyRotZoomUseAMap),
    MOORVALE_NATIVE(CopyRotZoom2Bilinear),
    MOORVALE_NATIVE(CopyRotateY),
    MOORVALE_NATIVE(CopyRotateYUseAMap),
    MOORVALE_NATIVE(CopyRotateYFixL),
    MOORVALE_NATIVE(CopyRotateYFixR),
    MOORVALE_NATIVE(CopyRotateYFixLUseAMap),
    MOORVALE_NATIVE(CopyRotateYFixRUseAMap),
    MOORVALE_NATIVE(CopyRotateX),
    MOORVALE_NATIVE(CopyRotateXUseAMap),
    MOORVALE_NATIVE(CopyRotateXFixU),
    MOORVALE_NATIVE(CopyRotateXFixD),
    MOORVALE_NATIVE(CopyRotateXFixUUseAMap),
    MOORVALE_NATIVE(CopyRotateXFixDUseAMap),
    MOORVALE_NATIVE(CopyReverseLR),
    MOORVALE_NATIVE(CopyReverseUD),
    MOORVALE_NATIVE(CopyReverseAMapLR),
    MOORVALE_NATIVE(CopyReverseAMapUD),
    MOORVALE_NATIVE(CopyReverseLRWithAMap),
    MOORVALE_NATIVE(CopyReverseUDWithAMap),
    MOORVALE_NATIVE(CopyWidthBlur),
    MOORVALE_NATIVE(CopyHeightBlur),
    MOORVALE_NATIVE(CopyAMapWidthBlur),
    MOORVALE_NATIVE(CopyAMapHeightBlur),
    MOORVALE_NATIVE(DrawLine),
    MOORVALE_NATIVE(DrawLineToAMap),
    MOORVALE_NATIVE(GetPixelColor),
    MOORVALE_NATIVE(GetAlphaColor),
    MOORVALE_NATIVE(DrawPolygon),
    MOORVALE_NATIVE(DrawColorPolygon),
    MOORVALE_NATIVE(DrawDeformedSprite),
    MOORVALE_NATIVE(BlendDeformedSprite),
    MOORVALE_NATIVE(BlendAMapDeformedSprite),
    MOORVALE_NATIVE(BlendAMapAlphaDeformedSprite),
    MOORVALE_NATIVE(DrawDeformedSpriteBilinear),
    MOORVALE_NATIVE(BlendAMapDeformedSpriteBilinear),
    MOORVALE_NATIVE(CopyWithAlphaMap),
    MOORVALE_NATIVE(FillWithAlpha),
    MOORVALE_NATIVE(CopyStretchWithAlphaMap),
    MOORVALE_NATIVE(CopyStretchBilinearWithAlphaMap),
    MOORVALE_NATIVE(CopyGrayscale),
};
// Breaks the build when an entry is added or lost without changing the number. It cannot notice
// two entries that have swapped places, so the order needs care by hand. The count includes the
// polygon and deformed sprite functions, which are not defined in this file.
static_assert(std::size(kFunctions) == 93);

}  // namespace drawgraph::script

namespace drawgraph {

// The span takes its length from the array and owns nothing; the table has static lifetime, so the
// span stays valid while the program runs.
std::span<const NativeFunction> Functions() { return script::kFunctions; }

}  // namespace drawgraph

// Offers the same table as a pointer and a count, so this and Functions() cannot differ in content
// or order.
const NativeLibrary kDrawGraphLibrary{"DrawGraph", drawgraph::script::kFunctions,
                                      std::size(drawgraph::script::kFunctions)};
