// Copy and Fill against memcpy and memset of the same bytes; Blend and
// BlendAMap against pixman's SRC and OVER on the same surfaces; the bilinear
// stretches against pixman's bilinear scale of the same pixels.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "include/graph.h"

namespace {

// A factory surface (with or without AMap) filled with noise, so that no
// blend can skip fully transparent or opaque runs.
class BenchSurface {
public:
    BenchSurface(int w, int h, bool hasAMap) {
        // The function-local static creates the component once, on the first surface, and every
        // later surface shares the factory.
        static ISurfaceFactory* factory = [] {
            surfacefactory::CreateComponent();
            return surfacefactory::GetInterface(IID_SurfaceFactoryShared);
        }();
        s_ = hasAMap ? factory->Create(w, h, 32) : factory->CreatePixelOnly(w, h, 32);
        // The fixed seed gives the same noise in every run, so results of separate runs compare.
        // Two surfaces with the same byte count also start with the same contents.
        std::mt19937 rng(5);
        uint8_t* p = s_->GetPixelAddress(0, 0);
        for (size_t i = 0; i < Bytes(); ++i) p[i] = uint8_t(rng());
    }
    // The object owns one reference. Copying is deleted below because a copy would release the
    // same surface twice.
    ~BenchSurface() { s_->Release(); }
    BenchSurface(const BenchSurface&) = delete;
    BenchSurface& operator=(const BenchSurface&) = delete;

    operator ISurface*() const { return s_; }
    uint8_t* Pixels() const { return s_->GetPixelAddress(0, 0); }
    // Wraps the surface's own memory without copying it, so pixman works on the same pixels as the
    // engine. The caller must unref the image and must not use it after the surface is gone.
    pixman_image_t* Pixman() const {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, s_->GetWidth(), s_->GetHeight(),
                                        reinterpret_cast<uint32_t*>(Pixels()), s_->GetPitch());
    }
    // Pitch times height, so any padding at the row ends counts too. The noise fill, memcpy and
    // memset all cover this whole range in one run.
    size_t Bytes() const { return size_t(s_->GetPitch()) * s_->GetHeight(); }

private:
    ISurface* s_;
};

IGraph3* Engine() {
    // Created and initialised on the first call, then shared by all benchmarks of the process.
    static IGraph3* g = [] {
        graph::CreateComponent();
        IGraph3* e = graph::GetInterface(IID_Graph3);
        e->Init();
        return e;
    }();
    return g;
}

int W(const benchmark::State& s) { return int(s.range(0)); }
int H(const benchmark::State& s) { return int(s.range(1)); }

