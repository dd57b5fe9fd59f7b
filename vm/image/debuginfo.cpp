#include "vm/image/debuginfo.h"

#include <cstring>
#include <vector>

#include "vm/image/image_host.h"
#include "base/pathutil.h"
#include "include/bytereader.h"

namespace orvanevm {

std::string DebugInfoFileName(const std::string& imageName) { return base::RemoveExtension(imageName) + ".DebugA"; }

bool ParseDebugHeader(const uint8_t* data, size_t size, DebugKeyRecord* record) {
    record->present = false;
    if (size < 16) return false;
    auto word = [&](size_t at) { return LoadLE32(data + at); };
    if (std::memcmp(data, "VDBG", 4) != 0 || word(4) != 3 || std::memcmp(data + 8, "KEYC", 4) != 0) return false;
    record->keyCode = word(12);
    record->present = true;
    return true;
}

bool ReadDebugHeader(const std::string& fileName, DebugKeyRecord* record) {
    record->present = false;
    std::vector<uint8_t> head;
    uint64_t size = 0;
    switch (ReadImageFile(fileName, &head, &size, 16)) {
    case FileReadResult::CannotOpen: return true;
    case FileReadResult::Failed: return false;
    case FileReadResult::Ok: break;
    }
    return ParseDebugHeader(head.data(), head.size(), record);
}

}  // namespace orvanevm
