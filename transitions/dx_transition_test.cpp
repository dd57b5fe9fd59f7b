// The Direct3D transition on the CPU device: the helpers, the component's
// life cycle, and every effect composed from two rendered pictures.
#include "transitions/dx_transition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/d3d9/d3d9_test_support.h"
#include "tests/support/responder_access.h"

namespace viewtrans {
namespace {

using namespace d3d9;
using d3d9::test::DeviceTest;

// Counts logged calls that begin with the prefix, so arguments can be part of the match. The
// trailing comma in "SetRenderState(7," matters: without it state 7 would also match any state
// whose number starts with 7.
int CountCalls(const std::string& prefix) {
    const auto log = hooks::CallLog();
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

// ---------------------------------------------------------------- helpers

class DXHelpers : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        SetCurrentDevice(device.Get());
    }
    // The module's reference has to go while the fixture's device still exists, so it is dropped
    // before the base class tears down.
    void TearDown() override {
        SetCurrentDevice(nullptr);
        DeviceTest::TearDown();
    }
    ResponderScope responder_;
};

TEST(DXVertexSize, CountsEachPart) {
    // 0x144 is a transformed position (16 bytes), a diffuse colour (4) and one texture coordinate
    // pair (8), 28 in all; 0x142 has a plain 12-byte position and gives 24.
    EXPECT_EQ(FVFVertexSize(0x144), 28);
    EXPECT_EQ(FVFVertexSize(0x142), 24);
    // Two blend weights after a plain position: 12 + 8 = 20. The next format is a normal (12) with
    // two coordinate pairs (16), which shows that a format without a position is summed too.
    EXPECT_EQ(FVFVertexSize(0x008), 20);
    EXPECT_EQ(FVFVertexSize(0x010 | 0x200), 28);
    EXPECT_EQ(FVFVertexSize(0x1000), 0);
}

TEST(DXMatrix, MultipliesRowVectorMatrices) {
    // The factors do not commute, so a swapped order is caught: row 0 of m x n is {2, 6, 0, 0},
    // while n x m would give {2, 4, 0, 0}. The last row is 3*2+1, 4*3+1, 5*4+1, that is 7, 13, 21.
    Matrix4 m{{{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 4, 5, 1}}};
    const Matrix4 n{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 1, 1, 1}}};
    Matrix4& r = MatrixMultiply(m, n);
    EXPECT_EQ(&r, &m);
    const float want[4][4] = {{2, 6, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {7, 13, 21, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], want[i][j]) << i << "," << j;
}

TEST_F(DXHelpers, CurrentDeviceHoldsOneReference) {
    // AddRef returns the raised count, so one less is the count before the call; the Release that
    // follows undoes the probe. SetUp has already made the device current, so this number includes
    // the module's own reference.
    const int before = device->AddRef() - 1;
    device->Release();
    SetCurrentDevice(device.Get());  // the same: nothing changes
    EXPECT_EQ(device->AddRef() - 1, before);
    device->Release();
    SetCurrentDevice(nullptr);
    EXPECT_EQ(device->AddRef() - 1, before - 1);
    device->Release();
    EXPECT_EQ(CurrentDevice(), nullptr);
}

TEST_F(DXHelpers, StateCacheSendsEachValueOncePerCache) {
    hooks::StartCallLog();
    {
        DXStateCache c;
        EXPECT_TRUE(c.SetRenderState(D3DRS_ZENABLE, 0));
        EXPECT_TRUE(c.SetRenderState(D3DRS_ZENABLE, 0));
        EXPECT_TRUE(c.SetSamplerState(D3DSAMP_MAGFILTER, D3DTEXF_POINT));
        EXPECT_TRUE(c.SetSamplerState(D3DSAMP_MAGFILTER, D3DTEXF_POINT));
        EXPECT_TRUE(c.SetTextureStageState(D3DTSS_COLOROP, D3DTOP_SELECTARG1));
        EXPECT_TRUE(c.SetTextureStageState(D3DTSS_COLOROP, D3DTOP_SELECTARG1));
        EXPECT_TRUE(c.SetRenderState(D3DRS_ZENABLE, 1));  // a new value is sent
    }
    {
        DXStateCache c;
        EXPECT_TRUE(c.SetRenderState(D3DRS_ZENABLE, 1));
    }
    // Three sends of state 7: the first cache sends 0 and then 1, and the second sends 1 again
    // although the device already holds it, because a new cache assumes nothing about the device.
    EXPECT_EQ(CountCalls("Device.SetRenderState(7,"), 3);
    EXPECT_EQ(CountCalls("Device.SetSamplerState(0, 5,"), 1);
    EXPECT_EQ(CountCalls("Device.SetTextureStageState(0, 1,"), 1);
}

