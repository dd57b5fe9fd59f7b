// updpack FOLDER [--accept VERSION]... --new VERSION --key KEY --mutex NAME
//         [--confirm-file FILE] PATH=SOURCE...
// writes FOLDER/UpdateFiles/Update.ifo and each SOURCE file as
// FOLDER/UpdateFiles/Files/PATH (PATH with '\' or '/' separators, starting
// with CommonFiles or a game key), each listed with its size and CRC-32.
// The confirmation text is taken from FILE as it is (already CP932).
// updpack --install-list OUT FOLDER NAME... writes the list of installed files
// an installer leaves (InstallInfo\InstallFiles.ini): each NAME of FOLDER
// with its size and CRC-32, as an installed copy has it for the updater.
#include <cinttypes>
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
                 "               [--confirm-file FILE] PATH=SOURCE...\n"
                 "       updpack --install-list OUT FOLDER NAME...\n");
    return 2;
}

bool ReadWhole(const std::string& path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

int InstallList(int argc, char** argv) {
    if (argc < 5) return Usage();
    std::string text = "#InstallerSetupFileVersion = 1\r\n#InstallFileList {\r\n";
    for (int a = 4; a < argc; ++a) {
        std::string bytes;
        if (!ReadWhole(std::string(argv[3]) + "/" + argv[a], &bytes)) {
            std::fprintf(stderr, "updpack: cannot read %s/%s\n", argv[3], argv[a]);
            return 1;
        }
        std::string name = argv[a];
        for (char& c : name)
            if (c == '/') c = '\\';
        char line[64];
        std::snprintf(line, sizeof line, "\", %zu, 0x%08" PRIx32 "\r\n", bytes.size(), fixtures::Crc32Of(bytes));
        text += "\"" + name + line;
    }
    text += "}\r\n";
    const std::string out = argv[2], temp = out + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!(f << text) || !f.flush()) {
            std::fprintf(stderr, "updpack: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "updpack: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "--install-list") == 0) return InstallList(argc, argv);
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
