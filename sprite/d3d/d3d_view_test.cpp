// The Direct3D view on the CPU device: the frame against the software view's,
// batching, texture reuse and recovery from a lost device.
#include "sprite/d3d/d3d_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d9/hooks.h"
#include "sprite/d3d/d3d_test_support.h"
#include "sprite/software/soft_renderer.h"
#include "tests/support/shown_messages.h"

namespace dravel {
namespace {

using namespace d3d9;
using testing::KindSurface;


int Count(const std::vector<std::string>& log, const std::string& prefix) {
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

class D3DViewTest : public testing::SharedDeviceTest {
protected:
    void SetUp() override {
        testing::SharedDeviceTest::SetUp();
        surfacefactory::CreateComponent();
        graph::CreateComponent();
        graph3 = graph::GetInterface(IID_Graph3);
        ASSERT_TRUE(graph3 && graph3->Init());
        set.Bind(nullptr, nullptr);
        view = std::make_unique<CD3DView>(surfacefactory::GetInterface(IID_SurfaceFactoryUnshared), graph3, kW, kH);
        transition.AddRef();
        view->SetTransition(&transition);
    }
    void TearDown() override {
        view.reset();
        set.Clear();
        previous.Clear();
        graph::DestroyComponent();
        surfacefactory::DestroyComponent();
        testing::SharedDeviceTest::TearDown();
    }
    KindSurface* Surface(int w, int h, bool amap, uint32_t seed) {
        surfaces.push_back(std::make_unique<KindSurface>(w, h, true, amap));
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) surfaces.back()->Set(x, y, rng());
        return surfaces.back().get();
    }
    Sprite& Add(int n, ISurface* s, int x, int y, int z) {
        Sprite* sp = set.FindOrCreate(n);
        sp->SetSurface(s);
        sp->x = x, sp->y = y, sp->z = z;
        return *sp;
    }
    std::vector<uint32_t> Frame() {
        EXPECT_TRUE(view->Build(0, 0, set, previous));
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_TRUE(view->Draw());
        EXPECT_EQ(device->EndScene(), D3D_OK);
        return ReadTarget();
    }
    std::vector<uint32_t> SoftwareFrame() {
        KindSurface target(kW, kH, true, false);
        CSoftRenderer renderer;
        renderer.SetGraph(graph3);
        EXPECT_TRUE(renderer.RenderView(&target, 0, 0, set));
        std::vector<uint32_t> out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.push_back(*reinterpret_cast<uint32_t*>(target.GetPixelAddress(x, y)));
        return out;
    }

    IGraph3* graph3 = nullptr;
    std::vector<std::unique_ptr<KindSurface>> surfaces;
    SpriteSet set, previous;
    testing::IdleTransition transition;
    std::unique_ptr<CD3DView> view;
};

// Distinct z, integer places, no clipper, every method with and without alpha
// map, rates on the sprites without one: both views give the same frame
// within 2 per channel (see ChainedWeightsFollowTheDeviceFormsExactly for
// the sprites that chain two weights or multiply their colour).
TEST_F(D3DViewTest, MatchesTheSoftwareView) {
    Add(1, Surface(40, 30, false, 1), 4, 3, 0);
    Add(2, Surface(20, 20, true, 2), 10, 8, 1);
    Sprite& add = Add(3, Surface(17, 13, true, 3), 30, 20, 2);
    add.drawMethod = 1, add.blendRate = 255;
    Sprite& addOpaque = Add(4, Surface(12, 9, false, 4), 44, 2, 3);
    addOpaque.drawMethod = 1;
    Sprite& mul = Add(5, Surface(15, 15, true, 5), 0, 30, 4);
    mul.drawMethod = 2, mul.blendRate = 128;
    Sprite& mulOpaque = Add(6, Surface(10, 10, false, 6), 20, 34, 5);
    mulOpaque.drawMethod = 2;
    Sprite& scr = Add(7, Surface(16, 10, true, 7), 40, 30, 6);
    scr.drawMethod = 3, scr.blendRate = 100;
    Sprite& scrOpaque = Add(8, Surface(9, 9, false, 8), 55, 38, 7);
    scrOpaque.drawMethod = 3;
    Sprite& edge = Add(10, Surface(20, 10, false, 10), 54, -4, 9);  // past the right and top edges
    edge.blendRate = 77;
    Sprite& addRated = Add(11, Surface(10, 8, false, 11), 2, 38, 10);
    addRated.drawMethod = 1, addRated.blendRate = 200;

    const std::vector<uint32_t> soft = SoftwareFrame();
    const std::vector<uint32_t> hard = Frame();
    ASSERT_EQ(soft.size(), hard.size());
    int worst = 0;
    for (size_t i = 0; i < soft.size(); ++i)
        for (int sh = 0; sh < 24; sh += 8)
            if (std::abs(int(soft[i] >> sh & 255) - int(hard[i] >> sh & 255)) > worst) {
                worst = std::abs(int(soft[i] >> sh & 255) - int(hard[i] >> sh & 255));
                if (std::getenv("SHOWDIFF")) printf("%zu,%zu %08x %08x\n", i % kW, i / kW, soft[i], hard[i]);
            }
    EXPECT_LE(worst, 2);

    // The pixels each sprite covers, exactly: the same scene in opaque white.
    std::vector<int32_t> numbers;
    set.GetNumbers(numbers);
    for (int32_t n : numbers) {
        Sprite* sp = set.Find(n);
        KindSurface* white = Surface(sp->width, sp->height, false, 0);
        for (int y = 0; y < sp->height; ++y)
            for (int x = 0; x < sp->width; ++x) white->Set(x, y, 0xFFFFFFFFu);
        sp->SetSurface(white);
        sp->drawMethod = 0, sp->blendRate = 255;
    }
    const std::vector<uint32_t> softMask = SoftwareFrame(), hardMask = Frame();
    int maskDiff = 0;
    for (size_t i = 0; i < softMask.size(); ++i)
        maskDiff += (softMask[i] & 0xFFFFFF) != (hardMask[i] & 0xFFFFFF);
    EXPECT_EQ(maskDiff, 0);
}

// A sprite whose weight chains two factors (alpha map and rate) or whose
// colour is multiplied: each view keeps its own arithmetic. The software blits
// floor a x rate / 256 and then colour x weight / 256; the device rounds each
// product over 255 once. Chained, the two differ by up to 4 per channel, so
// these sprites stay out of the comparison above; here the Direct3D frame is
// held exactly to the device's closed forms of the draw states instead.
struct ChainedCase {
    const char* name;
    int method, rate;
    bool amap;
    QuadColor multiply;
};

TEST_F(D3DViewTest, ChainedWeightsFollowTheDeviceFormsExactly) {
    const ChainedCase cases[] = {
        {"normal, alpha map, rate 200", 0, 200, true, {255, 255, 255, 255}},
        {"add, alpha map, rate 200", 1, 200, true, {255, 255, 255, 255}},
        {"add, alpha map, rate 100", 1, 100, true, {255, 255, 255, 255}},
        {"normal, multiplied, alpha map", 0, 255, true, {200, 100, 50, 255}},
        {"normal, multiplied, rate 128", 0, 128, false, {200, 100, 50, 255}},
        {"add, multiplied", 1, 255, false, {200, 100, 50, 255}},
        {"multiply, multiplied", 2, 255, false, {200, 100, 50, 255}},
        {"multiply, multiplied, alpha map, rate 150", 2, 150, true, {200, 100, 50, 255}},
        {"screen, multiplied, alpha map", 3, 255, true, {200, 100, 50, 255}},
    };
    auto div = [](int x) { return (x + 127) / 255; };
    auto sat = [](int x) { return x > 255 ? 255 : x; };
    for (const ChainedCase& c : cases) {
        SCOPED_TRACE(c.name);
        set.Clear();
        KindSurface* under = Surface(kW, kH, false, 77);
        KindSurface* top = Surface(40, 30, c.amap, 5);
        Add(1, under, 0, 0, 0);
        Sprite& s = Add(2, top, 5, 5, 1);
        s.drawMethod = c.method, s.blendRate = c.rate, s.multiply = c.multiply;
        const std::vector<uint32_t> soft = SoftwareFrame(), hard = Frame();
        const int mul[3] = {c.multiply.b, c.multiply.g, c.multiply.r};
        int worst = 0, off = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = size_t(y) * kW + x;
                const uint32_t d = *reinterpret_cast<uint32_t*>(under->GetPixelAddress(x, y));
                uint32_t want = d;
                if (x >= 5 && x < 45 && y >= 5 && y < 35) {
                    const uint32_t t = *reinterpret_cast<uint32_t*>(top->GetPixelAddress(x - 5, y - 5));
                    const int a = div(int(c.amap ? t >> 24 : 255) * c.rate);  // stage 0 alpha
                    want = 0;
                    for (int k = 0; k < 3; ++k) {
                        const int dc = int(d >> (8 * k) & 255), tc = div(int(t >> (8 * k) & 255) * mul[k]);
                        int r = 0;
                        switch (c.method) {
                            case 0: r = div(tc * a + dc * (255 - a)); break;
                            case 1: r = sat(dc + div(tc * a)); break;
                            case 2: r = div(dc * div(tc * a + 255 * (255 - a))); break;
                            default: r = sat(dc + div(div(tc * a) * (255 - dc))); break;
                        }
                        want |= uint32_t(r) << (8 * k);
                    }
                }
                off += (hard[i] & 0xFFFFFF) != (want & 0xFFFFFF);
                for (int sh = 0; sh < 24; sh += 8)
                    worst = std::max(worst, std::abs(int(soft[i] >> sh & 255) - int(hard[i] >> sh & 255)));
            }
        EXPECT_EQ(off, 0) << "pixels off the device's closed forms";
        EXPECT_LE(worst, 4);
    }
}

TEST_F(D3DViewTest, OnePageIsOneDrawCall) {
    for (int i = 0; i < 10; ++i) Add(10 + i, Surface(8, 8, true, 100 + i), i * 6, i * 4, 0);
    Sprite& hidden = Add(30, Surface(8, 8, true, 999), 30, 30, 0);
    hidden.blendRate = 0;  // in the middle of the draw order, drawn by nobody
    const std::vector<uint32_t> own = Frame();

    view->CurrentSet().CombineTexture();
    hooks::StartCallLog();
    const std::vector<uint32_t> paged = Frame();
    hooks::StopCallLog();
    const auto log = hooks::CallLog();
    EXPECT_EQ(Count(log, "Device.DrawPrimitive"), 1);
    for (const auto& l : log)
        if (l.rfind("Device.DrawPrimitive", 0) == 0) {
            EXPECT_EQ(l, "Device.DrawPrimitive(4, 0, 20)");
        }
    EXPECT_EQ(view->CurrentSet().Pages().PageCount(), 1);
    EXPECT_TRUE(view->CurrentSet().HasTexture(12));
    // Texture coordinates carry each image's place on the page.
    EXPECT_EQ(own, paged);

    hooks::ClearCallLog();
    hooks::StartCallLog();
    (void)Frame();
    hooks::StopCallLog();
    EXPECT_EQ(Count(hooks::CallLog(), "Device.DrawPrimitive"), 1);
    EXPECT_EQ(Count(hooks::CallLog(), "Texture.LockRect"), 0);  // nothing changed, nothing uploaded
}

TEST_F(D3DViewTest, TextureFollowsTheSurfaceObject) {
    Sprite& s = Add(1, Surface(30, 20, false, 1), 0, 0, 0);
    (void)Frame();
    IDirect3DTexture9* first = view->CurrentSet().Find(1)->TextureInUse();
    hooks::StartCallLog();
    ASSERT_TRUE(view->Build(0, 0, set, previous));
    EXPECT_EQ(Count(hooks::CallLog(), "Texture.LockRect"), 0);
    s.SetSurface(Surface(30, 20, false, 2));
    ASSERT_TRUE(view->Build(0, 0, set, previous));
    hooks::StopCallLog();
    EXPECT_EQ(Count(hooks::CallLog(), "Texture.LockRect"), 1);
    EXPECT_EQ(view->CurrentSet().Find(1)->TextureInUse(), first);  // same size: the texture is reused
    const std::vector<uint32_t> after = Frame();
    EXPECT_EQ(after[0] | 0xFF000000u, *reinterpret_cast<uint32_t*>(surfaces.back()->GetPixelAddress(0, 0)) | 0xFF000000u);
}

TEST_F(D3DViewTest, EqualZGoesByWidthThenHeight) {
    Add(1, Surface(20, 10, false, 1), 0, 5, 0);
    Add(2, Surface(10, 10, false, 2), 0, 0, 0);
    Add(3, Surface(10, 5, false, 3), 0, 9, 0);
    ASSERT_TRUE(view->Build(0, 0, set, previous));
    const auto& list = view->CurrentSet().DrawList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->number, 3);
    EXPECT_EQ(list[1]->number, 2);
    EXPECT_EQ(list[2]->number, 1);
}

