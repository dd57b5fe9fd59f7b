#include "shell/startup/component_manager.h"

#include "include/cgimage.h"
#include "include/cgmanager.h"
#include "include/drawgraph.h"
#include "include/graph.h"
#include "include/zcx.h"
#include "include/zld.h"
#include "include/surface.h"

namespace startup {

namespace {

bool CreateSurfaceFactory(void*) { return surfacefactory::CreateComponent(); }
bool CreateDecodeCG(void*) { return decodecg::CreateComponent(); }
bool CreateGraph(void*) { return graph::CreateComponent(); }
bool CreateZLDLoader(void*) { return zldloader::CreateComponent(); }
bool CreateZCXLoader(void*) { return zcxloader::CreateComponent(); }
bool CreateCGManager(void*) { return cgmanager::CreateComponent(); }
bool CreateDrawGraph(void*) { return drawgraph::CreateComponent(); }

// Each subsystem puts its factory and release routine here when it is built.
const ComponentSlot kBuiltIn[] = {
    {"SurfaceFactory", false, CreateSurfaceFactory, surfacefactory::DestroyComponent},
    {"Graph", false, CreateGraph, graph::DestroyComponent},
    {"ZLDLoader", false, CreateZLDLoader, zldloader::DestroyComponent},
    {"DecodeCG", false, CreateDecodeCG, decodecg::DestroyComponent},
    {"Math", false, nullptr, nullptr},
    {"SystemService", false, nullptr, nullptr},
    {"MsgSkip", false, nullptr, nullptr},
    {"TorvikModelEngine", false, nullptr, nullptr},
    {"DrawGraph", false, CreateDrawGraph, drawgraph::DestroyComponent},
    {"DrawPluginManager", false, nullptr, nullptr},
    {"InputString", false, nullptr, nullptr},
    {"PassRegister", false, nullptr, nullptr},
    {"VSFile", false, nullptr, nullptr},
    {"QuenorInputEngine", false, nullptr, nullptr},
    {"CGManager", false, CreateCGManager, cgmanager::DestroyComponent},
    {"DravelSpriteEngine", false, nullptr, nullptr},
    {"PelkoSoundEngine", false, nullptr, nullptr},
    {"FennaGUIEngine", false, nullptr, nullptr},
    {"SulvanADVEngine", false, nullptr, nullptr},
    {"CommonSystemData", false, nullptr, nullptr},
    {"BriselLogViewer", true, nullptr, nullptr},
    {"ZCXLoader", false, CreateZCXLoader, zcxloader::DestroyComponent},
    {"DPAnalysis", true, nullptr, nullptr},
    {"DPVariable", true, nullptr, nullptr},
    {"DPLogViewer", true, nullptr, nullptr},
    {"DPSprite", true, nullptr, nullptr},
    {"DPParts", true, nullptr, nullptr},
};
static_assert(sizeof kBuiltIn / sizeof kBuiltIn[0] == 27);

}  // namespace

const ComponentSlot* BuiltInComponents(size_t* count) {
    *count = sizeof kBuiltIn / sizeof kBuiltIn[0];
    return kBuiltIn;
}

CComponentManager::CComponentManager() : slots_(kBuiltIn), count_(sizeof kBuiltIn / sizeof kBuiltIn[0]) {
    created_.assign(count_, false);
}

CComponentManager::CComponentManager(const ComponentSlot* slots, size_t count) : slots_(slots), count_(count) {
    created_.assign(count_, false);
}

CComponentManager::~CComponentManager() { ReleaseComponents(); }

bool CComponentManager::CreateComponents(void* instance) {
    ReleaseComponents();
    for (size_t i = 0; i < count_; ++i) {
        const ComponentSlot& s = slots_[i];
        if (!s.create) continue;
        bool ok = s.create(s.takesInstance ? instance : nullptr);
        // A factory that failed may still have left its object: release it with the rest.
        created_[i] = true;
        if (!ok) return false;
    }
    return true;
}

void CComponentManager::ReleaseComponents() {
    for (size_t i = count_; i-- > 0;) {
        if (!created_[i]) continue;
        created_[i] = false;
        if (slots_[i].release) slots_[i].release();
    }
}

}  // namespace startup
