// The common-data file: the input as a whole file, and as a body packed
// into a valid file, then written back.
#include <cstdint>
#include <vector>

#include "libraries/commonsystemdata/csd_file.h"
#include "libraries/fileimage/packed_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> input(data, data + size);
    commonsystemdata::PropertyMap map;
    std::vector<uint8_t> out;
    if (commonsystemdata::ParseCsdFile(input, &map) != commonsystemdata::CsdLoad::Failed)
        commonsystemdata::BuildCsdFile(map, &out);
    std::vector<uint8_t> file;
    if (!input.empty() && fileimage::BuildPackedFile("CSD", input, &file)) {
        commonsystemdata::ParseCsdFile(file, &map);
        commonsystemdata::BuildCsdBody(map);
    }
    return 0;
}