TEST_F(D3DViewTest, LostDeviceRecoversToTheSameFrame) {
    Add(1, Surface(40, 30, false, 1), 4, 3, 0);
    Sprite& a = Add(2, Surface(20, 20, true, 2), 10, 8, 1);
    a.blendRate = 150;
    for (int i = 0; i < 4; ++i) Add(10 + i, Surface(8, 8, true, 50 + i), 40 + i * 5, 30, 2);
    view->CurrentSet().CombineTexture();
    const std::vector<uint32_t> before = Frame();

    // The shell reports the loss twice, then resets on a new device.
    EXPECT_TRUE(view->OnLostDevice());
    EXPECT_TRUE(view->OnLostDevice());
    EXPECT_FALSE(view->Built());
    EXPECT_EQ(transition.losses, 2);
    SetSharedDevice(nullptr);
    device = MakeDevice(true);
    ASSERT_TRUE(device);
    SetSharedDevice(device.Get());
    EXPECT_TRUE(view->OnResetDevice());
    EXPECT_EQ(transition.device, device.Get());
    EXPECT_EQ(view->CurrentSet().Vertices().Capacity(), 36);
    EXPECT_EQ(Frame(), before);
}

// The script's frames go on between the loss and the reset: a build then must
// leave nothing that the view draws with on the lost device, and the first
// frame after the reset is the one a view that never lost its device gives.
TEST_F(D3DViewTest, BuildBetweenLossAndResetLeavesNothingOnTheLostDevice) {
    Add(1, Surface(40, 30, false, 1), 4, 3, 0);
    Sprite& multiplied = Add(2, Surface(20, 20, true, 2), 10, 8, 1);
    multiplied.drawMethod = 2;  // drawn with the white texture
    multiplied.blendRate = 150;
    for (int i = 0; i < 4; ++i) Add(10 + i, Surface(8, 8, true, 50 + i), 40 + i * 5, 30, 2);
    view->CurrentSet().CombineTexture();
    (void)Frame();

    EXPECT_TRUE(view->OnLostDevice());
    EXPECT_TRUE(view->OnLostDevice());
    for (int n : {1, 2, 10}) EXPECT_EQ(view->CurrentSet().Find(n)->white, nullptr) << n;  // released with the set's
    // A new sprite, a new picture and a build while the lost device is still the shared one.
    Add(20, Surface(16, 16, true, 77), 30, 30, 3);
    Sprite& other = Add(21, Surface(8, 8, false, 78), 2, 40, 4);
    other.drawMethod = 2;
    view->CurrentSet().CombineTexture();
    ASSERT_TRUE(view->Build(0, 0, set, previous));
    Ref<IDirect3DDevice9> lost = device;
    SetSharedDevice(nullptr);
    device = MakeDevice(true);
    ASSERT_TRUE(device);
    SetSharedDevice(device.Get());
    ASSERT_TRUE(view->OnResetDevice());
    const std::vector<uint32_t> after = Frame();

    auto onDevice = [&](IDirect3DResource9* r) {
        Ref<IDirect3DDevice9> d;
        return r && Succeeded(r->GetDevice(d.Put())) && d.Get() == device.Get();
    };
    for (D3DSprite* sp : view->CurrentSet().DrawList()) {
        EXPECT_TRUE(onDevice(sp->TextureInUse())) << sp->number;
        if (sp->drawMethod == 2) {
            EXPECT_TRUE(onDevice(sp->white)) << sp->number;
        }
    }
    EXPECT_TRUE(onDevice(view->CurrentSet().Vertices().Buffer()));

    // The same sprites on a view that never lost its device.
    std::unique_ptr<CD3DView> fresh =
        std::make_unique<CD3DView>(surfacefactory::GetInterface(IID_SurfaceFactoryUnshared), graph3, kW, kH);
    transition.AddRef();
    fresh->SetTransition(&transition);
    fresh->CurrentSet().CombineTexture();
    std::swap(view, fresh);
    (void)Frame();
    const std::vector<uint32_t> want = Frame();
    std::swap(view, fresh);
    EXPECT_EQ(after, want);
    fresh.reset();
}

