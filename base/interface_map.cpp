/*
 * Keeps one map behind a static pointer that is null before CreateInterfaceMap and after
 * DestroyInterfaceMap; registering and lookup then both return null.
 */
#include "base/interface_map.h"

#include <map>
#include <memory>

namespace base {

namespace {
std::unique_ptr<std::map<InterfaceID, void*, InterfaceIDLessOp>>& Map() {
    static std::unique_ptr<std::map<InterfaceID, void*, InterfaceIDLessOp>> map;
    return map;
}
}  // namespace

bool CreateInterfaceMap() {
    Map() = std::make_unique<std::map<InterfaceID, void*, InterfaceIDLessOp>>();
    return true;
}

void DestroyInterfaceMap() { Map().reset(); }

void** RegisterGlobalInterface(const InterfaceID& id) {
    if (!Map()) return nullptr;
    // std::map does not move its entries, so the slot stays valid until the map is destroyed or
    // recreated.
    return &(*Map())[id];
}

}  // namespace base

void* GetGlobalInterface(const InterfaceID& id) {
    auto& map = base::Map();
    if (!map) return nullptr;
    auto it = map->find(id);
    return it == map->end() ? nullptr : it->second;
}
