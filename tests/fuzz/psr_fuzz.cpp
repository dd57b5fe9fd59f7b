// A pass register's file: the input as a whole file, and as a body packed
// into a valid file, then written back.
#include <cstdint>
#include <vector>

#include "libraries/fileimage/packed_file.h"
#include "libraries/passregister/psr_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> input(data, data + size);
    passregister::PassSets sets;
    std::vector<uint8_t> out;
    if (passregister::ParsePsrFile(input, &sets)) passregister::BuildPsrFile(sets, &out);
    std::vector<uint8_t> file;
    if (!input.empty() && fileimage::BuildPackedFile("PSR", input, &file)) {
        passregister::ParsePsrFile(file, &sets);
        passregister::BuildPsrBody(sets);
    }
    return 0;
}
