// The Direct3D device holder, its options and clients, the resource holders and
// the presenter's Direct3D paths, on the headless back end with the CPU device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "include/ref.h"
#include "platform/d3d9/hooks.h"
#include "platform/responder.h"
#include "platform/window/headless.h"
#include "shell/window/main_window.h"

namespace pw = platform::win;
namespace hl = platform::win::headless;
namespace hooks = d3d9::hooks;
using namespace d3d9;
using orvane::CMainWindow;

namespace {

// A client that logs what the holder asks of it and, when drawing, fills the
// bound render target with one colour.
class LogClient final : public IDXPlugin {
public:
    // Without a holder, Draw only logs and returns drawOk, which is enough for tests that check
    // the order of calls.
    explicit LogClient(std::vector<std::string>* log, orvane::CDXSystem* holder = nullptr)
        : log_(log), holder_(holder) {}
    // The count is constant because the tests keep clients on the stack, so no Release may ever
    // delete one.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Init() override { return Note("Init"), true; }
    bool Draw() override {
        Note("Draw");
        // With no colour and no stages there is nothing to do, so no device is asked for.
        if (!holder_ || (drawColour == 0 && stages.empty())) return drawOk;
        // Adopt gives the reference back at the end of Draw. One kept longer would hold the old
        // device alive across a re-creation.
        Ref<IDirect3DDevice9> d = Ref<IDirect3DDevice9>::Adopt(holder_->GetDevice());
        // Clears whatever target is bound, so the same client works for the back buffer, the
        // scaled render target and the read-back.
        if (d && drawColour) d->Clear(0, nullptr, D3DCLEAR_TARGET, drawColour, 1.0f, 0);
        for (const auto& [stage, state, value] : stages)
            if (d) d->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(state), value);
        return drawOk;
    }
    bool OnLostDevice() override { return Note("Lost"), true; }
    bool OnResetDevice() override { return Note("Reset"), true; }
    // Can take itself off the list from inside the callback, which changes the holder's list while
    // ShutdownClients is going through it.
    void Shutdown() override {
        Note("Shutdown");
        if (holder_ && unregisterOnShutdown) holder_->RemoveResourceHolder(this);
    }
    // The one place where draws is read, so this is how the holder learns that the client draws.
    bool Reserved() override { return draws; }

    bool draws = false;
    bool drawOk = true;
    bool unregisterOnShutdown = false;
    // ARGB, where 0 means that Draw leaves the target alone.
    D3DCOLOR drawColour = 0;
    // Texture stage states the client sets while drawing and leaves behind.
    std::vector<std::array<uint32_t, 3>> stages;

private:
    void Note(const char* what) {
        if (log_) log_->push_back(what);
    }
    std::vector<std::string>* log_;
    orvane::CDXSystem* holder_;
};

class PresenterTest : public ::testing::Test {
protected:
    // The back end, the hooks and the responder keep global state, so each test starts by
    // resetting them.
    void SetUp() override {
        hl::Reset();
        hooks::Reset();
        platform::responder::Reset();
        // Process id and test name make the folder unique, so tests running side by side do not
        // share settings.
        dir = (std::filesystem::temp_directory_path() /
               ("moorvale-d3dpres-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The window goes first, while the back end and hooks it was made on still have their
        // state.
        win.reset();
        hooks::Reset();
        hl::Reset();
        platform::responder::Reset();
        std::filesystem::remove_all(dir);
    }
    // A failed ASSERT in this helper returns only from the helper. The test itself goes on, with
    // the failure recorded.
    void Create(int vw, int vh) {
        win = std::make_unique<CMainWindow>();
        win->SetD3DFactory(&factory);
        orvane::MainWindowParams p;
        p.viewWidth = vw;
        p.viewHeight = vh;
        p.settingsFolder = dir + "\\";
        p.gameName = "test";
        ASSERT_TRUE(win->CreateMainWindow(p));
        ASSERT_TRUE(win->CreateBackBuffer(vw, vh));
        Pump();
    }
    // Several rounds, so that messages posted while handling earlier ones are handled too.
    void Pump() {
        for (int i = 0; i < 4; ++i) win->PumpMessages();
    }
    // The size reaches the presenter through window messages, hence the pump before the check.
    void Resize(int w, int h) {
        pw::SetClientSize(win->GetHandle(), w, h);
        Pump();
        ASSERT_EQ(win->Presenter().ClientWidth(), w);
        ASSERT_EQ(win->Presenter().ClientHeight(), h);
    }
    // A picture with detail in every channel, alpha 255.
    void Paint(int seed = 0) {
        auto& s = win->Surface();
        for (int y = 0; y < s.GetHeight(); ++y)
            for (int x = 0; x < s.GetWidth(); ++x) {
                uint8_t* p = s.GetPixelAddress(x, y);
                // Each channel has its own pattern, so swapped channels or shifted rows show up.
                // With seed 0, x = 10 and y = 2 the bytes are 76, 40 and 20.
                p[0] = uint8_t((x * 7 + y * 3 + seed) & 255);
                p[1] = uint8_t(((x ^ y) * 5 + seed) & 255);
                p[2] = uint8_t((x * y + 11 * seed) & 255);
                p[3] = 255;
            }
    }
    bool Present() {
        auto& s = win->Surface();
        return s.UpdateRect(0, 0, s.GetWidth(), s.GetHeight());
    }
    hl::Frame Frame() { return hl::LastFrame(win->GetHandle()); }
    orvane::CDXSystem& Holder() { return win->DXSystem(); }

    std::string dir;
    // Declared before win, which keeps a pointer to it, and so destroyed after win.
    orvane::CD3DFactory factory;
    std::unique_ptr<CMainWindow> win;
};

// Returns the largest distance in a colour channel, skipping each fourth byte, the alpha. The loop
// runs over ref, so the frame must have at least as many bytes. The callers check its size first.
int MaxRgbDifference(const hl::Frame& a, const std::vector<uint8_t>& ref) {
    int worst = 0;
    for (size_t i = 0; i < ref.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.pixels[i]) - int(ref[i])));
    return worst;
}