TEST_F(DXHelpers, FailedStateChangeIsTriedAgain) {
    DXStateCache c;
    // A value may be remembered only once the device has accepted it. If the failed attempt were
    // recorded, the second call would be skipped as a repeat and the device would keep its old
    // state.
    hooks::FailCall("Device.SetRenderState");
    EXPECT_FALSE(c.SetRenderState(D3DRS_ALPHABLENDENABLE, 1));
    hooks::StartCallLog();
    EXPECT_TRUE(c.SetRenderState(D3DRS_ALPHABLENDENABLE, 1));
    EXPECT_EQ(CountCalls("Device.SetRenderState(27, 1)"), 1);
}

TEST_F(DXHelpers, StreamIsBoundOnceAndAgainForAnotherBuffer) {
    DXVertexBuffer a, b;
    ASSERT_TRUE(a.Create(4));
    ASSERT_TRUE(b.Create(4));
    hooks::StartCallLog();
    DXStateCache c;
    EXPECT_TRUE(c.SetStream(a));
    EXPECT_TRUE(c.SetStream(a));
    EXPECT_TRUE(c.SetStream(b));
    // Both buffers have the same vertex format, so it is sent once, while the stream is sent for a
    // and again for b.
    EXPECT_EQ(CountCalls("Device.SetFVF("), 1);
    EXPECT_EQ(CountCalls("Device.SetStreamSource("), 2);
    hooks::FailCall("Device.SetStreamSource");
    // A fresh cache has no stream recorded, so binding a must reach the device and the injected
    // failure has to come back to the caller.
    DXStateCache c2;
    EXPECT_FALSE(c2.SetStream(a));
}

TEST_F(DXHelpers, VertexBufferCountsAndFailures) {
    DXVertexBuffer vb;
    // Zero vertices is a success that makes no device buffer but still fills in stride and counts.
    // The strip count is vertices minus 2 with no floor, hence -2 here and 94 for 96 vertices.
    EXPECT_TRUE(vb.Create(0));
    EXPECT_EQ(vb.buffer, nullptr);
    EXPECT_EQ(vb.stride, 28);
    EXPECT_EQ(vb.triangleListCount, 0);
    EXPECT_EQ(vb.triangleStripCount, -2);
    EXPECT_EQ(vb.lineListCount, 0);
    EXPECT_TRUE(vb.Create(96));
    EXPECT_NE(vb.buffer, nullptr);
    EXPECT_EQ(vb.triangleListCount, 32);
    EXPECT_EQ(vb.triangleStripCount, 94);
    EXPECT_EQ(vb.lineListCount, 48);
    EXPECT_TRUE(responder_.BoxTexts().empty());

    hooks::FailCall("Device.CreateVertexBuffer");
    EXPECT_FALSE(vb.Create(4));
    // The failure is armed before Create and is still pending at the Lock below, so this also
    // shows that Create fills nothing in by itself.
    hooks::FailCall("VertexBuffer.Lock");
    ASSERT_TRUE(vb.Create(4));
    EXPECT_EQ(vb.Lock(), nullptr);
    ASSERT_NE(vb.Lock(), nullptr);
    hooks::FailCall("VertexBuffer.Unlock");
    // This call takes the injected failure, so the buffer is still locked afterwards and needs the
    // second call.
    vb.Unlock();
    vb.Unlock();  // really unlocks
    // Exactly three boxes in this order: each failed call shows one, and the successful calls
    // between them show none.
    EXPECT_EQ(responder_.BoxTexts(),
              (std::vector<std::string>{"CreateVertexBufferに失敗しました", "IDirect3DVertexBuffer9::Lock()に失敗しました",
                                        "IDirect3DVertexBuffer9::Unlock()に失敗しました"}));
    vb.Release();
    EXPECT_EQ(vb.vertexCount, 0);
    // Release clears the counts but not the format, which is set by the constructor and needed by
    // the next Create.
    EXPECT_EQ(vb.fvf, 0x144u);
}

