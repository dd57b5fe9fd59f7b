// The program's components. Adding one: define its ComponentDescriptor in its
// own folder, declare it in its include/ header and put it in its slot below.
#include <iterator>
#include <vector>

#include "app/program.h"
#include "include/cgimage.h"
#include "include/cgmanager.h"
#include "include/compress.h"
#include "include/dp_analysis.h"
#include "include/dpparts.h"
#include "include/drawgraph.h"
#include "include/dpvariable.h"
#include "include/drawpluginmanager.h"
#include "include/fenna_gui_engine.h"
#include "include/graph.h"
#include "include/log_viewer.h"
#include "include/log_window.h"
#include "include/service_libraries.h"
#include "include/sound_engine.h"
#include "include/sprite_engine.h"
#include "include/sprite_viewer.h"
#include "include/torvik.h"
#include "include/surface.h"
#include "include/view_transition.h"
#include "include/vm_factory.h"
#include "include/zcx.h"
#include "include/zld.h"

namespace app {
namespace {

// Created in this order, released in reverse.
const ComponentDescriptor* const kComponents[] = {
    &kSurfaceFactoryComponent,
    &kGraphComponent,
    &kZLDLoaderComponent,
    &kDecodeCGComponent,
    &kMathComponent,
    &kSystemServiceComponent,
    &kMsgSkipComponent,
    &kTorvikModelEngineComponent,
    &kDrawGraphComponent,
    &kDrawPluginManagerComponent,
    &kInputStringComponent,
    &kPassRegisterComponent,
    &kVSFileComponent,
    &kQuenorInputEngineComponent,
    &kCGManagerComponent,
    &kDravelSpriteEngineComponent,
    &kPelkoSoundEngineComponent,
    &kFennaGUIEngineComponent,
    &kSulvanADVEngineComponent,
    &kCommonSystemDataComponent,
    &kBriselLogViewerComponent,
    &kZCXLoaderComponent,
    &kDPAnalysisComponent,
    &kDPVariableComponent,
    &kDPLogViewerComponent,
    &kDPSpriteComponent,
    &kDPPartsComponent,
};
static_assert(std::size(kComponents) == 27);

// Components without a creation slot that serve supplier identifiers.
const ComponentDescriptor* const kUnordered[] = {
    &kZlibComponent,
};

// The identifiers the component supplier answers, in the order it tries them.
const InterfaceID kSupplierOrder[] = {
    IID_DecodeCG,    IID_DecodeCG2,          IID_Graph,          IID_Graph2,          IID_Graph3,
    IID_SurfaceFactoryShared, IID_DrawD3DPluginManager, IID_TorvikModelEngine, IID_Decompressor,
    IID_CompressorDefault, IID_CompressorLevel1, IID_CompressorLevel9, IID_CompressorLevel0,
};
static_assert(std::size(kSupplierOrder) == 13);

SupplierRow FindRow(const InterfaceID& id) {
    using List = std::span<const ComponentDescriptor* const>;
    for (List list : {List(kComponents), List(kUnordered)})
        for (const ComponentDescriptor* c : list)
            for (size_t i = 0; i < c->supplierRowCount; ++i)
                if (IsEqualInterfaceID(c->supplierRows[i].id, id)) return c->supplierRows[i];
    return SupplierRow{id, nullptr};
}

}  // namespace

std::span<const ComponentDescriptor* const> Components() { return kComponents; }

std::span<const SupplierRow> SupplierRows() {
    static const std::vector<SupplierRow> rows = [] {
        std::vector<SupplierRow> r;
        for (const InterfaceID& id : kSupplierOrder) r.push_back(FindRow(id));
        return r;
    }();
    return rows;
}

startup::MainSystemParts ProgramParts() {
    startup::MainSystemParts parts;
    parts.components = kComponents;
    parts.componentCount = std::size(kComponents);
    const auto rows = SupplierRows();
    parts.supplierRows = rows.data();
    parts.supplierRowCount = rows.size();
    parts.machineFactory = orvanevm::MakePellamVM;
    // The sprite engine makes its software transition through the transitions' own factory.
    dravel::SetViewTransitionSource(viewtrans::CreateInterface);
    return parts;
}

}  // namespace app
