/*
 * Draws a glyph cell or a placeholder bar at four times its size each way, then averages blocks of
 * 4 x 4 into the alpha of a 32-bit surface. The source raster, held as bytes or as ink bits, is
 * grown by a disc into a body plane for bold and an edge plane for the outline, and Compose merges
 * them into the result. Raster and planes are kept between calls and may be larger than the
 * current glyph, so the used sizes count, not the surface sizes. The raster must be sized before
 * it is filled, and packed into ink before a plane grows from it.
 */
#include "sprite/text/glyph_renderer.h"

#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/cpu.h"
#include "common/floatconv.h"
#include "include/sjis.h"
#include "platform/glyphs/glyphs.h"
#include "sprite/core/helpers.h"

namespace dravel {

// Rounds a weight up to whole pixels, so a margin of this size has room for the fractional disc:
// 1.5 gives 2.
int32_t CeilI(float v) { return DoubleToIntX86(std::ceil(double(v))); }

int32_t CellWidth(const std::string& text, const TextStyle& style) {
    if (text.empty()) return 0;
    const uint8_t c = uint8_t(text[0]);
    // These first bytes start a two-byte character, which takes a full cell. Others, 0xA0 to 0xDF
    // included, take half a cell rounded up: size 25 gives 13.
    if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) return style.size;
    return int32_t((int64_t(style.size) + 1) >> 1);
}

// Joins two bytes with the high one first, so 0x81 0x40 becomes 0x8140. Empty text and text of
// more than two bytes give 0, which FnaGlyph treats as no character.
int32_t CharCode(const std::string& text) {
    if (text.size() == 1) return uint8_t(text[0]);
    if (text.size() == 2) return uint8_t(text[0]) * 256 + uint8_t(text[1]);
    return 0;
}