// Direct3D 9 bilinear sampling of the surface in a power-of-two texture whose
// unused part is zero, clamped at the texture's edge, scaled onto dw x dh.
std::vector<uint8_t> BilinearReference(orvane::CMainSurface& s, int tw, int th, int dw, int dh) {
    const int sw = s.GetWidth(), sh = s.GetHeight();
    auto texel = [&](int x, int y, int k) -> double {
        x = std::clamp(x, 0, tw - 1);
        y = std::clamp(y, 0, th - 1);
        // Texels beyond the picture are black, so the last column fades. For 81 scaled to 162, x =
        // 161 gives tx = 80.25, a blend of 75% of texel 80 and 25% black.
        if (x >= sw || y >= sh) return 0;
        return s.GetPixelAddress(x, y)[k];
    };
    std::vector<uint8_t> out(size_t(dw) * dh * 4);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // Maps pixel centres onto texel centres. At x = 0 with a scale of two this is -0.25,
            // so x0 is -1 and the clamp in texel brings it back to 0.
            const double tx = (x + 0.5) * sw / dw - 0.5, ty = (y + 0.5) * sh / dh - 0.5;
            const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
            const double fx = tx - x0, fy = ty - y0;
            for (int k = 0; k < 3; ++k) {
                const double v = (texel(x0, y0, k) * (1 - fx) + texel(x0 + 1, y0, k) * fx) * (1 - fy) +
                                 (texel(x0, y0 + 1, k) * (1 - fx) + texel(x0 + 1, y0 + 1, k) * fx) * fy;
                // Alpha stays 0 in the reference, which is harmless because MaxRgbDifference skips
                // it.
                out[(size_t(y) * dw + x) * 4 + k] = uint8_t(std::lround(v));
            }
        }
    return out;
}

// Cubic convolution with a = -1 over 4 x 4 point-sampled taps, the upper taps
// held at the picture's last texel, the lower ones at the texture's edge.
std::vector<uint8_t> BicubicReference(orvane::CMainSurface& s, int tw, int th, int dw, int dh) {
    const int sw = s.GetWidth(), sh = s.GetHeight();
    // The weights add up to 1. At f = 0 they are 0, 1, 0, 0, so the texel is returned as it is. At
    // f = 0.5 they are -0.125, 0.625, 0.625, -0.125.
    auto weights = [](double f, double* w) {
        const double g = 1 - f;
        w[0] = -f * g * g;
        w[1] = f * f * f - 2 * f * f + 1;
        w[2] = g * g * g - 2 * g * g + 1;
        w[3] = -g * f * f;
    };
    std::vector<uint8_t> out(size_t(dw) * dh * 4);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // No half texel is taken off here, unlike in the bilinear reference. For 81 scaled to
            // 162, x = 0 gives 0.25, so the base texel is 0 and the fraction 0.25.
            const double px = (x + 0.5) / dw * sw, py = (y + 0.5) / dh * sh;  // u x texW
            const int bx = int(std::floor(px)), by = int(std::floor(py));
            double wx[4], wy[4];
            weights(px - bx, wx);
            weights(py - by, wy);
            for (int k = 0; k < 3; ++k) {
                double acc = 0;
                for (int g = -1; g <= 2; ++g)
                    for (int i = -1; i <= 2; ++i) {
                        const int sx = std::clamp(bx + i, 0, sw - 1), sy = std::clamp(by + g, 0, sh - 1);
                        acc += wx[i + 1] * wy[g + 1] * s.GetPixelAddress(sx, sy)[k];
                    }
                // The outer weights are negative, so a sharp edge can go below 0 or above 255 and
                // has to be limited before the cast.
                out[(size_t(y) * dw + x) * 4 + k] = uint8_t(std::lround(std::clamp(acc, 0.0, 255.0)));
            }
            (void)tw;
            (void)th;
        }
    return out;
}

