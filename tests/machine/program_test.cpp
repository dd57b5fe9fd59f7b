// The machine as the program runs it: start-up step 9 creates it through the
// factory, Init loads the image that "CodeName" names, the global constructor
// and main run, the main function's end is reported, and the program ends
// when the window closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/machine_test_support.h"
#include "shell/startup/main_system.h"
#include "tests/support/responder_access.h"
#include "tests/support/temp_game.h"
#include "base/usernotice.h"
#include "tools/vdbasm/vdbasm.h"
#include "app/program.h"

namespace {

std::string Message(const platform::responder::Record& r) {
    std::string out;
    for (size_t k = 0; k < r.text.size(); ++k)
        if (!(r.text[k] == '\r' && k + 1 < r.text.size() && r.text[k + 1] == '\n')) out += r.text[k];
    return out;
}

TEST(MachineProgram, RunsTheGameFolderImageUntilTheWindowCloses) {
    TempGameFolder game;
    game.Put("close.txt", "at 50 close\n");
    // Read once, when the headless back end starts.
    setenv("MOORVALE_HEADLESS_SCRIPT", game.Native("close.txt").c_str(), 1);
    ResponderScope responder;
    game.Put("VelqStart.ini", "GameName = \"Machine\"\nBootName = \"moorvale-machine-test\"\nCodeName = \"prog.vdb\"\n");
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleVdb(R"(
HLL0 { CGManager { GetCountOfDataFromArchive ret=int } }
GLOB { int g }
FUNC { main  0 }
MAIN main
CODE {
main:
  ; the global constructor has set g to 6
  PUSH_GLOBAL_PAGE
  PUSH 0
  REF
  PUSH 6
  EQ
  JUMP_IF_NONZERO ok
  CMP
ok:
  PUSH 42
  RETURN
0:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 6
  ASSIGN
  POP
  RETURN
}
)",
                            &image, &error))
        << error;
    game.Put("prog.vdb", std::string(image.begin(), image.end()));

    app::UseProgramLibraryRegistry();
    startup::MainSystemParts parts = app::ProgramParts();
    const std::string dir = game.GameDir();
    const char* argv[] = {"moorvale", dir.c_str()};
    EXPECT_EQ(startup::ProgramMain(2, argv, parts), 0);

    std::vector<std::string> dialogs;
    for (const auto& r : responder.Records())
        if (r.kind == platform::responder::Record::Kind::Dialog && r.dialogId == base::usernotice::kVMErrorDialogId)
            dialogs.push_back(Message(r));
    // main pushed 42 and returned; that word is dropped, nothing else is left.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "main関数の処理が終わりました。\nVMスタック残り = 0\n実在ページ数 = 1");
}

TEST(MachineProgram, DeclaredNativeFunctionsBindThroughTheProgramRegistry) {
    app::UseProgramLibraryRegistry();
    orvanevm::testing::MachineRun run(R"(
HLL0 { CGManager { GetCountOfDataFromArchive ret=int  LoadArchive ret=int { string name }  Nope } }
FUNC { main }
MAIN main
CODE {
main:
  RETURN
}
)");
    EXPECT_FALSE(run.Init());
    auto boxes = run.Boxes();
    ASSERT_FALSE(boxes.empty());
    // A declaration whose types differ from the native one fails with both type lists.
    EXPECT_EQ(boxes[0], "以下のHLL関数アドレス取得に失敗しました\n\n"
                        "CGManager.LoadArchive() 型が一致しません 宣言 10(12) 関数 47(12)\n"
                        "CGManager.Nope()\n");
}

}  // namespace
