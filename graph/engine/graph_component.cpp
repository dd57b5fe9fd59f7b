// The component "Graph": the one pixel-engine object.
#include <iterator>

#include "include/component_descriptor.h"
#include "include/graph.h"

namespace {

bool Create(void*) { return graph::CreateComponent(); }
// No reference is added for the caller.
void* Engine(const InterfaceID& id) { return graph::GetInterface(id); }

const SupplierRow kRows[] = {{IID_Graph, Engine}, {IID_Graph2, Engine}, {IID_Graph3, Engine}};

}  // namespace

const ComponentDescriptor kGraphComponent{
    .name = "Graph",
    .create = Create,
    .release = graph::DestroyComponent,
    .supplierRows = kRows,
    .supplierRowCount = std::size(kRows),
};
