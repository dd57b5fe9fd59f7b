/*
 * Creates the Direct3D 9 device on first demand and steers its registered clients through loss and
 * rebuilding. The order is fixed: clients drop their objects, the device is released, a new one is
 * created, and the clients make their objects again. An option change follows the same path, since
 * anti-aliasing and vsync are fixed when a device is created. The factory owns the Direct3D
 * pointer and CDXSystem only borrows it, while the device is owned here.
 */
#include "shell/window/dx_system.h"

#include <algorithm>

#include "base/usernotice.h"
#include "shell/window/main_surface.h"

namespace orvane {

namespace pw = platform::win;
using namespace d3d9;

d3d9::IDirect3D9* CD3DFactory::GetDirect3D(int version) {
    if (version != 9) return nullptr;
    // Created once and then shared. The pointer is returned without a new reference, so callers
    // just forget it; after a failure the next call tries again.
    if (!d3d_) d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    return d3d_;
}

bool CDXOption::SetOption(int which, int value) {
    int* slot = which == 0 ? &antiAlias_ : which == 1 ? &vsync_ : nullptr;
    if (!slot) return false;
    // The same value again costs nothing; any other value rebuilds a live device.
    if (*slot == value) return true;
    *slot = value;
    if (presenter_) {
        // The flag goes up before the presentation is dropped and comes down on both ways out, so
        // it never outlasts the rebuild.
        presenter_->SetRebuilding(true);
        presenter_->ReleasePresentation();
    }
    // With no device yet the stored value is enough: CreateDevice reads it later.
    if (holder_ && holder_->HasDevice()) {
        holder_->NotifyLostDevice();
        // RecreateDevice drops the old device (and the Direct3D pointer) first.
        if (!holder_->RecreateDevice()) {
            base::ShowErrorMessage("Direct3Dの再構築に失敗しました");
            if (presenter_) presenter_->SetRebuilding(false);
            return false;
        }
    }
    if (presenter_) presenter_->SetRebuilding(false);
    return true;
}

bool CDXOption::GetOption(int which, int* value) {
    if (!value || (which != 0 && which != 1)) return false;
    *value = which == 0 ? antiAlias_ : vsync_;
    return true;
}

// Lists the vertex processing modes from best to plainest; CreateDevice takes the first that
// works. A card with hardware transform, vertex shader 1.1 and pure device support gives three
// entries, one without hardware transform only the software mode.
std::vector<uint32_t> DeviceBehaviorFlags(const Caps& caps) {
    std::vector<uint32_t> flags;
    if ((caps.devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && caps.vertexShaderVersion >= D3DVS_VERSION(1, 1)) {
        if (caps.devCaps & D3DDEVCAPS_PUREDEVICE)
            flags.push_back(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
        flags.push_back(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    }
    flags.push_back(D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    return flags;
}

CDXSystem::~CDXSystem() {
    // Clients shut down while the device still exists, because their objects belong to it.
    if (device_) ShutdownClients();
    SafeRelease(device_);
    clients_.clear();
}

d3d9::IDirect3DDevice9* CDXSystem::GetDevice() {
    if (!device_ && !CreateDevice()) return nullptr;
    // The caller gets a reference of its own and must release it; one that is left over keeps the
    // old device alive through a rebuild.
    device_->AddRef();
    return device_;
}

bool CDXSystem::IsRegistered(IDXPlugin* c) const {
    return std::find(clients_.begin(), clients_.end(), c) != clients_.end();
}

bool CDXSystem::AddResourceHolder(IDXPlugin* client) {
    if (!client || IsRegistered(client)) return false;
    // The list holds plain pointers and owns nothing, so a client must be removed before it is
    // destroyed. Walks visit clients in the order they were added.
    clients_.push_back(client);
    return true;
}

bool CDXSystem::RemoveResourceHolder(IDXPlugin* client) {
    auto it = std::find(clients_.begin(), clients_.end(), client);
    if (it == clients_.end()) return false;
    clients_.erase(it);
    return true;
}

template <class Fn>
bool CDXSystem::Walk(Fn fn) {
    // The copy lets a client add or remove entries while it is being called. If A removes B, the
    // check below skips B; a client added meanwhile waits for the next walk.
    const std::vector<IDXPlugin*> snapshot = clients_;
    for (IDXPlugin* c : snapshot) {
        if (!IsRegistered(c)) continue;
        // The first false ends the walk, and the clients after it are not called.
        if (!fn(c)) return false;
    }
    return true;
}

D3DMULTISAMPLE_TYPE CDXSystem::GetMultiSampleType() {
    const int level = options_ ? options_->AntiAlias() : 0;
    static constexpr D3DMULTISAMPLE_TYPE kTypes[] = {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                                     D3DMULTISAMPLE_8_SAMPLES, D3DMULTISAMPLE_16_SAMPLES};
    if (level < 1 || level > 4) return D3DMULTISAMPLE_NONE;
    // Levels 1 to 4 stand for 2, 4, 8 and 16 samples, so level 3 asks for 8.
    const D3DMULTISAMPLE_TYPE t = kTypes[level - 1];
    // This needs d3d_, so CreateDevice must have taken the pointer before it asks for the type.
    if (!d3d_ || Failed(d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, true, t, nullptr))) {
        base::ShowErrorMessage("このビデオカードでは、指定されたアンチエイリアシングモードは\n対応していない可能性があります");
        return D3DMULTISAMPLE_NONE;
    }
    return t;
}

bool CDXSystem::CreateDevice() {
    if (!factory_ || !window_) return false;
    d3d_ = factory_->GetDirect3D(9);
    if (!d3d_) return base::ShowErrorMessage("IDirect3D9の作成に失敗しました");
    Caps caps;
    if (Failed(d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps))) {
        d3d_ = nullptr;
        return base::ShowErrorMessage("Direct3Dデバイス情報の取得に失敗しました");
    }
    const std::vector<uint32_t> flags = DeviceBehaviorFlags(caps);
    D3DMULTISAMPLE_TYPE used = D3DMULTISAMPLE_NONE;
    // A second pass runs only if anti-aliasing was on and every mode failed. With three modes that
    // makes up to six attempts; with the option at 0 or no options there is one pass.
    for (int pass = 0; pass < 2 && !device_; ++pass) {
        used = GetMultiSampleType();
        PresentParameters pp;
        // Zero width and height make a windowed device take the size of the window's client area.
        pp.backBufferWidth = pp.backBufferHeight = 0;
        pp.backBufferFormat = D3DFMT_UNKNOWN;
        pp.backBufferCount = 0;
        pp.multiSampleType = used;
        pp.multiSampleQuality = 0;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.deviceWindow = window_;
        pp.windowed = true;
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = D3DFMT_D16;
        pp.flags = 0;
        pp.fullScreenRefreshRate = 0;
        pp.presentationInterval =
            (options_ && options_->Vsync() == 1) ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
        for (uint32_t f : flags) {
            // CreateDevice writes back into the parameters, so each attempt starts from a fresh
            // copy.
            PresentParameters tried = pp;
            if (Succeeded(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, f, &tried, &device_)) && device_) break;
            device_ = nullptr;
        }
        if (device_ || !options_) break;
        if (options_->AntiAlias() == 0) break;
        // Without anti-aliasing it may work; the option itself goes back to 0.
        options_->SetOption(0, 0);
        // The option change may have run while d3d_ was in use: take it again.
        d3d_ = factory_->GetDirect3D(9);
        if (!d3d_) break;
    }
    if (!device_) {
        // No device was made, so the borrowed pointer is forgotten as well and the next attempt
        // asks the factory again.
        d3d_ = nullptr;
        return base::ShowErrorMessage("Direct3DDevice9の作成に失敗しました");
    }
    if (used != D3DMULTISAMPLE_NONE) device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
    return true;
}

// True means the device is ready to be replaced and the clients have been told to drop their
// objects; making the new device is left to the caller. A minimised window, a working device or
// one that stays lost gives false, and the clients are not told anything.
bool CDXSystem::HandleDeviceLost() {
    if (!window_ || !device_ || pw::IsIconic(window_)) return false;
    HRESULT hr = device_->TestCooperativeLevel();
    if (hr != D3DERR_DEVICELOST && hr != D3DERR_DEVICENOTRESET) return false;
    // The wait is bounded: a device that stays lost is tried again at the next frame.
    for (int polls = 0; hr != D3DERR_DEVICENOTRESET; ++polls) {
        if (polls >= kLostWaitPolls) return false;
        pw::Sleep(1);
        hr = device_->TestCooperativeLevel();
        if (hr != D3DERR_DEVICELOST && hr != D3DERR_DEVICENOTRESET) return false;
    }
    NotifyLostDevice();
    return true;
}

void CDXSystem::ReleaseDevice() {
    // Clients let go first, while the device they got their objects from is still there.
    NotifyLostDevice();
    SafeRelease(device_);
    d3d_ = nullptr;
}

// Does not announce the loss itself: NotifyLostDevice must have run before, as SetOption does.
bool CDXSystem::RecreateDevice() {
    SafeRelease(device_);
    d3d_ = nullptr;
    if (!CreateDevice()) return false;
    if (!NotifyResetDevice()) {
        // Some clients may already have made objects on the new device, so all are told of a loss
        // again before it is dropped.
        ReleaseDevice();
        return false;
    }
    return true;
}

bool CDXSystem::NotifyLostDevice() {
    return Walk([](IDXPlugin* c) {
        if (c->OnLostDevice()) return true;
        return base::ShowErrorMessage("Direct3Dデバイスロスト処理に失敗しました");
    });
}

bool CDXSystem::NotifyResetDevice() {
    return Walk([](IDXPlugin* c) {
        if (c->OnResetDevice()) return true;
        return base::ShowErrorMessage("Direct3Dデバイス復帰処理に失敗しました");
    });
}

void CDXSystem::ShutdownClients() {
    Walk([](IDXPlugin* c) {
        c->Shutdown();
        return true;
    });
}

bool CDXSystem::PrepareClients() {
    return Walk([](IDXPlugin* c) { return c->Init(); });
}

bool CDXSystem::DrawClients() {
    return Walk([](IDXPlugin* c) { return c->Draw(); });
}

bool CDXSystem::AnyClientDraws() {
    // The walk stops at the first client whose Reserved() is true, and the outer negation turns
    // that stop into true. With no clients the walk completes and the answer is false.
    return !Walk([](IDXPlugin* c) { return !c->Reserved(); });
}

bool CDXSystem::IsVsyncOptionOn() const { return options_ && options_->Vsync() != 0; }

}  // namespace orvane
