// 200 sprites of 32 to 256 pixels a side (a third opaque, a third with source
// alpha, a third at a blend rate) composed at 800x600 by the software renderer,
// and the same scene through SDL2's software renderer (SDL_CreateSoftwareRenderer,
// textures in the matching blend modes), through pixman (one
// pixman_image_composite32 per sprite: SRC for the opaque ones, OVER for source
// alpha, OVER of the pixels as x8r8g8b8 through a solid mask of the rate for a
// blend rate, after a SRC fill of the frame), and view mode 1: the same sprites
// through the Direct3D view on the CPU device (build and draw of each frame),
// all timed alternately in one run.
//     sprite_bench [seconds per side, default 3]
#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "bench/support/timing.h"
#include "include/d3d9.h"
#include "include/graph.h"
#include "include/ref.h"
#include "include/view_transition.h"
#include "include/surface.h"
#include "platform/window/win.h"
#include "sprite/d3d/d3d_view.h"
#include "sprite/software/soft_renderer.h"

namespace {
using bench::NowMs;
using bench::Median;

constexpr int kW = 800, kH = 600, kSprites = 200;

// One sprite of the scene. Its index in the vector is its place in the drawing order for every
// renderer.
struct Item {
    int x, y, w, h;
    int kind;  // 0 opaque, 1 source alpha, 2 blend rate
    // 255 for kinds 0 and 1; 1 to 254 for kind 2, so a blended sprite is neither invisible nor
    // fully opaque.
    int rate;
    std::vector<uint32_t> pixels;  // ARGB8888 as both sides store it (B, G, R, A in memory)
};

// Builds the same scene on each run from a fixed seed. Every value comes from one generator, so
// adding, removing or reordering a draw changes all the items after it.
std::vector<Item> MakeScene() {
    std::mt19937 rng(2026);
    std::vector<Item> items;
    for (int i = 0; i < kSprites; ++i) {
        Item it;
        it.w = 32 + int(rng() % 225);
        it.h = 32 + int(rng() % 225);
        // Ranges from -64 to 799, so sprites can cross any edge of the frame, or miss it
        // altogether, and each renderer has to clip.
        it.x = int(rng() % (kW + 64)) - 64;
        it.y = int(rng() % (kH + 64)) - 64;
        it.kind = i % 3;
        it.rate = it.kind == 2 ? 1 + int(rng() % 254) : 255;
        it.pixels.resize(size_t(it.w) * it.h);
        const uint32_t base = rng() & 0xFFFFFF;
        for (int y = 0; y < it.h; ++y)
            for (int x = 0; x < it.w; ++x) {
                uint32_t a = 255;
                // A ramp from left to right, with its low six bits stirred by the row; it stays
                // within 0 to 255. For w = 100, x = 50, y = 5 it is 127 ^ 5 = 122.
                if (it.kind == 1) a = uint32_t((x * 255) / it.w) ^ uint32_t(y & 63);
                // The mask drops the carry out of the colour sum, which would otherwise spill into
                // the alpha byte.
                it.pixels[size_t(y) * it.w + x] = a << 24 | ((base + uint32_t(x * 3 + y * 5)) & 0xFFFFFF);
            }
        items.push_back(std::move(it));
    }
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const std::vector<Item> scene = MakeScene();
    // The last argument keeps a value already set in the environment, so the caller can choose
    // another platform.
    setenv("MOORVALE_PLATFORM", "headless", 0);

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
        // Copied row by row, because the surface's pitch need not equal the packed width of the
        // item's pixels.
        for (int y = 0; y < it.h; ++y) std::memcpy(s->GetPixelAddress(0, y), &it.pixels[size_t(y) * it.w], size_t(it.w) * 4);
        dravel::Sprite* sp = set.FindOrCreate(int(i) + 1);
        sp->SetSurface(s);
        s->Release();
        // z follows the index, giving overlapping sprites the same order as the SDL and pixman
        // loops, which simply walk the scene.
        sp->x = it.x, sp->y = it.y, sp->z = int(i);
        sp->blendRate = it.rate;
    }
    dravel::CSoftRenderer renderer;
    renderer.SetGraph(graph);

