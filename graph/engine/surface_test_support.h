#pragma once
// Test surfaces for the pixel engine: the memory-surface layout (or a tight one
// with no padding at all), placed so that the buffer ends right before an
// inaccessible page and preceded by guard bytes. Every byte of the mapping
// except that page can be compared before and after an operation. The same
// class can also watch a surface made by the factory: then the bytes compared
// are the rows with their padding and the spare bytes behind them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "include/surface.h"

namespace graph::testing {

enum class Layout { Standard, Tight };

class GuardedSurface final : public ISurface {
public:
    // shift: bytes left between the buffer's end and the inaccessible page
    // (a multiple of 8), so the base's alignment modulo 16 can vary.
    GuardedSurface(int w, int h, bool hasPixel, bool hasAMap, Layout layout = Layout::Standard, int shift = 0)
        : w_(w), h_(h), hasPixel_(hasPixel), hasAMap_(hasAMap) {
        pitch_ = layout == Layout::Standard ? (w * 4 + 15) & ~15 : w * 4;
        const size_t buffer = size_t(pitch_) * h + (layout == Layout::Standard ? 40 : 0);
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t before = 64;
        accessible_ = (before + buffer + shift + page - 1) / page * page;
        map_ = static_cast<uint8_t*>(
            mmap(nullptr, accessible_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (map_ == MAP_FAILED) throw std::runtime_error("mmap");
        mprotect(map_ + accessible_, page, PROT_NONE);
        uint8_t* start = map_ + accessible_ - shift - buffer;
        // The first 8-byte aligned address of the buffer, as the factory does;
        // the tight layout keeps its rows unaligned on purpose.
        base_ = layout == Layout::Standard
                    ? reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + 7) & ~uintptr_t(7))
                    : start;
    }
    // Watches a factory surface, which it releases at the end.
    explicit GuardedSurface(ISurface* made)
        : w_(made->GetWidth()), h_(made->GetHeight()), pitch_(made->GetPitch()), hasPixel_(made->HasPixel()),
          hasAMap_(made->HasAMap()), made_(made) {
        // The base lies at most 7 bytes into the buffer, so 32 of its 40
        // spare bytes are sure to follow the last row.
        map_ = base_ = made->GetPixelAddress(0, 0);
        accessible_ = size_t(pitch_) * h_ + 32;
    }
    ~GuardedSurface() {
        if (made_)
            made_->Release();
        else
            munmap(map_, accessible_ + size_t(sysconf(_SC_PAGESIZE)));
    }
    // What the engine is handed: the factory's own surface where there is one.
    ISurface* Target() { return made_ ? made_ : this; }
    GuardedSurface(const GuardedSurface&) = delete;
    GuardedSurface& operator=(const GuardedSurface&) = delete;

    int AddRef() override { return 1; }
    int Release() override { return 0; }
    uint8_t* GetPixelAddress(int x, int y) override { return base_ + ptrdiff_t(x) * 4 + ptrdiff_t(y) * pitch_; }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return hasPixel_; }
    bool HasAMap() override { return hasAMap_; }

    // Every accessible byte (guards, padding, spare bytes and pixels).
    std::vector<uint8_t> Snapshot() const { return std::vector<uint8_t>(map_, map_ + accessible_); }
    // Offset of pixel (x, y) within a snapshot.
    size_t Offset(int x, int y) const { return size_t(base_ - map_) + size_t(x) * 4 + size_t(y) * pitch_; }
    template <class Rng>
    void Randomise(Rng& rng) {
        std::uniform_int_distribution<int> pick(0, 9), any(0, 255);
        for (size_t i = 0; i < accessible_; ++i) {
            const int p = pick(rng);
            map_[i] = uint8_t(p == 0 ? 0 : p == 1 ? 255 : any(rng));
        }
    }
    uint8_t* Pixel(int x, int y) { return GetPixelAddress(x, y); }

private:
    int w_, h_, pitch_;
    bool hasPixel_, hasAMap_;
    uint8_t* map_ = nullptr;
    uint8_t* base_ = nullptr;
    size_t accessible_ = 0;
    ISurface* made_ = nullptr;
};

}  // namespace graph::testing