TEST_F(D3DViewTest, WithoutADeviceBuildSucceedsAndDrawFails) {
    Add(1, Surface(8, 8, false, 1), 0, 0, 0);
    SetSharedDevice(nullptr);
    EXPECT_TRUE(view->Build(0, 0, set, previous));
    EXPECT_FALSE(view->Built());
    EXPECT_FALSE(view->Draw());
}

struct MethodCase {
    int method, rate;
    bool amap;
    QuadColor add;
    std::vector<std::string> expected;  // lines that must be in the log
    std::vector<std::string> absent;    // prefixes that must not be
};

TEST_F(D3DViewTest, StatesPerMethod) {
    const std::string rs = "Device.SetRenderState(", ts = "Device.SetTextureStageState(";
    const MethodCase cases[] = {
        {0, 255, true, {0, 0, 0, 0},
         {rs + "27, 1)", rs + "19, 5)", rs + "20, 6)", rs + "60, 4294967295)", ts + "0, 4, 4)", ts + "0, 5, 2)",
          ts + "0, 6, 0)", ts + "1, 1, 1)", ts + "2, 1, 1)"},
         {ts + "1, 1, 7)"}},
        {1, 255, false, {0, 0, 0, 0}, {rs + "19, 2)", rs + "20, 2)", ts + "0, 4, 1)"}, {}},
        {1, 100, false, {0, 0, 0, 0}, {rs + "19, 5)", rs + "20, 2)", ts + "0, 4, 3)", ts + "0, 6, 0)"}, {}},
        {2, 128, true, {0, 0, 0, 0},
         {rs + "19, 1)", rs + "20, 3)", rs + "171, 1)", ts + "0, 5, 0)", ts + "0, 6, 2)", ts + "1, 1, 16)",
          ts + "1, 2, 1)", ts + "1, 3, 2)", ts + "1, 4, 3)", ts + "2, 1, 1)"},
         {}},
        {2, 255, false, {0, 0, 0, 0}, {rs + "19, 1)", rs + "20, 3)", ts + "1, 1, 1)"}, {ts + "1, 1, 16)"}},
        {3, 90, true, {10, 0, 0, 0},
         {rs + "19, 10)", rs + "20, 2)", rs + "60, 655360)", ts + "1, 1, 7)", ts + "1, 2, 3)", ts + "2, 2, 33)",
          ts + "2, 1, 4)"},
         {ts + "1, 4, 7)"}},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << c.method << " rate " << c.rate);
        set.Clear();
        Sprite& s = Add(1, Surface(8, 8, c.amap, 1), 0, 0, 0);
        s.drawMethod = c.method, s.blendRate = c.rate, s.add = c.add;
        ASSERT_TRUE(view->Build(0, 0, set, previous));
        hooks::ClearCallLog();
        hooks::StartCallLog();
        // A fresh device state each time: the view's per-pass cache starts empty.
        device->BeginScene();
        EXPECT_TRUE(view->Draw());
        device->EndScene();
        hooks::StopCallLog();
        auto log = hooks::CallLog();
        // Only the batch's own states, before its draw call.
        auto draw = std::find_if(log.begin(), log.end(),
                                 [](const std::string& l) { return l.rfind("Device.DrawPrimitive", 0) == 0; });
        ASSERT_NE(draw, log.end());
        std::vector<std::string> batch(log.begin(), draw);
        for (const std::string& e : c.expected)
            EXPECT_TRUE(std::find(batch.begin(), batch.end(), e) != batch.end()) << e;
        for (const std::string& a : c.absent) EXPECT_EQ(Count(batch, a), 0) << a;
        // Every state is sent at most once in a pass.
        std::vector<std::string> sorted = batch;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i].rfind("Device.SetTexture(", 0) != 0) {
                EXPECT_NE(sorted[i], sorted[i - 1]);
            }
    }
}