// Call it after the timing loop, when the iteration count is final. It suits operations that write
// W x H pixels.
void Done(benchmark::State& state, size_t bytesPerIteration) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerIteration));
    // The rate flag divides the pixel total by the elapsed time and the invert flag turns that
    // over, giving seconds per pixel. 1,000 iterations of 64 x 64 in 1 ms are 4,096,000 pixels, or
    // about 0.24 ns each.
    state.counters["time/px"] = benchmark::Counter(double(state.iterations()) * W(state) * H(state),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Destination with AMap (colour-only forms) when range(2) is 1, else without.
void BM_Copy(benchmark::State& state) {
    // The source has an AMap in both cases; only the destination's kind changes.
    BenchSurface d(W(state), H(state), state.range(2) != 0), s(W(state), H(state), true);
    for (auto _ : state) {
        Engine()->Copy(d, 0, 0, s, 0, 0, W(state), H(state));
        // Tells the compiler that memory may be read here, so it cannot drop or merge the writes
        // of repeated iterations.
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_Memcpy(benchmark::State& state) {
    BenchSurface d(W(state), H(state), false), s(W(state), H(state), true);
    for (auto _ : state) {
        std::memcpy(d.Pixels(), s.Pixels(), d.Bytes());
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_Fill(benchmark::State& state) {
    BenchSurface d(W(state), H(state), state.range(2) != 0);
    for (auto _ : state) {
        Engine()->Fill(d, 0, 0, W(state), H(state), 10, 20, 30);
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_Memset(benchmark::State& state) {
    BenchSurface d(W(state), H(state), false);
    for (auto _ : state) {
        std::memset(d.Pixels(), 0x5A, d.Bytes());
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_Blend(benchmark::State& state) {
    BenchSurface d(W(state), H(state), true), s(W(state), H(state), true);
    for (auto _ : state) {
        // A constant rate of 128, about half of 255, so both source and destination contribute to
        // the result.
        Engine()->Blend(d, 0, 0, s, 0, 0, W(state), H(state), 128);
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_BlendAMap(benchmark::State& state) {
    // The source must have an AMap, since that is what drives the blend; the destination is
    // measured with and without one.
    BenchSurface d(W(state), H(state), state.range(2) != 0), s(W(state), H(state), true);
    for (auto _ : state) {
        Engine()->BlendAMap(d, 0, 0, s, 0, 0, W(state), H(state));
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

// Common body of the two pixman references, which differ only in the operator. The destination is
// not refilled between iterations, so OVER blends onto its own earlier result from the second
// iteration on.
void Pixman(benchmark::State& state, pixman_op_t op) {
    BenchSurface d(W(state), H(state), true), s(W(state), H(state), true);
    pixman_image_t* pd = d.Pixman();
    pixman_image_t* ps = s.Pixman();
    for (auto _ : state) {
        pixman_image_composite32(op, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, W(state), H(state));
        benchmark::ClobberMemory();
    }
    // The images point into the surfaces, so they are dropped here, before s and d are destroyed
    // at the end of the function.
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    Done(state, d.Bytes());
}
void BM_PixmanSrc(benchmark::State& state) { Pixman(state, PIXMAN_OP_SRC); }
void BM_PixmanOver(benchmark::State& state) { Pixman(state, PIXMAN_OP_OVER); }

// Bilinear enlargement of a W x H surface to twice its size: range(2) picks
// the operation (0 colour, 1 whole pixels, 2 AMap).
void BM_StretchBilinear2x(benchmark::State& state) {
    BenchSurface s(W(state), H(state), true), d(2 * W(state), 2 * H(state), true);
    const float w = float(W(state)), h = float(H(state));
    for (auto _ : state) {
        // The choice is made again in every iteration, but one branch is tiny beside a stretch
        // that writes 1600 x 1200 pixels.
        switch (state.range(2)) {
            case 0: Engine()->CopyStretchInterp(d, 0, 0, 2 * w, 2 * h, s, 0, 0, w, h); break;
            case 1: Engine()->CopyStretchBilinearWithAlphaMap(d, 0, 0, 2 * w, 2 * h, s, 0, 0, w, h); break;
            default: Engine()->CopyStretchAMapInterp(d, 0, 0, 2 * w, 2 * h, s, 0, 0, w, h); break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.Bytes()));
    // Done would count W x H pixels, while the output here has twice the width and twice the
    // height. The factor 4 makes the figure a time per written pixel, as in the other benchmarks.
    state.counters["time/px"] = benchmark::Counter(double(state.iterations()) * 4 * W(state) * H(state),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// pixman: the destination samples the source through a 1/2 scale, bilinear,
// edges padded, composited with SRC.
void BM_PixmanBilinear2x(benchmark::State& state) {
    BenchSurface s(W(state), H(state), true), d(2 * W(state), 2 * H(state), true);
    pixman_image_t* ps = s.Pixman();
    pixman_image_t* pd = d.Pixman();
    pixman_transform_t t;
    // A pixman transform maps destination coordinates to source coordinates, so 0.5 enlarges by
    // two: destination column 1000 samples the source near column 500.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(ps, &t);
    pixman_image_set_filter(ps, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Samples near the border reach past the source. Padding repeats the edge pixel; the default
    // would mix in transparent black.
    pixman_image_set_repeat(ps, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, 2 * W(state), 2 * H(state));
        benchmark::ClobberMemory();
    }
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.Bytes()));
    state.counters["time/px"] = benchmark::Counter(double(state.iterations()) * 4 * W(state) * H(state),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The third argument is a 0 that these benchmarks do not read; it gives every benchmark the same
// three arguments.
void Sizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{64, 64}, {800, 600}, {2048, 2048}}) b->Args({w, h, 0});
}
// Each size runs twice; the kind arrives as range(2) and selects a destination without (0) or with
// (1) an AMap.
void SizesBothKinds(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{64, 64}, {800, 600}, {2048, 2048}})
        for (int kind : {0, 1}) b->Args({w, h, kind});
}

}  // namespace

// Benchmarks run in the order of registration, so each reference is printed next to the operations
// it is compared with.
BENCHMARK(BM_Memcpy)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_Copy)->Apply(SizesBothKinds)->ArgNames({"w", "h", "amap"});
BENCHMARK(BM_Memset)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_Fill)->Apply(SizesBothKinds)->ArgNames({"w", "h", "amap"});
BENCHMARK(BM_PixmanSrc)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_PixmanOver)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_Blend)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_BlendAMap)->Apply(SizesBothKinds)->ArgNames({"w", "h", "amap"});

// One reference at a single size serves for all three stretch operations below.
BENCHMARK(BM_PixmanBilinear2x)->Args({800, 600, 0})->ArgNames({"w", "h", ""});
BENCHMARK(BM_StretchBilinear2x)
    ->Args({800, 600, 0})
    ->Args({800, 600, 1})
    ->Args({800, 600, 2})
    ->ArgNames({"w", "h", "op"});

BENCHMARK_MAIN();
