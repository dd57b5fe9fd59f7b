// The sprite engine with the program's CG manager and transitions: sprites
// that show a cached CG, cut-outs, a saved sprite read back by cgtool, and a
// software cross-fade between the previous and the current view.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "include/cgimage.h"
#include "include/cgmanager.h"
#include "include/view_transition.h"
#include "platform/pathmap.h"
#include "sprite/core/engine_fixture_test_support.h"
#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"

namespace {

using dravel::CPLAX;
using dravel::CSpriteManager;

// Checks that the engine's sprites and the CG manager's cache share surfaces without damaging each
// other, and that views and files made from sprites hold the expected pixels. The fixture packs
// two generated images into an archive, starts the decoder and the CG manager on it, then starts
// the engine. A test acts through the engine or its sprite manager, then compares raw pixel bytes
// and reference counts. The channel formulas make neighbouring pixels differ, so a rectangle taken
// from the wrong origin shows up as a mismatch.
fixtures::Image Pattern(int w, int h, bool alpha) {
    fixtures::Image img;
    img.width = w, img.height = h, img.alpha = alpha;
    // The cast widens before the multiplication, so the byte count is computed in size_t rather
    // than int.
    img.bgra.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.At(x, y);
            // Bytes run blue, green, red, alpha. The sizes used here do not wrap: 100 by 100 gives
            // at most 198 in a colour, and 20 by 10 gives at most 19 * 9 = 171 in alpha.
            p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 2), p[2] = uint8_t(x + y), p[3] = alpha ? uint8_t(x * y) : 255;
        }
    return img;
}

// Copies a rectangle row by row, so padding between rows never enters the comparison. The end
// pointer of a row is the address of column x + w; it is only a bound and is not read. The caller
// must keep the rectangle inside the surface.
std::vector<uint8_t> Pixels(ISurface* s, int x, int y, int w, int h) {
    std::vector<uint8_t> out;
    for (int j = 0; j < h; ++j) out.insert(out.end(), s->GetPixelAddress(x, y + j), s->GetPixelAddress(x + w, y + j));
    return out;
}

// Adds the decoder, the CG manager and a game folder to the engine fixture. The CG manager is
// initialised with system_, a different object from the `main` whose surface the engine draws to.
class EngineWithCGs : public dravel::testing::EngineFixture {
protected:
    EngineWithCGs() : EngineFixture(32, 24) {}
    void SetUp() override {
        EngineFixture::SetUp();
        decodecg::CreateComponent();
        cgmanager::CreateComponent();
        // The entries carry the .qnt extension, while the tests ask for "pic" and "big" without
        // it. Only "pic" has an alpha map.
        const std::vector<uint8_t> zfa = fixtures::WriteZFA({{"pic.qnt", 1, fixtures::WriteQNT(Pattern(20, 10, true))},
                                                             {"big.qnt", 2, fixtures::WriteQNT(Pattern(100, 100, false))}});
        game_.Put("codeCG.zfa", std::string(zfa.begin(), zfa.end()));
        // The archive is written and the folder set before Init receives system_.
        system_.gameFolder = platform::ToProgramPath(game_.GameDir()) + "\\";
        cg = cgmanager::GetManager();
        ASSERT_TRUE(cg->Init(&system_, 16 << 20));
        dravel::SetViewTransitionSource(viewtrans::CreateInterface);
        // The transition source is registered before the engine starts. If an assertion fails
        // here, the framework skips the test body, so the tests may rely on cg and the engine.
        ASSERT_TRUE(Init());
    }
    void TearDown() override {
        cgmanager::DestroyComponent();  // its cached surfaces go back to the factory
        decodecg::DestroyComponent();
        EngineFixture::TearDown();
    }
    // Returns a borrowed pointer without adding a reference. The sprite must exist, since the
    // result of Find is used unchecked.
    ISurface* SurfaceOf(int n) { return Manager().Current().Find(n)->surface; }
    // AddRef returns the count after adding, so one less is the count before the probe: with four
    // holders it returns 5 and this gives 4. Release then restores the count.
    int Holders(ISurface* s) {
        const int n = s->AddRef() - 1;
        s->Release();
        return n;
    }

