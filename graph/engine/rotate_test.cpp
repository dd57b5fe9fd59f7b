// Rotate-zoom copies and card turns: the worked values, the golden images
// (computed by tests/fixtures/graph_goldens.py from the formulas, not by this
// program), and calls far outside the usual ranges.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "graph/engine/cgraph.h"
#include "graph/engine/pixels.h"
#include "graph/engine/surface_test_support.h"

namespace graph {
namespace {

using testing::GuardedSurface;

CGraph& Engine() {
    static CGraph g;
    static bool ready = g.Init();
    EXPECT_TRUE(ready);
    return g;
}

void Set(GuardedSurface& s, int x, int y, uint32_t bgra) { px::Store32(s.Pixel(x, y), bgra); }
uint32_t Get(GuardedSurface& s, int x, int y) { return px::Load32(s.Pixel(x, y)); }
uint32_t Alpha(GuardedSurface& s, int x, int y) { return s.Pixel(x, y)[3]; }

// Pixel (x, y) of a pattern: blue = x, green = y, red = tag, alpha = 100 + x.
uint32_t Pattern(int x, int y, int tag) {
    return uint32_t(x & 255) | uint32_t(y & 255) << 8 | uint32_t(tag) << 16 | uint32_t((100 + x) & 255) << 24;
}
void Fill(GuardedSurface& s, int tag) {
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) Set(s, x, y, Pattern(x, y, tag));
}

using CardFn = void (CGraph::*)(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float);

TEST(RotZoom, WorkedExamples) {
    GuardedSurface src(12, 8, true, true), dst(12, 8, true, true), odd(11, 8, true, true);
    Fill(src, 1);
    // Angle 0, zoom 1, destination of the rectangle's (even) size: a copy, opaque.
    Fill(dst, 9);
    Engine().CopyRotZoom(&dst, 5, 5, &src, 0, 0, 12, 8, 0.0f, 1.0f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(Get(dst, x, y), (Pattern(x, y, 1) | 0xFF000000u)) << x << "," << y;
    Engine().CopyRotZoomUseAMap(&dst, 0, 0, &src, 0, 0, 12, 8, 0.0f, 1.0f);
    EXPECT_EQ(Get(dst, 3, 4), Pattern(3, 4, 1));
    // Odd width: one column to the right, the first column transparent with its colour.
    Fill(odd, 9);
    Engine().CopyRotZoom(&odd, 0, 0, &src, 0, 0, 11, 8, 0.0f, 1.0f);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(Get(odd, 0, y), Pattern(0, y, 9) & 0x00FFFFFFu);
        for (int x = 1; x < 11; ++x) ASSERT_EQ(Get(odd, x, y), Pattern(x - 1, y, 1) | 0xFF000000u);
    }
    // Zoom below 0.01 (NaN included): the colour stays, everything transparent.
    for (float zoom : {0.005f, 0.01f, -3.0f, NAN}) {
        Fill(dst, 9);
        Engine().CopyRotZoom(&dst, 0, 0, &src, 0, 0, 12, 8, 0.3f, zoom);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) ASSERT_EQ(Get(dst, x, y), Pattern(x, y, 9) & 0x00FFFFFFu) << zoom;
    }
    // Zoom 2: the middle half enlarged; column q shows source column 3 + q / 2.
    Fill(dst, 9);
    Engine().CopyRotZoom(&dst, 0, 0, &src, 0, 0, 12, 8, 0.0f, 2.0f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(Get(dst, x, y), Pattern(3 + x / 2, 2 + y / 2, 1) | 0xFF000000u);
    // Zoom 0.5 on a larger destination: the outside keeps its colour, transparent.
    GuardedSurface big(40, 30, true, true);
    Fill(big, 9);
    Engine().CopyRotZoom(&big, 0, 0, &src, 0, 0, 12, 8, 0.0f, 0.5f);
    EXPECT_EQ(Get(big, 0, 0), Pattern(0, 0, 9) & 0x00FFFFFFu);
    EXPECT_EQ(Get(big, 20, 15), Pattern(6, 4, 1) | 0xFF000000u);
}

TEST(RotZoom, ExtremeArgumentsStayInside) {
    GuardedSurface src(9, 7, true, true), dst(16, 12, true, true);
    std::mt19937 rng(2);
    src.Randomise(rng);
    const auto before = src.Snapshot();
    const float angles[] = {0.0f, 1e-30f, 3.0f, 1e7f, 1e30f, -INFINITY, INFINITY, NAN};
    const float zooms[] = {0.0100001f, 0.0123f, 1.0f, 1e6f, 1e30f, INFINITY};
    for (float a : angles)
        for (float z : zooms) {
            Engine().CopyRotZoom(&dst, INT32_MIN, INT32_MAX, &src, 0, 0, 9, 7, a, z);
            Engine().CopyRotZoomUseAMap(&dst, 0, 0, &src, -5, 3, 200000, 2147483647, a, z);
        }
    EXPECT_EQ(src.Snapshot(), before);
    // A non-finite angle leaves the destination transparent.
    Fill(dst, 9);
    Engine().CopyRotZoom(&dst, 0, 0, &src, 0, 0, 9, 7, NAN, 1.0f);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Get(dst, x, y), Pattern(x, y, 9) & 0x00FFFFFFu);
}

