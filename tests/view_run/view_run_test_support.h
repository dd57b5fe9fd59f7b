#pragma once
// The game folder, the script and the recorded frames of the view runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "include/cgmanager.h"
#include "include/native.h"
#include "include/sprite_engine.h"
#include "tests/fixtures/archive_writers.h"
#include "tests/fixtures/cg_fixtures.h"
#include "tests/support/spawn.h"
#include "tests/support/temp_game.h"
#include "tests/support/test_env.h"
#include "tests/support/transition_scenes_test_support.h"
#include "tools/vdbasm/vdbasm.h"

namespace view_run {

using transition_scenes::kH;
using transition_scenes::kW;

// A 48 x 40 figure with an alpha map: a disc fading out towards its rim and
// clear corners, over colours that change along both axes.
inline fixtures::Image Figure() {
    fixtures::Image img;
    img.width = 48, img.height = 40, img.alpha = true;
    img.bgra.resize(size_t(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint8_t* p = img.At(x, y);
            const int dx = x - 24, dy = y - 20, d2 = dx * dx + dy * dy;
            p[0] = uint8_t(40 + x * 4);
            p[1] = uint8_t(220 - y * 3);
            p[2] = uint8_t((x * 7 + y * 5) % 256);
            p[3] = uint8_t(d2 >= 400 ? 0 : d2 < 100 ? 255 : 255 - (d2 - 100) * 255 / 300);
        }
    return img;
}

// An opaque picture of stripes and a gradient (32 x 24 for the panel; the
// tile's 30 x 20 leaves its texture padding on the right and at the bottom).
inline fixtures::Image Panel(int w = 32, int h = 24) {
    fixtures::Image img;
    img.width = w, img.height = h, img.alpha = false;
    img.bgra.resize(size_t(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint8_t* p = img.At(x, y);
            const bool stripe = (x / 4 + y / 4) % 2 == 0;
            p[0] = uint8_t(stripe ? 250 : 20 + x * 5);
            p[1] = uint8_t(stripe ? 120 : 200 - y * 6);
            p[2] = uint8_t(stripe ? 30 : 90 + y * 4);
            p[3] = 255;
        }
    return img;
}

// The start-up INI (a 160 x 120 view) and the CG archive with the two
// transition scenes, the figure, the panel and the tile.
inline void PutGame(TempGameFolder& game, const std::string& bootName) {
    game.Put("VelqStart.ini", "GameName = \"ViewRun\"\nBootName = \"moorvale-view-" + bootName +
                                  "\"\nCodeName = \"code.vdb\"\nViewWidth = 160\nViewHeight = 120\n");
    const std::vector<uint8_t> zfa =
        fixtures::WriteZFA({{"old.qnt", 1, fixtures::WriteQNT(transition_scenes::OldScene())},
                            {"new.qnt", 2, fixtures::WriteQNT(transition_scenes::NewScene())},
                            {"figure.qnt", 3, fixtures::WriteQNT(Figure())},
                            {"panel.qnt", 4, fixtures::WriteQNT(Panel())},
                            {"tile.qnt", 5, fixtures::WriteQNT(Panel(30, 20))}});
    game.Put("codeCG.zfa", std::string(zfa.begin(), zfa.end()));
}

// A script of calls into the sprite library. A call's result is dropped, or
// checked: a false result shows a box "failed: WHAT", which the run records.
class ScriptBuilder {
public:
    // A call into lib (the library is declared in the script once it is used).
    ScriptBuilder& Call(const NativeLibrary& lib, const std::string& fn, const std::vector<std::string>& pushes = {}) {
        Flush();
        if (std::find(libraries_.begin(), libraries_.end(), &lib) == libraries_.end()) libraries_.push_back(&lib);
        for (const std::string& p : pushes) {
            if (p.rfind("S_PUSH \"", 0) == 0) Text(p.substr(8, p.size() - 9));
            code_ += "  " + p + "\n";
        }
        code_ += std::string("  CALLHLL ") + lib.name + " " + fn + "\n";
        const NativeFunction* f = FindNativeFunction(lib, fn.c_str());
        EXPECT_NE(f, nullptr) << fn;
        pending_ = f && f->returnType != 0;
        return *this;
    }
    // A call into the sprite library.
    ScriptBuilder& Call(const std::string& fn, const std::vector<std::string>& pushes = {}) {
        return Call(kDravelSpriteEngineLibrary, fn, pushes);
    }
    ScriptBuilder& ExpectTrue(const std::string& what) {
        if (!pending_) return *this;
        pending_ = false;
        const std::string n = std::to_string(labels_++);
        Text("failed: " + what);
        code_ += "  JUMP_IF_ZERO f" + n + "\n  JUMP o" + n + "\nf" + n + ":\n  S_PUSH \"failed: " + what +
                 "\"\n  CALLSYS 7\n  S_POP\no" + n + ":\n";
        return *this;
    }
    // Calls fn and shows "NAME=result" of its int or bool result in a box.
    ScriptBuilder& ShowCall(const std::string& name, const std::string& fn, const std::vector<std::string>& pushes = {}) {
        Flush();
        Text(name + "=");
        code_ += "  S_PUSH \"" + name + "=\"\n";
        Call(fn, pushes);
        pending_ = false;
        code_ += "  I_STRING\n  S_ADD\n  CALLSYS 7\n  S_POP\n";
        return *this;
    }
    ScriptBuilder& Raw(const std::string& c) {
        Flush();
        code_ += c;
        return *this;
    }
    // The CG manager over the game folder, then the sprite engine.
    ScriptBuilder& StartEngines() {
        Flush();
        code_ += "  PUSH 0\n  PUSH 16\n  CALLHLL CGManager Init\n  POP\n";
        return Call("Init", {"PUSH 0"}).ExpectTrue("Init");
    }
    // A global of the script ("int_array a0").
    ScriptBuilder& Global(const std::string& declaration) {
        globals_.push_back(declaration);
        return *this;
    }
    ScriptBuilder& Exit() {
        Flush();
        code_ += "  PUSH 0\n  CALLSYS 0\n";
        return *this;
    }

    std::string Source() const {
        std::string src = "VERS 6\nFUNC { main }\nMAIN main\nSTR0 {";
        for (const std::string& t : texts_) src += " \"" + t + "\"";
        src += " }\n";
        if (!globals_.empty()) {
            src += "GLOB {";
            for (const std::string& g : globals_) src += " " + g;
            src += " }\n";
        }
        src += "HLL0 {\n  CGManager { Init ret=bool { mainsystem system  int megabytes } }\n";
        // The sprite library is always there: the CG manager's scripts start it.
        std::vector<const NativeLibrary*> libraries = {&kDravelSpriteEngineLibrary};
        for (const NativeLibrary* lib : libraries_)
            if (lib != &kDravelSpriteEngineLibrary) libraries.push_back(lib);
        for (const NativeLibrary* lib : libraries) {
            src += std::string("  ") + lib->name + " {\n";
            for (size_t k = 0; k < lib->count; ++k) {
                const NativeFunction& f = lib->table[k];
                src += std::string("    ") + f.name + " ret=" + std::to_string(f.returnType) + " {";
                for (int p = 0; p < f.paramCount; ++p)
                    src += " " + std::to_string(f.paramTypes[p]) + " p" + std::to_string(p);
                src += " }\n";
            }
            src += "  }\n";
        }
        std::string code = code_;
        if (pending_) code += "  POP\n";
        return src + "}\nCODE {\nmain:\n" + code + "  RETURN\n}\n";
    }

private:
    void Flush() {
        if (pending_) code_ += "  POP\n";
        pending_ = false;
    }
    void Text(const std::string& t) {
        if (std::find(texts_.begin(), texts_.end(), t) == texts_.end()) texts_.push_back(t);
    }
    std::string code_;
    std::vector<std::string> texts_;
    std::vector<std::string> globals_;
    std::vector<const NativeLibrary*> libraries_;
    bool pending_ = false;
    int labels_ = 0;
};

// The assembled script as the game's code.vdb, and the headless input file:
// boxes take their first button, and a run that cannot end by itself is
// closed long after any of these scripts is done.
inline void PutScript(TempGameFolder& game, const ScriptBuilder& script) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(AssembleVdb(script.Source(), &image, &error)) << error;
    game.Put("code.vdb", std::string(image.begin(), image.end()));
    game.Put("input.txt", "at 3600000 close\nanswer yes\n");
}

struct Frame {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
};

// B, G and R of every pixel equal (the recorded alpha is not the picture's).
inline bool SameColours(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3 && a[i] != b[i]) return false;
    return true;
}

inline int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4) n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

