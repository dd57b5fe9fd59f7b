#include "platform/fileio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

TEST(MatchPattern, WindowsWildcards) {
    struct {
        const char* pat;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "abc", true},       {"*.*", "noext", true},   {"*.sav", "A.SAV", true}, {"a?c", "abc", true},
        {"a?c", "ac", false},     {"?", "表", true},         {"??", "表", false},      {"表*", "表ソ", true},
        {"*ソ", "表ソ", true},     {"[ab]", "[ab]", true},   {"*a*b", "xaxb", true},   {"*a*b", "xaxbx", false},
        {"", "", true},           {"a*", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchPattern(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

// A FIFO (or a device) under a game file's name is refused at once: opening
// it must not wait for a writer that never comes.
TEST(InputFile, OnlyRegularFilesOpenAndNothingBlocks) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("moorvale-fileio-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "code.vdb").string(), plain = (dir / "VelqStart.ini").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(plain) << "GameName = \"x\"\n";
    alarm(20);  // a hang ends the test instead of the suite's time
    InputFile f;
    EXPECT_FALSE(f.Open(fifo));
    EXPECT_FALSE(f.IsOpen());
    FileTimes t;
    EXPECT_FALSE(GetFileTimes(fifo, &t));
    EXPECT_FALSE(f.Open(dir.string()));  // a folder
    EXPECT_TRUE(f.Open(plain));
    EXPECT_EQ(f.Size(), 15u);
    alarm(0);
    f.Close();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
