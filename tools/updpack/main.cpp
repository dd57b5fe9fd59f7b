// updpack FOLDER [--accept VERSION]... --new VERSION --key KEY --mutex NAME
//         [--confirm-file FILE] PATH=SOURCE...
// writes FOLDER/UpdateFiles/Update.ifo and each SOURCE file as
// FOLDER/UpdateFiles/Files/PATH (PATH with '\' or '/' separators, starting
// with CommonFiles or a game key), each listed with its size and CRC-32.
// The confirmation text is taken from FILE as it is (already CP932).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/update_writers.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: updpack FOLDER [--accept VERSION]... --new VERSION --key KEY --mutex NAME\n"
                 "               [--confirm-file FILE] PATH=SOURCE...\n");
    return 2;
}

bool ReadWhole(const std::string& path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    fixtures::IfoPackage p;
    std::vector<std::pair<std::string, std::string>> files;
    for (int a = 2; a < argc; ++a) {
        const std::string arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--accept" && hasValue) {
            p.accepted.push_back(argv[++a]);
        } else if (arg == "--new" && hasValue) {
            p.newVersion = argv[++a];
        } else if (arg == "--key" && hasValue) {
            p.keys.push_back(argv[++a]);
        } else if (arg == "--mutex" && hasValue) {
            p.mutex = argv[++a];
        } else if (arg == "--confirm-file" && hasValue) {
            if (!ReadWhole(argv[++a], &p.confirmation)) {
                std::fprintf(stderr, "updpack: cannot read %s\n", argv[a]);
                return 1;
            }
        } else if (arg.rfind("--", 0) != 0 && arg.find('=') != std::string::npos) {
            std::string path = arg.substr(0, arg.find('='));
            for (char& c : path)
                if (c == '/') c = '\\';
            std::string bytes;
            if (path.empty() || !ReadWhole(arg.substr(arg.find('=') + 1), &bytes)) {
                std::fprintf(stderr, "updpack: cannot read %s\n", arg.c_str());
                return 1;
            }
            files.emplace_back(path, std::move(bytes));
        } else {
            return Usage();
        }
    }
    if (p.newVersion.empty() || p.keys.empty() || files.empty()) return Usage();
    if (!fixtures::WriteUpdatePackage(argv[1], p, files)) {
        std::fprintf(stderr, "updpack: cannot write the package into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