void BuildDiscMask(CSurface8bpp& plane, float r) {
    // With r = 1.5 and scale 4, c is 2, the centre f is 8 and the mask has 17 rows. The reach is
    // 6: the centre row gets half width 6, the rows 5 away get 3 (25 + 9 is within 36), the rows 6
    // away get 0, and the outer two on each side stay empty.
    const int64_t c = CeilI(r);
    const int64_t scale = plane.scale;
    const int64_t n = 2 * c * scale + 1, f = c * scale;
    if (n <= 0) {
        plane.discSpans.clear();
        plane.discRadius = r;
        return;
    }
    // The mask depends on the scale and the radius only, so glyphs of one style share it.
    if (int64_t(plane.discSpans.size()) == n && plane.discRadius == r) return;
    // A cell is set when the single-precision scale x r reaches the
    // single-precision distance from the centre. Along a row that distance
    // only grows away from the centre, so each row's cells form one run
    // around column f: the mask is kept as the run's half width per row.
    const float reach = float(scale) * r;
    // -1 marks a row without cells; 0 would be a run of one cell.
    plane.discSpans.assign(size_t(n), -1);
    for (int64_t i = 0; i < n; ++i) {
        const int64_t di = (i - f) * (i - f);
        auto inside = [&](int64_t k) { return reach >= std::sqrt(float(di + k * k)); };
        if (!inside(0)) continue;
        int64_t lo = 0, hi = f;  // inside(lo) holds; find the last k <= f that is inside
        while (lo < hi) {
            // Rounding up matters: with hi = lo + 1, rounding down would give mid = lo and the
            // loop would never end.
            const int64_t mid = (lo + hi + 1) / 2;
            if (inside(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        plane.discSpans[size_t(i)] = int32_t(lo);
    }
    plane.discRadius = r;
}

void Dilate(CSurface8bpp& plane, ISurface& raster, int32_t rasterWidth, int32_t rasterHeight, float r) {
    const uint8_t* r0 = raster.GetPixelAddress(0, 0);
    // A raster without pixels grows nothing, but the plane's mask still follows r.
    if (!r0) {
        BuildDiscMask(plane, r);
        return;
    }
    InkRows ink;
    PackInk(ink, r0, raster.GetPitch(), std::min(rasterWidth, raster.GetWidth()),
            std::min(rasterHeight, raster.GetHeight()), false);
    Dilate(plane, ink, r, false);
}

void Dilate(CSurface8bpp& plane, const InkRows& raster, float r, bool simd) {
    BuildDiscMask(plane, r);
    if (!plane.HasPixel()) return;
    // The disc is a stack of horizontal runs, so each raster row is grown
    // sideways once per distinct run width, 64 pixels to an operation, and
    // the grown rows are ORed into the plane rows they reach.
    GrowInk(plane.GrowInto(), raster, plane.discSpans, plane.GetWidth(), plane.GetHeight(), plane.inkScratch, simd);
}

void DilateAround(CSurface8bpp& plane, const InkRows& raster, CSurface8bpp& body, float r, bool simd) {
    BuildDiscMask(plane, r);
    if (!plane.HasPixel()) return;
    // Growth is associative: when this disc is the body's grown by some
    // stack of runs, the body's rows (the raster already grown) need only
    // that much more, which is less work than the whole disc again.
    const InkRows* grown = body.PreparedInk();
    // Half the span count is the disc's reach: 17 rows reach 8 cells, so a raster 48 wide must
    // have become a body 64 wide. If the sizes disagree, the body's ink does not belong to this
    // raster and the full disc is used instead.
    const int64_t fb = int64_t(body.discSpans.size()) / 2;
    if (grown && !body.discSpans.empty() && grown->Width() == raster.Width() + 2 * fb &&
        grown->Height() == raster.Height() + 2 * fb && raster.Width() > 0) {
        // The split depends on both radii and is worked out again only when one of them changes.
        // When it is not exact, control falls through to growing the raster by the whole disc.
        if (plane.splitInner != body.discRadius || plane.splitOuter != r) {
            plane.splitExact = SplitGrowth(plane.discSpans, body.discSpans, plane.splitSpans);
            plane.splitInner = body.discRadius;
            plane.splitOuter = r;
        }
        if (plane.splitExact) {
            GrowInk(plane.GrowInto(), *grown, plane.splitSpans, plane.GetWidth(), plane.GetHeight(), plane.inkScratch,
                    simd);
            return;
        }
    }
    GrowInk(plane.GrowInto(), raster, plane.discSpans, plane.GetWidth(), plane.GetHeight(), plane.inkScratch, simd);
}

// Each destination pixel gets the sum of its 16 source bytes divided by 16, so 16 x 255 gives 255
// and eight set bytes give 127. Only byte 3 of a pixel is written, which is why Compose can fill
// in the colours beforehand.
void DownsampleToAlpha(ISurface& destination, ISurface& source, int32_t sourceWidth, int32_t sourceHeight,
                       bool simd) {
    uint8_t* d0 = destination.GetPixelAddress(0, 0);
    const uint8_t* s0 = source.GetPixelAddress(0, 0);
    if (!d0 || !s0) return;
    const int64_t dw = destination.GetWidth(), dh = destination.GetHeight(), dp = destination.GetPitch();
    const int64_t sp = source.GetPitch();
    // The used size may be smaller than the surface, since buffers only grow; what lies beyond it
    // can be left from an earlier glyph and must not be summed.
    const int64_t sw = std::min<int64_t>(std::max(sourceWidth, 0), source.GetWidth());
    const int64_t sh = std::min<int64_t>(std::max(sourceHeight, 0), source.GetHeight());
    for (int64_t Y = 0; Y < dh; ++Y) {
        uint8_t* d = d0 + Y * dp;
        if (4 * Y + 4 > sh) {
            // Rows the source does not have count as empty (only the part it has is summed).
            for (int64_t X = 0; X < dw; ++X) {
                int sum = 0;
                for (int64_t yy = 4 * Y; yy < std::min<int64_t>(sh, 4 * Y + 4); ++yy)
                    for (int64_t xx = 4 * X; xx < std::min<int64_t>(sw, 4 * X + 4); ++xx) sum += s0[yy * sp + xx];
                // The divisor stays 16 for a partial block: with 10 source rows, the third output
                // row sums two of them, and full ink there gives 127.
                d[X * 4 + 3] = uint8_t(sum >> 4);
            }
            continue;
        }
        const uint8_t* a = s0 + 4 * Y * sp;
        const uint8_t* b = a + sp;
        const uint8_t* c = b + sp;
        const uint8_t* e = c + sp;
        // Counts the pixels that have all four source columns. A source 50 wide has 12; the last
        // loop sums the remaining two columns for the thirteenth.
        const int64_t whole = std::min<int64_t>(dw, sw / 4);
        int64_t X0 = 0;
        if (simd) {
            const __m128i z = _mm_setzero_si128(), ones = _mm_set1_epi16(1), colour = _mm_set1_epi32(0x00FFFFFF);
            for (; X0 + 4 <= whole; X0 += 4) {
                // Sixteen columns of the four rows as 16-bit sums, then groups of four.
                const int64_t x = 4 * X0;
                auto load = [&](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)); };
                const __m128i ra = load(a), rb = load(b), rc = load(c), re = load(e);
                // Four bytes add up to at most 1020, so 16-bit lanes cannot overflow.
                const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(ra, z), _mm_unpacklo_epi8(rb, z)),
                                                 _mm_add_epi16(_mm_unpacklo_epi8(rc, z), _mm_unpacklo_epi8(re, z)));
                const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(ra, z), _mm_unpackhi_epi8(rb, z)),
                                                 _mm_add_epi16(_mm_unpackhi_epi8(rc, z), _mm_unpackhi_epi8(re, z)));
                // Adding neighbours twice turns sixteen column sums into four block sums in
                // left-to-right order. The largest, 4080, also fits the signed 16-bit pack on the
                // way.
                const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(lo, ones), _mm_madd_epi16(hi, ones));
                const __m128i sums = _mm_madd_epi16(pairs, ones);
                __m128i* px = reinterpret_cast<__m128i*>(d + 4 * X0);
                const __m128i kept = _mm_and_si128(_mm_loadu_si128(px), colour);
                // The average moves to the top byte of each little-endian pixel, which is byte 3
                // as in the scalar loops, and the three colour bytes are put back unchanged.
                _mm_storeu_si128(px, _mm_or_si128(kept, _mm_slli_epi32(_mm_srli_epi32(sums, 4), 24)));
            }
        }
        for (int64_t X = X0; X < whole; ++X) {
            const int64_t x = 4 * X;
            const int sum = a[x] + a[x + 1] + a[x + 2] + a[x + 3] + b[x] + b[x + 1] + b[x + 2] + b[x + 3] + c[x] +
                            c[x + 1] + c[x + 2] + c[x + 3] + e[x] + e[x + 1] + e[x + 2] + e[x + 3];
            d[X * 4 + 3] = uint8_t(sum >> 4);
        }
        for (int64_t X = whole; X < dw; ++X) {
            int sum = 0;
            for (int64_t xx = 4 * X; xx < std::min<int64_t>(sw, 4 * X + 4); ++xx) sum += a[xx] + b[xx] + c[xx] + e[xx];
            d[X * 4 + 3] = uint8_t(sum >> 4);
        }
    }
}

