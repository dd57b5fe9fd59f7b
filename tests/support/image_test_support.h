#pragma once
// Assembles sources and loads them with the error box recorded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "vm/image/hll.h"
#include "tests/support/responder_access.h"
#include "vm/image/image_host.h"
#include "tools/vdbasm/vdbasm.h"
#include "vm/image/vdbfile.h"

namespace orvanevm::testing {

// The error boxes shown while it lives, as the headless responder recorded them.
struct ErrorRecorder {
    ResponderScope responder;
    std::vector<std::string> Shown() const { return responder.BoxTexts(); }
};

// The folder of the built tools: MOORVALE_BIN_DIR, else this test's own folder.
inline std::string ToolDir() {
    if (const char* d = std::getenv("MOORVALE_BIN_DIR")) return d;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string exe(buf, size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

// MOORVALE_PYTHON, else Debian's interpreter when it is there; empty when none.
inline std::string Python() {
    if (const char* p = std::getenv("MOORVALE_PYTHON"); p && *p) return p;
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "";
}

inline std::vector<uint8_t> Assemble(const std::string& src) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(AssembleVdb(src, &image, &error)) << error;
    return image;
}

// A registry with libraries and typed functions given by the test.
class FakeRegistry : public ILibraryRegistry {
public:
    struct Fn {
        int32_t ret;
        std::vector<int32_t> params;
        NativeFunction descriptor{};
    };
    std::map<std::string, std::map<std::string, Fn>> libs;
    std::vector<std::string> asked;

    bool IsBuiltInLibrary(const std::string& library, HLLBinding* binding) override {
        asked.push_back(library);
        binding->moduleName = library;
        return libs.count(library) != 0;
    }
    const NativeFunction* GetBuiltInLibraryFunction(const HLLBinding& b, const std::string& function) override {
        auto& lib = libs[b.moduleName];
        auto it = lib.find(function);
        if (it == lib.end()) return nullptr;
        Fn& f = it->second;
        f.descriptor = NativeFunction{it->first.c_str(), nullptr, f.ret, int32_t(f.params.size()), f.params.data()};
        return &f.descriptor;
    }
};

}  // namespace orvanevm::testing
