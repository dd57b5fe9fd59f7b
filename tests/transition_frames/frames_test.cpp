// Frames of every software effect family at rates 0.25, 0.5 and 0.75 between
// two CGs loaded through the CG manager. Each transition is driven the way
// the sprite engine's software renderer drives it: the leaving scene drawn
// into the after picture and the coming one into the before picture, then
// Update on the main surface, whose frame is written as a PNG and compared
// with tests/fixtures/transitions/. With MOORVALE_WRITE_TRANSITION_GOLDENS set
// to a folder the frames are written there instead (to make the goldens).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "include/cgimage.h"
#include "include/cgmanager.h"
#include "include/d3d9.h"
#include "include/graph.h"
#include "include/ref.h"
#include "include/surface.h"
#include "include/view_transition.h"
#include "platform/pathmap.h"
#include "platform/window/headless.h"
#include "platform/window/win.h"
#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"
#include "tests/support/transition_scenes_test_support.h"
#include "transitions/random.h"

namespace {

using transition_scenes::kH;
using transition_scenes::kW;
using transition_scenes::NewScene;
using transition_scenes::OldScene;
using transition_scenes::ReadPng;

// Ends in a slash, so a file name can be appended directly.
std::string FixtureDir() {
    const char* src = std::getenv("MOORVALE_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/fixtures/transitions/";
}

// Alpha is written as 255 whatever the surface holds, so the comparison with a golden rests on the
// colour bytes.
bool WritePng(const std::string& path, ISurface* s) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(s->GetWidth());
    img.height = uint32_t(s->GetHeight());
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> px;
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x) {
            const uint8_t* p = s->GetPixelAddress(x, y);
            px.insert(px.end(), {p[0], p[1], p[2], 255});
        }
    // A row stride of 0 tells libpng that the rows are packed without gaps, as px is built.
    return png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

// On a little-endian machine a 0xAARRGGBB word lies in memory as B, G, R, A, which is why the
// words can be handed over as PNG_FORMAT_BGRA.
bool WritePixels(const std::string& path, const std::vector<uint32_t>& px, int w, int h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(w);
    img.height = uint32_t(h);
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> opaque(px);
    // Forces alpha to 255, as WritePng() does, so what an effect leaves in the alpha of the back
    // buffer does not count.
    for (auto& p : opaque) p |= 0xFF000000u;
    return png_image_write_to_file(&img, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

// One type of each effect family and setting.
const int kTypes[] = {53, 6, 12, 13, 45, 46, 48, 24, 7, 8, 9, 43, 44, 36,
                      20, 21, 22, 23, 25, 26, 28, 29, 14, 15, 16, 17,
                      47, 49, 34, 40, 41, 50, 51, 35, 37, 31, 39, 54, 55, 56, 57, 58, 59, 60};
// These rates are exact in binary, so int(rate * 100) in the file names gives exactly 25, 50 and
// 75. A rate that is not exact could be cut to the number below.
const float kRates[] = {0.25f, 0.5f, 0.75f};

// Gives each test fresh components and a game folder whose CG archive holds the two scenes under
// the names the tests load. The tests initialise the CG manager themselves and must release their
// surfaces before TearDown() destroys the components.
class TransitionFrames : public ::testing::Test {
protected:
    void SetUp() override {
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        graph::GetInterface(IID_Graph3)->Init();
        decodecg::CreateComponent();
        cgmanager::CreateComponent();
        const std::vector<uint8_t> zfa = fixtures::WriteZFA({{"old.qnt", 1, fixtures::WriteQNT(OldScene())},
                                                             {"new.qnt", 2, fixtures::WriteQNT(NewScene())}});
        game_.Put("codeCG.zfa", std::string(zfa.begin(), zfa.end()));
        // GameDir() has no separator at its end, so one is added here in the program's own path
        // form.
        system_.gameFolder = platform::ToProgramPath(game_.GameDir()) + "\\";
    }
    void TearDown() override {
        // Takes the components down in the reverse of the order SetUp() made them.
        cgmanager::DestroyComponent();
        decodecg::DestroyComponent();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
    }

    // Declared first and so destroyed last: the current directory and the environment stay in
    // place until the other two members are gone.
    TempGameFolder game_;
    FakeMainSystem system_;
    ResponderScope responder_;
};

// One transition object serves all types. For each type the screen is reset to the leaving scene
// and Begin() called, then each rate redraws both pictures, updates the screen and compares the
// frame, and End() closes the type before the next Begin().
TEST_F(TransitionFrames, EveryFamilyMatchesItsGoldens) {
    ICGManager* cg = cgmanager::GetManager();
    ASSERT_TRUE(cg->Init(&system_, 16 << 20));
    ISurface* old = cg->LoadSurface("old");
    ISurface* coming = cg->LoadSurface("new");
    ASSERT_NE(old, nullptr);
    ASSERT_NE(coming, nullptr);
    IGraph3* g = graph::GetInterface(IID_Graph3);
    ISurface* screen = surfacefactory::GetInterface(IID_SurfaceFactoryShared)->CreatePixelOnly(kW, kH, 32);
    auto* t = static_cast<IViewTransition*>(viewtrans::CreateInterface(IID_ViewTransition));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->Create(kW, kH));

    const char* writeTo = std::getenv("MOORVALE_WRITE_TRANSITION_GOLDENS");
    // Without a golden folder the frames go to the temporary root and vanish with game_. They
    // still pass through a PNG, so both sides of the comparison are read by the same ReadPng().
    const std::string out = writeTo ? std::string(writeTo) + "/" : game_.Root() + "/";
    int compared = 0;
    for (int type : kTypes) {
        // Reset for each type, so the frames of a type do not depend on which types ran before it
        // or on the order of kTypes.
        viewtrans::ResetRandom();
        // The last Update() of the type before has drawn on the screen, so it is filled again
        // before Begin().
        g->Copy(screen, 0, 0, old, 0, 0, kW, kH);  // the screen shows the leaving scene
        ASSERT_TRUE(t->Begin(type)) << type;
        for (float rate : kRates) {
            // Both pictures are drawn anew for each rate, so a frame does not depend on what the
            // Update() before it left in them.
            g->Copy(t->GetAfterSurface(), 0, 0, old, 0, 0, kW, kH);
            g->Copy(t->GetBeforeSurface(), 0, 0, coming, 0, 0, kW, kH);
            ASSERT_TRUE(t->Update(screen, rate));
            char name[64];
            // Type 6 at rate 0.25 becomes type06_025.png. The names tie frames to goldens, so a
            // change here needs the golden files renamed too.
            std::snprintf(name, sizeof name, "type%02d_%03d.png", type, int(rate * 100));
            ASSERT_TRUE(WritePng(out + name, screen)) << name;
            if (writeTo) continue;
            int w1, h1, w2, h2;
            std::vector<uint8_t> frame, golden;
            ASSERT_TRUE(ReadPng(out + name, w1, h1, frame)) << name;
            ASSERT_TRUE(ReadPng(FixtureDir() + name, w2, h2, golden)) << "missing golden " << name;
            ASSERT_EQ(w1, w2);
            ASSERT_EQ(h1, h2);
            // EXPECT lets the loop go on, so one run names all the frames that differ; the ASSERTs
            // above stop the test where going on makes no sense.
            EXPECT_TRUE(frame == golden) << "frame differs from its golden: " << name;
            ++compared;
        }
        ASSERT_TRUE(t->End());
    }
    if (!writeTo) {
        // 44 types at 3 rates make 132 comparisons. A frame that differs is still counted, so this
        // checks that none was skipped.
        EXPECT_EQ(compared, int(std::size(kTypes) * std::size(kRates)));
    }
    // Released here because TearDown() destroys the factory and the CG manager right after the
    // test body.
    t->Release();
    screen->Release();
    coming->Release();
    old->Release();
}

// The Direct3D form on the CPU device, driven as the sprite engine's Direct3D
// view drives it: each CG drawn into its render target as a full-view quad,
// then the composed back buffer read back. Goldens in tests/fixtures/transitions_d3d/
// (MOORVALE_WRITE_TRANSITION_GOLDENS writes them, as above).
namespace pw = platform::win;
using namespace d3d9;

pw::LResult NullProc(pw::WindowHandle w, uint32_t m, pw::WParam wp, pw::LParam lp) {
    return pw::DefWindowProc(w, m, wp, lp);
}

// Owns a window and a Direct3D 9 device whose back buffer has the size of the scenes, and offers
// the three steps the test needs: Upload() turns a surface into a texture, DrawPicture() fills the
// current render target with it, ReadBack() fetches the pixels of render target 0. Open() must
// succeed before any of them is called.
struct D3DView {
    pw::WindowHandle window = nullptr;
    Ref<IDirect3D9> d3d;
    Ref<IDirect3DDevice9> device;

    bool Open() {
        pw::WindowDesc d;
        d.title = "d3d transition";
        d.clientWidth = kW;
        d.clientHeight = kH;
        window = pw::CreateWindow(d, &NullProc, nullptr);
        if (!window) return false;
        // Direct3DCreate9 returns an object that already carries a reference, which Adopt() takes
        // over.
        d3d = Ref<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
        if (!d3d) return false;
        PresentParameters pp;
        pp.deviceWindow = window;
        pp.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        // With the depth buffer the shell's device always has: without one every
        // clear of target and depth fails, and the wave effects, which blend over
        // the cleared back buffer, would blend over whatever was drawn before.
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = D3DFMT_D16;
        return Succeeded(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                           device.Put()));
    }
    ~D3DView() {
        // The device goes first, then the interface that made it, and the window last. Left to the
        // member destructors, both would be released after DestroyWindow, since those run after
        // this body.
        device.Reset();
        d3d.Reset();
        if (window && pw::IsWindow(window)) pw::DestroyWindow(window);
    }

    // Expects a surface of at least kW x kH. Any failure gives an empty Ref, which the test checks
    // for.
    Ref<IDirect3DTexture9> Upload(ISurface* s) {
        Ref<IDirect3DTexture9> t;
        if (Failed(device->CreateTexture(kW, kH, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, t.Put()))) return {};
        LockedRect lr;
        if (Failed(t->LockRect(0, &lr, nullptr, 0))) return {};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = s->GetPixelAddress(x, y);
                // Rows are found through the pitch, which the driver may make larger than the 160
                // * 4 = 640 bytes of pixels.
                uint8_t* q = static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch + size_t(x) * 4;
                // A8R8G8B8 lies in memory as B, G, R, A, the order of the surface, so the bytes
                // are copied straight across; alpha is made opaque.
                q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
            }
        t->UnlockRect(0);
        return t;
    }

