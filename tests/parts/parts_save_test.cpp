// The scene's save words: the goldens of the layout, a whole scene through
// Save, Load on a fresh engine and Save again, and data that must not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "include/parts_debug.h"
#include "parts/construction_sprite.h"
#include "parts/display_kinds.h"
#include "parts/save_data.h"
#include "parts/text_sprite.h"
#include "tests/support/parts_rig_test_support.h"

namespace {

using Words = std::vector<int32_t>;

// Checks the save format from three sides: exact expected words, round trips, and damaged arrays
// that must be refused. Floats are compared by their bit patterns through Bits, and strings are
// built with Append, so the expected arrays can be written as plain integers. The fixture's Save
// and Load wrap the engine's two conversion functions. Round-trip tests usually destroy and
// recreate the component between saving and loading, so nothing left in the old engine can make
// them pass. The expected layouts and the offsets used for damaging words depend on each other and
// have to change together.
int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }
// Strings take one word per byte, sign-extended, and end with a 0 word. The byte 0x82 therefore
// becomes -126, not 130.
void Append(Words& w, const std::string& s) {
    for (char c : s) w.push_back(int32_t(static_cast<signed char>(c)));
    w.push_back(0);
}

// The first 11 words of an engine without motion, shaking or groups, then the parts-list flag.
const Words kHead = {70, 81, 83, 0, 0, 0, 0, 0, 0, 0};

// A part as it is made: 67 words, its four slots empty CG sprites.
Words DefaultPart() {
    // The runs add up to 18 + 16 + 4 + 5 + 7 + 16 + 1 = 67. BadDataDoesNotLoad counts on the same
    // positions: motion counts from word 18, zoom at 38, camera at 43 and the slot count at 49.
    Words w = {0, 0, 1, 1, 255, 0, 0, 0, 255, 255, 255, 0, 1, 0, 0, 0, 0, 0};
    w.insert(w.end(), 16, 0);                                     // sixteen empty motion lists
    w.insert(w.end(), {0, 0, 0, 0});                              // shaking offsets, sounds
    w.insert(w.end(), {Bits(1), Bits(1), Bits(0), Bits(0), Bits(0)});
    w.insert(w.end(), {800, 600, Bits(10), Bits(30), Bits(30), 0, 4});
    // Each slot is a presence word, kind 1 for CG, an empty name (just its terminating 0) and CG
    // number 0.
    for (int i = 0; i < 4; ++i) w.insert(w.end(), {1, 1, 0, 0});
    w.push_back(0);
    return w;
}

