// The idle Update of the parts engine (step and refresh passes) over 100,
// 1,000 and 5,000 parts in chains three deep, each with a CG in slot 1, plain
// and zoomed/rotated, against a loop that makes the same sprite-engine calls
// with the same values directly. Both sides are timed alternately in one run
// over the real sprite engine on a fake main system.
//     parts_bench [seconds per case, default 1] [part count] [plain|turned]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/interface_map.h"
#include "bench/support/timing.h"
#include "include/cgmanager.h"
#include "include/fenna_gui_engine.h"
#include "include/sprite_engine.h"
#include "parts/engine.h"
#include "platform/pathmap.h"
#include "sprite/core/engine_test_support.h"
#include "sprite/core/plax.h"
#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/temp_game.h"

namespace {

// One sprite's calls of a refresh, as the engine makes them.
struct Call {
    int n;
    int x, y, z, rate, method;
    int add[3], mul[3];
    bool show;
    bool transformed;
    // Four corners of six values each: x, y, z, q, u, v. Corner k starts at index k * 6.
    float corners[24];
};

// Kept out of line so that the reference remains a real call and is not folded into the timing
// lambda. Every number in calls must belong to a living sprite, because the result of Find is used
// unchecked.
__attribute__((noinline)) void Direct(dravel::CPLAX& e, const std::vector<Call>& calls) {
    for (const Call& c : calls) {
        // A sprite is placed either by its four corners or by x and y. The mode is set in both
        // branches, so each sprite costs a mode call as well as a placing call.
        if (c.transformed) {
            dravel::SP_SetSpriteTransformMode(c.n, 1);
            dravel::SP_SetSpriteTransformPos(c.n, c.corners[0], c.corners[1], c.corners[2], c.corners[3], c.corners[4],
                                             c.corners[5], c.corners[6], c.corners[7], c.corners[8], c.corners[9],
                                             c.corners[10], c.corners[11], c.corners[12], c.corners[13], c.corners[14],
                                             c.corners[15], c.corners[16], c.corners[17], c.corners[18], c.corners[19],
                                             c.corners[20], c.corners[21], c.corners[22], c.corners[23]);
        } else {
            dravel::SP_SetSpriteTransformMode(c.n, 0);
            e.SP_SetPos(c.n, c.x, c.y);
        }
        e.SP_SetZ(c.n, c.z);
        e.SP_Show(c.n, c.show);
        e.SP_SetBlendRate(c.n, c.rate);
        e.SP_SetDrawMethod(c.n, c.method);
        dravel::SP_SetAddColor(c.n, c.add[0], c.add[1], c.add[2], 0);
        dravel::SP_SetMultipleColor(c.n, c.mul[0], c.mul[1], c.mul[2]);
        e.SpriteManager()->Current().Find(c.n)->alphaClipper = -1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    // 0 means all counts. A number other than 100, 1000 or 5000 matches no case, and only the
    // table heading is printed.
    const int onlyCount = argc > 2 ? std::atoi(argv[2]) : 0;
    const std::string onlyPlacement = argc > 3 ? argv[3] : "";
    // The last argument 0 keeps a platform that the environment already names.
    setenv("MOORVALE_PLATFORM", "headless", 0);

    TempGameFolder game;
    fixtures::Image img;
    img.width = 32, img.height = 24, img.alpha = false;
    // 32 * 24 * 4 = 3,072 bytes, all 128: a flat grey picture, since the benchmark measures calls
    // and not drawing.
    img.bgra.assign(size_t(32 * 24 * 4), 128);
    const std::vector<uint8_t> zfa = fixtures::WriteZFA({{"pic.qnt", 1, fixtures::WriteQNT(img)}});
    game.Put("codeCG.zfa", std::string(zfa.begin(), zfa.end()));
    // Two fake systems are in use: this one gives the CG manager its game folder, while main
    // serves the sprite engine and the global interface map.
    FakeMainSystem cgSystem;
    cgSystem.gameFolder = platform::ToProgramPath(game.GameDir()) + "\\";

    dravel::testing::FakeEngineSystem main(800, 600);
    surfacefactory::CreateComponent();
    graph::CreateComponent();
    drawpluginmanager::CreateComponent();
    dravel::CreateComponent();
    // The map has to exist before the main system can be stored in its slot, which the next
    // statement does.
    base::CreateInterfaceMap();
    *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&main);
    decodecg::CreateComponent();
    cgmanager::CreateComponent();
    // Either start-up failing ends the run, since no case could load its picture or make its
    // sprites.
    if (!cgmanager::GetManager()->Init(&cgSystem, 16 << 20) || !dravel::CurrentEngine()->Init(&main)) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    dravel::CPLAX& e = *dravel::CurrentEngine();

    std::printf("%-8s %-12s %12s %12s %8s\n", "parts", "placement", "engine us", "direct us", "ratio");
    for (int count : {100, 1000, 5000}) {
        for (bool turned : {false, true}) {
            if ((onlyCount && count != onlyCount) || (!onlyPlacement.empty() && onlyPlacement != (turned ? "turned" : "plain")))
                continue;
            // Each case gets a fresh parts engine, destroyed at the end of the loop body, so parts
            // of an earlier case do not add to a later one.
            fenna::CreateComponent();
            fenna::CFennaGUIEngine& parts = *fenna::Engine();
            parts.Init();
            fenna::CPartsList& list = *parts.PartsList();
            for (int i = 1; i <= count; ++i) {
                fenna::CParts& p = *list.GetParts(i);
                p.x = 10 + i % 7;
                p.y = 5 + i % 5;
                p.alpha = 250;
                // Parts 1, 4, 7 and so on are roots. Part 2 hangs on 1 and part 3 on 2, then part
                // 4 starts a new chain; with 100 parts the last one is a root alone.
                if (i % 3 != 1) p.parentPartsNumber = i - 1;  // chains of three
                // Every part is turned and enlarged, not just the roots, so each level of a chain
                // has a transform of its own.
                if (turned) p.magX = p.magY = 1.1f, p.rotateZ = 5.0f;
                list.GetCGSprite(i, 1)->SetCG("pic", 0);
            }
            // Has to come before the copying below, which reads what this pass pushed into the
            // sprites. It also takes the first-time work out of the timed updates.
            parts.Update(16, false);
            // The reference makes the calls with the values the engine pushed.
            std::vector<Call> calls;
            for (int i = 1; i <= count; ++i) {
                const int n = list.GetCGSprite(i, 1)->GetSpriteNumber();
                dravel::Sprite* s = e.SpriteManager()->Current().Find(n);
                Call c{};
                c.n = n, c.x = s->x, c.y = s->y, c.z = s->z, c.rate = s->blendRate, c.method = s->drawMethod;
                c.add[0] = s->add.r, c.add[1] = s->add.g, c.add[2] = s->add.b;
                c.mul[0] = s->multiply.r, c.mul[1] = s->multiply.g, c.mul[2] = s->multiply.b;
                c.show = s->show;
                // Decides which placing call Direct makes, so the reference follows the path the
                // engine took for this sprite.
                c.transformed = s->transformMode == 1;
                for (int k = 0; k < 4; ++k) {
                    const float v[6] = {s->corners[k].x, s->corners[k].y, s->corners[k].z, s->corners[k].q,
                                        s->tex[k].u, s->tex[k].v};
                    // Corner 2, for example, fills indexes 12 to 17, in the order
                    // SP_SetSpriteTransformPos receives them.
                    std::copy(v, v + 6, c.corners + k * 6);
                }
                calls.push_back(c);
            }
            // Both sides work on the same sprites. Direct writes the values they already hold, so
            // its turns do not change what the engine finds on its next one.
            const auto [a, b] = bench::AlternatingMediansUs(
                seconds, [&] { parts.Update(16, false); }, [&] { Direct(e, calls); });
            // A ratio above 1 is the parts engine's own cost on top of the bare sprite calls.
            std::printf("%-8d %-12s %12.1f %12.1f %8.2f\n", count, turned ? "turned" : "plain", a, b, a / b);
            fenna::DestroyComponent();
        }
    }

    // Components go down after those that were built on them, and the interface map goes last.
    cgmanager::DestroyComponent();
    decodecg::DestroyComponent();
    dravel::DestroyComponent();
    drawpluginmanager::DestroyComponent();
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
    base::DestroyInterfaceMap();
    return 0;
}
