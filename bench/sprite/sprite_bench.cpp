// 200 sprites of 32 to 256 pixels a side (a third opaque, a third with source
// alpha, a third at a blend rate) composed at 800x600 by the software renderer,
// and the same scene through SDL2's software renderer (SDL_CreateSoftwareRenderer,
// textures in the matching blend modes), timed alternately in one run.
//     sprite_bench [seconds per side, default 3]
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "include/graph.h"
#include "include/surface.h"
#include "sprite/software/soft_renderer.h"

namespace {

constexpr int kW = 800, kH = 600, kSprites = 200;

struct Item {
    int x, y, w, h;
    int kind;  // 0 opaque, 1 source alpha, 2 blend rate
    int rate;
    std::vector<uint32_t> pixels;  // ARGB8888 as both sides store it (B, G, R, A in memory)
};

std::vector<Item> MakeScene() {
    std::mt19937 rng(2026);
    std::vector<Item> items;
    for (int i = 0; i < kSprites; ++i) {
        Item it;
        it.w = 32 + int(rng() % 225);
        it.h = 32 + int(rng() % 225);
        it.x = int(rng() % (kW + 64)) - 64;
        it.y = int(rng() % (kH + 64)) - 64;
        it.kind = i % 3;
        it.rate = it.kind == 2 ? 1 + int(rng() % 254) : 255;
        it.pixels.resize(size_t(it.w) * it.h);
        const uint32_t base = rng() & 0xFFFFFF;
        for (int y = 0; y < it.h; ++y)
            for (int x = 0; x < it.w; ++x) {
                uint32_t a = 255;
                if (it.kind == 1) a = uint32_t((x * 255) / it.w) ^ uint32_t(y & 63);
                it.pixels[size_t(y) * it.w + x] = a << 24 | ((base + uint32_t(x * 3 + y * 5)) & 0xFFFFFF);
            }
        items.push_back(std::move(it));
    }
    return items;
}

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const std::vector<Item> scene = MakeScene();

    // Ours.
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    ISurfaceFactory* factory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    IGraph3* graph = graph::GetInterface(IID_Graph3);
    graph->Init();
    ISurface* target = factory->Create(kW, kH, 32);
    dravel::SpriteSet set;
    set.Bind(factory, graph);
    for (size_t i = 0; i < scene.size(); ++i) {
        const Item& it = scene[i];
        ISurface* s = it.kind == 1 ? factory->Create(it.w, it.h, 32) : factory->CreatePixelOnly(it.w, it.h, 32);
        for (int y = 0; y < it.h; ++y) std::memcpy(s->GetPixelAddress(0, y), &it.pixels[size_t(y) * it.w], size_t(it.w) * 4);
        dravel::Sprite* sp = set.FindOrCreate(int(i) + 1);
        sp->SetSurface(s);
        s->Release();
        sp->x = it.x, sp->y = it.y, sp->z = int(i);
        sp->blendRate = it.rate;
    }
    dravel::CSoftRenderer renderer;
    renderer.SetGraph(graph);

    // SDL's.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Surface* sdlTarget = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(sdlTarget);
    if (!sdlTarget || !sdl) {
        std::fprintf(stderr, "SDL software renderer: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<SDL_Texture*> textures;
    for (const Item& it : scene) {
        SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, it.w, it.h);
        SDL_UpdateTexture(t, nullptr, it.pixels.data(), it.w * 4);
        SDL_SetTextureBlendMode(t, it.kind == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (it.kind == 2) SDL_SetTextureAlphaMod(t, Uint8(it.rate));
        textures.push_back(t);
    }
    auto sdlFrame = [&] {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (size_t i = 0; i < scene.size(); ++i) {
            const SDL_Rect r{scene[i].x, scene[i].y, scene[i].w, scene[i].h};
            SDL_RenderCopy(sdl, textures[i], nullptr, &r);
        }
        SDL_RenderFlush(sdl);
    };
    auto ourFrame = [&] { renderer.RenderView(target, 0, 0, set); };

    // Alternate rounds of frames so that both sides see the same machine state.
    std::vector<double> ours, theirs;
    const double stop = NowMs() + 2000.0 * seconds;
    ourFrame();
    sdlFrame();
    while (NowMs() < stop) {
        for (int i = 0; i < 5; ++i) {
            const double t0 = NowMs();
            ourFrame();
            ours.push_back(NowMs() - t0);
        }
        for (int i = 0; i < 5; ++i) {
            const double t0 = NowMs();
            sdlFrame();
            theirs.push_back(NowMs() - t0);
        }
    }
    const double a = Median(ours), b = Median(theirs);
    std::printf("scene: %d sprites 32..256 px at %dx%d (opaque, source alpha, blend rate by thirds), SIMD %s\n",
                kSprites, kW, kH, renderer.SIMD() ? "on" : "off");
    std::printf("software renderer:  %8.3f ms/frame  %7.1f fps  (%zu frames)\n", a, 1000.0 / a, ours.size());
    std::printf("SDL2 software:      %8.3f ms/frame  %7.1f fps  (%zu frames)\n", b, 1000.0 / b, theirs.size());
    std::printf("ratio (ours / SDL): %.3f\n", a / b);
    std::printf("pixels written per frame: %d opaque (the clear included), %d weighted\n", renderer.OpaqueFillCount(),
                renderer.BlendedFillCount());

    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(sdlTarget);
    set.Clear();
    target->Release();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
    return 0;
}