class PartsSave : public parts_testing::PartsRig {
protected:
    Words Save() {
        Words w;
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(fenna::SaveWords(Parts(), w));
        return w;
    }
    static std::string FirstDifference(const Words& a, const Words& b) {
        // Compares the common length first; if that agrees, only the sizes are left to report.
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) return "word " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
        return "sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    }
    bool Load(const Words& w) { return fenna::LoadWords(Parts(), w.data(), w.size()); }
    // The words of slot 0 of the only part (part record from word 13, its slots after 50 words).
    // Slots 1 to 3 stay fresh (1, 1, 0, 0 each) and the clipper word ends the record.
    Words Slot0(const Words& w) { return Words(w.begin() + 13 + 50, w.end() - 1 - 3 * 4); }
    // The sprite engine's records, without their numbers.
    std::vector<std::vector<int>> Records() {
        std::vector<int32_t> numbers;
        Manager().Current().GetNumbers(numbers);
        std::vector<std::vector<int>> out;
        for (int32_t n : numbers) {
            const dravel::Sprite* s = Manager().Current().Find(n);
            out.push_back({s->width, s->height, s->x, s->y, s->z, s->blendRate, s->drawMethod, s->show,
                           s->multiply.r, s->multiply.g, s->multiply.b, s->add.r, s->add.g, s->add.b,
                           s->alphaClipper});
        }
        // Sorting makes two scenes comparable even when the reloaded one received other sprite
        // numbers and so another listing order.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(PartsSave, GoldensOfAnEmptyEngineAndADefaultPart) {
    // Without a parts list the save still succeeds: the flag after the head is 0 and nothing
    // follows it. After Init the flag is 1 and a part count follows, even when that count is 0.
    Parts().Release();  // no parts list: as before Init
    Words before = kHead;
    before.push_back(0);
    EXPECT_EQ(Save(), before);
    ASSERT_TRUE(Parts().Init());
    Words empty = kHead;
    empty.insert(empty.end(), {1, 0});
    EXPECT_EQ(Save(), empty);
    EXPECT_EQ(empty.size(), 12u);
    List().GetParts(5);
    Words one = kHead;
    // The flag, a count of one part and its number 5, followed directly by the part's own words.
    one.insert(one.end(), {1, 1, 5});
    const Words part = DefaultPart();
    EXPECT_EQ(part.size(), 67u);
    one.insert(one.end(), part.begin(), part.end());
    EXPECT_EQ(Save(), one);
}

TEST_F(PartsSave, OneRowPerKind) {
    struct Row {
        int kind;
        std::function<void(fenna::ISprite*)> set;
        Words words;
    };
    fenna::TextStyle style;
    style.fontType = 1, style.size = 20, style.red = 10, style.green = 20, style.blue = 30;
    style.boldWeight = 1.5f, style.edgeWeight = 2.5f, style.edgeRed = 40, style.edgeGreen = 50, style.edgeBlue = 60;
    // Text styles store colours as blue, green, red, both for the face and the edge, hence 30, 20,
    // 10 for a style set to red 10, green 20, blue 30.
    const Words styleWords = {1, 20, 30, 20, 10, Bits(1.5f), Bits(2.5f), 60, 50, 40};
    // After the sprite's current style and spacing comes the number of pieces, here 1. Each piece
    // then repeats a full style and spacing before its string.
    Words text = {1, 3};
    text.insert(text.end(), styleWords.begin(), styleWords.end());
    text.insert(text.end(), {2, 3, 1});
    text.insert(text.end(), styleWords.begin(), styleWords.end());
    text.insert(text.end(), {2, 3, 'a', 0});
    // Two commands, each led by its type: 2 is the fill with seven arguments, 6 the text with its
    // position. Unlike a text sprite, a drawn text stores colours as red, green, blue and puts the
    // edge colour before the edge weight.
    Words construction = {1, 9, 2, 2, 1, 2, 3, 4, 5, 6, 7, 6, 8, 9};
    Append(construction, "\x82\xA0");
    construction.insert(construction.end(),
                        {1, 20, 10, 20, 30, Bits(1.5f), 40, 50, 60, Bits(2.5f), 4, 5});
    const std::vector<Row> rows = {
        {fenna::kKindCG, [](fenna::ISprite* s) { static_cast<fenna::CCGSprite*>(s)->SetCG("pic", 1); },
         {1, 1, 'p', 'i', 'c', 0, 1}},
        {fenna::kKindLoopCG,
         [](fenna::ISprite* s) { static_cast<fenna::CLoopCGSprite*>(s)->SetLoopCG("pic", 0, 1, 100); },
         {1, 2, 'p', 'i', 'c', 0, 0, 1, 100}},
        {fenna::kKindText,
         [&](fenna::ISprite* s) {
             auto* t = static_cast<fenna::CTextSprite*>(s);
             t->SetStyle(style), t->SetCharSpace(2), t->SetLineSpace(3), t->SetText("a");
         },
         text},
        {fenna::kKindHGauge,
         [](fenna::ISprite* s) {
             auto* g = static_cast<fenna::CHGaugeSprite*>(s);
             g->SetCG("pic"), g->rate = 30, g->maximum = 60;
         },
         {1, 4, 'p', 'i', 'c', 0, Bits(30), Bits(60)}},
        {fenna::kKindVGauge,
         [](fenna::ISprite* s) {
             auto* g = static_cast<fenna::CVGaugeSprite*>(s);
             g->SetCG("pic"), g->rate = 1, g->maximum = 4;
         },
         {1, 5, 'p', 'i', 'c', 0, Bits(1), Bits(4)}},
        {fenna::kKindNumeral,
         [](fenna::ISprite* s) {
             auto* n = static_cast<fenna::CNumeralSprite*>(s);
             n->SetNumeralCG("pic"), n->SetNumeralShowComma(true), n->SetNumeralSpace(3), n->SetNumeralNumber(12);
         },
         {1, 6, 'p', 'i', 'c', 0, 0, 0, 12, 1, 3}},
        {fenna::kKindRectangleDetection,
         [](fenna::ISprite* s) { static_cast<fenna::CRectangleDetectionSprite*>(s)->SetSize(30, 40); },
         {1, 7, 30, 40}},
        {fenna::kKindFlash, [](fenna::ISprite*) {}, {1, 8, 0}},
        {fenna::kKindConstruction,
         [&](fenna::ISprite* s) {
             auto* c = static_cast<fenna::CConstructionSprite*>(s);
             c->AddFill(1, 2, 3, 4, 5, 6, 7);
             c->AddDrawText(8, 9, "\x82\xA0", style, 4, 5);
         },
         construction},
    };
    for (const Row& row : rows) {
        // Slot0 finds its words by fixed distances from both ends, which works only while the
        // engine holds exactly one part.
        List().ReleaseAllParts();
        row.set(Part(1).GetSprite(0, row.kind));
        const Words saved = Save();
        EXPECT_EQ(Slot0(saved), row.words) << "kind " << row.kind;
        // Each row loads back to the same words.
        fenna::DestroyComponent();
        fenna::CreateComponent();
        ASSERT_TRUE(Parts().Init());
        EXPECT_TRUE(Load(saved)) << "kind " << row.kind;
        const Words again = Save();
        EXPECT_EQ(again, saved) << "kind " << row.kind << " " << FirstDifference(again, saved);
    }
}

// An unknown type is written as its number alone, without arguments. Loading turns 99 into -1 and
// must consume just that word, or the create command after it (type 0, size 4 by 4) would be read
// out of step.
TEST_F(PartsSave, AnUnknownConstructionCommandLoadsAsTypeMinusOne) {
    auto* c = static_cast<fenna::CConstructionSprite*>(Part(1).GetSprite(0, fenna::kKindConstruction));
    fenna::ConstructionCommand unknown;
    unknown.type = 99;
    c->AddCommand(unknown);
    c->AddCreate(4, 4);
    const Words saved = Save();
    EXPECT_EQ(Slot0(saved), Words({1, 9, 2, 99, 0, 4, 4}));
    ASSERT_TRUE(Load(saved));
    auto* loaded = static_cast<fenna::CConstructionSprite*>(Part(1).StateSprite(0));
    ASSERT_EQ(loaded->Commands().size(), 2u);
    EXPECT_EQ(loaded->Commands()[0].type, -1);
    EXPECT_EQ(loaded->Commands()[1].width, 4);
}

// A scene of every kind, parent chains, groups, motions sorted and not, a
// turned camera and Shift-JIS texts.
void BuildScene(fenna::CFennaGUIEngine& e) {
    fenna::CPartsList& l = *e.PartsList();
    fenna::CParts& base = *l.GetParts(1);
    base.x = 100, base.y = 50, base.alpha = 200, base.addColor[1] = 9, base.multiplyColor[2] = 100;
    base.clickable = true, base.groupNumber = 2, base.magX = 1.5f, base.rotateZ = 30.0f, base.pixelDecide = true;
    base.SetCamera(640, 480, 5.0f, 50.0f, 45.0f);
    static_cast<fenna::CCGSprite*>(base.GetSprite(1, fenna::kKindCG))->SetCG("pic", 2);
    static_cast<fenna::CCGSprite*>(base.GetSprite(2, fenna::kKindCG))->SetCG("small", 0);
    base.EmptySlot(3);
    fenna::CParts& child = *l.GetParts(2);
    // Part 3 hangs on part 2 and part 2 on part 1, so the refreshed records depend on the whole
    // chain being restored. The links to part 1 cover the other fields that refer to parts by
    // number.
    child.parentPartsNumber = 1, child.z = 3, child.onCursorShowLinkPartsNumber = 1;
    child.messageWindowShowLink = true, child.onCursorSoundNumber = 4, child.clickSoundNumber = 5;
    child.alphaClipperPartsNumber = 1;
    static_cast<fenna::CLoopCGSprite*>(child.GetSprite(1, fenna::kKindLoopCG))->SetLoopCG("pic", 0, 2, 50);
    fenna::CParts& grand = *l.GetParts(3);
    grand.parentPartsNumber = 2;
    auto* text = static_cast<fenna::CTextSprite*>(grand.GetSprite(1, fenna::kKindText));
    text->SetCharSpace(1);
    // The byte 0x65 is written as an escape because its letter, e, is a hex digit and would be
    // read as part of the \x83 before it. X and g are not hex digits, so they can follow directly.
    text->SetText("\x83\x65\x83X\x83g");
    text->SetFontColor(1, 2, 3);
    text->AddText("\nb");
    auto* h = static_cast<fenna::CHGaugeSprite*>(l.GetParts(4)->GetSprite(1, fenna::kKindHGauge));
    h->SetCG("pic"), h->rate = 25;
    auto* v = static_cast<fenna::CVGaugeSprite*>(l.GetParts(5)->GetSprite(2, fenna::kKindVGauge));
    v->SetCG("small"), v->maximum = 200;
    auto* n = static_cast<fenna::CNumeralSprite*>(l.GetParts(6)->GetSprite(1, fenna::kKindNumeral));
    const int widths[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 1};
    n->SetNumeralLinkedCGNumberWidthWidthList("pic", widths);
    n->SetNumeralNumber(-1234), n->SetNumeralShowComma(true);
    static_cast<fenna::CRectangleDetectionSprite*>(l.GetParts(7)->GetSprite(1, fenna::kKindRectangleDetection))
        ->SetSize(10, 20);
    l.GetParts(8)->GetSprite(1, fenna::kKindFlash);
    auto* c = static_cast<fenna::CConstructionSprite*>(l.GetParts(1000000001)->GetSprite(1, fenna::kKindConstruction));
    c->AddCreate(16, 8), c->AddFillGradationHorizon(0, 0, 16, 8, 1, 2, 3, 4, 5, 6), c->AddDrawRect(1, 1, 4, 4, 9, 9, 9);
    c->Build();
    e.GetPartsGroupFlags(2).decideByClick = false;
    // Group 7 has no part in this scene, so its flags come back only if groups are saved
    // independently of the parts.
    e.GetPartsGroupFlags(7).decideOnCursor = false;
    // Unsorted lists as added, and one part's lists sorted as a started motion leaves them.
    e.AddMotionPos(2, 0, 0, 10, 10, 300, 400);
    e.AddMotionPos(2, 10, 10, 0, 0, 0, 100);
    e.AddMotionCG(4, "\x83\x65%d", 0, 3, 0, 90);
    // Added with the later record first and then sorted by the call below, so this part's order
    // differs from the order of adding. Saving must keep each list's order as it is, sorted or
    // not.
    e.AddMotionMagX(3, 1.0f, 2.0f, 50, 60);
    e.AddMotionMagX(3, 0.5f, 1.0f, 0, 10);
    l.GetParts(3)->motion.Sort(0);
    e.AddMotionVibrationSize(1, 3, 4, 0, 100);
    e.AddWholeMotionVibrationSize(5, 6, 10, 20);
    e.SetMotionTime(0);
}

TEST_F(PartsSave, AWholeSceneComesBackEqual) {
    BuildScene(Parts());
    Parts().Update(0, true);
    const Words first = Save();
    const auto records = Records();
    // Guards the later comparison, which would pass trivially if neither scene had any sprites.
    ASSERT_FALSE(records.empty());

    fenna::DestroyComponent();
    fenna::CreateComponent();
    ASSERT_TRUE(Parts().Init());
    // Loading replaces the parts list rather than merging into it, so a part absent from the data
    // has to disappear.
    List().GetParts(77);  // gone after the load
    const int mode = Parts().GetMode();
    ASSERT_TRUE(Load(first));
    EXPECT_EQ(Parts().GetMode(), mode);
    EXPECT_EQ(List().FindParts(77), nullptr);
    // Saved before the next Update, so the loaded state itself must match, not what a refresh
    // makes of it.
    const Words again = Save();
    EXPECT_EQ(again, first) << FirstDifference(again, first);
    Parts().Update(0, true);
    EXPECT_EQ(Records(), records);
    // The Shift-JIS bytes are negative words.
    EXPECT_NE(std::find(first.begin(), first.end(), int32_t(static_cast<signed char>('\x83'))), first.end());
}

// Part 1000000006 is created after the save and must vanish, while 1000000005, which the save
// contains, must exist afterwards. The click mode begun in between is not part of the saved scene
// and survives the load.
TEST_F(PartsSave, LoadLeavesTheModeAndReleasesSystemParts) {
    List().GetParts(1000000005);
    const Words saved = Save();
    List().GetParts(1000000006);
    Parts().BeginClick();
    ASSERT_TRUE(Load(saved));
    EXPECT_EQ(Parts().GetMode(), fenna::CFennaGUIEngine::kClick);
    EXPECT_EQ(List().FindParts(1000000006), nullptr);
    EXPECT_NE(List().FindParts(1000000005), nullptr);
}

// The parts debugger's dimming is not the game's: a save made while a part is
// dimmed holds its own alpha, and the restore never overwrites a part that a
// load put in its place.
TEST_F(PartsSave, ASaveWhileTheDebuggerDimsAPartKeepsItsOwnAlpha) {
    ASSERT_TRUE(List().GetCGSprite(3, 1)->SetCG("pic", 0));
    Part(3).alpha = 77;
    std::vector<int32_t> before, during;
    ASSERT_TRUE(fenna::SaveWords(Parts(), before));
    ASSERT_TRUE(fenna::SetPartsAlphaForDebug(3, 100));
    ASSERT_TRUE(fenna::SetPartsAlphaForDebug(3, 100));  // a second dim keeps the first own alpha
    EXPECT_EQ(Part(3).alpha, 100);
    ASSERT_TRUE(fenna::SaveWords(Parts(), during));
    // The words match the save made before dimming even though the part's alpha field reads 100 at
    // this moment.
    EXPECT_EQ(during, before);
    EXPECT_TRUE(fenna::RestorePartsAlphaForDebug(3, 77));
    EXPECT_EQ(Part(3).alpha, 77);
    // The first restore ended the dimming, so another one is refused and its 5 is not written.
    EXPECT_FALSE(fenna::RestorePartsAlphaForDebug(3, 5));
    EXPECT_EQ(Part(3).alpha, 77);

    // Dims again and loads over it. The loaded part already has alpha 77, and the dimming belonged
    // to the part it replaced, so a restore must fail and leave it alone.
    ASSERT_TRUE(fenna::SetPartsAlphaForDebug(3, 100));
    ASSERT_TRUE(fenna::LoadWords(Parts(), before.data(), before.size()));
    EXPECT_EQ(Part(3).alpha, 77);
    EXPECT_FALSE(fenna::RestorePartsAlphaForDebug(3, 5));
    EXPECT_EQ(Part(3).alpha, 77);
    EXPECT_FALSE(fenna::RestorePartsAlphaForDebug(999, 5));
}

TEST_F(PartsSave, BadDataDoesNotLoad) {
    BuildScene(Parts());
    const Words good = Save();
    // Every prefix of a valid array is short.
    for (size_t n = 0; n < good.size(); ++n) {
        // A prefix can end in the middle of a string, a list or a part, so this covers the length
        // check before every read. The mode must stay idle after each failure, and the complete
        // array must still load afterwards.
        EXPECT_FALSE(fenna::LoadWords(Parts(), good.data(), n)) << n;
        EXPECT_EQ(Parts().GetMode(), fenna::CFennaGUIEngine::kIdle);
    }
    ASSERT_TRUE(Load(good));

    // One default part (number 1) on a fresh engine, to change word by word.
    fenna::DestroyComponent();
    fenna::CreateComponent();
    ASSERT_TRUE(Parts().Init());
    List().GetParts(1);
    const Words base = Save();
    // The part record starts at 13: ten head words, the parts-list flag, the part count and the
    // part number. The slot count is 49 words into it, and slot 0 follows at word 63.
    const size_t record = 13, slots = record + 49, slot0 = slots + 1;
    const size_t camera = record + 43, mag = record + 38;
    // Each row damages one word of an otherwise valid array. The whole array has 80 words, so a
    // count such as 0x7FFFFFFF can never be filled from it and has to be refused, as do negative
    // counts. The slot count must be exactly 4, and kinds 0 and 10 lie just outside the valid 1 to
    // 9.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"tag", 0, 71},
        {"version", 4, 1},
        {"whole shaking count huge", 7, 0x7FFFFFFF},
        {"whole shaking count negative", 7, -1},
        {"group count huge", 9, 0x40000000},
        {"group count negative", 9, -5},
        {"part count huge", 11, 0x7FFFFFFF},
        {"part count negative", 11, -1},
        {"part number 0", 12, 0},
        {"motion count huge", record + 18, 0x10000000},
        {"motion count negative", record + 18, -2},
        {"NaN zoom", mag, Bits(nan)},
        {"infinite rotation", mag + 4, Bits(inf)},
        {"zero camera width", camera, 0},
        {"zero camera height", camera + 1, 0},
        {"NaN field of view", camera + 4, Bits(nan)},
        {"slot count 5", slots, 5},
        {"slot count 3", slots, 3},
        {"kind 0", slot0 + 1, 0},
        {"kind 10", slot0 + 1, 10},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so damage from one row cannot be the reason that the next one
        // fails.
        Words w = base;
        ASSERT_LT(c.at, w.size()) << c.what;
        w[c.at] = c.value;
        EXPECT_FALSE(Load(w)) << c.what;
        EXPECT_EQ(Parts().GetMode(), fenna::CFennaGUIEngine::kIdle) << c.what;
    }
    // A zero camera leaves the part its default camera.
    Words zero = base;
    zero[camera] = 0;
    EXPECT_FALSE(Load(zero));
    EXPECT_EQ(Part(1).camera.width, 800);
    EXPECT_EQ(Part(1).camera.height, 600);

