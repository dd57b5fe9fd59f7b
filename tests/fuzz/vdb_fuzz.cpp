// The script image loader over arbitrary bytes: either a whole file, or
// (first byte odd) a chunk payload wrapped in a valid container so that the
// chunk readers are reached at once.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vm/image/hll.h"
#include "vm/image/image_host.h"
#include "vm/image/vdbfile.h"

namespace {
// Knows the libraries whose names begin with 'M'; every function there is void().
class FuzzRegistry : public orvanevm::ILibraryRegistry {
public:
    bool IsBuiltInLibrary(const std::string& library, orvanevm::HLLBinding* binding) override {
        binding->moduleName = library;
        return !library.empty() && library[0] == 'M';
    }
    const NativeFunction* GetBuiltInLibraryFunction(const orvanevm::HLLBinding&,
                                                    const std::string& function) override {
        static const NativeFunction kVoid{"", nullptr, 0, 0, nullptr};
        return function.empty() ? nullptr : &kVoid;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzRegistry registry;
    static bool init = [] {
        orvanevm::SetImageErrorSink([](const std::string&) {});
        orvanevm::SetScriptLibraryRegistry(&registry);
        return true;
    }();
    (void)init;
    std::vector<uint8_t> file;
    if (size > 0 && (data[0] & 1)) {
        uLongf n = compressBound(uLong(size - 1));
        file.resize(16 + n);
        if (compress2(file.data() + 16, &n, data + 1, uLong(size - 1), 1) != Z_OK) return 0;
        file.resize(16 + n);
        std::memcpy(file.data(), "ZI2\0", 4);
        uint32_t words[3] = {0, uint32_t(size - 1), uint32_t(n)};
        for (int w = 0; w < 3; ++w)
            for (int b = 0; b < 4; ++b) file[4 + 4 * w + b] = uint8_t(words[w] >> (8 * b));
    } else {
        file.assign(data, data + size);
    }
    orvanevm::CVdbFile image;
    if (image.LoadFromMemory("fuzz.vdb", file.data(), file.size())) {
        // Walk what the lookups can reach.
        for (const auto& t : image.switches) {
            int32_t off;
            orvanevm::SwitchTableInfo::FindInt(t, 0, &off);
            orvanevm::SwitchTableInfo::FindText(t, "", &off);
        }
        image.FindFunctionAt(0);
        for (int32_t i = 0; i < int32_t(image.functionTypes.size()); ++i) image.FunctionMatchesType(i, i);
    }
    return 0;
}
