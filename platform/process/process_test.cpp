// The desktop back end of the process service really starts the program: each
// argument reaches it whole, converted from the program's text to the system's.
#include "platform/process/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/textcodec.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ProcessService, DesktopBackEndHandsEachArgumentOverWithoutAShell) {
    std::string tmpl = (fs::temp_directory_path() / "moorvale-spawn-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    // A shell would split this, run the substitution and the second command.
    const std::string name = "取扱説明書 'a' \"b\"; $(touch x) & touch y |z.html";
    std::unique_ptr<ProcessService> process = MakeSdlProcess();
    ASSERT_TRUE(process->SpawnDetached("touch", {dir.string() + "/" + name}));
    const fs::path want = dir / Cp932ToUtf8Name(name);
    for (int i = 0; i < 500 && !fs::exists(want); ++i) usleep(10 * 1000);
    EXPECT_TRUE(fs::exists(want)) << want;
    std::vector<fs::path> made;
    for (const auto& e : fs::directory_iterator(dir)) made.push_back(e.path());
    EXPECT_EQ(made, std::vector<fs::path>{want});
    // A program that is not there is a failure, not a started process.
    EXPECT_FALSE(process->SpawnDetached("moorvale-no-such-program", {"a"}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
