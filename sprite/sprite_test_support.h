/*
 * A class template implements the surface methods once over a zeroed byte buffer, and two final
 * classes apply it to the plain and the main surface interface. The constructor fixes pitch and
 * base address, and the pixel access in At, Set, Fill and Rows goes through GetPixelAddress, so
 * tests and drawing code see the same layout.
 */
#pragma once
// Surfaces for the sprite engine's tests: the memory-surface layout (rows
// padded to 16 bytes, an 8-aligned base that can sit at 0 or 8 modulo 16) over
// a plain buffer, with a reference count that tests can read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "include/surface.h"
#include "include/window_services.h"

namespace dravel::testing {

template <class Base>
class SurfaceOver : public Base {
public:
    SurfaceOver(int w, int h, bool hasAMap = true, int baseShift = 0, int bpp = 32)
        : w_(w), h_(h), bpp_(bpp), hasAMap_(hasAMap) {
        // Rounds up to a multiple of 16: 3 pixels take 12 bytes and get 16, 5 take 20 and get 32.
        // A pixel is 4 bytes whatever bpp says.
        pitch_ = (w * 4 + 15) & ~15;
        // The 64 spare bytes make room for up to 15 of alignment plus baseShift.
        bytes_.assign(size_t(pitch_) * h + 64, 0);
        uintptr_t p = reinterpret_cast<uintptr_t>(bytes_.data());
        // An address ending in 8 modulo 16 moves up by 8, an aligned one by 0. base_ points into
        // bytes_, which must not be resized afterwards.
        base_ = bytes_.data() + ((16 - (p & 15)) & 15) + baseShift;
    }
    int AddRef() override { return ++count_; }
    int Release() override { return --count_; }  // owned by the test
    uint8_t* GetPixelAddress(int x, int y) override { return base_ + intptr_t(y) * pitch_ + intptr_t(x) * 4; }
    // There is no separate alpha plane, even when HasAMap answers true.
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return bpp_; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAMap() override { return hasAMap_; }

    int count() const { return count_; }
    uint32_t At(int x, int y) {
        uint32_t v;
        // memcpy reads the pixel without breaking aliasing rules.
        std::memcpy(&v, GetPixelAddress(x, y), 4);
        return v;
    }
    void Set(int x, int y, uint32_t v) { std::memcpy(GetPixelAddress(x, y), &v, 4); }
    void Fill(uint32_t v) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) Set(x, y, v);
    }
    template <class Rng>
    void Randomize(Rng& rng) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) Set(x, y, EdgyPixel(rng));
    }
    // Mostly the bytes where the arithmetic turns (0, 1, 127, 128, 254, 255), else any.
    template <class Rng>
    static uint32_t EdgyPixel(Rng& rng) {
        static const uint8_t edges[] = {0, 1, 127, 128, 254, 255};
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            // About one byte in three is drawn from edges; the four bytes are chosen
            // independently.
            uint32_t b = rng() % 3 == 0 ? edges[rng() % 6] : rng() & 255;
            v |= b << (8 * i);
        }
        return v;
    }
    std::vector<uint8_t> Rows() {
        std::vector<uint8_t> out;
        // Stops at the row's last pixel, so padding does not enter a comparison.
        for (int y = 0; y < h_; ++y) out.insert(out.end(), GetPixelAddress(0, y), GetPixelAddress(w_, y));
        return out;
    }

protected:
    int w_, h_, bpp_, pitch_;
    bool hasAMap_;
    int count_ = 1;
    std::vector<uint8_t> bytes_;
    uint8_t* base_;
};

class TestSurface final : public SurfaceOver<ISurface> {
public:
    using SurfaceOver::SurfaceOver;
};

// The view surface; presenting only counts.
class TestMainSurface final : public SurfaceOver<IMainSurface> {
public:
    using SurfaceOver::SurfaceOver;
    bool UpdateRect(int, int, int, int) override {
        ++presented;
        return true;
    }
    int presented = 0;
};

}  // namespace dravel::testing