// Columns of a card turned about Y: the width drawn and each column's span.
struct Column {
    int top, height;  // drawn rows; -1 when the column is a margin
};
std::vector<Column> Columns(GuardedSurface& d) {
    std::vector<Column> cols;
    for (int x = 0; x < d.GetWidth(); ++x) {
        int top = -1, n = 0;
        for (int y = 0; y < d.GetHeight(); ++y)
            if (Alpha(d, x, y) != 0) {
                if (top < 0) top = y;
                ++n;
            }
        cols.push_back({top, n});
    }
    return cols;
}

TEST(CardTurn, WorkedExamples) {
    GuardedSurface front(100, 40, true, true), back(100, 40, true, true), dst(100, 40, true, true);
    Fill(front, 1);
    Fill(back, 2);
    // 0 degrees, scale 1, W = w, even H = h: the front unchanged, opaque.
    Fill(dst, 9);
    Engine().CopyRotateY(&dst, 0, 0, &front, &back, 0, 0, 100, 40, 0.0f, 1.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(Get(dst, x, y), Pattern(x, y, 1) | 0xFF000000u);
    // 180 degrees: the back at full width, unmirrored.
    Engine().CopyRotateY(&dst, 0, 0, &front, &back, 0, 0, 100, 40, 180.0f, 1.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(Get(dst, x, y), Pattern(x, y, 2) | 0xFF000000u);
    // The same about X.
    Engine().CopyRotateX(&dst, 0, 0, &front, &back, 0, 0, 100, 40, 0.0f, 1.0f);
    EXPECT_EQ(Get(dst, 57, 31), Pattern(57, 31, 1) | 0xFF000000u);
    Engine().CopyRotateX(&dst, 0, 0, &front, &back, 0, 0, 100, 40, 180.0f, 1.0f);
    EXPECT_EQ(Get(dst, 57, 31), Pattern(57, 31, 2) | 0xFF000000u);
    // 90 degrees: C = 0, all transparent, colours kept.
    Fill(dst, 9);
    Engine().CopyRotateY(&dst, 0, 0, &front, &back, 0, 0, 100, 40, 90.0f, 1.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(Get(dst, x, y), Pattern(x, y, 9) & 0x00FFFFFFu);
    // 60 degrees: the single-precision cosine lies below 0.5, so 49 columns,
    // centred ((100 - 49) / 2 = 25 margin columns), the left edge taller.
    Engine().CopyRotateY(&dst, 0, 0, &front, &back, 0, 0, 100, 40, 60.0f, 1.0f);
    std::vector<Column> cols = Columns(dst);
    int first = -1, drawn = 0;
    for (int x = 0; x < 100; ++x)
        if (cols[x].height > 0) {
            if (first < 0) first = x;
            ++drawn;
        }
    EXPECT_EQ(first, 25);
    EXPECT_EQ(drawn, 49);
    EXPECT_GT(cols[25].height, cols[73].height);
    EXPECT_EQ(Get(dst, 0, 0), 0u);  // margins are black and transparent
    EXPECT_EQ(Get(dst, 99, 39), 0u);
}

TEST(CardTurn, OddHeightColumnsLoseTheirLastPixel) {
    GuardedSurface front(8, 7, true, true), dst(8, 7, true, true);
    Fill(front, 1);
    Fill(dst, 9);
    Engine().CopyRotateY(&dst, 0, 0, &front, &front, 0, 0, 8, 7, 0.0f, 1.0f);
    // Heights 7 made even: 6 rows drawn with step F16(7/6), then one cleared.
    const int32_t step = 76458;  // F16(1.1666666)
    for (int x = 0; x < 8; ++x) {
        for (int r = 0; r < 6; ++r) ASSERT_EQ(Get(dst, x, r), Pattern(x, (r * step) >> 16, 1) | 0xFF000000u);
        EXPECT_EQ(Get(dst, x, 6), 0u);
    }
    // UseAMap: the cleared pixel keeps its colour.
    Fill(dst, 9);
    Engine().CopyRotateYUseAMap(&dst, 0, 0, &front, &front, 0, 0, 8, 7, 0.0f, 1.0f);
    EXPECT_EQ(Get(dst, 3, 6), Pattern(3, 6, 9) & 0x00FFFFFFu);
    EXPECT_EQ(Get(dst, 3, 0), Pattern(3, 0, 1));
}

TEST(CardTurn, FixedEdges) {
    GuardedSurface front(40, 20, true, true), back(40, 20, true, true), dst(40, 30, true, true);
    Fill(front, 1);
    Fill(back, 2);
    // FixL at 120 degrees: the back is never shown, all transparent.
    Fill(dst, 9);
    Engine().CopyRotateYFixL(&dst, 0, 0, &front, &back, 0, 0, 40, 20, 120.0f, 1.0f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(Get(dst, x, y), Pattern(x, y, 9) & 0x00FFFFFFu);
    // FixL at 330: anchored at the left, the right edge taller than h.
    Engine().CopyRotateYFixL(&dst, 0, 0, &front, &back, 0, 0, 40, 20, 330.0f, 1.0f);
    std::vector<Column> cols = Columns(dst);
    const int C = int(float(std::cos(double(float(330.0 * 3.1415927410125732 / 180.0)))) * 40.0f);
    EXPECT_EQ(C, 34);
    EXPECT_EQ(cols[0].height, 20);  // the fixed edge: trunc(scale * h)
    EXPECT_GT(cols[C - 1].height, 20);
    EXPECT_EQ(cols[C].height, 0);
    // FixR mirrors the placement: the card ends at the right edge.
    Engine().CopyRotateYFixR(&dst, 0, 0, &front, &back, 0, 0, 40, 20, 30.0f, 1.0f);
    cols = Columns(dst);
    EXPECT_EQ(cols[40 - C - 1].height, 0);
    EXPECT_EQ(cols[39].height, 20);
    EXPECT_GT(cols[40 - C].height, 20);  // angle negated: the free edge comes nearer
}

// A column taller than the area shows its middle rows.
TEST(CardTurn, TallColumnsShowTheirMiddle) {
    GuardedSurface front(10, 40, true, true), dst(10, 20, true, true);
    Fill(front, 1);
    Engine().CopyRotateY(&dst, 0, 0, &front, &front, 0, 0, 10, 40, 0.0f, 1.0f);
    // ch = 40 > H = 20: step F16(1.0), start F16(40 * 10 / 40) = 10 rows in.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_EQ(Get(dst, x, y), Pattern(x, 10 + y, 1) | 0xFF000000u);
}

TEST(CardTurn, ExtremeArgumentsEndAndStayInside) {
    GuardedSurface front(9, 7, true, true), back(9, 7, true, true), dst(13, 11, true, true);
    std::mt19937 rng(4);
    front.Randomise(rng);
    back.Randomise(rng);
    const auto f0 = front.Snapshot(), b0 = back.Snapshot();
    const CardFn fns[] = {&CGraph::CopyRotateY,       &CGraph::CopyRotateYUseAMap,    &CGraph::CopyRotateYFixL,
                          &CGraph::CopyRotateYFixR,   &CGraph::CopyRotateYFixLUseAMap, &CGraph::CopyRotateYFixRUseAMap,
                          &CGraph::CopyRotateX,       &CGraph::CopyRotateXUseAMap,    &CGraph::CopyRotateXFixU,
                          &CGraph::CopyRotateXFixD,   &CGraph::CopyRotateXFixUUseAMap, &CGraph::CopyRotateXFixDUseAMap};
    const float angles[] = {0.0f, 89.99999f, 90.00001f, 270.0f, -1e-30f, 1e9f, -3e38f, 1e38f, INFINITY, NAN};
    const float scales[] = {0.0f, 1e-6f, 0.5f, 1.0f, 37.0f, 1e9f, 1e30f, -2.0f, INFINITY, NAN};
    const int offsets[] = {0, -7, 12, INT32_MIN, INT32_MAX};
    for (CardFn fn : fns)
        for (float a : angles)
            for (float s : scales) {
                (Engine().*fn)(&dst, 0, 0, &front, &back, 0, 0, 9, 7, a, s);
                for (int o : offsets) (Engine().*fn)(&dst, o, -o, &front, &back, o, o, 9, 7, a, s);
                (Engine().*fn)(&dst, 0, 0, &front, nullptr, 5, 3, 2147483647, 1, a, s);
            }
    EXPECT_EQ(front.Snapshot(), f0);
    EXPECT_EQ(back.Snapshot(), b0);
    // Non-finite angles make the area transparent; a huge one still ends.
    Fill(dst, 9);
    Engine().CopyRotateY(&dst, 0, 0, &front, &back, 0, 0, 9, 7, INFINITY, 1.0f);
    EXPECT_EQ(Get(dst, 6, 5), Pattern(6, 5, 9) & 0x00FFFFFFu);
}

// ---- Golden images ----

std::string FixtureDir() {
    const char* root = std::getenv("MOORVALE_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/fixtures/graph/";
}

// The image as B, G, R, A bytes.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_BGRA;
    out.resize(PNG_IMAGE_SIZE(img));
    w = int(img.width), h = int(img.height);
    return png_image_finish_read(&img, nullptr, out.data(), 0, nullptr) != 0;
}

std::unique_ptr<GuardedSurface> Load(const std::string& name) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!ReadPng(FixtureDir() + name, w, h, px)) return nullptr;
    auto s = std::make_unique<GuardedSurface>(w, h, true, true);
    for (int y = 0; y < h; ++y) std::memcpy(s->Pixel(0, y), px.data() + size_t(y) * w * 4, size_t(w) * 4);
    return s;
}

TEST(Golden, CardTurnsAndRotateZoomMatchTheImages) {
    auto front = Load("front.png"), back = Load("back.png"), dest = Load("dest.png");
    ASSERT_TRUE(front && back && dest) << FixtureDir();
    std::ifstream list(FixtureDir() + "cases.txt");
    ASSERT_TRUE(list.good());
    const std::map<std::string, CardFn> cards = {
        {"CopyRotateY", &CGraph::CopyRotateY},
        {"CopyRotateYUseAMap", &CGraph::CopyRotateYUseAMap},
        {"CopyRotateYFixL", &CGraph::CopyRotateYFixL},
        {"CopyRotateYFixR", &CGraph::CopyRotateYFixR},
        {"CopyRotateYFixLUseAMap", &CGraph::CopyRotateYFixLUseAMap},
        {"CopyRotateYFixRUseAMap", &CGraph::CopyRotateYFixRUseAMap},
        {"CopyRotateX", &CGraph::CopyRotateX},
        {"CopyRotateXUseAMap", &CGraph::CopyRotateXUseAMap},
        {"CopyRotateXFixU", &CGraph::CopyRotateXFixU},
        {"CopyRotateXFixD", &CGraph::CopyRotateXFixD},
        {"CopyRotateXFixUUseAMap", &CGraph::CopyRotateXFixUUseAMap},
        {"CopyRotateXFixDUseAMap", &CGraph::CopyRotateXFixDUseAMap},
    };
    std::string line;
    int checked = 0;
    while (std::getline(list, line)) {
        std::istringstream in(line);
        std::string file, op, angleText, factorText;
        int sx, sy, w, h;
        in >> file >> op >> sx >> sy >> w >> h >> angleText >> factorText;
        const float angle = float(std::strtod(angleText.c_str(), nullptr));
        const float factor = float(std::strtod(factorText.c_str(), nullptr));
        auto expect = Load(file);
        ASSERT_TRUE(expect) << file;
        GuardedSurface d(dest->GetWidth(), dest->GetHeight(), true, true);
        for (int y = 0; y < d.GetHeight(); ++y) std::memcpy(d.Pixel(0, y), dest->Pixel(0, y), size_t(d.GetWidth()) * 4);
        if (op == "CopyRotZoom")
            Engine().CopyRotZoom(&d, 0, 0, front.get(), sx, sy, w, h, angle, factor);
        else if (op == "CopyRotZoomUseAMap")
            Engine().CopyRotZoomUseAMap(&d, 0, 0, front.get(), sx, sy, w, h, angle, factor);
        else {
            ASSERT_TRUE(cards.count(op)) << op;
            (Engine().*cards.at(op))(&d, 0, 0, front.get(), back.get(), sx, sy, w, h, angle, factor);
        }
        for (int y = 0; y < d.GetHeight(); ++y)
            for (int x = 0; x < d.GetWidth(); ++x)
                ASSERT_EQ(Get(d, x, y), px::Load32(expect->Pixel(x, y))) << file << " at " << x << "," << y;
        ++checked;
    }
    EXPECT_EQ(checked, 25);
}

// The checked-in images are the model's output: written again into a fresh
// folder they decode to the same pixels.
TEST(Golden, ImagesAreTheModelsOutput) {
    const char* py = std::getenv("MOORVALE_PYTHON");
    if ((!py || !*py) && access("/usr/bin/python3", X_OK) == 0) py = "/usr/bin/python3";
    if (!py || !*py) GTEST_SKIP() << "no MOORVALE_PYTHON";
    char tmpl[] = "/tmp/moorvale-goldens-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string out = tmpl;
    const std::string cmd = std::string(py) + " " + FixtureDir() + "../graph_goldens.py " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream list(out + "/cases.txt");
    std::vector<std::string> names = {"front.png", "back.png", "dest.png"};
    for (std::string line; std::getline(list, line);) names.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(names.size(), 28u);
    for (const std::string& n : names) {
        int w1, h1, w2, h2;
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(ReadPng(FixtureDir() + n, w1, h1, a)) << n;
        ASSERT_TRUE(ReadPng(out + "/" + n, w2, h2, b)) << n;
        EXPECT_TRUE(w1 == w2 && h1 == h2 && a == b) << n;
    }
    std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace graph
