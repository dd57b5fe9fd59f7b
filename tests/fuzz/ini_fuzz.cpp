// The start-up INI parser over arbitrary bytes (includes name files that rarely exist).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shell/startup/ini_file.h"
#include "platform/responder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("MOORVALE_PLATFORM", "headless", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startup::CIniFile ini;
    ini.LoadIniBytes("fuzz.ini", std::vector<uint8_t>(data, data + size));
    for (int i = -1; i < 4; ++i) ini.GetLoadDll(i);
    ini.GetVolumeChannel(ini.GetVolumeChannelCount() - 1);
    platform::responder::Reset();
    return 0;
}