    // A sprite covering the view, drawn 1:1.
    void DrawPicture(IDirect3DTexture9* tex) {
        // The fields must keep the order that the vertex format given to CreateVertexBuffer and
        // SetFVF describes. sizeof(V), 28 bytes, is also the stride.
        struct V {
            float x, y, z, rhw;
            uint32_t c;
            float u, v;
        };
        // Direct3D 9 puts pixel centres at whole coordinates. A quad from -0.5 to 159.5 therefore
        // samples pixel 0 at u = 0.5 / 160, the centre of texel 0; without the half-pixel shift
        // the samples would fall on texel edges.
        const float r = kW - 0.5f, b = kH - 0.5f;
        // Strip order: top left, top right, bottom left, bottom right, which makes the two
        // triangles drawn below.
        const V v[4] = {{-0.5f, -0.5f, 0.5f, 1, ~0u, 0, 0}, {r, -0.5f, 0.5f, 1, ~0u, 1, 0},
                        {-0.5f, b, 0.5f, 1, ~0u, 0, 1}, {r, b, 0.5f, 1, ~0u, 1, 1}};
        Ref<IDirect3DVertexBuffer9> vb;
        // gtest's ASSERT macros return from the function they stand in, so this one must return
        // void, and a failure here leaves DrawPicture() but not the test that called it.
        ASSERT_EQ(device->CreateVertexBuffer(sizeof v, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x144,
                                             D3DPOOL_DEFAULT, vb.Put()), D3D_OK);
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(p, v, sizeof v);
        vb->Unlock();
        // Set on each call, because the transition draws with the same device in between. Without
        // blending the quad replaces the target, SELECTARG1 takes the texture colour and ignores
        // the vertex colour, and point sampling copies texels unchanged.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetTexture(0, tex);
        device->SetFVF(0x144);
        device->SetStreamSource(0, vb.Get(), 0, sizeof(V));
        device->BeginScene();
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->EndScene();
        // The device holds references to what is bound, so unbinding lets the vertex buffer be
        // freed when vb leaves scope.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetTexture(0, nullptr);
    }

