// vdbdump IMAGE [--payload] [--raw]: prints the image; --raw keeps texts in CP932.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/vdbdump/vdbdump.h"

int main(int argc, char** argv) {
    const char* in = nullptr;
    bool payload = false, utf8 = true;
    // Every argument other than the two flags is taken as the image path, and when several are
    // given the last one wins.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--payload")) payload = true;
        else if (!std::strcmp(argv[i], "--raw")) utf8 = false;
        else in = argv[i];
    }
    if (!in) {
        std::fprintf(stderr, "usage: vdbdump IMAGE [--payload] [--raw]\n");
        return 2;
    }
    std::ifstream f(in, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "vdbdump: cannot read %s\n", in);
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string out;
    bool ok = payload ? DumpVdbPayload(bytes, &out, utf8) : DumpVdb(bytes, &out, utf8);
    // The listing is written even after a failed dump, since it then holds everything decoded so
    // far and the error line. Status 1 is what tells the caller about it.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return ok ? 0 : 1;
}
