#pragma once
// Where save payloads go: the compressed "GD" container straight on disk
// (global saves), and the machine's save store (resume saves, so names that
// begin with "<memory>" stay in memory). The saves build and parse bytes in
// memory; these are the only steps that touch files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanevm {
class CPellamVM;
}

namespace orvanevm::saves {

// A container file at a path (written whole, then moved in place); false on any failure.
bool WriteContainerFile(CPellamVM& vm, std::string_view path, const std::vector<uint8_t>& payload);
bool ReadContainerFile(CPellamVM& vm, std::string_view path, std::vector<uint8_t>* payload);

// A compressed file of the save store ("folder\name", or the memory entry).
bool WriteSaveFolderFile(CPellamVM& vm, std::string_view folder, std::string_view name,
                         const std::vector<uint8_t>& payload);
bool ReadSaveFolderFile(CPellamVM& vm, std::string_view folder, std::string_view name,
                        std::vector<uint8_t>* payload);

}  // namespace orvanevm::saves
