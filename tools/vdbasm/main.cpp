// vdbasm SOURCE -o IMAGE [--payload]: writes the container (or, with
// --payload, the uncompressed chunks).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/vdbasm/vdbasm.h"

int main(int argc, char** argv) {
    const char* in = nullptr;
    const char* out = nullptr;
    bool payload = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--payload")) payload = true;
        else in = argv[i];
    }
    if (!in || !out) {
        std::fprintf(stderr, "usage: vdbasm SOURCE -o IMAGE [--payload]\n");
        return 2;
    }
    std::ifstream f(in, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "vdbasm: cannot read %s\n", in);
        return 1;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    bool ok = payload ? AssembleVdbPayload(ss.str(), &bytes, &error) : AssembleVdb(ss.str(), &bytes, &error);
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", in, error.c_str());
        return 1;
    }
    std::ofstream o(out, std::ios::binary);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!o) {
        std::fprintf(stderr, "vdbasm: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
