// The component "DecodeCG": the global image decoder.
#include <iterator>

#include "include/cgimage.h"
#include "include/component_descriptor.h"

namespace {

bool Create(void*) { return decodecg::CreateComponent(); }

// The decoder with a reference added for the caller, as the interface its identifier names.
void* Decoder(const InterfaceID& id) {
    IDecodeCG2* d = decodecg::GetDecoder();
    if (!d) return nullptr;
    d->AddRef();
    return IsEqualInterfaceID(id, IID_DecodeCG) ? static_cast<void*>(static_cast<IDecodeCG*>(d)) : d;
}

const SupplierRow kRows[] = {{IID_DecodeCG, Decoder}, {IID_DecodeCG2, Decoder}};

}  // namespace

const ComponentDescriptor kDecodeCGComponent{
    .name = "DecodeCG",
    .create = Create,
    .release = decodecg::DestroyComponent,
    .supplierRows = kRows,
    .supplierRowCount = std::size(kRows),
};
