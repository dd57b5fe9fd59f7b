// Every DrawGraph function called by a script through the real native-call
// path, family by family. Gateways are compared with the pixel engine called
// directly on the clipped rectangle (worked out by hand for each family) and
// with clamped levels; then each content flag the function needs is taken
// away in turn and nothing may change. The library's own routines are checked
// against worked examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graph/drawgraph/drawgraph_test_support.h"
#include "graph/drawgraph/app.h"
#include "graph/drawgraph/functions.h"
#include "graph/drawgraph/shapes.h"
#include "graph/engine/surface_test_support.h"
#include "app/program.h"
#include "tests/support/machine_test_support.h"

namespace {

using drawgraph::testing::Component;
using graph::testing::GuardedSurface;
using orvanevm::testing::MachineRun;

// A script argument: an int, a float, or a reference to global slot `i`.
struct Arg {
    // Selects which field counts: i holds the int value for Int and the global slot number for
    // Ref, while f is read for Float alone.
    enum Kind { Int, Float, Ref } kind;
    int i = 0;
    float f = 0;
};
// These one-letter makers keep the argument tables short. I(300) pushes the number 300, F(1.5f)
// pushes a float, and R(3) pushes a reference to global slot 3, so the call can write there.
Arg I(int v) { return {Arg::Int, v, 0}; }
Arg F(float v) { return {Arg::Float, 0, v}; }
Arg R(int slot) { return {Arg::Ref, slot, 0}; }

// Turns a descriptor's type code into the word the assembler's declaration syntax uses. A code
// outside the list fails the test but still yields "int", so the declaration text can be finished
// and the failure names the code.
std::string TypeName(int32_t code) {
    switch (code) {
        case 0: return "void";
        case 10: return "int";
        case 11: return "float";
        case 18: return "ref_int";
        case 47: return "bool";
    }
    ADD_FAILURE() << "type " << code;
    return "int";
}

// The library's declaration, written from its own descriptors.
std::string Declarations() {
    std::string out = "HLL0 { DrawGraph {\n";
    for (const NativeFunction& f : drawgraph::Functions()) {
        // Parameter names are made up as p0, p1 and so on; the function name and the types come
        // from the descriptor. BindingIsExactAndTyped shows that a wrong name or type makes Init
        // fail, so these parts must be copied exactly.
        out += std::string("  ") + f.name + " ret=" + TypeName(f.returnType) + " {";
        for (int k = 0; k < f.paramCount; ++k) out += " " + TypeName(f.paramTypes[k]) + " p" + std::to_string(k);
        out += " }\n";
    }
    return out + "} }\n";
}

// One library call in a script. A resultSlot of -1 means the call is emitted without any store
// after it; 0 or more names the global that receives the return value.
struct ScriptCall {
    std::string name;
    std::vector<Arg> args;
    int resultSlot = -1;  // global slot for a result
};

// Slots 0 to 7 exist in each script. Result slots, references and the initial list must stay
// within them.
constexpr int kGlobals = 8;

// Assembles the calls into one script, runs it and returns the run (for its slots).
std::unique_ptr<MachineRun> RunScript(const std::vector<ScriptCall>& calls, const std::vector<int>& initial = {}) {
    // The registry has to be in place before Init, which resolves the DrawGraph declaration in the
    // script.
    app::UseProgramLibraryRegistry();
    std::string src = "VERS 6\nFUNC { main }\nMAIN main\nGLOB {";
    for (int g = 0; g < kGlobals; ++g) src += " int g" + std::to_string(g);
    src += " }\n" + Declarations() + "CODE {\nmain:\n";
    // Start values are set by instructions at the head of main, so they are in place before the
    // first library call. Globals past the end of the list get no assignment.
    for (size_t g = 0; g < initial.size(); ++g)
        src += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n  PUSH " + std::to_string(initial[g]) +
               "\n  ASSIGN\n  POP\n";
    for (const ScriptCall& c : calls) {
        // The destination reference goes on the stack before the arguments. After the call the
        // stack then holds page, slot and result in the order ASSIGN takes them; pushing the
        // reference later would mix it with the call's arguments.
        if (c.resultSlot >= 0) src += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(c.resultSlot) + "\n";
        for (const Arg& a : c.args) {
            char buf[64];
            switch (a.kind) {
                case Arg::Int: src += "  PUSH " + std::to_string(a.i) + "\n"; break;
                // Nine significant digits are enough to bring a 32-bit float back exactly from
                // text, so the script passes the same bits that the reference code uses.
                case Arg::Float:
                    std::snprintf(buf, sizeof buf, "  F_PUSH %.9g\n", double(a.f));
                    src += buf;
                    break;
                // A reference takes two stack entries, the page and then the slot, where the other
                // kinds take one.
                case Arg::Ref: src += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(a.i) + "\n"; break;
            }
        }
        src += "  CALLHLL DrawGraph " + c.name + "\n";
        if (c.resultSlot >= 0) src += "  ASSIGN\n  POP\n";
    }
    src += "  RETURN\n}\n";
    // The run is returned on the heap so that the caller can still read its global slots after the
    // script has ended.
    auto run = std::make_unique<MachineRun>(src);
    EXPECT_TRUE(run->Init());
    run->vm->Run();
    return run;
}


// Content flags of the three surfaces a function may use.
enum : unsigned { DP = 1, DA = 2, SP = 4, SA = 8, BP = 16, BA = 32, kAll = 63 };

// Destination 24 x 20 (sprite 1), source 20 x 16 (sprite 2), back 20 x 16
// (sprite 3), filled from one seed so that two scenes start equal.
struct Scene {
    // The scene owns its surfaces, and Register hands out plain pointers to them, so a scene must
    // outlive the script run that draws on it.
    std::unique_ptr<GuardedSurface> d, s, b;
    // The surfaces are filled in a fixed order from one generator. Two scenes built with the same
    // flags and seed therefore hold the same bytes, which lets one be drawn by script and the
    // other by the reference.
    explicit Scene(unsigned flags, unsigned seed = 7) {
        d = std::make_unique<GuardedSurface>(24, 20, flags & DP, flags & DA);
        s = std::make_unique<GuardedSurface>(20, 16, flags & SP, flags & SA);
        b = std::make_unique<GuardedSurface>(20, 16, flags & BP, flags & BA);
        std::mt19937 rng(seed);
        d->Randomise(rng);
        s->Randomise(rng);
        b->Randomise(rng);
    }
    // Replaces the whole sprite table, so a test that wants sprites 4 and up must add them after
    // this call, or they are lost.
    void Register(Component& c) { c.sprites.sprites = {{1, d.get()}, {2, s.get()}, {3, b.get()}}; }
    // The source and back surfaces are included as well as the destination, so a function that
    // writes into its own input is caught too.
    std::vector<std::vector<uint8_t>> Bytes() const { return {d->Snapshot(), s->Snapshot(), b->Snapshot()}; }
};

// Equal byte sets, or where they first differ.
testing::AssertionResult Same(const std::vector<std::vector<uint8_t>>& a, const std::vector<std::vector<uint8_t>>& b) {
    // Counts and sizes are compared before any byte, which keeps the indexing below within both
    // vectors. The first difference ends the search and is reported with its surface (0
    // destination, 1 source, 2 back) and byte offset.
    if (a.size() != b.size()) return testing::AssertionFailure() << "surface counts differ";
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size()) return testing::AssertionFailure() << "surface " << k << " sizes differ";
        for (size_t i = 0; i < a[k].size(); ++i)
            if (a[k][i] != b[k][i])
                return testing::AssertionFailure() << "surface " << k << " byte " << i << ": " << int(a[k][i])
                                                   << " vs " << int(b[k][i]);
    }
    return testing::AssertionSuccess();
}

