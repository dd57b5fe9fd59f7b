// The kit's canvas: device contexts, brushes, pens, bitmaps, regions and the
// fixed-pitch CP932 text with its glyph cache.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/glyphs/glyphs.h"
#include "platform/window/kit_internal.h"

namespace platform::win {

struct Span {
    int y, x0, x1;  // [x0, x1)
};

struct Glyph {
    std::vector<Span> runs;  // ink, relative to the cell's top-left
};

// Glyphs rendered so far for one size and weight, shared by all fonts with that pair. Underline is
// not part of the key because TextOut draws it over the cached glyph. Single bytes index an array;
// two-byte characters are looked up by both bytes.
struct FontCache {
    int em = 0, ascent = 0, descent = 0;
    bool bold = false;
    std::unique_ptr<Glyph> single[256];
    std::unordered_map<uint16_t, Glyph> dbl;
};

// One record type serves every kind of object, and kind says which fields count. bmp.bits points
// into pixels, so that vector must not be resized once bmp is set. cache is borrowed from
// Gdi::caches and is not freed with the font.
struct GdiObjectRec {
    enum Kind { Brush, Pen, Font, Bitmap, Region } kind = Brush;
    bool stock = false;
    // For an object a caller made, the number of DCs that hold it; DeleteObject refuses while it
    // is above zero.
    int selected = 0;
    ColorRef color = 0;
    bool null = false;  // the null brush or pen
    int penStyle = PS_SOLID, penWidth = 1;
    // font
    int height = 0;
    bool bold = false, underline = false;
    FontCache* cache = nullptr;
    // bitmap
    BitmapInfo bmp;
    std::vector<uint8_t> pixels;
    // region
    std::vector<Span> spans;  // sorted by y then x
};

// State of one drawing context, on a window or on a bitmap. The pointers are borrowed: a window
// may go away while its DC lives, so SurfaceOf looks it up through LiveRec at each use. Callers
// pass coordinates relative to origin, while clip is already in surface pixels.
struct DcRec {
    WindowRec* window = nullptr;  // a window DC
    GdiObjectRec* bitmap = nullptr;  // a memory DC
    Point origin;  // DC (0,0) in the surface
    Rect clip;  // surface pixels
    GdiObjectRec *brush = nullptr, *pen = nullptr, *font = nullptr;
    ColorRef text = 0, bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    Point pos;
};

namespace {

// A view of pixel memory, built anew from the DC by the drawing calls and not kept, since a
// window's frame buffer may be reallocated in between. Null bits mean there is nothing to draw on.
struct Surface {
    uint8_t* bits = nullptr;
    int width = 0, height = 0, pitch = 0, bpp = 32;
    bool topDown = true;
    // y counts from the top whatever the memory order: in a bottom-up bitmap 4 rows high, y 0 is
    // memory row 3. The ptrdiff_t cast keeps the product from being worked out in int.
    uint8_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * pitch; }
};

// Registry of live objects and DCs, against which handles are checked. Stock objects are listed in
// objects as well as in stock, which owns them; other records belong to whoever created them until
// DeleteObject.
struct Gdi {
    std::unordered_set<GdiObjectRec*> objects;
    std::unordered_set<DcRec*> dcs;
    std::vector<std::unique_ptr<GdiObjectRec>> stock;
    GdiObjectRec* stockBy[32] = {};
    GdiObjectRec* sysBrush[kSysColorCount] = {};
    GdiObjectRec* defaultBitmap = nullptr;
    std::vector<std::unique_ptr<FontCache>> caches;
    std::function<void(const DrawRecord&)> recorder;
};

// One instance for the process, built on first use. Nothing here locks it, so calls must not run
// on two threads at once.
Gdi& G() {
    static Gdi g;
    return g;
}

// Our own light theme.
constexpr ColorRef kSysColors[kSysColorCount] = {
    Rgb(0xD4, 0xD4, 0xD0), Rgb(0x2E, 0x5E, 0x8C), Rgb(0x1F, 0x4E, 0x79), Rgb(0xB8, 0xC4, 0xD0),
    Rgb(0xF2, 0xF1, 0xEE), Rgb(0xFF, 0xFF, 0xFF), Rgb(0x30, 0x30, 0x30), Rgb(0x10, 0x10, 0x10),
    Rgb(0x10, 0x10, 0x10), Rgb(0xFF, 0xFF, 0xFF), Rgb(0xA0, 0xA8, 0xB0), Rgb(0xE8, 0xE8, 0xE8),
    Rgb(0xD8, 0xD8, 0xD8), Rgb(0x2A, 0x6C, 0xC8), Rgb(0xFF, 0xFF, 0xFF), Rgb(0xEC, 0xEA, 0xE4),
    Rgb(0x9C, 0x9A, 0x94), Rgb(0x88, 0x88, 0x88), Rgb(0x10, 0x10, 0x10), Rgb(0xE0, 0xE0, 0xE0),
    Rgb(0xFF, 0xFF, 0xFF), Rgb(0x50, 0x50, 0x4C), Rgb(0xF6, 0xF5, 0xF2), Rgb(0x10, 0x10, 0x10),
    Rgb(0xFF, 0xFB, 0xDC), Rgb(0x00, 0x60, 0xC0), Rgb(0x4A, 0x7E, 0xB0), Rgb(0xB0, 0xC8, 0xE0),
    Rgb(0xC8, 0xC8, 0xC8), Rgb(0x3A, 0x80, 0xD8), Rgb(0xF0, 0xF0, 0xF0),
};

// The handle is compared as an address and not read, so a deleted one is simply not found. Public
// calls pass object and DC handles through here or LiveDc before using them.
GdiObjectRec* Live(GdiObject o) { return o && G().objects.count(o) ? o : nullptr; }
DcRec* LiveDc(Dc d) { return d && G().dcs.count(d) ? d : nullptr; }

GdiObjectRec* NewObject(GdiObjectRec::Kind k) {
    auto* o = new GdiObjectRec;
    o->kind = k;
    G().objects.insert(o);
    return o;
}

GdiObjectRec* NewStock(GdiObjectRec::Kind k) {
    auto o = std::make_unique<GdiObjectRec>();
    o->kind = k;
    o->stock = true;
    GdiObjectRec* p = o.get();
    G().stock.push_back(std::move(o));
    G().objects.insert(p);
    return p;
}

// CP932 lead bytes. The gap between the ranges holds the one-byte half-width katakana, 0xA1 to
// 0xDF.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Caches are held by unique_ptr so that the pointers kept in fonts stay valid when the vector
// grows. Nothing removes a cache, so each size and weight once used stays in memory.
FontCache* CacheFor(int em, bool bold) {
    for (auto& c : G().caches)
        if (c->em == em && c->bold == bold) return c.get();
    auto c = std::make_unique<FontCache>();
    c->em = em;
    c->bold = bold;
    if (!GetFaceMetrics(kGothicFace, em, &c->ascent, &c->descent)) {
        // Without face metrics the em is split about seven to one: 16 gives ascent 14 and descent
        // 2, 12 gives 11 and 1.
        c->ascent = em - em / 8;
        c->descent = em / 8;
    }
    FontCache* p = c.get();
    G().caches.push_back(std::move(c));
    return p;
}

// A character takes half the font height in width for each of its bytes, so at height 12 the cells
// are 6 and 12 wide.
int Half(const GdiObjectRec* f) { return std::max(1, f->height / 2); }
int CellHeight(const GdiObjectRec* f) { return std::max(f->height, f->cache->ascent + f->cache->descent); }

// Turns one character's raster into ink runs. When the face cannot draw it the glyph stays empty,
// and GlyphOf caches that too, so the attempt is not repeated.
Glyph Render(FontCache* c, std::string_view ch, int cellWidth, int cellHeight) {
    Glyph g;
    // One column more than the cell, because bold ink spreads one pixel to the right.
    std::vector<uint8_t> raster(static_cast<size_t>(cellWidth + 1) * cellHeight, 0);
    GlyphRaster r{raster.data(), cellWidth + 1, cellWidth, cellHeight};
    // The face draws with its baseline at its ascent; the cell keeps that baseline.
    if (!DrawFirstCharacter(kGothicFace, c->em, ch, r)) return g;
    for (int y = 0; y < cellHeight; ++y) {
        const uint8_t* row = raster.data() + static_cast<size_t>(y) * (cellWidth + 1);
        std::vector<uint8_t> ink(row, row + cellWidth + 1);
        // Bold ORs each pixel with its left neighbour in the untouched raster, which widens
        // strokes by one pixel: 0 1 0 0 becomes 0 1 1 0.
        if (c->bold)
            for (int x = cellWidth; x > 0; --x) ink[x] = ink[x] | row[x - 1];
        for (int x = 0; x <= cellWidth;) {
            if (!ink[x]) {
                ++x;
                continue;
            }
            // Collects a stretch of inked pixels: 0 1 1 0 1 gives [1, 3) and [4, 5).
            int e = x;
            while (e <= cellWidth && ink[e]) ++e;
            g.runs.push_back({y, x, e});
            x = e;
        }
    }
    return g;
}

// Renders on first use and returns a reference into the cache, which later insertions leave valid
// because unordered_map does not move its elements. The cell size comes from the font; that works
// because fonts sharing a cache have the same height, which CacheFor is given as em.
const Glyph& GlyphOf(const GdiObjectRec* f, std::string_view ch) {
    FontCache* c = f->cache;
    const int half = Half(f);
    if (ch.size() == 1) {
        const auto b = static_cast<unsigned char>(ch[0]);
        if (!c->single[b]) c->single[b] = std::make_unique<Glyph>(Render(c, ch, half, CellHeight(f)));
        return *c->single[b];
    }
    // Bytes 0x83 0x5C give key 0x835C. The casts stop a negative char from being sign-extended
    // over the other byte.
    const uint16_t key = static_cast<uint16_t>((static_cast<unsigned char>(ch[0]) << 8) | static_cast<unsigned char>(ch[1]));
    auto it = c->dbl.find(key);
    if (it == c->dbl.end()) it = c->dbl.emplace(key, Render(c, ch, 2 * half, CellHeight(f))).first;
    return it->second;
}

// Finds the pixels behind a DC. A child window draws into its top-level window's frame, so windows
// under one top share a buffer and are kept apart by origin and clip.
Surface SurfaceOf(DcRec* dc) {
    Surface s;
    if (dc->window) {
        WindowRec* top = TopOf(LiveRec(dc->window));
        // A frame that does not hold exactly width * height * 4 bytes gives an empty surface, so
        // callers cannot write past its end.
        if (!top || top->frame.size() != static_cast<size_t>(top->width) * top->height * 4) return s;
        s.bits = top->frame.data();
        s.width = top->width;
        s.height = top->height;
        s.pitch = top->width * 4;
        s.bpp = 32;
        return s;
    }
    if (dc->bitmap) {
        const BitmapInfo& b = dc->bitmap->bmp;
        s.bits = b.bits;
        s.width = b.width;
        s.height = b.height;
        s.pitch = b.pitch;
        s.bpp = b.bitCount;
        s.topDown = b.topDown;
    }
    return s;
}

Rect ClipOf(DcRec* dc, const Surface& s) { return Intersect(dc->clip, Rect{0, 0, s.width, s.height}); }

// Does no clipping: y and both ends must already be inside the surface, which callers ensure with
// ClipOf. An empty or reversed run is ignored, so they can pass the max and min of two ranges
// without a check.
void FillSpan(const Surface& s, int y, int x0, int x1, ColorRef c) {
    if (x1 <= x0) return;
    uint8_t* row = s.Row(y);
    const uint8_t b = static_cast<uint8_t>(BValue(c)), g = static_cast<uint8_t>(GValue(c)),
                  r = static_cast<uint8_t>(RValue(c));
    if (s.bpp == 32) {
        // On a little-endian machine this lies in memory as B, G, R, A, matching the three-byte
        // loop below; alpha is set to full.
        const uint32_t px = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        std::fill(reinterpret_cast<uint32_t*>(row) + x0, reinterpret_cast<uint32_t*>(row) + x1, px);
    } else {
        for (int x = x0; x < x1; ++x) {
            row[x * 3] = b;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = r;
        }
    }
}

void FillClipped(DcRec* dc, const Surface& s, Rect r, ColorRef c) {
    // Moved by the origin first and clipped second, because the clip is in surface pixels and r is
    // not.
    r = Intersect(Offset(r, dc->origin.x, dc->origin.y), ClipOf(dc, s));
    for (int y = r.top; y < r.bottom; ++y) FillSpan(s, y, r.left, r.right, c);
}

void Plot(DcRec* dc, const Surface& s, int x, int y, ColorRef c) {
    x += dc->origin.x;
    y += dc->origin.y;
    if (Contains(ClipOf(dc, s), {x, y})) FillSpan(s, y, x, x + 1, c);
}

ColorRef Read(const Surface& s, int x, int y) {
    const uint8_t* p = s.Row(y) + x * (s.bpp / 8);
    return Rgb(p[2], p[1], p[0]);
}

// False also means *c was not set: callers then leave the area alone or fail.
bool BrushColor(GdiObjectRec* b, ColorRef* c) {
    if (!b || b->kind != GdiObjectRec::Brush || b->null) return false;
    *c = b->color;
    return true;
}

void EnsureStock() {
    Gdi& g = G();
    // White is the first entry set below, so it doubles as the sign that the tables are filled.
    if (g.stockBy[WHITE_BRUSH]) return;
    auto brush = [&](int i, ColorRef c, bool null = false) {
        GdiObjectRec* o = NewStock(GdiObjectRec::Brush);
        o->color = c;
        o->null = null;
        g.stockBy[i] = o;
    };
    brush(WHITE_BRUSH, Rgb(255, 255, 255));
    brush(LTGRAY_BRUSH, Rgb(192, 192, 192));
    brush(GRAY_BRUSH, Rgb(128, 128, 128));
    brush(DKGRAY_BRUSH, Rgb(64, 64, 64));
    brush(BLACK_BRUSH, Rgb(0, 0, 0));
    brush(NULL_BRUSH, 0, true);
    auto pen = [&](int i, ColorRef c, bool null = false) {
        GdiObjectRec* o = NewStock(GdiObjectRec::Pen);
        o->color = c;
        o->null = null;
        o->penStyle = null ? PS_NULL : PS_SOLID;
        g.stockBy[i] = o;
    };
    pen(WHITE_PEN, Rgb(255, 255, 255));
    pen(BLACK_PEN, 0);
    pen(NULL_PEN, 0, true);
    for (int i : {ANSI_FIXED_FONT, SYSTEM_FONT, SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
        GdiObjectRec* o = NewStock(GdiObjectRec::Font);
        o->height = 12;
        o->cache = CacheFor(12, false);
        g.stockBy[i] = o;
    }
    for (int i = 0; i < kSysColorCount; ++i) {
        GdiObjectRec* o = NewStock(GdiObjectRec::Brush);
        o->color = kSysColors[i];
        g.sysBrush[i] = o;
    }
    // The one-pixel white bitmap that a new memory DC starts with, so that its bitmap pointer is
    // valid before a caller selects one.
    GdiObjectRec* b = NewStock(GdiObjectRec::Bitmap);
    b->pixels.assign(4, 255);
    b->bmp = {1, 1, 32, 4, true, b->pixels.data()};
    g.defaultBitmap = b;
}

DcRec* NewDc() {
    EnsureStock();
    auto* d = new DcRec;
    d->brush = G().stockBy[WHITE_BRUSH];
    d->pen = G().stockBy[BLACK_PEN];
    d->font = G().stockBy[SYSTEM_FIXED_FONT];
    G().dcs.insert(d);
    return d;
}

// Gives back the DC's hold on its objects so that they can be deleted; it has to run before the
// DcRec is freed.
void Unselect(DcRec* d) {
    for (GdiObjectRec* o : {d->brush, d->pen, d->font, d->bitmap})
        if (o && Live(o)) --o->selected;
}

// Scanline fill of a polygon at pixel centres.
std::vector<Span> PolygonSpans(const Point* pts, int n, int mode) {
    std::vector<Span> out;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, pts[i].y);
        ymax = std::max(ymax, pts[i].y);
    }
    struct X {
        double x;
        int dir;
    };
    std::vector<X> xs;
    // Rows are sampled at their centres, y + 0.5. Vertices have whole coordinates, so a sample
    // line never meets one, and a vertex shared by two edges cannot be counted twice.
    for (int y = ymin; y < ymax; ++y) {
        const double cy = y + 0.5;
        xs.clear();
        for (int i = 0; i < n; ++i) {
            const Point a = pts[i], b = pts[(i + 1) % n];
            // A horizontal edge cannot cross a sample line, and would divide by zero below.
            if (a.y == b.y) continue;
            const bool down = a.y < b.y;
            const Point lo = down ? a : b, hi = down ? b : a;
            if (cy < lo.y || cy >= hi.y) continue;
            xs.push_back({lo.x + (cy - lo.y) * (hi.x - lo.x) / double(hi.y - lo.y), down ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const X& p, const X& q) { return p.x < q.x; });
        int wind = 0;
        // Walks the crossings from left to right. WINDING adds 1 for a downward edge, takes 1 off
        // for an upward one and fills while the sum is not zero; otherwise the gaps are filled
        // alternately, starting with the first.
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            wind += xs[i].dir;
            const bool inside = mode == WINDING ? wind != 0 : (i % 2) == 0;
            if (!inside) continue;
            // A pixel belongs to the run when its centre is at or after the left edge and before
            // the right one: crossings at 2.0 and 5.0 give [2, 5), while a left edge at 2.6 starts
            // at 3.
            const int x0 = static_cast<int>(std::ceil(xs[i].x - 0.5));
            const int x1 = static_cast<int>(std::ceil(xs[i + 1].x - 0.5));
            if (x1 > x0) {
                // A run that touches the one before is merged into it, so a row's spans stay apart
                // and in order.
                if (!out.empty() && out.back().y == y && out.back().x1 >= x0) out.back().x1 = std::max(out.back().x1, x1);
                else out.push_back({y, x0, x1});
            }
        }
    }
    return out;
}