TEST_F(DXHelpers, RenderTargetNestsOnceAndRestores) {
    Ref<IDirect3DSurface9> back;
    ASSERT_EQ(device->GetRenderTarget(0, back.Put()), D3D_OK);
    RenderTarget rt;
    ASSERT_TRUE(rt.Create(D3DMULTISAMPLE_NONE, 32, 16));
    EXPECT_TRUE(rt.created);
    EXPECT_FALSE(rt.multisampling);
    EXPECT_FALSE(rt.End());  // not begun
    ASSERT_TRUE(rt.Begin());
    // A second Begin has to be refused: it would save the target's own surface as the one to
    // restore, and the device's original would be lost.
    EXPECT_FALSE(rt.Begin());
    Ref<IDirect3DSurface9> bound;
    ASSERT_EQ(device->GetRenderTarget(0, bound.Put()), D3D_OK);
    // Colour and depth are bound as a pair, so both are compared with the surfaces the target
    // owns.
    EXPECT_EQ(bound.Get(), rt.texture.surface);
    ASSERT_EQ(device->GetDepthStencilSurface(bound.Put()), D3D_OK);
    EXPECT_EQ(bound.Get(), rt.depth.surface);
    EXPECT_TRUE(rt.End());
    ASSERT_EQ(device->GetRenderTarget(0, bound.Put()), D3D_OK);
    EXPECT_EQ(bound.Get(), back.Get());
    EXPECT_FALSE(rt.End());
}

TEST_F(DXHelpers, MultisampledTargetIsResolvedIntoTheTexture) {
    RenderTarget rt;
    ASSERT_TRUE(rt.Create(D3DMULTISAMPLE_4_SAMPLES, 16, 8));
    EXPECT_TRUE(rt.multisampling);
    ASSERT_NE(rt.msSurface, nullptr);
    ASSERT_TRUE(rt.Begin());
    // The clear lands on the multisampled surface. The texture receives the colour only when End
    // resolves it, which is why the pixels are read after End; the first and last pixel check
    // opposite corners.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0);
    ASSERT_TRUE(rt.End());
    const auto px = Read(rt.texture.surface);
    EXPECT_EQ(px.front(), 0xFF123456u);
    EXPECT_EQ(px.back(), 0xFF123456u);
}

TEST_F(DXHelpers, MultisampledSurfaceFailureShowsTheBox) {
    RenderTarget rt;
    hooks::FailCall("Device.CreateRenderTarget");
    EXPECT_FALSE(rt.Create(D3DMULTISAMPLE_2_SAMPLES, 16, 8));
    EXPECT_FALSE(rt.created);
    EXPECT_EQ(responder_.BoxTexts(), (std::vector<std::string>{"レンダーターゲットの作成に失敗しました"}));
    // A failed texture makes Create fail as well, but without a box of its own, so the count stays
    // at the one box from the multisampled surface.
    hooks::FailCall("Device.CreateTexture");
    EXPECT_FALSE(rt.Create(D3DMULTISAMPLE_NONE, 16, 8));
    EXPECT_FALSE(rt.created);
    EXPECT_EQ(responder_.BoxTexts().size(), 1u);
}

TEST_F(DXHelpers, LostAndResetKeepTheParameters) {
    // The plain and the multisampled target release and rebuild different surfaces, so the whole
    // cycle runs once for each.
    for (auto ms : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES}) {
        RenderTarget rt;
        ASSERT_TRUE(rt.Create(ms, 24, 12));
        // Left without an End on purpose: the loss arrives while the target is bound, and
        // OnLostDevice itself has to put the device's surfaces back before it lets go of its own.
        ASSERT_TRUE(rt.Begin());
        EXPECT_TRUE(rt.OnLostDevice());
        EXPECT_EQ(rt.Texture(), nullptr);
        EXPECT_EQ(rt.depth.surface, nullptr);
        EXPECT_EQ(rt.msSurface, nullptr);
        EXPECT_TRUE(rt.created);
        EXPECT_EQ(rt.texture.createWidth, 24);
        EXPECT_EQ(rt.depth.width, 24);
        // The device's own target was put back.
        Ref<IDirect3DSurface9> bound;
        ASSERT_EQ(device->GetRenderTarget(0, bound.Put()), D3D_OK);
        SurfaceDesc d;
        bound->GetDesc(&d);
        // The target is 24 pixels wide, so finding the view's width kW shows that the device's own
        // surface is bound again.
        EXPECT_EQ(d.width, uint32_t(kW));
        ASSERT_TRUE(rt.OnResetDevice());
        ASSERT_NE(rt.Texture(), nullptr);
        rt.texture.surface->GetDesc(&d);
        EXPECT_EQ(d.width, 24u);
        EXPECT_EQ(d.height, 12u);
        EXPECT_EQ(rt.msSurface != nullptr, ms != D3DMULTISAMPLE_NONE);
        // Begin works here only if the loss also cleared the record of being bound; otherwise it
        // would be refused as nested.
        EXPECT_TRUE(rt.Begin());
        EXPECT_TRUE(rt.End());
    }
}

