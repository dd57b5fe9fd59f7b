// The program run headless on an assembled script that builds a screen of GUI
// parts: three buttons of a group (normal, on-cursor and pressed CGs), a
// numeral from digit CGs, a gauge, a text in the Gothic face and a Flash movie
// from the game's movie archive. Scripted mouse input hovers over and clicks
// each button: the first runs a motion of the numeral and the gauge, the
// second sets both at once, the third saves the parts, releases them and
// loads them again. The presented frames are compared whole with the goldens
// in tests/fixtures/parts/ (MOORVALE_UPDATE_GOLDENS=1 writes them); each
// golden, each step of the motion and the frames after the load are also
// compared with what screen_model.py composes from the CGs by the layout rules
// alone (all but the text's pixels, which FreeType draws).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "include/fenna_gui_engine.h"
#include "include/sprite_engine.h"
#include "platform/glyphs/glyphs.h"
#include "platform/window/headless.h"
#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "tests/fixtures/swf_writer.h"
#include "tests/support/golden_test_support.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_game.h"
#include "tests/support/test_env.h"
#include "tests/view_run/view_run_test_support.h"
#include "tools/vdbasm/vdbasm.h"

namespace {

constexpr int kViewW = 240, kViewH = 120;

// ---- The CGs (blue, green, red, alpha)

fixtures::Image Blank(int w, int h) {
    fixtures::Image img;
    img.width = w, img.height = h, img.alpha = true;
    img.bgra.assign(size_t(w) * h * 4, 0);
    return img;
}

// A 48 x 16 button: a body shaded along x inside a one-pixel border, the four
// corner pixels clear.
fixtures::Image Button(int b, int g, int r, int eb, int eg, int er) {
    fixtures::Image img = Blank(48, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) {
            uint8_t* p = img.At(x, y);
            const bool corner = (x == 0 || x == 47) && (y == 0 || y == 15);
            const bool edge = x == 0 || x == 47 || y == 0 || y == 15;
            p[0] = uint8_t(edge ? eb : b + x), p[1] = uint8_t(edge ? eg : g), p[2] = uint8_t(edge ? er : r);
            p[3] = corner ? 0 : 255;
        }
    return img;
}

// Glyphs 0 to 9, the minus (10) and the comma (11) of a 3 x 5 pixel font
// drawn at twice its size; a clear column and row follow the ink.
fixtures::Image Digit(int glyph) {
    static const char* const kFont[11][5] = {
        {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
        {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
        {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
        {"###", "#.#", "###", "..#", "###"}, {"...", "...", "###", "...", "..."}};
    static const char* const kComma[5] = {".", ".", ".", "#", "#"};
    const int cols = glyph == 11 ? 1 : 3;
    fixtures::Image img = Blank(cols * 2 + 1, 11);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < cols * 2; ++x) {
            const char c = glyph == 11 ? kComma[y / 2][x / 2] : kFont[glyph][y / 2][x / 2];
            if (c != '#') continue;
            uint8_t* p = img.At(x, y);
            p[0] = 60, p[1] = uint8_t(150 + y * 10), p[2] = 255, p[3] = 255;
        }
    return img;
}

// An opaque 80 x 8 bar, its colour changing along both axes.
fixtures::Image Gauge() {
    fixtures::Image img = Blank(80, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 80; ++x) {
            uint8_t* p = img.At(x, y);
            p[0] = uint8_t(40 + y * 10), p[1] = uint8_t(100 + x), p[2] = uint8_t(220 - 2 * x), p[3] = 255;
        }
    return img;
}

std::vector<std::pair<std::string, fixtures::Image>> CGs() {
    std::vector<std::pair<std::string, fixtures::Image>> cgs = {
        {"btn_n", Button(140, 70, 40, 220, 170, 120)},
        {"btn_c", Button(200, 120, 60, 255, 230, 180)},
        {"btn_p", Button(60, 120, 200, 150, 200, 255)},
        {"gauge", Gauge()}};
    for (int g = 0; g < 12; ++g) cgs.push_back({"num" + std::to_string(g), Digit(g)});
    return cgs;
}

// ---- The movie: a 16 x 16 checker of two colours at the part's place in
// frame 1, moved 24 right and 4 down in frame 2, which stops.
std::vector<uint8_t> Movie() {
    std::vector<uint8_t> argb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if ((x / 4 + y / 4) % 2 == 0)
                argb.insert(argb.end(), {255, 240, 200, 40});
            else
                argb.insert(argb.end(), {255, 30, 90, 200});
        }
    fixtures::SwfFill fill;
    fill.type = 0x41;
    fill.bitmapId = 1;
    fixtures::SwfPlace place;
    place.depth = 1;
    place.hasCharacter = true;
    place.characterId = 2;
    place.hasMatrix = true;
    fixtures::SwfPlace moved;
    moved.depth = 1;
    moved.move = true;
    moved.hasMatrix = true;
    moved.matrix.translateX = 24 * 20;
    moved.matrix.translateY = 4 * 20;
    fixtures::SwfTags t;
    t.DefineBitsLossless(36, 1, 5, 16, 16, argb);
    t.DefineShape(2, {0, 16 * 20, 0, 16 * 20}, {fill});
    t.PlaceObject2(place);
    t.ShowFrame();
    t.PlaceObject2(moved);
    t.DoAction(fixtures::SwfActions().Stop().End());
    t.ShowFrame();
    t.End();
    fixtures::SwfHeader h;
    h.frameCount = 2;
    h.rate = 60 * 256;
    return fixtures::WriteSWF(t, h);
}

// ---- The script

// Declarations of the libraries' functions from their own tables.
std::string Declare(const char* library, const NativeLibrary& lib, const std::vector<std::string>& only = {}) {
    std::string out = std::string("  ") + library + " {\n";
    for (size_t k = 0; k < lib.count; ++k) {
        const NativeFunction& f = lib.table[k];
        if (!only.empty() && std::find(only.begin(), only.end(), f.name) == only.end()) continue;
        out += std::string("    ") + f.name + " ret=" + std::to_string(f.returnType) + " {";
        for (int p = 0; p < f.paramCount; ++p) out += " " + std::to_string(f.paramTypes[p]) + " p" + std::to_string(p);
        out += " }\n";
    }
    return out + "  }\n";
}

// Globals: 0 the clicked part, 1 a call's result, 2 the clicks so far (two
// digits each), 3 the motion time, 4 and 5 the results of Save and Load; a0
// the saved parts.
class ScreenScript {
public:
    // A call into the parts library; a bool result that is false shows a
    // box "failed: WHAT".
    ScreenScript& Fenna(const std::string& fn, const std::vector<std::string>& pushes = {}, const char* what = nullptr) {
        for (const std::string& p : pushes) {
            if (p.rfind("S_PUSH \"", 0) == 0) Text(p.substr(8, p.size() - 9));
            code_ += "  " + p + "\n";
        }
        code_ += "  CALLHLL FennaGUIEngine " + fn + "\n";
        const NativeFunction* f = FindNativeFunction(kFennaGUIEngineLibrary, fn.c_str());
        if (f && f->returnType != 0) {
            if (what) {
                const std::string n = std::to_string(labels_++);
                Text(std::string("failed: ") + what);
                code_ += "  JUMP_IF_ZERO f" + n + "\n  JUMP o" + n + "\nf" + n + ":\n  S_PUSH \"failed: " + what +
                         "\"\n  CALLSYS 7\n  S_POP\no" + n + ":\n";
            } else {
                code_ += "  POP\n";
            }
        }
        return *this;
    }
    // The result of fn goes to global g.
    ScreenScript& FennaTo(int g, const std::string& fn, const std::vector<std::string>& pushes = {}) {
        code_ += "  PUSH_GLOBAL_PAGE\n  PUSH " + std::to_string(g) + "\n";
        for (const std::string& p : pushes) code_ += "  " + p + "\n";
        code_ += "  CALLHLL FennaGUIEngine " + fn + "\n  ASSIGN\n  POP\n";
        return *this;
    }
    ScreenScript& Raw(const std::string& c) {
        code_ += c;
        return *this;
    }
    // A box "NAME=" and global g.
    ScreenScript& Show(const std::string& name, int g) {
        Text(name + "=");
        code_ += "  S_PUSH \"" + name + "=\"\n  SH_PUSH_GLOBAL " + std::to_string(g) +
                 "\n  I_STRING\n  S_ADD\n  CALLSYS 7\n  S_POP\n";
        return *this;
    }
    std::string Text(const std::string& t) {
        if (std::find(texts_.begin(), texts_.end(), t) == texts_.end()) texts_.push_back(t);
        return "S_PUSH \"" + t + "\"";
    }

    std::string Source() const {
        std::string src = "VERS 6\nFUNC { main frame }\nMAIN main\nSTR0 {";
        for (const std::string& t : texts_) src += " \"" + t + "\"";
        src += " }\nGLOB { int clicked  int result  int clicks  int motionTime  int saved  int loaded"
               "  int_array parts }\nHLL0 {\n  CGManager { Init ret=bool { mainsystem system  int megabytes } }\n" +
               Declare("DravelSpriteEngine", kDravelSpriteEngineLibrary, {"Init", "Update"}) +
               Declare("FennaGUIEngine", kFennaGUIEngineLibrary) + "}\n";
        // One frame: the parts' update at a fixed 16 ms (so motions and the
        // movie advance by frames, not by the clock), the sprite engine's
        // update (which presents), the message pump and a sleep.
        const std::string frame =
            "frame:\n  PUSH 16\n  PUSH 0\n  CALLHLL FennaGUIEngine Update\n  CALLHLL DravelSpriteEngine Update\n"
            "  POP\n  CALLSYS 20\n  PUSH 15\n  CALLSYS 21\n  RETURN\n";
        return src + "CODE {\nmain:\n" + code_ + "  PUSH 0\n  CALLSYS 0\n  RETURN\n" + frame + "}\n";
    }

private:
    std::string code_;
    std::vector<std::string> texts_;
    int labels_ = 0;
};

std::string I(int v) { return "PUSH " + std::to_string(v); }

// Where the parts stand (the model knows the same places).
constexpr int kButtonX = 8, kButtonY[3] = {8, 32, 56};
constexpr int kNumeralPart = 20, kGaugePart = 21, kTextPart = 22, kMoviePart = 23;

ScreenScript BuildScript() {
    ScreenScript s;
    s.Raw("  PUSH 0\n  PUSH 16\n  CALLHLL CGManager Init\n  POP\n  PUSH 0\n  CALLHLL DravelSpriteEngine Init\n  POP\n");
    s.Fenna("Init", {}, "Init");
    for (int k = 0; k < 3; ++k) {
        const int part = 10 + k;
        s.Fenna("SetPartsCG", {I(part), s.Text("btn_n"), I(0), I(1)}, "SetPartsCG normal");
        s.Fenna("SetPartsCG", {I(part), s.Text("btn_c"), I(0), I(2)}, "SetPartsCG on cursor");
        s.Fenna("SetPartsCG", {I(part), s.Text("btn_p"), I(0), I(3)}, "SetPartsCG pressed");
        s.Fenna("SetPos", {I(part), I(kButtonX), I(kButtonY[k])});
        s.Fenna("SetZ", {I(part), I(2)});
        s.Fenna("SetClickable", {I(part), I(1)});
        s.Fenna("SetPartsGroupNumber", {I(part), I(1)}, "SetPartsGroupNumber");
    }
    s.Fenna("SetPartsGroupDecideOnCursor", {I(1), I(1)}).Fenna("SetPartsGroupDecideClick", {I(1), I(1)});
    s.Fenna("SetNumeralCG", {I(kNumeralPart), s.Text("num%d"), I(1)}, "SetNumeralCG");
    s.Fenna("SetNumeralSpace", {I(kNumeralPart), I(1), I(1)}, "SetNumeralSpace");
    s.Fenna("SetNumeralNumber", {I(kNumeralPart), I(120), I(1)}, "SetNumeralNumber");
    s.Fenna("SetPos", {I(kNumeralPart), I(112), I(11)});
    s.Fenna("SetHGaugeCG", {I(kGaugePart), s.Text("gauge"), I(1)}, "SetHGaugeCG");
    s.Fenna("SetHGaugeRate", {I(kGaugePart), I(40), I(100), I(1)}, "SetHGaugeRate");
    s.Fenna("SetPos", {I(kGaugePart), I(70), I(36)});
    s.Fenna("SetFont", {I(kTextPart), I(0), I(16), I(255), I(255), I(255), "F_PUSH 0", I(0), I(0), I(0), "F_PUSH 0",
                        I(1)},
            "SetFont");
    s.Fenna("SetText", {I(kTextPart), s.Text("得点"), I(1)}, "SetText");
    s.Fenna("SetPos", {I(kTextPart), I(70), I(8)});
    s.Fenna("SetPartsFlash", {I(kMoviePart), s.Text("screen.swf"), I(1)}, "SetPartsFlash");
    s.Fenna("SetPos", {I(kMoviePart), I(70), I(56)});
    s.Fenna("SetZ", {I(kMoviePart), I(3)});

    // Clicks until the third button has been clicked.
    s.Raw("next:\n");
    s.Fenna("BeginClick");
    s.Raw("wait:\n  CALLFUNC frame\n");
    s.FennaTo(0, "GetClickPartsNumber");
    s.Raw("  SH_PUSH_GLOBAL 0\n  JUMP_IF_ZERO wait\n");
    s.Fenna("EndClick");
    s.Raw("  PUSH_GLOBAL_PAGE\n  PUSH 2\n  SH_PUSH_GLOBAL 2\n  PUSH 100\n  MUL\n  SH_PUSH_GLOBAL 0\n  ADD\n  ASSIGN\n"
          "  POP\n");
    s.Raw("  SH_PUSH_GLOBAL 0\n  PUSH 10\n  EQ\n  JUMP_IF_NONZERO first\n");
    s.Raw("  SH_PUSH_GLOBAL 0\n  PUSH 11\n  EQ\n  JUMP_IF_NONZERO second\n");
    s.Raw("  SH_PUSH_GLOBAL 0\n  PUSH 12\n  EQ\n  JUMP_IF_NONZERO third\n  JUMP next\n");

    // The first button: the numeral counts from 120 to 127 and the gauge
    // fills from 40 to 65 per cent in 96 ms, one frame of 16 ms at a time.
    s.Raw("first:\n");
    s.Fenna("AddMotionNumeralNumber", {I(kNumeralPart), I(120), I(127), I(0), I(96)});
    s.Fenna("AddMotionHGaugeRate", {I(kGaugePart), I(40), I(100), I(65), I(100), I(0), I(96)});
    s.Raw("  SH_GLOBAL_SET 3 0\n");
    s.Fenna("BeginMotion");
    s.Raw("moving:\n  PUSH_GLOBAL_PAGE\n  PUSH 3\n  PUSH 16\n  PLUSA\n  POP\n  SH_PUSH_GLOBAL 3\n");
    s.Fenna("SetMotionTime");
    s.Raw("  CALLFUNC frame\n");
    s.FennaTo(1, "IsMotion");
    s.Raw("  SH_PUSH_GLOBAL 1\n  JUMP_IF_NONZERO moving\n");
    s.Fenna("EndMotion");
    s.Raw("  JUMP next\n");

    // The second: -1,234 with its comma, the gauge full.
    s.Raw("second:\n");
    s.Fenna("SetNumeralShowComma", {I(kNumeralPart), I(1), I(1)}, "SetNumeralShowComma");
    s.Fenna("SetNumeralNumber", {I(kNumeralPart), I(-1234), I(1)}, "SetNumeralNumber");
    s.Fenna("SetHGaugeRate", {I(kGaugePart), I(100), I(100), I(1)}, "SetHGaugeRate");
    s.Raw("  JUMP next\n");

    // The third: a frame, the save, a frame without parts, the load, a frame.
    s.Raw("third:\n  CALLFUNC frame\n");
    s.FennaTo(4, "Save", {"PUSH_GLOBAL_PAGE", "PUSH 6", "REF"});
    s.Fenna("ReleaseAllParts");
    s.Raw("  CALLFUNC frame\n");
    s.FennaTo(5, "Load", {"PUSH_GLOBAL_PAGE", "PUSH 6", "REF"});
    // Input states are not saved: the loaded buttons show their normal CGs
    // until a click mode reads the cursor again, which is still on the third.
    s.Raw("  CALLFUNC frame\n");
    s.Fenna("BeginClick");
    s.Raw("  CALLFUNC frame\n");
    s.Fenna("EndClick");
    s.Show("clicks", 2).Show("save", 4).Show("load", 5);
    return s;
}

// The mouse: onto each button, pressed and released there.
const char kInput[] =
    "at 400 mouse move 30 16\nat 500 mouse down left\nat 600 mouse up left\n"
    "at 1000 mouse move 30 40\nat 1100 mouse down left\nat 1200 mouse up left\n"
    "at 1600 mouse move 30 64\nat 1700 mouse down left\nat 1800 mouse up left\n"
    "at 60000 close\nanswer yes\n";

class PartsScreenRun : public ::testing::Test {
protected:
    void SetUp() override {
        game_.Put("VelqStart.ini", "GameName = \"PartsScreen\"\nBootName = \"moorvale-parts-screen\"\n"
                                   "CodeName = \"code.vdb\"\nViewWidth = 240\nViewHeight = 120\n");
        std::vector<fixtures::ZfaRecord> records;
        std::filesystem::create_directories(CgDir());
        for (const auto& [name, img] : CGs()) {
            records.push_back({name + ".qnt", int32_t(records.size() + 1), fixtures::WriteQNT(img)});
            ASSERT_TRUE(platform::win::headless::WritePng(CgDir() + "/" + name + ".png", img.width, img.height,
                                                          img.bgra.data(), img.width * 4));
        }
        const std::vector<uint8_t> cg = fixtures::WriteZFA(records);
        game_.Put("codeCG.zfa", std::string(cg.begin(), cg.end()));
        const std::vector<uint8_t> movies = fixtures::WriteZFA({{"screen.swf", 1, fixtures::WriteZFF(Movie())}});
        game_.Put("codeZFF.zfa", std::string(movies.begin(), movies.end()));
    }
    std::string CgDir() const { return game_.Root() + "/cgs"; }

    std::vector<view_run::Frame> Run() {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_TRUE(AssembleVdb(BuildScript().Source(), &image, &error)) << error;
        game_.Put("code.vdb", std::string(image.begin(), image.end()));
        game_.Put("input.txt", kInput);
        const std::string frames = view_run::RunRecorded(game_, &record_);
        // With MOORVALE_KEEP_VIEW_FRAMES=DIR also the CGs in DIR/cgs, for running screen_model.py by hand.
        if (const char* keep = std::getenv("MOORVALE_KEEP_VIEW_FRAMES"))
            std::filesystem::copy(CgDir(), std::string(keep) + "/cgs",
                                  std::filesystem::copy_options::overwrite_existing |
                                      std::filesystem::copy_options::recursive);
        std::vector<view_run::Frame> all = view_run::ReadFrames(frames);
        for (view_run::Frame& f : all)
            for (size_t i = 3; i < f.bgra.size(); i += 4) f.bgra[i] = 255;  // the recorded alpha is not the picture's
        return all;
    }

    TempGameFolder game_;
    std::string record_;
};

bool Black(const view_run::Frame& f) {
    for (size_t i = 0; i < f.bgra.size(); ++i)
        if (i % 4 != 3 && f.bgra[i] != 0) return false;
    return true;
}

// The goldens and where each stands among the distinct frames, a picture
// presented again right after itself taken once, from the first that is not
// black: every wait for input shows one picture, every event and every motion
// step a new one, so the order does not hang on the clock. They are: 0 the
// movie's first frame, 1 the screen, 2 the cursor on the first button, 3 it
// pressed, 4 released (the click), 5 to 10 the motion, 11 to 13 the second
// button likewise, 14 its numbers set, 15 to 17 the third button, 17 also the
// frame before the save, 18 after the release, 19 after the load, 20 the
// loaded screen in click mode.
struct Golden {
    const char* file;
    int index;
    const char* model;  // the state screen_model.py composes
};
const Golden kGoldens[] = {
    {"screen.png", 1, "buttons=nnn numeral=120 comma=0 gauge=40 movie=2"},
    {"hover.png", 2, "buttons=cnn numeral=120 comma=0 gauge=40 movie=2"},
    {"pressed.png", 3, "buttons=pnn numeral=120 comma=0 gauge=40 movie=2"},
    {"counted.png", 10, "buttons=cnn numeral=127 comma=0 gauge=65 movie=2"},
    {"second.png", 14, "buttons=ncn numeral=-1234 comma=1 gauge=100 movie=2"},
    {"saved.png", 17, "buttons=nnc numeral=-1234 comma=1 gauge=100 movie=2"},
};
constexpr size_t kDistinctFrames = 21;

bool ModelMatches(const std::string& png, const std::string& cgDir, const std::string& state) {
    const char* py = std::getenv("MOORVALE_PYTHON");
    const std::string cmd = std::string(py ? py : "python3") + " " + SourceDir() +
                            "/tests/parts_script/screen_model.py " + png + " " + cgDir + " " + state;
    const bool same = std::system(cmd.c_str()) == 0;
    if (!same) ADD_FAILURE() << cmd;
    return same;
}

TEST_F(PartsScreenRun, ClickedThroughSavedAndLoadedFramesMatchTheGoldens) {
    if (platform::GetFaceFile(platform::kGothicFace).empty()) GTEST_SKIP() << "no Gothic face installed";
    const std::vector<view_run::Frame> all = Run();
    EXPECT_EQ(record_.find("failed:"), std::string::npos) << record_;
    // The buttons were clicked in turn; the save and the load succeeded.
    EXPECT_NE(record_.find("clicks=101112"), std::string::npos) << record_;
    EXPECT_NE(record_.find("save=1"), std::string::npos) << record_;
    EXPECT_NE(record_.find("load=1"), std::string::npos) << record_;

    size_t first = 0;
    while (first < all.size() && Black(all[first])) ++first;
    const std::vector<view_run::Frame> frames(all.begin() + std::ptrdiff_t(first), all.end());
    for (const view_run::Frame& f : frames) {
        ASSERT_EQ(f.width, kViewW);
        ASSERT_EQ(f.height, kViewH);
    }
    if (std::getenv("MOORVALE_LIST_PARTS_FRAMES"))
        for (size_t k = 0; k < frames.size(); ++k) std::printf("%zu %s\n", k, frames[k].name.c_str());

    ASSERT_EQ(frames.size(), kDistinctFrames);
    for (const Golden& g : kGoldens) {
        SCOPED_TRACE(g.file);
        const view_run::Frame& f = frames[size_t(g.index)];
        ExpectMatchesGolden(f.bgra.data(), f.width * 4, f.width, f.height, std::string("parts/") + g.file,
                            std::string("parts_") + g.file);
        ModelMatches(SourceDir() + "/tests/fixtures/parts/" + g.file, CgDir(), g.model);
    }
    // The motion's six steps after the first click (frames 5 to 10): at time
    // t the numeral is 120 + 7t / 96 in integers, the gauge's rate 40 + 25t / 96.
    for (int k = 1; k <= 6; ++k) {
        const int t = 16 * k;
        char state[128];
        std::snprintf(state, sizeof state, "buttons=cnn numeral=%d comma=0 gauge=%.6f movie=2", 120 + 7 * t / 96,
                      40.0 + 25.0 * t / 96);
        SCOPED_TRACE(state);
        ModelMatches(game_.Root() + "/frames/" + frames[size_t(4 + k)].name, CgDir(), state);
    }
    // The movie's first frame, before it moved and stopped.
    const std::string dir = game_.Root() + "/frames/";
    ModelMatches(dir + frames[0].name, CgDir(), "buttons=nnn numeral=120 comma=0 gauge=40 movie=1");

    // The end: the screen before the save, nothing after the release, the
    // loaded screen with the buttons in their normal state, then the same
    // screen as before the save once the cursor has been read again.
    const view_run::Frame& before = frames[17];
    EXPECT_TRUE(Black(frames[18])) << frames[18].name;
    ModelMatches(dir + frames[19].name, CgDir(), "buttons=nnn numeral=-1234 comma=1 gauge=100 movie=2");
    const view_run::Frame& after = frames[20];
    EXPECT_TRUE(view_run::SameColours(before.bgra, after.bgra))
        << before.name << " and " << after.name << " differ in " << view_run::DifferingPixels(before.bgra, after.bgra)
        << " pixels";
}

}  // namespace
