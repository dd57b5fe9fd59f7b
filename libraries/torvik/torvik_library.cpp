// The model-engine registry and its script library "TorvikModelEngine".
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "include/ivmvalue.h"
#include "include/service_libraries.h"
#include "include/torvik.h"

namespace torvik {
namespace {

class CTorvikModelEngine final : public ITorvikModelEngine {
public:
    bool Add(ITorvikModel* model) override {
        Remove(model);
        models_.push_back(model);
        return true;
    }
    bool Remove(ITorvikModel* model) override {
        auto it = std::find(models_.begin(), models_.end(), model);
        if (it == models_.end()) return false;
        models_.erase(it);
        return true;
    }
    bool UpdateAll() {
        // Walked by position on the live list: a model may add or remove
        // models while it steps, and one removed is never called after.
        for (size_t i = 0; i < models_.size(); ++i)
            if (models_[i] && !models_[i]->Update()) return false;
        return true;
    }

private:
    std::vector<ITorvikModel*> models_;
};

std::unique_ptr<CTorvikModelEngine>& Registry() {
    static std::unique_ptr<CTorvikModelEngine> r;
    return r;
}

// The identifier arrives from a script as four words holding its 16 bytes in
// memory order. A pointer does not fit a script word here, so the script is
// told whether the identifier names the registry.
bool ScriptGetInterface(native::IntArray id) {
    if (!id.value || id.value->GetNumof() < 4) return false;
    uint8_t bytes[16];
    for (int i = 0; i < 4; ++i) {
        auto* w = static_cast<const int32_t*>(id.value->GetElement(i));
        if (!w) return false;
        for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<uint8_t>(static_cast<uint32_t>(*w) >> (8 * k));
    }
    InterfaceID asked{};
    std::copy(bytes, bytes + 16, reinterpret_cast<uint8_t*>(&asked));
    return GetInterface(asked) != nullptr;
}

bool Update() { return !Registry() || Registry()->UpdateAll(); }

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE_NAMED("GetInterface", ScriptGetInterface),
    MOORVALE_NATIVE(Update),
};

bool Create(void*) {
    Registry() = std::make_unique<CTorvikModelEngine>();
    return true;
}

void Destroy() { Registry().reset(); }

void* SupplierGet(const InterfaceID& id) { return GetInterface(id); }

const SupplierRow kRows[] = {{IID_TorvikModelEngine, SupplierGet}};

}  // namespace

ITorvikModelEngine* GetInterface(const InterfaceID& id) {
    return IsEqualInterfaceID(id, IID_TorvikModelEngine) ? Registry().get() : nullptr;
}

}  // namespace torvik

const ComponentDescriptor kTorvikModelEngineComponent{
    .name = "TorvikModelEngine",
    .create = torvik::Create,
    .release = torvik::Destroy,
    .supplierRows = torvik::kRows,
    .supplierRowCount = std::size(torvik::kRows),
};

const NativeLibrary kTorvikModelEngineLibrary{"TorvikModelEngine", torvik::kFunctions, std::size(torvik::kFunctions)};
