// The smallest draw plug-in module: it records the services it is handed and
// the calls it receives, for the sprite engine's integration tests. Built
// twice: as TestDrawPlugin.so and, without its CreateInterface export, as
// NoCreate.so.
#include <cstdio>
#include <string>

#include "include/drawpluginmanager.h"

namespace {

std::string g_events;

class Plugin final : public IDrawPlugin {
public:
    int AddRef() override { return ++count_; }
    int Release() override {
        const int n = --count_;
        g_events += "release;";
        if (n == 0) delete this;
        return n;
    }
    void SetInterface(const InterfaceID& id, IInterface* service) override {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", id.data1);
        g_events += std::string("set ") + text + ";";
        // The number mapper answers through the interface its identifier names.
        if (id == IID_ChangeNumToISurface2 && service) {
            ISurface* s = static_cast<IChangeNumToISurface2*>(service)->ChangeForRead(1);
            g_events += s ? "sprite 1 readable;" : "sprite 1 none;";
        }
    }
    void Update() override { g_events += "update;"; }
    void Draw(int32_t a1, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t a9) override {
        g_events += "draw " + std::to_string(a1) + " " + std::to_string(a9) + ";";
    }

private:
    int count_ = 1;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* TestDrawPluginEvents() { return g_events.c_str(); }

#ifndef DRAW_PLUGIN_NO_CREATE
extern "C" __attribute__((visibility("default"))) IDrawPlugin* CreateInterface(const InterfaceID* id) {
    if (!id || !(*id == IID_DrawPlugin)) return nullptr;
    return new Plugin;
}
#endif