// Draws in place of its sprite, recording what the device was asked for so far.
class RecordingPlugin final : public ID3DSpritePlugin {
public:
    int AddRef() override { return ++count; }
    int Release() override { return --count; }
    bool Build() override {
        ++builds;
        return buildOk;
    }
    bool Draw() override {
        ++draws;
        drawnAfter = int(hooks::CallLog().size());
        return drawOk;
    }
    int count = 1, builds = 0, draws = 0, drawnAfter = -1;
    bool buildOk = true, drawOk = true;
};

TEST_F(D3DViewTest, PluginObjectDrawsInPlaceAndStatesAreSentAgain) {
    Add(1, Surface(8, 8, true, 1), 0, 0, 0);
    RecordingPlugin plugin;
    Sprite& custom = Add(2, Surface(8, 8, true, 2), 10, 0, 1);
    custom.pluginObject = &plugin;
    plugin.AddRef();
    Add(3, Surface(8, 8, true, 3), 20, 0, 2);
    ASSERT_TRUE(view->Build(0, 0, set, previous));
    EXPECT_EQ(plugin.builds, 1);
    hooks::StartCallLog();
    device->BeginScene();
    EXPECT_TRUE(view->Draw());
    device->EndScene();
    hooks::StopCallLog();
    const auto log = hooks::CallLog();
    EXPECT_EQ(plugin.draws, 1);
    EXPECT_EQ(Count(log, "Device.DrawPrimitive"), 2);
    // The first batch is drawn before the object, the second after it with every state again.
    std::vector<std::string> before(log.begin(), log.begin() + plugin.drawnAfter);
    std::vector<std::string> after(log.begin() + plugin.drawnAfter, log.end());
    EXPECT_EQ(Count(before, "Device.DrawPrimitive"), 1);
    EXPECT_EQ(Count(after, "Device.DrawPrimitive"), 1);
    for (const char* state : {"Device.SetRenderState(27, 1)", "Device.SetSamplerState(0, 5, 1)",
                                     "Device.SetTextureStageState(0, 4, 4)", "Device.SetFVF(324)"}) {
        EXPECT_EQ(Count(before, state), 1) << state;
        EXPECT_EQ(Count(after, state), 1) << state;
    }

    plugin.drawOk = false;
    EXPECT_FALSE(view->Draw());
    plugin.buildOk = false;
    EXPECT_FALSE(view->Build(0, 0, set, previous));
    EXPECT_TRUE(view->RemovePluginObject(&plugin));
    EXPECT_EQ(view->CurrentSet().Find(2)->pluginObject, nullptr);
    set.Clear();
    EXPECT_EQ(plugin.count, 1);
}

