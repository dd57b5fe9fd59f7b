// Copy and Fill against memcpy and memset of the same bytes; Blend and
// BlendAMap against pixman's SRC and OVER on the same surfaces.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "graph.h"

namespace {

// A memory surface with the factory's layout: rows padded to 16 bytes, 40
// spare bytes after the last row, the base 8-byte aligned.
class BenchSurface final : public ISurface {
public:
    BenchSurface(int w, int h, bool hasAMap) : w_(w), h_(h), pitch_((w * 4 + 15) & ~15), hasAMap_(hasAMap) {
        buffer_.reset(static_cast<uint8_t*>(std::aligned_alloc(64, (size_t(pitch_) * h + 40 + 63) / 64 * 64)));
        std::mt19937 rng(5);
        for (size_t i = 0; i < size_t(pitch_) * h; ++i) buffer_.get()[i] = uint8_t(rng());
    }
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    uint8_t* GetPixelAddress(int x, int y) override { return buffer_.get() + x * 4 + ptrdiff_t(y) * pitch_; }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return pitch_; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAMap() override { return hasAMap_; }

    pixman_image_t* Pixman() {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, w_, h_, reinterpret_cast<uint32_t*>(buffer_.get()), pitch_);
    }
    size_t Bytes() const { return size_t(pitch_) * h_; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    int w_, h_, pitch_;
    bool hasAMap_;
    std::unique_ptr<uint8_t, Free> buffer_;
};

IGraph3* Engine() {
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

void Done(benchmark::State& state, size_t bytesPerIteration) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerIteration));
    state.counters["time/px"] = benchmark::Counter(double(state.iterations()) * W(state) * H(state),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Destination with AMap (colour-only forms) when range(2) is 1, else without.
void BM_Copy(benchmark::State& state) {
    BenchSurface d(W(state), H(state), state.range(2) != 0), s(W(state), H(state), true);
    for (auto _ : state) {
        Engine()->Copy(&d, 0, 0, &s, 0, 0, W(state), H(state));
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_Memcpy(benchmark::State& state) {
    BenchSurface d(W(state), H(state), false), s(W(state), H(state), true);
    for (auto _ : state) {
        std::memcpy(d.GetPixelAddress(0, 0), s.GetPixelAddress(0, 0), d.Bytes());
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_Fill(benchmark::State& state) {
    BenchSurface d(W(state), H(state), state.range(2) != 0);
    for (auto _ : state) {
        Engine()->Fill(&d, 0, 0, W(state), H(state), 10, 20, 30);
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_Memset(benchmark::State& state) {
    BenchSurface d(W(state), H(state), false);
    for (auto _ : state) {
        std::memset(d.GetPixelAddress(0, 0), 0x5A, d.Bytes());
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_Blend(benchmark::State& state) {
    BenchSurface d(W(state), H(state), true), s(W(state), H(state), true);
    for (auto _ : state) {
        Engine()->Blend(&d, 0, 0, &s, 0, 0, W(state), H(state), 128);
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void BM_BlendAMap(benchmark::State& state) {
    BenchSurface d(W(state), H(state), state.range(2) != 0), s(W(state), H(state), true);
    for (auto _ : state) {
        Engine()->BlendAMap(&d, 0, 0, &s, 0, 0, W(state), H(state));
        benchmark::ClobberMemory();
    }
    Done(state, d.Bytes());
}

void Pixman(benchmark::State& state, pixman_op_t op) {
    BenchSurface d(W(state), H(state), true), s(W(state), H(state), true);
    pixman_image_t* pd = d.Pixman();
    pixman_image_t* ps = s.Pixman();
    for (auto _ : state) {
        pixman_image_composite32(op, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, W(state), H(state));
        benchmark::ClobberMemory();
    }
    pixman_image_unref(ps);
    pixman_image_unref(pd);
    Done(state, d.Bytes());
}
void BM_PixmanSrc(benchmark::State& state) { Pixman(state, PIXMAN_OP_SRC); }
void BM_PixmanOver(benchmark::State& state) { Pixman(state, PIXMAN_OP_OVER); }

void Sizes(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{64, 64}, {800, 600}, {2048, 2048}}) b->Args({w, h, 0});
}
void SizesBothKinds(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{64, 64}, {800, 600}, {2048, 2048}})
        for (int kind : {0, 1}) b->Args({w, h, kind});
}

}  // namespace

BENCHMARK(BM_Memcpy)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_Copy)->Apply(SizesBothKinds)->ArgNames({"w", "h", "amap"});
BENCHMARK(BM_Memset)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_Fill)->Apply(SizesBothKinds)->ArgNames({"w", "h", "amap"});
BENCHMARK(BM_PixmanSrc)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_PixmanOver)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_Blend)->Apply(Sizes)->ArgNames({"w", "h", ""});
BENCHMARK(BM_BlendAMap)->Apply(SizesBothKinds)->ArgNames({"w", "h", "amap"});

BENCHMARK_MAIN();
