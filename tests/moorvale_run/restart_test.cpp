// Restart end to end inside the main system: the script asks for it, the
// pump then answers false, the main system makes a new machine over the
// same game, and that one ends the program through system.Exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/machine/pellam_vm.h"
#include "shell/startup/main_system.h"
#include "tests/support/responder_access.h"
#include "vm/syscalls/system_calls.h"
#include "tests/support/temp_game.h"
#include "tools/vdbasm/vdbasm.h"
#include "app/program.h"
#include "include/vm_factory.h"

namespace {

int g_machinesMade = 0;

bool CountingFactory(void* instance, IVM** machine) {
    ++g_machinesMade;
    return orvanevm::MakePellamVM(instance, machine);
}

TEST(Restart, ScriptResetMakesANewMachineThatRunsAgain) {
    TempGameFolder game;
    game.Put("input.txt", "at 5000 close\nanswer yes\n");
    setenv("MOORVALE_HEADLESS_SCRIPT", game.Native("input.txt").c_str(), 1);
    ResponderScope responder;
    game.Put("VelqStart.ini", "GameName = \"Restart\"\nBootName = \"moorvale-restart-test\"\nCodeName = \"code.vdb\"\n");
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleVdb(R"(
FUNC { main }
MAIN main
CODE {
main:
  CALLSYS 13        ; here: how many machines were made
  PUSH 1
  EQ
  JUMP_IF_ZERO again
  CALLSYS 5         ; restart
wait:
  CALLSYS 20
  PUSH 5
  CALLSYS 21
  JUMP wait
again:
  PUSH 0
  CALLSYS 0         ; exit: the window closes, the program ends
}
)",
                            &image, &error))
        << error;
    game.Put("code.vdb", std::string(image.begin(), image.end()));

    // The clock call stands in for a probe the test can read.
    orvanevm::SetSystemCall(13, [](orvanevm::CPellamVM& vm) { vm.PushValue(g_machinesMade); });
    g_machinesMade = 0;
    startup::MainSystemParts parts = app::ProgramParts();
    parts.machineFactory = CountingFactory;
    const std::string dir = game.GameDir();
    const char* argv[] = {"moorvale", dir.c_str()};
    const int rc = startup::ProgramMain(2, argv, parts);
    orvanevm::SetSystemCall(13, nullptr);
    unsetenv("MOORVALE_HEADLESS_SCRIPT");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(g_machinesMade, 2);
    for (const auto& r : responder.Records())
        EXPECT_NE(r.kind, platform::responder::Record::Kind::Dialog) << "no machine error: " << r.text;
}

}  // namespace