TEST_F(D3DViewTest, ReleasingCombinedTexturesGivesOwnTexturesBack) {
    for (int i = 0; i < 3; ++i) Add(1 + i, Surface(8, 8, true, 10 + i), i * 9, 0, 0);
    const std::vector<uint32_t> own = Frame();
    // The way the script's CombineTexture and ReleaseCombinedTexture reach it.
    D3DViewPart& part = *view;
    part.CombineTexture();
    (void)Frame();
    EXPECT_TRUE(view->CurrentSet().HasTexture(2));
    part.ReleaseCombinedTexture();
    EXPECT_EQ(view->CurrentSet().Pages().PageCount(), 0);
    EXPECT_FALSE(view->CurrentSet().HasTexture(2));
    EXPECT_EQ(Frame(), own);
    EXPECT_FALSE(view->CurrentSet().HasTexture(2));
    EXPECT_NE(view->CurrentSet().Find(2)->ownTexture.Texture(), nullptr);
}

// The sprite debugger asks between builds, when the records the set was built
// from may be gone: the answer comes from the Direct3D sprites alone.
TEST_F(D3DViewTest, HasTextureNeedsNoSpriteRecord) {
    for (int i = 0; i < 3; ++i) Add(1 + i, Surface(8, 8, true, 10 + i), i * 9, 0, 0);
    view->CurrentSet().CombineTexture();
    (void)Frame();
    set.Delete(2);  // frees the record
    set.Delete(3);
    EXPECT_TRUE(view->CurrentSet().HasTexture(2));  // still in the draw list until the next build
    EXPECT_TRUE(view->CurrentSet().HasTexture(1));
    EXPECT_FALSE(view->CurrentSet().HasTexture(7));
    (void)Frame();
    EXPECT_FALSE(view->CurrentSet().HasTexture(2));
    EXPECT_TRUE(view->CurrentSet().HasTexture(1));
}

