// A script drives the GUI parts engine through "FennaGUIEngine": every name
// binds with the types the script declares, and one function of each group
// runs through the machine's real native calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/program.h"
#include "include/fenna_gui_engine.h"
#include "parts/construction_sprite.h"
#include "parts/display_kinds.h"
#include "parts/text_sprite.h"
#include "tests/fixtures/swf_writer.h"
#include "tests/support/machine_test_support.h"
#include "tests/support/parts_rig_test_support.h"

namespace {

using orvanevm::testing::MachineRun;

// The functions as the script declares them, in lookup order: result, then
// the parameters (v void, i int, f float, b bool, s string, S ref string,
// r ref int, A ref int array).
struct Signature {
    // The name is matched by its text, both against the library's table and against the name a
    // test asks Declarations to replace.
    const char* name;
    // One letter, of which only the first character is read; "v" becomes ret=0 in the declaration.
    const char* result;
    // One letter for each parameter, in call order: "isii" of SetPartsCG is int, string, int, int.
    // An empty string declares a function without parameters.
    const char* params;
};
// The position of an entry counts as well as its text: the binding test compares entry k here with
// entry k of the library's own table, so a row put in the wrong place fails from there on.
const Signature kSignatures[] = {
    {"Init", "b", ""}, {"Update", "v", "ib"}, {"SetPartsCG", "b", "isii"}, {"GetPartsCGName", "v", "iSi"},
    {"SetLoopCG", "b", "isiiii"}, {"SetText", "b", "isi"}, {"AddPartsText", "b", "isi"},
    {"DeletePartsTopTextLine", "b", "ii"}, {"SetFont", "b", "iiiiiifiiifi"}, {"SetPartsFontType", "b", "iii"},
    {"SetPartsFontSize", "b", "iii"}, {"SetPartsFontColor", "b", "iiiii"}, {"SetPartsFontBoldWeight", "b", "ifi"},
    {"SetPartsFontEdgeColor", "b", "iiiii"}, {"SetPartsFontEdgeWeight", "b", "ifi"},
    {"SetTextCharSpace", "b", "iii"}, {"SetTextLineSpace", "b", "iii"}, {"SetHGaugeCG", "b", "isi"},
    {"SetHGaugeRate", "b", "iiii"}, {"SetVGaugeCG", "b", "isi"}, {"SetVGaugeRate", "b", "iiii"},
    {"SetNumeralCG", "b", "isi"}, {"SetNumeralLinkedCGNumberWidthWidthList", "b", "isiiiiiiiiiiiii"},
    {"SetNumeralNumber", "b", "iii"}, {"SetNumeralShowComma", "b", "ibi"}, {"SetNumeralSpace", "b", "iii"},
    {"SetPartsRectangleDetectionSize", "b", "iiii"}, {"SetPartsFlash", "b", "isi"}, {"IsPartsFlashEnd", "b", "ii"},
    {"GetPartsFlashCurrentFrameNumber", "i", "ii"}, {"BackPartsFlashBeginFrame", "b", "ii"},
    {"StepPartsFlashFinalFrame", "b", "ii"}, {"ReleaseParts", "v", "i"}, {"ReleaseAllParts", "v", ""},
    {"ReleaseAllPartsWithoutSystem", "v", ""}, {"SetPos", "v", "iii"}, {"SetZ", "v", "ii"}, {"SetShow", "v", "ib"},
    {"SetAlpha", "v", "ii"}, {"SetPartsDrawFilter", "v", "ii"}, {"SetClickable", "v", "ib"},
    {"GetPartsX", "i", "i"}, {"GetPartsY", "i", "i"}, {"GetPartsZ", "i", "i"}, {"GetPartsShow", "b", "i"},
    {"GetPartsAlpha", "i", "i"}, {"GetPartsClickable", "b", "i"}, {"SetPartsOriginPosMode", "v", "ii"},
    {"GetPartsOriginPosMode", "i", "i"}, {"SetParentPartsNumber", "v", "ii"}, {"SetPartsGroupNumber", "b", "ii"},
    {"SetPartsGroupDecideOnCursor", "v", "ib"}, {"SetPartsGroupDecideClick", "v", "ib"},
    {"SetOnCursorShowLinkPartsNumber", "v", "ii"}, {"SetPartsMessageWindowShowLink", "v", "ib"},
    {"GetPartsMessageWindowShowLink", "b", "i"}, {"SetPartsOnCursorSoundNumber", "b", "ii"},
    {"SetPartsClickSoundNumber", "b", "ii"}, {"SetClickMissSoundNumber", "b", "i"}, {"BeginClick", "v", ""},
    {"EndClick", "v", ""}, {"GetClickPartsNumber", "i", ""}, {"AddMotionPos", "v", "iiiiiii"},
    {"AddMotionAlpha", "v", "iiiii"}, {"AddMotionCG", "v", "isiiii"}, {"AddMotionHGaugeRate", "v", "iiiiiii"},
    {"AddMotionVGaugeRate", "v", "iiiiiii"}, {"AddMotionNumeralNumber", "v", "iiiii"},
    {"AddMotionMagX", "v", "iffii"}, {"AddMotionMagY", "v", "iffii"}, {"AddMotionRotateX", "v", "iffii"},
    {"AddMotionRotateY", "v", "iffii"}, {"AddMotionRotateZ", "v", "iffii"},
    {"AddMotionVibrationSize", "v", "iiiii"}, {"AddWholeMotionVibrationSize", "v", "iiii"},
    {"AddMotionSound", "v", "ii"}, {"BeginMotion", "v", ""}, {"EndMotion", "v", ""}, {"SetMotionTime", "v", "i"},
    {"IsMotion", "b", ""}, {"GetMotionEndTime", "i", ""}, {"SetPartsMagX", "v", "if"}, {"SetPartsMagY", "v", "if"},
    {"SetPartsRotateX", "v", "if"}, {"SetPartsRotateY", "v", "if"}, {"SetPartsRotateZ", "v", "if"},
    {"SetPartsAlphaClipperPartsNumber", "v", "ii"}, {"SetPartsPixelDecide", "v", "ib"},
    {"SetThumbnailReductionSize", "b", "i"}, {"SetThumbnailMode", "b", "b"}, {"Save", "b", "A"},
    {"Load", "b", "A"}, {"SetPartsFlashAndStop", "b", "isi"}, {"StopPartsFlash", "b", "ii"},
    {"StartPartsFlash", "b", "ii"}, {"GoFramePartsFlash", "b", "iii"}, {"GetPartsFlashEndFrame", "i", "ii"},
    {"ClearPartsConstructionProcess", "b", "ii"}, {"AddCreateToPartsConstructionProcess", "b", "iiii"},
    {"AddCreatePixelOnlyToPartsConstructionProcess", "b", "iiii"},
    {"AddFillToPartsConstructionProcess", "b", "iiiiiiiii"},
    {"AddFillAlphaColorToPartsConstructionProcess", "b", "iiiiiiiiii"},
    {"AddFillAMapToPartsConstructionProcess", "b", "iiiiiii"},
    {"AddFillWithAlphaToPartsConstructionProcess", "b", "iiiiiiiiii"},
    {"AddFillGradationHorizonToPartsConstructionProcess", "b", "iiiiiiiiiiii"},
    {"AddDrawRectToPartsConstructionProcess", "b", "iiiiiiiii"}, {"BuildPartsConstructionProcess", "b", "ii"},
    {"AddDrawTextToPartsConstructionProcess", "b", "iiisiiiiifiiifiii"}, {"SetAddColor", "v", "iiii"},
    {"SetMultiplyColor", "v", "iiii"}, {"GetAddColor", "v", "irrr"}, {"GetMultiplyColor", "v", "irrr"},
};
// Catches a dropped or doubled row at compile time. A function added to the library needs a row
// here and a new count, since the binding test also compares the table's size with the library's.
static_assert(std::size(kSignatures) == 112);

// Turns a signature letter into the type number the declaration block is written with. Bool has no
// case of its own: 'b' reaches the default and gives 47, and so would a mistyped letter.
int Code(char c) {
    switch (c) {
        case 'v': return 0;
        case 'i': return 10;
        case 'f': return 11;
        case 's': return 12;
        case 'r': return 18;
        case 'S': return 20;
        case 'A': return 22;
        default: return 47;
    }
}

// The declaration block; `replace` swaps one function's declaration.
std::string Declarations(const std::string& replaceName = "", const std::string& replacement = "") {
    // SetPos with result "v" and parameters "iii" comes out as "SetPos ret=0 { 10 p0 10 p1 10 p2
    // }".
    std::string out = "HLL0 { FennaGUIEngine {\n";
    for (const Signature& s : kSignatures) {
        // This compares text, not pointers, because replaceName is a std::string. The empty
        // default equals no name in the table, so a plain Declarations() leaves each row as it is.
        if (s.name == replaceName) {
            // The replacement goes in at the same place, so the functions around it keep their
            // order and the changed types are the one difference a test sees.
            out += replacement;
            continue;
        }
        out += std::string("  ") + s.name + " ret=" + std::to_string(Code(s.result[0])) + " {";
        int k = 0;
        // Parameter names are made up as p0, p1 and so on; the types carry the meaning.
        for (const char* p = s.params; *p; ++p) out += " " + std::to_string(Code(*p)) + " p" + std::to_string(k++);
        out += " }\n";
    }
    return out + "} }\n";
}

// Globals: ints g0..g99, strings t0..t3, int arrays a0..a1.
constexpr int kInts = 100, kText0 = kInts, kArray0 = kInts + 4;

// Builds the assembler source of a one-function program. Call appends instructions to main, S also
// records the text for the string table, and Source puts the tables, globals, declarations and
// code together. Calls return the script itself, so that a test can chain them, and they run in
// the order they were chained.
class Script {
public:
    // A call whose result goes to int global g (or none). Arguments are
    // assembler lines: PUSH n, F_PUSH x, S_PUSH "t" or a reference.
    Script& Call(const std::string& fn, const std::vector<std::string>& args = {}, int g = -1) {
        // The target's page and index must lie under the arguments: the call takes its arguments
        // off the top and leaves its result there, so ASSIGN then finds page, index and value in
        // that order.
        if (g >= 0) code_ += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n";
        for (const std::string& a : args) code_ += a;
        code_ += "  CALLHLL FennaGUIEngine " + fn + "\n";
        // ASSIGN leaves the assigned value on the stack, and the POP removes it so that the next
        // call starts level.
        if (g >= 0) code_ += "  ASSIGN\n  POP\n";
        return *this;
    }
    static std::string I(int v) { return "  PUSH " + std::to_string(v) + "\n"; }
    static std::string F(float v) {
        // Nine significant digits are enough to read back the same float, so 1.5f can be compared
        // exactly after it has gone through the source text.
        char buf[64];
        std::snprintf(buf, sizeof buf, "  F_PUSH %.9g\n", double(v));
        return buf;
    }
    std::string S(const std::string& t) {
        // Each use adds an entry, so a text pushed twice is listed twice in STR0. This one is not
        // static, unlike the other argument makers, because it has to record the text in its own
        // script: build.S must be used with build.
        texts_.push_back(t);
        return "  S_PUSH \"" + t + "\"\n";
    }
    // A reference to an int global is two words, its page and its index; the ref int parameters of
    // GetAddColor take it in this form.
    static std::string R(int g) { return "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n"; }
    // REF replaces the page and index with what the global holds. The tests use this for ref
    // strings and arrays, and also to hand a string global to a plain string parameter.
    static std::string P(int g) { return R(g) + "  REF\n"; }