bool InSpans(const std::vector<Span>& spans, int x, int y) {
    // Binary search for the row's first span, so the list must stay sorted by y. PolygonSpans and
    // CreateRectRgn emit it that way, and OffsetRgn moves all spans by the same amount.
    auto it = std::lower_bound(spans.begin(), spans.end(), y, [](const Span& s, int v) { return s.y < v; });
    for (; it != spans.end() && it->y == y; ++it)
        if (x >= it->x0 && x < it->x1) return true;
    return false;
}

// Half cells: one a byte, so a two-byte character takes two (a lone lead byte one).
int TextCells(std::string_view t) { return static_cast<int>(std::min<size_t>(t.size(), 1u << 24)); }

}  // namespace

// --- colours and objects ---

ColorRef GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0; }

GdiObject GetSysColorBrush(int index) {
    EnsureStock();
    return index >= 0 && index < kSysColorCount ? G().sysBrush[index] : nullptr;
}

GdiObject GetStockObject(int which) {
    EnsureStock();
    return which >= 0 && which < 32 ? G().stockBy[which] : nullptr;
}

GdiObject CreateSolidBrush(ColorRef c) {
    GdiObjectRec* o = NewObject(GdiObjectRec::Brush);
    o->color = c & 0xFFFFFF;
    return o;
}