using Ref = std::function<void(IGraph3*, ISurface* d, ISurface* s, ISurface* b)>;

// One function to check. The extras follow the family's shared arguments, need holds the flags
// without which nothing may be drawn, and ref draws the expected picture. A need of 0 says that
// the function draws whatever the flags are.
struct Row {
    const char* name;
    std::vector<Arg> extras;
    unsigned need;
    Ref ref;
};

// Takes the first list by value, so the shared base arguments are left unchanged for the next row.
std::vector<Arg> Join(std::vector<Arg> a, const std::vector<Arg>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs each row through a script: it must match the reference, and draw nothing
// without any one of the flags it needs (or, needing none, draw with none).
void CheckFamily(const std::vector<Arg>& base, const std::vector<Row>& rows) {
    // Each row gets fresh components and scenes, so nothing drawn by one function can reach the
    // next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Arg> args = Join(base, row.extras);
        // The value ~0u only marks a pass to skip. A row with needs runs once here, with flags 63;
        // a row with need 0 runs twice, with 63 and with 0, and must match its reference both
        // times.
        for (unsigned flags : {unsigned(kAll), row.need ? ~0u : 0u}) {
            if (flags == ~0u) continue;
            Component c;
            Scene got(flags), want(flags);
            got.Register(c);
            // Taken before the script runs. As both scenes start equal, it also serves below to
            // show that the reference changed something; without that, a function that did nothing
            // could pass.
            const auto before = got.Bytes();
            RunScript({{row.name, args}});
            // The script has already run by now, on an engine that this function did not
            // initialise. Init is called here only for the direct reference call that follows.
            c.Engine()->Init();
            row.ref(c.Engine(), want.d.get(), want.s.get(), want.b.get());
            EXPECT_FALSE(Same(want.Bytes(), before)) << "the reference draws nothing: a weak case";
            EXPECT_TRUE(Same(got.Bytes(), want.Bytes())) << "flags " << flags;
        }
        // The bits run 1, 2, 4, 8, 16, 32 and stop at 64, which is above kAll. For a need of DP |
        // SP (5) the two passes use flags 62 and 59, each lacking exactly one needed bit.
        for (unsigned bit = 1; bit < kAll; bit <<= 1) {
            if (!(row.need & bit)) continue;
            Component c;
            Scene got(kAll & ~bit);
            got.Register(c);
            const auto before = got.Bytes();
            RunScript({{row.name, args}});
            EXPECT_TRUE(Same(got.Bytes(), before)) << "drew without flag " << bit;
        }
    }
}

// (dx -3, dy 2) from (sx 1, sy -2), 30 x 10, clips to (0, 4) from (4, 0), 16 x 8.
#define BLK(op, ...) [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->op(D, 0, 4, S, 4, 0, 16, 8 __VA_OPT__(,) __VA_ARGS__); }
// Traced: dx -3 cuts 3 columns, giving dx 0, sx 4 and width 27; sy -2 cuts 2 rows, giving sy 0, dy
// 4 and height 8. The source, 20 wide, has 16 columns left from 4, so the width ends at 16. The
// macro above and OwnBlock hold these results as constants and must change together with this
// list.
const std::vector<Arg> kBlockArgs = {I(1), I(-3), I(2), I(2), I(1), I(-2), I(30), I(10)};

TEST(DrawGraphScript, BlockGateways) {
    // Out-of-range extras show which values are clamped: CopyBright is given 300 and its reference
    // 255, while CopySprite, CopyUseAMapUnder, CopyUseAMapBorder and the two blurs hand their
    // numbers to the engine as they are. CopyWithAlphaMap has need 0, so it must also draw on
    // surfaces without flags.
    CheckFamily(kBlockArgs, {
        {"Copy", {}, DP | SP, BLK(Copy)},
        {"CopyBright", {I(300)}, DP | SP, BLK(CopyBright, 255)},
        {"CopyAMap", {}, DA | SA, BLK(CopyAMap)},
        {"CopySprite", {I(300), I(-1), I(7)}, DP | SP, BLK(CopySprite, 300, -1, 7)},
        {"CopyUseAMapUnder", {I(300)}, DP | SP | SA, BLK(CopyUseAMapUnder, 300)},
        {"CopyUseAMapBorder", {I(-9)}, DP | SP | SA, BLK(CopyUseAMapBorder, -9)},
        {"CopyAMapMax", {}, DA | SA, BLK(CopyAMapMax)},
        {"CopyAMapMin", {}, DA | SA, BLK(CopyAMapMin)},
        {"Blend", {I(300)}, DP | SP, BLK(Blend, 255)},
        {"BlendSrcBright", {I(300), I(128)}, DP | SP, BLK(BlendSrcBright, 255, 128)},
        {"BlendAddSatur", {}, DP | SP, BLK(BlendAddSatur)},
        {"BlendAMap", {}, DP | SP | SA, BLK(BlendAMap)},
        {"BlendAMapSrcOnly", {}, DP | SP | SA, BLK(BlendAMapSrcOnly)},
        {"BlendAMapColor", {I(300), I(-1), I(40)}, DP | SA, BLK(BlendAMapColor, 255, 0, 40)},
        {"BlendAMapColorAlpha", {I(10), I(20), I(30), I(999)}, DP | SA, BLK(BlendAMapColorAlpha, 10, 20, 30, 255)},
        {"BlendAMapAlpha", {I(128)}, DP | SP | SA, BLK(BlendAMapAlpha, 128)},
        {"BlendAMapBright", {I(256)}, DP | SP | SA, BLK(BlendAMapBright, 255)},
        {"BlendAMapAlphaSrcBright", {I(300), I(-1)}, DP | SP | SA, BLK(BlendAMapAlphaSrcBright, 255, 0)},
        {"BlendUseAMapColor", {I(1), I(2), I(3), I(400)}, DP | SP | SA,
         [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->BlendUseAMapColor(D, 0, 4, 16, 8, S, 4, 0, 1, 2, 3, 255); }},
        {"BlendScreen", {}, DP | SP, BLK(BlendScreen)},
        {"BlendMultiply", {}, DP | SP, BLK(BlendMultiply)},
        {"BlendScreenAlpha", {I(77)}, DP | SP, BLK(BlendScreenAlpha, 77)},
        {"SaturDP_DPxSA", {}, DP | SA, BLK(SaturDP_DPxSA)},
        {"ScreenDA_DAxSA", {}, DA | SA, BLK(ScreenDA_DAxSA)},
        {"AddDA_DAxSA", {}, DA | SA, BLK(AddDA_DAxSA)},
        {"SpriteCopyAMap", {I(300)}, DA | SA, BLK(SpriteCopyAMap, 255)},
        {"BlendDA_DAxSA", {}, DA | SA, BLK(BlendDA_DAxSA)},
        {"SubDA_DAxSA", {}, DA | SA, BLK(SubDA_DAxSA)},
        {"CopyReverseLR", {}, DP | SP, BLK(CopyReverseLR)},
        {"CopyReverseUD", {}, DP | SP, BLK(CopyReverseUD)},
        {"CopyReverseAMapLR", {}, DA | SA, BLK(CopyReverseAMapLR)},
        {"CopyReverseAMapUD", {}, DA | SA, BLK(CopyReverseAMapUD)},
        {"CopyWidthBlur", {I(2)}, DP | SP, BLK(CopyWidthBlur, 2)},
        {"CopyHeightBlur", {I(300)}, DP | SP, BLK(CopyHeightBlur, 300)},
        {"CopyWithAlphaMap", {}, 0, BLK(CopyWithAlphaMap)},
    });
}

