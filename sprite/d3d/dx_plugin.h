#pragma once
// The sprite engine's client of the shell's Direct3D device holder: it draws
// the Direct3D view when the holder draws its clients, and follows device
// loss, reset and shutdown, keeping the shared device reference current.
#include "include/dx_services.h"
#include "sprite/core/view_parts.h"

namespace dravel {

class CSpriteManager;
class CD3DView;

class CDXPlugin : public IDXPlugin, public DXPluginPart {
public:
    explicit CDXPlugin(CSpriteManager* manager) : manager_(manager) {}
    ~CDXPlugin() override;

    // The manager owns the object; the holder never counts it.
    int AddRef() override { return ++count_; }
    int Release() override { return count_ > 0 ? --count_ : 0; }

    bool Init() override { return true; }
    bool Draw() override;
    bool OnLostDevice() override;
    bool OnResetDevice() override;
    void Shutdown() override;
    bool Reserved() override { return true; }

    bool Register() override;
    bool Registered() const { return registered_; }

private:
    CD3DView* View();
    void Unregister();

    int count_ = 1;
    IDXSystem* dxSystem_ = nullptr;
    CSpriteManager* manager_;
    bool registered_ = false;
};

}  // namespace dravel
