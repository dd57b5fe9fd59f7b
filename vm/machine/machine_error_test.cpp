// Every failure of the core instructions shows its text in the script error
// dialog, once, and nothing after it runs.
#include "tests/support/machine_test_support.h"

namespace orvanevm::testing {
namespace {

// One script that must fail and the dialog it must raise. Program joins code, extra and after into
// a full source text, the parameterised test runs it, and expected is compared with the only error
// of that run. The members with defaults let a row end right after its message.
struct ErrorCase {
    const char* name;
    std::string code;      // runs in main, before the marker is set
    std::string expected;  // the dialog's message
    // Placed after the built-in GLOB and FUNC chunks, so a row can add tables such as SWI0 or
    // MSGF, or give FUNC again to declare one more function. The rows for h and deep do the latter
    // and repeat main, f and g first, in the same order.
    std::string extra = "";  // further chunks
    // Lands behind g's RETURN but still inside the CODE block, so its labels can be called while
    // main does not run into it by itself.
    std::string after = "";  // more code after main's marker
    // Turned off for the frame overflow row, where the calls to deep are still open when the error
    // comes.
    bool checkStack = true;  // the call stack shows main alone
};

// Puts the row's code at the top of main, followed by instructions that store 1 in slot 0 of the
// global page. A machine that carried on after the error would therefore leave a trace. The global
// page has exactly two slots, and rows rely on that: index 2 is the first one outside it. f takes
// one argument, which rows use to make a call with too few words on the stack.
std::string Program(const ErrorCase& c) {
    return "GLOB { int marker int one }\nFUNC { main  f args=1 { int x }  g ret=int }\n" + c.extra +
           "MAIN main\nCODE {\nmain:\n" + c.code +
           "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 1\n  ASSIGN\n  RETURN\nf:\n  RETURN\ng:\n  PUSH 1\n  RETURN\n" + c.after +
           "}\n";
}

class MachineErrors : public ::testing::TestWithParam<ErrorCase> {};

// InitAndRun has to succeed here although the script fails: a script error stops the machine and
// shows a dialog, but does not count as a failed run.
TEST_P(MachineErrors, ShowsItsTextAndRunsNothingMore) {
    const ErrorCase& c = GetParam();
    MachineRun run(Program(c));
    ASSERT_TRUE(run.InitAndRun());
    // Comparing the whole vector also catches a second message or a repeated one.
    EXPECT_EQ(run.Errors(), std::vector<std::string>{c.expected});
    EXPECT_EQ(run.Slot(0, 0), 0) << "the instruction after the failure ran";
    EXPECT_FALSE(run.vm->IsExecuting());
    auto dialogs = run.Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    if (c.checkStack) {
        EXPECT_EQ(dialogs[0].list, std::vector<std::string>{"main"});
    }
}

// Numbers in the messages follow from the code of the row. Opcode 0x47 is printed in decimal as
// 71. REF reports 2 elements for the global page and -1 for a page that does not exist. REFREF and
// R_ASSIGN at index 1 touch slots 1 and 2, and 2 is already outside. In MethodOnNull the 5 is f's
// argument and the -1 below it is the object. The overflow rows fix the limits at 16384 words and
// 256 frames, so changing either limit means changing its text here.
const ErrorCase kCases[] = {
    {"Undefined47", "  u16 0x47\n",
     "未定義命令コード【 71 】が現れました\nOrvaneVM.dllが最新かどうか確認してください"},
    {"Undefined50", "  u16 0x50\n",
     "未定義命令コード【 80 】が現れました\nOrvaneVM.dllが最新かどうか確認してください"},
    {"UndefinedF2", "  u16 0xF2\n",
     "未定義命令コード【 242 】が現れました\nOrvaneVM.dllが最新かどうか確認してください"},
    {"Cmp", "  CMP\n", "謎命令が実行されました：命令コード【 CMP 】"},
    {"RefNoPage", "  PUSH -1\n  PUSH 0\n  REF\n",
     "【 REF 】命令\n範囲外アクセスエラー\n(Page = -1, Index = 0)\n要素数 = -1"},
    {"RefIndex", "  PUSH_GLOBAL_PAGE\n  PUSH 2\n  REF\n",
     "【 REF 】命令\n範囲外アクセスエラー\n(Page = 0, Index = 2)\n要素数 = 2"},
    {"AssignNegativeIndex", "  PUSH_GLOBAL_PAGE\n  PUSH -1\n  PUSH 7\n  ASSIGN\n",
     "【 ASSIGN 】命令\n変数代入エラー\nData(Page : 0, Index : -1) = 7\nPageの最大インデックス = 2"},
    {"AssignNoPage", "  PUSH 55\n  PUSH 0\n  PUSH 7\n  ASSIGN\n",
     "【 ASSIGN 】命令\n変数代入エラー\nData(Page : 55, Index : 0) = 7\nPageの最大インデックス = -1"},
    {"PlusaPage", "  PUSH 55\n  PUSH 0\n  PUSH 1\n  PLUSA\n", "ページエラー：命令コード【 PLUSA 】"},
    {"PlusaIndex", "  PUSH_GLOBAL_PAGE\n  PUSH 9\n  PUSH 1\n  PLUSA\n", "変数エラー：命令コード【 PLUSA 】"},
    {"FDivaPage", "  PUSH 55\n  PUSH 0\n  PUSH 1\n  F_DIVA\n", "ページエラー：命令コード【 F_DIVA 】"},
    {"FDivaIndex", "  PUSH_GLOBAL_PAGE\n  PUSH 9\n  PUSH 1\n  F_DIVA\n", "変数エラー：命令コード【 F_DIVA 】"},
    {"IncIndex", "  PUSH_GLOBAL_PAGE\n  PUSH 2\n  INC\n", "変数エラー：命令コード【 INC 】"},
    {"DecPage", "  PUSH -1\n  PUSH 0\n  DEC\n", "ページエラー：命令コード【 DEC 】"},
    {"RefRef", "  PUSH_GLOBAL_PAGE\n  PUSH 1\n  REFREF\n", "【 REFREF 】命令\n取得範囲外エラー Page=0,Index=1,2\n"},
    {"RAssign", "  PUSH_GLOBAL_PAGE\n  PUSH 1\n  PUSH 3\n  PUSH 4\n  R_ASSIGN\n",
     "【 R_ASSIGN 】命令\n変数範囲外エラー Page=0,Index=1,2"},
    {"CheckFreed", "  PUSH 3\n  CHECK_FREED\n", "未解放オブジェクトが発見されました"},
    {"CallMissing", "  CALLFUNC 99\n", "存在しない関数番号99：命令コード【 CALLFUNC 】"},
    {"CallNull", "  PUSH 0\n  PUSH 0\n  CALLFUNC2\n", "ヌル関数が呼び出されました：命令コード【 CALLFUNC2 】"},
    {"MethodOnNull", "  PUSH -1\n  PUSH 5\n  CALLMETHOD f\n",
     "【 CALLMETHOD 】命令\nNULLオブジェクトからメソッドが呼び出されました"},
    {"MethodMissing", "  PUSH -1\n  CALLMETHOD 77\n", "存在しない関数番号77：命令コード【 CALLFUNC 】"},
    {"NoSwitchTable", "  PUSH 1\n  CMD_SWITCH 5\n", "無効なswitchテーブルです。命令コード【 CMD_SWITCH 】"},
    {"NoStrSwitchTable", "  PUSH 1\n  CMD_STRSWITCH 5\n", "無効なswitchテーブルです。命令コード【 CMD_STRSWITCH 】"},
    {"StrSwitchNoPage", "  PUSH 77\n  CMD_STRSWITCH 0\n", "ページフレームの取得に失敗：命令コード【 CMD_STRSWITCH】",
     "SWI0 { string { } }\n"},
    {"StrSwitchNotText", "  PUSH_GLOBAL_PAGE\n  CMD_STRSWITCH 0\n", "変数の取得に失敗：命令コード【 CMD_STRSWITCH 】",
     "SWI0 { string { } }\n"},
    {"EndFuncMark", "  ENDFUNC_MARK main\n", "【 main 】関数の終端に到達しました"},
    {"FuncMarkReached", "  FUNC_MARK f\n", "f関数の中に処理が突入しました。"},
    {"EofMark", "  EOF_MARK 0\n", "a.jafファイルの終端に処理が到達しました", "FNAM { \"a.jaf\" }\n"},
    {"CallMessageMissingText", "  CallMessage 4\n", "存在しない文字列データー4：命令コード【 CallMessage 】",
     "MSGF g\n"},
    {"CallMessageMissingFunction", "  CallMessage 0\n", "存在しない関数番号9：命令コード【 CallMessage 】",
     "MSG0 { \"m\" }\nMSGF 9\n"},
    {"FtAssignsNoText", "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 88\n  PUSH 0\n  FT_ASSIGNS\n",
     "ページフレームの取得に失敗１:88：命令コード【 FT_ASSIGNS 】"},
    {"FtAssignsSlot", "  PUSH_GLOBAL_PAGE\n  PUSH 5\n  PUSH_GLOBAL_PAGE\n  PUSH 0\n  FT_ASSIGNS\n",
     "【 FT_ASSIGNS 】命令\nオブジェクト範囲外エラー Page=0,Index=5"},
    // Code offsets are checked before they are used.
    {"JumpOutside", "  JUMP 100000\n", "コードの範囲外へのジャンプです（オフセット 100000）：命令コード【 JUMP 】"},
    {"JumpNegative", "  PUSH 0\n  JUMP_IF_ZERO -2\n",
     "コードの範囲外へのジャンプです（オフセット -2）：命令コード【 JUMP_IF_ZERO 】"},
    {"JumpAfterCompareOutside", "  PUSH 1\n  PUSH 2\n  LT\n  JUMP_IF_NONZERO 99999\n",
     "コードの範囲外へのジャンプです（オフセット 99999）：命令コード【 JUMP_IF_NONZERO 】"},
    {"SwitchTargetOutside", "  PUSH 1\n  CMD_SWITCH sw\n",
     "コードの範囲外へのジャンプです（オフセット 5000）：命令コード【 CMD_SWITCH 】",
     "SWI0 { int name=sw { 1 5000 } }\n"},
    {"EntryOutside", "  CALLFUNC h\n",
     "関数【 h 】の開始位置【 70000 】がコードの範囲外です：命令コード【 CALLFUNC 】",
     "FUNC { main  f args=1 { int x }  g ret=int  h entry=70000 }\n"},
    // The stacks: underflow and overflow are machine errors.
    {"PopEmpty", "  POP\n", "VMスタックに取り出す値がありません：命令コード【 POP 】"},
    {"AddOneWord", "  PUSH 1\n  ADD\n", "VMスタックに取り出す値がありません：命令コード【 ADD 】"},
    {"CallArgumentsMissing", "  CALLFUNC f\n", "VMスタックに取り出す値がありません：命令コード【 CALLFUNC 】"},
    {"ValueStackOverflow", "loop:\n  PUSH 1\n  JUMP loop\n", "VMスタックが溢れました（16384語）：命令コード【 PUSH 】"},
    {"FrameStackOverflow", "  CALLFUNC deep\n",
     "関数呼び出しの階層が深すぎます（256段）：命令コード【 CALLFUNC 】",
     "FUNC { main  f args=1 { int x }  g ret=int  deep }\n", "deep:\n  CALLFUNC deep\n  RETURN\n", false},
    // A plugged-in family reports through the machine like the core.
    {"PluggedInFamily", "  PUSH -1\n  S_POP\n", "存在しない文字列フレームを削除しようとしている：命令コード【 S_POP 】"},
};

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits; GoogleTest rejects blanks and punctuation there.
INSTANTIATE_TEST_SUITE_P(Core, MachineErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

// The code is three bytes long: a two-byte opcode and the first of its operand's four bytes. The
// next opcode is fetched from the tail too and reads as 0xFFFF, which is the 65535 in the message.
TEST(MachineErrorsMore, CodeRunningOffTheEndStopsAtTheUndefinedTail) {
    // The last instruction's operand lies past the code: read from the tail, never beyond it.
    MachineRun run("FUNC { main }\nMAIN main\nCODE {\nmain:\n  u16 0\n  u8 1\n}\n");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{
                                "未定義命令コード【 65535 】が現れました\nOrvaneVM.dllが最新かどうか確認してください"});
}

// Constructors of global structs run before main. The one for S fails on its first instruction, so
// neither its own store of 2 nor main's store of 1 may reach the marker, which is slot 1 because s
// takes slot 0.
TEST(MachineErrorsMore, ErrorInsideAConstructorStopsTheScript) {
    MachineRun run(R"(
STRT { S ctor=S@0 { int n } }
GLOB { struct s struct=S  int marker }
FUNC { main  S@0 }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH 1
  ASSIGN
  RETURN
S@0:
  CMP
  PUSH_GLOBAL_PAGE
  PUSH 1
  PUSH 2
  ASSIGN
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"謎命令が実行されました：命令コード【 CMP 】"});
    EXPECT_EQ(run.Slot(0, 1), 0);
    // main has not been entered yet, so the constructor stands alone in the list, under its
    // decorated name rather than as S@0.
    EXPECT_EQ(run.Dialogs()[0].list, std::vector<std::string>{"S::S"});
}

// A function named 0 is run before main without being mentioned anywhere else in the source. It
// calls number 42 where only two functions exist, and main must then not start.
TEST(MachineErrorsMore, ErrorInsideTheGlobalConstructorStopsTheScript) {
    MachineRun run(R"(
GLOB { int marker }
FUNC { main  0 }
MAIN main
CODE {
main:
  PUSH_GLOBAL_PAGE
  PUSH 0
  PUSH 1
  ASSIGN
  RETURN
0:
  PUSH 1
  CALLFUNC 42
  RETURN
}
)");
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{"存在しない関数番号42：命令コード【 CALLFUNC 】"});
    EXPECT_EQ(run.Slot(0, 0), 0);
}