    TempGameFolder game_;
    FakeMainSystem system_;
    ResponderScope responder_;
    ICGManager* cg = nullptr;
};

// Follows one cached surface through sharing, a first write, a second write and a rendered view. A
// sprite shares the cache's surface until something wants to write to it, and then gets its own
// copy.
TEST_F(EngineWithCGs, DrawingIntoASpriteLeavesTheCachedCGUntouched) {
    CPLAX& e = Engine();
    ASSERT_TRUE(e.SP_SetCG(1, "pic"));
    ASSERT_TRUE(e.SP_SetCG(2, "pic"));
    // This reference belongs to the test and is given back at the end; until then it counts in
    // each Holders(cached) below.
    ISurface* cached = cg->LoadSurface("pic");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(SurfaceOf(1), cached);
    EXPECT_EQ(SurfaceOf(2), cached);
    EXPECT_EQ(Holders(cached), 4);  // the cache, two sprites, this test
    const std::vector<uint8_t> original = Pixels(cached, 0, 0, 20, 10);

    // A draw plug-in asks for sprite 1's surface to draw into.
    ISurface* own = e.NumberToSurface()->Change(1);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, cached);
    EXPECT_EQ(Pixels(own, 0, 0, 20, 10), original);
    EXPECT_TRUE(own->HasAMap());
    // Overwrites the colours of the whole copy. If the copy shared memory with the cached CG, the
    // comparison with the original below would fail.
    graph::GetInterface(IID_Graph3)->Fill(own, 0, 0, 20, 10, 1, 2, 3);
    EXPECT_EQ(Holders(own), 1);
    EXPECT_EQ(SurfaceOf(2), cached);
    // Sprite 1 gave up its share when it took the copy, leaving the cache, sprite 2 and this test.
    EXPECT_EQ(Holders(cached), 3);
    EXPECT_EQ(Pixels(cached, 0, 0, 20, 10), original);
    // A second write goes to the same copy.
    EXPECT_EQ(e.NumberToSurface()->Change(1), own);

    // The view rendered into sprite 2 also takes a copy first.
    ASSERT_TRUE(e.SP_RenderView(2));
    EXPECT_NE(SurfaceOf(2), cached);
    EXPECT_EQ(Pixels(cached, 0, 0, 20, 10), original);
    // A second load returns the same surface with one more reference, so both pointers are
    // released.
    ISurface* again = cg->LoadSurface("pic");
    EXPECT_EQ(again, cached);
    EXPECT_EQ(Pixels(again, 0, 0, 20, 10), original);
    again->Release();
    cached->Release();
}