    // View mode 1 on the CPU device.
    namespace pw = platform::win;
    pw::WindowDesc desc;
    desc.title = "sprite_bench";
    desc.clientWidth = kW;
    desc.clientHeight = kH;
    pw::WindowHandle window =
        pw::CreateWindow(desc, [](pw::WindowHandle w, uint32_t m, pw::WParam wp, pw::LParam lp) {
            return pw::DefWindowProc(w, m, wp, lp);
        }, nullptr);
    auto d3d = Ref<d3d9::IDirect3D9>::Adopt(d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION));
    d3d9::PresentParameters pp;
    pp.swapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
    pp.deviceWindow = window;
    pp.backBufferWidth = kW;
    pp.backBufferHeight = kH;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = d3d9::D3DFMT_D16;
    Ref<d3d9::IDirect3DDevice9> device;
    if (!window || !d3d ||
        d3d9::Failed(d3d->CreateDevice(0, d3d9::D3DDEVTYPE_HAL, window, d3d9::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                       device.Put()))) {
        std::fprintf(stderr, "no CPU Direct3D device\n");
        return 1;
    }
    // Set before the transition and the view are created, and cleared again at the end before the
    // device is released.
    dravel::SetSharedDevice(device.Get());
    IViewTransitionD3D9* transition =
        static_cast<IViewTransitionD3D9*>(viewtrans::CreateInterface(IID_ViewTransitionD3D9));
    if (!transition) {
        std::fprintf(stderr, "no Direct3D transition\n");
        return 1;
    }
    dravel::CD3DView view(factory, graph, kW, kH);
    view.SetTransition(transition);
    dravel::SpriteSet none;
    // Build is part of the frame, so its cost is timed along with the drawing. The second set
    // stays empty, and nothing is presented.
    auto d3dFrame = [&] {
        view.Build(0, 0, set, none);
        device->BeginScene();
        view.Draw();
        device->EndScene();
    };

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
        // Kind 2 can share the blend mode of kind 1: its pixels all have alpha 255, so the alpha
        // mod below is its whole weight.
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
        // SDL queues render commands; without the flush the drawing could fall outside the timed
        // span.
        SDL_RenderFlush(sdl);
    };
    auto ourFrame = [&] { renderer.RenderView(target, 0, 0, set); };

    // pixman's.
    std::vector<uint32_t> pixmanPixels(size_t(kW) * kH);
    pixman_image_t* pixmanTarget = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, pixmanPixels.data(), kW * 4);
    // The images point into these copies. When the outer vector grows it moves the inner ones,
    // whose buffers stay at the same address, so the earlier pointers remain good.
    std::vector<std::vector<uint32_t>> pixmanCopies;
    std::vector<pixman_image_t*> pixmanSources, pixmanMasks;
    for (const Item& it : scene) {
        pixmanCopies.push_back(it.pixels);
        pixmanSources.push_back(pixman_image_create_bits(it.kind == 2 ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, it.w, it.h,
                                                         pixmanCopies.back().data(), it.w * 4));
        pixman_image_t* mask = nullptr;
        if (it.kind == 2) {
            // Widens the rate from 8 to 16 bits exactly: 255 becomes 65535 and 128 becomes 32896.
            const pixman_color_t rate{0, 0, 0, uint16_t(it.rate * 257)};
            mask = pixman_image_create_solid_fill(&rate);
        }
        // Null is stored for kinds 0 and 1 as well, to keep the index in step with pixmanSources;
        // the composite takes it as no mask.
        pixmanMasks.push_back(mask);
    }
    auto pixmanFrame = [&] {
        const pixman_color_t black{0, 0, 0, 0xFFFF};
        const pixman_rectangle16_t all{0, 0, kW, kH};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, pixmanTarget, &black, 1, &all);
        for (size_t i = 0; i < scene.size(); ++i) {
            const Item& it = scene[i];
            pixman_image_composite32(it.kind == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, pixmanSources[i], pixmanMasks[i],
                                     pixmanTarget, 0, 0, 0, 0, it.x, it.y, it.w, it.h);
        }
    };

    // Alternate rounds of frames so that both sides see the same machine state.
    std::vector<double> ours, theirs, mode1, pix;
    // One budget for all four renderers together: the default 3 gives 6000 ms. It is checked only
    // between full rounds, so each list ends with the same number of samples, a multiple of five.
    const double stop = NowMs() + 2000.0 * seconds;
    // One untimed frame each, so that first-use work stays out of the samples.
    ourFrame();
    sdlFrame();
    d3dFrame();
    pixmanFrame();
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
        for (int i = 0; i < 5; ++i) {
            const double t0 = NowMs();
            d3dFrame();
            mode1.push_back(NowMs() - t0);
        }
        for (int i = 0; i < 5; ++i) {
            const double t0 = NowMs();
            pixmanFrame();
            pix.push_back(NowMs() - t0);
        }
    }
    const double a = Median(ours), b = Median(theirs), c = Median(mode1), p = Median(pix);
    std::printf("scene: %d sprites 32..256 px at %dx%d (opaque, source alpha, blend rate by thirds), SIMD %s\n",
                kSprites, kW, kH, renderer.SIMD() ? "on" : "off");
    std::printf("software renderer:  %8.3f ms/frame  %7.1f fps  (%zu frames)\n", a, 1000.0 / a, ours.size());
    std::printf("SDL2 software:      %8.3f ms/frame  %7.1f fps  (%zu frames)\n", b, 1000.0 / b, theirs.size());
    std::printf("pixman:             %8.3f ms/frame  %7.1f fps  (%zu frames)\n", p, 1000.0 / p, pix.size());
    std::printf("view mode 1 (CPU):  %8.3f ms/frame  %7.1f fps  (%zu frames)\n", c, 1000.0 / c, mode1.size());
    // Ratios of median frame times: below 1 the first one named is the faster.
    std::printf("ratio (ours / SDL): %.3f   (ours / pixman): %.3f\n", a / b, a / p);
    std::printf("ratio (mode 1 / mode 0): %.3f   (mode 1 / SDL): %.3f\n", c / a, c / b);
    std::printf("pixels written per frame: %d opaque (the clear included), %d weighted\n", renderer.OpaqueFillCount(),
                renderer.BlendedFillCount());

    for (pixman_image_t* m : pixmanMasks)
        if (m) pixman_image_unref(m);
    for (pixman_image_t* src : pixmanSources) pixman_image_unref(src);
    pixman_image_unref(pixmanTarget);
    // The view gives up its device objects while the device still exists, and the window goes only
    // after the device created on it.
    view.ReleaseDeviceObjects();
    dravel::SetSharedDevice(nullptr);
    device.Reset();
    d3d.Reset();
    pw::DestroyWindow(window);
    // Textures go before their renderer, because SDL_DestroyRenderer frees any that remain and
    // their pointers would then be stale. The surface goes last, as the renderer draws into it.
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(sdlTarget);
    // The sprites and the target are let go while the graph and surface factory components still
    // exist.
    set.Clear();
    target->Release();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
    return 0;
}