// The error itself is reported in both halves; only the list of functions depends on the keys.
// KEYC 0 equals the key that is read when there is no debug information, so the first half gets
// its list, innermost function first.
TEST(MachineErrorsMore, CallStackIsShownOnlyWhenTheKeysMatch) {
    const char* body = "FUNC { main  f }\nMAIN main\nCODE {\nmain:\n  CALLFUNC f\n  RETURN\nf:\n  CMP\n}\n";
    {
        MachineRun run(std::string("KEYC 0\n") + body);
        ASSERT_TRUE(run.InitAndRun());
        ASSERT_EQ(run.Dialogs().size(), 1u);
        EXPECT_EQ(run.Dialogs()[0].list, (std::vector<std::string>{"f", "main"}));
        // A filled call stack does not imply debug mode: matching keys are enough for the list.
        EXPECT_FALSE(run.vm->IsDebugMode());
    }
    {
        // No debug-information file: its key reads as 0, the image's is 5.
        MachineRun run(std::string("KEYC 5\n") + body);
        ASSERT_TRUE(run.InitAndRun());
        ASSERT_EQ(run.Dialogs().size(), 1u);
        EXPECT_TRUE(run.Dialogs()[0].list.empty());
    }
}

// Each block breaks one thing before Init and checks which channel reports it: Boxes holds plain
// message boxes, Errors the script error dialogs. A failing step can add its own message before
// the general one.
TEST(MachineErrorsMore, InitFailuresReportTheirSteps) {
    {
        MachineRun run("FUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n");
        run.system.withWinMsg = false;
        EXPECT_FALSE(run.Init());
        EXPECT_EQ(run.Boxes(), std::vector<std::string>{"IWinMsg2インターフェイスの取得に失敗しました"});
        EXPECT_EQ(run.Errors(), std::vector<std::string>{"MainSystemからインターフェイスの取得に失敗しました"});
    }
    {
        MachineRun run("FUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n");
        // Unlike the window message service above, a missing timer gets no box of its own, only
        // the general error.
        run.system.withTimer = false;
        EXPECT_FALSE(run.Init());
        EXPECT_TRUE(run.Boxes().empty());
        EXPECT_EQ(run.Errors(), std::vector<std::string>{"MainSystemからインターフェイスの取得に失敗しました"});
    }
    {
        MachineRun run("FUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n");
        // Names an image that the test system does not hold, so loading fails before there is any
        // code to run.
        run.system.ini.codeName = "missing.vdb";
        EXPECT_FALSE(run.Init());
        auto boxes = run.Boxes();
        // The size is asserted first because the next lines index into the vector. The text of the
        // first box is left unchecked.
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[1], "VDBファイルの解析に失敗しました");
        EXPECT_EQ(boxes[2], "VMの初期化に失敗しました");
    }
    {
        // MAIN may give a function number directly. 9 does not exist here, so the lookup reports
        // first and the creation of the main frame second.
        MachineRun run("FUNC { main }\nMAIN 9\nCODE {\nmain:\n  RETURN\n}\n");
        EXPECT_FALSE(run.Init());
        EXPECT_EQ(run.Errors(), (std::vector<std::string>{"存在しない関数番号9：命令コード【 CreateMainFunc 】",
                                                           "メインフレームの生成に失敗"}));
    }
}