GdiObject CreatePen(int style, int width, ColorRef c) {
    if (style != PS_SOLID && style != PS_DOT && style != PS_NULL) return nullptr;
    if (width < 0 || width > 64) return nullptr;
    GdiObjectRec* o = NewObject(GdiObjectRec::Pen);
    o->penStyle = style;
    // Width 0 is taken as one pixel.
    o->penWidth = std::max(1, width);
    o->color = c & 0xFFFFFF;
    o->null = style == PS_NULL;
    return o;
}

GdiObject CreateFont(int height, bool bold, bool underline) {
    if (height < 6 || height > 256) return nullptr;
    GdiObjectRec* o = NewObject(GdiObjectRec::Font);
    o->height = height;
    o->bold = bold;
    o->underline = underline;
    o->cache = CacheFor(height, bold);
    return o;
}

GdiObject CreateDIBSection(int width, int height, int bitCount, uint8_t** bits) {
    // A negative height asks for a top-down bitmap, a positive one for bottom-up, as in the
    // Windows call.
    const int h = height < 0 ? -height : height;
    if ((bitCount != 24 && bitCount != 32) || width <= 0 || h <= 0 || width > kMaxClientSide || h > kMaxClientSide)
        return nullptr;
    GdiObjectRec* o = NewObject(GdiObjectRec::Bitmap);
    // Rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes and get a pitch of 16.
    const int pitch = ((width * bitCount / 8) + 3) & ~3;
    o->pixels.assign(static_cast<size_t>(pitch) * h, 0);
    o->bmp = {width, h, bitCount, pitch, height < 0, o->pixels.data()};
    // The pointer belongs to the bitmap and dies with it in DeleteObject.
    if (bits) *bits = o->pixels.data();
    return o;
}

