/*
 * Builds update descriptions with the fixture writer and checks what the parser makes of them.
 * Whole descriptions must survive a round trip byte for byte, damaged ones must be refused, and
 * reading from a file must behave like parsing memory.
 */
#include "updater/update_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tests/fixtures/update_writers.h"

namespace updater {
namespace {

// Holds awkward values on purpose: a line break in a version, a percent sign, an empty key, a
// trail byte equal to the backslash, the largest size and a zero CRC.
fixtures::IfoPackage Sample() {
    fixtures::IfoPackage p;
    p.accepted = {"1.00", "1.01\r\n", "Unknown"};
    p.newVersion = "1.02";
    p.confirmation = "アップデートしますか？ 100% です";
    p.keys = {"Software\\Velqsoft\\Orvane\\GameA", ""};
    p.mutex = "OrvaneBoot";
    p.entries = {{"CommonFiles\\表\\a.dat", 12, 0xDEADBEEF}, {"GameA\\b.dat", 0xFFFFFFFF, 0}};
    return p;
}

fixtures::IfoPackage Back(const UpdatePackage& u) {
    fixtures::IfoPackage p;
    p.accepted = u.acceptedVersions;
    p.newVersion = u.newVersion;
    p.confirmation = u.confirmationText;
    p.keys = u.installationKeys;
    p.mutex = u.mutexName;
    for (const auto& e : u.entries) p.entries.push_back({e.path, e.size, e.crc});
    return p;
}

TEST(UpdatePackage, ReadsEveryFieldAndWritesBackTheSameBytes) {
    const std::vector<uint8_t> bytes = fixtures::BuildUpdateIfo(Sample());
    UpdatePackage u;
    ASSERT_TRUE(ParseUpdatePackage(bytes, &u));
    EXPECT_EQ(u.acceptedVersions, Sample().accepted);
    EXPECT_EQ(u.confirmationText, Sample().confirmation);
    ASSERT_EQ(u.entries.size(), 2u);
    EXPECT_EQ(u.entries[0].path, "CommonFiles\\表\\a.dat");
    EXPECT_EQ(u.entries[1].size, 0xFFFFFFFFu);
    // Comparing rebuilt bytes also covers the fields not tested singly above, such as the keys and
    // the mutex name.
    EXPECT_EQ(fixtures::BuildUpdateIfo(Back(u)), bytes);
}

TEST(UpdatePackage, RefusesWhatIsNotAWholeDescription) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    // Builds the sample with a single change, so each refusal has one cause.
    auto with = [](auto change) {
        fixtures::IfoPackage p = Sample();
        change(p);
        return fixtures::BuildUpdateIfo(p);
    };
    std::vector<uint8_t> full = fixtures::BuildUpdateIfo(Sample());
    std::vector<uint8_t> trailing = full;
    trailing.insert(trailing.end(), {1, 2, 3});
    std::vector<uint8_t> magic4 = full;
    // Byte 3 is the zero that ends "IFO". Without it the text runs on into the version, whose
    // bytes are 01 00 00 00, and becomes "IFOX" plus a byte 1.
    magic4[3] = 'X';  // "IFOX..." reads as a longer magic
    std::vector<uint8_t> moreEntries = full;
    // The entry count is the last field of a package without entries.
    const size_t countAt = with([](auto& p) { p.entries.clear(); }).size() - 4;
    // Everything before the count is the same with and without entries, so the offset also holds
    // in the full bytes. The count goes from 2 to 3, and the third entry's path meets the end.
    moreEntries[countAt] = 3;
    // An entry ends with its path's zero and two 4-byte numbers, so cutting 9 bytes leaves the
    // last path unterminated.
    const Case cases[] = {
        {"whole", full, true},
        {"trailing bytes", trailing, true},
        {"no accepted versions", with([](auto& p) { p.accepted.clear(); }), true},
        {"no entries", with([](auto& p) { p.entries.clear(); }), true},
        {"magic with a fourth byte", magic4, false},
        {"version 2", with([](auto& p) { p.version = 2; }), false},
        {"version 0", with([](auto& p) { p.version = 0; }), false},
        {"empty", {}, false},
        {"last string without its zero", std::vector<uint8_t>(full.begin(), full.end() - 9), false},
        {"last number cut", std::vector<uint8_t>(full.begin(), full.end() - 1), false},
        {"count larger than the file", moreEntries, false},
    };
    for (const Case& c : cases) {
        UpdatePackage u;
        EXPECT_EQ(ParseUpdatePackage(c.bytes, &u), c.ok) << c.what;
    }
}

TEST(UpdatePackage, ReadsFromAFileAndFailsWithoutOne) {
    const auto dir = std::filesystem::temp_directory_path() / ("moorvale-ifo-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto bytes = fixtures::BuildUpdateIfo(Sample());
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(dir / "Update.ifo", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
    UpdatePackage u;
    EXPECT_TRUE(ReadUpdatePackage((dir / "Update.ifo").string(), &u));
    EXPECT_EQ(u.mutexName, "OrvaneBoot");
    EXPECT_FALSE(ReadUpdatePackage((dir / "missing.ifo").string(), &u));
    // The package still held two entries from the read before; even a file that cannot be opened
    // must empty it.
    EXPECT_TRUE(u.entries.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace updater