GlyphRenderer::GlyphRenderer() : simd_(cpu::IsSSESupported() && cpu::IsSSE2Supported()) {}

GlyphRenderer::~GlyphRenderer() { GlyphRenderer::Reset(); }

void GlyphRenderer::Bind(ISurfaceFactory* factory, IGraph3* graph) {
    // The new references are taken before the old ones are released, so binding the same object
    // again cannot destroy it. Either pointer may be null.
    if (factory) factory->AddRef();
    if (graph) graph->AddRef();
    SafeRelease(factory_);
    SafeRelease(graph_);
    factory_ = factory;
    graph_ = graph;
}

// Drops the buffers, the cached masks and the bound objects. Bind must be called again before
// anything can be rendered, because a missing factory or graph makes rendering return null.
void GlyphRenderer::Reset() {
    body_.Free();
    edge_.Free();
    body_.discSpans.clear();
    edge_.discSpans.clear();
    body_.discRadius = edge_.discRadius = 0.0f;
    edge_.splitSpans.clear();
    // -1 equals no radius that DilateAround is given here, as it is called only for positive
    // weights, so the next split is computed afresh.
    edge_.splitInner = edge_.splitOuter = -1.0f;
    edge_.splitExact = false;
    body_.inkScratch = InkScratch();
    edge_.inkScratch = InkScratch();
    rasterInk_ = InkRows();
    rasterIsInk_ = false;
    raster_.Release();
    rasterW_ = rasterH_ = 0;
    SafeRelease(graph_);
    SafeRelease(factory_);
}