// The library's own block routines, written out per pixel over the clipped block.
template <class F>
Ref OwnBlock(F f) {
    // The per-pixel rule is captured by copy because the returned function outlives this call. It
    // receives block coordinates, i from 0 to 15 and j from 0 to 7; the rule itself adds the
    // offsets, destination (i, 4 + j) and source (4 + i, j).
    return [f](IGraph3*, ISurface* D, ISurface* S, ISurface*) {
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 16; ++i) f(D, S, i, j);
    };
}

// Byte 3 of a pixel is its alpha; bytes 0 to 2 hold the colour, blue first.
uint8_t AlphaAt(ISurface* s, int x, int y) { return s->GetPixelAddress(x, y)[3]; }

TEST(DrawGraphScript, OwnBlockRoutines) {
    // These rows have no engine call to compare with, so each rule is spelled out. Since whole
    // surfaces are compared, the bytes a rule leaves out must stay as they were: alpha for the
    // colour routines, colour for the alpha blurs.
    CheckFamily(kBlockArgs, {
        {"CopyColorReverse", {}, DP | SP, OwnBlock([](ISurface* D, ISurface* S, int i, int j) {
             // Only the three colour bytes are inverted, so 10 becomes 245; the destination keeps
             // its own alpha.
             for (int k = 0; k < 3; ++k) D->GetPixelAddress(i, 4 + j)[k] = 255 - S->GetPixelAddress(4 + i, j)[k];
         })},
        {"CopyGrayscale", {}, DP | SP, OwnBlock([](ISurface* D, ISurface* S, int i, int j) {
             // The weights 601, 306 and 117 add up to 1024, so the shift by 10 brings the sum back
             // to 0..255 and white stays 255. For bytes 10, 20, 30 the sum is 12020 + 9180 + 1170
             // = 22370, which gives 21.
             const uint8_t* p = S->GetPixelAddress(4 + i, j);
             const int y = (601 * p[1] + 306 * p[2] + 117 * p[0]) >> 10;
             for (int k = 0; k < 3; ++k) D->GetPixelAddress(i, 4 + j)[k] = uint8_t(y);
         })},
        {"CopyReverseLRWithAMap", {}, 0, OwnBlock([](ISurface* D, ISurface* S, int i, int j) {
             // Mirrors inside the clipped block: column 0 takes source column 19 and column 15
             // takes column 4. All four bytes move, alpha included.
             std::memcpy(D->GetPixelAddress(i, 4 + j), S->GetPixelAddress(4 + 15 - i, j), 4);
         })},
        {"CopyReverseUDWithAMap", {}, 0, OwnBlock([](ISurface* D, ISurface* S, int i, int j) {
             // The block's row 0 takes source row 7 and row 7 takes row 0, with alpha.
             std::memcpy(D->GetPixelAddress(i, 4 + j), S->GetPixelAddress(4 + i, 7 - j), 4);
         })},
        // Radius 2 along rows of 16 and radius 300 along columns of 8 (which becomes 3).
        {"CopyAMapWidthBlur", {I(2)}, DA | SA, OwnBlock([](ISurface* D, ISurface* S, int i, int j) {
             // The window is clamped to the block, not to the surface. At i = 0 it reads source
             // columns 4, 4, 4, 5, 6, although columns 0 to 3 exist. The divisor stays 5 at the
             // edges because the repeated samples are counted, and the division drops the
             // fraction.
             int sum = 0;
             for (int t = -2; t <= 2; ++t) sum += AlphaAt(S, 4 + std::clamp(i + t, 0, 15), j);
             D->GetPixelAddress(i, 4 + j)[3] = uint8_t(sum / 5);
         })},
        {"CopyAMapHeightBlur", {I(300)}, DA | SA, OwnBlock([](ISurface* D, ISurface* S, int i, int j) {
             // With radius 3 the window has 7 rows, the largest odd window that fits in 8. At j =
             // 0 it reads rows 0, 0, 0, 0, 1, 2, 3, and the sum is divided by 7.
             int sum = 0;
             for (int t = -3; t <= 3; ++t) sum += AlphaAt(S, 4 + i, std::clamp(j + t, 0, 7));
             D->GetPixelAddress(i, 4 + j)[3] = uint8_t(sum / 7);
         })},
    });
}

// (x -2, y 15), 10 x 10, clips to (0, 15), 8 x 5.
#define AREA(op, ...) [](IGraph3* g, ISurface* D, ISurface*, ISurface*) { g->op(D, 0, 15, 8, 5 __VA_OPT__(,) __VA_ARGS__); }

// T[c][d] by its rule, for the overlay references.
int Overlay(int c, int d) {
    // The destination value d picks the branch, not the fill colour c. For c = 255 and d = 100 the
    // first gives 51000 / 255 = 200. For c = 0 and d = 200 the second gives 2 * 200 - 255 = 145.
    // The integer divisions are part of the expected result, so reordering the terms could change
    // a byte.
    const int v = d < 128 ? 2 * c * d / 255 : 2 * (c + d - c * d / 255) - 255;
    return std::clamp(v, 0, 255);
}

