#include "sprite/plugins/draw_plugin_manager.h"

#include <cstring>
#include <new>

#include "base/usernotice.h"
#include "include/drawgraph.h"
#include "include/component.h"
#include "include/interface_map.h"
#include "include/shell_services.h"

namespace drawpluginmanager {

namespace {
CApp* g_manager = nullptr;
IDrawPlugin* (*g_builtInDrawGraph)() = nullptr;
}  // namespace

void SetBuiltInDrawGraph(IDrawPlugin* (*source)()) { g_builtInDrawGraph = source; }

CApp* CurrentManager() { return g_manager; }

bool CreateComponent() {
    delete g_manager;
    g_manager = new (std::nothrow) CApp;
    return true;
}

void DestroyComponent() {
    delete g_manager;
    g_manager = nullptr;
}

IDrawPluginManager* GetDrawPluginManager(const InterfaceID& id) {
    if (!g_manager) return nullptr;
    if (id == IID_DrawPluginManager) {
        g_manager->SetReleasePlugins(true);
        return g_manager;
    }
    if (id == IID_DrawPluginManagerEarlier) {
        g_manager->SetReleasePlugins(false);
        return g_manager;
    }
    return nullptr;
}

CApp::CApp() {
    services_[IID_DrawPluginUpdater] = &updater_;
    services_[IID_DrawPluginDrawer] = &drawer_;
}

CApp::~CApp() { UnloadAll(); }

int CApp::Release() {
    if (count_ <= 0) return count_;
    if (--count_ > 0) return count_;
    count_ = 0;
    UnloadAll();
    return 0;
}

int CApp::Finalizer::Release() {
    if (owner_) {
        owner_->UnloadAll();
        owner_ = nullptr;
    }
    return 0;
}

void CApp::SetInterface(const InterfaceID& id, IInterface* service) {
    services_[id] = service;
    for (auto& r : plugins_) r->plugin->SetInterface(id, service);
}

IInterface* CApp::GetInterface(const InterfaceID& id) {
    auto it = services_.find(id);
    return it == services_.end() ? nullptr : it->second;
}

void CApp::Update() {
    for (auto& r : plugins_) r->plugin->Update();
}

void CApp::Draw(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8,
                int32_t a9) {
    for (auto& r : plugins_) r->plugin->Draw(a1, a2, a3, a4, a5, a6, a7, a8, a9);
}

bool CApp::Load(const char* name) {
    if (!name) return false;
    if (!registered_) {
        auto* main = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
        auto* callbacks = main ? static_cast<ISetCallback*>(main->GetInterface(IID_SetCallback)) : nullptr;
        if (!callbacks) return false;
        finalizer_.owner_ = this;
        callbacks->Add(&finalizer_);
        registered_ = true;
    }
    if (IsLoaded(name)) return false;
    auto record = std::make_unique<PluginRecord>();
    if (!Bind(*record, name)) return false;
    record->name = name;
    for (auto& [id, service] : services_) record->plugin->SetInterface(id, service);
    plugins_.push_back(std::move(record));
    return true;
}

bool CApp::Bind(PluginRecord& record, const char* name) {
    if (std::strcmp(name, "DrawGraph") == 0) {
        record.plugin = g_builtInDrawGraph ? g_builtInDrawGraph() : drawgraph::GetInterface(IID_DrawPlugin);
        return record.plugin != nullptr;
    }
    // Only a module the program has already loaded ("LoadDLL") is bound.
    platform::LibraryHandle module = platform::FindLoadedLibrary(name);
    if (!module) return false;
    auto create = reinterpret_cast<CreateDrawPluginFn>(platform::FindLibrarySymbol(module, kCreateDrawPluginExport));
    if (!create) {
        base::ShowErrorMessage("DrawPluginDLL【 %s 】\nにCreateInterface関数は存在しません", name);
        platform::FreeLibraryHandle(module);
        return false;
    }
    record.plugin = create(&IID_DrawPlugin);
    if (!record.plugin) {
        platform::FreeLibraryHandle(module);
        return false;
    }
    record.module = module;
    return true;
}

bool CApp::IsLoaded(const char* name) const {
    for (auto& r : plugins_)
        if (r->name == name) return true;
    return false;
}

void CApp::UnloadAll() {
    for (auto& r : plugins_) {
        if (releasePlugins_ && r->plugin) r->plugin->Release();
        // The look-up's own hold on the module; the program keeps its load.
        if (r->module) platform::FreeLibraryHandle(r->module);
    }
    plugins_.clear();
}

}  // namespace drawpluginmanager
