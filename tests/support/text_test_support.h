#pragma once
// What the text tests share: the real surface factory and pixel engine, an
// FNA font with one drawn glyph, and a per-pixel model of the renderer's
// growing and averaging, written straight from the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "include/graph.h"
#include "include/surface.h"
#include "tests/fixtures/fna_writer.h"

namespace dravel::testing {

class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        factory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
        graph = graph::GetInterface(IID_Graph3);
        ASSERT_TRUE(factory && graph);
        graph->Init();
    }
    void TearDown() override {
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
    }
    ISurfaceFactory* factory = nullptr;
    IGraph3* graph = nullptr;
};

// A 45 x 96 glyph ('A' at height key 96, size 24): slanted bars and a dot.
inline std::vector<std::string> GlyphPicture() {
    std::vector<std::string> rows(96, std::string(45, '.'));
    for (int y = 10; y < 84; ++y)
        for (int x = 4; x < 42; ++x)
            if ((x + y / 3) % 13 < 4) rows[size_t(y)][size_t(x)] = '#';
    rows[2][1] = '#';
    return rows;
}

inline fixtures::FnaFileSpec OneGlyphFont() {
    fixtures::FnaFileSpec spec;
    fixtures::FnaSizeSpec s{96, 10, 159, {}};
    s.glyphs.push_back({33, 45, fixtures::FnaRows(GlyphPicture(), 45, 96)});
    spec.fonts.push_back({{s}});
    return spec;
}

// An 8-bit picture of w x h, 0 or 255.
struct Plane {
    int w = 0, h = 0;
    std::vector<uint8_t> v;
    Plane(int w, int h) : w(w), h(h), v(size_t(w) * h, 0) {}
    uint8_t& at(int x, int y) { return v[size_t(y) * w + x]; }
};

inline Plane PictureRaster(const std::vector<std::string>& rows, int w4, int h4) {
    Plane p(w4, h4);
    for (int y = 0; y < h4 && y < int(rows.size()); ++y)
        for (int x = 0; x < w4 && x < int(rows[size_t(y)].size()); ++x)
            if (rows[size_t(y)][size_t(x)] == '#') p.at(x, y) = 255;
    return p;
}

// Every ink pixel of the raster ORs the disc of radius r into a plane with margin m (output pixels).
inline Plane ModelDilate(Plane& raster, float r, int m) {
    Plane out(raster.w + 8 * m, raster.h + 8 * m);
    const int c = int(std::ceil(double(r))), n = 8 * c + 1, f = 4 * c;
    const float reach = 4.0f * r;
    for (int y = 0; y < raster.h; ++y)
        for (int x = 0; x < raster.w; ++x) {
            if (!raster.at(x, y)) continue;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (reach >= std::sqrt(float((i - f) * (i - f) + (j - f) * (j - f)))) out.at(x + j, y + i) = 255;
        }
    return out;
}

inline std::vector<uint8_t> ModelAlpha(Plane& p) {
    std::vector<uint8_t> a;
    for (int Y = 0; Y < p.h / 4; ++Y)
        for (int X = 0; X < p.w / 4; ++X) {
            int s = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) s += p.at(4 * X + j, 4 * Y + i);
            a.push_back(uint8_t(s >> 4));
        }
    return a;
}

inline std::vector<uint8_t> AlphaOf(ISurface* s) {
    std::vector<uint8_t> a;
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x) a.push_back(s->GetPixelAddress(x, y)[3]);
    return a;
}

}  // namespace dravel::testing