TEST(DrawGraphScript, AreaFunctions) {
    // Every level in this family is expected clamped to 0..255: the 300s become 255 and the
    // negative values 0 in the references. The area loses 2 columns on the left and 5 rows at the
    // bottom, as the destination has 20 rows.
    CheckFamily({I(1), I(-2), I(15), I(10), I(10)}, {
        {"Fill", {I(300), I(-1), I(9)}, DP, AREA(Fill, 255, 0, 9)},
        {"FillAlphaColor", {I(1), I(2), I(3), I(300)}, DP, AREA(FillAlphaColor, 1, 2, 3, 255)},
        {"FillAMap", {I(-3)}, DA, AREA(FillAMap, 0)},
        {"FillAMapOverBorder", {I(300), I(100)}, DA, AREA(FillAMapOverBorder, 255, 100)},
        {"FillAMapUnderBorder", {I(5), I(-5)}, DA, AREA(FillAMapUnderBorder, 5, 0)},
        {"FillAMapGradationUD", {I(0), I(300)}, DA, AREA(FillAMapGradationUD, 0, 255)},
        {"FillScreen", {I(10), I(300), I(20)}, DP, AREA(FillScreen, 10, 255, 20)},
        {"FillMultiply", {I(128), I(128), I(-1)}, DP, AREA(FillMultiply, 128, 128, 0)},
        {"BrightDestOnly", {I(-5)}, DP, AREA(BrightDestOnly, 0)},
        {"FillWithAlpha", {I(300), I(1), I(2), I(-4)}, 0, AREA(FillWithAlpha, 255, 1, 2, 0)},
        {"FillOverlay", {I(300), I(-7), I(128)}, DP, [](IGraph3*, ISurface* D, ISurface*, ISurface*) {
             // Worked out by hand over the clipped area, rows 15 to 19 and columns 0 to 7.
             for (int j = 15; j < 20; ++j)
                 for (int i = 0; i < 8; ++i) {
                     uint8_t* p = D->GetPixelAddress(i, j);
                     // The script's colour 300, -7, 128 is clamped to 255, 0, 128 and stored in
                     // reverse: the first argument goes to byte 2 and the last to byte 0.
                     p[0] = uint8_t(Overlay(128, p[0])), p[1] = uint8_t(Overlay(0, p[1])), p[2] = uint8_t(Overlay(255, p[2]));
                 }
         }},
        {"FillOverlayAlpha", {I(300), I(-7), I(128), I(200)}, DP, [](IGraph3*, ISurface* D, ISurface*, ISurface*) {
             // The clamped colour in byte order, so that k[c] belongs to p[c].
             const int k[3] = {128, 0, 255};
             for (int j = 15; j < 20; ++j)
                 for (int i = 0; i < 8; ++i) {
                     uint8_t* p = D->GetPixelAddress(i, j);
                     for (int c = 0; c < 3; ++c) {
                         // The change towards the overlay value is scaled by 200 / 256 and rounded
                         // down, also when it is negative. With p = 100 and an overlay of 0 the
                         // product is -20000, the floor of -78.125 is -79, and the byte becomes
                         // 21. Plain integer division would round towards zero and give 22.
                         const int prod = (Overlay(k[c], p[c]) - p[c]) * 200;
                         p[c] = uint8_t(p[c] + int(std::floor(prod / 256.0)));
                     }
                 }
         }},
    });
}

// Destination (-4, 2, 48, 10) from source (0, -2, 24, 10) keeps the scale 2 : 1
// and clips to (0, 4, 24, 8) from (2, 0, 12, 8).
#define STR_I(op, ...) [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->op(D, 0, 4, 24, 8, S, 2.0f, 0.0f, 12.0f, 8.0f __VA_OPT__(,) __VA_ARGS__); }
// Differs from the macro above only in passing the destination rectangle as floats too, which the
// interpolating calls take.
#define STR_F(op) [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->op(D, 0.0f, 4.0f, 24.0f, 8.0f, S, 2.0f, 0.0f, 12.0f, 8.0f); }

TEST(DrawGraphScript, ScaledAndTiledCopies) {
    // Traced: destination x -4 drops 4 of 48 columns, which is 2 of the source's 24, so the source
    // starts at 2. The 24 visible columns then need 12 source columns. Vertically the scale is 1 :
    // 1, so source y -2 moves both starts down by 2 and leaves 8 rows. Of the two bilinear and
    // plain copies with alpha map, the plain one needs no flags and the bilinear one needs all
    // four.
    CheckFamily({I(1), I(-4), I(2), I(48), I(10), I(2), I(0), I(-2), I(24), I(10)}, {
        {"CopyStretch", {}, DP | SP, STR_I(CopyStretch)},
        {"CopyStretchBlend", {I(300)}, DP | SP, STR_I(CopyStretchBlend, 255)},
        {"CopyStretchBlendAMap", {}, DP | SP | SA, STR_I(CopyStretchBlendAMap)},
        {"CopyStretchAMap", {}, DA | SA, STR_I(CopyStretchAMap)},
        {"CopyStretchInterp", {}, DP | SP, STR_F(CopyStretchInterp)},
        {"CopyStretchAMapInterp", {}, DA | SA, STR_F(CopyStretchAMapInterp)},
        {"CopyReduce", {}, DP | SP, [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->CopyReduce(D, 0, 4, 24, 8, S, 2, 0, 12, 8); }},
        {"CopyReduceAMap", {}, DA | SA, [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->CopyReduceAMap(D, 0, 4, 24, 8, S, 2, 0, 12, 8); }},
        {"CopyStretchWithAlphaMap", {}, 0, STR_I(CopyStretchWithAlphaMap)},
        {"CopyStretchBilinearWithAlphaMap", {}, DP | DA | SP | SA, STR_F(CopyStretchBilinearWithAlphaMap)},
    });
    // Area (-2, 15, 10, 10) clips to (0, 15, 8, 5); the tile (-1, 3, 6, 20) is cut
    // to the source as (0, 3, 5, 13); the pattern's offset stays.
    CheckFamily({I(1), I(-2), I(15), I(10), I(10), I(2), I(-1), I(3), I(6), I(20), I(7), I(-3)}, {
        {"CopyTextureWrap", {}, DP | SP, [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->CopyTextureWrap(D, 0, 15, 8, 5, S, 0, 3, 5, 13, 7, -3); }},
        {"CopyTextureWrapAlpha", {I(300)}, DP | SP, [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->CopyTextureWrapAlpha(D, 0, 15, 8, 5, S, 0, 3, 5, 13, 7, -3, 255); }},
    });
}