TEST_F(DXHelpers, NothingWithoutADevice) {
    SetCurrentDevice(nullptr);
    RenderTarget rt;
    EXPECT_FALSE(rt.Create(D3DMULTISAMPLE_NONE, 8, 8));
    DXStateCache c;
    EXPECT_FALSE(c.SetRenderState(D3DRS_ZENABLE, 0));
}

// ---------------------------------------------------------------- the component

class DXTransitionTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Adopt takes over the reference that the factory hands out, so the Reset in TearDown
        // drops the last one and runs the destructor.
        t_ = Ref<IViewTransitionD3D9>::Adopt(
            static_cast<IViewTransitionD3D9*>(CreateInterface(IID_ViewTransitionD3D9)));
        ASSERT_TRUE(t_);
        t_->SetDevice(device.Get());
    }
    void TearDown() override {
        // Destroying the component gives back its device reference, so it goes before the
        // fixture's device does.
        t_.Reset();
        DeviceTest::TearDown();
    }
    CDXTransition* Impl() { return static_cast<CDXTransition*>(t_.Get()); }

    // Draws a picture filling the bound target, as the view draws its sprites.
    void DrawPicture(IDirect3DTexture9* tex) {
        PlainStates();
        // Point filtering together with the half-pixel shift of the quad below puts one texel on
        // each pixel. The targets then hold the picture unchanged, and the effects can be compared
        // exactly.
        Filter(D3DTEXF_POINT);
        device->SetTexture(0, tex);
        ASSERT_EQ(Draw(Quad(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0, 0, 1, 1)), D3D_OK);
        device->SetTexture(0, nullptr);
        // Back to the device's defaults, which the effects leave alone.
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    }
    // One frame as the view draws it; the composed back buffer.
    std::vector<uint32_t> Frame(IDirect3DTexture9* coming, IDirect3DTexture9* leaving) {
        // The "after" pair fills target2_ with the leaving picture and the "before" pair fills
        // target1_ with the coming one. At rate 1 the effects show target1_ alone, at rate 0
        // target2_.
        EXPECT_TRUE(t_->BeginDrawAfter());
        DrawPicture(leaving);
        EXPECT_TRUE(t_->EndDrawAfter());
        EXPECT_TRUE(t_->BeginDrawBefore());
        DrawPicture(coming);
        EXPECT_TRUE(t_->EndDrawBefore());
        // The component's Draw opens no scene of its own, so the caller puts one around it.
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_TRUE(t_->Draw());
        EXPECT_EQ(device->EndScene(), D3D_OK);
        auto px = ReadTarget();
        // Drops the alpha byte so that only colours are compared; expected pixels have to be
        // masked in the same way.
        for (auto& p : px) p &= 0xFFFFFFu;
        return px;
    }

    Ref<IViewTransitionD3D9> t_;
    ResponderScope responder_;
};

TEST_F(DXTransitionTest, BeginRefusesTypesWithoutAnEffect) {
    EXPECT_FALSE(t_->Begin(1));  // not created
    ASSERT_TRUE(t_->Create(kW, kH, 0));
    // 53 is a gap between types that do have an effect, and 61 is one past type 60, which is
    // accepted below. Negative and far too large numbers are refused in the same way.
    for (int type : {0, 53, 61, -1, 1000}) {
        EXPECT_FALSE(t_->Begin(type)) << type;
        EXPECT_FALSE(t_->IsRunning());
        EXPECT_EQ(Impl()->Effect(), nullptr);
    }
    EXPECT_TRUE(t_->Begin(1));
    // A running transition is not replaced by another Begin; End has to come first, and a second
    // End reports that nothing was running.
    EXPECT_FALSE(t_->Begin(1));
    EXPECT_TRUE(t_->End());
    EXPECT_FALSE(t_->End());
    EXPECT_TRUE(t_->Begin(60));
    EXPECT_TRUE(t_->IsRunning());
}

