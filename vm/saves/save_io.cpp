/*
 * Moves save payloads between byte vectors and storage by two routes. The container functions go
 * straight to a disk path with the machine's compressors, while the folder functions go through
 * the machine's save store and ask it for compression.
 */
#include "vm/saves/save_io.h"

#include "vm/savestore/save_store.h"
#include "vm/machine/pellam_vm.h"

namespace orvanevm::saves {

bool WriteContainerFile(CPellamVM& vm, std::string_view path, const std::vector<uint8_t>& payload) {
    if (payload.size() > 0x7FFFFFFFu) return false;
    return WriteGDContainer(vm.Compressors(), path, payload.data(), static_cast<uint32_t>(payload.size()));
}

bool ReadContainerFile(CPellamVM& vm, std::string_view path, std::vector<uint8_t>* payload) {
    SaveBuffer buffer;
    if (!ReadGDContainer(vm.Compressors(), path, &buffer)) return false;
    payload->assign(buffer.Data(), buffer.Data() + buffer.Size());
    return true;
}

bool WriteSaveFolderFile(CPellamVM& vm, std::string_view folder, std::string_view name,
                         const std::vector<uint8_t>& payload) {
    if (payload.size() > 0x7FFFFFFFu) return false;
    SaveBuffer buffer;
    // Appending leaves the position at the payload's end, which is how much the store's Write
    // takes from the buffer.
    if (!buffer.AppendBytes(payload.data(), static_cast<uint32_t>(payload.size()))) return false;
    return vm.SaveStore().Write(folder, name, buffer, true);
}

bool ReadSaveFolderFile(CPellamVM& vm, std::string_view folder, std::string_view name,
                        std::vector<uint8_t>* payload) {
    SaveBuffer buffer;
    if (!vm.SaveStore().Read(name, folder, &buffer, true)) return false;
    payload->assign(buffer.Data(), buffer.Data() + buffer.Size());
    // The store reads an empty memory entry successfully, so this check is what refuses it.
    return !payload->empty();
}

}  // namespace orvanevm::saves