TEST(DrawGraphScript, RotatingCopies) {
    // Source (-2, 1, 30, 10) clips against both surfaces to (0, 1, 20, 10) with
    // the block's destination start moved to (2, 0); the angle goes in radians.
    const float rad = float(30.0 * 3.1415927410125732 / 180.0);
    // Static storage lets the captureless lambdas below read the angle; an ordinary local would
    // need a capture. The script passes 30 degrees, and the engine call expects about 0.5236.
    static float kRad;
    kRad = rad;
    // Both functions write through a rotated block and need the destination's pixel and alpha
    // flags; the UseAMap form needs the source's alpha flag as well.
    CheckFamily({I(1), I(2), I(-2), I(1), I(30), I(10), F(30.0f), F(1.5f)}, {
        {"CopyRotZoom", {}, DP | DA | SP, [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->CopyRotZoom(D, 2, 0, S, 0, 1, 20, 10, kRad, 1.5f); }},
        {"CopyRotZoomUseAMap", {}, DP | DA | SP | SA, [](IGraph3* g, ISurface* D, ISurface* S, ISurface*) { g->CopyRotZoomUseAMap(D, 2, 0, S, 0, 1, 20, 10, kRad, 1.5f); }},
    });
    // Card turns: the rectangle (-1, 2, 30, 10) is cut to the back surface as (0, 2, 20, 10).
#define CARD(op, need) {#op, {}, need, [](IGraph3* g, ISurface* D, ISurface* S, ISurface* B) { g->op(D, 0, 0, S, B, 0, 2, 20, 10, 60.0f, 1.0f); }}
    // The angle reaches these engine calls unchanged, as 60 and not in radians, unlike the
    // rotations above. The plain turns need pixels on both card faces, and the UseAMap forms also
    // need alpha on both.
    CheckFamily({I(1), I(2), I(3), I(-1), I(2), I(30), I(10), F(60.0f), F(1.0f)}, {
        CARD(CopyRotateY, DP | DA | SP | BP),
        CARD(CopyRotateYUseAMap, DP | DA | SP | SA | BP | BA),
        CARD(CopyRotateYFixL, DP | DA | SP | BP),
        CARD(CopyRotateYFixR, DP | DA | SP | BP),
        CARD(CopyRotateYFixLUseAMap, DP | DA | SP | SA | BP | BA),
        CARD(CopyRotateYFixRUseAMap, DP | DA | SP | SA | BP | BA),
        CARD(CopyRotateX, DP | DA | SP | BP),
        CARD(CopyRotateXUseAMap, DP | DA | SP | SA | BP | BA),
        CARD(CopyRotateXFixU, DP | DA | SP | BP),
        CARD(CopyRotateXFixD, DP | DA | SP | BP),
        CARD(CopyRotateXFixUUseAMap, DP | DA | SP | SA | BP | BA),
        CARD(CopyRotateXFixDUseAMap, DP | DA | SP | SA | BP | BA),
    });
#undef CARD
}