TEST_F(DXTransitionTest, FailedInitLeavesNoEffect) {
    ASSERT_TRUE(t_->Create(kW, kH, 0));
    hooks::FailCall("Device.CreateVertexBuffer", 2);
    EXPECT_FALSE(t_->Begin(8));
    EXPECT_EQ(Impl()->Effect(), nullptr);
    // Succeeds only because the failed attempt left effect_ empty; Begin refuses whenever an
    // effect is still held.
    EXPECT_TRUE(t_->Begin(8));
}

TEST_F(DXTransitionTest, CreateIsIdempotentAndANewSizeEndsTheEffect) {
    ASSERT_TRUE(t_->Create(kW, kH, 0));
    ASSERT_TRUE(t_->Begin(45));
    hooks::StartCallLog();
    EXPECT_TRUE(t_->Create(kW, kH, 0));
    // The same size and level return before any device call, so calling Create again every frame
    // costs nothing and leaves the running effect alone.
    EXPECT_TRUE(hooks::CallLog().empty());
    EXPECT_TRUE(t_->IsRunning());
    // A changed width ends the effect because Init was given the old size; the caller has to Begin
    // again.
    EXPECT_TRUE(t_->Create(kW / 2, kH, 0));
    EXPECT_FALSE(t_->IsRunning());
    EXPECT_EQ(Impl()->Effect(), nullptr);
    EXPECT_EQ(Impl()->Target1().width, kW / 2);
    ASSERT_TRUE(t_->Begin(45));
    EXPECT_TRUE(t_->Create(kW / 2, kH, 2));  // another level is another Create too
    EXPECT_FALSE(t_->IsRunning());
    EXPECT_TRUE(Impl()->Target1().multisampling);
    EXPECT_EQ(Impl()->Level(), 2);
}

TEST_F(DXTransitionTest, MultisampleLevels) {
    struct Case {
        int level;
        bool multisampled;
    };
    // Levels 1 to 4 ask for 2, 4, 8 and 16 samples, and any other level means none. Level() still
    // reports the number asked for, so level 5 reads back as 5 although its targets are plain.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{4, true}, Case{5, false}, Case{-1, false}}) {
        ASSERT_TRUE(t_->Create(kW, kH, c.level)) << c.level;
        EXPECT_EQ(Impl()->Target1().multisampling, c.multisampled) << c.level;
        EXPECT_EQ(Impl()->Target2().multisampling, c.multisampled) << c.level;
        EXPECT_EQ(Impl()->Level(), c.level);
    }
    // Levels outside 1 to 4 return before the device is asked, so they are not reported as
    // unsupported.
    EXPECT_TRUE(responder_.BoxTexts().empty());
    hooks::FailCall("Direct3D.CheckDeviceMultiSampleType");
    // The device refuses the 8 samples of level 3. Create still succeeds with plain targets, and
    // the box is the only sign of the fallback.
    ASSERT_TRUE(t_->Create(kW, kH, 3));
    EXPECT_FALSE(Impl()->Target1().multisampling);
    EXPECT_EQ(Impl()->Level(), 3);
    EXPECT_EQ(responder_.BoxTexts(), (std::vector<std::string>{"マルチサンプルには対応していません"}));
}

TEST_F(DXTransitionTest, DrawCallsNeedARunningEffect) {
    ASSERT_TRUE(t_->Create(kW, kH, 0));
    Ref<IDirect3DSurface9> back, bound;
    ASSERT_EQ(device->GetRenderTarget(0, back.Put()), D3D_OK);
    EXPECT_FALSE(t_->BeginDrawBefore());
    EXPECT_FALSE(t_->BeginDrawAfter());
    EXPECT_FALSE(t_->EndDrawBefore());
    EXPECT_FALSE(t_->Draw());
    // A refused call must not have bound anything: the running check comes before the target's
    // Begin, so the device still draws to its own back buffer.
    ASSERT_EQ(device->GetRenderTarget(0, bound.Put()), D3D_OK);
    EXPECT_EQ(bound.Get(), back.Get());
    ASSERT_TRUE(t_->Begin(1));
    EXPECT_TRUE(t_->BeginDrawBefore());
    EXPECT_FALSE(t_->BeginDrawBefore());  // nested once only
    EXPECT_TRUE(t_->EndDrawBefore());
}