// Sets the used size and gives the caller an empty raster to draw in. Zero sides are accepted,
// negative ones fail, and a failure leaves the previous used size in place.
bool GlyphRenderer::SizeRaster(int64_t w4, int64_t h4, bool inkOnly) {
    if (w4 < 0 || h4 < 0 || w4 > INT_MAX || h4 > INT_MAX) return false;
    // Growing each side separately avoids reallocating when wide and tall glyphs alternate: a 40 x
    // 200 raster asked for 100 x 96 becomes 100 x 200.
    if (raster_.GetWidth() < w4 || raster_.GetHeight() < h4) {
        // The raster only grows: keep the larger of each side.
        if (!raster_.Create(int(std::max<int64_t>(w4, raster_.GetWidth())), int(std::max<int64_t>(h4, raster_.GetHeight()))))
            return false;
    }
    rasterW_ = int32_t(w4);
    rasterH_ = int32_t(h4);
    // Records which form holds the glyph. In ink mode the bytes are not cleared and may be stale,
    // so PackRaster and DownsampleRaster check this flag before reading them.
    rasterIsInk_ = inkOnly;
    if (inkOnly) {
        rasterInk_.Reset(w4, h4);
        return true;
    }
    if (w4 > 0 && h4 > 0) {
        // Rows that fill their pitch are one run of bytes.
        if (w4 == raster_.GetPitch())
            std::memset(raster_.GetPixelAddress(0, 0), 0, size_t(w4 * h4));
        else
            for (int64_t y = 0; y < h4; ++y) std::memset(raster_.GetPixelAddress(0, int(y)), 0, size_t(w4));
    }
    return true;
}

bool GlyphRenderer::PreparePlane(CSurface8bpp& plane, int64_t w, int64_t h, int64_t margin) {
    // The margin is in output pixels and applies to both sides: width 12 with margin 2 at scale 4
    // gives 64 cells, room for a disc of radius 2 around the 48-cell glyph. Unlike SizeRaster, an
    // empty plane is a failure.
    const int64_t W = (w + 2 * margin) * scale_, H = (h + 2 * margin) * scale_;
    if (W <= 0 || H <= 0 || W > INT_MAX || H > INT_MAX) return false;
    if (plane.GetWidth() < W || plane.GetHeight() < H) {
        if (!plane.Allocate(int(std::max<int64_t>(W, plane.GetWidth())), int(std::max<int64_t>(H, plane.GetHeight()))))
            return false;
    }
    plane.Prepare(int32_t(W), int32_t(H));
    plane.margin = int32_t(margin);
    plane.usedWidth = int32_t(W);
    plane.usedHeight = int32_t(H);
    return true;
}

void GlyphRenderer::PackRaster() {
    // Packing here would overwrite the drawn bits with the unused bytes.
    if (rasterIsInk_) return;
    PackInk(rasterInk_, raster_.GetPixelAddress(0, 0), raster_.GetPitch(), rasterW_, rasterH_, simd_);
}

void GlyphRenderer::DownsampleRaster(ISurface& destination) {
    if (rasterIsInk_)
        DownsampleInk(destination, rasterInk_, rasterW_, rasterH_, simd_);
    else
        DownsampleToAlpha(destination, raster_, rasterW_, rasterH_, simd_);
}