    // A render target is not read directly: GetRenderTargetData copies it to a system memory
    // surface, which can be locked. An empty vector means failure, and the test notices it by the
    // size.
    std::vector<uint32_t> ReadBack() {
        Ref<IDirect3DSurface9> rt, sys;
        Ref<IDirect3DTexture9> t;
        std::vector<uint32_t> out(size_t(kW) * kH);
        SurfaceDesc d;
        // Evaluated left to right, stopping at the first failure, as each step uses the result of
        // an earlier one. The copy needs matching formats, so the texture takes d.format from the
        // target.
        if (Failed(device->GetRenderTarget(0, rt.Put())) || Failed(rt->GetDesc(&d)) ||
            Failed(device->CreateTexture(kW, kH, 1, 0, d.format, D3DPOOL_SYSTEMMEM, t.Put())) ||
            Failed(t->GetSurfaceLevel(0, sys.Put())) || Failed(device->GetRenderTargetData(rt.Get(), sys.Get())))
            return {};
        LockedRect lr;
        if (Failed(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY))) return {};
        for (int y = 0; y < kH; ++y)
            std::memcpy(&out[size_t(y) * kW], static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, size_t(kW) * 4);
        sys->UnlockRect();
        return out;
    }
};

// Each Direct3D effect class and setting.
const int kD3DTypes[] = {1, 7, 8, 9, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23,
                         39, 43, 44, 45, 46, 48, 54, 55, 56, 57, 58, 59, 60};