    // Can be called repeatedly and with different declarations, since it leaves the collected code
    // alone; the binding test makes three programs from one empty script this way.
    std::string Source(const std::string& declarations = Declarations()) const {
        std::string src = "VERS 6\nFUNC { main }\nMAIN main\nSTR0 {";
        for (const std::string& t : texts_) src += " \"" + t + "\"";
        src += " }\nGLOB {";
        // Ints, strings and arrays are declared in this order because the slot constants are
        // counted from it: the strings begin at 100 and the arrays at 100 + 4 = 104. Changing a
        // count here means changing those constants too.
        for (int g = 0; g < kInts; ++g) src += " int g" + std::to_string(g);
        for (int t = 0; t < 4; ++t) src += " string t" + std::to_string(t);
        for (int a = 0; a < 2; ++a) src += " int_array a" + std::to_string(a);
        src += " }\n";
        return src + declarations + "CODE {\nmain:\n" + code_ + "  RETURN\n}\n";
    }

private:
    std::string code_;
    std::vector<std::string> texts_;
};

// Joins two lifetimes. The parts engine belongs to the rig and lasts for the whole test, while
// each Run makes a new machine with fresh globals. A later script therefore finds the parts and
// the click mode an earlier one left, but none of its globals.
class PartsLibraryScript : public parts_testing::PartsRig {
protected:
    void SetUp() override {
        // Done before the rig is set up and before a machine is made, so that the scripts'
        // declarations bind against the program's own libraries.
        app::UseProgramLibraryRegistry();
        PartsRig::SetUp();
    }
    // Assembles, binds and runs the script on the machine.
    void Run(const Script& s, const std::vector<std::pair<std::string, std::string>>& files = {}) {
        // Assigning the new run directly would construct it while the old one still existed; the
        // reset ends the old one first.
        run.reset();  // one game folder at a time
        run = std::make_unique<MachineRun>(s.Source());
        // The files are in the folder before Init and before the script starts, so a call in the
        // script can open them.
        for (const auto& [name, bytes] : files) run->folder.Put(name, bytes);
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // Run are still reached.
        ASSERT_TRUE(run->Init());
        run->vm->Run();
    }
    // Reads int global g on page 0 of the latest run. Results needed from an earlier run must be
    // checked or copied before the next Run.
    int G(int g) { return run->Slot(0, g); }
    std::unique_ptr<MachineRun> run;
};

TEST_F(PartsLibraryScript, EveryNameBindsInItsOrderWithItsTypes) {
    // An ASSERT, because the loop below indexes the library's table by the size of this one.
    ASSERT_EQ(kFennaGUIEngineLibrary.count, std::size(kSignatures));
    for (size_t k = 0; k < std::size(kSignatures); ++k) {
        EXPECT_STREQ(kFennaGUIEngineLibrary.table[k].name, kSignatures[k].name) << k;
        // Lookup is exact and takes the first match.
        EXPECT_EQ(FindNativeFunction(kFennaGUIEngineLibrary, kSignatures[k].name), &kFennaGUIEngineLibrary.table[k]);
    }
    // A different case or a trailing space is a miss, and a miss gives a null pointer.
    EXPECT_EQ(FindNativeFunction(kFennaGUIEngineLibrary, "init"), nullptr);
    EXPECT_EQ(FindNativeFunction(kFennaGUIEngineLibrary, "SetPos "), nullptr);

    Script s;
    {
        // The script has no calls, so main is a bare RETURN and the test is about Init alone,
        // which binds the declarations; it also must not raise a message box.
        MachineRun all(s.Source());
        EXPECT_TRUE(all.Init());
        EXPECT_TRUE(all.Boxes().empty());
    }

    // A declaration whose types differ from the function's does not bind.
    MachineRun wrong(s.Source(Declarations("SetPartsMagX", "  SetPartsMagX ret=0 { 10 part  10 zoom }\n")));
    // The table has "if" for this function, int then float, and the declaration says int twice.
    // Nothing calls the function, so the mismatch is found while binding and not at a call.
    EXPECT_FALSE(wrong.Init());
    // A wrong result type too.
    MachineRun result(s.Source(Declarations("GetPartsX", "  GetPartsX ret=47 { 10 part }\n")));
    // GetPartsX gives an int, 10, and is declared here with 47, a bool; the parameter is right, so
    // the result type alone is enough to refuse it.
    EXPECT_FALSE(result.Init());
}

TEST_F(PartsLibraryScript, GettersMakeThePartWithItsDefaults) {
    Script s;
    // Part 7 is never set up, so these results are the defaults of a new part. The last two calls
    // use numbers that cannot have a part, 0 and -3.
    s.Call("GetPartsX", {Script::I(7)}, 0)
        .Call("GetPartsY", {Script::I(7)}, 1)
        .Call("GetPartsZ", {Script::I(7)}, 2)
        .Call("GetPartsShow", {Script::I(7)}, 3)
        .Call("GetPartsAlpha", {Script::I(7)}, 4)
        .Call("GetPartsClickable", {Script::I(7)}, 5)
        .Call("GetPartsOriginPosMode", {Script::I(7)}, 6)
        .Call("GetPartsMessageWindowShowLink", {Script::I(7)}, 7)
        .Call("GetPartsOriginPosMode", {Script::I(0)}, 8)
        .Call("GetPartsZ", {Script::I(-3)}, 9);
    Run(s);
    // Part 7 has x 0, y 0, z 1, is shown with alpha 255, is not clickable, has origin mode 1 and
    // no message window link. Without a part the origin mode still reads 1 but z reads 0, which
    // differs from the 1 of a real part.
    EXPECT_EQ(std::vector<int>({G(0), G(1), G(2), G(3), G(4), G(5), G(6), G(7), G(8), G(9)}),
              std::vector<int>({0, 0, 1, 1, 255, 0, 1, 0, 1, 0}));
    // Reading was enough to make part 7, while 0 and -3 added nothing, hence the count of 1.
    EXPECT_NE(List().FindParts(7), nullptr);
    EXPECT_EQ(List().FindParts(0), nullptr);
    EXPECT_EQ(List().Count(), 1u);
}

TEST_F(PartsLibraryScript, OneFunctionOfEachGroupThroughNativeCalls) {
    Script s;
    using S = Script;
    // The order of the chain matters in places: GetPartsCGName fills t0 before part 3 takes its CG
    // name from it, the motion ends before the save, and the save comes before the release. Parts
    // 1 to 9 each serve one group of functions, so that they can be checked apart after the load.
    s.Call("Init", {}, 0)
        // Part fields.
        .Call("SetPos", {S::I(1), S::I(12), S::I(-4)})
        .Call("SetShow", {S::I(1), S::I(256)})  // any non-zero word
        .Call("SetPartsMagX", {S::I(1), S::F(1.5f)})
        .Call("SetAddColor", {S::I(1), S::I(1), S::I(2), S::I(3)})
        .Call("GetAddColor", {S::I(1), S::R(10), S::R(11), S::R(12)})
        .Call("SetPartsGroupNumber", {S::I(0), S::I(3)}, 1)
        .Call("SetPartsGroupDecideClick", {S::I(3), S::I(0)})
        // Kinds, part first and slot last.
        .Call("SetPartsCG", {S::I(2), s.S("pic"), S::I(1), S::I(1)}, 2)
        .Call("GetPartsCGName", {S::I(2), S::P(kText0), S::I(1)})
        .Call("SetPartsCG", {S::I(3), S::P(kText0), S::I(0), S::I(2)}, 3)
        .Call("SetText", {S::I(4), s.S("ab"), S::I(1)}, 4)
        .Call("SetFont", {S::I(4), S::I(1), S::I(20), S::I(10), S::I(20), S::I(30), S::F(1.0f), S::I(40), S::I(50),
                          S::I(60), S::F(2.0f), S::I(1)},
              5)
        .Call("SetHGaugeRate", {S::I(5), S::I(30), S::I(60), S::I(1)}, 6)
        .Call("SetNumeralNumber", {S::I(6), S::I(123), S::I(1)}, 7)
        .Call("SetPartsRectangleDetectionSize", {S::I(7), S::I(30), S::I(40), S::I(4)}, 8)  // slot 4: none
        .Call("IsPartsFlashEnd", {S::I(8), S::I(1)}, 9)
        .Call("AddFillToPartsConstructionProcess",
              {S::I(9), S::I(1), S::I(2), S::I(3), S::I(4), S::I(5), S::I(6), S::I(7), S::I(1)}, 13)
        // Motions and clicking.
        .Call("AddMotionPos", {S::I(1), S::I(0), S::I(0), S::I(100), S::I(0), S::I(0), S::I(500)})
        .Call("BeginMotion")
        .Call("IsMotion", {}, 14)
        .Call("GetMotionEndTime", {}, 15)
        .Call("EndMotion")
        .Call("SetClickMissSoundNumber", {S::I(5)}, 16)
        .Call("BeginClick")
        .Call("GetClickPartsNumber", {}, 17)
        .Call("EndClick")
        .Call("SetThumbnailMode", {S::I(1)}, 18)
        // Save into a0, release everything, load it back.
        .Call("Save", {S::P(kArray0)}, 19)
        .Call("ReleaseAllParts")
        .Call("Load", {S::P(kArray0)}, 20)
        .Call("Load", {S::P(kArray0 + 1)}, 21)  // never allocated
        .Call("GetPartsX", {S::I(1)}, 22);
    Run(s);
    EXPECT_EQ(G(0), 1);
    EXPECT_EQ(std::vector<int>({G(10), G(11), G(12)}), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(G(1), 0);  // part 0: no part
    // Part 0 was refused, so group 3 has no member here, yet its flag is kept. It is read from the
    // engine directly, as the library has no getter for it.
    EXPECT_FALSE(Parts().GetPartsGroupFlags(3).decideByClick);
    EXPECT_EQ(G(2), 1);
    EXPECT_EQ(G(3), 1);
    EXPECT_EQ(List().GetCGSprite(3, 2)->GetCGName(), "pic");  // the name came back through the ref string
    EXPECT_EQ(G(4), 1);
    EXPECT_EQ(G(5), 1);
    EXPECT_EQ(G(6), 1);
    EXPECT_EQ(G(7), 1);
    // The slot is checked before anything is set: a slot number of 4 makes the call return false.
    EXPECT_EQ(G(8), 0);
    EXPECT_EQ(G(9), 1);  // a Flash sprite without movie has ended
    EXPECT_EQ(G(13), 1);
    EXPECT_EQ(G(14), 1);
    // The motion was added with the times 0 and 500, and the end time is the later of them.
    EXPECT_EQ(G(15), 500);
    EXPECT_EQ(G(16), 1);
    // Click mode had only just begun and no Update ran, so no part has been clicked and the number
    // is 0.
    EXPECT_EQ(G(17), 0);
    EXPECT_EQ(G(18), 1);
    EXPECT_EQ(G(19), 1);
    EXPECT_EQ(G(20), 1);
    // Loading from an array that was never allocated returns false instead of stopping the script.
    EXPECT_EQ(G(21), 0);
    // Read after the failed second load, so that load left the scene of the first in place; a part
    // newly made by the getter would give 0. The 12 is from SetPos, not from the motion, whose
    // values were 0 and 100.
    EXPECT_EQ(G(22), 12);
    // The loaded scene, read through the engine.
    fenna::CParts& p1 = Part(1);
    EXPECT_EQ(p1.y, -4);
    // SetShow was given 256, whose low byte is zero; cutting the word to a byte would have hidden
    // the part.
    EXPECT_TRUE(p1.show);
    EXPECT_EQ(p1.magX, 1.5f);
    auto* text = static_cast<fenna::CTextSprite*>(Part(4).StateSprite(1));
    // Stops the test before the pointer is used if the slot holds another kind of sprite; the
    // checks of the other kinds below do the same.
    ASSERT_EQ(Part(4).GetStateSpriteType(1), fenna::kKindText);
    EXPECT_EQ(text->CurrentStyle().size, 20);
    // SetFont's colours came as 10, 20, 30, so blue is the third of them.
    EXPECT_EQ(text->CurrentStyle().blue, 30);
    auto* gauge = static_cast<fenna::CHGaugeSprite*>(Part(5).StateSprite(1));
    ASSERT_EQ(Part(5).GetStateSpriteType(1), fenna::kKindHGauge);
    // The rate and its maximum are kept as the two numbers given, 30 and 60, and not reduced to
    // one half.
    EXPECT_EQ(gauge->rate, 30.0f);
    EXPECT_EQ(gauge->maximum, 60.0f);
    ASSERT_EQ(Part(6).GetStateSpriteType(1), fenna::kKindNumeral);
    EXPECT_EQ(static_cast<fenna::CNumeralSprite*>(Part(6).StateSprite(1))->GetNumber(), 123);
    ASSERT_EQ(Part(9).GetStateSpriteType(1), fenna::kKindConstruction);
    // The fill was added but never built in this script, so this shows that the list of commands
    // itself is saved and loaded.
    EXPECT_EQ(static_cast<fenna::CConstructionSprite*>(Part(9).StateSprite(1))->Commands().size(), 1u);
}

TEST_F(PartsLibraryScript, CGFunctionsReplaceATextSpriteAndThumbnailsNeedInit) {
    Script s;
    using S = Script;
    s.Call("SetText", {S::I(1), s.S("x"), S::I(1)}, 0)
        .Call("GetPartsCGName", {S::I(1), S::P(kText0), S::I(1)})
        .Call("SetThumbnailMode", {S::I(1)}, 1)
        .Call("SetThumbnailReductionSize", {S::I(2)}, 2);
    Run(s);
    // The text was set successfully first, so the CG kind found below is the work of
    // GetPartsCGName: asking for a CG name turns the slot into a CG sprite.
    EXPECT_EQ(G(0), 1);
    EXPECT_EQ(Part(1).GetStateSpriteType(1), fenna::kKindCG);
    EXPECT_EQ(G(1), 1);
    EXPECT_EQ(G(2), 1);
    // Without parts list (before Init) both are false.
    Parts().Release();
    Script again;
    again.Call("SetThumbnailMode", {S::I(1)}, 1).Call("SetThumbnailReductionSize", {S::I(2)}, 2);
    // A new machine with new globals, so the zeros below cannot be confused with the ones the
    // first script stored.
    Run(again);
    EXPECT_EQ(G(1), 0);
    EXPECT_EQ(G(2), 0);
    // Gives the engine its parts list back, so that the test does not end in the released state.
    Parts().Init();
}

}  // namespace

namespace {

// A movie of two frames that loops: a 4 x 2 bitmap of one colour (red 200,
// green 40) at the part's place, and a jump back to the first frame. Run to
// its end (as a load does) it stops after the jump, the bitmap still shown.
std::vector<uint8_t> LoopingMovie() {
    std::vector<uint8_t> argb;
    // Eight pixels for the 4 x 2 bitmap, each as alpha, red, green, blue.
    for (int i = 0; i < 8; ++i) argb.insert(argb.end(), {255, 200, 40, 0});
    fixtures::SwfFill fill;
    fill.type = 0x41;
    // The ids tie the movie together: bitmap 1 fills shape 2, and shape 2 is what gets placed.
    fill.bitmapId = 1;
    fixtures::SwfPlace place;
    place.depth = 1;
    place.hasCharacter = true;
    place.characterId = 2;
    place.hasMatrix = true;
    fixtures::SwfTags t;
    t.DefineBitsLossless(36, 1, 5, 4, 2, argb);
    // Shape bounds are in twips, 20 to a pixel, so 4 x 2 pixels become 80 x 40.
    t.DefineShape(2, {0, 4 * 20, 0, 2 * 20}, {fill});
    t.PlaceObject2(place);
    t.ShowFrame();
    // The action stands after the first ShowFrame and so belongs to the second frame; the bitmap
    // is not removed and stays in view there.
    t.DoAction(fixtures::SwfActions().GotoAndPlay(1).End());
    t.ShowFrame();
    t.End();
    fixtures::SwfHeader h;
    // Must agree with the number of ShowFrame tags above.
    h.frameCount = 2;
    return fixtures::WriteSWF(t, h);
}

// A screen the script builds (a button, a gauge, a numeral, a text, a
// drawn panel and a movie), clicked through headless input, then saved and loaded in the
// script: the frames show the pictures the layout asks for.
TEST_F(PartsLibraryScript, AScreenClickedSavedAndLoaded) {
    using S = Script;
    Script build;
    // The results g0 to g9 are all bools and are checked in one loop after the run. Part 10 gets a
    // normal picture in slot 1 and an on-cursor picture in slot 2. BeginClick is not ended here,
    // so the later scripts still run in click mode.
    build.Call("Init", {}, 0)
        .Call("SetPartsCG", {S::I(10), build.S("pic"), S::I(0), S::I(1)}, 1)
        .Call("SetPartsCG", {S::I(10), build.S("small"), S::I(0), S::I(2)}, 2)
        .Call("SetPos", {S::I(10), S::I(100), S::I(100)})
        .Call("SetClickable", {S::I(10), S::I(1)})
        .Call("SetHGaugeCG", {S::I(11), build.S("pic"), S::I(1)}, 3)
        .Call("SetHGaugeRate", {S::I(11), S::I(50), S::I(100), S::I(1)}, 4)
        .Call("SetPos", {S::I(11), S::I(300), S::I(100)})
        .Call("SetNumeralCG", {S::I(12), build.S("pic"), S::I(1)}, 5)
        .Call("SetNumeralNumber", {S::I(12), S::I(42), S::I(1)}, 6)
        .Call("SetText", {S::I(13), build.S("\x83\x65"), S::I(1)}, 7)
        .Call("AddCreatePixelOnlyToPartsConstructionProcess", {S::I(14), S::I(8), S::I(8), S::I(1)})
        .Call("AddFillToPartsConstructionProcess",
              {S::I(14), S::I(0), S::I(0), S::I(8), S::I(8), S::I(10), S::I(20), S::I(30), S::I(1)})
        .Call("BuildPartsConstructionProcess", {S::I(14), S::I(1)}, 8)
        .Call("SetPos", {S::I(14), S::I(500), S::I(500)})
        .Call("SetPartsFlash", {S::I(15), build.S("m.swf"), S::I(1)}, 9)
        .Call("SetPos", {S::I(15), S::I(600), S::I(100)})
        .Call("BeginClick")
        .Call("Update", {S::I(16), S::I(0)});
    // Away from the button at (100, 100), so the first frame shows its normal picture.
    main.cursorX = main.cursorY = 0;
    main.debugMode = true;  // the movie is read as a loose file of the running game's folder
    const std::vector<uint8_t> movie = LoopingMovie();
    // Built from a range, so zero bytes within the movie are kept.
    const std::vector<std::pair<std::string, std::string>> files = {{"m.swf", std::string(movie.begin(), movie.end())}};
    Run(build, files);
    for (int g = 0; g <= 9; ++g) EXPECT_EQ(G(g), 1) << g;
    Render();
    // The button's picture (20 x 10) and the left half of the gauge.
    EXPECT_EQ(Pixel(110, 105), std::vector<int>({80, 40, 200}));
    // The gauge uses the 20 pixel wide picture at 50 of 100, so x 300 to 309 is drawn: 305 is
    // inside and 315 is not. The colours fit a picture with blue 8x, green 8y and red 200, since
    // pixel (5, 0) gives 40, 0, 200.
    EXPECT_EQ(Pixel(305, 100), std::vector<int>({40, 0, 200}));
    EXPECT_EQ(Pixel(315, 100), std::vector<int>({0, 0, 0}));
    // Pixel lists blue, green, red, so the fill of 10, 20, 30 reads back reversed. The panel
    // covers 8 x 8 from (500, 500).
    EXPECT_EQ(Pixel(503, 503), std::vector<int>({30, 20, 10}));
    const std::vector<int> moviePixel = Pixel(601, 100);  // the renderer rounds the movie's colour by at most 1
    EXPECT_EQ(moviePixel[0], 0);
    EXPECT_NEAR(moviePixel[1], 40, 1);
    EXPECT_NEAR(moviePixel[2], 200, 1);
    // The movie is 4 pixels wide from x 600, so 605 lies beyond it.
    EXPECT_EQ(Pixel(605, 100), std::vector<int>({0, 0, 0}));
    // One point from each of four parts, kept as the picture to find again after the load.
    const std::vector<std::vector<int>> before = {Pixel(110, 105), Pixel(305, 100), Pixel(503, 503), Pixel(601, 100)};

    Script step;
    // One frame of input handling followed by a question for the clicked part. The same script is
    // run for hovering, pressing and releasing.
    step.Call("Update", {S::I(16), S::I(0)}).Call("GetClickPartsNumber", {}, 0);
    // On the button: the on-cursor picture (5 x 3) leaves (110, 105) empty.
    main.cursorX = 102, main.cursorY = 101;
    Run(step);
    Render();
    EXPECT_EQ(Pixel(110, 105), std::vector<int>({0, 0, 0}));
    // Pixel (2, 1) of the small picture, by the same colour rule: 2 * 8 = 16 and 1 * 8 = 8.
    EXPECT_EQ(Pixel(102, 101), std::vector<int>({16, 8, 200}));
    // A click needs an update with the key down and another after it is up. Both runs write g0,
    // but in separate machines, so the check below sees the answer after the release.
    main.keysDown.insert(1);
    Run(step);
    main.keysDown.erase(1);
    Run(step);
    EXPECT_EQ(G(0), 10);

    Script saveLoad;
    // Click mode ends before the save. The cursor is still over the button, but without click mode
    // the loaded part shows its normal picture, which the comparison with the first frame relies
    // on.
    saveLoad.Call("EndClick")
        .Call("Save", {S::P(kArray0)}, 0)
        .Call("ReleaseAllParts")
        .Call("Load", {S::P(kArray0)}, 1)
        .Call("Update", {S::I(16), S::I(0)})
        .Call("GetPartsX", {S::I(11)}, 2);
    Run(saveLoad, files);  // the loaded movie is read again
    EXPECT_EQ(G(0), 1);
    EXPECT_EQ(G(1), 1);
    // The x given to the gauge before the save; had the load not brought part 11 back, the getter
    // would have made a new one at 0.
    EXPECT_EQ(G(2), 300);
    Render();
    // Compared exactly, even the movie's pixel: both frames come from the same renderer, so its
    // rounding is the same in each.
    EXPECT_EQ(before, (std::vector<std::vector<int>>{Pixel(110, 105), Pixel(305, 100), Pixel(503, 503),
                                                     Pixel(601, 100)}));
}

}  // namespace