// Client and surface have the same size, no client draws and vertical sync is off, so
// PreparePresentation returns early without asking for a device.
TEST_F(PresenterTest, WithoutDeviceOrReasonTheWindowCopyPresentsAndNoDeviceIsMade) {
    Create(81, 61);
    Paint();
    EXPECT_TRUE(Present());
    EXPECT_FALSE(Holder().HasDevice());
    EXPECT_FALSE(win->Presenter().IsSetUp());
    EXPECT_TRUE(win->Surface().UpdateRect(0, 0, 0, 10));  // nothing to draw is a success
}

TEST_F(PresenterTest, UnscaledDirect3DFrameEqualsTheWindowCopyExactly) {
    Create(81, 61);
    Paint(3);
    ASSERT_TRUE(Present());
    // A copy, kept because the next Present replaces the last frame.
    const hl::Frame gdi = Frame();
    ASSERT_EQ(gdi.width, 81);
    // Vertical sync asks for the device; the picture goes through the 1:1 quad.
    ASSERT_TRUE(win->SetWindowSetting(2, 1));
    ASSERT_TRUE(Present());
    ASSERT_TRUE(Holder().HasDevice());
    ASSERT_TRUE(win->Presenter().IsSetUp());
    const hl::Frame d3d = Frame();
    ASSERT_EQ(d3d.width, gdi.width);
    ASSERT_EQ(d3d.height, gdi.height);
    // Proves that a new frame arrived. Otherwise the old window copy would be compared with
    // itself.
    EXPECT_GT(d3d.presents, gdi.presents);
    // No tolerance: the 1:1 quad lies on texel centres, so even the linear filter has to return
    // the exact bytes.
    EXPECT_EQ(MaxRgbDifference(d3d, gdi.pixels), 0);
}

TEST_F(PresenterTest, TwiceScaledPictureMatchesBilinearAndBicubicReferences) {
    Create(81, 61);
    Paint(5);
    // Exactly twice 81 x 61, so the picture fills the client without bars and can be compared as a
    // whole.
    Resize(162, 122);
    ASSERT_TRUE(Present());
    ASSERT_TRUE(Holder().HasDevice());  // a larger client scales through the device
    const auto& st = win->Presenter().State();
    EXPECT_EQ(st.displayWidth, 162);
    EXPECT_EQ(st.displayHeight, 122);
    // The textures round 81 up to 128 and 61 up to 64.
    EXPECT_EQ(st.textureWidth, 128);
    EXPECT_EQ(st.textureHeight, 64);
    hl::Frame f = Frame();
    ASSERT_EQ(f.width, 162);
    // One step of tolerance allows for rounding differences between the device and the double
    // arithmetic of the reference.
    EXPECT_LE(MaxRgbDifference(f, BilinearReference(win->Surface(), 128, 64, 162, 122)), 1);

    ASSERT_TRUE(win->SetWindowSetting(1, 1));  // the bicubic scaling program
    ASSERT_TRUE(Present());
    EXPECT_EQ(win->Presenter().State().shaderMode, 1);
    // shaderMode records only the request. The byte code shows that the program was really loaded.
    EXPECT_TRUE(win->Presenter().State().shader.HasByteCode());
    f = Frame();
    EXPECT_LE(MaxRgbDifference(f, BicubicReference(win->Surface(), 128, 64, 162, 122)), 1);

    // Client points map onto the picture through the display size, and back.
    int sx = 0, sy = 0, cx = 0, cy = 0;
    // Halving 161 and 121 gives 80.5 and 60.5, rounded down to 80 and 60, the last pixel of the
    // surface.
    ASSERT_TRUE(win->Presenter().ClientToSurface(161, 121, &sx, &sy));
    EXPECT_EQ(sx, 80);
    EXPECT_EQ(sy, 60);
    ASSERT_TRUE(win->Presenter().SurfaceToClient(40, 30, &cx, &cy));
    EXPECT_EQ(cx, 80);
    EXPECT_EQ(cy, 60);
}

