/*
 * Declares the abstract pixel engine that drawers share, the identifiers it answers to and the
 * component functions that create, destroy and look it up. A caller obtains the engine through
 * graph::GetInterface, then passes borrowed ISurface pointers and rectangles to its drawing
 * methods. These return void, so a bad argument is never reported back. Call order matters at the
 * edges: the component must be created before lookup, and a looked-up pointer carries no reference
 * of its own.
 */
#pragma once
// The software pixel engine: copies, blends, fills, stretches, rotations and blurs
// between 32-bit surfaces. Callers clip every rectangle to both surfaces first and
// keep rates, colours and alpha values in 0..255; the engine tests nothing.
#include "include/interface.h"
#include "include/surface.h"
#include "include/component_descriptor.h"

// The order of the virtual methods fixes their table slots. Inserting, removing or reordering one
// shifts those after it, so every implementer and caller must be rebuilt together. Pointers
// obtained under the earlier identifiers use this same table, so they are affected too.
class IGraph3 : public IInterface {
public:
    virtual bool Init() = 0;
    // One engine object serves all callers, so a switch made here is not private to the caller
    // that makes it.
    virtual void SetCPUExtensions(bool enable) = 0;

    // Clipping must move both origins together. For dx = -5, sx = 0, w = 20, pass dx = 0, sx = 5,
    // w = 15; changing dx and w alone would shift the picture. Null surfaces must be filtered out
    // beforehand too, for instance when a sprite number maps to no surface.
    virtual void Copy(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyAMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyBright(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int bright) = 0;
    virtual void Blend(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) = 0;
    // Here rate comes before bright. Both are plain ints, so swapped arguments compile and only
    // show up as wrong pixels; BlendAMapAlphaSrcBright keeps the same order.
    virtual void BlendSrcBright(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate, int bright) = 0;
    virtual void BlendAddSatur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlendAMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlendAMapSrcOnly(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // The colour arrives as three separate components, not as a packed pixel: 0xFF8000 in red,
    // green, blue order must be passed as 255, 128, 0.
    virtual void BlendAMapColor(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g, int b) = 0;
    virtual void BlendAMapColorAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g, int b, int rate) = 0;
    virtual void BlendAMapAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) = 0;
    virtual void BlendAMapBright(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int bright) = 0;
    virtual void BlendAMapAlphaSrcBright(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate, int bright) = 0;
    // Unlike the neighbouring blends, the size comes before the source surface here, and the
    // colour is followed by border. Take care when switching a call from another blend to this
    // one.
    virtual void BlendUseAMapColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int r, int g, int b, int border) = 0;
    virtual void BlendScreen(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlendMultiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlendScreenAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) = 0;
    // Only the destination needs clipping, as there is no source. Clipping can leave an empty or
    // negative size: x = 650 with w = 20 on a surface 640 wide gives 640 - 650 = -10, and such a
    // call must be dropped by the caller.
    virtual void Fill(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) = 0;
    virtual void FillAMap(ISurface* dst, int x, int y, int w, int h, int value) = 0;
    virtual void FillAlphaColor(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int rate) = 0;
    virtual void SaturDP_DPxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void ScreenDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void AddDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BrightDestOnly(ISurface* dst, int x, int y, int w, int h, int bright) = 0;
    // Two sizes are passed: w and h belong to the destination, tileW and tileH to the source. Each
    // rectangle has to be checked against its own surface, since either size may be the larger.
    virtual void CopyTextureWrap(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int tileW, int tileH, int offsetX, int offsetY) = 0;
    virtual void CopyTextureWrapAlpha(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int tileW, int tileH, int offsetX, int offsetY, int rate) = 0;
    // The source rectangle is fractional so that clipping can keep the scale. With w = 100 and sw
    // = 50, one destination pixel spans 0.5 source pixels; cutting 3 pixels off the left means
    // adding 1.5 to sx and taking 1.5 from sw.
    virtual void CopyStretch(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh) = 0;
    virtual void CopyStretchBlend(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh, int rate) = 0;
    virtual void CopyStretchBlendAMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh) = 0;
    virtual void BlendDA_DAxInvSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void MaxDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlendDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void SubDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlendMultiplyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) = 0;
    // The key is a single int, whereas CopySprite takes its colour as three components, so the two
    // calls are not interchangeable.
    virtual void SpriteCopyAMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int key) = 0;
    // The value comes before border, in this method and in FillAMapUnderBorder; the compiler
    // cannot catch a swap.
    virtual void FillAMapOverBorder(ISurface* dst, int x, int y, int w, int h, int value, int border) = 0;
    virtual void FillAMapUnderBorder(ISurface* dst, int x, int y, int w, int h, int value, int border) = 0;
    virtual void FillScreen(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) = 0;
    virtual void FillMultiply(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) = 0;
    virtual void CopySprite(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g, int b) = 0;
    // The destination rectangle is fractional as well, so a position between two pixels can be
    // passed without rounding it first.
    virtual void CopyStretchInterp(ISurface* dst, float x, float y, float w, float h, ISurface* src, float sx, float sy, float sw, float sh) = 0;
    virtual void CopyStretchAMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh) = 0;
    virtual void CopyStretchAMapInterp(ISurface* dst, float x, float y, float w, float h, ISurface* src, float sx, float sy, float sw, float sh) = 0;
    // The source rectangle is integral here, unlike in the stretches. A float passed in is
    // truncated, so a crop of 1.5 pixels becomes 1 and slightly changes the scale.
    virtual void CopyReduce(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int sw, int sh) = 0;
    virtual void CopyReduceAMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int sw, int sh) = 0;
    // The two end values belong to the rectangle actually passed. If clipping narrows it, adjust
    // them too: for an even ramp from 0 to 200 over 100 pixels, removing the left 50 leaves
    // roughly 100 to 200.
    virtual void FillAMapGradationLR(ISurface* dst, int x, int y, int w, int h, int from, int to) = 0;
    virtual void FillAMapGradationUD(ISurface* dst, int x, int y, int w, int h, int from, int to) = 0;
    // No destination size is passed. The area covered depends on w, h, angle and zoom, so
    // shrinking w or h to fit the destination also changes which part of the source is drawn.
    virtual void CopyRotZoom(ISurface* dst, int x, int y, ISurface* src, int sx, int sy, int w, int h, float angle, float zoom) = 0;
    virtual void CopyRotZoomUseAMap(ISurface* dst, int x, int y, ISurface* src, int sx, int sy, int w, int h, float angle, float zoom) = 0;
    // Both faces share one source rectangle, so it must lie inside front and back alike. With sx =
    // 50 and w = 80 it ends at 130, which fits a front 200 wide but overruns a back 100 wide.
    virtual void CopyRotateY(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateYUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateYFixL(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateYFixR(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateYFixLUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateYFixRUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateX(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateXUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateXFixU(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateXFixD(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateXFixUUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    virtual void CopyRotateXFixDUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) = 0;
    // Clipping a mirrored copy cuts the opposite side of the source. With dx = -5 and w = 20, the
    // hidden left columns come from the right end of the source, so pass dx = 0, w = 15 and leave
    // sx unchanged.
    virtual void CopyReverseLR(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyReverseUD(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyReverseAMapLR(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyReverseAMapUD(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyUseAMapUnder(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int border) = 0;
    virtual void CopyUseAMapBorder(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int border) = 0;
    virtual void CopyAMapMax(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyAMapMin(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // The radius is not a rate, colour or alpha value, so the 0..255 rule does not describe it.
    // Blurring in both directions takes a second call to CopyHeightBlur that reads the result of
    // this one.
    virtual void CopyWidthBlur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) = 0;
    virtual void CopyHeightBlur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) = 0;
    virtual void CopyColorReverse(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyAMapReverse(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyWithAlphaMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // The fourth component, a, follows the colour; FillAlphaColor has the same parameter types but
    // takes a rate in that place.
    virtual void FillWithAlpha(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a) = 0;
    virtual void AddSaturWithAlphaMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlendWithAlphaMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) = 0;
    virtual void BlendAddSaturWithAlphaMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) = 0;
    virtual void BlendAMapAdd(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlendAMapAlphaAdd(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) = 0;
    virtual void CopyStretchWithAlphaMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh) = 0;
    // Both rectangles are fractional, while CopyStretchWithAlphaMap takes a whole-pixel
    // destination.
    virtual void CopyStretchBilinearWithAlphaMap(ISurface* dst, float x, float y, float w, float h, ISurface* src, float sx, float sy, float sw, float sh) = 0;

protected:
    // Being protected and non-virtual, the destructor stops callers from deleting the engine
    // through this interface; its lifetime belongs to the component.
    ~IGraph3() = default;
};

// The earlier identifiers name the same interface and object.
using IGraph = IGraph3;
using IGraph2 = IGraph3;

// Since the three identifiers lead to one interface type, code asking with any of them can use the
// result without a cast.
inline constexpr InterfaceID IID_Graph = MakeID("{58AD7D01-4DAE-11D4-BEB2-00C0F6B0E9BE}");
inline constexpr InterfaceID IID_Graph2 = MakeID("{46F1EC26-82CD-4A69-A0BF-8F7D6975ABDA}");
inline constexpr InterfaceID IID_Graph3 = MakeID("{CE5621DE-42AE-4681-8498-92933441D5BB}");

namespace graph {
// Component "Graph": created right after the surface factory, deleted before it.
bool CreateComponent();
// Pointers from GetInterface do not hold the engine, so users must have stopped drawing and
// dropped them before this runs.
void DestroyComponent();
// The one engine for any of the three identifiers, else null; not AddRef'd.
IGraph3* GetInterface(const InterfaceID& id);
}  // namespace graph

// The component "Graph".
extern const ComponentDescriptor kGraphComponent;
