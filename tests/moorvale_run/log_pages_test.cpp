// The log viewer's pages in a whole run without debug mode and without a
// display: the OutputLog library and debug print write into them, a page is
// saved on request, auto-saved at the restart, and the restart starts over
// with an empty "Nerim".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "base/usernotice.h"
#include "debugger/logviewer/output_log.h"
#include "shell/startup/main_system.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"
#include "tools/vdbasm/vdbasm.h"
#include "vm/machine/pellam_vm.h"
#include "vm/syscalls/system_calls.h"

namespace {

// One snapshot per probe call. The -2 differs from both values the script passes: a page number,
// or -1 for the call that only reads the pages.
struct Seen {
    int created = -2;
    int pages = 0;
    std::vector<std::string> nerim;
    std::vector<std::string> page;
};
std::vector<Seen> g_seen;

// A null page gives an empty list, so a missing page and an empty one look alike here; the page
// count tells them apart.
std::vector<std::string> LinesOf(const dplogviewer::CLogWnd* page) {
    std::vector<std::string> out;
    for (size_t i = 0; page && i < page->LineCount(); ++i) out.push_back(page->Line(i));
    return out;
}

TEST(LogPages, EveryRunWritesPagesAndTheRestartAutoSavesThem) {
    TempGameFolder game;
    // The close at 20000 ends the program if the script never reaches its own exit.
    game.Put("input.txt", "at 20000 close\nanswer yes\n");
    setenv("MOORVALE_HEADLESS_SCRIPT", game.Native("input.txt").c_str(), 1);
    ResponderScope responder;
    game.Put("VelqStart.ini", "GameName = \"LogPages\"\nBootName = \"moorvale-logpages-test\"\nCodeName = \"code.vdb\"\n");
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleVdb(R"(
FUNC { main }
MAIN main
STR0 { "page" "a<color=ff0000>b\nsecond" "saved.txt" "auto.txt" }
HLL0 {
  OutputLog { Create ret=int { string name }  Output { int page  string text }
              Save ret=bool { int page  string name }  EnableAutoSave ret=bool { int page  string name } }
}
CODE {
main:
  S_PUSH "page"
  CALLHLL OutputLog Create
  CALLSYS 13        ; probe: takes the page number, answers how many runs came before
  JUMP_IF_ZERO first
  PUSH 0
  CALLSYS 0         ; second run: exit
first:
  PUSH 1
  S_PUSH "a<color=ff0000>b\nsecond"
  CALLHLL OutputLog Output
  PUSH 1
  S_PUSH "saved.txt"
  CALLHLL OutputLog Save
  POP
  PUSH 1
  S_PUSH "auto.txt"
  CALLHLL OutputLog EnableAutoSave
  POP
  PUSH -1
  CALLSYS 13        ; probe again: reads the pages
  POP
  CALLSYS 5         ; restart
wait:
  CALLSYS 20
  PUSH 5
  CALLSYS 21
  JUMP wait
}
)",
                            &image, &error))
        << error;
    game.Put("code.vdb", std::string(image.begin(), image.end()));

    // The probe decides by the size of this global list, so it has to start empty.
    g_seen.clear();
    // Takes one value and pushes one, as the script expects on its stack. Calls one and two push
    // 0: the first sends the script to its "first" branch, the second is popped. Call three comes
    // from the restarted run, finds three entries and pushes 1, which leads to the exit.
    orvanevm::SetSystemCall(13, [](orvanevm::CPellamVM& vm) {
        int32_t created = 0;
        vm.PopValue(&created);
        Seen s;
        s.created = created;
        if (dplogviewer::COutputLog* log = dplogviewer::Current()) {
            s.pages = log->PageCount();
            s.nerim = LinesOf(log->Page(0));
            s.page = LinesOf(log->Page(1));
        }
        g_seen.push_back(s);
        // Printed after the first snapshot only, so the second snapshot must show the line and the
        // third, taken after the restart, must not.
        if (g_seen.size() == 1) base::DebugPrintf("debug %d", 7);  // reaches "Nerim" in a run without debug mode
        vm.PushValue(g_seen.size() > 2 ? 1 : 0);
    });
    app::UseProgramLibraryRegistry();
    const std::string dir = game.GameDir();
    const char* argv[] = {"moorvale", dir.c_str()};
    const int rc = startup::ProgramMain(2, argv, app::ProgramParts());
    // Cleared before the checks, because a failing ASSERT returns at once and would leave the
    // probe and the variable set for later tests.
    orvanevm::SetSystemCall(13, nullptr);
    unsetenv("MOORVALE_HEADLESS_SCRIPT");
    EXPECT_EQ(rc, 0);
    // Two calls from the first run and one from the second.
    ASSERT_EQ(g_seen.size(), 3u);
    // The first Create of a run is 1: "Nerim" is 0.
    EXPECT_EQ(g_seen[0].created, 1);
    EXPECT_EQ(g_seen[1].pages, 2);
    // The colour tag is dropped and the newline splits the text: "a<color=ff0000>b\nsecond"
    // becomes "ab" and "second".
    EXPECT_EQ(g_seen[1].page, (std::vector<std::string>{"ab", "second"}));
    ASSERT_FALSE(g_seen[1].nerim.empty());
    EXPECT_EQ(g_seen[1].nerim.back(), "debug 7");
    // After the restart: a new log viewer, its default page without the old run's text.
    EXPECT_EQ(g_seen[2].created, 1);
    EXPECT_EQ(g_seen[2].pages, 2);
    for (const std::string& line : g_seen[2].nerim) EXPECT_EQ(line.find("debug 7"), std::string::npos);
    EXPECT_EQ(dplogviewer::Current(), nullptr);

    // The second run exits without writing to its page or enabling auto-save, so both files hold
    // the first run's text, each line ended by CR LF.
    const std::string logFolder = "..\\documents\\VelqSoft\\LogPages\\LOG\\";
    EXPECT_EQ(game.Get(logFolder + "saved.txt"), "ab\r\nsecond\r\n");
    EXPECT_EQ(game.Get(logFolder + "auto.txt"), "ab\r\nsecond\r\n");
    for (const auto& r : responder.Records())
        EXPECT_NE(r.kind, platform::responder::Record::Kind::Dialog) << "no machine error: " << r.text;
}

}  // namespace
