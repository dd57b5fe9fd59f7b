// The command-line parser over arbitrary bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/startup/commandline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<startup::CommandLineEntry> entries;
    // The string is built with its length, so zero bytes inside the input reach the parser too.
    startup::ParseCommandLine(std::string(reinterpret_cast<const char*>(data), size), &entries);
    return 0;
}