void GlyphRenderer::DownsamplePlane(ISurface& destination, CSurface8bpp& plane) {
    // A prepared plane's used area is 255 exactly where its ink bits are set,
    // so its average comes straight from the bits.
    if (const InkRows* ink = plane.PreparedInk())
        DownsampleInk(destination, *ink, plane.usedWidth, plane.usedHeight, simd_);
    else
        DownsampleToAlpha(destination, plane, plane.usedWidth, plane.usedHeight, simd_);
}

bool GlyphRenderer::Compose(ISurface* d, const TextStyle& style, int32_t b, int32_t e) {
    if (!graph_) return false;
    const int w = d->GetWidth(), h = d->GetHeight();
    // An edge wider than the body shows around it, so two colours are needed. The text colour is
    // blended over the edge colour through a temporary coverage surface, and the edge's coverage
    // becomes the final alpha last, after the colours are in place.
    if (e > 0 && e > b) {
        graph_->FillWithAlpha(d, 0, 0, w, h, style.edgeR, style.edgeG, style.edgeB, 0);
        if (!factory_) return false;
        ISurface* t = nullptr;
        int32_t o;
        if (b > 0) {
            t = factory_->Create(body_.usedWidth / scale_, body_.usedHeight / scale_, 32);
            if (!t) return false;
            DownsamplePlane(*t, body_);
            // The planes carry their own margins, so the body starts e - b pixels inside the edge:
            // with e = 5 and b = 2, at 3. The bare raster below has no margin and starts at e.
            o = e - b;
        } else {
            t = factory_->Create(rasterW_ / scale_, rasterH_ / scale_, 32);
            if (!t) return false;
            DownsampleRaster(*t);
            o = e;
        }
        graph_->BlendAMapColor(d, o, o, t, 0, 0, t->GetWidth(), t->GetHeight(), style.r, style.g, style.b);
        t->Release();
        DownsamplePlane(*d, edge_);
    } else {
        // The body covers an edge that is no wider, so the edge is left out and one colour is
        // enough.
        graph_->FillWithAlpha(d, 0, 0, w, h, style.r, style.g, style.b, 0);
        if (b > 0)
            DownsamplePlane(*d, body_);
        else
            DownsampleRaster(*d);
    }
    return true;
}

ISurface* GlyphRenderer::RenderText(int W, int H, const TextStyle& style) {
    const int32_t b = CeilI(style.boldWeight), e = CeilI(style.edgeWeight);
    const int64_t m = std::max(b, e);
    // W and H are the outer size. The margins come off first, so width 40 with margin 2 leaves 36
    // pixels, or 144 raster columns; margins larger than the size make this negative and
    // SizeRaster fails.
    const int64_t w = int64_t(W) - 2 * m, h = int64_t(H) - 2 * m;
    if (!SizeRaster(w * 4, h * 4)) return nullptr;
    // The bar: a twelfth of the height (at least one row) across the middle.
    const int64_t h4 = h * 4, t = std::max<int64_t>(1, h4 / 12), first = (h4 - t) >> 1;
    // For 96 raster rows the bar is 8 thick and fills rows 44 to 51.
    for (int64_t y = std::max<int64_t>(first, 0); y < std::min(first + t, h4); ++y)
        std::memset(raster_.GetPixelAddress(0, int(y)), 255, size_t(w * 4));
    if (b > 0 || e > 0) PackRaster();
    if (!PreparePlane(body_, w, h, b)) return nullptr;
    if (b > 0) Dilate(body_, rasterInk_, style.boldWeight, simd_);
    if (!PreparePlane(edge_, w, h, e)) return nullptr;
    if (e > 0) Dilate(edge_, rasterInk_, style.edgeWeight, simd_);
    if (!factory_) return nullptr;
    ISurface* d = factory_->Create(W, H, 32);
    if (!d) return nullptr;
    if (!Compose(d, style, b, e)) {
        d->Release();
        return nullptr;
    }
    return d;
}

