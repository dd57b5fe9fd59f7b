// The string instructions and the format operator run as programs: results,
// which operand each releases, keeps or pushes back (no temporary page may be
// left over, no word left on the stack), and their failure messages.
#include "tests/support/string_test_support.h"

namespace orvanevm::testing {
namespace {

// vdbasm takes a backslash inside a quoted text for an escape, so characters
// whose second byte is 0x5C (表) are written as \x escapes there.
struct ProgramCase {
    // Becomes the last part of the generated test name, so within a table it must be unique and
    // hold only letters, digits and underscores, or googletest refuses the suite.
    const char* name;
    // Quoted texts separated by blanks. S_PUSH addresses them by position from 0, so in "\"abc\"
    // \"b\"" S_PUSH 1 pushes "b".
    std::string strings;
    // Assembly lines that run in order, each ended by a newline because the helpers join their
    // pieces by plain concatenation.
    std::string body;
    std::string expectR;   // r's text afterwards
    // The default also checks something: a row that only writes r expects n to be still 0.
    int32_t expectN = 0;   // n afterwards
};

// One run per row of kCases. The rows share no state, since the test builds its own StringProgram
// for each.
class StringPrograms : public ::testing::TestWithParam<ProgramCase> {};

// Checks the values first and then the bookkeeping. An instruction can give the right text and
// still forget to release an operand, which only the page and stack counts would show.
TEST_P(StringPrograms, ResultAndNothingLeftOver) {
    const ProgramCase& c = GetParam();
    StringProgram p(c.strings, c.body);
    ASSERT_TRUE(p.Run());
    // A normal end also leaves one entry, kStopped, so the list is compared whole: an extra
    // message or an early stop with another message both fail here.
    EXPECT_EQ(p.Errors(), std::vector<std::string>{kStopped});
    EXPECT_EQ(p.R(), c.expectR);
    EXPECT_EQ(p.N(), c.expectN);
    // Counts temporary pages still alive. The page that r holds belongs to the variable and must
    // not count, or each row that stores a text would fail.
    EXPECT_EQ(p.LeftOver(), 0);
    EXPECT_EQ(p.StackDepth(), 0);
}

// Puts string s into the variable r. Rows that edit in place start with this, because they need a
// page that outlives the instruction and can be read back through R().
std::string SetR(int s) { return IntoR("  S_PUSH " + std::to_string(s) + "\n"); }

// Takes k as the start and n as the length, both in characters. The expected rows fix the edges:
// Part(-3, 2) starts at 0 and still takes two, giving "ab"; Part(4, 10) stops at the end with
// "ef"; Part(0, -1) gives the whole text, but Part(2, -1) gives an empty one.
std::string Part(int k, int n) {
    return IntoR("  S_PUSH 0\n  PUSH " + std::to_string(k) + "\n  PUSH " + std::to_string(n) + "\n  S_GETPART\n");
}

// String 0 is the left operand and string 1, pushed last, the right one. For "B" and "a", S_LT
// asks whether "B" < "a"; 0x42 is below 0x61, so n becomes 1.
std::string Binary(const char* op) { return IntoN(std::string("  S_PUSH 0\n  S_PUSH 1\n  ") + op + "\n"); }

// Pushes the format, then the value, then the type code on top, the order S_MOD needs. arg is code
// that pushes exactly one word. The result is again a text, so a further value and S_MOD can
// follow it, as the chained rows do by hand.
std::string Mod(const std::string& arg, int ty) {
    return IntoR("  S_PUSH 0\n" + arg + "  PUSH " + std::to_string(ty) + "\n  S_MOD\n");
}

// Two ways of naming r appear: PUSH_GLOBAL_PAGE with PUSH 0 gives its slot, while kPageOfR gives
// its string page directly, as the forms ending in 2 expect. Character codes carry the first byte
// in the low half: 0x4F82 is appended as the bytes 82 4F, and "あ" (82 A0) reads back as 0xA082.
// C_ASSIGN leaves the code on the stack even when the index is past the end, so AssignPastEnd
// expects n = 120 with "ab" unchanged.
const ProgramCase kCases[] = {
    // Substrings by character position.
    {"GetPart2_3", "\"abcdef\"", Part(2, 3), "cde"},
    {"GetPart4_10", "\"abcdef\"", Part(4, 10), "ef"},
    {"GetPartNegativeStart", "\"abcdef\"", Part(-3, 2), "ab"},
    {"GetPartPastEnd", "\"abcdef\"", Part(9, 1), ""},
    {"GetPartToEnd", "\"abcdef\"", Part(0, -1), "abcdef"},
    {"GetPartEndBeforeStart", "\"abcdef\"", Part(2, -1), ""},
    {"GetPartZeroLength", "\"abcdef\"", Part(1, 0), ""},
    {"GetPartTwoByte", "\"あい\\x95\\x5Cえ\"", Part(2, 1), "表"},
    {"GetPartLeadBeforeEnd", "\"ab\\x82\"", Part(2, 1), "\x82"},
    // Find: character positions, whole characters only.
    {"FindB", "\"abc\" \"b\"", Binary("S_FIND"), "", 1},
    {"FindAfterTwoByte", "\"あb\" \"b\"", Binary("S_FIND"), "", 1},
    {"FindEmptyNeedle", "\"abc\" \"\"", Binary("S_FIND"), "", 0},
    {"FindInEmpty", "\"\" \"\"", Binary("S_FIND"), "", -1},
    {"FindNone", "\"abc\" \"bd\"", Binary("S_FIND"), "", -1},
    {"FindNeverATrailByte", "\"\\x95\\x5C\" \"\\x5C\"", Binary("S_FIND"), "", -1},
    {"FindAfterTrailByte", "\"\\x95\\x5C\\x5C\" \"\\x5C\"", Binary("S_FIND"), "", 1},
    // Comparison: bytes, unsigned; the right operand on top.
    {"LessUpperFirst", "\"B\" \"a\"", Binary("S_LT"), "", 1},
    {"GreaterUpperFirst", "\"B\" \"a\"", Binary("S_GT"), "", 0},
    {"LessUnsigned", "\"あ\" \"z\"", Binary("S_LT"), "", 0},
    {"LessOrEqualSame", "\"a\" \"a\"", Binary("S_LTE"), "", 1},
    {"GreaterOrEqualLess", "\"a\" \"b\"", Binary("S_GTE"), "", 0},
    {"Equal", "\"\\x95\\x5C\" \"\\x95\\x5C\"", Binary("S_EQ"), "", 1},
    {"NotEqual", "\"\\x95\\x5C\" \"\\x95\\x5C\"", Binary("S_NE"), "", 0},
    {"NotEqualPrefix", "\"ab\" \"abc\"", Binary("S_NE"), "", 1},
    // Measures.
    {"LengthOfThreeTwoByte", "\"あいう\"", IntoN("  S_PUSH 0\n  S_LENGTH2\n"), "", 3},
    {"ByteLengthOfThreeTwoByte", "\"あいう\"", IntoN("  S_PUSH 0\n  S_LENGTHBYTE2\n"), "", 6},
    {"LengthOfVariable", "\"aあ\"", SetR(0) + IntoN("  PUSH_GLOBAL_PAGE\n  PUSH 0\n  S_LENGTH\n"), "aあ", 2},
    {"ByteLengthOfVariable", "\"aあ\"", SetR(0) + IntoN("  PUSH_GLOBAL_PAGE\n  PUSH 0\n  S_LENGTHBYTE\n"), "aあ", 3},
    {"EmptyText", "\"\"", IntoN("  S_PUSH 0\n  S_EMPTY\n"), "", 1},
    {"NotEmptyText", "\"a\"", IntoN("  S_PUSH 0\n  S_EMPTY\n"), "", 0},
    // To integers.
    {"FullWidthDigits", "\"１２３\"", IntoN("  S_PUSH 0\n  STOI\n"), "", 123},
    {"FullWidthMinusIsNoSign", "\"－１２\"", IntoN("  S_PUSH 0\n  STOI\n"), "", 0},
    {"LeadingBlankThenDigits", "\" 42x\"", IntoN("  S_PUSH 0\n  STOI\n"), "", 42},
    {"NoNumber", "\"abc\"", IntoN("  S_PUSH 0\n  STOI\n"), "", 0},
    // Combining: S_ADD edits t, S_PLUSA keeps u, S_PLUSA2 pushes a copy and releases u.
    {"Add", "\"ab\" \"\\x95\\x5C\"", IntoR("  S_PUSH 0\n  S_PUSH 1\n  S_ADD\n"), "ab表"},
    {"PlusAKeepsRight", "\"ab\" \"cd\"", SetR(0) + kPageOfR + "  S_PUSH 1\n  S_PLUSA\n  S_POP\n", "abcd"},
    {"PlusA2PushesCopy", "\"ab\" \"cd\"",
     SetR(0) + IntoN(std::string(kPageOfR) + "  S_PUSH 1\n  S_PLUSA2\n  S_LENGTHBYTE2\n"), "abcd", 4},
    {"RefCopiesVariable", "\"xyz\"",
     SetR(0) + IntoN("  PUSH_GLOBAL_PAGE\n  PUSH 0\n  S_REF\n  S_LENGTH2\n"), "xyz", 3},
    // Edits in place.
    {"PushBackTwoByteCode", "\"a\"", SetR(0) + "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 0x4F82\n  S_PUSHBACK\n",
     "a\x82\x4F"},
    {"PushBackOneByte", "\"a\"", SetR(0) + kPageOfR + "  PUSH 66\n  S_PUSHBACK2\n", "aB"},
    {"PopBackTwoByte", "\"abあ\"", SetR(0) + "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  S_POPBACK\n", "ab"},
    {"PopBackEmpty", "\"\"", SetR(0) + kPageOfR + "  S_POPBACK2\n", ""},
    {"PopBackLeadBeforeEnd", "\"a\\x82\"", SetR(0) + kPageOfR + "  S_POPBACK2\n", "a"},
    {"EraseSecond", "\"あいう\"", SetR(0) + "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH 1\n  PUSH 12345\n  S_ERASE\n", "あう"},
    {"EraseNegative", "\"あいう\"", SetR(0) + "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  PUSH -1\n  PUSH 0\n  S_ERASE\n",
     "あいう"},
    {"ErasePastEnd", "\"abc\"", SetR(0) + kPageOfR + "  PUSH 3\n  PUSH 7\n  S_ERASE2\n", "abc"},
    {"CharCodePastEnd", "\"abc\"", SetR(0) + IntoN(std::string(kPageOfR) + "  PUSH 5\n  C_REF\n"), "abc", 0},
    {"CharCodeTwoByte", "\"aあ\"", SetR(0) + IntoN(std::string(kPageOfR) + "  PUSH 1\n  C_REF\n"), "aあ", 0xA082},
    {"CharCodeNegativeIsFirst", "\"xy\"", SetR(0) + IntoN(std::string(kPageOfR) + "  PUSH -4\n  C_REF\n"), "xy", 'x'},
    {"AssignLengthens", "\"abc\"", SetR(0) + IntoN(std::string(kPageOfR) + "  PUSH 1\n  PUSH 0x4F82\n  C_ASSIGN\n"),
     "a０c", 0x4F82},
    {"AssignShortens", "\"aあc\"", SetR(0) + IntoN(std::string(kPageOfR) + "  PUSH 1\n  PUSH 120\n  C_ASSIGN\n"),
     "axc", 120},
    {"AssignPastEnd", "\"ab\"", SetR(0) + IntoN(std::string(kPageOfR) + "  PUSH 2\n  PUSH 120\n  C_ASSIGN\n"), "ab",
     120},
    // Conversions.
    {"IntToText", "\"\"", IntoR("  PUSH -45\n  I_STRING\n"), "-45"},
    {"FloatSixDecimals", "\"\"", IntoR("  F_PUSH 2.5\n  PUSH -1\n  FTOS\n"), "2.500000"},
    {"FloatTwoDecimals", "\"\"", IntoR("  F_PUSH 2.5\n  PUSH 2\n  FTOS\n"), "2.50"},
    // The format operator, chained.
    {"ModStarThenValue", "\"%*d\"",
     IntoR("  S_PUSH 0\n  PUSH 3\n  PUSH 2\n  S_MOD\n  PUSH 7\n  PUSH 48\n  S_MOD\n"), "  7"},
    {"ModFullWidth", "\"%5D\"", Mod("  PUSH 42\n", 56), "　　　４２"},
    {"ModFullWidthFloat", "\"%.2F\"", Mod("  F_PUSH 1.5\n", 3), "１．５０"},
    {"ModPercentPairAfter", "\"%d%%\"", Mod("  PUSH 5\n", 2), "5%%"},
    {"ModUnknown", "\"%q\"", Mod("  PUSH 5\n", 2), "%q"},
    {"ModString", "\"%s様\" \"太郎\"", Mod("  S_PUSH 1\n", 4), "太郎様"},
    {"ModChainFillsInTurn", "\"%d/%d\"",
     IntoR("  S_PUSH 0\n  PUSH 1\n  PUSH 2\n  S_MOD\n  PUSH 2\n  PUSH 2\n  S_MOD\n"), "1/2"},
};

// The lambda returns the row's name, so a failure is listed as GetPart2_3 or the like instead of
// by a bare index.
INSTANTIATE_TEST_SUITE_P(Table, StringPrograms, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& i) { return std::string(i.param.name); });

// A program that must fail, with the one message it reports and the words it leaves behind.
struct ErrorCase {
    const char* name;
    std::string strings;
    std::string body;
    // Compared in full, with line breaks, spacing and the numbers filled in, so a changed word in
    // a message fails the row.
    std::string message;
    // ModUnsupportedType, for example, pushes three words and pops only the type code, so 2
    // remain.
    int32_t stackAfter = 0;  // words left: what was popped stays popped
};

class StringErrors : public ::testing::TestWithParam<ErrorCase> {};

// Checks that a failing instruction reports once, ends the program there and does not put back the
// operands it has already taken.
TEST_P(StringErrors, ReportAndStop) {
    const ErrorCase& c = GetParam();
    // The added lines store 9 in global slot 1, which is n. If the machine ran on after the error,
    // N() would answer 9 instead of 0.
    StringProgram p(c.strings, c.body + "  PUSH_GLOBAL_PAGE\n  PUSH 1\n  PUSH 9\n  ASSIGN\n");
    // Run answers true for these programs too; the failure shows only in the error list.
    ASSERT_TRUE(p.Run());
    // Exactly one entry is allowed, so neither a second report nor the normal kStopped may follow
    // the error.
    EXPECT_EQ(p.Errors(), std::vector<std::string>{c.message});
    EXPECT_EQ(p.N(), 0);  // nothing ran after the error
    EXPECT_EQ(p.StackDepth(), c.stackAfter);
}

// Numbers such as 77, 55 or 31 are pushed as page numbers that no page has. In
// LessRightPoppedFirst the message names 55, the top word, and 66 stays on the stack, which shows
// the order of the pops. LengthOfNoString first stores 77 in slot 2, so the slot is found but the
// string page it names is not; its POP drops the value that ASSIGN leaves.
const ErrorCase kErrors[] = {
    {"PushMissingString", "\"a\"", "  S_PUSH 99\n", "存在しない文字列データ99：命令コード【 S_PUSH 】"},
    {"AddMissingLeft", "\"a\"", "  PUSH 77\n  S_PUSH 0\n  S_ADD\n", "ページフレームの取得に失敗１：命令コード【 S_ADD 】"},
    {"AssignMissingDestination", "\"a\"", "  PUSH 77\n  S_PUSH 0\n  S_ASSIGN\n",
     "ページフレームの取得に失敗１:77：命令コード【  S_ASSIGN 】"},
    {"AssignMissingSource", "\"a\"", std::string(kPageOfR) + "  PUSH 77\n  S_ASSIGN\n",
     "ページフレームの取得に失敗２：命令コード【  S_ASSIGN 】"},
    {"EqualTaggedLessThan", "\"a\"", "  S_PUSH 0\n  PUSH 55\n  S_EQ\n", "【 S_LT 】命令\n関数ページフレームの取得に失敗55",
     1},
    {"LessRightPoppedFirst", "\"a\"", "  PUSH 66\n  PUSH 55\n  S_LT\n", "【 S_LT 】命令\n関数ページフレームの取得に失敗55",
     1},
    {"FindLeftMissing", "\"a\"", "  PUSH 66\n  S_PUSH 0\n  S_FIND\n", "【 S_FIND 】命令\n関数ページフレームの取得に失敗66"},
    {"StoiMissing", "\"a\"", "  PUSH -1\n  STOI\n", "【 STOI 】命令\n関数ページフレームの取得に失敗-1"},
    {"RefOutOfRange", "\"a\"", "  PUSH_GLOBAL_PAGE\n  PUSH 9\n  S_REF\n",
     "【 S_REF 】命令\nstring配列範囲外エラー\nPage = 0, Index = 9"},
    {"RefMissingPage", "\"a\"", "  PUSH 40\n  PUSH 0\n  S_REF\n", "関数ページフレームの取得に失敗１　40：命令コード【 S_REF 】"},
    {"LengthOfNoString", "\"a\"", "  PUSH_GLOBAL_PAGE\n  PUSH 2\n  PUSH 77\n  ASSIGN\n  POP\n  PUSH_GLOBAL_PAGE\n  PUSH 2\n  S_LENGTH\n",
     "【 S_LENGTH 】命令\n文字列ページ[77]の取得に失敗しました"},
    {"PushBackSlotMissing", "\"a\"", "  PUSH_GLOBAL_PAGE\n  PUSH 8\n  PUSH 65\n  S_PUSHBACK\n",
     "【 S_PUSHBACK 】命令\nデータ取得に失敗しました\nPage = 0, Index = 8"},
    {"EraseTwoMissingPage", "\"a\"", "  PUSH 31\n  PUSH 0\n  PUSH 0\n  S_ERASE2\n",
     "【 S_ERASE2 】命令\n文字列ページの取得に失敗しました\nPage = 31"},
    {"CharCodeMissingPage", "\"a\"", "  PUSH 31\n  PUSH 0\n  C_REF\n", "ページエラー：命令コード【 C_REF 】"},
    {"GetPartMissing", "\"a\"", "  PUSH 31\n  PUSH 0\n  PUSH 1\n  S_GETPART\n",
     "【 S_GETPART 】命令\n関数ページフレームの取得に失敗31"},
    // Only the type code is popped before an unsupported one is reported.
    {"ModUnsupportedType", "\"%d\"", "  S_PUSH 0\n  PUSH 5\n  PUSH 1\n  S_MOD\n", "【 S_MOD 】命令\n未対応の型が現れました",
     2},
    {"ModMissingFormat", "\"a\"", "  PUSH 44\n  PUSH 5\n  PUSH 2\n  S_MOD\n", "【 S_MOD 】命令\n関数ページフレームの取得に失敗44"},
};

// Listed under the same Table prefix as the suite above; the fixture name keeps the two apart.
INSTANTIATE_TEST_SUITE_P(Table, StringErrors, ::testing::ValuesIn(kErrors),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

// DUP leaves two copies of the page number: S_PUSHBACK2 uses up one together with the code 0x41,
// and the other stays on the stack for the checks.
TEST(StringPages, ResultsAreTemporaryAndVariablesStayOwned) {
    // A temporary made by S_REF is a page of its own: editing it leaves the variable alone.
    StringProgram p("\"abc\"", SetR(0) + "  PUSH_GLOBAL_PAGE\n  PUSH 0\n  S_REF\n  DUP\n  PUSH 0x41\n  S_PUSHBACK2\n");
    ASSERT_TRUE(p.Run());
    EXPECT_EQ(p.R(), "abc");
    ASSERT_EQ(p.StackDepth(), 1);
    // The remaining word is the number of the page that S_REF made, read from the bottom of the
    // stack.
    const int32_t t = p.machine().vm->StackBase()[0];
    const CMemoryFrame* page = p.machine().vm->Pages().GetPage(t);
    // Must stop the test on failure, because the following lines read through the pointer.
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->temporary);
    // Still one reference although the number was duplicated: DUP copies the word on the stack and
    // does not count as another owner.
    EXPECT_EQ(page->refCount, 1);
    EXPECT_EQ(page->Text(), "abcA");
    // Slot (0, 0) is r on the global page. Storing a text in a variable ends its page's temporary
    // state, so it is not taken for a leftover.
    EXPECT_FALSE(p.machine().vm->Pages().GetPage(p.machine().Slot(0, 0))->temporary);
}

}  // namespace
}  // namespace orvanevm::testing
