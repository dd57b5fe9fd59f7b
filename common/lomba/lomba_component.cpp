// The zlib objects as the component supplier hands them out. The component
// has no slot in the creation order: every request makes a new object.
#include <iterator>

#include "include/component_descriptor.h"
#include "include/compress.h"

namespace {

// A new object of count 1, as the interface its identifier names.
void* NewDecompressor(const InterfaceID& id) {
    IInterface* o = lomba::CreateInterface(id);
    return o ? static_cast<IDecompressor*>(o) : nullptr;
}
void* NewCompressor(const InterfaceID& id) {
    IInterface* o = lomba::CreateInterface(id);
    return o ? static_cast<ICompressor*>(o) : nullptr;
}

const SupplierRow kRows[] = {
    {IID_Decompressor, NewDecompressor},    {IID_CompressorDefault, NewCompressor},
    {IID_CompressorLevel1, NewCompressor},  {IID_CompressorLevel9, NewCompressor},
    {IID_CompressorLevel0, NewCompressor},
};

}  // namespace

const ComponentDescriptor kZlibComponent{
    .name = "zlib",
    .supplierRows = kRows,
    .supplierRowCount = std::size(kRows),
};
