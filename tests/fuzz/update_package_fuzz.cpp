// The update package's description over arbitrary bytes: it reads or refuses,
// and what reads writes back to the same bytes up to its last entry.
#include <cstdint>
#include <vector>

#include "tests/fixtures/update_writers.h"
#include "updater/update_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    updater::UpdatePackage p;
    if (!updater::ParseUpdatePackage(bytes, &p)) return 0;
    fixtures::IfoPackage back;
    back.accepted = p.acceptedVersions;
    back.newVersion = p.newVersion;
    back.confirmation = p.confirmationText;
    back.keys = p.installationKeys;
    back.mutex = p.mutexName;
    for (const auto& e : p.entries) back.entries.push_back({e.path, e.size, e.crc});
    const std::vector<uint8_t> again = fixtures::BuildUpdateIfo(back);
    if (again.size() > bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin())) __builtin_trap();
    return 0;
}