    // The counts inside kinds: text pieces, numeral widths, construction commands.
    auto withSlot = [&](const Words& slot) {
        Words w(base.begin(), base.begin() + long(slot0));
        w.insert(w.end(), slot.begin(), slot.end());
        for (int i = 0; i < 3; ++i) w.insert(w.end(), {1, 1, 0, 0});
        w.push_back(0);
        return w;
    };
    // Slot presence and kind 3, ten style words with size 16, and two spacing words; the piece
    // count is left for each check to add.
    const Words text = {1, 3, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Words noPieces = text;
    noPieces.push_back(0);
    // The control case: with 0 pieces the same words load, so the failures below come from the
    // count alone.
    EXPECT_TRUE(Load(withSlot(noPieces)));
    for (int32_t count : {0x7FFFFFFF, -1}) {
        Words t = text;
        t.push_back(count);
        EXPECT_FALSE(Load(withSlot(t))) << count;
        // The width count of a numeral is the fifth word of its slot, after the empty name and one
        // further word. In a construction sprite the command count follows the kind directly.
        EXPECT_FALSE(Load(withSlot({1, 6, 0, 1, count, 0, 0, 0}))) << count;
        EXPECT_FALSE(Load(withSlot({1, 9, count}))) << count;
    }
    EXPECT_FALSE(Load(withSlot({1, 1, 'n', 'o', 0, 0})));  // a CG that cannot be loaded
}

}  // namespace
