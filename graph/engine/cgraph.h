/*
 * Declares the engine object behind the graph interfaces: the tables it computes with, the flags
 * that choose between forms, and its operations. Init has to succeed before an operation that
 * looks up a table is called; it also sets the flags, which SetCPUExtensions can change later. An
 * operation takes its surfaces and a rectangle, reads the tables and flags it needs and writes
 * straight into the destination. Pixels are four bytes, blue, green, red and then the AMap value,
 * and many operations change just the colour or just the AMap.
 */
#pragma once
// The pixel engine object: its lookup tables, the processor-extension flags that
// pick each operation's form, and the operations of every family.
#include <cstdint>
#include <vector>

#include "include/graph.h"

namespace graph {

// Nothing in the object guards its tables and flags, so Init and SetCPUExtensions must not run
// while another thread draws with the same object.
class CGraph final : public IGraph3 {
public:
    CGraph();
    ~CGraph();

    // The count is fixed and Release deletes nothing; an object made by CreateComponent lives
    // until DestroyComponent drops it.
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    // May be called again: new tables replace the old ones, so pointers taken earlier from Mul,
    // Scr or Clamp no longer hold. Returns false when memory runs out, with the old tables still
    // in place.
    bool Init() override;
    // True reads the processor probes afresh; false turns every flag off and leaves the plain
    // forms.
    void SetCPUExtensions(bool enable) override;
    // With SSE2 and no AMap in the destination, byte 3 is overwritten too; otherwise only the
    // colour bytes change.
    void Copy(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyBright(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int bright) override;
    void Blend(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) override;
    // rate and bright index table rows directly, so both have to lie within 0 to 255.
    void BlendSrcBright(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate, int bright) override;
    void BlendAddSatur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendAMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendAMapSrcOnly(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendAMapColor(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g, int b) override;
    void BlendAMapColorAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g, int b, int rate) override;
    void BlendAMapAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) override;
    void BlendAMapBright(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int bright) override;
    void BlendAMapAlphaSrcBright(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate, int bright) override;
    // w and h come before src here, unlike in the neighbouring block operations. Alpha below
    // border takes the colour, which then fades out over the next 16 alpha values.
    void BlendUseAMapColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int r, int g, int b, int border) override;
    void BlendScreen(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendMultiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendScreenAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) override;
    // Byte 3 becomes 255 when SSE2 is on and the destination has no AMap; an AMap is left as it
    // is.
    void Fill(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) override;
    void FillAMap(ISurface* dst, int x, int y, int w, int h, int value) override;
    void FillAlphaColor(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int rate) override;
    // Adds the source's AMap value, not its colour, to each colour byte and stops at 255.
    void SaturDP_DPxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void ScreenDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void AddDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BrightDestOnly(ISurface* dst, int x, int y, int w, int h, int bright) override;
    void CopyTextureWrap(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int tileW, int tileH, int offsetX, int offsetY) override;
    void CopyTextureWrapAlpha(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int tileW, int tileH, int offsetX, int offsetY, int rate) override;
    void CopyStretch(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh) override;
    void CopyStretchBlend(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh, int rate) override;
    void CopyStretchBlendAMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh) override;
    // Scales the destination's AMap by 255 minus the source's, so a source of 255 clears it and 0
    // keeps it.
    void BlendDA_DAxInvSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void MaxDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void SubDA_DAxSA(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendMultiplyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) override;
    // Copies the AMap values that differ from key, of which only the low byte counts: 256 acts as
    // 0.
    void SpriteCopyAMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int key) override;
    // The border value itself counts as over here and as under in FillAMapUnderBorder, so an AMap
    // value of 100 is replaced by both at border 100.
    void FillAMapOverBorder(ISurface* dst, int x, int y, int w, int h, int value, int border) override;
    void FillAMapUnderBorder(ISurface* dst, int x, int y, int w, int h, int value, int border) override;
    void FillScreen(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) override;
    // Divides by 256, not by 255 as BlendMultiply does, so even white darkens a little: 255
    // becomes 254.
    void FillMultiply(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) override;
    void CopySprite(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g, int b) override;
    void CopyStretchInterp(ISurface* dst, float x, float y, float w, float h, ISurface* src, float sx, float sy, float sw, float sh) override;
    void CopyStretchAMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh) override;
    void CopyStretchAMapInterp(ISurface* dst, float x, float y, float w, float h, ISurface* src, float sx, float sy, float sw, float sh) override;
    void CopyReduce(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int sw, int sh) override;
    void CopyReduceAMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, int sx, int sy, int sw, int sh) override;
    // The step is a share of w, so the last column stops short of the end value: 0 to 255 over
    // four columns gives 0, 63, 127, 191.
    void FillAMapGradationLR(ISurface* dst, int x, int y, int w, int h, int from, int to) override;
    void FillAMapGradationUD(ISurface* dst, int x, int y, int w, int h, int from, int to) override;
    void CopyRotZoom(ISurface* dst, int x, int y, ISurface* src, int sx, int sy, int w, int h, float angle, float zoom) override;
    void CopyRotZoomUseAMap(ISurface* dst, int x, int y, ISurface* src, int sx, int sy, int w, int h, float angle, float zoom) override;
    void CopyRotateY(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateYUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateYFixL(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateYFixR(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateYFixLUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateYFixRUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateX(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateXUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateXFixU(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateXFixD(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateXFixUUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyRotateXFixDUseAMap(ISurface* dst, int x, int y, ISurface* front, ISurface* back, int sx, int sy, int w, int h, float angle, float scale) override;
    void CopyReverseLR(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyReverseUD(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyReverseAMapLR(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyReverseAMapUD(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyUseAMapUnder(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int border) override;
    void CopyUseAMapBorder(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int border) override;
    void CopyAMapMax(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAMapMin(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    // radius is cut to fit the line: below 1 it becomes 1, and from half the width up it becomes w
    // / 2 - 1, so 8 over 10 pixels works as 4. Reads past an end repeat the edge pixel, and byte 3
    // is left alone.
    void CopyWidthBlur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) override;
    void CopyHeightBlur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) override;
    void CopyColorReverse(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAMapReverse(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyWithAlphaMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void FillWithAlpha(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a) override;
    void AddSaturWithAlphaMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    // Under SSE2 the weight is rate / 2 in 128ths, so rate 255 falls just short of a full copy.
    void BlendWithAlphaMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) override;
    void BlendAddSaturWithAlphaMap(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) override;
    void BlendAMapAdd(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendAMapAlphaAdd(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) override;
    void CopyStretchWithAlphaMap(ISurface* dst, int x, int y, int w, int h, ISurface* src, float sx, float sy, float sw, float sh) override;
    void CopyStretchBilinearWithAlphaMap(ISurface* dst, float x, float y, float w, float h, ISurface* src, float sx, float sy, float sw, float sh) override;

    // Tables, readable by the operation families and by tests.
    const uint8_t* const* Mul() const { return mulRows_.data(); }
    // Entry [a][b] is a + b - ab / 255, with the product part rounded down.
    const uint8_t* const* Scr() const { return scrRows_.data(); }
    // Meant for sums of two bytes; the index has to stay within 0 to 510.
    const uint8_t* Clamp() const { return clamp_.data(); }
    // Entry k holds 16k - 1, which runs from 15 to 255 for k from 1 to 16; entry 0 is -1 and not
    // usable as a weight.
    const int32_t* Step() const { return step_; }
    bool MMXFlag() const { return mmx_; }
    bool MMXSSEFlag() const { return mmxSse_; }
    bool SSE2Flag() const { return sse2_; }

private:
    // mul[a][b] and scr[a][b]: 256 rows of 256 bytes in one block each.
    std::vector<uint8_t> mulBlock_, scrBlock_;
    // These point into the blocks above. Moving a vector keeps its storage, so the rows stay valid
    // when Init moves blocks and rows in together; replacing a block alone would leave them
    // dangling.
    std::vector<uint8_t*> mulRows_, scrRows_;
    int rowLength_ = 0, rowCount_ = 0;
    std::vector<uint8_t> clamp_;  // 511 entries: min(i, 255)
    int32_t step_[17] = {};
    bool mmx_ = false;
    // Needs both MMX and SSE. BlendAMap uses it to pick the MMX form once the wider ones are ruled
    // out.
    bool mmxSse_ = false;
    bool sse2_ = false;
    // Set only together with sse2_, so a test of sse2_ also covers processors with AVX2.
    bool avx2_ = false;
};

}  // namespace graph
