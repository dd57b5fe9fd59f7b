#pragma once
// The one Direct3D 9 device of the program: the factory of the Direct3D
// object (a member of the main system), the device options and the device
// holder with its clients (members of the main window).
#include <vector>

#include "include/dx_services.h"
#include "include/ref.h"
#include "platform/window/win.h"

namespace orvane {

class ScreenPresenter;
class CDXSystem;

class CD3DFactory final : public ID3DFactory {
public:
    CD3DFactory() = default;
    CD3DFactory(const CD3DFactory&) = delete;
    CD3DFactory& operator=(const CD3DFactory&) = delete;
    ~CD3DFactory() { Release(); }
    d3d9::IDirect3D9* GetDirect3D(int version) override;
    void Release() { SafeRelease(d3d_); }

private:
    d3d9::IDirect3D9* d3d_ = nullptr;
};

// Option 0: anti-aliasing level (0 off, 1..4); option 1: vertical sync (on when exactly 1).
class CDXOption final : public IDXOption {
public:
    bool SetOption(int which, int value) override;
    bool GetOption(int which, int* value) override;
    void Attach(CDXSystem* holder, ScreenPresenter* presenter) {
        holder_ = holder;
        presenter_ = presenter;
    }
    int AntiAlias() const { return antiAlias_; }
    int Vsync() const { return vsync_; }

private:
    int antiAlias_ = 0;
    int vsync_ = 0;
    CDXSystem* holder_ = nullptr;
    ScreenPresenter* presenter_ = nullptr;
};

class CDXSystem final : public IDXSystem {
public:
    CDXSystem() = default;
    CDXSystem(const CDXSystem&) = delete;
    CDXSystem& operator=(const CDXSystem&) = delete;
    ~CDXSystem();

    int AddRef() override { return ++count_; }
    int Release() override {
        --count_;
        return count_ > 0 ? count_ : 0;
    }
    d3d9::IDirect3DDevice9* GetDevice() override;
    bool AddResourceHolder(IDXPlugin* client) override;
    bool RemoveResourceHolder(IDXPlugin* client) override;

    void SetFactory(ID3DFactory* f) { factory_ = f; }
    void SetWindow(platform::win::WindowHandle w) { window_ = w; }
    void SetOptions(CDXOption* o) { options_ = o; }
    platform::win::WindowHandle Window() const { return window_; }

    bool HasDevice() const { return device_ != nullptr; }
    d3d9::IDirect3DDevice9* Device() const { return device_; }  // borrowed
    d3d9::IDirect3D9* Direct3D() const { return d3d_; }         // borrowed

    bool CreateDevice();
    // True when a lost device was found and the clients were told.
    bool HandleDeviceLost();
    void ReleaseDevice();
    bool RecreateDevice();
    bool NotifyLostDevice();
    bool NotifyResetDevice();
    void ShutdownClients();
    void ClearClients() { clients_.clear(); }
    bool PrepareClients();
    bool DrawClients();
    bool AnyClientDraws();
    bool IsVsyncOptionOn() const;
    d3d9::D3DMULTISAMPLE_TYPE GetMultiSampleType();
    size_t ClientCount() const { return clients_.size(); }

    // How long HandleDeviceLost waits for a lost device to become resettable
    // before it leaves the loss to the next frame.
    static constexpr int kLostWaitPolls = 2000;

private:
    bool IsRegistered(IDXPlugin* c) const;
    // Calls fn on each client registered when the walk began and still registered
    // when its turn comes (a client may unregister itself, or another, meanwhile).
    template <class Fn>
    bool Walk(Fn fn);

    int count_ = 0;
    ID3DFactory* factory_ = nullptr;
    d3d9::IDirect3D9* d3d_ = nullptr;
    d3d9::IDirect3DDevice9* device_ = nullptr;
    platform::win::WindowHandle window_ = nullptr;
    std::vector<IDXPlugin*> clients_;
    CDXOption* options_ = nullptr;
};

// The behaviour flags CreateDevice tries, in order, for the given device caps.
std::vector<uint32_t> DeviceBehaviorFlags(const d3d9::Caps& caps);

}  // namespace orvane