inline std::vector<uint8_t> Pixels(const fixtures::Image& img) {
    std::vector<uint8_t> out(img.bgra);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
}

// The recorded frames in presentation order, a picture presented again
// right after itself taken once (unless every one is asked for).
inline std::vector<Frame> ReadFrames(const std::string& dir, bool everyOne = false) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().filename().string().rfind("frame-", 0) == 0) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Frame> frames;
    for (const std::string& path : names) {
        Frame f;
        f.name = std::filesystem::path(path).filename().string();
        if (!transition_scenes::ReadPng(path, f.width, f.height, f.bgra)) {
            ADD_FAILURE() << "unreadable frame " << path;
            continue;
        }
        if (!everyOne && !frames.empty() && SameColours(frames.back().bgra, f.bgra)) continue;
        frames.push_back(std::move(f));
    }
    return frames;
}

// Runs the program headless on game (its code.vdb and input.txt put): every
// presented frame recorded in the folder "frames" of the game's root, which
// it returns, and the headless record in *record. MOORVALE_KEEP_VIEW_FRAMES=DIR
// keeps a copy of the frames to look at.
inline std::string RunRecorded(TempGameFolder& game, std::string* record) {
    const std::string frames = game.Root() + "/frames";
    const int rc = testspawn::Run({BinDir() + "/moorvale", game.GameDir()},
                                  {{"MOORVALE_PLATFORM", "headless"},
                                   {"MOORVALE_HEADLESS_SCRIPT", game.Native("input.txt")},
                                   {"MOORVALE_HEADLESS_RECORD", game.Native("record.txt")},
                                   {"MOORVALE_HEADLESS_FRAMES", frames},
                                   {"MOORVALE_HEADLESS_FRAMES_EVERY", "1"}});
    EXPECT_EQ(rc, 0) << game.Get("record.txt");
    *record = game.Get("record.txt");
    if (const char* keep = std::getenv("MOORVALE_KEEP_VIEW_FRAMES"))
        std::filesystem::copy(frames, keep,
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
    return frames;
}

// The comparable scene: an opaque CG under everything, a CG with an alpha
// map, an opaque CG at blend rate 128 and a transformed sprite (the tile as
// an aligned quad at scale 1, point-sampled); distinct z, integer places,
// offset 0.
inline void Scene(ScriptBuilder& s) {
    s.Call("SP_SetCG", {"PUSH 1", "S_PUSH \"old\""}).ExpectTrue("SP_SetCG old");
    s.Call("SP_SetCG", {"PUSH 2", "S_PUSH \"figure\""}).ExpectTrue("SP_SetCG figure");
    s.Call("SP_SetPos", {"PUSH 2", "PUSH 14", "PUSH 12"}).Call("SP_SetZ", {"PUSH 2", "PUSH 1"});
    s.Call("SP_SetCG", {"PUSH 3", "S_PUSH \"panel\""}).ExpectTrue("SP_SetCG panel");
    s.Call("SP_SetPos", {"PUSH 3", "PUSH 100", "PUSH 8"}).Call("SP_SetZ", {"PUSH 3", "PUSH 2"});
    s.Call("SP_SetBlendRate", {"PUSH 3", "PUSH 128"});
    s.Call("SP_SetCG", {"PUSH 4", "S_PUSH \"tile\""}).ExpectTrue("SP_SetCG tile");
    s.Call("SP_SetZ", {"PUSH 4", "PUSH 3"}).Call("Sprite_SetTextureFilerType", {"PUSH 4", "PUSH 0"});
    s.Call("SP_SetSpriteTransformMode", {"PUSH 4", "PUSH 1"});
    // Corners left top, right top, left bottom, right bottom: x, y, z, w, u, v.
    // The software rasterizer writes the closed box and samples at each
    // pixel's top-left, the device the half-open one at pixel centres: at
    // integer corners software draws one more column and row. Right and bottom
    // corners just short of the next pixel give both the same 31 x 21 pixels.
    // At scale 1 with texture coordinates a quarter texel in, both sample
    // points of a pixel fall in the same texel; past the 30 x 20 image the
    // software path repeats the last texel and the device reads the texture's
    // padding, which repeats it too.
    std::vector<std::string> corners = {"PUSH 4"};
    const char* c[24] = {"60", "64",   "0", "1", "0.25", "0.25",  "90.9", "64",   "0", "1", "31.15", "0.25",
                         "60", "84.9", "0", "1", "0.25", "21.15", "90.9", "84.9", "0", "1", "31.15", "21.15"};
    for (const char* v : c) corners.push_back(std::string("F_PUSH ") + v);
    s.Call("SP_SetSpriteTransformPos", corners).ExpectTrue("SP_SetSpriteTransformPos");
}

// The same places in plain colours: sprites 2, 3 and 4 opaque red, green and
// blue at rate 255 over nothing, so that each pixel tells which sprite covers it.
inline void CoverageScene(ScriptBuilder& s) {
    s.Call("SP_SetShow", {"PUSH 1", "PUSH 0"});
    s.Call("SP_Create", {"PUSH 2", "PUSH 48", "PUSH 40", "PUSH 255", "PUSH 0", "PUSH 0", "PUSH 255"});
    s.Call("SP_Create", {"PUSH 3", "PUSH 32", "PUSH 24", "PUSH 0", "PUSH 255", "PUSH 0", "PUSH 255"});
    s.Call("SP_SetBlendRate", {"PUSH 3", "PUSH 255"});
    s.Call("SP_Create", {"PUSH 4", "PUSH 30", "PUSH 20", "PUSH 0", "PUSH 0", "PUSH 255", "PUSH 255"});
}

// Which of the three sprites shows at each pixel (0 for none).
inline std::vector<int> Coverage(const Frame& f) {
    std::vector<int> out;
    for (size_t i = 0; i < f.bgra.size(); i += 4) {
        const int b = f.bgra[i], g = f.bgra[i + 1], r = f.bgra[i + 2];
        out.push_back(r > 128 ? 2 : g > 128 ? 3 : b > 128 ? 4 : 0);
    }
    return out;
}

inline int WorstChannel(const Frame& a, const Frame& b) {
    int worst = 0;
    for (size_t i = 0; i < a.bgra.size() && i < b.bgra.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.bgra[i]) - int(b.bgra[i])));
    return worst;
}

}  // namespace view_run