FontGlyphRenderer::~FontGlyphRenderer() {
    Reset();
    font_.Close();
}

void FontGlyphRenderer::Reset() {
    // -1 means that no face is selected, so SelectFont must ask for one again. The font file stays
    // open; only the destructor closes it.
    fontType_ = -1;
    fontHeight_ = 0;
    GlyphRenderer::Reset();
}

bool FontGlyphRenderer::SelectFont(const TextStyle& style) {
    const int64_t h = int64_t(style.size) * 4;
    if (fontType_ >= 0 && fontHeight_ == h && fontType_ == style.fontType) return true;
    if (h < 1 || h > platform::kMaxGlyphEm) return false;
    // Type 1 is the Mincho face; every other system type the Gothic one.
    const int face = style.fontType == 1 ? platform::kMinchoFace : platform::kGothicFace;
    // The fields change only after the face has answered, so a failure cannot leave a selection
    // that the early return above would accept.
    if (!platform::GetFaceMetrics(face, int(h), nullptr, nullptr)) return false;
    face_ = face;
    fontType_ = style.fontType;
    fontHeight_ = int32_t(h);
    return true;
}

// Loads the file on first need. A file with a bad header fails to load yet stays open, so later
// calls return true without another load and the lookups find nothing.
bool FontGlyphRenderer::OpenFontFile() { return font_.IsOpen() || font_.Load(fontPath_); }

bool FontGlyphRenderer::FnaGlyph(const TextStyle& style, const std::string& text, int64_t* cw, int64_t* ch) {
    if (!OpenFontFile()) return false;
    const int32_t code = CharCode(text);
    if (code == 0) return false;
    // Font files are keyed by the height at four times the size: size 24 looks for 96. Types from
    // 256 up select the fonts in the file, with 256 as the first.
    const int64_t key = int64_t(style.size) * 4;
    if (key <= 0 || key > INT_MAX) return false;
    int w4 = 0;
    if (!font_.ReadGlyph(style.fontType - 256, int(key), code, &w4, nullptr, &rows_)) return false;
    *cw = (int64_t(w4) + 3) / 4;
    *ch = style.size;
    // The width is rounded up to whole output pixels: 45 columns make 12 pixels, so the raster is
    // 48 wide and the three columns on the right stay blank.
    if (!SizeRaster(*cw * 4, *ch * 4)) return false;
    const int64_t r = FnaRowBytes(w4), rowsH = *ch * 4;
    // The loop reads r bytes for each row, so the data must have exactly this length before it
    // starts.
    if (int64_t(rows_.size()) != rowsH * r) return false;
    // Stored bottom row first, most significant bit first.
    for (int64_t k = 0; k < rowsH; ++k) {
        const uint8_t* src = rows_.data() + k * r;
        uint8_t* dst = raster_.GetPixelAddress(0, int(rowsH - 1 - k));
        // Column 10 is bit 5 of byte 1. Ink becomes 255 so that a full block averages to full
        // alpha.
        for (int64_t j = 0; j < w4; ++j) dst[j] = (src[j >> 3] >> (7 - (j & 7)) & 1) ? 255 : 0;
    }
    return true;
}