TEST_F(PresenterTest, InjectedLossRecreatesEverythingAndTheFrameComesBackTheSame) {
    Create(64, 48);
    Paint(9);
    Resize(128, 96);
    std::vector<std::string> log;
    // draws stays false, so the picture still comes from the surface and the client only logs the
    // notifications.
    LogClient client(&log);
    ASSERT_TRUE(Holder().AddResourceHolder(&client));
    ASSERT_TRUE(Present());
    const hl::Frame before = Frame();
    IDirect3DDevice9* old = Holder().Device();
    ASSERT_NE(old, nullptr);
    hooks::LoseDevice(old, 3);
    ASSERT_TRUE(Present());
    // From here on old may point to a destroyed device, so it is not used again.
    EXPECT_NE(Holder().Device(), nullptr);
    // The holder reports the loss when it finds it and once more when HandleLoss gives up the
    // device. Reset follows when the new device exists.
    EXPECT_EQ(log, (std::vector<std::string>{"Lost", "Lost", "Reset"}));
    const hl::Frame after = Frame();
    EXPECT_GT(after.presents, before.presents);
    EXPECT_EQ(after.pixels, before.pixels);
    // The client dies with the test body but the window lives until TearDown, so leaving the
    // client registered would leave a dangling pointer in the list.
    Holder().RemoveResourceHolder(&client);
}

TEST_F(PresenterTest, MinimisedWindowWithLostDeviceDoesNotWait) {
    Create(64, 48);
    Ref<IDirect3DDevice9> d = Ref<IDirect3DDevice9>::Adopt(Holder().GetDevice());
    ASSERT_TRUE(d);
    // The count is high enough to keep the device lost for the whole test.
    hooks::LoseDevice(d.Get(), 1000000);
    pw::ShowWindow(win->GetHandle(), pw::SW_MINIMIZE);
    const uint64_t t0 = hl::Now();
    EXPECT_FALSE(Holder().HandleDeviceLost());
    // The back end's clock has not moved, so the call returned without waiting.
    EXPECT_EQ(hl::Now(), t0);
    // Restored, a device that stays lost is waited for only so long, then left to the next frame.
    pw::ShowWindow(win->GetHandle(), pw::SW_RESTORE);
    EXPECT_FALSE(Holder().HandleDeviceLost());
    // The wait is bounded by the poll limit, with a little slack for the calls around it.
    EXPECT_LE(hl::Now() - t0, uint64_t(orvane::CDXSystem::kLostWaitPolls) + 10);
}

TEST_F(PresenterTest, GetDeviceCountsReferencesAndClientListRefusesTwins) {
    Create(32, 32);
    IDirect3DDevice9* a = Holder().GetDevice();
    IDirect3DDevice9* b = Holder().GetDevice();
    ASSERT_NE(a, nullptr);
    // The second call returns the same device with one more reference, so both pointers must be
    // released.
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();
    // AddRef returns the new count. A reference leaked by the calls above would make it 3.
    EXPECT_EQ(a->AddRef(), 2);  // the holder's own and this one
    a->Release();
    LogClient c1(nullptr), c2(nullptr);
    EXPECT_TRUE(Holder().AddResourceHolder(&c1));
    EXPECT_FALSE(Holder().AddResourceHolder(&c1));
    // c2 was not added yet, so removing it has to report failure and leave c1 in place.
    EXPECT_FALSE(Holder().RemoveResourceHolder(&c2));
    EXPECT_TRUE(Holder().AddResourceHolder(&c2));
    EXPECT_TRUE(Holder().RemoveResourceHolder(&c1));
    EXPECT_EQ(Holder().ClientCount(), 1u);
    Holder().RemoveResourceHolder(&c2);
}

// Both clients remove themselves while the holder goes through its list. A loop that lost its
// place would skip the second one or call one twice, and the log would show it.
TEST_F(PresenterTest, ClientsThatUnregisterWhileShuttingDownAreEachCalledOnce) {
    Create(32, 32);
    std::vector<std::string> log;
    LogClient c1(&log, &Holder()), c2(&log, &Holder());
    c1.unregisterOnShutdown = c2.unregisterOnShutdown = true;
    Holder().AddResourceHolder(&c1);
    Holder().AddResourceHolder(&c2);
    Holder().ShutdownClients();
    EXPECT_EQ(log, (std::vector<std::string>{"Shutdown", "Shutdown"}));
    EXPECT_EQ(Holder().ClientCount(), 0u);
}