// Cuts rectangles out of a 100 by 100 image and checks how they are clipped to it, including edges
// whose sum does not fit in 32 bits.
TEST_F(EngineWithCGs, CutCGTable) {
    CSpriteManager& m = Manager();
    ISurface* big = cg->LoadSurface("big");
    ASSERT_NE(big, nullptr);
    // fromX and fromY give the clipped origin in the big image, wantW and wantH the clipped size.
    // A cut at -10 with width 50 ends at column 40, so 40 columns from 0 remain; one at 90 keeps
    // 10. INT32_MIN + INT32_MAX is -1, which ends left of the image. Failing rows leave the last
    // four values unused.
    struct Case {
        int x, y, w, h;
        bool ok;
        int fromX, fromY, wantW, wantH;
    } cases[] = {
        {-10, -10, 50, 50, true, 0, 0, 40, 40},
        {90, 95, 50, 50, true, 90, 95, 10, 5},
        {0, 0, 10, 65535, true, 0, 0, 10, 100},  // a large height means "to the bottom"
        {5, 7, 1, 1, true, 5, 7, 1, 1},
        {100, 0, 10, 10, false, 0, 0, 0, 0},  // entirely to the right
        {0, -10, 10, 10, false, 0, 0, 0, 0},  // entirely above
        {INT32_MIN, 0, INT32_MAX, 10, false, 0, 0, 0, 0},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, false, 0, 0, 0, 0},
        {-5, 0, INT32_MAX, 3, true, 0, 0, 100, 3},
    };
    // Each case gets a fresh number, 11 to 19, so a record left by an earlier case cannot hide a
    // failure.
    int n = 10;
    for (const Case& c : cases) {
        ++n;
        EXPECT_EQ(m.SetCutCG(n, "big", c.x, c.y, c.w, c.h), c.ok) << c.x << "," << c.y << "," << c.w << "," << c.h;
        if (!c.ok) {
            EXPECT_FALSE(m.Current().Exists(n));  // a failure makes no record
            continue;
        }
        ISurface* s = SurfaceOf(n);
        // The size checks are fatal because the pixel comparison below reads wantW by wantH pixels
        // and would run past a smaller surface.
        ASSERT_EQ(s->GetWidth(), c.wantW);
        ASSERT_EQ(s->GetHeight(), c.wantH);
        EXPECT_FALSE(s->HasAMap());
        EXPECT_EQ(Pixels(s, 0, 0, c.wantW, c.wantH), Pixels(big, c.fromX, c.fromY, c.wantW, c.wantH));
        // Unlike a sprite showing a whole CG, a cut-out has a surface of its own, held by the
        // sprite alone.
        EXPECT_EQ(Holders(s), 1);
    }
    EXPECT_FALSE(m.SetCutCG(50, "missing", 0, 0, 5, 5));
    EXPECT_FALSE(m.Current().Exists(50));
    big->Release();
}

TEST_F(EngineWithCGs, SavedSpriteDecodesBackThroughCgtool) {
    CPLAX& e = Engine();
    ASSERT_TRUE(e.SP_SetCG(1, "pic"));
    // The block gets alpha 200, where the pattern's alpha is at most 7 * 5 = 35. The saved file
    // therefore has to come from the sprite's own copy and not from the cached CG.
    graph::GetInterface(IID_Graph3)->FillAMap(e.NumberToSurface()->Change(1), 3, 2, 5, 4, 200);
    const std::string folder = platform::ToProgramPath(game_.Root()) + "\\";
    ASSERT_TRUE(e.SP_SaveCG(1, (folder + "saved.qnt").c_str()));
    EXPECT_FALSE(e.SP_SaveCG(2, (folder + "none.qnt").c_str()));  // no such sprite: no file
    EXPECT_FALSE(std::ifstream(game_.Root() + "/none.qnt").good());
    EXPECT_FALSE(e.SP_SaveCG(1, (folder + "no\\such\\folder\\x.qnt").c_str()));

    // The sprite's pixels, as RGBA, against cgtool's decode read by Pillow.
    ISurface* s = SurfaceOf(1);
    std::string rgba;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint8_t* p = s->GetPixelAddress(x, y);
            rgba += char(p[2]), rgba += char(p[1]), rgba += char(p[0]), rgba += char(p[3]);
        }
    const std::string raw = game_.Root() + "/want.rgba", png = game_.Root() + "/saved.png";
    std::ofstream(raw, std::ios::binary) << rgba;
    // The environment may name the tool folder and the Python interpreter; without it the current
    // folder and python3 are used.
    const char* bin = std::getenv("MOORVALE_BIN_DIR");
    const char* py = std::getenv("MOORVALE_PYTHON");
    const std::string decode =
        std::string(bin ? bin : ".") + "/cgtool decode " + game_.Root() + "/saved.qnt " + png + " >/dev/null";
    // Fatal, because the next command reads the PNG this one writes.
    ASSERT_EQ(std::system(decode.c_str()), 0);
    // The script exits with 0 only when the size is 20 by 10 and each RGBA byte matches the raw
    // file.
    const std::string check = std::string(py ? py : "python3") +
                              " -c \"import sys; from PIL import Image; "
                              "a = Image.open(sys.argv[1]).convert('RGBA'); "
                              "sys.exit(0 if a.size == (20, 10) and a.tobytes() == open(sys.argv[2], 'rb').read() "
                              "else 1)\" " +
                              png + " " + raw;
    EXPECT_EQ(std::system(check.c_str()), 0);
}