// One pixel's four bytes.
std::vector<uint8_t> PixelOf(ISurface* s, int x, int y) {
    // Returned as a vector so that a failed comparison prints all four bytes.
    const uint8_t* p = s->GetPixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(DrawGraphScript, LinesAndQueries) {
    Component c;
    // Two equal scenes: the script draws on got, and the expected pixels are set by hand in want.
    Scene got(kAll), want(kAll);
    GuardedSurface small(10, 10, true, true), smallWant(10, 10, true, true);
    GuardedSurface noPixel(8, 8, false, false);
    const auto noPixelBefore = noPixel.Snapshot();
    got.Register(c);
    // Added after Register, which replaces the whole table.
    c.sprites.sprites[4] = &small;
    c.sprites.sprites[5] = &noPixel;
    // A known colour on the last row, 19, for the queries below. It is copied into want too, as
    // otherwise the final comparison would see it as a difference.
    uint8_t* p = got.d->GetPixelAddress(5, 19);
    p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 40;
    std::memcpy(want.d->GetPixelAddress(5, 19), p, 4);
    const std::vector<ScriptCall> calls = {
        // Step 85: the minor coordinate never reaches row 1.
        {"DrawLine", {I(1), I(0), I(0), I(3), I(1), I(300), I(20), I(-30)}},
        // y-major diagonal drawn from the far end; equal end points give one pixel.
        {"DrawLine", {I(1), I(13), I(13), I(10), I(10), I(1), I(2), I(3)}},
        {"DrawLineToAMap", {I(1), I(20), I(5), I(20), I(5), I(300)}},
        // Clipped to (0, 5)-(4, 9) on a 10 x 10 surface.
        {"DrawLine", {I(4), I(-5), I(0), I(5), I(10), I(9), I(9), I(9)}},
        // Both ends left of the surface: nothing. Then ends far beyond 32-bit products:
        // the cut keeps the diagonal's part inside, (0, 0)-(9, 9).
        {"DrawLine", {I(4), I(-5), I(0), I(-1), I(10), I(9), I(9), I(9)}},
        {"DrawLine", {I(4), I(INT32_MIN), I(INT32_MIN), I(INT32_MAX), I(INT32_MAX), I(1), I(1), I(1)}},
        {"DrawLine", {I(5), I(0), I(0), I(7), I(7), I(9), I(9), I(9)}},
        {"GetPixelColor", {I(1), I(5), I(19), R(1), R(2), R(3)}, 0},
        {"GetPixelColor", {I(1), I(24), I(0), R(4), R(4), R(4)}, 5},
        {"GetAlphaColor", {I(1), I(5), I(19), R(6)}, 7},
    };
    // The -1 values can be told apart from the results 0 and 1. Slot 4 starts at 111 because the
    // query that fails points all three of its references there, so a write through any of them
    // would show.
    auto run = RunScript(calls, {-1, -1, -1, -1, 111, -1, -1, -1});
    // Three steps of 85 add up to 255, one short of 256, so all four pixels lie in row 0. The
    // colour 300, 20, -30 arrives clamped as 255, 20, 0 with the first argument in byte 2. Alpha
    // is left alone.
    for (int x = 0; x <= 3; ++x) {
        uint8_t* q = want.d->GetPixelAddress(x, 0);
        q[0] = 0, q[1] = 20, q[2] = 255;
    }
    // Both end points are included, so the line from (13, 13) to (10, 10) covers four pixels.
    for (int k = 10; k <= 13; ++k) {
        uint8_t* q = want.d->GetPixelAddress(k, k);
        q[0] = 3, q[1] = 2, q[2] = 1;
    }
    // A line with equal end points sets a single alpha, and its level 300 is stored as 255.
    want.d->GetPixelAddress(20, 5)[3] = 255;
    EXPECT_TRUE(Same(got.Bytes(), want.Bytes()));
    // The line keeps the other pixels of the small surface as they were.
    for (int k = 0; k <= 4; ++k) {
        // The line from (-5, 0) to (5, 10) runs along y = x + 5, so the part on the surface is (0,
        // 5) to (4, 9). Its other end falls just outside the 10 x 10 surface.
        uint8_t* q = smallWant.GetPixelAddress(k, 5 + k);
        q[0] = q[1] = q[2] = 9;
    }
    // This diagonal never meets y = x + 5, so the order in which the two lines are set here does
    // not matter.
    for (int k = 0; k < 10; ++k) {
        uint8_t* q = smallWant.GetPixelAddress(k, k);
        q[0] = q[1] = q[2] = 1;
    }
    EXPECT_TRUE(Same({small.Snapshot()}, {smallWant.Snapshot()}));
    // A line on a surface without the pixel flag must leave it untouched.
    EXPECT_EQ(noPixel.Snapshot(), noPixelBefore);
    // The query reports success as 1 and fills its references in the order of bytes 2, 1, 0: 30,
    // 20, 10.
    EXPECT_EQ(run->Slot(0, 0), 1);
    EXPECT_EQ(run->Slot(0, 1), 30);
    EXPECT_EQ(run->Slot(0, 2), 20);
    EXPECT_EQ(run->Slot(0, 3), 10);
    // x = 24 is the first column outside the destination, which is 24 wide, so this query returns
    // 0.
    EXPECT_EQ(run->Slot(0, 5), 0);
    EXPECT_EQ(run->Slot(0, 4), 111);  // left alone on failure
    EXPECT_EQ(run->Slot(0, 7), 1);
    EXPECT_EQ(run->Slot(0, 6), 40);
}

TEST(DrawGraphScript, QueriesFailWithoutSurfaceOrFlag) {
    Component c;
    // Has pixels but no alpha flag, so the alpha query must refuse it although (0, 0) lies inside
    // the surface.
    GuardedSurface noAMap(4, 4, true, false);
    c.sprites.sprites[1] = &noAMap;
    // Both queries refer to slot 1, which starts at 55; if either wrote its output despite
    // failing, the check below would see it.
    auto run = RunScript({{"GetAlphaColor", {I(1), I(0), I(0), R(1)}, 0},
                          {"GetPixelColor", {I(9), I(0), I(0), R(1), R(1), R(1)}, 2}},
                         {-1, 55, -1});
    EXPECT_EQ(run->Slot(0, 0), 0);
    EXPECT_EQ(run->Slot(0, 2), 0);
    EXPECT_EQ(run->Slot(0, 1), 55);
    // Only sprite 9 may be recorded as missing: sprite 1 was found and refused because of its
    // flag.
    EXPECT_EQ(c.sprites.misses, std::vector<int>{9});
}

TEST(DrawGraphScript, OwnRotationExamples) {
    Component c;
    Scene got(kAll);
    GuardedSurface rz(20, 20, true, true), bil(20, 20, true, true), tiny(20, 20, true, true);
    // One column wider than the 20 x 16 source, to serve as a card face that does not match. It is
    // passed once as the back and once as the front, and the card surface must stay unchanged both
    // times.
    GuardedSurface wide(21, 16, true, true), card(24, 20, true, true);
    std::mt19937 rng(3);
    rz.Randomise(rng), bil.Randomise(rng), tiny.Randomise(rng), card.Randomise(rng);
    got.Register(c);
    c.sprites.sprites[4] = &rz;
    c.sprites.sprites[5] = &bil;
    c.sprites.sprites[6] = &tiny;
    c.sprites.sprites[7] = &wide;
    c.sprites.sprites[8] = &card;
    // The expected results keep old colours in places, so the contents from before the script are
    // needed.
    const auto rzBefore = rz.Snapshot(), bilBefore = bil.Snapshot(), tinyBefore = tiny.Snapshot();
    const auto cardBefore = card.Snapshot();
    // With angle 0 and zoom 1 the first two calls are plain copies that can be checked pixel by
    // pixel. The third uses a zoom of 0.0005 and is expected to draw nothing.
    RunScript({
        {"CopyRotZoomAMap", {I(4), I(2), I(0), I(0), I(10), I(10), F(0.0f), F(1.0f)}},
        {"CopyRotZoom2Bilinear", {I(5), F(0.0f), F(0.0f), I(2), F(0.0f), F(0.0f), F(0.0f), F(1.0f)}},
        {"CopyRotZoom2Bilinear", {I(6), F(3.0f), F(3.0f), I(2), F(1.0f), F(1.0f), F(10.0f), F(0.0005f)}},
        // Front and back one pixel apart in width.
        {"CopyRotateY", {I(8), I(2), I(7), I(0), I(0), I(20), I(16), F(30.0f), F(1.0f)}},
        {"CopyRotateX", {I(8), I(7), I(2), I(0), I(0), I(20), I(16), F(30.0f), F(1.0f)}},
    });
    // The source is not a destination of any of these calls, so it can still be read for expected
    // values after the run.
    ISurface* S = got.s.get();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Alpha of source (x - 5, y - 5) inside the square, else 0; colours stay.
            std::vector<uint8_t> want(rzBefore.begin() + rz.Offset(x, y), rzBefore.begin() + rz.Offset(x, y) + 4);
            // The 10 x 10 block lands centred on the 20 x 20 surface: (20 - 10) / 2 = 5, so it
            // covers 5 to 14 both ways.
            const bool in = x >= 5 && x < 15 && y >= 5 && y < 15;
            want[3] = in ? AlphaAt(S, x - 5, y - 5) : 0;
            EXPECT_EQ(PixelOf(&rz, x, y), want);
            // The source copied into the top-left corner; beyond it alpha 0, colour kept.
            std::vector<uint8_t> keep(bilBefore.begin() + bil.Offset(x, y), bilBefore.begin() + bil.Offset(x, y) + 4);
            // The source has 16 rows and the same 20 columns as the destination, so only the rows
            // from 16 down lie beyond it.
            if (y >= 16) {
                keep[3] = 0;
                EXPECT_EQ(PixelOf(&bil, x, y), keep);
                continue;
            }
            // The right and lower neighbours of a bilinear sample, held at the source's last
            // column and row.
            const int x1 = std::min(x + 1, 19), y1 = std::min(y + 1, 15);
            // A pixel counts as empty only if all four samples have alpha 0; then the old colour
            // stays. If just a neighbour has alpha, the pixel is written, and at this angle and
            // zoom it equals source pixel (x, y) exactly, so its colour changes even where its own
            // alpha is 0.
            if (!AlphaAt(S, x, y) && !AlphaAt(S, x1, y) && !AlphaAt(S, x, y1) && !AlphaAt(S, x1, y1)) {
                keep[3] = 0;
                EXPECT_EQ(PixelOf(&bil, x, y), keep);
            } else {
                EXPECT_EQ(PixelOf(&bil, x, y), PixelOf(S, x, y));
            }
        }
    EXPECT_EQ(tiny.Snapshot(), tinyBefore);
    EXPECT_EQ(card.Snapshot(), cardBefore);
}

