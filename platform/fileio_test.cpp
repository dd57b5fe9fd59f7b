#include "platform/fileio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_game.h"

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
        // A pattern's final dot also matches the end of a name without one.
        {"*.", "noext", true},    {"*.", "a.txt", false},   {"abc.", "abc", true},    {"abc.", "abc.", true},
        {"*.", "dot.", true},     {"a?.", "ab", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchPattern(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

// A sealed file is closed and readable but not yet in place: the target keeps
// its old bytes until Commit, and Abort (or the destructor) leaves no trace.
TEST(OutputFile, SealedThenCommittedOrDropped) {
    TempGameFolder game;
    game.Put("target.dat", "old");
    game.Put("source.dat", "new bytes");
    const std::string target = game.Native("target.dat");
    for (bool keep : {false, true}) {
        InputFile source;
        ASSERT_TRUE(source.Open(game.Native("source.dat")));
        OutputFile out;
        ASSERT_TRUE(out.Open(target));
        ASSERT_TRUE(out.CopyFrom(source, 4));
        ASSERT_TRUE(out.Write("!", 1));
        EXPECT_FALSE(out.CopyFrom(source, 100));  // fewer bytes are left than asked for
        OutputFile second;
        ASSERT_TRUE(second.Open(target));
        ASSERT_TRUE(second.Write("new!", 4));
        ASSERT_TRUE(second.SetWriteTime(1000000000, 5));
        ASSERT_TRUE(second.Seal(OutputFile::Flush::Deferred));
        EXPECT_TRUE(second.Sealed());
        InputFile back;
        ASSERT_TRUE(second.OpenWritten(&back));
        char buf[8] = {};
        size_t got = 0;
        ASSERT_TRUE(back.Read(buf, sizeof buf, &got));
        EXPECT_EQ(std::string(buf, got), "new!");
        int64_t sec = 0;
        int32_t ns = 0;
        ASSERT_TRUE(back.GetWriteTime(&sec, &ns));
        EXPECT_EQ(sec, 1000000000);
        EXPECT_EQ(ns, 5);
        back.Close();
        EXPECT_EQ(game.Get("target.dat"), "old");
        if (keep) {
            ASSERT_TRUE(second.Commit());
            EXPECT_EQ(game.Get("target.dat"), "new!");
        } else {
            second.Abort();
            EXPECT_FALSE(second.OpenWritten(&back));
        }
        out.Abort();
        EXPECT_EQ(game.NamesIn("").size(), 2u) << "a temporary file was left";
    }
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
