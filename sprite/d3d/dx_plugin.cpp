#include "sprite/d3d/dx_plugin.h"

#include <new>

#include "base/usernotice.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/window_services.h"
#include "sprite/core/sprite_manager.h"
#include "sprite/d3d/d3d_view.h"
#include "sprite/d3d/dx_state.h"

namespace dravel {

CDXPlugin::~CDXPlugin() {
    // The view may be gone already (the manager drops it first); it cleans
    // up after itself, so only the device and the registration remain.
    SetSharedDevice(nullptr);
    Unregister();
}

CD3DView* CDXPlugin::View() {
    // Every view of mode 1 is made by SpriteDirect3DParts.
    return manager_ ? static_cast<CD3DView*>(manager_->Direct3DView()) : nullptr;
}

void CDXPlugin::Unregister() {
    if (registered_ && dxSystem_) dxSystem_->RemoveResourceHolder(this);
    registered_ = false;
}

bool CDXPlugin::Register() {
    IMainSystem* main = manager_ ? manager_->MainSystem() : nullptr;
    if (!main) main = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    dxSystem_ = main ? static_cast<IDXSystem*>(main->GetInterface(IID_DXSystem)) : nullptr;
    if (!dxSystem_ || !dxSystem_->AddResourceHolder(this)) return false;
    registered_ = true;
    d3d9::IDirect3DDevice9* device = dxSystem_->GetDevice();
    if (!device) {
        // No device could be made (the holder has said why): a view without one
        // would never show a frame, so the switch to mode 1 fails instead and the
        // software view goes on.
        Unregister();
        return false;
    }
    SetSharedDevice(device);
    device->Release();
    return true;
}

bool CDXPlugin::Draw() {
    CD3DView* view = View();
    if (!view) return true;
    if (!view->Draw()) {
        base::ShowErrorMessage("Direct3Dビューの描画に失敗しました");
        return false;
    }
    return true;
}

bool CDXPlugin::OnLostDevice() {
    if (CD3DView* view = View())
        if (!view->OnLostDevice()) return false;
    SetSharedDevice(nullptr);
    return true;
}

bool CDXPlugin::OnResetDevice() {
    d3d9::IDirect3DDevice9* device = dxSystem_ ? dxSystem_->GetDevice() : nullptr;
    SetSharedDevice(device);
    if (device) device->Release();
    if (CD3DView* view = View()) return view->OnResetDevice();
    return true;
}

void CDXPlugin::Shutdown() {
    if (CD3DView* view = View()) view->ReleaseDeviceObjects();
    SetSharedDevice(nullptr);
    Unregister();
}

namespace {
DXPluginPart* MakePlugin(CSpriteManager* manager) { return new (std::nothrow) CDXPlugin(manager); }
D3DViewPart* MakeView(ISurfaceFactory* factory, IGraph3* graph, int32_t width, int32_t height) {
    return new (std::nothrow) CD3DView(factory, graph, width, height);
}
const Direct3DParts kParts{MakePlugin, MakeView};
}  // namespace

const Direct3DParts& SpriteDirect3DParts() { return kParts; }

}  // namespace dravel