// A per-sprite object that gives the combined textures back from inside its
// build: the sprites it frees are not walked afterwards, every object still
// gets its build, and the frame comes out as with own textures.
class ReleasingPlugin final : public ID3DSpritePlugin {
public:
    int AddRef() override { return ++count; }
    int Release() override { return --count; }
    bool Build() override {
        ++builds;
        if (view && release) view->ReleaseCombinedTexture();
        return true;
    }
    bool Draw() override { return ++draws, true; }
    CD3DView* view = nullptr;
    bool release = false;
    int count = 1, builds = 0, draws = 0;
};

TEST_F(D3DViewTest, PluginBuildThatReleasesCombinedTexturesIsSafe) {
    for (int i = 0; i < 4; ++i) Add(1 + i, Surface(8, 8, true, 10 + i), i * 9, 0, i);
    ReleasingPlugin first, second;
    first.view = view.get();
    first.release = true;
    Sprite& a = Add(10, Surface(8, 8, true, 30), 0, 20, 5);
    Sprite& b = Add(11, Surface(8, 8, true, 31), 10, 20, 6);
    a.pluginObject = &first;
    first.AddRef();
    b.pluginObject = &second;
    second.AddRef();
    const std::vector<uint32_t> own = Frame();
    first.release = false;
    view->CurrentSet().CombineTexture();
    (void)Frame();
    ASSERT_TRUE(view->CurrentSet().HasTexture(2));
    first.release = true;
    const std::vector<uint32_t> after = Frame();
    EXPECT_EQ(first.builds, 3);
    EXPECT_EQ(second.builds, 3);
    EXPECT_EQ(view->CurrentSet().Pages().PageCount(), 0);
    EXPECT_EQ(view->CurrentSet().DrawList().size(), 6u);
    EXPECT_EQ(after, own);
    EXPECT_EQ(first.draws, 3);
    EXPECT_EQ(second.draws, 3);
    view.reset();
    set.Clear();
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
}