TEST_F(PresenterTest, AntiAliasFallbackResetsTheOptionInsideDeviceCreation) {
    Create(32, 32);
    ASSERT_TRUE(win->DXOption().SetOption(0, 3));
    hooks::StartCallLog();
    // Only the first attempt fails, so the holder has to come back with a second one, without
    // multisampling.
    hooks::FailCall("Direct3D.CreateDevice", 1);
    Ref<IDirect3DDevice9> d = Ref<IDirect3DDevice9>::Adopt(Holder().GetDevice());
    hooks::StopCallLog();
    ASSERT_TRUE(d);
    int aa = -1;
    ASSERT_TRUE(win->DXOption().GetOption(0, &aa));
    // The option itself is set back, so later devices do not ask for the failing level again.
    EXPECT_EQ(aa, 0);
    int creates = 0, antiAliasOn = 0;
    for (const auto& c : hooks::CallLog()) {
        // rfind with position 0 tests for a prefix, and the bool adds 0 or 1 to the count.
        creates += c.rfind("Direct3D.CreateDevice", 0) == 0;
        antiAliasOn += c.rfind("Device.SetRenderState(161", 0) == 0;
    }
    EXPECT_EQ(creates, 2);
    EXPECT_EQ(antiAliasOn, 0);  // the device made without multisampling leaves the state alone
    // Resetting the option happens inside device creation and must not leave a rebuild under way.
    EXPECT_FALSE(win->Presenter().IsRebuilding());

    // With anti-aliasing that works, the device has it on.
    ASSERT_TRUE(win->DXOption().SetOption(0, 2));
    d = Ref<IDirect3DDevice9>::Adopt(Holder().GetDevice());
    ASSERT_TRUE(d);
    // Starts at a value that is neither on nor off, so a read that writes nothing fails the check.
    uint32_t msaa = 7;
    d->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &msaa);
    EXPECT_EQ(msaa, 1u);
    // Option level 2 stands for four samples.
    EXPECT_EQ(Holder().GetMultiSampleType(), D3DMULTISAMPLE_4_SAMPLES);
}

TEST_F(PresenterTest, OptionsOutsideTheirRangeAndRepeatedValues) {
    Create(32, 32);
    auto& o = win->DXOption();
    // Only options 0 and 1 exist, for anti-aliasing and vertical sync.
    EXPECT_FALSE(o.SetOption(2, 1));
    int v = 0;
    EXPECT_FALSE(o.GetOption(2, &v));
    // Levels out of range are accepted by SetOption but give no multisampling.
    for (int level : {5, -1}) {
        ASSERT_TRUE(o.SetOption(0, level));
        EXPECT_EQ(Holder().GetMultiSampleType(), D3DMULTISAMPLE_NONE);
    }
    EXPECT_TRUE(platform::responder::Records().empty());  // no warning for those
    ASSERT_TRUE(o.SetOption(0, 0));
    Ref<IDirect3DDevice9> d = Ref<IDirect3DDevice9>::Adopt(Holder().GetDevice());
    ASSERT_TRUE(d);
    ASSERT_TRUE(o.SetOption(1, 1));
    IDirect3DDevice9* rebuilt = Holder().Device();
    // d still holds the old device, so its memory cannot be reused and a different address proves
    // a new device.
    EXPECT_NE(rebuilt, d.Get());
    hooks::StartCallLog();
    EXPECT_TRUE(o.SetOption(1, 1));  // the same value: nothing rebuilt
    hooks::StopCallLog();
    // An empty log means that the repeated value caused no device call at all.
    EXPECT_TRUE(hooks::CallLog().empty());
    EXPECT_EQ(Holder().Device(), rebuilt);
    EXPECT_TRUE(Holder().IsVsyncOptionOn());
}

// The lists run from the most capable mode down to software processing, which comes last in each
// case here.
TEST_F(PresenterTest, OnlySoftwareVertexProcessingWithoutHardwareTransform) {
    Caps caps;
    EXPECT_EQ(orvane::DeviceBehaviorFlags(caps), (std::vector<uint32_t>{0x20}));
    // Hardware transform alone is not enough: with vertex shader version 1.0 the list still has
    // only the software entry, and 1.1 adds the hardware one.
    caps.devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.vertexShaderVersion = D3DVS_VERSION(1, 0);
    EXPECT_EQ(orvane::DeviceBehaviorFlags(caps), (std::vector<uint32_t>{0x20}));
    caps.vertexShaderVersion = D3DVS_VERSION(1, 1);
    EXPECT_EQ(orvane::DeviceBehaviorFlags(caps), (std::vector<uint32_t>{0x40, 0x20}));
    caps.devCaps |= D3DDEVCAPS_PUREDEVICE;
    EXPECT_EQ(orvane::DeviceBehaviorFlags(caps), (std::vector<uint32_t>{0x50, 0x40, 0x20}));
}

