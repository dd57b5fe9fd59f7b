/*
 * Checks loading and lookups of a script image by assembling small text sources into file bytes,
 * loading them and reading the result back through the image's own lookups. LoadSource joins the
 * first two steps; the malformed cases call LoadFromMemory themselves, and one test goes through a
 * real file. Binding native functions depends on a process-wide registry pointer, so tests that
 * bind set it through RegistryScope before loading. An ErrorRecorder collects the error boxes,
 * which lets a test check both that a load failed and what was shown.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/image_test_support.h"

using namespace orvanevm;
using namespace orvanevm::testing;

namespace {

// Every chunk kind once, with VERS first so every record has its full shape.
const char* kFull = R"(
VERS 6
KEYC 0x0BADF00D
STR0 { "alpha" "ベータ" "" }
MSG0 { "こんにちは\n" "second" }
FNAM { "main.src" "sub.src" }
OBJG { "system" "" }
SLBL { top 3  bottom -7  top 9 }
STRT {
  Point ctor=Point@0 dtor=Point@1 { int x  float y  string label  struct next struct=Empty  int_array list rank=2 }
  Empty
}
FUNC {
  main scenario=1 ret=void args=0 crc=0x12345678 { int i  string s }
  Point@0 entry=ctor
  Point@1 entry=dtor
  add ret=int args=2 crc=7 { int a  int b  float tmp }
}
FNCT unused=77 { binop ret=int args=2 { int x  int y }  other ret=float args=2 { int x  int y } }
GLOB { int score group=system  string name  float ratio  struct pt struct=Point group=1 }
GSET { score int -5  name string "名前"  ratio float 0.25  3 ref_int 9 }
SWI0 {
  int default=done { 1 one  7 done  1 main }
  string { "ベータ" one  "" done }
  string default=main { }
}
HLL0 {
  Math { Rand ret=int { int max }  Sqrt ret=float { float v } }
  Empty functions=0
}
MAIN main
MSGF add
OJMP -1
GVER 123
CODE {
  u8 0  u8 0  u8 0  u8 0
main:
  FUNC_MARK main
  PUSH 1
one:
  CALLHLL Math Sqrt
  CMD_STRSWITCH 1
done:
  RETURN
  ENDFUNC_MARK main
ctor:
  RETURN
dtor:
  RETURN
add:
  RETURN
}
)";

// Each entry gives the return type code and the parameter codes, where 10 is int and 11 is float:
// Rand is int(int) and Sqrt is float(float). P26 takes 26 ints, the largest count the loader
// accepts. The bare libs["Empty"] inserts a library without functions, so the library is found but
// F in it fails to bind.
FakeRegistry MathRegistry() {
    FakeRegistry r;
    r.libs["Math"]["Rand"] = {10, {10}};
    r.libs["Math"]["Sqrt"] = {11, {11}};
    r.libs["Math"]["P26"] = {0, std::vector<int32_t>(26, 10)};
    r.libs["Empty"];
    return r;
}

// Sets the registry for one test and puts null back at the end, even when an ASSERT returns early.
// Declare it after the registry object: locals are destroyed in reverse order, so the pointer is
// cleared before the registry goes away. NoRegistryBindsNothing relies on that null.
struct RegistryScope {
    explicit RegistryScope(ILibraryRegistry* r) { SetScriptLibraryRegistry(r); }
    ~RegistryScope() { SetScriptLibraryRegistry(nullptr); }
};

// The assembled bytes are freed on return, so later checks on img also require that it holds its
// own copies. The name matters because some messages quote it.
bool LoadSource(CVdbFile* img, const std::string& src, const char* name = "code.vdb") {
    auto bytes = Assemble(src);
    return img->LoadFromMemory(name, bytes.data(), bytes.size());
}

}  // namespace

TEST(VdbFile, EveryChunkKindRoundTrips) {
    FakeRegistry reg = MathRegistry();
    RegistryScope scope(&reg);
    ErrorRecorder errors;
    CVdbFile img;
    ASSERT_TRUE(LoadSource(&img, kFull));
    EXPECT_TRUE(errors.Shown().empty());

    EXPECT_EQ(img.version, 6);
    EXPECT_EQ(img.keyCode, 0x0BADF00D);
    // Function numbers follow the order in FUNC: main is 0, Point@0 is 1, Point@1 is 2 and add is
    // 3.
    EXPECT_EQ(img.mainFunction, 0);
    EXPECT_EQ(img.messageFunction, 3);
    EXPECT_EQ(img.onJumpFunction, -1);
    EXPECT_EQ(img.gameVersion, 123);

    ASSERT_EQ(img.strings.size(), 3u);
    EXPECT_STREQ(img.GetStringConstant(1), "ベータ");
    // Three texts are numbered 0 to 2, so 3 is the first number out of range.
    EXPECT_EQ(img.GetStringConstant(3), nullptr);
    EXPECT_STREQ(img.GetMessage(0), "こんにちは\n");
    EXPECT_EQ(img.GetMessage(-1), nullptr);
    std::string file;
    EXPECT_TRUE(img.GetFileName(1, &file));
    EXPECT_EQ(file, "sub.src");
    EXPECT_FALSE(img.GetFileName(2, &file));
    // SLBL lists three labels but repeats top, so two names remain and top has its last value, 9,
    // instead of 3.
    EXPECT_EQ(img.labels.size(), 2u);
    EXPECT_EQ(img.labels["top"].second, 9);
    EXPECT_EQ(img.labels["bottom"].second, -7);

    // Functions, their maps and the code positions.
    ASSERT_EQ(img.functions.size(), 4u);
    const FunctionInfo* mainFn = img.GetFunction(0);
    ASSERT_TRUE(mainFn);
    // Four filler bytes stand before main. An entry above 0 is what lets FindFunctionAt(3) below
    // land in front of every function.
    EXPECT_EQ(mainFn->entry, 4);
    EXPECT_EQ(mainFn->scenario, 1);
    EXPECT_EQ(mainFn->crc, 0x12345678u);
    EXPECT_EQ(mainFn->varCount, 2);
    ASSERT_EQ(mainFn->vars.size(), 2u);
    EXPECT_EQ(mainFn->vars[1].name, "s");
    EXPECT_EQ(mainFn->vars[1].type, 12);
    const FunctionInfo* add = img.GetFunction(3);
    EXPECT_EQ(add->number, 3);
    EXPECT_EQ(add->returnType, 10);
    EXPECT_EQ(add->argCount, 2);
    EXPECT_EQ(img.GetFunction(-1), nullptr);
    EXPECT_EQ(img.GetFunction(4), nullptr);
    int32_t n = -5;
    EXPECT_TRUE(img.FindFunctionNumber("Point@1", &n));
    EXPECT_EQ(n, 2);
    // Names are compared with their case.
    EXPECT_FALSE(img.FindFunctionNumber("point@1", &n));
    EXPECT_EQ(img.FindFunctionNumberOrNone("nothing"), -1);
    EXPECT_EQ(img.FindFunctionAt(3), nullptr);          // below the first entry
    EXPECT_EQ(img.FindFunctionAt(4), mainFn);
    // Offset 10 lies between main's entry at 4 and the next function's, so the search steps back
    // to 4.
    EXPECT_EQ(img.FindFunctionAt(10), mainFn);
    EXPECT_EQ(img.FindFunctionAt(add->entry + 1), add);  // inside the last function
    // An offset far past the end of the code still gives the last function.
    EXPECT_EQ(img.FindFunctionAt(1 << 30), add);
    // The final RETURN takes two bytes, so the code ends two bytes after add's entry.
    EXPECT_EQ(img.code.size(), size_t(add->entry + 2));

    // Function types and the function-value test.
    ASSERT_EQ(img.functionTypes.size(), 2u);
    EXPECT_EQ(img.functionTypes[0].name, "binop");
    EXPECT_EQ(img.functionTypes[0].entry, 0);
    // binop and add both return int and take two ints; add's float tmp is a local after the
    // arguments and plays no part.
    EXPECT_TRUE(img.FunctionMatchesType(0, 3));
    EXPECT_FALSE(img.FunctionMatchesType(1, 3));   // return types differ
    EXPECT_FALSE(img.FunctionMatchesType(0, 0));
    // Only types 0 and 1 exist, and -1 is no function. A missing record on either side counts as a
    // mismatch.
    EXPECT_FALSE(img.FunctionMatchesType(2, 3));
    EXPECT_FALSE(img.FunctionMatchesType(0, -1));

    // Structs, members and the owner table.
    ASSERT_EQ(img.structs.size(), 2u);
    const StructInfo* pt = img.FindStruct("Point");
    ASSERT_TRUE(pt);
    EXPECT_EQ(pt, img.GetStruct(0));
    // Constructor and destructor are kept as function numbers, here those of Point@0 and Point@1.
    EXPECT_EQ(pt->constructor, 1);
    EXPECT_EQ(pt->destructor, 2);
    // Member 3 is next, whose struct Empty has number 1; member 4 is list, the array of rank 2.
    EXPECT_EQ(pt->members[3].structType, 1);
    EXPECT_EQ(pt->members[4].rank, 2);
    EXPECT_EQ(CVdbFile::FindMember(*pt, "label"), 2);
    EXPECT_EQ(CVdbFile::FindMember(*pt, "none"), -1);
    EXPECT_EQ(img.FindStructNumber("Empty"), 1);
    EXPECT_EQ(img.FindStruct("nothing"), nullptr);
    // Four functions take owners 0 to 3, two structs 4 and 5, and the globals 6, which leaves 7 as
    // the first number past the table.
    EXPECT_EQ(img.firstStructOwner, 4);
    EXPECT_EQ(img.globalsOwner, 6);
    EXPECT_EQ(img.FindStructOwnerIndex("Empty"), 5);
    ASSERT_TRUE(img.GetOwnerEntry(6));
    EXPECT_EQ(img.GetOwnerEntry(6)->kind, OwnerEntry::kGlobals);
    // The pointer must lead to this image's own globals; the address of another image's vector
    // would fail here.
    EXPECT_EQ(img.GetOwnerEntry(6)->globals, &img.globals);
    EXPECT_EQ(img.GetOwnerEntry(2)->function, img.GetFunction(2));
    EXPECT_EQ(img.GetOwnerEntry(4)->structInfo, pt);
    EXPECT_EQ(img.GetOwnerEntry(7), nullptr);

    // Globals with their groups, and the initial values.
    ASSERT_EQ(img.globals.size(), 4u);
    // The name system is resolved to its place in OBJG, 0, while group=1 is given as a number. A
    // global without a group keeps -1.
    EXPECT_EQ(img.globals[0].group, 0);
    EXPECT_EQ(img.globals[1].group, -1);
    EXPECT_EQ(img.globals[3].group, 1);
    EXPECT_EQ(CVdbFile::FindVariable(img.globals, "ratio"), 2);
    EXPECT_EQ(CVdbFile::FindVariable(img.globals, "Ratio"), -1);
    EXPECT_EQ(img.FindGroupIndex("system"), 0);
    EXPECT_EQ(img.FindGroupIndex(""), -1);  // even though an empty name is listed
    ASSERT_EQ(img.initialValues.size(), 4u);
    EXPECT_EQ(img.initialValues[0].intValue, -5);
    EXPECT_EQ(img.initialValues[1].text, "名前");
    EXPECT_EQ(img.initialValues[2].floatValue, 0.25f);
    // This GSET entry gives its global by number instead of by name: global 3, type 18 for
    // ref_int, value 9.
    EXPECT_EQ(img.initialValues[3].global, 3);
    EXPECT_EQ(img.initialValues[3].type, 18);
    EXPECT_EQ(img.initialValues[3].intValue, 9);

    // Switch tables: a repeated key keeps its last offset, text keys come from STR0.
    int32_t one = 4 + 6 + 6, done = one + 10 + 6, off = 0;
    // From main at 4, the mark and PUSH take 6 bytes each, so one is 16. CALLHLL takes 10 and
    // CMD_STRSWITCH 6, so done is 32.
    const SwitchTableInfo* ints = img.GetSwitchTable(0);
    ASSERT_TRUE(ints);
    // Key 1 is listed for one and then for main, so the answer is 4 and not 16.
    EXPECT_TRUE(SwitchTableInfo::FindInt(*ints, 1, &off));
    EXPECT_EQ(off, 4);
    // 99 has no case and falls to the default, 32.
    EXPECT_TRUE(SwitchTableInfo::FindInt(*ints, 99, &off));
    EXPECT_EQ(off, done);
    // A table of the other kind refuses even though it has a default.
    EXPECT_FALSE(SwitchTableInfo::FindText(*ints, "alpha", &off));
    const SwitchTableInfo* texts = img.GetSwitchTable(1);
    EXPECT_TRUE(SwitchTableInfo::FindText(*texts, "ベータ", &off));
    EXPECT_EQ(off, one);
    // The empty text is an ordinary key here, unlike in FindGroupIndex.
    EXPECT_TRUE(SwitchTableInfo::FindText(*texts, "", &off));
    EXPECT_EQ(off, done);
    EXPECT_FALSE(SwitchTableInfo::FindText(*texts, "alpha", &off));  // no default
    EXPECT_FALSE(SwitchTableInfo::FindInt(*texts, 1, &off));
    // This table has no cases, so every text gets the default, main at 4.
    EXPECT_TRUE(SwitchTableInfo::FindText(*img.GetSwitchTable(2), "alpha", &off));
    EXPECT_EQ(off, 4);
    EXPECT_EQ(img.GetSwitchTable(3), nullptr);

    // Libraries bound through the registry.
    ASSERT_EQ(img.libraries.size(), 2u);
    const HLLFunctionInfo* sq = img.GetLibraryFunction(0, 1);
    ASSERT_TRUE(sq);
    EXPECT_EQ(sq->name, "Sqrt");
    // The entry is the address of the registry's own descriptor, so the registry must outlive the
    // image's use of it. reg is declared before img and is therefore destroyed after it.
    EXPECT_EQ(sq->entry, &reg.libs["Math"]["Sqrt"].descriptor);
    EXPECT_EQ(img.GetLibraryFunction(0, 2), nullptr);
    // Library 1 exists but declares no functions, and library -1 does not exist; both end in null.
    EXPECT_EQ(img.GetLibraryFunction(1, 0), nullptr);
    EXPECT_EQ(img.GetLibraryFunction(-1, 0), nullptr);
    EXPECT_EQ(img.libraries[1].functionCount, 0);

    EXPECT_EQ(img.funcList.GetNumof(), 4);
    EXPECT_STREQ(img.funcList.GetName(3), "add");
    EXPECT_EQ(img.funcList.Find("Point@0"), 1);
}

TEST(VdbFile, OwnerIndexesFollowFunctionsThenStructs) {
    std::string src = "VERS 6\nFUNC {";
    for (int i = 0; i < 10; ++i) src += " f" + std::to_string(i);
    src += " }\nSTRT { A B C }\n";
    CVdbFile img;
    ASSERT_TRUE(LoadSource(&img, src));
    // f0 to f9 are owners 0 to 9, the structs 10 to 12 and the globals 13, which makes 14 entries.
    EXPECT_EQ(img.globalsOwner, 13);
    EXPECT_EQ(img.FindStructOwnerIndex("A"), 10);
    EXPECT_EQ(img.FindStructOwnerIndex("C"), 12);
    EXPECT_EQ(img.owners.size(), 14u);
}

TEST(VdbFile, DefaultsWithoutOptionalChunks) {
    CVdbFile img;
    ASSERT_TRUE(LoadSource(&img, "VERS 6\n"));
    EXPECT_EQ(img.onJumpFunction, -1);
    EXPECT_EQ(img.messageFunction, -1);
    EXPECT_EQ(img.mainFunction, -1);
    EXPECT_EQ(img.gameVersion, 100);
    EXPECT_EQ(img.keyCode, 0);
    EXPECT_TRUE(img.code.empty());
    // Without functions and structs, index 0 is the place of the globals.
    EXPECT_EQ(img.globalsOwner, 0);
    // The entry map is empty, so the search must return before it steps back from the start.
    EXPECT_EQ(img.FindFunctionAt(0), nullptr);
}

TEST(VdbFile, RecordShapesFollowTheVersionReadSoFar) {
    CVdbFile img;
    // Records before VERS are written and read as version 0: no CRC, no group.
    ASSERT_TRUE(LoadSource(&img, "FUNC { f crc=5 { int a } }\nGLOB { int g group=1 }\nVERS 6\nFUNC { h crc=5 }\n"));
    // The second FUNC replaced the first and was read with its CRC.
    ASSERT_EQ(img.functions.size(), 1u);
    EXPECT_EQ(img.functions[0].name, "h");
    EXPECT_EQ(img.functions[0].crc, 5u);
    EXPECT_EQ(img.globals[0].group, -1);

    // This source has no VERS, while img still holds version 6 from the load before. A version of
    // 0 afterwards shows that a load starts afresh.
    ASSERT_TRUE(LoadSource(&img, "FUNC { f crc=5 { int a } }\nGLOB { int g }\n"));
    // The record carries no CRC, and the result is 0, not FunctionInfo's default of 0xFFFFFFFF.
    EXPECT_EQ(img.functions[0].crc, 0u);
    EXPECT_EQ(img.functions[0].vars[0].name, "a");
    EXPECT_EQ(img.version, 0);

    // A version-6 body read as version 0 is misread: its CRC word becomes a tag.
    ErrorRecorder errors;
    CVdbFile other;
    // The shape line makes the assembler write version 6 records without a VERS chunk, so the
    // loader stays at version 0.
    EXPECT_FALSE(LoadSource(&other, "shape 6\nFUNC { f crc=0 }\n"));
    ASSERT_EQ(errors.Shown().size(), 1u);
    EXPECT_NE(errors.Shown()[0].find("解析不能なチャンク"), std::string::npos);
}

TEST(VdbFile, LaterChunksReplaceOrExtend) {
    CVdbFile img;
    ASSERT_TRUE(LoadSource(&img, R"(
VERS 6
STR0 { "a" "b" }  STR0 { "c" }
OBJG { "g1" }  OBJG { "g2" }
FUNC { old1 old2 }  FUNC { new1 }
STRT { S1 S2 }  STRT { S3 }
GLOB { int a  int b }  GLOB count=0 { }
GVER 5  GVER 6
SWI0 { int { } }  SWI0 count=0 { }
CODE { PUSH 1 }  CODE { }
)"));
    // A second STR0 replaces the first, while a second OBJG adds to it, so g1 keeps number 0 and
    // g2 gets 1.
    EXPECT_EQ(img.strings, std::vector<std::string>{"c"});
    EXPECT_EQ(img.groupNames, (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(img.FindGroupIndex("g2"), 1);
    ASSERT_EQ(img.functions.size(), 1u);
    // The name maps must change along with their lists: old2 was function 1, and a leftover entry
    // would give a number that is now out of range.
    EXPECT_EQ(img.FindFunctionNumberOrNone("old2"), -1);
    EXPECT_EQ(img.FindStruct("S2"), nullptr);
    EXPECT_EQ(img.FindStructNumber("S3"), 0);
    // For GLOB a count of 0 does clear the list, unlike SWI0 below.
    EXPECT_TRUE(img.globals.empty());
    EXPECT_EQ(img.gameVersion, 6);
    EXPECT_EQ(img.switches.size(), 1u);  // a count of 0 leaves the tables
    EXPECT_EQ(img.code.size(), 6u);      // an empty CODE changes nothing
}

TEST(VdbFile, ChunkOrderIsFree) {
    FakeRegistry reg = MathRegistry();
    RegistryScope scope(&reg);
    CVdbFile img;
    // Switch key 1 is an index into STR0, which follows SWI0, so the key can become a text only
    // after the later chunks are read. HLL0 likewise stands before VERS.
    ASSERT_TRUE(LoadSource(&img, R"(
HLL0 { Math { Rand ret=int { int max } } }
SWI0 { string { 1 x } }
VERS 6
STR0 { "zero" "one" }
CODE { x: RETURN }
)"));
    // Starts at -1 because the expected offset is 0 and must be seen to be written.
    int32_t off = -1;
    EXPECT_TRUE(SwitchTableInfo::FindText(img.switches[0], "one", &off));
    EXPECT_EQ(off, 0);
    EXPECT_NE(img.GetLibraryFunction(0, 0)->entry, nullptr);
}

namespace {
// One image at or beyond a limit, with its expected outcome. The message "ok" marks a load that
// must succeed, so that near misses can stand beside the failures.
struct BadImage {
    const char* what;
    std::string source;   // assembled, unless bytes are given
    std::vector<uint8_t> bytes;
    std::string message;  // empty: the load fails without a box of its own
};

std::vector<uint8_t> Raw(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
}  // namespace

TEST(VdbFile, MalformedImagesFailWithTheirMessage) {
    FakeRegistry reg = MathRegistry();
    RegistryScope scope(&reg);
    // Expected for a file that is too short and for wrong leading bytes.
    const std::string old = "Ｖｄｂファイル【 code.vdb 】\nの解析に失敗しました\n旧バージョンのファイルの可能性があります";
    // Expected when the packed stream and the stated lengths disagree. VERS 6 unpacks to 8 bytes,
    // a four-byte tag and a 32-bit number, so the cases with 7 and 9 miss by one on either side.
    const std::string expand = "Ｖｄｂファイル【 code.vdb 】\nの展開に失敗しました";
    // Binding failures follow this heading one to a line, so a single box lists them all: a
    // library as Nope, a function as Math.Cos(), and a type clash with both signatures, where
    // 10(11) reads as int(float).
    const std::string bind = "以下のHLL関数アドレス取得に失敗しました\n\n";
    std::vector<uint8_t> good = Assemble("VERS 6\n");
    // The bytes kept are those of a valid image, so the length alone causes the failure.
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 15);
    // Huge and negative counts must give a plain false; an exception from an allocation would fail
    // the test as well. A string switch key must be below the STR0 count, so key 1 fails when
    // there is one text. For structs, A to B to C and back to A is a cycle reported under A,
    // whereas an array of A inside A is allowed, and so is using B for two members.
    const BadImage cases[] = {
        {"15 bytes", "", shortFile, old},
        {"empty file", "", Raw(std::string()), old},
        {"third magic byte", "container magic=\"ZI3\"\nVERS 6", {}, old},
        {"word at 4 is 1", "container word4=1\nVERS 6", {}, old},
        {"byte 3 is not examined", "container byte3=0x7F\nVERS 6", {}, "ok"},
        {"unpacked length 0", "container unpacked=0\nVERS 6", {}, expand},
        {"unpacked beyond what the stream could hold", "container unpacked=0x7FFFFFFF\nVERS 6", {}, expand},
        {"stream shorter than stated", "container unpacked=9\nVERS 6", {}, expand},
        {"stream longer than stated", "container unpacked=7\nVERS 6", {}, expand},
        {"packed beyond the file", "container packed=1000\nVERS 6", {}, expand},
        {"packed stream cut", "container truncate=20\nVERS 6", {}, expand},
        {"trailing bytes after the stream", "container trailing=\"junk\"\nVERS 6", {}, "ok"},
        {"version 5", "VERS 5", {}, "このVDBファイルのバージョン【 5 】は対応していません"},
        {"version 7 after good chunks", "STR0 { \"a\" }\nVERS 7", {}, "このVDBファイルのバージョン【 7 】は対応していません"},
        {"unknown tag", "VERS 6\nraw { bytes \"ABCD\" i32 0 }", {},
         "Ｖｄｂファイル【 code.vdb 】の中に解析不能なチャンク【 ABCD 】が現れました"},
        {"lower-case tag", "raw { bytes \"vers\" i32 6 }", {},
         "Ｖｄｂファイル【 code.vdb 】の中に解析不能なチャンク【 vers 】が現れました"},
        {"tag cut short", "VERS 6\nraw { bytes \"CO\" }", {}, "Ｖｄｂファイル【 code.vdb 】でチャンク解析に失敗しました"},
        {"truncated code", "VERS 6\nCODE size=100 { PUSH 1 }", {}, ""},
        {"negative code size", "VERS 6\nCODE size=-1 { }", {}, ""},
        {"value chunk cut short", "VERS 6\nraw { bytes \"MAIN\" u16 1 }", {}, ""},
        {"negative STR0 count", "VERS 6\nSTR0 count=-1 { }", {}, ""},
        {"negative MSG0 count", "VERS 6\nMSG0 count=-1 { }", {}, ""},
        {"negative FNAM count", "VERS 6\nFNAM count=-1 { }", {}, ""},
        {"negative GSET count", "VERS 6\nGSET count=-1 { }", {}, ""},
        {"text without its NUL", "VERS 6\nSTR0 count=1 { }\nraw { bytes \"abc\" }", {}, ""},
        {"oversized STR0 count", "VERS 6\nSTR0 count=0x7FFFFFFF { \"a\" }", {}, ""},
        {"oversized FUNC count", "VERS 6\nFUNC count=100000000 { f }", {}, ""},
        {"oversized variable count", "VERS 6\nFUNC { f vars=0x40000000 }", {}, ""},
        {"oversized GLOB count", "VERS 6\nGLOB count=0x7FFFFFFF { }", {}, ""},
        {"oversized switch cases", "VERS 6\nSWI0 { int cases=0x10000000 { } }", {}, ""},
        {"negative switch cases", "VERS 6\nSWI0 { int cases=-1 { } }", {}, ""},
        {"oversized HLL0 count", "VERS 6\nHLL0 count=0x7FFFFFFF { }", {}, ""},
        {"oversized library function count", "VERS 6\nHLL0 { Math functions=0x7FFFFFFF }", {}, ""},
        {"cut function record", "VERS 6\nFUNC count=2 { f }", {}, ""},
        {"GSET of an invalid type", "VERS 6\nGLOB { int g }\nGSET { g 13 0 }", {},
         "GSETチャンクに未対応の型コード【 13 】があります"},
        {"GSET of type 31", "VERS 6\nGLOB { int g }\nGSET { g 31 0 }", {},
         "GSETチャンクに未対応の型コード【 31 】があります"},
        {"string switch key equal to the STR0 count", "VERS 6\nSTR0 { \"a\" }\nSWI0 { string { 1 0 } }", {},
         "switchテーブル生成に失敗しました"},
        {"negative string switch key", "VERS 6\nSTR0 { \"a\" }\nSWI0 { string { -1 0 } }", {},
         "switchテーブル生成に失敗しました"},
        {"26 parameters", "VERS 6\nHLL0 { Math { P26 { " + [] {
             // 26 is the limit itself. P26 is registered with 26 ints, so binding succeeds too.
             std::string p;
             for (int i = 0; i < 26; ++i) p += "int p" + std::to_string(i) + " ";
             return p;
         }() + "} } }", {}, "ok"},
        {"27 parameters", "VERS 6\nHLL0 { Math { Big params=27 { " + [] {
             // One above the limit. Big is not in the registry either, yet the box speaks only of
             // the count, so a wrong count is reported ahead of binding failures.
             std::string p;
             for (int i = 0; i < 27; ++i) p += "int p" + std::to_string(i) + " ";
             return p;
         }() + "} } }", {}, "HLL [Math] Function [Big] Over NumofParameter [27]\n"},
        {"two offenders in one box", "VERS 6\nHLL0 { Math { A params=-1  Rand ret=int { int max }  B params=30 { " + [] {
             // A states -1 parameters and B 30. Both appear in one box, so checking goes on after
             // the first offender, and the valid Rand between them adds no line.
             std::string p;
             for (int i = 0; i < 30; ++i) p += "int p" + std::to_string(i) + " ";
             return p;
         }() + "} } }", {},
         "HLL [Math] Function [A] Over NumofParameter [-1]\nHLL [Math] Function [B] Over NumofParameter [30]\n"},
        {"unknown library", "VERS 6\nHLL0 { Nope { F } Math { Rand ret=int { int max } } Gone functions=0 }", {},
         bind + "Nope\nGone\n"},
        {"unknown function", "VERS 6\nHLL0 { Math { Rand ret=int { int max }  Cos ret=float { float v } rand ret=int { int max } } }", {},
         bind + "Math.Cos()\nMath.rand()\n"},
        {"declared types differ from the native", "VERS 6\nHLL0 { Math { Rand ret=int { float max }  Sqrt ret=int { float v } } }", {},
         bind + "Math.Rand() 型が一致しません 宣言 10(11) 関数 10(10)\n"
                "Math.Sqrt() 型が一致しません 宣言 10(11) 関数 11(11)\n"},
        {"struct holding itself", "VERS 6\nSTRT { A { int x struct a struct=0 } }", {},
         "Ｖｄｂファイル【 code.vdb 】\n構造体【 A 】が自分自身をメンバーに含んでいます"},
        {"struct holding itself through two others",
         "VERS 6\nSTRT { A { struct b struct=1 } B { int y struct c struct=2 } C { string s struct a struct=0 } }", {},
         "Ｖｄｂファイル【 code.vdb 】\n構造体【 A 】が自分自身をメンバーに含んでいます"},
        {"struct array of itself and shared members", "VERS 6\nSTRT { A { struct_array as struct=0 struct b struct=1 struct c struct=1 } B { int y } }",
         {}, "ok"},
        {"function in a library without a table", "VERS 6\nHLL0 { Empty { F } }", {}, bind + "Empty.F()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty source selects the given bytes. For the empty file that means a size of 0,
        // where data() may be null.
        std::vector<uint8_t> bytes = c.source.empty() ? c.bytes : Assemble(c.source);
        // A recorder and an image for each case keep boxes and contents of earlier cases out of
        // the checks.
        ErrorRecorder errors;
        CVdbFile img;
        bool ok = img.LoadFromMemory("code.vdb", bytes.data(), bytes.size());
        if (c.message == "ok") {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(errors.Shown().empty());
            continue;
        }
        EXPECT_FALSE(ok);
        if (c.message.empty()) {
            // The streamed text is evaluated only when the check fails, and then the list has a
            // first element to print.
            EXPECT_TRUE(errors.Shown().empty()) << errors.Shown()[0];
        } else {
            // This guards the index below. A failed ASSERT leaves the whole test, so the remaining
            // cases are not run.
            ASSERT_EQ(errors.Shown().size(), 1u);
            EXPECT_EQ(errors.Shown()[0], c.message);
        }
    }
}

TEST(VdbFile, AFailedLoadLeavesTheImageAsItWas) {
    ErrorRecorder errors;
    CVdbFile img;
    ASSERT_TRUE(LoadSource(&img, "VERS 6\nSTR0 { \"kept\" }\nFUNC { f }\n"));
    // VERS 3 comes last, so the load fails only after new strings and functions have been given.
    EXPECT_FALSE(LoadSource(&img, "VERS 6\nSTR0 { \"lost\" }\nFUNC { g h }\nVERS 3\n"));
    EXPECT_EQ(img.strings, std::vector<std::string>{"kept"});
    EXPECT_EQ(img.functions.size(), 1u);
    // One function and no structs put the globals at 1; the two functions of the failed load would
    // have made it 2.
    EXPECT_EQ(img.globalsOwner, 1);
}

TEST(VdbFile, LoadReadsTheNamedFile) {
    ErrorRecorder errors;
    std::string path = ::testing::TempDir() + "/vdbfile_test_code.vdb";
    auto bytes = Assemble("VERS 6\nKEYC 42\n");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing writes out the buffered bytes, which Load needs in full.
    std::fclose(f);
    CVdbFile img;
    EXPECT_TRUE(img.Load(path));
    EXPECT_EQ(img.keyCode, 42);
    std::remove(path.c_str());
    // With the file gone, the same call must fail and quote the full path. The successful load
    // showed nothing, so this box is the only one.
    EXPECT_FALSE(img.Load(path));
    ASSERT_EQ(errors.Shown().size(), 1u);
    EXPECT_EQ(errors.Shown()[0], "Ｖｄｂファイル【 " + path + " 】\nの読み込みに失敗しました");
}

TEST(VdbFile, CopyVariableTypesKeepsTypesOnly) {
    std::vector<VariableInfo> src(2), dst(5);
    // The values are name, type, structType, rank and group, in that order.
    src[0] = {"a", 13, 2, 1, 4};
    src[1] = {"b", 10, -1, 0, -1};
    dst[0].name = "old";
    CVdbFile::CopyVariableTypes(&dst, src);
    // dst shrinks from five records to the two of src.
    ASSERT_EQ(dst.size(), 2u);
    EXPECT_EQ(dst[0].name, "");
    EXPECT_EQ(dst[0].type, 13);
    EXPECT_EQ(dst[0].structType, 2);
    // The source's rank 1 and group 4 are not carried over; both fields return to -1.
    EXPECT_EQ(dst[0].rank, -1);
    EXPECT_EQ(dst[0].group, -1);
    EXPECT_EQ(dst[1].type, 10);
}

TEST(VdbFile, NoRegistryBindsNothing) {
    ErrorRecorder errors;
    CVdbFile img;
    // A count of 0 leaves nothing to bind, so the load succeeds without a registry.
    EXPECT_TRUE(LoadSource(&img, "VERS 6\nHLL0 count=0 { }\n"));
    // The library itself must be found even when it declares no functions.
    EXPECT_FALSE(LoadSource(&img, "VERS 6\nHLL0 { Math functions=0 }\n"));
    ASSERT_EQ(errors.Shown().size(), 1u);
    EXPECT_EQ(errors.Shown()[0], "以下のHLL関数アドレス取得に失敗しました\n\nMath\n");
}

TEST(VdbFile, SharedEntryOffsetsAndNamesKeepTheHigherNumber) {
    CVdbFile img;
    // There is no CODE chunk, yet entries 8 and 2 load: they are not checked against the code's
    // size.
    ASSERT_TRUE(LoadSource(&img, "VERS 6\nFUNC { a entry=8  b entry=8  a entry=2 }\n"));
    // Functions 0 and 1 both start at 8, and the entry map keeps one number for each offset, here
    // 1.
    EXPECT_EQ(img.FindFunctionAt(9)->number, 1);
    EXPECT_EQ(img.FindFunctionAt(2)->number, 2);
    EXPECT_EQ(img.FindFunctionNumberOrNone("a"), 2);
    EXPECT_EQ(img.funcList.Find("a"), 2);
    EXPECT_STREQ(img.funcList.GetName(0), "a");  // every name stays listed in number order
    EXPECT_EQ(img.funcList.GetNumof(), 3);
}
