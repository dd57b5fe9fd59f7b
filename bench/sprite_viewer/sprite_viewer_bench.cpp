// The sprite viewer open on 5,000 sprites, headless: every 80 ms (virtual)
// its timer takes the snapshot, sorts it, draws the visible rows, the sample
// under the mouse, the zoom view and the status bar, and the pump paints
// them. The engine is a table of 5,000 records with 64 x 48 32-bit surfaces
// behind the viewer's engine reads (a map lookup per sprite, as the engine's
// own). Prints the CPU time per tick and its share of one core (the tick's
// time over the 80 ms it has; goal: under 5%), for the list sorted by number
// and by z (a full stable sort every tick).
// Usage: sprite_viewer_bench [--quick]
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/headless_tool_bench.h"
#include "debugger/sprite/dpsprite.h"
#include "debugger/sprite/engine_reads.h"
#include "platform/window/headless.h"

namespace {

namespace hl = platform::win::headless;

class Surface final : public ISurface {
public:
    Surface(int w, int h) : w_(w), h_(h), bytes_(size_t(w) * h * 4, 0x80) {}
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    uint8_t* GetPixelAddress(int x, int y) override { return bytes_.data() + (size_t(y) * w_ + x) * 4; }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return w_ * 4; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAMap() override { return false; }

private:
    int w_, h_;
    std::vector<uint8_t> bytes_;
};

std::map<int, dravel::SpriteDebugRecord> g_sprites;
std::vector<int> g_numbers;

const dpsprite::EngineReads kReads{
    [](int** n, int* c) {
        g_numbers.clear();
        for (auto& [k, v] : g_sprites) g_numbers.push_back(k);
        *n = g_numbers.data();
        *c = int(g_numbers.size());
        return true;
    },
    [] { return true; },
    [] { return int32_t(0); },
    [] { return false; },
    [](int32_t n, dravel::SpriteDebugRecord* out) {
        auto it = g_sprites.find(n);
        if (it == g_sprites.end()) return false;
        *out = it->second;
        return true;
    },
    [](int32_t) { return false; },
    [] { return int32_t(0); },
    [](int32_t) -> ISurface* { return nullptr; },
    [](int32_t, int32_t*, int32_t*) { return false; },
};

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && !std::strcmp(argv[1], "--quick");
    const bench::HeadlessHome home("spriteviewer-bench");

    std::mt19937 rng(5);
    static Surface surface(64, 48);
    for (int n = 0; n < 5000; ++n) {
        dravel::SpriteDebugRecord r;
        r.x = int(rng() % 800), r.y = int(rng() % 600), r.z = int(rng() % 100);
        r.blendRate = int(rng() % 256), r.drawMethod = int(rng() % 4), r.show = rng() % 8 ? 1 : 0;
        r.surface = &surface, r.width = 64, r.height = 48;
        g_sprites[n * 3] = r;
    }
    dpsprite::SetEngineReads(&kReads);
    if (!dpsprite::CreatePlugin(nullptr) || !dpsprite::Current()->Open()) return 1;
    dpsprite::MainWindow& viewer = *dpsprite::Current()->mainWindow;
    dpsprite::ListWindow& list = *viewer.sub->list;
    // A selected sprite zoomed in, the mouse over a row of the list.
    hl::MouseMoveTo(list.hwnd, {40, 24 + 8 + 12 * 3 + 6});
    hl::Click(list.hwnd, {40, 24 + 8 + 12 * 3 + 6});
    viewer.view->zoom = 4;
    const int ticks = quick ? 50 : 500;
    std::printf("sprite viewer, 5000 sprites, %d ticks of 80 ms\n", ticks);
    for (uint32_t sortType : {1u, 64u}) {
        list.sortType = sortType;
        const double perTick = bench::CpuPerTick(5, ticks, 80);
        std::printf("  sorted by %-6s %7.3f ms per tick, %5.2f%% of one core (goal < 5%%)\n",
                    sortType == 1 ? "number" : "z", perTick * 1e3, perTick / 0.080 * 100);
    }
    std::printf("  rows listed %zu, shown %d\n", viewer.rows.rows.size(), viewer.rows.shownCount);
    dpsprite::Current()->Close();
    dpsprite::DestroyPlugin();
    dpsprite::SetEngineReads(nullptr);
    return 0;
}
