// DrawGraph's script functions called with random arguments on small surfaces
// of random sizes and content flags, each with guard bytes before and after
// its pixels: no function may write outside the surfaces it was given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "graph/drawgraph/functions.h"
#include "include/drawgraph.h"
#include "include/graph.h"

namespace {

constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

// A 32-bit surface in one buffer: 64 guard bytes, w * h * 4 pixel bytes, 64 guard bytes. The
// reference counts are dummies, because the vector in the fuzz entry owns the surfaces. The
// content flags are only reported; no separate alpha plane backs them.
class GuardedSurface final : public ISurface {
public:
    GuardedSurface(int w, int h, bool pixel, bool amap)
        : w_(w), h_(h), pixel_(pixel), amap_(amap), bytes_(kGuard * 2 + size_t(w) * h * 4, kGuardByte) {
        // A fixed pattern over the pixels alone, the same on every run; the first pixel byte, at i
        // = 64, is 2379 mod 256 = 75.
        for (size_t i = kGuard; i < bytes_.size() - kGuard; ++i) bytes_[i] = uint8_t(i * 37 + 11);
    }
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    // Does no range check, so a coordinate just outside the surface lands in a guard. At width 5,
    // (2, 1) is byte 64 + 7 * 4 = 92.
    uint8_t* GetPixelAddress(int x, int y) override {
        return bytes_.data() + kGuard + (ptrdiff_t(y) * w_ + x) * 4;
    }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return w_ * 4; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return pixel_; }
    bool HasAMap() override { return amap_; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes_[i] != kGuardByte || bytes_[bytes_.size() - 1 - i] != kGuardByte) return false;
        return true;
    }

private:
    int w_, h_;
    bool pixel_, amap_;
    std::vector<uint8_t> bytes_;
};

class Sprites final : public IChangeNumToISurface2 {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    ISurface* Change(int n) override { return Find(n); }
    ISurface* ChangeForRead(int n) override { return Find(n); }
    std::map<int, GuardedSurface*> sprites;

private:
    // Unknown numbers give null, so the functions also meet sprites that do not exist.
    ISurface* Find(int n) {
        auto it = sprites.find(n);
        return it == sprites.end() ? nullptr : it->second;
    }
};

struct Input {
    const uint8_t* p;
    size_t n;
    // Gives 0 once the input is used up, so short inputs still run to the end.
    uint8_t Byte() { return n ? (--n, *p++) : 0; }
    uint32_t Word() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = v << 8 | Byte();
        return v;
    }
    // The first byte picks the kind: below 96 an edge value, below 200 a signed byte, otherwise a
    // full word. A 30 gives edges[30 % 17], INT32_MAX. 46341 is the smallest int whose square
    // overflows 32 bits.
    int Int() {
        static const int edges[] = {0, 1, 2, 3, -1, 7, 255, 256, 300, -46341, 46341, 65536, 1 << 24, INT32_MAX,
                                    INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
        const uint8_t sel = Byte();
        if (sel < 96) return edges[sel % (sizeof edges / sizeof edges[0])];
        if (sel < 200) return int(int8_t(Byte()));
        return int(Word());
    }
    float Float() {
        static const float edges[] = {0.0f, -0.0f, 0.5f, 1.0f, 2.0f, -1.0f, 0.01f, 0.001f, 0.0005f, 90.0f, 360.0f,
                                      1e-30f, 3e9f, 1e30f, -1e30f, 3.4e38f, __builtin_inff(), -__builtin_inff(),
                                      __builtin_nanf("")};
        const uint8_t sel = Byte();
        if (sel < 96) return edges[sel % (sizeof edges / sizeof edges[0])];
        // Quarter steps from -32 to 31.75; a byte of 6 gives 1.5.
        if (sel < 200) return float(int8_t(Byte())) / 4.0f;
        const uint32_t bits = Word();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set up once per process. The plugin keeps being used with this one Sprites object, so it is
    // never freed and only its map changes between runs.
    static Sprites* sprites = [] {
        graph::CreateComponent();
        drawgraph::CreateComponent();
        auto* s = new Sprites;
        IDrawPlugin* plugin = drawgraph::GetInterface(IID_DrawPlugin);
        plugin->SetInterface(IID_ChangeNumToISurface, s);
        plugin->SetInterface(IID_ChangeNumToISurface2, s);
        return s;
    }();
    Input in{data, size};
    std::vector<GuardedSurface> surfaces;
    surfaces.reserve(3);
    for (int k = 0; k < 3; ++k) {
        const uint8_t flags = in.Byte();
        // Each side is 1 to 24 pixels, so no surface is empty.
        surfaces.emplace_back(1 + in.Byte() % 24, 1 + in.Byte() % 24, flags & 1, flags & 2);
    }
    // Addresses are taken only after the last emplace_back, since growing the vector could move
    // the surfaces. This also replaces the previous run's pointers, which are dead by now.
    sprites->sprites = {{1, &surfaces[0]}, {2, &surfaces[1]}, {3, &surfaces[2]}};
    const auto functions = drawgraph::Functions();
    // One to four calls share the surfaces, so a later call works on what earlier ones drew.
    for (int calls = 1 + in.Byte() % 4; calls > 0; --calls) {
        const NativeFunction& f = functions[in.Byte() % functions.size()];
        NativeArg args[kMaxNativeParameters];
        int32_t slots[kMaxNativeParameters] = {};
        for (int k = 0; k < f.paramCount; ++k) {
            switch (f.paramTypes[k]) {
                case 11: args[k].f = in.Float(); break;
                case 18: args[k].slot = &slots[k]; break;
                // An odd byte gives 0 to 3, so many arguments name one of the three sprites or
                // just miss with 0.
                default: args[k].i = (in.Byte() & 1) ? int(in.Byte() % 4) : in.Int(); break;
            }
        }
        NativeRet ret;
        f.thunk(args, &ret);
    }
    for (const GuardedSurface& s : surfaces)
        if (!s.GuardsIntact()) __builtin_trap();
    return 0;
}
