#pragma once
// Text surfaces: a shape drawn four times enlarged into an 8-bit raster,
// grown by discs of the bold and edge weights into a body and an edge plane,
// then composed into a 32-bit surface whose colour is the text colour over
// the edge colour and whose alpha is the 4x4-averaged coverage.
#include <cstdint>
#include <string>
#include <vector>

#include "include/graph.h"
#include "include/surface.h"
#include "sprite/core/sprite_manager.h"
#include "sprite/text/fna_font.h"
#include "sprite/text/raster.h"

namespace dravel {

// ceil(v) in double, truncated to int (NaN and out of range: INT_MIN).
int32_t CeilI(float v);
// The cell width of the text's first character: size for a double-byte
// character, half of it (rounded up) for a single byte, 0 for no text.
int32_t CellWidth(const std::string& text, const TextStyle& style);
// One byte: that byte; two: first x 256 + second; any other length 0.
int32_t CharCode(const std::string& text);

// Grows every ink pixel of the raster's used area into the plane by the disc
// of radius r (the scalar form).
void Dilate(CSurface8bpp& plane, ISurface& raster, int32_t rasterWidth, int32_t rasterHeight, float r);
// The same from the raster's ink already packed into bits; the plane keeps
// the growth as bits until its bytes are read. simd: with SSE2 shifts.
void Dilate(CSurface8bpp& plane, const InkRows& raster, float r, bool simd);
// The same growth of raster, from body's ink when body holds raster grown by
// a smaller disc that this one splits over (else as Dilate).
void DilateAround(CSurface8bpp& plane, const InkRows& raster, CSurface8bpp& body, float r, bool simd);
// Builds (or keeps) the plane's disc mask for radius r.
void BuildDiscMask(CSurface8bpp& plane, float r);
// Alpha of every destination pixel = the sum of its 4x4 source bytes >> 4.
// simd: four pixels at a time with SSE2 (the same sums).
void DownsampleToAlpha(ISurface& destination, ISurface& source, int32_t sourceWidth, int32_t sourceHeight,
                       bool simd = false);

class GlyphRenderer {
public:
    GlyphRenderer();
    virtual ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // Takes one reference to each.
    void Bind(ISurfaceFactory* factory, IGraph3* graph);
    // A width x height surface showing a horizontal bar (a run of dashes); one reference for the caller.
    ISurface* RenderText(int width, int height, const TextStyle& style);
    void Reset();

    // The raster's bytes hold the bar and font-file characters; a system
    // face's character is drawn into the ink bits alone.
    CDIBSurface& Raster() { return raster_; }
    int32_t RasterUsedWidth() const { return rasterW_; }
    int32_t RasterUsedHeight() const { return rasterH_; }
    CSurface8bpp& BodyPlane() { return body_; }
    CSurface8bpp& EdgePlane() { return edge_; }

protected:
    // Sizes the raster's used area, cleared; with inkOnly its bytes are left as
    // they are and the area is rasterInk_, cleared, instead.
    bool SizeRaster(int64_t w4, int64_t h4, bool inkOnly = false);
    bool PreparePlane(CSurface8bpp& plane, int64_t w, int64_t h, int64_t margin);
    bool Compose(ISurface* destination, const TextStyle& style, int32_t b, int32_t e);
    // The raster's used area as bits, grown from by both planes.
    void PackRaster();
    // The destination's alpha from the raster's used area.
    void DownsampleRaster(ISurface& destination);
    void DownsamplePlane(ISurface& destination, CSurface8bpp& plane);

    ISurfaceFactory* factory_ = nullptr;
    IGraph3* graph_ = nullptr;
    CDIBSurface raster_;
    int32_t rasterW_ = 0, rasterH_ = 0;
    int32_t scale_ = kRasterScale;
    int32_t shift_ = 4;
    CSurface8bpp body_, edge_;
    InkRows rasterInk_;
    // The character was drawn as bits into rasterInk_ only: the raster's bytes are not it.
    bool rasterIsInk_ = false;
    // The SSE2 forms, as the processor probes allow when the renderer is made.
    bool simd_;
};

class FontGlyphRenderer final : public GlyphRenderer {
public:
    FontGlyphRenderer() = default;
    ~FontGlyphRenderer() override;

    void SetFontPath(const std::string& path) { fontPath_ = path; }
    const std::string& FontPath() const { return fontPath_; }
    // The surface of the text's first character; one reference for the caller.
    ISurface* RenderGlyph(const TextStyle& style, const std::string& text);
    bool GetDescent(const TextStyle& style, int* out);
    bool GetTextWidth(const TextStyle& style, const std::string& text, int* out);
    void Reset();

    FnaFont& Font() { return font_; }
    int32_t SelectedType() const { return fontType_; }

private:
    bool SelectFont(const TextStyle& style);
    bool FnaGlyph(const TextStyle& style, const std::string& text, int64_t* cw, int64_t* ch);
    bool OpenFontFile();

    // The selected system face: its type and scaled height (-1, 0 before any).
    int32_t fontType_ = -1;
    int32_t fontHeight_ = 0;
    int32_t face_ = 0;
    FnaFont font_;
    std::string fontPath_;
    std::vector<uint8_t> rows_;
};

}  // namespace dravel
