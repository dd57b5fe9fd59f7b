// Time per 800 x 600 frame of each software effect at rates 0.25, 0.5 and
// 0.75 (one Update, both pictures already drawn), and the time Begin takes
// for the effects that prepare tables. The cross-fade is set
// against pixman on the same surfaces: OVER of the coming picture through a
// constant mask (the blend alone), and SRC of the leaving picture followed by
// that OVER (the whole cross-fade).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>

#include "include/graph.h"
#include "include/surface.h"
#include "include/view_transition.h"
#include "transitions/random.h"

namespace {

constexpr int kW = 800, kH = 600;

ISurfaceFactory* Factory() {
    static ISurfaceFactory* f = [] {
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        graph::GetInterface(IID_Graph3)->Init();
        return surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    }();
    return f;
}

void Noise(ISurface* s, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < s->GetHeight(); ++y) {
        uint8_t* p = s->GetPixelAddress(0, y);
        for (int i = 0; i < 4 * s->GetWidth(); ++i) p[i] = uint8_t(rng());
    }
}

struct Scene {
    Scene() {
        Factory();
        t = static_cast<IViewTransition*>(viewtrans::CreateInterface(IID_ViewTransition));
        t->Create(kW, kH);
        Noise(t->GetAfterSurface(), 1);
        Noise(t->GetBeforeSurface(), 2);
        screen = Factory()->CreatePixelOnly(kW, kH, 32);
        Noise(screen, 3);
    }
    ~Scene() {
        screen->Release();
        t->Release();
    }
    pixman_image_t* Pixman(ISurface* s, pixman_format_code_t f) {
        return pixman_image_create_bits(f, kW, kH, reinterpret_cast<uint32_t*>(s->GetPixelAddress(0, 0)),
                                        s->GetPitch());
    }
    IViewTransition* t;
    ISurface* screen;
};

float Rate(const benchmark::State& s) { return float(s.range(1)) / 100.0f; }

void Frame(benchmark::State& state) {
    Scene scene;
    viewtrans::ResetRandom();
    scene.t->Begin(int(state.range(0)));
    const float rate = Rate(state);
    for (auto _ : state) {
        scene.t->Update(scene.screen, rate);
        benchmark::ClobberMemory();
    }
    scene.t->End();
    state.counters["px/s"] = benchmark::Counter(double(state.iterations()) * kW * kH, benchmark::Counter::kIsRate);
}

// Begin of the effects that make tables or pictures (and draw random numbers)
// there: the hitch when a transition starts.
void BeginEnd(benchmark::State& state) {
    Scene scene;
    const int type = int(state.range(0));
    for (auto _ : state) {
        viewtrans::ResetRandom();
        scene.t->Begin(type);
        scene.t->End();
    }
}

// pixman: OVER of the coming (opaque) picture through a constant mask of
// (int)(rate x 255), with or without the SRC copy of the leaving one first.
void Pixman(benchmark::State& state, bool withCopy) {
    Scene scene;
    pixman_image_t* d = scene.Pixman(scene.screen, PIXMAN_a8r8g8b8);
    pixman_image_t* o = scene.Pixman(scene.t->GetAfterSurface(), PIXMAN_x8r8g8b8);
    pixman_image_t* n = scene.Pixman(scene.t->GetBeforeSurface(), PIXMAN_x8r8g8b8);
    const uint16_t a = uint16_t(int(Rate(state) * 255.0f) * 257);
    const pixman_color_t c{0, 0, 0, a};
    pixman_image_t* mask = pixman_image_create_solid_fill(&c);
    for (auto _ : state) {
        if (withCopy) pixman_image_composite32(PIXMAN_OP_SRC, o, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_composite32(PIXMAN_OP_OVER, n, mask, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* i : {mask, n, o, d}) pixman_image_unref(i);
    state.counters["px/s"] = benchmark::Counter(double(state.iterations()) * kW * kH, benchmark::Counter::kIsRate);
}
void BM_PixmanOverConstMask(benchmark::State& s) { Pixman(s, false); }
void BM_PixmanSrcThenOverConstMask(benchmark::State& s) { Pixman(s, true); }

void CrossFadeRates(benchmark::internal::Benchmark* b) {
    for (int r : {25, 50, 75}) b->Args({53, r});
}

// One type of each effect and setting.
void Effects(benchmark::internal::Benchmark* b) {
    for (int type : {53, 6, 12, 13, 45, 46, 48, 24, 7, 8, 9, 43, 36, 20, 21, 25, 28, 14, 16,  //
                     47, 49, 34, 40, 41, 50, 51, 35, 37, 31, 39, 57})
        for (int r : {25, 50, 75}) b->Args({type, r});
}

}  // namespace

BENCHMARK(BM_PixmanOverConstMask)->Apply(CrossFadeRates)->ArgNames({"", "rate%"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanSrcThenOverConstMask)->Apply(CrossFadeRates)->ArgNames({"", "rate%"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BeginEnd)->Name("BM_Begin")->ArgName("type")->Arg(24)->Arg(47)->Arg(49)->Arg(34)->Arg(35)->Arg(37)->Unit(benchmark::kMicrosecond);
BENCHMARK(Frame)->Name("BM_Effect")->Apply(Effects)->ArgNames({"type", "rate%"})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