TEST(DrawGraphScript, BindingIsExactAndTyped) {
    // This test builds its machines directly instead of through RunScript, so it has to set the
    // registry itself.
    app::UseProgramLibraryRegistry();
    // Three declarations that must not bind: a name in the wrong case, a float where the last
    // parameter is an int, and a parameter list of the wrong length. Each is tried in its own
    // program, so each must fail alone.
    for (const char* decl : {"copy ret=void { int a int b int c int d int e int f int g int h }",
                             "Copy ret=void { int a int b int c int d int e int f int g float h }",
                             "DrawPolygon ret=void { int a }"}) {
        SCOPED_TRACE(decl);
        MachineRun run(std::string("VERS 6\nFUNC { main }\nMAIN main\nHLL0 { DrawGraph { ") + decl +
                       " } }\nCODE {\nmain:\n  RETURN\n}\n");
        EXPECT_FALSE(run.Init());
    }
    // The positive case: all the declarations written from the descriptors bind together in one
    // program.
    MachineRun all("VERS 6\nFUNC { main }\nMAIN main\n" + Declarations() + "CODE {\nmain:\n  RETURN\n}\n");
    EXPECT_TRUE(all.Init());
}

// Free shapes: corners as the script passes them, x, y, z, u, v each.
std::vector<Arg> Corners(std::initializer_list<std::array<float, 5>> cs) {
    // Flattens the corners into one list, five floats for each, in the order given.
    std::vector<Arg> out;
    for (const auto& c : cs)
        for (float v : c) out.push_back(F(v));
    return out;
}
// All depths are 1 here. The fourth corner's texture pair 99, -99 has no counterpart in kQuadT,
// which holds three pairs; the function must not use it.
const std::vector<Arg> kQuadArgs = Corners({{3, 2, 1, 0.5f, 0}, {20, 4, 1, 16, 0.5f}, {1, 17, 1, 0, 14},
                                            {22, 19, 1, 99, -99}});
// The same layout with unequal depths, 1, 2.5, 1 and 2, so that perspective has an effect.
const std::vector<Arg> kPerspArgs = Corners({{2, 2, 1, 0, 0}, {21, 3, 2.5f, 16, 0}, {1, 18, 1, 0, 14},
                                             {23, 19, 2, 16, 14}});
// The same numbers as the script arguments, in the form the rasterizers take. A change to one list
// must be made in the other too, or the references draw another shape.
const drawgraph::ShapeCorner kQuadC[4] = {{3, 2, 1}, {20, 4, 1}, {1, 17, 1}, {22, 19, 1}};
const drawgraph::ShapeTex kQuadT[3] = {{0.5f, 0}, {16, 0.5f}, {0, 14}};
const drawgraph::ShapeCorner kPerspC[4] = {{2, 2, 1}, {21, 3, 2.5f}, {1, 18, 1}, {23, 19, 2}};
const drawgraph::ShapeTex kPerspT[3] = {{0, 0}, {16, 0}, {0, 14}};
const std::vector<Arg> kTriArgs = Corners({{2, 1, 1, 0, 0}, {22, 5, 2, 19, 2}, {4, 18, 1.5f, 3, 15}});
const drawgraph::TexturedCorner kTri[3] = {{2, 1, 1, 0, 0}, {22, 5, 2, 19, 2}, {4, 18, 1.5f, 3, 15}};
// Seven values for each corner: x, y, z as floats and then four ints. The reference corners below
// hold the same 300 and -5, so the levels are handed to the rasterizer as they are.
const std::vector<Arg> kColourArgs = {F(2), F(1), F(1), I(300), I(0), I(-5), I(255), F(22), F(5), F(2), I(0),
                                      I(255), I(40), I(128), F(4), F(18), F(1.5f), I(9), I(9), I(255), I(0)};
const drawgraph::ColouredCorner kColour[3] = {{2, 1, 1, 300, 0, -5, 255}, {22, 5, 2, 0, 255, 40, 128},
                                              {4, 18, 1.5f, 9, 9, 255, 0}};

// The free shapes are given the whole destination as their clip rectangle.
drawgraph::ShapeRect WholeOf(ISurface* d) { return {0, 0, d->GetWidth(), d->GetHeight()}; }
// State().instance is read when the row's lambda runs and not when the table is built, so it is
// the instance in place during that pass.
#define DEFORM(corners, tex, rate, amap)                                                                      \
    [](IGraph3*, ISurface* D, ISurface* S, ISurface*) {                                                    \
        drawgraph::RasterizeDeformedSprite(drawgraph::State().instance, D, WholeOf(D), corners, tex, rate, S, \
                                           amap);                                                          \
    }
#define BILINEAR(corners, tex, blend)                                                                   \
    [](IGraph3*, ISurface* D, ISurface* S, ISurface*) {                                              \
        drawgraph::RasterizeDeformedSpriteBilinear(D, WholeOf(D), corners, tex, S, blend,             \
                                                   drawgraph::State().instance->simd);                \
    }

TEST(DrawGraphScript, FreeShapeFunctions) {
    const std::vector<Arg> ds = {I(1), I(2)};
    // The base is empty because the functions here share no argument list. A rate of 300 must draw
    // like 255, while 100 and 200 pass unchanged. The rows with need 0 must also draw on surfaces
    // without flags, and the alpha-map forms ask for the source's alpha flag alone.
    CheckFamily({}, {
        {"DrawPolygon", Join(ds, kTriArgs), DP | DA | SP,
         [](IGraph3*, ISurface* D, ISurface* S, ISurface*) { drawgraph::RasterizePolygonAMap(D, S, kTri); }},
        {"DrawColorPolygon", Join({I(1)}, kColourArgs), DP | DA,
         [](IGraph3*, ISurface* D, ISurface*, ISurface*) { drawgraph::RasterizeColorPolygon(D, kColour); }},
        {"DrawDeformedSprite", Join(ds, kQuadArgs), 0, DEFORM(kQuadC, kQuadT, 255, false)},
        {"DrawDeformedSprite", Join(ds, kPerspArgs), 0, DEFORM(kPerspC, kPerspT, 255, false)},
        {"BlendDeformedSprite", Join(Join(ds, kQuadArgs), {I(100)}), 0, DEFORM(kQuadC, kQuadT, 100, false)},
        {"BlendDeformedSprite", Join(Join(ds, kQuadArgs), {I(300)}), 0, DEFORM(kQuadC, kQuadT, 255, false)},
        {"BlendAMapDeformedSprite", Join(ds, kPerspArgs), SA, DEFORM(kPerspC, kPerspT, 255, true)},
        {"BlendAMapAlphaDeformedSprite", Join(Join(ds, kQuadArgs), {I(200)}), SA, DEFORM(kQuadC, kQuadT, 200, true)},
        {"BlendAMapAlphaDeformedSprite", Join(Join(ds, kQuadArgs), {I(255)}), SA, DEFORM(kQuadC, kQuadT, 255, true)},
        {"DrawDeformedSpriteBilinear", Join(ds, kQuadArgs), 0, BILINEAR(kQuadC, kQuadT, false)},
        {"BlendAMapDeformedSpriteBilinear", Join(ds, kPerspArgs), SA, BILINEAR(kPerspC, kPerspT, true)},
    });
}

