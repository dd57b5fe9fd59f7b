// Glyphs per second: the font renderer on a cache miss (raster, growth,
// composition into a new surface), the text-sprite cache on a hit, and
// FreeType alone loading and rendering the same characters at the same em
// (size x 4) in the same monochrome mode, timed alternately in one run.
//     text_bench [rounds, default 5] [size] [style]
// A size and a style (as named in the table) limit the run to that cell, for profiling.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <ctime>
#include <vector>

#include "include/graph.h"
#include "include/surface.h"
#include "platform/glyphs/glyphs.h"
#include "sprite/text/glyph_cache.h"
#include "sprite/text/glyph_renderer.h"

namespace {

// Seconds on the monotonic clock, which changes to the system date don't move. Its zero point is
// arbitrary, so only the difference of two readings means anything.
double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Kana, common kanji and punctuation, then ASCII letters (CP932).
std::vector<std::string> Characters() {
    // The first loop below cuts this literal every two bytes, so it may hold only characters that
    // take two bytes in the compiled string. A single one-byte character would split every pair
    // after it. Repeated characters stay in the list.
    const char* text =
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
        "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで聞くと"
        "それは書生という人間中で一番獰悪な種族であったそうだ。この書生というのは時々我々を捕えて煮て食うという話である。";
    std::vector<std::string> out;
    for (const char* p = text; *p && out.size() < 200; p += 2) out.emplace_back(p, 2);
    for (char c = 'A'; c <= 'Z'; ++c) out.emplace_back(1, c);
    for (char c = 'a'; c <= 'n'; ++c) out.emplace_back(1, c);
    return out;
}

// Converts one character to its code point by way of four little-endian bytes: 41 00 00 00 becomes
// 0x41. `ch` may be at most two bytes long, the size of `in`. A failed conversion yields '?', so
// the result still fills its place in the list.
uint32_t Unicode(iconv_t cd, const std::string& ch) {
    char in[2];
    std::copy(ch.begin(), ch.end(), in);
    unsigned char out[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t sl = ch.size(), dl = sizeof out;
    // Puts the shared descriptor back in its initial state, so that nothing left by an earlier
    // character, even a failed one, affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &sl, &dst, &dl) == size_t(-1)) return '?';
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

template <class F>
double Seconds(F f) {
    const double t0 = Now();
    f();
    return Now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to one round, which keeps the divisions
    // in the report away from zero counts.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // 0 means every size. A size missing from the loop's list matches nothing, and only the
    // headings are printed.
    const int onlySize = argc > 2 ? std::atoi(argv[2]) : 0;
    const std::string onlyStyle = argc > 3 ? argv[3] : "";
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    ISurfaceFactory* factory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    IGraph3* graph = graph::GetInterface(IID_Graph3);
    graph->Init();
    const std::string file = platform::GetFaceFile(platform::kGothicFace);
    if (file.empty()) {
        std::fprintf(stderr, "no Gothic face installed\n");
        return 1;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, file.c_str(), 0, &face)) return 1;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    const std::vector<std::string> chars = Characters();
    std::vector<uint32_t> codes;
    // Converted ahead of the rounds, so FreeType's time holds no iconv work.
    for (const std::string& c : chars) codes.push_back(Unicode(cd, c));

    std::printf("font %s, %zu characters, %d rounds\n", file.c_str(), chars.size(), rounds);
    std::printf("%-6s %-16s %14s %14s %14s %9s\n", "size", "style", "FreeType g/s", "uncached g/s", "cached g/s",
                "uncached/FT");
    struct Case {
        const char* name;
        float bold, edge;
    } cases[] = {{"plain", 0, 0}, {"bold 1", 1, 0}, {"edge 1", 0, 1}, {"edge 2", 0, 2}, {"bold 1 edge 2", 1, 2}};
    for (int size : {16, 24, 32}) {
        if (onlySize && size != onlySize) continue;
        for (const Case& c : cases) {
            if (!onlyStyle.empty() && onlyStyle != c.name) continue;
            dravel::TextStyle style;
            style.size = size;
            style.boldWeight = c.bold;
            style.edgeWeight = c.edge;
            // Renderer and cache are new for each cell, so glyphs of one size and style can't
            // speed up the next.
            dravel::FontGlyphRenderer renderer;
            renderer.Bind(factory, graph);
            dravel::GlyphCache cache;
            cache.Renderer().Bind(factory, graph);
            // Warm both: faces opened, sizes set, raster and planes grown.
            for (const std::string& ch : chars) {
                if (ISurface* s = renderer.RenderGlyph(style, ch)) s->Release();
                if (ISurface* s = cache.Get(style, ch)) s->Release();
            }
            double ft = 0, miss = 0, hit = 0;
            size_t n = 0;
            for (int r = 0; r < rounds; ++r) {
                // A width of 0 means the same as the height: size 24 gives a 96-pixel em. Set
                // outside the timed part.
                FT_Set_Pixel_Sizes(face, 0, FT_UInt(size * 4));
                ft += Seconds([&] {
                    for (uint32_t code : codes) {
                        FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
                        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
                    }
                });
                miss += Seconds([&] {
                    for (const std::string& ch : chars)
                        if (ISurface* s = renderer.RenderGlyph(style, ch)) s->Release();
                });
                hit += Seconds([&] {
                    for (const std::string& ch : chars)
                        if (ISurface* s = cache.Get(style, ch)) s->Release();
                });
                // All three totals cover the same glyphs: 5 rounds of 100 characters make n = 500.
                n += chars.size();
            }
            // The last column divides times, not rates: 2.00 means the uncached path takes twice
            // as long as FreeType alone.
            std::printf("%-6d %-16s %14.0f %14.0f %14.0f %9.2f\n", size, c.name, double(n) / ft, double(n) / miss,
                        double(n) / hit, miss / ft);
            // Cached surfaces and renderer state are given up here, while the factory and graph
            // they were bound to still exist.
            cache.Clear();
            cache.Renderer().Reset();
            renderer.Reset();
        }
    }
    iconv_close(cd);
    // The face belongs to the library, so it goes first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
    return 0;
}