TEST_F(DXTransitionTest, RateIsClamped) {
    // NaN compares false with both bounds, so range checks that only catch values below 0 or above
    // 1 would let it through; it has to come out as 0. The results are exact floats, so plain
    // equality is enough.
    for (auto [in, out] : std::vector<std::pair<float, float>>{{0.25f, 0.25f}, {-1, 0}, {2, 1}, {NAN, 0}}) {
        t_->SetRate(in);
        EXPECT_EQ(Impl()->Rate(), out);
    }
}

TEST_F(DXTransitionTest, DeviceLossKeepsTheTransition) {
    const auto a = Noise(kW * kH, 1), b = Noise(kW * kH, 2);
    auto ta = MakeTexture(kW, kH, a, kW, kH), tb = MakeTexture(kW, kH, b, kW, kH);
    ASSERT_TRUE(t_->Create(kW, kH, 1));
    ASSERT_TRUE(t_->Begin(1));
    t_->SetRate(0.5f);
    const auto before = Frame(ta.Get(), tb.Get());
    // No real device reset happens here; the two notifications stand for it. That is why the
    // source textures ta and tb can be used again for the second frame.
    EXPECT_TRUE(t_->OnLostDevice());
    EXPECT_EQ(CurrentDevice(), nullptr);
    EXPECT_TRUE(t_->IsRunning());
    EXPECT_FALSE(t_->Draw());
    // The loss cleared the current device, and the targets cannot be rebuilt until SetDevice
    // supplies one.
    EXPECT_FALSE(t_->OnResetDevice());  // before SetDevice
    t_->SetDevice(device.Get());
    ASSERT_TRUE(t_->OnResetDevice());
    EXPECT_TRUE(t_->IsRunning());
    EXPECT_EQ(Impl()->Rate(), 0.5f);
    EXPECT_TRUE(Impl()->Target1().multisampling);
    EXPECT_EQ(Impl()->Effect()->First().vertexCount, 4);
    // An identical frame shows that the targets, the vertex buffer and the rate all came back,
    // with no new Create, Begin or SetRate.
    EXPECT_EQ(Frame(ta.Get(), tb.Get()), before);
    EXPECT_TRUE(responder_.BoxTexts().empty());
}

TEST_F(DXTransitionTest, LossWhileATargetIsBoundPutsTheDevicesTargetBack) {
    Ref<IDirect3DSurface9> back, bound;
    ASSERT_EQ(device->GetRenderTarget(0, back.Put()), D3D_OK);
    // Level 0 binds the texture's surface and level 1 a multisampled one. Each keeps the device's
    // target in a field of its own, so both ways of putting it back are covered.
    for (int level : {0, 1}) {
        ASSERT_TRUE(t_->Create(kW, kH, level));
        ASSERT_TRUE(t_->Begin(8));
        ASSERT_TRUE(t_->BeginDrawBefore());
        ASSERT_TRUE(t_->OnLostDevice());
        ASSERT_EQ(device->GetRenderTarget(0, bound.Put()), D3D_OK);
        EXPECT_EQ(bound.Get(), back.Get()) << level;
        t_->SetDevice(device.Get());
        ASSERT_TRUE(t_->OnResetDevice());
        EXPECT_TRUE(t_->BeginDrawBefore()) << level;  // nothing left bound from before the loss
        EXPECT_TRUE(t_->EndDrawBefore());
        EXPECT_TRUE(t_->End());
    }
}

TEST_F(DXTransitionTest, ReleaseGivesTheDeviceBack) {
    // Counted after SetUp, so it includes the reference taken by SetDevice.
    const int refs = device->AddRef() - 1;
    device->Release();
    ASSERT_TRUE(t_->Create(kW, kH, 0));
    ASSERT_TRUE(t_->Begin(9));
    t_.Reset();
    EXPECT_EQ(CurrentDevice(), nullptr);
    // Just that one reference is gone: whatever the targets and the effect took on the device
    // after the count was returned as well, although the transition was released while running.
    EXPECT_EQ(device->AddRef() - 1, refs - 1);
    device->Release();
}

// ---------------------------------------------------------------- the effects

// Every effect class and setting, by a type number of the table.
const int kEffectTypes[] = {1, 7, 8, 9, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23,
                            39, 43, 44, 45, 46, 48, 54, 55, 56, 57, 58, 59, 60};