TEST(DrawGraphScript, PolygonWithoutSourceAlphaWritesOpaque) {
    Component c;
    // The source lacks its alpha flag, which makes the gateway use the opaque rasterizer in place
    // of the one in the table above.
    Scene got(kAll & ~SA), want(kAll & ~SA);
    got.Register(c);
    RunScript({{"DrawPolygon", Join({I(1), I(2)}, kTriArgs)}});
    drawgraph::RasterizePolygon(want.d.get(), want.s.get(), kTri);
    EXPECT_TRUE(Same(got.Bytes(), want.Bytes()));
    // (8, 8) lies inside the triangle, so it shows directly that drawn pixels get full alpha.
    EXPECT_EQ(got.d->GetPixelAddress(8, 8)[3], 255);
}

TEST(DrawGraphScript, RatesAtOrBelowZeroDrawNothingAndStartNothing) {
    Component c;
    Scene got(kAll);
    got.Register(c);
    const auto before = got.Bytes();
    // Covers 0, -1 and the smallest int, on both functions that take a rate.
    RunScript({{"BlendDeformedSprite", Join(Join({I(1), I(2)}, kQuadArgs), {I(0)})},
               {"BlendDeformedSprite", Join(Join({I(1), I(2)}, kQuadArgs), {I(-1)})},
               {"BlendAMapAlphaDeformedSprite", Join(Join({I(1), I(2)}, kQuadArgs), {I(0)})},
               {"BlendAMapAlphaDeformedSprite", Join(Join({I(1), I(2)}, kQuadArgs), {I(INT32_MIN)})}});
    EXPECT_TRUE(Same(got.Bytes(), before));
    // The rate must be tested before anything else: the engine is not started, and no sprite is
    // asked for, either for writing or for reading.
    EXPECT_FALSE(drawgraph::State().instance->started);
    EXPECT_TRUE(c.sprites.writes.empty());
    EXPECT_TRUE(c.sprites.reads.empty());
}

TEST(DrawGraphScript, AlphaMapFunctionsNeedTheSourceFlagOthersDoNot) {
    Component c;
    Scene got(kAll & ~SA), want(kAll & ~SA);
    got.Register(c);
    const auto before = got.Bytes();
    // None of the three may draw, since the source has no alpha flag; the rate of 300 makes sure
    // the second is not stopped by its rate.
    RunScript({{"BlendAMapDeformedSprite", Join({I(1), I(2)}, kQuadArgs)},
               {"BlendAMapAlphaDeformedSprite", Join(Join({I(1), I(2)}, kQuadArgs), {I(300)})},
               {"BlendAMapDeformedSpriteBilinear", Join({I(1), I(2)}, kQuadArgs)}});
    EXPECT_TRUE(Same(got.Bytes(), before));
    // On the same surfaces the plain form draws, which shows that the missing flag alone stopped
    // the calls above.
    RunScript({{"DrawDeformedSprite", Join({I(1), I(2)}, kQuadArgs)}});
    drawgraph::RasterizeDeformedSprite(drawgraph::State().instance, want.d.get(), WholeOf(want.d.get()), kQuadC,
                                       kQuadT, 255, want.s.get(), false);
    EXPECT_TRUE(Same(got.Bytes(), want.Bytes()));
    // A missing source or destination ends the call.
    const auto drawn = got.Bytes();
    // Sprite 9 is not registered. It is used as source and as destination, and every call must
    // return without drawing.
    RunScript({{"DrawDeformedSprite", Join({I(1), I(9)}, kQuadArgs)},
               {"DrawDeformedSpriteBilinear", Join({I(9), I(2)}, kQuadArgs)},
               {"DrawPolygon", Join({I(1), I(9)}, kTriArgs)},
               {"DrawColorPolygon", Join({I(9)}, kColourArgs)}});
    EXPECT_TRUE(Same(got.Bytes(), drawn));
}

TEST(DrawGraphScript, FourthCornerTextureIsIgnored) {
    std::vector<std::vector<uint8_t>> results;
    // The last value is beyond the range of a 32-bit int, so a conversion of the unused pair could
    // show up in the result.
    for (float u4 : {99.0f, -5.0f, 3e9f}) {
        Component c;
        Scene got(kAll);
        got.Register(c);
        std::vector<Arg> args = Join({I(1), I(2)}, kPerspArgs);
        // Two sprite numbers come first, then five values for each corner. The fourth corner
        // starts at 2 + 15, so its u and v are at 2 + 18 and 2 + 19.
        args[2 + 18] = F(u4), args[2 + 19] = F(-u4);
        // Both functions draw on the same destination, so one snapshot covers the plain and the
        // bilinear form.
        RunScript({{"DrawDeformedSprite", args}, {"BlendAMapDeformedSpriteBilinear", args}});
        results.push_back(got.d->Snapshot());
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

TEST(DrawGraphScript, BilinearFunctionsFollowThePluginsSIMDFlag) {
    for (bool simd : {false, true}) {
        Component c;
        // Set after the component is created and before the script runs, so the call sees this
        // value.
        drawgraph::State().instance->simd = simd;
        Scene got(kAll), want(kAll);
        got.Register(c);
        RunScript({{"BlendAMapDeformedSpriteBilinear", Join({I(1), I(2)}, kQuadArgs)}});
        drawgraph::RasterizeDeformedSpriteBilinear(want.d.get(), WholeOf(want.d.get()), kQuadC, kQuadT,
                                                   want.s.get(), true, simd);
        EXPECT_TRUE(Same(got.Bytes(), want.Bytes())) << simd;
        // The opposite form, drawn on a third equal scene, must give a different picture. Without
        // this check the match above could not tell which form the gateway had chosen.
        Scene other(kAll);
        drawgraph::RasterizeDeformedSpriteBilinear(other.d.get(), WholeOf(other.d.get()), kQuadC, kQuadT,
                                                   other.s.get(), true, !simd);
        EXPECT_FALSE(Same(got.Bytes(), other.Bytes())) << "the forms differ on this quad";
    }
}

}  // namespace