TEST_F(D3DViewTest, OversizedSurfaceWarnsAndGoesOn) {
    Add(1, Surface(1500, 10, false, 1), 0, 0, 0);
    Add(2, Surface(300, 200, false, 2), 0, 0, 1);
    TakeShownMessages();
    ASSERT_TRUE(view->Build(0, 0, set, previous));
    const std::vector<std::string> shown = TakeShownMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0],
              "【警告】\n1024x1024サイズをこえるスプライト用テクスチャの作成は禁止されています\n\n(1500 x 10)");
    EXPECT_EQ(view->CurrentSet().Find(1)->ownTexture.TextureWidth(), 2048);
    EXPECT_EQ(view->CurrentSet().Find(1)->ownTexture.TextureHeight(), 16);
    // u and v of a 300 x 200 image in its 512 x 256 texture.
    D3DVertex v[6];
    view->CurrentSet().Find(2)->WriteVertices(v, 0, 0);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[5].u, 300.0f / 512.0f);
    EXPECT_EQ(v[5].v, 200.0f / 256.0f);
    EXPECT_EQ(v[0].x, -0.5f);
    EXPECT_EQ(v[5].x, 299.5f);
}

TEST_F(D3DViewTest, RunningTransitionDrawsBothSets) {
    Add(1, Surface(8, 8, false, 1), 0, 0, 0);
    Add(2, Surface(8, 8, false, 2), 10, 0, 0);
    ASSERT_TRUE(previous.CopyFrom(set));
    set.Delete(2);
    ASSERT_TRUE(view->BeginTransition(3, 0));
    EXPECT_TRUE(transition.running);
    ASSERT_TRUE(view->UpdateTransition(set, 0, 0, previous, 0.25f));
    EXPECT_EQ(transition.rate, 0.25f);
    EXPECT_EQ(view->PreviousSet().DrawList().size(), 2u);
    EXPECT_EQ(view->CurrentSet().DrawList().size(), 1u);
    hooks::StartCallLog();
    EXPECT_TRUE(view->Draw());
    hooks::StopCallLog();
    EXPECT_EQ(Count(hooks::CallLog(), "Device.DrawPrimitive"), 3);  // two own textures kept, one current
    EXPECT_TRUE(view->EndTransition());
    ASSERT_TRUE(view->Build(0, 0, set, previous));
    EXPECT_TRUE(view->PreviousSet().DrawList().empty());  // dropped once no transition runs
}

}  // namespace
}  // namespace dravel
