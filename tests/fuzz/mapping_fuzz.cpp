// The pixel engine's stretches, reductions, wraps, rotate-zoom copies and
// card turns with arbitrary rectangles, angles, zooms and scales, called
// without clipping as the parts engine and the transitions call them. The
// surfaces are allocated to their exact size, so any access outside shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "include/graph.h"

namespace {

// Runs one pixel-engine operation per input on exactly sized surfaces and traps if a surface that
// is only a source was changed. Input yields the operation, three surface sizes and the shared
// arguments in a fixed order, and some operations then draw further values. The surfaces have no
// guard bytes, so an overrun is left for a memory checker to report. The destination is not
// compared, since drawing changes it.
class TightSurface final : public ISurface {
public:
    // Rows have no gap between them, so 3 by 2 pixels take 24 bytes. The step of 37 is odd, so the
    // pattern repeats only after 256 bytes.
    TightSurface(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 4) {
        for (size_t i = 0; i < px_.size(); ++i) px_[i] = uint8_t(i * 37 + 11);
    }
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    // Not clamped: x = w_ gives the first pixel of the next row, which is outside the buffer only
    // on the last row.
    uint8_t* GetPixelAddress(int x, int y) override { return px_.data() + (ptrdiff_t(y) * w_ + x) * 4; }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return w_ * 4; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAMap() override { return true; }
    const std::vector<uint8_t>& Bytes() const { return px_; }

private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

struct Input {
    const uint8_t* p;
    size_t n;
    // The first byte is the highest and missing ones count as zero, so a remaining 12 34 reads as
    // 0x12340000.
    uint32_t Word() {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = v << 8 | (n ? (--n, *p++) : 0);
        return v;
    }
    uint8_t Byte() { return n ? (--n, *p++) : 0; }
    // Mostly raw, sometimes a boundary value, so extremes come up quickly.
    int Int() {
        static const int edges[] = {0, 1, -1, 2, 7, -7, 64, 4096, -4096, 65536, 1 << 24, INT32_MAX, INT32_MIN,
                                    INT32_MAX - 1, INT32_MIN + 1};
        // Of the 256 selectors, 96 pick an edge value (95 gives edges[5], -7), 96 take one byte as
        // -128 to 127 and 64 take a whole word.
        const uint8_t sel = Byte();
        if (sel < 96) return edges[sel % (sizeof edges / sizeof edges[0])];
        if (sel < 192) return int(int8_t(Byte()));
        return int(Word());
    }
    float Float() {
        static const float edges[] = {0.0f, -0.0f, 0.5f, 1.0f, 2.0f, -1.0f, 0.01f, 0.0099999f, 89.99999f, 90.0f,
                                      180.0f, 270.0f, 360.0f, 1e-30f, 1e7f, 3e9f, 1e30f, -1e30f, 3.4e38f,
                                      __builtin_inff(), -__builtin_inff(), __builtin_nanf("")};
        // Split as in Int, but the middle range is in quarters, from -32 to 31.75, and the last
        // takes raw float bits, NaN included. Selector 95 gives edges[7], 0.0099999.
        const uint8_t sel = Byte();
        if (sel < 96) return edges[sel % (sizeof edges / sizeof edges[0])];
        if (sel < 192) return float(int8_t(Byte())) / 4.0f;
        const uint32_t bits = Word();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Created and initialised on the first run, then reused, so whatever state the engine keeps
    // passes from one input to the next.
    static IGraph3* g = [] {
        graph::CreateComponent();
        IGraph3* e = graph::GetInterface(IID_Graph3);
        e->Init();
        return e;
    }();
    Input in{data, size};
    // Operations 0 to 13 have their own case; 14 to 25 are the twelve card turns.
    const int op = in.Byte() % 26;
    const uint8_t shape = in.Byte();
    TightSurface dst(1 + in.Byte() % 40, 1 + in.Byte() % 40);
    TightSurface src(1 + in.Byte() % 40, 1 + in.Byte() % 40);
    TightSurface back(1 + in.Byte() % 40, 1 + in.Byte() % 40);
    ISurface* s = (shape & 1) ? static_cast<ISurface*>(&dst) : &src;  // sometimes the same surface
    // Only the card turns take b, and they must cope with a null one.
    ISurface* b = (shape & 2) ? nullptr : &back;
    const std::vector<uint8_t> backBefore = back.Bytes();
    const std::vector<uint8_t> srcBefore = src.Bytes();
    // Read for every operation, even one that ignores some of them. Separate declarations fix the
    // order in which the values are taken from the input.
    const int i0 = in.Int(), i1 = in.Int(), i2 = in.Int(), i3 = in.Int();
    const int i4 = in.Int(), i5 = in.Int(), i6 = in.Int(), i7 = in.Int();
    const float f0 = in.Float(), f1 = in.Float(), f2 = in.Float(), f3 = in.Float();
    const int rate = in.Byte();
    switch (op) {
        case 0: g->CopyTextureWrap(&dst, i0, i1, i2, i3, s, i4, i5, i6, i7, in.Int(), in.Int()); break;
        case 1: g->CopyTextureWrapAlpha(&dst, i0, i1, i2, i3, s, i4, i5, i6, i7, in.Int(), in.Int(), rate); break;
        case 2: g->CopyStretch(&dst, i0, i1, i2, i3, s, f0, f1, f2, f3); break;
        case 3: g->CopyStretchBlend(&dst, i0, i1, i2, i3, s, f0, f1, f2, f3, rate); break;
        case 4: g->CopyStretchBlendAMap(&dst, i0, i1, i2, i3, s, f0, f1, f2, f3); break;
        case 5: g->CopyStretchAMap(&dst, i0, i1, i2, i3, s, f0, f1, f2, f3); break;
        case 6: g->CopyStretchWithAlphaMap(&dst, i0, i1, i2, i3, s, f0, f1, f2, f3); break;
        // The interpolating stretches need eight floats, so four more are read after the shared
        // ones.
        case 7: g->CopyStretchInterp(&dst, f0, f1, f2, f3, s, in.Float(), in.Float(), in.Float(), in.Float()); break;
        case 8:
            g->CopyStretchAMapInterp(&dst, f0, f1, f2, f3, s, in.Float(), in.Float(), in.Float(), in.Float());
            break;
        case 9:
            g->CopyStretchBilinearWithAlphaMap(&dst, f0, f1, f2, f3, s, in.Float(), in.Float(), in.Float(),
                                               in.Float());
            break;
        case 10: g->CopyReduce(&dst, i0, i1, i2, i3, s, i4, i5, i6, i7); break;
        case 11: g->CopyReduceAMap(&dst, i0, i1, i2, i3, s, i4, i5, i6, i7); break;
        case 12: g->CopyRotZoom(&dst, i0, i1, s, i4, i5, i6, i7, f0, f1); break;
        case 13: g->CopyRotZoomUseAMap(&dst, i0, i1, s, i4, i5, i6, i7, f0, f1); break;
        default: {
            using Fn = void (IGraph3::*)(ISurface*, int, int, ISurface*, ISurface*, int, int, int, int, float, float);
            static const Fn cards[] = {
                &IGraph3::CopyRotateY,    &IGraph3::CopyRotateYUseAMap,    &IGraph3::CopyRotateYFixL,
                &IGraph3::CopyRotateYFixR, &IGraph3::CopyRotateYFixLUseAMap, &IGraph3::CopyRotateYFixRUseAMap,
                &IGraph3::CopyRotateX,    &IGraph3::CopyRotateXUseAMap,    &IGraph3::CopyRotateXFixU,
                &IGraph3::CopyRotateXFixD, &IGraph3::CopyRotateXFixUUseAMap, &IGraph3::CopyRotateXFixDUseAMap};
            (g->*cards[op - 14])(&dst, i0, i1, s, b, i4, i5, i6, i7, f0, f1);
        }
    }
    // Sources are only read.
    if (back.Bytes() != backBefore || (s != &dst && src.Bytes() != srcBefore)) __builtin_trap();
    return 0;
}
