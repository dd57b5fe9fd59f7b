// vdbasm SOURCE -o IMAGE [--payload] [-g]: writes the container (or, with
// --payload, the uncompressed chunks); -g also writes the debug information
// beside the image (its name without the extension, then ".DebugA" and ".DebugV").
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/vdbasm/vdbasm.h"

// A failed open leaves the stream in a failed state and the write then does nothing, so the one
// test after the write reports both cases.
static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!o) std::fprintf(stderr, "vdbasm: cannot write %s\n", path.c_str());
    return bool(o);
}

int main(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    bool payload = false;
    bool debug = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--payload")) payload = true;
        else if (!std::strcmp(argv[i], "-g")) debug = true;
        else in = argv[i];
    }
    if (!in || !out) {
        std::fprintf(stderr, "usage: vdbasm SOURCE -o IMAGE [--payload] [-g]\n");
        return 2;
    }
    // Binary mode keeps the bytes as they are in the file; the assembler decides itself whether
    // they are UTF-8 or CP932, and its debug columns count bytes.
    std::ifstream f(in, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "vdbasm: cannot read %s\n", in);
        return 1;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    VdbDebugInfo info;
    // Only the file name goes into the debug records, so the folder given on the command line
    // doesn't show there.
    const std::string sourceName = std::filesystem::path(in).filename().string();
    // The payload form yields no debug information, so -g has no effect together with --payload.
    bool ok = payload ? AssembleVdbPayload(ss.str(), &bytes, &error)
                      : AssembleVdbWithDebugInfo(ss.str(), sourceName, &bytes, debug ? &info : nullptr, &error);
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", in, error.c_str());
        return 1;
    }
    if (!WriteFile(out, bytes)) return 1;
    if (debug && !payload) {
        std::filesystem::path base(out);
        // For an image out/game.bin the base becomes out/game, giving out/game.DebugA and
        // out/game.DebugV. The image is already written here, so a failure below leaves it in
        // place with exit code 1.
        base.replace_extension();
        if (!WriteFile(base.string() + ".DebugA", info.debugA) || !WriteFile(base.string() + ".DebugV", info.debugV))
            return 1;
    }
    return 0;
}