TEST_F(DXTransitionTest, EachEffectIsExactAtRatesZeroAndOne) {
    // Two different noise pictures, so a shifted, stretched or blended pixel is very unlikely to
    // match by chance.
    const auto a = Noise(kW * kH, 11), b = Noise(kW * kH, 12);
    auto ta = MakeTexture(kW, kH, a, kW, kH), tb = MakeTexture(kW, kH, b, kW, kH);
    ASSERT_TRUE(t_->Create(kW, kH, 0));
    for (int type : kEffectTypes) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(t_->Begin(type));
        // A frame in between first, so that what it left in the buffers may show.
        t_->SetRate(0.5f);
        Frame(ta.Get(), tb.Get());
        t_->SetRate(1.0f);
        auto px = Frame(ta.Get(), tb.Get());
        int wrong = 0;
        // At rate 1 every pixel has to be the coming picture; counting mismatches gives one number
        // per type instead of thousands of failures.
        for (size_t i = 0; i < px.size(); ++i) wrong += px[i] != (a[i] & 0xFFFFFFu);
        EXPECT_EQ(wrong, 0) << "rate 1";
        t_->SetRate(0.5f);
        Frame(ta.Get(), tb.Get());
        t_->SetRate(0.0f);
        px = Frame(ta.Get(), tb.Get());
        wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = size_t(y) * kW + x;
                // The blinds already show the first line of the new picture.
                const bool line = ((type == 8 || type == 9) && x == 0) || ((type == 7 || type == 9) && y == 0);
                // At rate 0 type 8 already shows column 0 of the new picture, type 7 row 0, and
                // type 9 both. Pixel (0, 5) is therefore expected from a for types 8 and 9, but
                // from b for type 7.
                wrong += px[i] != ((line ? a[i] : b[i]) & 0xFFFFFFu);
            }
        EXPECT_EQ(wrong, 0) << "rate 0";
        // Needed before the next round, since Begin refuses while an effect is running.
        EXPECT_TRUE(t_->End());
    }
    EXPECT_TRUE(responder_.BoxTexts().empty());
}

TEST_F(DXTransitionTest, BlindsDrawOnlyTheTrianglesWritten) {
    const auto a = Noise(kW * kH, 3), b = Noise(kW * kH, 4);
    auto ta = MakeTexture(kW, kH, a, kW, kH), tb = MakeTexture(kW, kH, b, kW, kH);
    ASSERT_TRUE(t_->Create(kW, kH, 0));
    struct Case {
        int type;
        float rate;
        int triangles;
    };
    // Rate 0: the front at -224 and only the one-pixel stripe at 0; rate 1:
    // the band alone covers the view (64 + 224 = 288 is a multiple of 16).
    for (const Case& c : {Case{8, 0, 2}, Case{8, 1, 2}, Case{7, 0, 2}, Case{9, 0, 4}, Case{9, 1, 4}}) {
        ASSERT_TRUE(t_->Begin(c.type));
        t_->SetRate(c.rate);
        Frame(ta.Get(), tb.Get());
        // Logging starts only after a full frame, so the quads that filled the two targets are not
        // counted, just the composing draw.
        hooks::StartCallLog();
        device->BeginScene();
        EXPECT_TRUE(t_->Draw());
        device->EndScene();
        hooks::StopCallLog();
        EXPECT_EQ(static_cast<CDXTransitionBlind*>(Impl()->Effect())->WrittenTriangles(), c.triangles) << c.type;
        // The arguments are the triangle list type (4), the first vertex and the number of
        // triangles. Drawing just the written count keeps whatever else lies in the buffer off the
        // screen.
        EXPECT_EQ(CountCalls("Device.DrawPrimitive(4, 0, " + std::to_string(c.triangles) + ")"), 1) << c.type;
        hooks::ClearCallLog();
        EXPECT_TRUE(t_->End());
    }
}

