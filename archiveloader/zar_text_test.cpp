#include "archiveloader/zar_text.h"

#include <gtest/gtest.h>

#include <fstream>

#include "archiveloader/zar_file_reader.h"
#include "archiveloader/zar_loader_object.h"
#include "archiveloader/zar_test_support.h"

using namespace zarloader;

namespace {

struct TextCase {
    const char* in;
    const char* lowered;
    const char* stem;
};

// Shift-JIS: 83 41 is a katakana whose trail byte is 'A'; 95 5C has a trail byte '\'.
const TextCase kTextCases[] = {
    {"", "", ""},
    {"DATA\\BG01.PNG", "data\\bg01.png", "DATA\\BG01"},
    {"\x83\x41" "B.TXT", "\x83\x41" "b.txt", "\x83\x41" "B"},
    {"a.b.C", "a.b.c", "a.b"},
    {"NoDot", "nodot", "NoDot"},
    {"\x81\x2E" "X", "\x81\x2E" "x", "\x81\x2E" "X"},  // a trail byte '.' is no dot
    {"dir.d\\file", "dir.d\\file", "dir"},
    {"Z\x83", "z\x83", "Z\x83"},  // a lone lead byte at the end
};

TEST(ZarText, LowersAsciiOnlyAndFindsTheLastDot) {
    for (const TextCase& c : kTextCases) {
        EXPECT_EQ(ToLowerAscii(c.in), c.lowered) << c.in;
        EXPECT_EQ(RemoveExtension(c.in), c.stem) << c.in;
    }
}

TEST(ZarText, OverridePathReplacesTheExtension) {
    EXPECT_EQ(OverridePath("data\\X.zar"), "data\\X2.red");
    EXPECT_EQ(OverridePath("game"), "game2.red");
    EXPECT_EQ(OverridePath("a.b\\c"), "a2.red");  // the last '.' even in a folder name
}

TEST(ZarFiles, OpenProgramPathsIgnoringAsciiCaseAndPreferTheExactName) {
    zartest::TempDir dir;
    std::filesystem::create_directories(dir / "Data/\xE8\xA1\xA8");
    std::ofstream(dir / "Data/\xE8\xA1\xA8/Arc.ZAR") << "x";
    std::ofstream(dir / "Data/twin.txt") << "lower";
    std::ofstream(dir / "Data/TWIN.txt") << "upper";

    EXPECT_TRUE(CanOpenForReading(dir.path() + "\\DATA\\\x95\x5C\\arc.zar"));
    EXPECT_FALSE(CanOpenForReading(dir.path() + "\\DATA\\\x95\x5C\\arc.za"));
    EXPECT_FALSE(CanOpenForReading(dir.path() + "\\Data"));  // a folder is no file
    EXPECT_FALSE(CanOpenForReading("C:\\Data\\twin.txt"));

    FileReader r;
    ASSERT_TRUE(r.Open(dir.path() + "\\Data\\twin.txt"));
    char buf[5];
    ASSERT_TRUE(r.Read(buf, 5));
    EXPECT_EQ(std::string(buf, 5), "lower");
    // With no exact match, the first folded match in byte order.
    ASSERT_TRUE(r.Open(dir.path() + "\\Data\\Twin.txt"));
    ASSERT_TRUE(r.Read(buf, 5));
    EXPECT_EQ(std::string(buf, 5), "upper");
}

TEST(ZarFileReader, ReadsAreBoundedByTheFileSize) {
    zartest::TempDir dir;
    std::ofstream(dir / "f", std::ios::binary) << std::string("\x01\x02\x03\x04\x05", 5);
    FileReader r;
    ASSERT_TRUE(r.Open(dir / "f"));
    EXPECT_EQ(r.Size(), 5u);
    uint32_t v;
    ASSERT_TRUE(r.ReadU32(v));
    EXPECT_EQ(v, 0x04030201u);
    EXPECT_FALSE(r.ReadU32(v));  // one byte left
    uint8_t b;
    EXPECT_TRUE(r.Read(&b, 1));
    EXPECT_EQ(b, 5);
    EXPECT_FALSE(r.Read(&b, 1));
    EXPECT_FALSE(r.Seek(6));
    EXPECT_TRUE(r.Close());
    EXPECT_TRUE(r.Close());
    EXPECT_FALSE(r.IsOpen());
    EXPECT_FALSE(r.Read(&b, 1));
}

}  // namespace