// Reaching the normal end of main proves that the image was found although no ini service could
// name it.
TEST(MachineErrorsMore, WithoutTheIniServiceTheImageIsCodeVdb) {
    MachineRun run("FUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n");
    run.system.withIni = false;
    ASSERT_TRUE(run.InitAndRun());
    EXPECT_EQ(run.Errors(), std::vector<std::string>{MainEnded(0, 1)});
}

// Drives the error box as a library would, between Init and Run, with the user's answers queued
// beforehand. No instruction runs in between, so the code offset stays the same and the skip rule
// can match on it.
TEST(MachineErrorsMore, LibraryErrorsHonourContinueAndSkip) {
    MachineRun run("FUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n");
    ASSERT_TRUE(run.Init());
    auto* box = static_cast<IErrorMsgBox*>(run.vm->GetInterface(IID_ErrorMsgBox));
    ASSERT_NE(box, nullptr);
    // The first dialog uses up both answers: choosing skip leaves it open, and continue then
    // closes it.
    run.responder.Answer({base::usernotice::kIdSkipFromNowOn, base::usernotice::kIdContinue});
    // The %d must come out unchanged, which shows that the text is not used as a format string.
    box->Show("100%d broken");
    box->Show("100%d broken");  // skipped: same text at the same offset
    run.responder.Answer({base::usernotice::kIdContinue});
    box->Show("other");
    EXPECT_EQ(run.Errors(), (std::vector<std::string>{"100%d broken", "other"}));
    EXPECT_TRUE(run.vm->IsExecuting());
    // Continue is on offer here, whereas the dialog at the end of main disables it.
    EXPECT_TRUE(run.Dialogs()[0].disabled.empty());
    run.responder.Answer({base::usernotice::kIdStop});
    box->Show("stop now");
    EXPECT_FALSE(run.vm->IsExecuting());
    box->Show("not shown once stopped");
    // The third entry is "stop now"; once the machine has stopped, Show adds nothing more.
    EXPECT_EQ(run.Errors().size(), 3u);
}

// The interfaces are asked for without calling Init, so the answers do not depend on a loaded
// image.
TEST(MachineErrorsMore, InterfacesOfTheMachine) {
    MachineRun run("FUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n");
    EXPECT_EQ(run.vm->GetInterface(IID_VMGlobal), nullptr);
    // The cast matters: a base class part may lie at another address than the whole object, so the
    // plain machine pointer need not compare equal.
    EXPECT_EQ(run.vm->GetInterface(IID_VMDebugMode), static_cast<IVMDebugMode*>(run.vm.get()));
    EXPECT_EQ(run.vm->Reserved(), 0);
}

}  // namespace
}  // namespace orvanevm::testing
