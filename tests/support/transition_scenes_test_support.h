#pragma once
// The two 160 x 120 scenes of the transition goldens (tests/fixtures/transitions/
// and tests/fixtures/transitions_d3d/), shared by every test that compares a
// transition frame with them, and a PNG reader for those frames.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/cg_fixtures.h"

namespace transition_scenes {

constexpr int kW = 160, kH = 120;

// The leaving scene: a warm gradient, a grid and a bright block at the top
// left, so that mirrors, turns and shifts show.
inline fixtures::Image OldScene() {
    fixtures::Image img;
    img.width = kW, img.height = kH, img.alpha = false;
    img.bgra.resize(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = img.At(x, y);
            const bool grid = x % 20 == 0 || y % 20 == 0;
            const bool mark = x >= 8 && x < 40 && y >= 8 && y < 30;
            p[0] = uint8_t(grid ? 30 : 40 + y / 2);
            p[1] = uint8_t(grid ? 30 : 60 + x / 2);
            p[2] = uint8_t(grid ? 30 : 200 - y / 3);
            if (mark) p[0] = 250, p[1] = 250, p[2] = 250;
            p[3] = 255;
        }
    return img;
}

// The coming scene: cool rings around a point right of the centre and a
// diagonal stripe.
inline fixtures::Image NewScene() {
    fixtures::Image img;
    img.width = kW, img.height = kH, img.alpha = false;
    img.bgra.resize(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = img.At(x, y);
            const int dx = x - 100, dy = y - 50;
            const int ring = (dx * dx + dy * dy) / 120 % 2;
            const bool stripe = (x + y) % 40 < 6;
            p[0] = uint8_t(stripe ? 20 : ring ? 230 : 150);
            p[1] = uint8_t(stripe ? 220 : ring ? 160 : 90 + x / 4);
            p[2] = uint8_t(stripe ? 240 : ring ? 40 : 20 + y / 2);
            p[3] = 255;
        }
    return img;
}

// A PNG file as B, G, R, A bytes; false when it cannot be read.
inline bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_BGRA;
    w = int(img.width), h = int(img.height);
    out.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out.data(), 0, nullptr) != 0;
}

}  // namespace transition_scenes
