// One assembled script calls every service library through the machine's
// real native calls, with real script strings, structs and arrays.
#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "include/service_libraries.h"
#include "libraries/adv/adv_engine.h"
#include "tests/service_libraries/service_fakes_test_support.h"
#include "tests/support/machine_test_support.h"

namespace {

using orvanevm::testing::MachineRun;
using orvanevm::testing::Page;
using orvanevm::testing::Store;

// Globals: results r0..r11, then the ADV arrays and structs.
constexpr int kSave = 12, kScene = 13, kOut = 14;

const char* kItem =
    "Item { int a  int b  int c  string t  int d0  int d1  int d2  int d3  int d4  int d5  int d6  int d7"
    "  int d8  int d9  int d10  int d11  int d12  int d13  int d14  int d15 }";

TEST(ServiceLibraryScript, EveryLibraryThroughTheNativeCalls) {
    app::UseProgramLibraryRegistry();
    servicefakes::MainSystem sys;
    sys.keyState.down[3] = true;
    sys.volume.SetChannelCount(4);
    for (const ComponentDescriptor* c : {&kMathComponent, &kTorvikModelEngineComponent, &kQuenorInputEngineComponent,
                                         &kInputStringComponent, &kSystemServiceComponent, &kSulvanADVEngineComponent})
        ASSERT_TRUE(c->create(nullptr));

    std::string src = std::string("VERS 6\nFUNC { main }\nMAIN main\n") + "STRT { " + kItem +
                      "  Group { struct_array items struct=Item }"
                      "  Scene { int n  int_array l1  struct_array groups struct=Group  int m0  int m1  int m2  int m3"
                      "  int m4  int_array l8 }"
                      "  Bad { int n  int_array l1  struct_array groups struct=Group  float m0  int m1  int m2  int m3"
                      "  int m4  int_array l8 } }\n"
                      "STR0 { \"page\" \"日本\" \"ログ\" }\n"
                      "GLOB { int r0  int r1  int r2  int r3  int r4  int r5  int r6  int r7  int r8  int r9  int r10"
                      "  int r11  int_array save  struct sc struct=Scene  struct out struct=Scene  struct bad struct=Bad  int r15 }\n"
                      "HLL0 {\n"
                      "  Math { Max ret=int { int a  int b }  Abs ret=int { int a } }\n"
                      "  TorvikModelEngine { Update ret=bool }\n"
                      "  QuenorInputEngine { Key_IsDown ret=bool { int key }  Joystick_GetNumofDevice ret=int }\n"
                      "  InputString { Begin ret=bool  Inputs ret=bool }\n"
                      "  OutputLog { Create ret=int { string name } }\n"
                      "  SystemService { GetMixerNumof ret=int  GetGameVersion ret=int }\n"
                      "  SulvanADVEngine { ADVLogList_AddText { string text }  ADVLogList_AddNewPage"
                      "    ADVLogList_GetNumofADVLog ret=int  ADVLogList_Save ret=bool { ref_int_array a }"
                      "    ADVSceneKeeper_AddADVScene ret=bool { struct s }"
                      "    ADVSceneKeeper_GetADVScene ret=bool { int i  ref_struct s } }\n"
                      "}\n"
                      "CODE {\nmain:\n";
    src += Store(0, "  PUSH 3\n  PUSH -8\n  CALLHLL Math Max\n");
    src += Store(1, "  PUSH -5\n  CALLHLL Math Abs\n");
    src += Store(2, "  CALLHLL TorvikModelEngine Update\n");
    src += Store(3, "  PUSH 3\n  CALLHLL QuenorInputEngine Key_IsDown\n");
    src += Store(4, "  CALLHLL QuenorInputEngine Joystick_GetNumofDevice\n");
    src += Store(5, "  CALLHLL InputString Begin\n");
    src += Store(6, "  S_PUSH \"page\"\n  CALLHLL OutputLog Create\n");
    src += Store(7, "  CALLHLL SystemService GetMixerNumof\n");
    src += Store(8, "  CALLHLL SystemService GetGameVersion\n");
    // The backlog: text with Shift-JIS, a new page, the count, the save.
    src += "  S_PUSH \"ログ\"\n  CALLHLL SulvanADVEngine ADVLogList_AddText\n";
    src += "  CALLHLL SulvanADVEngine ADVLogList_AddNewPage\n";
    src += Store(9, "  CALLHLL SulvanADVEngine ADVLogList_GetNumofADVLog\n");
    src += Store(10, Page(kSave) + "  CALLHLL SulvanADVEngine ADVLogList_Save\n");
    // A scene: l1 = {0, 77}, one group of one item with text and d15, n = 3.
    const std::string sc = Page(kScene);
    src += sc + "  PUSH 1\n  PUSH 2\n  PUSH 1\n  A_ALLOC\n";
    src += sc + "  PUSH 1\n  REF\n  PUSH 1\n  PUSH 77\n  ASSIGN\n  POP\n";
    src += sc + "  PUSH 2\n  PUSH 1\n  PUSH 1\n  A_ALLOC\n";
    const std::string group = sc + "  PUSH 2\n  REF\n  PUSH 0\n  REF\n";
    src += group + "  PUSH 0\n  PUSH 1\n  PUSH 1\n  A_ALLOC\n";
    const std::string item = group + "  PUSH 0\n  REF\n  PUSH 0\n  REF\n";
    src += item + "  PUSH 3\n  REF\n  S_PUSH \"日本\"\n  S_ASSIGN\n  S_POP\n";
    src += item + "  PUSH 19\n  PUSH 5\n  ASSIGN\n  POP\n";
    src += sc + "  PUSH 0\n  PUSH 3\n  ASSIGN\n  POP\n";
    src += Store(11, "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(kScene) +
                         "\n  SR_REF Scene\n  CALLHLL SulvanADVEngine ADVSceneKeeper_AddADVScene\n");
    // out.l8 holds four numbers before the get; the scene's l8 is empty, so the get frees it.
    src += Page(kOut) + "  PUSH 8\n  PUSH 4\n  PUSH 1\n  A_ALLOC\n";
    src += "  PUSH 0\n" + Page(kOut) + "  CALLHLL SulvanADVEngine ADVSceneKeeper_GetADVScene\n  POP\n";
    // A struct whose member 3 is a float is refused.
    src += Store(16, "  PUSH_GLOBAL_PAGE\n  PUSH 15\n  SR_REF Bad\n  CALLHLL SulvanADVEngine ADVSceneKeeper_AddADVScene\n");
    src += "  RETURN\n}\n";

    MachineRun run(src);
    ASSERT_TRUE(run.Init());
    run.vm->Run();
    EXPECT_EQ(run.Slot(0, 0), 3);
    EXPECT_EQ(run.Slot(0, 1), 5);
    EXPECT_EQ(run.Slot(0, 2), 1);
    EXPECT_EQ(run.Slot(0, 3), 1);
    EXPECT_EQ(run.Slot(0, 4), 2);
    EXPECT_EQ(run.Slot(0, 5), 1);
    EXPECT_TRUE(sys.inputString.collecting);
    EXPECT_EQ(run.Slot(0, 6), -1);  // no log viewer
    EXPECT_EQ(run.Slot(0, 7), 4);
    EXPECT_EQ(run.Slot(0, 8), 102);
    EXPECT_EQ(run.Slot(0, 9), 1);  // the new page is empty
    EXPECT_EQ(run.Slot(0, 10), 1);
    const int32_t save = run.Slot(0, kSave);
    // Header, 2 pages: "ログ" (four bytes) and the empty page, recording on.
    ASSERT_EQ(run.vm->Pages().GetElementCount(save), 5 + 1 + (1 + 5 + 1) + (1 + 1 + 1) + 1);
    EXPECT_EQ(run.Slot(save, 2), 76);
    EXPECT_EQ(run.Slot(save, 7), static_cast<int8_t>("ログ"[0]));
    EXPECT_EQ(run.Slot(0, 11), 1);

    const int32_t out = run.Slot(0, kOut);
    EXPECT_EQ(run.Slot(out, 0), 3);
    const int32_t l1 = run.Slot(out, 1);
    ASSERT_EQ(run.vm->Pages().GetElementCount(l1), 2);
    EXPECT_EQ(run.Slot(l1, 1), 77);
    const int32_t groups = run.Slot(out, 2);
    ASSERT_EQ(run.vm->Pages().GetElementCount(groups), 1);
    const int32_t items = run.Slot(run.Slot(groups, 0), 0);
    ASSERT_EQ(run.vm->Pages().GetElementCount(items), 1);
    const int32_t it = run.Slot(items, 0);
    EXPECT_EQ(run.vm->Pages().GetText(run.Slot(it, 3)), "日本");
    EXPECT_EQ(run.Slot(it, 19), 5);
    const int32_t l8 = run.Slot(out, 8);
    EXPECT_TRUE(l8 < 0 || run.vm->Pages().GetElementCount(l8) == 0) << "l8 = page " << l8;
    EXPECT_EQ(run.Slot(0, 16), 0);
    EXPECT_EQ(sulvan::State()->SceneCount(), 1u);
    EXPECT_TRUE(run.Errors().empty() || run.Errors().size() == 1);  // at most the end-of-main notice

    for (const ComponentDescriptor* c : {&kMathComponent, &kTorvikModelEngineComponent, &kQuenorInputEngineComponent,
                                         &kInputStringComponent, &kSystemServiceComponent, &kSulvanADVEngineComponent})
        c->release();
}

}  // namespace