TEST_F(DXTransitionTest, SoftWipeBandEndsAtTheFarAlphaByte) {
    // White over black: the frame's red channel is the alpha drawn.
    const std::vector<uint32_t> white(size_t(kW) * kH, 0xFFFFFFFFu), black(size_t(kW) * kH, 0xFF000000u);
    auto tw = MakeTexture(kW, kH, white, kW, kH), tk = MakeTexture(kW, kH, black, kW, kH);
    ASSERT_TRUE(t_->Create(kW, kH, 0));
    // Rate 0.9 over 64 + 254: raw 286, solid 32, the band cut to 32 pixels
    // with a far alpha of the low byte of 32 - 64 - 1, 223.
    struct Case {
        int type;
        int nearX, nearY, farX, farY;  // inside the solid part, at the far edge
    };
    // Type 45 is solid over columns 0 to 31 and fades towards 63; type 46 mirrors it, solid from
    // 32 to 63 and fading towards 0. The near point is the last solid pixel on the side of the
    // band.
    for (const Case& c : {Case{45, 31, 20, 63, 20}, Case{46, 32, 20, 0, 20}}) {
        ASSERT_TRUE(t_->Begin(c.type));
        t_->SetRate(0.9f);
        const auto px = Frame(tw.Get(), tk.Get());
        EXPECT_EQ(px[size_t(c.nearY) * kW + c.nearX] >> 16, 255u) << c.type;
        const uint32_t far = px[size_t(c.farY) * kW + c.farX] >> 16;
        // The alpha falls by 32 over 32 pixels, about 1 per pixel, and the far pixel's centre lies
        // just inside the edge, so it reads near 224 rather than 223. The range leaves room for
        // that and for rounding.
        EXPECT_GE(far, 222u) << c.type;
        EXPECT_LE(far, 225u) << c.type;
        EXPECT_TRUE(t_->End());
    }
    // Vertical wipes: 48 + 254 at 0.9 gives raw 271, solid 17, the band cut to
    // 31 pixels, far alpha 255 - 31 = 224.
    for (const Case& c : {Case{12, 20, 16, 20, 47}, Case{13, 20, 31, 20, 0}}) {
        ASSERT_TRUE(t_->Begin(c.type));
        t_->SetRate(0.9f);
        const auto px = Frame(tw.Get(), tk.Get());
        EXPECT_EQ(px[size_t(c.nearY) * kW + c.nearX] >> 16, 255u) << c.type;
        const uint32_t far = px[size_t(c.farY) * kW + c.farX] >> 16;
        EXPECT_GE(far, 223u) << c.type;
        EXPECT_LE(far, 226u) << c.type;
        EXPECT_TRUE(t_->End());
    }
}

TEST_F(DXTransitionTest, EffectsDrawWithTheirStates) {
    ASSERT_TRUE(t_->Create(kW, kH, 0));
    struct Case {
        int type;
        std::string alphaOp;  // the last alpha operation set
        std::string filter;   // the last magnification filter set
    };
    // Stage state 4 is the alpha operation: 2 selects the first argument, 3 the second and 1
    // disables it. Sampler state 5 is the magnification filter, where 1 is point and 2 linear.
    for (const Case& c : {Case{1, "Device.SetTextureStageState(0, 4, 2)", "Device.SetSamplerState(0, 5, 1)"},
                          Case{43, "Device.SetTextureStageState(0, 4, 1)", "Device.SetSamplerState(0, 5, 2)"},
                          Case{57, "Device.SetTextureStageState(0, 4, 3)", "Device.SetSamplerState(0, 5, 1)"}}) {
        ASSERT_TRUE(t_->Begin(c.type));
        hooks::StartCallLog();
        device->BeginScene();
        EXPECT_TRUE(t_->Draw());
        device->EndScene();
        hooks::StopCallLog();
        std::string alphaOp, filter;
        for (const auto& s : hooks::CallLog()) {
            // Later matches overwrite earlier ones, so what remains is the value in force at the
            // end of the draw, even if an effect first sets a common value and then its own.
            if (s.rfind("Device.SetTextureStageState(0, 4,", 0) == 0) alphaOp = s;
            if (s.rfind("Device.SetSamplerState(0, 5,", 0) == 0) filter = s;
        }
        EXPECT_EQ(alphaOp, c.alphaOp) << c.type;
        EXPECT_EQ(filter, c.filter) << c.type;
        // Each state once per draw call at most, though two quads are drawn.
        EXPECT_EQ(CountCalls("Device.SetRenderState(7, 0)"), 1) << c.type;
        // Two separate draw calls share the one state cache that the component's Draw creates,
        // which is why the depth state above was sent only once.
        EXPECT_EQ(CountCalls("Device.DrawPrimitive("), 2) << c.type;
        hooks::ClearCallLog();
        EXPECT_TRUE(t_->End());
    }
}

}  // namespace
}  // namespace viewtrans