TEST_F(PresenterTest, ResizeWithADeviceRecreatesItAndTellsTheClients) {
    Create(64, 48);
    std::vector<std::string> log;
    LogClient client(&log);
    Holder().AddResourceHolder(&client);
    Paint();
    ASSERT_TRUE(win->SetWindowSetting(2, 1));
    ASSERT_TRUE(Present());
    // Drops what the first set-up logged, so the check below sees only the resize.
    log.clear();
    Resize(100, 80);
    // A planned re-creation reports the loss once, unlike the real device loss tested above, which
    // reports it twice.
    EXPECT_EQ(log, (std::vector<std::string>{"Lost", "Reset"}));
    ASSERT_TRUE(Present());
    EXPECT_EQ(Frame().width, 100);
    Holder().RemoveResourceHolder(&client);
}

TEST_F(PresenterTest, ClientsDrawDirectlyOrThroughAScaledRenderTarget) {
    Create(64, 48);
    std::vector<std::string> log;
    LogClient client(&log, &Holder());
    client.draws = true;
    // ARGB 2040C0 lies in memory with blue first, so the bytes checked below are C0, 40 and 20.
    client.drawColour = 0xFF2040C0u;
    Holder().AddResourceHolder(&client);
    Paint();
    // Same size: the client draws into the back buffer.
    ASSERT_TRUE(Present());
    ASSERT_TRUE(Holder().HasDevice());
    hl::Frame f = Frame();
    EXPECT_EQ(f.pixels[0], 0xC0);
    EXPECT_EQ(f.pixels[1], 0x40);
    EXPECT_EQ(f.pixels[2], 0x20);
    EXPECT_FALSE(win->Presenter().State().renderTargetMode);
    // Larger client: into the render target, then scaled (the first frame set up
    // without the device flips to render-target mode once it exists).
    Resize(128, 96);
    ASSERT_TRUE(Present());
    ASSERT_TRUE(Present());
    EXPECT_TRUE(win->Presenter().State().renderTargetMode);
    f = Frame();
    ASSERT_EQ(f.width, 128);
    // Row 48, column 64, the middle of the 128 x 96 frame: (48 * 128 + 64) * 4 = 24832.
    const size_t mid = (size_t(48) * 128 + 64) * 4;
    EXPECT_EQ(f.pixels[mid + 0], 0xC0);
    EXPECT_EQ(f.pixels[mid + 2], 0x20);
    // A failing client still gets its frame shown, and the frame reports failure.
    client.drawOk = false;
    // The clients' failure becomes the result of the whole update, although Present was still
    // called on the device.
    EXPECT_FALSE(Present());
    EXPECT_FALSE(win->UpdateResult().Get());
    client.drawOk = true;

    // The frame the client draws comes back into the surface, alpha kept.
    win->Surface().GetPixelAddress(5, 5)[3] = 77;
    ASSERT_TRUE(win->Presenter().CaptureToSurface());
    const uint8_t* p = win->Surface().GetPixelAddress(5, 5);
    EXPECT_EQ(p[0], 0xC0);
    EXPECT_EQ(p[1], 0x40);
    EXPECT_EQ(p[2], 0x20);
    EXPECT_EQ(p[3], 77);
    Holder().RemoveResourceHolder(&client);
}

// A client that drew and went (the sprite engine's Direct3D view switched off)
// leaves its texture stages as it set them: the next upload of the surface
// still shows exactly the surface, not the vertex colour or a second stage.
TEST_F(PresenterTest, AfterAClientLeavesTheUploadShowsTheSurfaceWhateverStagesItLeft) {
    Create(64, 48);
    Paint(2);
    ASSERT_TRUE(Present());
    // Taken before the client joins, as the picture the device has to match later.
    const hl::Frame gdi = Frame();
    std::vector<std::string> log;
    LogClient client(&log, &Holder());
    client.draws = true;
    client.drawColour = 0xFF102030u;
    // Stage 0 is told to show the vertex colour, which is white in the presenter's quads, so an
    // upload that relied on the old states would come out white.
    client.stages = {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG2}, {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                     {1, D3DTSS_COLOROP, D3DTOP_MODULATE}, {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE}};
    Holder().AddResourceHolder(&client);
    ASSERT_TRUE(Present());
    ASSERT_TRUE(Holder().HasDevice());
    // Shows that the client really drew and so also left its stages behind.
    EXPECT_EQ(Frame().pixels[0], 0x30);
    Holder().RemoveResourceHolder(&client);
    ASSERT_TRUE(Present());
    const hl::Frame after = Frame();
    ASSERT_EQ(after.width, gdi.width);
    ASSERT_EQ(after.height, gdi.height);
    EXPECT_GT(after.presents, gdi.presents);
    EXPECT_EQ(MaxRgbDifference(after, gdi.pixels), 0);
}

