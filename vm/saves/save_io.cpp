#include "saves/save_io.h"

#include "compress.h"
#include "fileutil.h"
#include "machine/pellam_vm.h"
#include "sjis.h"
#include "zlib_util.h"

namespace orvanevm::saves {

namespace {
constexpr size_t kHeader = 8;
}

bool PackContainer(CPellamVM& vm, const std::vector<uint8_t>& payload, std::vector<uint8_t>* file) {
    ICompressor* c = vm.Compressor();
    if (!c || payload.size() > 0x7FFFFFFFu) return false;
    IMemory* packed = c->Compress(payload.data(), static_cast<int32_t>(payload.size()));
    if (!packed) return false;
    const int32_t n = packed->GetSize();
    const uint8_t* data = packed->GetBuffer();
    bool ok = n > 0 && data;
    if (ok) {
        const uint32_t u = static_cast<uint32_t>(payload.size());
        file->assign({'G', 'D', 1, 1, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
        file->insert(file->end(), data, data + n);
    }
    packed->Release();
    return ok;
}

bool UnpackContainer(const std::vector<uint8_t>& file, std::vector<uint8_t>* payload) {
    if (file.size() < kHeader) return false;
    if (file[0] != 'G' || file[1] != 'D' || file[2] != 1 || file[3] != 1) return false;
    const uint32_t size = uint32_t{file[4]} | uint32_t{file[5]} << 8 | uint32_t{file[6]} << 16 |
                          uint32_t{file[7]} << 24;
    const size_t packed = file.size() - kHeader;
    if (!UnpackedSizePlausible(size, packed) || size > 0x7FFFFFFFu) return false;
    payload->assign(size, 0);
    if (!InflateExact(payload->data(), size, file.data() + kHeader, packed)) {
        payload->clear();
        return false;
    }
    return true;
}

bool WriteContainerFile(CPellamVM& vm, std::string_view path, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> file;
    if (!PackContainer(vm, payload, &file)) return false;
    return WriteVectorToFile(file, path);
}

bool ReadContainerFile(CPellamVM&, std::string_view path, std::vector<uint8_t>* payload) {
    std::vector<uint8_t> file;
    if (!ReadFileToVector(path, &file)) return false;
    return UnpackContainer(file, payload);
}

// A name from the script stays inside the save folder: no root, no drive,
// no ".." component (a 0x5C trail byte of Shift-JIS is no separator).
static bool StaysInside(std::string_view name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    for (size_t k = 0; k <= name.size(); ++k) {
        if (k < name.size() && IsSjisLead(static_cast<uint8_t>(name[k])) && k + 1 < name.size()) {
            ++k;
            continue;
        }
        if (k == name.size() || name[k] == '\\' || name[k] == '/') {
            if (name.substr(start, k - start) == "..") return false;
            start = k + 1;
        }
    }
    return true;
}

static std::string FolderPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '\\';
    path += name;
    return path;
}

bool WriteSaveFolderFile(CPellamVM& vm, std::string_view folder, std::string_view name,
                         const std::vector<uint8_t>& payload) {
    return StaysInside(name) && WriteContainerFile(vm, FolderPath(folder, name), payload);
}

bool ReadSaveFolderFile(CPellamVM& vm, std::string_view folder, std::string_view name,
                        std::vector<uint8_t>* payload) {
    return StaysInside(name) && ReadContainerFile(vm, FolderPath(folder, name), payload) && !payload->empty();
}

}  // namespace orvanevm::saves
