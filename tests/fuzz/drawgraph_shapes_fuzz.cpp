// DrawGraph's free-shape rasterizers, every deformed-sprite variant and the
// three triangles, called with corners, depths and texture coordinates drawn
// from edge values (NaN, infinities, huge and tiny numbers) onto small
// surfaces with padded rows and guard bytes: nothing outside a destination's
// pixels may change, and a source that is not also the destination not at all.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graph/drawgraph/shapes.h"

namespace {

// Decodes the fuzz input into one to four draws and traps if they wrote where they must not. Input
// turns bytes into numbers and yields zeros once it is empty, so even a short input makes a
// complete run. Two padded surfaces, d and s, are built first; each draw then writes to d and may
// read either s or d itself. The checks come after the last draw, so a trap tells that some draw
// strayed, not which one.
constexpr size_t kGuard = 64;
constexpr int kPad = 3;  // pixels of padding after each row
constexpr uint8_t kGuardByte = 0x5A;

class PaddedSurface final : public ISurface {
public:
    // The buffer is a guard, the rows with their padding, then another guard. For w = 2 and h = 1
    // the pitch is 20, so the 148 bytes hold pixels at 64 to 71, padding at 72 to 83 and the last
    // guard from 84.
    PaddedSurface(int w, int h)
        : w_(w), h_(h), pitch_((w + kPad) * 4), bytes_(kGuard * 2 + size_t(pitch_) * h, kGuardByte) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * 4; ++x) bytes_[kGuard + size_t(y) * pitch_ + x] = uint8_t(x * 29 + y * 7 + 3);
    }
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    uint8_t* GetPixelAddress(int x, int y) override {
        // Coordinates are not clamped: x = -1 on row 0 points into the leading guard, and on row 1
        // into the padding of row 0.
        return bytes_.data() + kGuard + ptrdiff_t(y) * pitch_ + ptrdiff_t(x) * 4;
    }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAMap() override { return true; }
    // Guards and row padding untouched.
    bool OutsideIntact() const {
        for (size_t i = 0; i < bytes_.size(); ++i) {
            const bool guard = i < kGuard || i >= bytes_.size() - kGuard;
            // Past the guard, the remainder by the pitch is the byte's column; with w = 2, columns
            // 8 to 19 are padding.
            const bool pad = !guard && (i - kGuard) % size_t(pitch_) >= size_t(w_) * 4;
            if ((guard || pad) && bytes_[i] != kGuardByte) return false;
        }
        return true;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    // Members initialise in declaration order and bytes_ is sized from pitch_, so pitch_ must stay
    // ahead of it.
    int w_, h_, pitch_;
    std::vector<uint8_t> bytes_;
};

struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() { return n ? (--n, *p++) : 0; }
    // A selector below 112 picks an edge value (30 gives edges[6], 1e-4), one below 224 takes a
    // signed byte in quarters, from -32 to 31.75, and the rest take four bytes as raw float bits.
    float Float() {
        static const float edges[] = {0.0f,    -0.0f,   0.5f,   1.0f,     2.0f,     -1.0f,  1e-4f,  -1e-4f,
                                      1e-30f,  1e-45f,  8.0f,   24.0f,    -3.5f,    3e9f,   -3e9f,  2147483648.0f,
                                      1e30f,   -1e30f,  3.4e38f, -3.4e38f, 16777217.0f, __builtin_inff(),
                                      -__builtin_inff(), __builtin_nanf("")};
        const uint8_t sel = Byte();
        if (sel < 112) return edges[sel % (sizeof edges / sizeof edges[0])];
        if (sel < 224) return float(int8_t(Byte())) / 4.0f;
        uint32_t bits = 0;
        for (int k = 0; k < 4; ++k) bits = bits << 8 | Byte();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    int32_t Int() {
        static const int32_t edges[] = {0, 1, 128, 254, 255, 256, -1, INT32_MIN, INT32_MAX};
        return edges[Byte() % (sizeof edges / sizeof edges[0])];
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace drawgraph;
    Input in{data, size};
    PaddedSurface d(1 + in.Byte() % 20, 1 + in.Byte() % 20);
    PaddedSurface s(1 + in.Byte() % 12, 1 + in.Byte() % 12);
    const bool same = in.Byte() & 1;
    ISurface* src = same ? static_cast<ISurface*>(&d) : &s;
    // Copied by value: a reference would compare the source with itself at the end.
    const auto sourceBefore = s.Bytes();
    for (int calls = 1 + in.Byte() % 4; calls > 0; --calls) {
        const uint8_t what = in.Byte();
        // The low two bits choose the family and the higher ones the triangle: 7 gives 7 % 4 = 3
        // and (7 >> 2) % 3 = 1, so RasterizePolygonAMap.
        if (what % 4 == 3) {
            TexturedCorner t[3];
            ColouredCorner c[3];
            for (int i = 0; i < 3; ++i) {
                // Braced lists evaluate left to right, so an input gives the same corners with
                // every compiler; call arguments would not promise that.
                t[i] = {in.Float(), in.Float(), in.Float(), in.Float(), in.Float()};
                c[i] = {t[i].x, t[i].y, t[i].z, in.Int(), in.Int(), in.Int(), in.Int()};
            }
            switch ((what >> 2) % 3) {
                case 0: RasterizePolygon(&d, src, t); break;
                case 1: RasterizePolygonAMap(&d, src, t); break;
                default: RasterizeColorPolygon(&d, c); break;
            }
            continue;
        }
        DeformedCall call{&d, {0, 0, d.GetWidth(), d.GetHeight()}, {}, {}, in.Int(), src};
        for (ShapeCorner& c : call.corner) c = {in.Float(), in.Float(), in.Float()};
        for (ShapeTex& t : call.tex) t = {in.Float(), in.Float()};
        const unsigned key = in.Byte();
        // The modulo keeps key inside each table. In the last family, bit 0 of key picks the entry
        // point and the next bits its flags.
        if (what % 4 == 0)
            kDeformedVariants[key % kDeformedKeys](call);
        else if (what % 4 == 1)
            kBilinearVariants[key % kBilinearKeys](call);
        else if (key & 1)
            RasterizeDeformedSprite(nullptr, &d, call.rect, call.corner, call.tex, call.rate, src, key & 2);
        else
            RasterizeDeformedSpriteBilinear(&d, call.rect, call.corner, call.tex, src, key & 2, key & 4);
    }
    if (!d.OutsideIntact() || !s.OutsideIntact()) __builtin_trap();
    // With a shared surface the draws change their own source, so only a separate one is compared,
    // all its bytes included.
    if (!same && s.Bytes() != sourceBefore) __builtin_trap();
    return 0;
}
