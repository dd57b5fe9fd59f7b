// zldtool pack DIR PREFIX LETTER FILE...: writes the ZLD set PREFIX LETTER A.ZLD
// into DIR, the files as links 1, 2, ... in the order given.
// zldtool bgi OUT NUMBER,START,END,CHANNEL,VOLUME...: writes a BGI loop table
// (loop start and end in samples) for the music set's tracks.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/table_writers.h"

namespace {

// Returns the exit status, so that callers can end with it directly.
int Usage() {
    std::fprintf(stderr,
                 "usage:\n  zldtool pack DIR PREFIX LETTER FILE...\n"
                 "  zldtool bgi OUT NUMBER,START,END,CHANNEL,VOLUME...\n");
    return 2;
}

int Pack(int argc, char** argv) {
    // DIR, PREFIX and LETTER are arguments 2 to 4 and the files start at 5, so one file makes six.
    // LETTER has to be a single character because only its first one is passed on.
    if (argc < 6 || std::strlen(argv[4]) != 1) return Usage();
    std::vector<fixtures::ZldEntry> entries;
    for (int a = 5; a < argc; ++a) {
        std::ifstream f(argv[a], std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "zldtool: cannot read %s\n", argv[a]);
            return 1;
        }
        fixtures::ZldEntry e;
        // The first file is argument 5 and gets link 1.
        e.link = a - 4;
        e.volume = 0;
        std::string name = argv[a];
        // Without a slash, npos + 1 wraps to 0 and the whole argument is kept.
        e.name = name.substr(name.find_last_of('/') + 1);
        if (e.name.size() > 255) e.name.resize(255);
        e.data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        entries.push_back(std::move(e));
    }
    // Three files use links 1 to 3, so 4 is passed, one past the highest link.
    fixtures::WriteZldSet(argv[2], argv[3], argv[4][0], int(entries.size()) + 1, entries);
    return 0;
}

int Bgi(int argc, char** argv) {
    if (argc < 4) return Usage();
    std::string rows;
    unsigned links = 16;
    for (int a = 3; a < argc; ++a) {
        unsigned n = 0, start = 0, end = 0, channel = 0, volume = 0;
        char tail = 0;
        // The extra %c catches trailing text: "1,2,3,4,5x" converts six items and is refused, as
        // is a row with fewer than five.
        if (std::sscanf(argv[a], "%u,%u,%u,%u,%u%c", &n, &start, &end, &channel, &volume, &tail) != 5) {
            std::fprintf(stderr, "zldtool: bad table row %s\n", argv[a]);
            return 2;
        }
        if (n == 0 || n > 65535) {
            std::fprintf(stderr, "zldtool: track number %u outside 1..65535\n", n);
            return 2;
        }
        // The link count is at least 16 and always above the highest track: track 20 makes it 21.
        if (n >= links) links = n + 1;
        // The five values NumofDWORD announces are those after the track number, the first of them
        // a constant 0.
        rows += std::to_string(n) + ", 0, " + std::to_string(start) + ", " + std::to_string(end) + ", " +
                std::to_string(channel) + ", " + std::to_string(volume) + "\n";
    }
    std::string t = "NumofLink = " + std::to_string(links) + "\nNumofDWORD = 5\nDWORD {\n" + rows + "}\n";
    // The table's text is stored with each byte's nibbles swapped.
    for (char& c : t) c = char(uint8_t(uint8_t(c) << 4 | uint8_t(c) >> 4));
    // The table is written beside its target and then renamed, and the inner block closes the
    // stream before that happens.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(t.data(), std::streamsize(t.size()));
        if (!out) {
            std::fprintf(stderr, "zldtool: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return std::rename(tmp.c_str(), argv[2]) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "pack") == 0) return Pack(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "bgi") == 0) return Bgi(argc, argv);
    return Usage();
}