// A client that drew with the device and then left (the sprite engine going
// back to view mode 0) may leave any stage state behind; the upload path that
// takes over shows the surface itself, not the vertex colour.
TEST_F(PresenterTest, UploadAfterAClientLeftShowsTheSurface) {
    Create(64, 48);
    Paint(5);
    ASSERT_TRUE(Present());  // no device yet: the window copy
    const hl::Frame gdi = Frame();
    LogClient client(nullptr, &Holder());
    client.draws = true;
    client.drawColour = 0xFF2040C0u;
    Holder().AddResourceHolder(&client);
    ASSERT_TRUE(Present());
    ASSERT_TRUE(Holder().HasDevice());
    EXPECT_EQ(Frame().pixels[0], 0xC0);
    {
        // The inner scope gives the reference back before the next frame.
        Ref<IDirect3DDevice9> d = Ref<IDirect3DDevice9>::Adopt(Holder().GetDevice());
        ASSERT_TRUE(d);
        // With stage 0 disabled the texture is ignored, so SetDrawStates has to set both the
        // operation and its argument again.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    }
    Holder().RemoveResourceHolder(&client);
    ASSERT_TRUE(Present());
    // The window copy would give the same pixels, so this check is what proves that the device
    // path drew them.
    EXPECT_TRUE(win->Presenter().IsSetUp());
    EXPECT_EQ(MaxRgbDifference(Frame(), gdi.pixels), 0);
}

TEST_F(PresenterTest, AFailedSetUpFallsBackToTheWindowCopyForGood) {
    Create(64, 48);
    Paint(1);
    // Set-up gets as far as the first quad buffer, after the device and textures were made, so a
    // partial state has to be released.
    hooks::FailAlways("Device.CreateVertexBuffer");
    ASSERT_TRUE(win->SetWindowSetting(2, 1));
    // The frame still counts as a success, because the window copy takes over within the same
    // update.
    EXPECT_TRUE(Present());
    EXPECT_TRUE(win->Presenter().IsGdiOnly());
    hooks::ClearFailures();
    const hl::Frame f = Frame();
    // Pixel (10, 0) in the blue channel, four bytes to a pixel.
    EXPECT_EQ(f.pixels[4 * 10 + 0], win->Surface().GetPixelAddress(10, 0)[0]);
    ASSERT_FALSE(platform::responder::Records().empty());
    EXPECT_EQ(platform::responder::Records().back().text, "頂点バッファの作成に失敗しました");
}

// ---------------------------------------------------------------- holders

class HolderTest : public PresenterTest {
protected:
    // Adds a window and a held device to the base fixture, so the tests can use the resource
    // holders without presenting a frame.
    void SetUp() override {
        PresenterTest::SetUp();
        Create(32, 32);
        device = Ref<IDirect3DDevice9>::Adopt(Holder().GetDevice());
        ASSERT_TRUE(device);
    }
    // The reference must go before the base class destroys the window, or the device would outlive
    // its holder.
    void TearDown() override {
        device.Reset();
        PresenterTest::TearDown();
    }
    // Counts the logged calls that start with prefix. The log stays readable after StopCallLog.
    int Calls(const std::string& prefix) {
        int n = 0;
        for (const auto& c : hooks::CallLog()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    Ref<IDirect3DDevice9> device;
};

TEST_F(HolderTest, RenderTargetBindsOnceAndResolvesOnlyWhenMultisampled) {
    for (auto ms : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES}) {
        orvane::RenderTarget rt;
        ASSERT_TRUE(rt.Create(device.Get(), 16, 8, ms));
        EXPECT_EQ(rt.IsMultisampled(), ms != D3DMULTISAMPLE_NONE);
        // The target bound before, which EndRenderTarget has to put back.
        Ref<IDirect3DSurface9> before;
        device->GetRenderTarget(0, before.Put());
        hooks::StartCallLog();
        ASSERT_TRUE(rt.BeginRenderTarget(device.Get()));
        // A second begin is refused. Accepting it would replace the kept original target with the
        // render target itself.
        EXPECT_FALSE(rt.BeginRenderTarget(device.Get()));
        Ref<IDirect3DSurface9> bound;
        device->GetRenderTarget(0, bound.Put());
        EXPECT_NE(bound.Get(), before.Get());
        ASSERT_TRUE(rt.EndRenderTarget(device.Get()));
        hooks::StopCallLog();
        // StretchRect is the resolve of the multisampled surface into the texture. Without
        // multisampling the texture is drawn into directly.
        EXPECT_EQ(Calls("Device.StretchRect"), ms != D3DMULTISAMPLE_NONE ? 1 : 0);
        // Emptied so that the second round counts only its own calls.
        hooks::ClearCallLog();
        Ref<IDirect3DSurface9> after;
        device->GetRenderTarget(0, after.Put());
        EXPECT_EQ(after.Get(), before.Get());
        EXPECT_FALSE(rt.EndRenderTarget(device.Get()));  // nothing kept any more
        // Lost and made again from what it remembers.
        rt.OnLostDevice();
        EXPECT_EQ(rt.Texture(), nullptr);
        // Only the device is passed, so size and sample type must come from the earlier Create.
        ASSERT_TRUE(rt.OnResetDevice(device.Get()));
        EXPECT_NE(rt.Texture(), nullptr);
    }
}

TEST_F(HolderTest, VertexBufferKeepsALargerBufferAndShaderConstantsAreCached) {
    orvane::DXVertexBuffer vb(0x144);
    EXPECT_EQ(orvane::DXVertexBuffer::StrideOf(0x144), 28u);
    // Position 12, normal 12 and colour 4 bytes also add up to 28, by another route than the
    // layout above.
    EXPECT_EQ(orvane::DXVertexBuffer::StrideOf(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), 28u);
    ASSERT_TRUE(vb.Ensure(device.Get(), 8));
    IDirect3DVertexBuffer9* first = vb.Buffer();
    ASSERT_TRUE(vb.Ensure(device.Get(), 4));
    // A smaller request keeps the buffer of 8 and only lowers the count to 4.
    EXPECT_EQ(vb.Buffer(), first);
    EXPECT_EQ(vb.Count(), 4);
    ASSERT_TRUE(vb.Ensure(device.Get(), 16));
    VertexBufferDesc desc;
    vb.Buffer()->GetDesc(&desc);
    // 16 exceeds the 8 vertices there is room for, so a new buffer of 16 * 28 = 448 bytes is made.
    EXPECT_EQ(desc.size, 16u * 28);
    EXPECT_EQ(desc.usage, 0x208u);

    orvane::DXPixelShader ps;
    ASSERT_TRUE(ps.LoadScalingShader(device.Get(), nullptr));
    hooks::StartCallLog();
    EXPECT_TRUE(ps.SetShaderConstant(device.Get(), 3, 1, 2, 3, 4));
    EXPECT_TRUE(ps.SetShaderConstant(device.Get(), 3, 1, 2, 3, 4));
    EXPECT_TRUE(ps.SetShaderConstant(device.Get(), 3, 1, 2, 3, 5));
    hooks::StopCallLog();
    // Three calls but two uploads: the second repeats the cached values, and the third differs in
    // its last component.
    EXPECT_EQ(Calls("Device.SetPixelShaderConstantF"), 2);

    // A 1 x 1 picture: c1 is (0, 0), so every tap reads the one texel.
    ASSERT_TRUE(ps.BeginScaling(device.Get(), 1, 1, 1, 1));
    // Filled with 9 so that the zeros expected below must have come from the device.
    float c1[4] = {9, 9, 9, 9}, c17[4] = {};
    device->GetPixelShaderConstantF(1, c1, 1);
    device->GetPixelShaderConstantF(17, c17, 1);
    EXPECT_EQ(c1[0], 0.0f);
    EXPECT_EQ(c1[1], 0.0f);
    EXPECT_EQ(c17[0], 2.0f);  // i = 2, g = 2
    EXPECT_EQ(c17[1], 2.0f);
    ASSERT_TRUE(ps.EndScaling(device.Get()));
    int vs = 0, pxs = 0;
    ASSERT_TRUE(orvane::GetShaderVersions(device.Get(), &vs, &pxs));
    EXPECT_EQ(vs, 30);
    EXPECT_EQ(pxs, 30);
}

TEST_F(HolderTest, UpdatePairUploadsTheSurfaceAndSurvivesLoss) {
    Paint(2);
    orvane::UpdateTexturePair pair;
    ASSERT_TRUE(pair.Create(device.Get(), 32, 32));
    ASSERT_TRUE(pair.Upload(device.Get(), &win->Surface()));
    EXPECT_GT(pair.Texture()->GetLevelCount(), 1u);  // a full chain; level 0 is drawn
    pair.OnLostDevice();
    // The texture is gone after a loss, so nothing may be drawn from the pair until OnResetDevice
    // succeeds.
    EXPECT_EQ(pair.Texture(), nullptr);
    ASSERT_TRUE(pair.OnResetDevice(device.Get()));
    // The new textures do not bring the old picture back, so the surface has to be uploaded again.
    ASSERT_TRUE(pair.Upload(device.Get(), &win->Surface()));
}

}  // namespace
