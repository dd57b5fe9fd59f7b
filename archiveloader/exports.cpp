// The library's two exports; everything else in it is hidden. No exception
// leaves through them.
#include <cstring>

#include "include/component.h"
#include "archiveloader/zar_loader_object.h"
#include "include/zarloader.h"

#define ZARLOADER_EXPORT extern "C" __attribute__((visibility("default")))

ZARLOADER_EXPORT void* CreateInterface(const InterfaceID* id) {
    if (!id || std::memcmp(id, &IID_ZARLoader, sizeof(InterfaceID)) != 0) return nullptr;
    return static_cast<IZARLoader*>(zarloader::CIZARLoader::Create());
}

ZARLOADER_EXPORT void SetComponentSupplier(IComponentSupplier* supplier) {
    zarloader::SetSupplier(supplier);
}
