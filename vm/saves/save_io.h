#pragma once
// Where save payloads go: the compressed "GD" container, and the save
// folder the resume saves use. The saves build and parse bytes in memory;
// these are the only steps that touch files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanevm {
class CPellamVM;
}

namespace orvanevm::saves {

// The container around a payload: 'G', 'D', 1, 1, the unpacked size, the zlib stream.
bool PackContainer(CPellamVM& vm, const std::vector<uint8_t>& payload, std::vector<uint8_t>* file);
// Refuses a wrong signature, an implausible size and a stream that does not fill it exactly.
bool UnpackContainer(const std::vector<uint8_t>& file, std::vector<uint8_t>* payload);

// A container file at a path (written atomically); false on any failure.
bool WriteContainerFile(CPellamVM& vm, std::string_view path, const std::vector<uint8_t>& payload);
bool ReadContainerFile(CPellamVM& vm, std::string_view path, std::vector<uint8_t>* payload);

// A compressed file of the save folder ("folder\name").
bool WriteSaveFolderFile(CPellamVM& vm, std::string_view folder, std::string_view name,
                         const std::vector<uint8_t>& payload);
bool ReadSaveFolderFile(CPellamVM& vm, std::string_view folder, std::string_view name,
                        std::vector<uint8_t>* payload);

}  // namespace orvanevm::saves
