// The engine's client of the shell's device holder: registration, the shared
// device across loss and reset, and shutdown.
#include "sprite/d3d/dx_plugin.h"

#include <gtest/gtest.h>

#include <vector>

#include "include/component.h"
#include "include/sprite_engine.h"
#include "include/window_services.h"
#include "sprite/core/sprite_manager.h"
#include "sprite/d3d/d3d_test_support.h"
#include "sprite/d3d/d3d_view.h"

namespace dravel {
namespace {

class FakeDXSystem final : public IDXSystem {
public:
    int AddRef() override { return 2; }
    int Release() override { return 1; }
    d3d9::IDirect3DDevice9* GetDevice() override {
        if (device) device->AddRef();
        return device;
    }
    bool AddResourceHolder(IDXPlugin* c) override {
        if (refuse) return false;
        clients.push_back(c);
        return true;
    }
    bool RemoveResourceHolder(IDXPlugin* c) override {
        for (auto it = clients.begin(); it != clients.end(); ++it)
            if (*it == c) {
                clients.erase(it);
                return true;
            }
        return false;
    }
    d3d9::IDirect3DDevice9* device = nullptr;
    bool refuse = false;
    std::vector<IDXPlugin*> clients;
};

class FakeMain final : public IMainSystem {
public:
    void* GetInterface(const InterfaceID& id) override { return id == IID_DXSystem && dx ? dx : nullptr; }
    FakeDXSystem* dx = nullptr;
};

class DXPluginTest : public testing::SharedDeviceTest {
protected:
    void SetUp() override {
        testing::SharedDeviceTest::SetUp();
        SetSharedDevice(nullptr);
        dx.device = device.Get();
        main.dx = &dx;
    }
    FakeDXSystem dx;
    FakeMain main;
};

TEST_F(DXPluginTest, RegisterTakesTheDeviceAndShutdownLetsGo) {
    CSpriteManager manager(&main);
    {
        CDXPlugin plugin(&manager);
        ASSERT_TRUE(plugin.Register());
        EXPECT_EQ(dx.clients.size(), 1u);
        EXPECT_EQ(GetSharedDevice(), device.Get());
        // Without a view every call succeeds and draws nothing.
        EXPECT_TRUE(plugin.Draw());
        // The holder reports a loss twice before the reset.
        EXPECT_TRUE(plugin.OnLostDevice());
        EXPECT_TRUE(plugin.OnLostDevice());
        EXPECT_EQ(GetSharedDevice(), nullptr);
        EXPECT_TRUE(plugin.OnResetDevice());
        EXPECT_EQ(GetSharedDevice(), device.Get());
        plugin.Shutdown();
        EXPECT_TRUE(dx.clients.empty());
        EXPECT_EQ(GetSharedDevice(), nullptr);
        ASSERT_TRUE(plugin.Register());
    }
    // Destroying it unregisters too.
    EXPECT_TRUE(dx.clients.empty());
    EXPECT_EQ(GetSharedDevice(), nullptr);
}

TEST_F(DXPluginTest, RefusedRegistrationLeavesNothing) {
    CSpriteManager manager(&main);
    dx.refuse = true;
    CDXPlugin plugin(&manager);
    EXPECT_FALSE(plugin.Register());
    EXPECT_FALSE(plugin.Registered());
    EXPECT_EQ(GetSharedDevice(), nullptr);

    // A holder that cannot make a device: nothing stays registered either.
    dx.refuse = false;
    dx.device = nullptr;
    CDXPlugin deviceless(&manager);
    EXPECT_FALSE(deviceless.Register());
    EXPECT_FALSE(deviceless.Registered());
    EXPECT_TRUE(dx.clients.empty());
    EXPECT_EQ(GetSharedDevice(), nullptr);

    FakeMain empty;
    CSpriteManager other(&empty);
    CDXPlugin lonely(&other);
    EXPECT_FALSE(lonely.Register());
}

// A per-sprite object of an outside module, counting what the view asks of it.
class CountingSpritePlugin final : public ID3DSpritePlugin {
public:
    int AddRef() override { return ++count; }
    int Release() override { return --count; }
    bool Build() override { return ++builds, true; }
    bool Draw() override { return ++draws, true; }
    int count = 1, builds = 0, draws = 0;
};

testing::IdleTransition* g_transition = nullptr;
IInterface* D3DTransitionOnly(const InterfaceID& id) {
    if (id != IID_ViewTransitionD3D9 || !g_transition) return nullptr;
    g_transition->AddRef();
    return g_transition;
}

// Removing an outside module's object reaches every holder, the Direct3D
// view's sprites included: the next frame neither builds nor draws it.
TEST_F(DXPluginTest, RemovedSpritePluginIsForgottenByTheView) {
    testing::IdleTransition transition;
    g_transition = &transition;
    SetViewTransitionSource(D3DTransitionOnly);
    SetDirect3DParts(&SpriteDirect3DParts());
    {
        CSpriteManager manager(&main);
        ASSERT_TRUE(manager.SetViewMode(1));
        testing::KindSurface surface(8, 8);
        Sprite* sp = manager.Current().FindOrCreate(2);
        ASSERT_NE(sp, nullptr);
        sp->SetSurface(&surface);
        CountingSpritePlugin object;
        ASSERT_TRUE(manager.D3DPlugins().SetSpritePlugin(2, &object));
        ASSERT_TRUE(manager.Previous().CopyFrom(manager.Current()));
        // The shell presents the last built frame as often as it likes.
        auto present = [&] {
            ASSERT_EQ(device->BeginScene(), d3d9::D3D_OK);
            EXPECT_TRUE(dx.clients.at(0)->Draw());
            ASSERT_EQ(device->EndScene(), d3d9::D3D_OK);
        };
        auto frame = [&] {
            ASSERT_TRUE(manager.Direct3DView()->Build(0, 0, manager.Current(), manager.Previous()));
            present();
        };
        frame();
        EXPECT_EQ(object.builds, 1);
        EXPECT_EQ(object.draws, 1);
        EXPECT_EQ(object.count, 4);  // the test, the sprite, its previous-view copy, the view
        EXPECT_TRUE(manager.D3DPlugins().RemovePlugin(&object));
        EXPECT_EQ(object.count, 1);
        present();
        EXPECT_EQ(object.draws, 1);
        frame();
        EXPECT_EQ(object.builds, 1);
        EXPECT_EQ(object.draws, 1);
        EXPECT_FALSE(manager.D3DPlugins().HasSpritePlugin(2));
        manager.Current().Clear();
        manager.Previous().Clear();
        ASSERT_TRUE(manager.SetViewMode(0));
    }
    SetDirect3DParts(nullptr);
    SetViewTransitionSource(nullptr);
    g_transition = nullptr;
}

}  // namespace
}  // namespace dravel