ISurface* FontGlyphRenderer::RenderGlyph(const TextStyle& style, const std::string& text) {
    int64_t cw = 0, ch = 0;
    if (style.fontType >= 256) {
        if (!FnaGlyph(style, text, &cw, &ch)) {
            // A character the font file cannot give comes out as a transparent cell.
            cw = CellWidth(text, style);
            ch = text.empty() ? 0 : style.size;
            // Sizing again also clears whatever the failed attempt left behind. Empty text has no
            // cell and gives null here.
            if (!SizeRaster(cw * 4, ch * 4)) return nullptr;
            if (rasterW_ < 1 || rasterH_ < 1) return nullptr;
        }
    } else {
        cw = CellWidth(text, style);
        ch = text.empty() ? 0 : style.size;
        // The face's bitmap is already bits: they go straight into the ink the
        // planes grow from and the averages read, never through the bytes.
        if (!SizeRaster(cw * 4, ch * 4, true)) return nullptr;
        if (!SelectFont(style)) return nullptr;
        // Only the first character's cell is ever read: draw just it, clipped to the cell.
        if (rasterInk_.Width() > 0)
            platform::DrawFirstCharacterBits(face_, fontHeight_, text,
                                             {rasterInk_.Row(0), rasterInk_.Words(), rasterW_, rasterH_});
    }
    const int64_t size = style.size;
    // A weight is capped at the text size, which bounds the margins. At size 24, weight 30.5 gives
    // margin 24 and radius 24, while weight 1.5 gives margin 2 and keeps radius 1.5.
    const int32_t b = int32_t(std::min<int64_t>(CeilI(style.boldWeight), size));
    const int32_t e = int32_t(std::min<int64_t>(CeilI(style.edgeWeight), size));
    const float rb = std::min(float(b), style.boldWeight), re = std::min(float(e), style.edgeWeight);
    if (b > 0 || e > 0) PackRaster();
    if (b > 0) {
        if (!PreparePlane(body_, cw, ch, b)) return nullptr;
        Dilate(body_, rasterInk_, rb, simd_);
    }
    if (e > 0) {
        if (!PreparePlane(edge_, cw, ch, e)) return nullptr;
        // The body must already be grown from this raster, because the edge may be built from its
        // ink.
        if (b > 0)
            DilateAround(edge_, rasterInk_, body_, re, simd_);
        else
            Dilate(edge_, rasterInk_, re, simd_);
    }
    // The wider plane sets the output size, so its averages fill the surface exactly: a 12 x 24
    // cell with an edge of 3 becomes 18 x 30.
    const int64_t m = std::max(b, e);
    const int64_t dw = cw + 2 * m, dh = ch + 2 * m;
    if (!factory_ || dw > INT_MAX || dh > INT_MAX) return nullptr;
    ISurface* d = factory_->Create(int(dw), int(dh), 32);
    if (!d) return nullptr;
    if (!Compose(d, style, b, e)) {
        d->Release();
        return nullptr;
    }
    return d;
}

// System faces report 0. File descents are stored at four times the size and the division
// truncates, so 13 gives 3. On failure the output is left unchanged.
bool FontGlyphRenderer::GetDescent(const TextStyle& style, int* out) {
    if (style.fontType < 256) {
        *out = 0;
        return true;
    }
    if (!OpenFontFile()) return false;
    const int64_t key = int64_t(style.size) * 4;
    int descent = 0;
    if (key > INT_MAX || key < INT_MIN || !font_.GetDescent(style.fontType - 256, int(key), &descent)) return false;
    *out = descent / 4;
    return true;
}

// Uses the same weight caps and width rounding as RenderGlyph, so the result matches the rendered
// width: 45 columns with margin 2 give 16. When the font file has no such glyph it returns false
// but still stores the cell width, the size of the transparent cell drawn in its place.
bool FontGlyphRenderer::GetTextWidth(const TextStyle& style, const std::string& text, int* out) {
    const int64_t size = style.size;
    const int64_t b = std::min<int64_t>(CeilI(style.boldWeight), size), e = std::min<int64_t>(CeilI(style.edgeWeight), size);
    const int64_t m = std::max(b, e);
    const int32_t cell = int32_t(CellWidth(text, style) + 2 * m);
    if (style.fontType < 256) {
        *out = cell;
        return true;
    }
    const int64_t key = size * 4;
    int w4 = 0;
    if (!OpenFontFile() || key > INT_MAX || key < INT_MIN ||
        !font_.GetGlyphWidth(style.fontType - 256, int(key), CharCode(text), &w4)) {
        *out = cell;
        return false;
    }
    *out = int32_t((int64_t(w4) + 3) / 4 + 2 * m);
    return true;
}

}  // namespace dravel