// Compares each transition frame with one mixed by the graph library from the two sprites'
// surfaces, then checks what ending the transition draws and stores.
TEST_F(EngineWithCGs, CrossFadeAtThreeRatesThenEndDrawsANormalFrame) {
    CPLAX& e = Engine();
    CSpriteManager& m = Manager();
    IGraph3* g = graph::GetInterface(IID_Graph3);
    ISurfaceFactory* f = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    // The leaving scene is sprite 1; the coming one hides it and shows sprite 2.
    ASSERT_TRUE(e.SP_CreatePixelOnly(1, 32, 24));
    ASSERT_TRUE(e.SP_CreatePixelOnly(2, 32, 24));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* a = SurfaceOf(1)->GetPixelAddress(x, y);
            uint8_t* b = SurfaceOf(2)->GetPixelAddress(x, y);
            a[0] = uint8_t(x * 8), a[1] = 255, a[2] = uint8_t(y * 10), a[3] = 255;
            b[0] = 0, b[1] = uint8_t(x * 3 + y), b[2] = 250, b[3] = 255;
        }
    // Sprite 2 is hidden for this frame, so Update draws sprite 1 alone and keeps that scene as
    // the previous view. Changing visibility before Update would leave the transition with the
    // wrong starting scene.
    e.SP_Show(2, false);
    ASSERT_TRUE(e.Update());
    const std::vector<uint8_t> leaving = Pixels(&main.surface, 0, 0, 32, 24);
    e.SP_Show(1, false);
    e.SP_Show(2, true);
    ASSERT_TRUE(m.BeginTransition(53));  // the plain cross-fade
    for (float rate : {0.0f, 0.5f, 1.0f}) {
        ASSERT_TRUE(e.TRANS_Update(rate)) << rate;
        // Expected: the leaving picture, the coming one blended over it at rate x 255.
        ISurface* want = f->CreatePixelOnly(32, 24, 32);
        g->Copy(want, 0, 0, SurfaceOf(1), 0, 0, 32, 24);
        // The rate is truncated to an integer, so 0.5 becomes 127.
        g->Blend(want, 0, 0, SurfaceOf(2), 0, 0, 32, 24, int(rate * 255.0f));
        // The mask drops the top byte of the view's pixel; the expected side is packed with red in
        // bits 16 to 23 to match.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(main.surface.At(x, y) & 0xFFFFFF,
                          (uint32_t(want->GetPixelAddress(x, y)[2]) << 16 |
                           uint32_t(want->GetPixelAddress(x, y)[1]) << 8 | want->GetPixelAddress(x, y)[0]))
                    << rate << " at " << x << "," << y;
        want->Release();
        // At rate 0 the frame must equal the leaving picture in its fourth byte too, which the
        // masked comparison does not cover.
        if (rate == 0.0f) {
            EXPECT_EQ(Pixels(&main.surface, 0, 0, 32, 24), leaving);
        }
    }
    // Only drawn frames renew the previous view: it still shows the leaving scene.
    EXPECT_TRUE(m.Previous().Find(1)->show);
    const int presented = main.surface.presented;
    // Ending draws and presents exactly one normal frame. That frame also renews the previous
    // view, so sprite 1 is hidden there afterwards.
    ASSERT_TRUE(m.EndTransition());
    EXPECT_EQ(main.surface.presented, presented + 1);
    EXPECT_EQ(Pixels(&main.surface, 0, 0, 32, 24), Pixels(SurfaceOf(2), 0, 0, 32, 24));
    EXPECT_FALSE(m.Previous().Find(1)->show);
    EXPECT_FALSE(e.TRANS_Update(0.5f));  // ended
}

}  // namespace