// For each type and rate the two CG textures are drawn into the transition's own targets, Draw()
// composes them, and the result is read back, written and compared. Type 1 is also held against
// the software goldens.
TEST_F(TransitionFrames, DirectThreeDEveryEffectMatchesItsGoldens) {
    ICGManager* cg = cgmanager::GetManager();
    ASSERT_TRUE(cg->Init(&system_, 16 << 20));
    ISurface* old = cg->LoadSurface("old");
    ISurface* coming = cg->LoadSurface("new");
    ASSERT_NE(old, nullptr);
    ASSERT_NE(coming, nullptr);
    // Declared before the textures and the transition, so it is destroyed after them and the
    // device outlives what was made from it.
    D3DView view;
    ASSERT_TRUE(view.Open());
    Ref<IDirect3DTexture9> oldTex = view.Upload(old), newTex = view.Upload(coming);
    ASSERT_TRUE(oldTex && newTex);
    auto t = Ref<IViewTransitionD3D9>::Adopt(
        static_cast<IViewTransitionD3D9*>(viewtrans::CreateInterface(IID_ViewTransitionD3D9)));
    ASSERT_TRUE(t);
    // The device is handed over before Create(), which takes none itself.
    t->SetDevice(view.device.Get());
    ASSERT_TRUE(t->Create(kW, kH, 0));

    const char* writeTo = std::getenv("MOORVALE_WRITE_TRANSITION_GOLDENS");
    const std::string out = writeTo ? std::string(writeTo) + "/" : game_.Root() + "/";
    const std::string fixtures = std::string(std::getenv("MOORVALE_SOURCE_DIR") ? std::getenv("MOORVALE_SOURCE_DIR")
                                                                                : ".") +
                                 "/tests/fixtures/transitions_d3d/";
    int compared = 0;
    for (int type : kD3DTypes) {
        ASSERT_TRUE(t->Begin(type)) << type;
        for (float rate : kRates) {
            t->SetRate(rate);
            ASSERT_TRUE(t->BeginDrawAfter());
            view.DrawPicture(oldTex.Get());
            ASSERT_TRUE(t->EndDrawAfter());
            ASSERT_TRUE(t->BeginDrawBefore());
            view.DrawPicture(newTex.Get());
            ASSERT_TRUE(t->EndDrawBefore());
            // Draw() gets its scene from the caller here, while DrawPicture() opens and closes one
            // of its own; scenes cannot be nested, so the two must stay apart.
            view.device->BeginScene();
            ASSERT_TRUE(t->Draw()) << type;
            view.device->EndScene();
            const std::vector<uint32_t> px = view.ReadBack();
            // Also catches a failed ReadBack(), whose vector has 0 entries instead of 19200.
            ASSERT_EQ(px.size(), size_t(kW) * kH);
            char name[64];
            // The dx_ prefix keeps these files apart from the software frames, as both tests write
            // to the same folder when goldens are made.
            std::snprintf(name, sizeof name, "dx_type%02d_%03d.png", type, int(rate * 100));
            ASSERT_TRUE(WritePixels(out + name, px, kW, kH)) << name;
            if (writeTo) continue;
            int w1, h1, w2, h2;
            std::vector<uint8_t> frame, golden;
            ASSERT_TRUE(ReadPng(out + name, w1, h1, frame)) << name;
            ASSERT_TRUE(ReadPng(fixtures + name, w2, h2, golden)) << "missing golden " << name;
            ASSERT_EQ(w1, w2);
            ASSERT_EQ(h1, h2);
            EXPECT_TRUE(frame == golden) << "frame differs from its golden: " << name;
            ++compared;
            if (type == 1) {
                // The cross-fade agrees with the software one (type 53) within the rounding of the blend.
                std::vector<uint8_t> soft;
                char softName[64];
                std::snprintf(softName, sizeof softName, "type53_%03d.png", int(rate * 100));
                // Reads the stored golden of type 53, not a fresh frame, so this test does not
                // need the software test to have run.
                ASSERT_TRUE(ReadPng(FixtureDir() + softName, w2, h2, soft)) << softName;
                int worst = 0;
                for (size_t i = 0; i < soft.size(); ++i)
                    if (i % 4 != 3) worst = std::max(worst, std::abs(int(soft[i]) - int(frame[i])));
                EXPECT_LE(worst, 2) << softName;
            }
        }
        ASSERT_TRUE(t->End());
    }
    if (!writeTo) {
        // 27 types at 3 rates make 81 comparisons.
        EXPECT_EQ(compared, int(std::size(kD3DTypes) * std::size(kRates)));
    }
    t.Reset();
    coming->Release();
    old->Release();
}

}  // namespace
