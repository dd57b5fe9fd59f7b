#pragma once
// The CPU device as the sprite engine's shared device, and surfaces of every
// kind (colour and alpha, colour only, alpha only) for the Direct3D tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "include/surface.h"
#include "include/view_transition.h"
#include "platform/d3d9/d3d9_test_support.h"
#include "sprite/d3d/dx_state.h"

namespace dravel::testing {

class SharedDeviceTest : public d3d9::test::DeviceTest {
protected:
    void SetUp() override {
        d3d9::test::DeviceTest::SetUp();
        SetSharedDevice(device.Get());
    }
    void TearDown() override {
        SetSharedDevice(nullptr);
        d3d9::test::DeviceTest::TearDown();
    }
    // The texel at (x, y) of level 0 as 0xAARRGGBB.
    uint32_t Texel(d3d9::IDirect3DTexture9* t, int x, int y) {
        d3d9::LockedRect lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, d3d9::D3DLOCK_READONLY), d3d9::D3D_OK);
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + intptr_t(y) * lr.pitch + x * 4, 4);
        t->UnlockRect(0);
        return v;
    }
};

// A counted surface with pixels stored B, G, R, A; hasPixel/hasAMap say which parts it claims.
class KindSurface : public ISurface {
public:
    KindSurface(int w, int h, bool hasPixel = true, bool hasAMap = true)
        : w_(w), h_(h), hasPixel_(hasPixel), hasAMap_(hasAMap), px_(size_t(w) * h, 0) {}
    int AddRef() override { return ++count_; }
    int Release() override { return --count_; }  // owned by the test
    uint8_t* GetPixelAddress(int x, int y) override {
        return reinterpret_cast<uint8_t*>(px_.data() + size_t(y) * w_ + x);
    }
    uint8_t* GetAMapAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return w_ * 4; }
    int GetAMapPitch() override { return 0; }
    bool HasPixel() override { return hasPixel_; }
    bool HasAMap() override { return hasAMap_; }

    void Set(int x, int y, uint32_t v) { px_[size_t(y) * w_ + x] = v; }
    // A different word per pixel.
    void Pattern() {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) Set(x, y, 0x80000000u | uint32_t(y) << 12 | uint32_t(x));
    }
    int count() const { return count_; }

private:
    int w_, h_;
    bool hasPixel_, hasAMap_;
    std::vector<uint32_t> px_;
    int count_ = 1;
};

// A Direct3D transition that never runs unless told to, counting its calls.
class IdleTransition final : public IViewTransitionD3D9 {
public:
    int AddRef() override { return ++count; }
    int Release() override { return --count; }
    void SetDevice(d3d9::IDirect3DDevice9* d) override { device = d; }
    bool Create(int, int, int) override { return true; }
    bool Begin(int) override { return running = true; }
    bool End() override {
        running = false;
        return true;
    }
    bool BeginDrawBefore() override { return true; }
    bool EndDrawBefore() override { return true; }
    bool BeginDrawAfter() override { return true; }
    bool EndDrawAfter() override { return true; }
    bool Draw() override { return true; }
    bool IsRunning() override { return running; }
    void SetRate(float r) override { rate = r; }
    bool OnLostDevice() override {
        ++losses;
        return true;
    }
    bool OnResetDevice() override { return true; }
    int count = 1, losses = 0;
    bool running = false;
    float rate = 0;
    d3d9::IDirect3DDevice9* device = nullptr;
};

}  // namespace dravel::testing
