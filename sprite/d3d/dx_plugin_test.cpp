// The engine's client of the shell's device holder: registration, the shared
// device across loss and reset, and shutdown.
#include "sprite/d3d/dx_plugin.h"

#include <gtest/gtest.h>

#include <vector>

#include "include/component.h"
#include "include/window_services.h"
#include "sprite/core/sprite_manager.h"
#include "sprite/d3d/d3d_test_support.h"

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

}  // namespace
}  // namespace dravel
