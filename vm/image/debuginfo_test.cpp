#include <gtest/gtest.h>

#include <cstdio>

#include "vm/image/debuginfo.h"
#include "tests/support/image_test_support.h"

using namespace orvanevm;

namespace {
std::vector<uint8_t> Header(const char* magic, uint32_t version, const char* tag, uint32_t key) {
    std::vector<uint8_t> h(16);
    std::memcpy(&h[0], magic, 4);
    std::memcpy(&h[8], tag, 4);
    for (int i = 0; i < 4; ++i) {
        h[4 + i] = uint8_t(version >> (8 * i));
        h[12 + i] = uint8_t(key >> (8 * i));
    }
    return h;
}

std::string WriteTemp(const char* name, const std::vector<uint8_t>& bytes) {
    std::string path = ::testing::TempDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}
}  // namespace

TEST(DebugInfo, FileNameDropsTheExtension) {
    EXPECT_EQ(DebugInfoFileName("code.vdb"), "code.DebugA");
    EXPECT_EQ(DebugInfoFileName("ab.cd.vdb"), "ab.cd.DebugA");
    EXPECT_EQ(DebugInfoFileName("abc"), "abc.DebugA");
    // A dot that is the second byte of a Shift-JIS pair is no extension dot.
    EXPECT_EQ(DebugInfoFileName("x\x81.y"), "x\x81.y.DebugA");
    EXPECT_EQ(DebugInfoFileName("x\x81.y.vdb"), "x\x81.y.DebugA");
}

TEST(DebugInfo, HeaderCases) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        bool present;
    };
    auto good = Header("VDBG", 3, "KEYC", 0xCAFEBABE);
    auto longer = good;
    longer.insert(longer.end(), {1, 2, 3, 4, 5});
    const Case cases[] = {
        {"valid", good, true, true},
        {"valid with the packed body after it", longer, true, true},
        {"version 2", Header("VDBG", 2, "KEYC", 1), false, false},
        {"wrong magic", Header("VDBH", 3, "KEYC", 1), false, false},
        {"wrong tag", Header("VDBG", 3, "KEYD", 1), false, false},
        {"15 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 15), false, false},
        {"empty", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DebugKeyRecord r;
        EXPECT_EQ(ParseDebugHeader(c.bytes.data(), c.bytes.size(), &r), c.ok);
        EXPECT_EQ(r.present, c.present);
        std::string path = WriteTemp("debuginfo_case.DebugA", c.bytes);
        DebugKeyRecord f;
        EXPECT_EQ(ReadDebugHeader(path, &f), c.ok);
        EXPECT_EQ(f.present, c.present);
        if (c.ok) {
            EXPECT_EQ(f.keyCode, 0xCAFEBABEu);
        }
        std::remove(path.c_str());
    }
}

TEST(DebugInfo, DebugModeAndKeysMatch) {
    // No file: success, nothing present, key 0.
    DebugKeyRecord none;
    EXPECT_TRUE(ReadDebugHeader(::testing::TempDir() + "/no_such_file.DebugA", &none));
    EXPECT_FALSE(none.present);
    EXPECT_EQ(none.keyCode, 0u);
    EXPECT_FALSE(IsDebugMode(none, 0));
    EXPECT_TRUE(KeysMatch(none, 0));  // an image with KEYC 0 still opens the debugger gate
    EXPECT_FALSE(KeysMatch(none, 5));

    std::string path = WriteTemp("debuginfo_key.DebugA", Header("VDBG", 3, "KEYC", 0x80000001u));
    DebugKeyRecord r;
    ASSERT_TRUE(ReadDebugHeader(path, &r));
    std::remove(path.c_str());
    EXPECT_TRUE(IsDebugMode(r, int32_t(0x80000001u)));
    EXPECT_TRUE(KeysMatch(r, int32_t(0x80000001u)));
    EXPECT_FALSE(IsDebugMode(r, 1));  // a key that differs from the image's KEYC
    EXPECT_FALSE(KeysMatch(r, 1));
}