GdiObject CreateBitmapFromPixels(int width, int height, int bitCount, const uint8_t* pixels, int pitch) {
    if (!pixels || pitch < width * (bitCount / 8)) return nullptr;
    // Negated for a top-down bitmap, so that row y of the copy is row y of the source. Rows are
    // then copied one by one because the two pitches may differ.
    GdiObject o = CreateDIBSection(width, -height, bitCount, nullptr);
    if (!o) return nullptr;
    for (int y = 0; y < height; ++y)
        std::memcpy(o->pixels.data() + static_cast<size_t>(y) * o->bmp.pitch, pixels + static_cast<ptrdiff_t>(y) * pitch,
                    static_cast<size_t>(width) * (bitCount / 8));
    return o;
}

GdiObject CreatePolygonRgn(const Point* points, int count, int fillMode) {
    if (!points || count < 3 || count > 65536 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
    // Bounds the work, as PolygonSpans walks each row between the highest and lowest point.
    for (int i = 0; i < count; ++i)
        if (std::abs(points[i].x) > 4 * kMaxClientSide || std::abs(points[i].y) > 4 * kMaxClientSide) return nullptr;
    GdiObjectRec* o = NewObject(GdiObjectRec::Region);
    o->spans = PolygonSpans(points, count, fillMode);
    return o;
}

GdiObject CreateRectRgn(int left, int top, int right, int bottom) {
    if (std::abs(left) > 4 * kMaxClientSide || std::abs(right) > 4 * kMaxClientSide ||
        std::abs(top) > 4 * kMaxClientSide || std::abs(bottom) > 4 * kMaxClientSide)
        return nullptr;
    GdiObjectRec* o = NewObject(GdiObjectRec::Region);
    // Edges may come in either order. With equal edges the region has no spans, yet is still a
    // valid object.
    for (int y = std::min(top, bottom); y < std::max(top, bottom); ++y)
        if (left != right) o->spans.push_back({y, std::min(left, right), std::max(left, right)});
    return o;
}

bool OffsetRgn(GdiObject rgn, int dx, int dy) {
    GdiObjectRec* o = Live(rgn);
    if (!o || o->kind != GdiObjectRec::Region) return false;
    for (Span& s : o->spans) {
        s.y += dy;
        s.x0 += dx;
        s.x1 += dx;
    }
    return true;
}

bool PtInRegion(GdiObject rgn, int x, int y) {
    GdiObjectRec* o = Live(rgn);
    return o && o->kind == GdiObjectRec::Region && InSpans(o->spans, x, y);
}

bool GetRgnBox(GdiObject rgn, Rect* box) {
    GdiObjectRec* o = Live(rgn);
    if (!o || o->kind != GdiObjectRec::Region || !box) return false;
    Rect r;
    bool any = false;
    // Each span counts as a rectangle one row high. An empty region yields a default Rect and
    // still returns true.
    for (const Span& s : o->spans) {
        const Rect x{s.x0, s.y, s.x1, s.y + 1};
        r = any ? Union(r, x) : x;
        any = true;
    }
    *box = r;
    return true;
}

bool DeleteObject(GdiObject o) {
    GdiObjectRec* r = Live(o);
    // Refused while selected, since a DC would be left with a dangling pointer.
    if (!r || r->stock || r->selected > 0) return false;
    G().objects.erase(r);
    delete r;
    return true;
}

bool IsGdiObject(GdiObject o) { return Live(o) != nullptr; }

bool GetBitmapInfo(GdiObject bitmap, BitmapInfo* out) {
    GdiObjectRec* o = Live(bitmap);
    if (!o || o->kind != GdiObjectRec::Bitmap || !out) return false;
    *out = o->bmp;
    return true;
}

// Stock objects are registered too, so they are taken off the total; what remains is what callers
// made and have not deleted.
size_t LiveGdiObjects() { return G().objects.size() - G().stock.size(); }
size_t LiveDcs() { return G().dcs.size(); }

// --- DCs ---

Dc MakeWindowDc(WindowRec* w, const Rect* clipClient) {
    DcRec* d = NewDc();
    d->window = w;
    d->origin = ClientOriginInTop(w);
    d->clip = ClipClientInTop(w);
    // clipClient is in client coordinates and can narrow the clip, not widen it.
    if (clipClient) d->clip = Intersect(d->clip, Offset(*clipClient, d->origin.x, d->origin.y));
    return d;
}

Dc GetDC(WindowHandle w) {
    WindowRec* r = LiveRec(w);
    if (!r || !r->kit) return nullptr;
    return MakeWindowDc(r, nullptr);
}

bool ReleaseDC(WindowHandle w, Dc dc) {
    DcRec* d = LiveDc(dc);
    // w is compared with the DC's window and not dereferenced, so the DC of a destroyed window can
    // still be released. MarkDirty is the step that needs the window alive.
    if (!d || !d->window || d->window != w) return false;
    if (LiveRec(d->window)) MarkDirty(d->window);
    Unselect(d);
    G().dcs.erase(d);
    delete d;
    return true;
}

// Ignores its argument: memory DCs start alike, with the shared one-pixel bitmap and the largest
// clip.
Dc CreateCompatibleDC(Dc) {
    DcRec* d = NewDc();
    d->bitmap = G().defaultBitmap;
    ++d->bitmap->selected;
    d->clip = {0, 0, kMaxClientSide, kMaxClientSide};
    return d;
}

bool DeleteDC(Dc dc) {
    DcRec* d = LiveDc(dc);
    // Window DCs must go through ReleaseDC, which also marks the window dirty.
    if (!d || d->window) return false;
    Unselect(d);
    G().dcs.erase(d);
    delete d;
    return true;
}

GdiObject SelectObject(Dc dc, GdiObject o) {
    DcRec* d = LiveDc(dc);
    GdiObjectRec* r = Live(o);
    if (!d || !r) return nullptr;
    GdiObjectRec** slot = nullptr;
    switch (r->kind) {
    case GdiObjectRec::Brush: slot = &d->brush; break;
    case GdiObjectRec::Pen: slot = &d->pen; break;
    case GdiObjectRec::Font: slot = &d->font; break;
    case GdiObjectRec::Bitmap:
        // A window DC draws to the window's frame, so a bitmap has no place in it.
        if (d->window) return nullptr;
        slot = &d->bitmap;
        break;
    case GdiObjectRec::Region: return nullptr;
    }
    // The previous object is returned so that the caller can select it again later. The counts
    // follow the swap, and an object a caller made becomes deletable once no DC holds it.
    GdiObjectRec* old = *slot;
    if (old && Live(old)) --old->selected;
    *slot = r;
    ++r->selected;
    return old;
}

Dc BeginPaint(WindowHandle w, PaintStruct* ps) {
    WindowRec* r = LiveRec(w);
    if (!r || !r->kit || !ps) return nullptr;
    Rect inv;
    bool erase = false;
    // With nothing invalid the whole client area is painted.
    if (!TakeInvalid(r, &inv, &erase)) inv = {0, 0, r->width, r->height};
    PaintNonClient(r);
    Dc dc = MakeWindowDc(r, &inv);
    ps->dc = dc;
    ps->paint = inv;
    ps->erase = false;
    // Runs the window's own handler with this DC. A zero result means the background was not
    // erased, and ps->erase passes that on to the painter.
    if (erase) ps->erase = SendMessage(r, WM_ERASEBKGND, reinterpret_cast<WParam>(dc), 0) == 0;
    // Looked up again because the handler may have released the DC in the meantime.
    return LiveDc(dc);
}

bool EndPaint(WindowHandle w, const PaintStruct* ps) {
    if (!ps) return false;
    return ReleaseDC(w, ps->dc);
}

ColorRef SetTextColor(Dc dc, ColorRef c) {
    DcRec* d = LiveDc(dc);
    if (!d) return CLR_INVALID;
    const ColorRef old = d->text;
    d->text = c & 0xFFFFFF;
    return old;
}
ColorRef SetBkColor(Dc dc, ColorRef c) {
    DcRec* d = LiveDc(dc);
    if (!d) return CLR_INVALID;
    const ColorRef old = d->bk;
    d->bk = c & 0xFFFFFF;
    return old;
}
int SetBkMode(Dc dc, int mode) {
    DcRec* d = LiveDc(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = d->bkMode;
    d->bkMode = mode;
    return old;
}
ColorRef GetTextColor(Dc dc) {
    DcRec* d = LiveDc(dc);
    return d ? d->text : CLR_INVALID;
}
ColorRef GetBkColor(Dc dc) {
    DcRec* d = LiveDc(dc);
    return d ? d->bk : CLR_INVALID;
}

bool IntersectClipRect(Dc dc, int left, int top, int right, int bottom) {
    DcRec* d = LiveDc(dc);
    if (!d) return false;
    // The clip can shrink here and not grow. A false result below tells the caller that the clip
    // is now empty.
    d->clip = Intersect(d->clip, Offset(Rect{left, top, right, bottom}, d->origin.x, d->origin.y));
    return !Empty(d->clip);
}

bool GetClipBox(Dc dc, Rect* r) {
    DcRec* d = LiveDc(dc);
    if (!d || !r) return false;
    const Surface s = SurfaceOf(d);
    *r = Offset(ClipOf(d, s), -d->origin.x, -d->origin.y);
    return true;
}

Size GetDcSize(Dc dc) {
    DcRec* d = LiveDc(dc);
    if (!d) return {};
    if (d->window) {
        WindowRec* r = LiveRec(d->window);
        return r ? Size{r->width, r->height} : Size{};
    }
    // A memory DC has a bitmap from the start, so this needs no null check.
    return {d->bitmap->bmp.width, d->bitmap->bmp.height};
}

// --- drawing ---

void SetDrawRecorder(std::function<void(const DrawRecord&)> recorder) { G().recorder = std::move(recorder); }

bool FillRect(Dc dc, const Rect& r, GdiObject brush) {
    DcRec* d = LiveDc(dc);
    ColorRef c;
    if (!d || !BrushColor(Live(brush), &c)) return false;
    // The recorder sees the rectangle as asked for, before clipping, and even when there is no
    // surface to draw on.
    if (G().recorder) {
        DrawRecord rec;
        rec.kind = DrawRecord::Fill;
        rec.window = d->window;
        rec.rect = r;
        rec.color = c;
        G().recorder(rec);
    }
    const Surface s = SurfaceOf(d);
    if (!s.bits) return false;
    FillClipped(d, s, r, c);
    return true;
}

bool FrameRect(Dc dc, const Rect& r, GdiObject brush) {
    DcRec* d = LiveDc(dc);
    ColorRef c;
    if (!d || !BrushColor(Live(brush), &c) || Empty(r)) return false;
    const Surface s = SurfaceOf(d);
    if (!s.bits) return false;
    // Four one-pixel strips inside r: for {0, 0, 10, 10} the right one covers x = 9.
    FillClipped(d, s, {r.left, r.top, r.right, r.top + 1}, c);
    FillClipped(d, s, {r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillClipped(d, s, {r.left, r.top, r.left + 1, r.bottom}, c);
    FillClipped(d, s, {r.right - 1, r.top, r.right, r.bottom}, c);
    return true;
}

bool Rectangle(Dc dc, int left, int top, int right, int bottom) {
    DcRec* d = LiveDc(dc);
    if (!d) return false;
    const Surface s = SurfaceOf(d);
    if (!s.bits) return false;
    ColorRef c;
    // The interior stops one pixel short on each side, so with a null pen the border pixels are
    // left as they were.
    if (BrushColor(d->brush, &c)) FillClipped(d, s, {left + 1, top + 1, right - 1, bottom - 1}, c);
    if (d->pen && !d->pen->null) {
        const ColorRef p = d->pen->color;
        FillClipped(d, s, {left, top, right, top + 1}, p);
        FillClipped(d, s, {left, bottom - 1, right, bottom}, p);
        FillClipped(d, s, {left, top, left + 1, bottom}, p);
        FillClipped(d, s, {right - 1, top, right, bottom}, p);
    }
    return true;
}

bool MoveToEx(Dc dc, int x, int y, Point* old) {
    DcRec* d = LiveDc(dc);
    if (!d) return false;
    if (old) *old = d->pos;
    d->pos = {x, y};
    return true;
}

bool LineTo(Dc dc, int x, int y) {
    DcRec* d = LiveDc(dc);
    if (!d) return false;
    const Surface s = SurfaceOf(d);
    const Point from = d->pos;
    // The position moves even if nothing is drawn, so a chain of LineTo calls stays joined.
    d->pos = {x, y};
    if (!s.bits || !d->pen || d->pen->null) return true;
    // Far ends are clamped so a wild coordinate costs no more than the surface.
    const int lim = 4 * kMaxClientSide;
    int x0 = std::clamp(from.x, -lim, lim), y0 = std::clamp(from.y, -lim, lim);
    const int x1 = std::clamp(x, -lim, lim), y1 = std::clamp(y, -lim, lim);
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham's method with dy kept negative; err decides which axis steps next. From (0,0) to
    // (4,2) it draws (0,0), (1,1), (2,1), (3,2). The end point is left out, so the next line of a
    // chain draws the joint.
    int err = dx + dy, n = 0;
    const int pw = d->pen->penWidth;
    while (x0 != x1 || y0 != y1) {
        if (d->pen->penStyle != PS_DOT || (n & 1) == 0) {
            // Wider pens stamp a square around each point: width 3 at x covers x - 1 to x + 1.
            if (pw == 1) Plot(d, s, x0, y0, d->pen->color);
            else FillClipped(d, s, {x0 - pw / 2, y0 - pw / 2, x0 - pw / 2 + pw, y0 - pw / 2 + pw}, d->pen->color);
        }
        ++n;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return true;
}

bool FillRgn(Dc dc, GdiObject rgn, GdiObject brush) {
    DcRec* d = LiveDc(dc);
    GdiObjectRec* g = Live(rgn);
    ColorRef c;
    if (!d || !g || g->kind != GdiObjectRec::Region || !BrushColor(Live(brush), &c)) return false;
    const Surface s = SurfaceOf(d);
    if (!s.bits) return false;
    const Rect clip = ClipOf(d, s);
    for (const Span& sp : g->spans) {
        const int y = sp.y + d->origin.y;
        // Rows outside the clip must be skipped here, as FillSpan does not check y; the horizontal
        // ends are cut by max and min.
        if (y < clip.top || y >= clip.bottom) continue;
        FillSpan(s, y, std::max(sp.x0 + d->origin.x, clip.left), std::min(sp.x1 + d->origin.x, clip.right), c);
    }
    return true;
}

bool FrameRgn(Dc dc, GdiObject rgn, GdiObject brush) {
    DcRec* d = LiveDc(dc);
    GdiObjectRec* g = Live(rgn);
    ColorRef c;
    if (!d || !g || g->kind != GdiObjectRec::Region || !BrushColor(Live(brush), &c)) return false;
    const Surface s = SurfaceOf(d);
    if (!s.bits) return false;
    // A pixel is on the frame if one of its four neighbours is outside the region, so the outline
    // lies within the region and is one pixel thick.
    for (const Span& sp : g->spans)
        for (int x = sp.x0; x < sp.x1; ++x)
            if (!InSpans(g->spans, x - 1, sp.y) || !InSpans(g->spans, x + 1, sp.y) || !InSpans(g->spans, x, sp.y - 1) ||
                !InSpans(g->spans, x, sp.y + 1))
                Plot(d, s, x, sp.y, c);
    return true;
}

bool SetPixel(Dc dc, int x, int y, ColorRef c) {
    DcRec* d = LiveDc(dc);
    if (!d) return false;
    const Surface s = SurfaceOf(d);
    if (!s.bits) return false;
    // Plot drops a clipped pixel silently; the call still counts as done.
    Plot(d, s, x, y, c);
    return true;
}

ColorRef GetPixel(Dc dc, int x, int y) {
    DcRec* d = LiveDc(dc);
    if (!d) return CLR_INVALID;
    const Surface s = SurfaceOf(d);
    x += d->origin.x;
    y += d->origin.y;
    // Checks the surface and not the clip, so a pixel outside the clip can be read.
    if (!s.bits || x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
    return Read(s, x, y);
}

namespace {

bool Blit(DcRec* d, int x, int y, int w, int h, DcRec* src, GdiObjectRec* bmp, int sx, int sy, int sw, int sh,
          uint32_t rop, ColorRef transparent) {
    const Surface ds = SurfaceOf(d);
    // An empty source or target is a success with nothing to do, as long as there is a surface.
    // This also keeps w and h from being zero in the divisions below.
    if (!ds.bits || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return ds.bits != nullptr;
    if (w > kMaxClientSide || h > kMaxClientSide) return false;
    // PATCOPY takes no source, so it is handled before one is looked up; a null brush leaves the
    // target as it is.
    if (rop == PATCOPY) {
        ColorRef c;
        if (BrushColor(d->brush, &c)) FillClipped(d, ds, {x, y, x + w, y + h}, c);
        return true;
    }
    Surface ss;
    Point so{0, 0};
    if (src) {
        ss = SurfaceOf(src);
        so = src->origin;
    } else if (bmp) {
        ss.bits = bmp->bmp.bits;
        ss.width = bmp->bmp.width;
        ss.height = bmp->bmp.height;
        ss.pitch = bmp->bmp.pitch;
        ss.bpp = bmp->bmp.bitCount;
        ss.topDown = bmp->bmp.topDown;
    }
    if (!ss.bits) return false;
    const Rect clip = ClipOf(d, ds);
    const Rect dst = Intersect(Offset(Rect{x, y, x + w, y + h}, d->origin.x, d->origin.y), clip);
    const int sbpp = ss.bpp / 8, dbpp = ds.bpp / 8;
    // The fast path needs equal sizes, 32 bits on both sides, no transparent colour and two
    // separate buffers; other copies go pixel by pixel below.
    if (w == sw && h == sh && rop == SRCCOPY && transparent == CLR_INVALID && sbpp == 4 && dbpp == 4 &&
        ss.bits != ds.bits) {
        // A plain copy (every pane's WM_PAINT): whole runs of a row at once, no scaling.
        const int shiftX = sx + so.x - d->origin.x - x, shiftY = sy + so.y - d->origin.y - y;
        // A source column is the target column plus shiftX, and this keeps it inside the source.
        // With shiftX -10 and a source 50 wide, target columns 10 to 59 can be copied.
        const int left = std::max(dst.left, -shiftX), right = std::min(dst.right, ss.width - shiftX);
        for (int ty = dst.top; ty < dst.bottom && left < right; ++ty) {
            const int fy = ty + shiftY;
            if (fy < 0 || fy >= ss.height) continue;
            uint8_t* dp = ds.Row(ty) + size_t(left) * 4;
            std::memmove(dp, ss.Row(fy) + size_t(left + shiftX) * 4, size_t(right - left) * 4);
            // The source's fourth byte may hold anything, so it is overwritten with full alpha.
            for (int k = 0; k < right - left; ++k) dp[k * 4 + 3] = 255;
        }
        return true;
    }
    for (int ty = dst.top; ty < dst.bottom; ++ty) {
        const int ry = ty - d->origin.y - y;
        // Nearest-neighbour scaling, multiplied in 64 bits so that the product does not overflow.
        // Stretching 2 rows to 4 reads source rows 0, 0, 1, 1. Rows outside the source leave the
        // target unchanged.
        const int fy = sy + so.y + static_cast<int>(static_cast<int64_t>(ry) * sh / h);
        if (fy < 0 || fy >= ss.height) continue;
        const uint8_t* srow = ss.Row(fy);
        uint8_t* drow = ds.Row(ty);
        for (int tx = dst.left; tx < dst.right; ++tx) {
            const int rx = tx - d->origin.x - x;
            const int fx = sx + so.x + static_cast<int>(static_cast<int64_t>(rx) * sw / w);
            if (fx < 0 || fx >= ss.width) continue;
            const uint8_t* sp = srow + fx * sbpp;
            uint8_t* dp = drow + tx * dbpp;
            if (transparent != CLR_INVALID && Rgb(sp[2], sp[1], sp[0]) == transparent) continue;
            for (int k = 0; k < 3; ++k) {
                if (rop == SRCAND) dp[k] &= sp[k];
                else if (rop == SRCPAINT) dp[k] |= sp[k];
                else dp[k] = sp[k];
            }
            if (dbpp == 4) dp[3] = 255;
        }
    }
    return true;
}

}  // namespace

bool BitBlt(Dc dst, int x, int y, int width, int height, Dc src, int sx, int sy, uint32_t rop) {
    DcRec* d = LiveDc(dst);
    DcRec* s = LiveDc(src);
    // src may be null for PATCOPY alone, which uses the brush.
    if (!d || (!s && rop != PATCOPY)) return false;
    if (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT && rop != PATCOPY) return false;
    if (d->window) MarkDirty(d->window);
    return Blit(d, x, y, width, height, s, nullptr, sx, sy, width, height, rop, CLR_INVALID);
}

bool StretchBlt(Dc dst, int x, int y, int width, int height, Dc src, int sx, int sy, int sw, int sh, uint32_t rop) {
    DcRec* d = LiveDc(dst);
    DcRec* s = LiveDc(src);
    if (!d || !s || (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT)) return false;
    if (sw > kMaxClientSide || sh > kMaxClientSide) return false;
    return Blit(d, x, y, width, height, s, nullptr, sx, sy, sw, sh, rop, CLR_INVALID);
}

bool DrawBitmapPart(Dc dst, int x, int y, GdiObject bitmap, int sx, int sy, int width, int height,
                    ColorRef transparent) {
    DcRec* d = LiveDc(dst);
    GdiObjectRec* b = Live(bitmap);
    if (!d || !b || b->kind != GdiObjectRec::Bitmap) return false;
    // Reads the bitmap straight from its record, so it need not be selected into a memory DC
    // first.
    return Blit(d, x, y, width, height, nullptr, b, sx, sy, width, height, SRCCOPY, transparent);
}

// --- text ---

bool IsDoubleByteAt(std::string_view t, size_t i) {
    // i must be the start of a character: a trail byte can lie in the lead range and would be
    // misread as one.
    return i + 1 < t.size() && IsLead(static_cast<unsigned char>(t[i]));
}

bool GetTextMetrics(Dc dc, TextMetrics* tm) {
    DcRec* d = LiveDc(dc);
    if (!d || !tm || !d->font) return false;
    tm->ascent = d->font->cache->ascent;
    tm->height = CellHeight(d->font);
    // Derived from the cell and not taken from the face, so that ascent and descent add up to the
    // line height.
    tm->descent = tm->height - tm->ascent;
    tm->aveCharWidth = Half(d->font);
    tm->maxCharWidth = 2 * Half(d->font);
    return true;
}

int TextWidth(GdiObject font, std::string_view t) {
    GdiObjectRec* f = Live(font);
    if (!f || f->kind != GdiObjectRec::Font) return 0;
    // One half cell for each byte needs no parsing. At height 12, "ab" plus one two-byte character
    // is 4 cells, 24 pixels.
    return TextCells(t) * Half(f);
}

bool GetTextExtentPoint32(Dc dc, std::string_view t, Size* size) {
    DcRec* d = LiveDc(dc);
    if (!d || !size || !d->font) return false;
    size->cx = TextCells(t) * Half(d->font);
    size->cy = CellHeight(d->font);
    return true;
}

bool TextOut(Dc dc, int x, int y, std::string_view t) {
    DcRec* d = LiveDc(dc);
    if (!d || !d->font) return false;
    const Surface s = SurfaceOf(d);
    if (!s.bits) return false;
    if (d->window) MarkDirty(d->window);
    const GdiObjectRec* f = d->font;
    const int half = Half(f), h = CellHeight(f);
    if (G().recorder) {
        DrawRecord rec;
        rec.kind = DrawRecord::Text;
        rec.window = d->window;
        rec.rect = {x, y, x + TextCells(t) * half, y + h};
        rec.text.assign(t.data(), t.size());
        rec.color = d->text;
        rec.back = d->bk;
        rec.bkMode = d->bkMode;
        G().recorder(rec);
    }
    const Rect clip = ClipOf(d, s);
    const int oy = y + d->origin.y;
    // Text wholly above or below the clip is not an error.
    if (oy >= clip.bottom || oy + h <= clip.top) return true;
    int cx = x + d->origin.x;
    const uint8_t tb = static_cast<uint8_t>(BValue(d->text)), tg = static_cast<uint8_t>(GValue(d->text)),
                  tr = static_cast<uint8_t>(RValue(d->text));
    const uint32_t ink = 0xFF000000u | (uint32_t(tr) << 16) | (uint32_t(tg) << 8) | tb;
    for (size_t i = 0; i < t.size();) {
        const bool two = IsDoubleByteAt(t, i);
        const int cw = two ? 2 * half : half;
        // Cells run left to right, so the first one past the clip ends the work; those before its
        // left edge are skipped but still advance cx.
        if (cx >= clip.right) break;
        if (cx + cw > clip.left) {
            if (d->bkMode == OPAQUE)
                for (int yy = std::max(oy, clip.top); yy < std::min(oy + h, clip.bottom); ++yy)
                    FillSpan(s, yy, std::max(cx, clip.left), std::min(cx + cw, clip.right), d->bk);
            const unsigned char b = static_cast<unsigned char>(t[i]);
            // A lone lead byte at the end shows as an empty half cell.
            if (b >= 0x20 && !(IsLead(b) && !two)) {
                const Glyph& g = GlyphOf(f, t.substr(i, two ? 2 : 1));
                for (const Span& r : g.runs) {
                    const int yy = oy + r.y;
                    if (yy < clip.top || yy >= clip.bottom) continue;
                    const int x0 = std::max(cx + r.x0, clip.left), x1 = std::min(cx + r.x1, clip.right);
                    if (x1 <= x0) continue;
                    // ink was packed once before the loop, which saves FillSpan's packing for each
                    // run.
                    if (s.bpp == 32) {
                        uint32_t* row = reinterpret_cast<uint32_t*>(s.Row(yy));
                        std::fill(row + x0, row + x1, ink);
                    } else {
                        FillSpan(s, yy, x0, x1, d->text);
                    }
                }
            }
            if (f->underline) {
                // One row below the ascent line, or the cell's last row if that comes first, so
                // that the underline stays inside the cell.
                const int uy = oy + std::min(f->cache->ascent + 1, h - 1);
                if (uy >= clip.top && uy < clip.bottom)
                    FillSpan(s, uy, std::max(cx, clip.left), std::min(cx + cw, clip.right), d->text);
            }
        }
        cx += cw;
        i += two ? 2 : 1;
    }
    return true;
}

bool DrawText(Dc dc, std::string_view t, const Rect& r, uint32_t format) {
    DcRec* d = LiveDc(dc);
    if (!d || !d->font) return false;
    Size sz;
    GetTextExtentPoint32(dc, t, &sz);
    int x = r.left, y = r.top;
    // DT_CENTER wins over DT_RIGHT. With left 10, width 100 and text 24 wide, x is 48. Text wider
    // than r starts left of it and is cut by the clip set below.
    if (format & DT_CENTER) x = r.left + (r.Width() - sz.cx) / 2;
    else if (format & DT_RIGHT) x = r.right - sz.cx;
    if (format & DT_VCENTER) y = r.top + (r.Height() - sz.cy) / 2;
    // No call widens a clip again, so it is saved here and put back by hand after the text is
    // drawn.
    const Rect saved = d->clip;
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    const bool ok = TextOut(dc, x, y, t);
    d->clip = saved;
    return ok;
}

void DrawEdge3d(Dc dc, const Rect& r, bool sunken) {
    DcRec* d = LiveDc(dc);
    if (!d || Empty(r)) return;
    const Surface s = SurfaceOf(d);
    if (!s.bits) return;
    const ColorRef light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    const ColorRef tl = sunken ? dark : light, br = sunken ? light : dark;
    // Light on the top and left makes a raised edge, the reverse a sunken one. The bottom and
    // right strips come last, so the top-right and bottom-left corners take their colour.
    FillClipped(d, s, {r.left, r.top, r.right, r.top + 1}, tl);
    FillClipped(d, s, {r.left, r.top, r.left + 1, r.bottom}, tl);
    FillClipped(d, s, {r.left, r.bottom - 1, r.right, r.bottom}, br);
    FillClipped(d, s, {r.right - 1, r.top, r.right, r.bottom}, br);
}

}  // namespace platform::win
