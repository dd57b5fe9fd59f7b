// The component "DrawPluginManager" and its two-function script library.
#include <iterator>

#include "include/component_descriptor.h"
#include "include/drawpluginmanager.h"
#include "include/istring.h"
#include "sprite/plugins/draw_plugin_manager.h"

namespace drawpluginmanager {
namespace {

bool Create(void*) { return CreateComponent(); }

const char* TextOf(IString* s) {
    const char* t = s ? s->Get() : nullptr;
    return t ? t : "";
}

int32_t Load(IString* name) {
    CApp* m = CurrentManager();
    return m && m->Load(TextOf(name)) ? 1 : 0;
}

int32_t IsLoad(IString* name) {
    CApp* m = CurrentManager();
    return m && m->IsLoaded(TextOf(name)) ? 1 : 0;
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(Load),
    MOORVALE_NATIVE(IsLoad),
};

}  // namespace
}  // namespace drawpluginmanager

const ComponentDescriptor kDrawPluginManagerComponent{
    .name = "DrawPluginManager",
    .create = drawpluginmanager::Create,
    .release = drawpluginmanager::DestroyComponent,
};

const NativeLibrary kDrawPluginManagerLibrary{"DrawPluginManager", drawpluginmanager::kFunctions,
                                              std::size(drawpluginmanager::kFunctions)};
