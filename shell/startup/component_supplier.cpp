#include "shell/startup/component_supplier.h"

#include "include/cgimage.h"
#include "include/graph.h"
#include "include/compress.h"
#include "include/interface_map.h"
#include "include/surface.h"

namespace startup {

namespace {

void* DecodeCG(const InterfaceID& id) {
    IDecodeCG2* d = decodecg::GetDecoder();
    if (!d) return nullptr;
    d->AddRef();
    return IsEqualInterfaceID(id, IID_DecodeCG) ? static_cast<void*>(static_cast<IDecodeCG*>(d)) : d;
}

void* SharedSurfaceFactory(const InterfaceID& id) { return surfacefactory::GetInterface(id); }
void* Graph(const InterfaceID& id) { return graph::GetInterface(id); }

// A new object of count 1, as the interface its identifier names.
void* NewDecompressor(const InterfaceID& id) {
    IInterface* o = lomba::CreateInterface(id);
    return o ? static_cast<IDecompressor*>(o) : nullptr;
}
void* NewCompressor(const InterfaceID& id) {
    IInterface* o = lomba::CreateInterface(id);
    return o ? static_cast<ICompressor*>(o) : nullptr;
}

// Getters join as their components are built. DecodeCG and the sprite engine's plug-in
// manager add a reference for the caller; Graph, the shared surface factory and the model
// engine add none; the zlib rows make a new object of count 1.
const SupplierRow kRows[] = {
    {IID_DecodeCG, DecodeCG},
    {IID_DecodeCG2, DecodeCG},
    {IID_Graph, Graph},
    {IID_Graph2, Graph},
    {IID_Graph3, Graph},
    {IID_SurfaceFactoryShared, SharedSurfaceFactory},
    {MakeID("{E8E1172B-49C5-4DF7-8527-D0F140E344EE}"), nullptr},  // IDrawD3DPluginManager
    {MakeID("{2B63D887-EBF3-41F7-BCF9-70B88E6651CD}"), nullptr},  // ITorvikModelEngine
    {IID_Decompressor, NewDecompressor},
    {IID_CompressorDefault, NewCompressor},
    {IID_CompressorLevel1, NewCompressor},
    {IID_CompressorLevel9, NewCompressor},
    {IID_CompressorLevel0, NewCompressor},
};

}  // namespace

const SupplierRow* BuiltInSupplierRows(size_t* count) {
    *count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

CComponentSupplier::CComponentSupplier() : rows_(kRows), rowCount_(sizeof kRows / sizeof kRows[0]) {}

CComponentSupplier::CComponentSupplier(const SupplierRow* rows, size_t count) : rows_(rows), rowCount_(count) {}

int CComponentSupplier::Release() {
    int n = --count_;
    if (n <= 0) {
        delete this;
        return 0;
    }
    return n;
}

IMainSystem* CComponentSupplier::GetMainSystem() {
    return static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
}

void* CComponentSupplier::GetComponent(const InterfaceID& id) {
    for (size_t i = 0; i < rowCount_; ++i)
        if (IsEqualInterfaceID(rows_[i].id, id)) return rows_[i].get ? rows_[i].get(id) : nullptr;
    return nullptr;
}

}  // namespace startup
