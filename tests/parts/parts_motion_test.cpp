// Motions over the real sprite engine: the evaluation rules, the CG list's
// name and number, the 64-bit interpolation, shaking, sound cues, Begin and End.
#include <gtest/gtest.h>

#include <cmath>

#include "common/rand521.h"
#include "parts/engine.h"
#include "parts/display_kinds.h"
#include "parts/int_pattern.h"
#include "parts/motion.h"
#include "parts/sound_pool.h"
#include "parts/text_sprite.h"
#include "tests/support/parts_rig_test_support.h"

namespace {

using fenna::IntMotionList;
using fenna::MotionRecord;

// Checks motions at two levels: the evaluators are called directly on record lists, and whole
// motions run through the engine. An engine test adds records, calls BeginMotion, sets a time,
// calls Update and only then reads part fields, sprites or view offsets. BeginMotion sorts the
// lists, and SetMotionTime clamps to the latest end time among the records. EndMotion empties the
// lists but leaves positions, zoom and the like at their last written values, while shaking
// offsets go back to 0. Sound cues go through a replaceable interface, so one test records the
// calls in a fake and another uses the pool-backed version.
class PartsMotion : public parts_testing::PartsRig {};

// Values come first and times second: R(5, 50, 100, 200) goes from 5 to 50 between times 100 and
// 200.
MotionRecord<int> R(int b, int e, int bt, int et, std::string name = {}) { return {b, e, bt, et, std::move(name)}; }

// Integer and float evaluation share one table because they must pick the same record and differ
// only in rounding. At time 120 the first record has ended and the second is 70 of its 100 units
// in, so the result is 1000 + 1000 * 70 / 100 = 1700. In the last row the difference of the
// values, -4000000000, already exceeds 32 bits before it is multiplied by the time.
TEST(MotionEvaluation, Table) {
    struct Case {
        IntMotionList list;
        int t;
        int integer;
        float asFloat;
    } cases[] = {
        {{R(10, 20, 100, 100)}, 99, 10, 10.0f},        // begin = end: the begin value before,
        {{R(10, 20, 100, 100)}, 100, 20, 20.0f},       // the end value from then on
        {{R(10, 20, 100, 100)}, 5000, 20, 20.0f},
        {{R(5, 50, 100, 200)}, 0, 5, 5.0f},            // before the first record
        {{R(5, 50, 100, 200)}, -7, 5, 5.0f},
        {{R(0, 100, 0, 100), R(1000, 2000, 50, 150)}, 75, 75, 75.0f},  // the earlier record decides
        {{R(0, 100, 0, 100), R(1000, 2000, 50, 150)}, 100, 100, 100.0f},
        {{R(0, 100, 0, 100), R(1000, 2000, 50, 150)}, 120, 1700, 1700.0f},
        {{R(0, 100, 0, 100), R(1000, 2000, 200, 300)}, 150, 100, 100.0f},  // between records: the last end
        {{R(0, -10, 0, 3)}, 1, -3, -10.0f / 3.0f},     // toward zero against the float division
        {{R(0, 10, 0, 3)}, 2, 6, 20.0f / 3.0f},
        {{R(2000000000, -2000000000, 0, 1000)}, 999, -1996000000, float(int64_t(999) * -4000000000LL) / 1000.0f + 2e9f},
    };
    // The float results are compared exactly, so the evaluator has to round as the expressions in
    // the table do; a reordered formula can fail here.
    for (const Case& c : cases) {
        int v = 0;
        float f = 0.0f;
        ASSERT_TRUE(fenna::EvaluateInt(c.list, c.t, &v));
        ASSERT_TRUE(fenna::EvaluateIntAsFloat(c.list, c.t, &f));
        EXPECT_EQ(v, c.integer) << c.t;
        EXPECT_EQ(f, c.asFloat) << c.t;
    }
    // An empty list reports false and leaves the output alone, which the planted 7 shows.
    int v = 7;
    EXPECT_FALSE(fenna::EvaluateInt({}, 0, &v));
    EXPECT_EQ(v, 7);
    float f = 0.0f;
    // 0.5 + 1.5 * 1 / 4 = 0.875, a value a float holds exactly.
    ASSERT_TRUE(fenna::EvaluateFloat({{0.5f, 2.0f, 0, 4, {}}}, 1, &f));
    EXPECT_EQ(f, 0.875f);
}

// The end number of a CG record is exclusive. With 1 to 4 over 100 to 400, time 399 gives 1 + 3 *
// 299 / 300, cut to 3, and from time 400 on the number stays 4 - 1 = 3. Between records the ended
// one keeps supplying both name and number. Before the first record the name is empty, though the
// number is already that record's begin value.
TEST(MotionEvaluation, CGListNameAndNumber) {
    const IntMotionList list = {R(1, 4, 100, 400, "cg%02d"), R(10, 12, 500, 700, "ev%d")};
    struct Case {
        int t;
        std::string name;
        int number;
    } cases[] = {
        {50, "", 1},  {100, "cg%02d", 1}, {250, "cg%02d", 2}, {399, "cg%02d", 3},
        {400, "cg%02d", 3},  // ended at its end time: end - 1
        {450, "cg%02d", 3}, {500, "ev%d", 10}, {699, "ev%d", 11}, {700, "ev%d", 11}, {9999, "ev%d", 11},
    };
    for (const Case& c : cases) {
        std::string name = "x";
        int n = 0;
        ASSERT_TRUE(fenna::EvaluateCG(list, c.t, &name, &n));
        EXPECT_EQ(name, c.name) << c.t;
        EXPECT_EQ(n, c.number) << c.t;
    }
    // Patterns are expanded without trusting them as printf formats: a %d takes the number and %%
    // becomes one percent sign, while %s, %n and an oversized width are copied through as text.
    EXPECT_EQ(fenna::FormatIntPattern("cg%02d", 3), "cg03");
    EXPECT_EQ(fenna::FormatIntPattern("a%%%d%s%n", 7), "a%7%s%n");
    EXPECT_EQ(fenna::FormatIntPattern("%5000d", 7), "%5000d");
}

// The product of value and elapsed time passes the 32-bit limit from time 2148 on (2148 *
// 1000000), so every later step needs 64-bit arithmetic. The slope is 200 per unit of time, which
// puts time 4999 at 999800.
TEST_F(PartsMotion, CountsToAMillionRightAtEveryTime) {
    Parts().AddMotionPos(1, 0, 0, 1000000, -1000000, 0, 5000);
    Parts().BeginMotion();
    ASSERT_EQ(Parts().GetMotionEndTime(), 5000);
    for (int t = 0; t <= 5000; ++t) {
        Parts().SetMotionTime(t);
        Parts().Update(16, false);
        ASSERT_EQ(Part(1).x, int(int64_t(1000000) * t / 5000)) << t;
        ASSERT_EQ(Part(1).y, -int(int64_t(1000000) * t / 5000)) << t;
    }
    int v = 0;
    ASSERT_TRUE(fenna::EvaluateInt({R(0, 1000000, 0, 5000)}, 4999, &v));
    EXPECT_EQ(v, 999800);
    Parts().EndMotion();
    EXPECT_EQ(Part(1).x, 1000000);  // fields keep what the motion wrote
}

TEST_F(PartsMotion, BeginSortsAndTheTimeIsClampedFromAbove) {
    // A motion without records can be begun and ended, but its end time is 0 and it never counts
    // as running.
    Parts().BeginMotion();
    EXPECT_EQ(Parts().GetMotionEndTime(), 0);
    EXPECT_FALSE(Parts().IsMotion());
    Parts().EndMotion();

    // Added in reverse order of time, so that the front record checked after BeginMotion proves
    // the sort.
    Parts().AddMotionAlpha(2, 0, 100, 500, 900);
    Parts().AddMotionAlpha(2, 200, 250, 0, 100);
    Parts().AddMotionAlpha(0, 0, 0, 0, 99999);  // part 0: nothing
    Parts().AddMotionRotateZ(3, 0.0f, 90.0f, 0, 1200);
    Parts().BeginMotion();
    EXPECT_EQ(Part(2).motion.alpha.front().beginTime, 0);
    EXPECT_EQ(Parts().GetMotionEndTime(), 1200);
    EXPECT_TRUE(Parts().IsMotion());
    Parts().BeginMotion();  // ignored in motion mode
    // Time 300 lies between the two alpha records, so alpha holds the ended one's 250. The
    // rotation is a quarter of the way: 90 * 300 / 1200 = 22.5.
    Parts().SetMotionTime(300);
    Parts().Update(16, false);
    EXPECT_EQ(Part(2).alpha, 250);
    EXPECT_EQ(Part(3).rotateZ, 22.5f);
    // Negative times are kept as given; only the upper end is limited, here from 99999 to 1200. At
    // the end time IsMotion is already false, yet EndMotion is still needed to empty the lists and
    // return the mode to idle.
    Parts().SetMotionTime(-50);
    EXPECT_EQ(Parts().GetMotionTime(), -50);
    Parts().SetMotionTime(99999);
    EXPECT_EQ(Parts().GetMotionTime(), 1200);
    EXPECT_FALSE(Parts().IsMotion());
    Parts().EndMotion();
    EXPECT_TRUE(Part(2).motion.alpha.empty());
    EXPECT_EQ(Parts().GetMotionEndTime(), 0);
    EXPECT_EQ(Parts().GetMode(), fenna::CFennaGUIEngine::kIdle);
}

TEST_F(PartsMotion, RecordsAddedDuringAMotionStayUnsortedButShakingIsSorted) {
    Parts().AddMotionAlpha(1, 0, 100, 0, 100);
    Parts().BeginMotion();
    Parts().AddMotionAlpha(1, 7, 7, 0, 0);  // appended after the sorted record
    // The later record is added first. At time 50 the 0 to 10 record has ended with size 0, which
    // gives the offset of 0 expected below.
    Parts().AddMotionVibrationSize(1, 10, 10, 300, 400);
    Parts().AddMotionVibrationSize(1, 0, 0, 0, 10);
    // Alpha 50 also shows that Update evaluates at the time that was set, without first adding the
    // 16 it is passed.
    Parts().SetMotionTime(50);
    Parts().Update(16, false);
    EXPECT_EQ(Part(1).alpha, 50);  // the first record still decides
    EXPECT_EQ(Part(1).motion.alpha.back().beginValue, 7);
    // The shaking lists are sorted at each evaluation: the size-0 record comes first.
    EXPECT_EQ(Part(1).motion.vibrationX.front().beginTime, 0);
    EXPECT_EQ(Part(1).vibrationOffsetX, 0);
    Parts().EndMotion();
}

TEST_F(PartsMotion, CGMotionOnTheDisplayedSlot) {
    // The slot holds a text sprite: the CG list turns it into a CG sprite.
    List().GetSprite(1, 1, fenna::kKindText);
    // At time 150 the number is 0 + 2 * 50 / 200, cut to 0. The name holds no %d, so it is used
    // unchanged.
    Parts().AddMotionCG(1, "pic", 0, 2, 100, 300);
    Parts().BeginMotion();
    Parts().SetMotionTime(150);
    Parts().Update(16, false);
    ASSERT_EQ(Part(1).GetStateSpriteType(1), fenna::kKindCG);
    EXPECT_EQ(Parts().GetPartsCGName(1, 1), "pic");
    EXPECT_NE(Record(1, 1), nullptr);
    // Before the first record the name is empty: the CG is cleared.
    Parts().SetMotionTime(50);
    Parts().Update(16, false);
    EXPECT_EQ(Parts().GetPartsCGName(1, 1), "");
    EXPECT_EQ(Record(1, 1), nullptr);
    Parts().EndMotion();
}

// Recomputes the engine's jitter independently and compares it at every step. The size falls
// linearly from 10 to 0 over 2000, and one pair of tables serves all parts and the whole screen,
// so equal sizes give equal offsets.
TEST_F(PartsMotion, ShakingIsTheSameForEveryPartAndWithinTheSize) {
    for (int p : {1, 2}) Parts().AddMotionVibrationSize(p, 10, 10, 0, 2000);
    Parts().AddWholeMotionVibrationSize(10, 0, 0, 2000);
    Parts().BeginMotion();
    // The jitter tables from the 521-word generator seeded with 0.
    common::Rand521 r;
    std::vector<float> tx(1024), ty(1024);
    // The x table must be filled completely before the y table, because both draw from the same
    // generator and interleaving them would change every entry.
    for (float& v : tx) v = float(r.Next()) * 0x1p-32f;
    for (float& v : ty) v = float(r.Next()) * 0x1p-32f;
    int lowest = 0, highest = 0;
    for (int t = 0; t < 2000; t += 7) {
        Parts().SetMotionTime(t);
        Parts().Update(16, false);
        // A table step lasts 33 units of time: time 40 gives k = 1 and f = 7 / 33. The blend
        // weight is 1 - f, so a step starts at entry k + 1 and moves toward entry k.
        const int k = t / 33;
        const float f = float(t % 33) / 33.0f;
        // Kept in this order of operations because the result is truncated to an integer, where a
        // tiny rounding difference could move an offset by one.
        const float size = float(int64_t(t) * -10) / 2000.0f + 10.0f;
        auto expect = [&](const std::vector<float>& tab) {
            const float p = tab[size_t(k % 1024)], q = tab[size_t((k + 1) % 1024)];
            return int(std::trunc((p + (q - p) * (1.0f - f) - 0.5f) * size));
        };
        ASSERT_EQ(Part(1).vibrationOffsetX, expect(tx)) << t;
        ASSERT_EQ(Part(1).vibrationOffsetY, expect(ty)) << t;
        EXPECT_EQ(Part(2).vibrationOffsetX, Part(1).vibrationOffsetX);
        EXPECT_EQ(Part(2).vibrationOffsetY, Part(1).vibrationOffsetY);
        EXPECT_EQ(Manager().OffsetX(), Part(1).vibrationOffsetX);
        EXPECT_EQ(Manager().OffsetY(), 0);  // a whole-screen y size of 0
        lowest = std::min({lowest, Part(1).vibrationOffsetX, Part(1).vibrationOffsetY});
        highest = std::max({highest, Part(1).vibrationOffsetX, Part(1).vibrationOffsetY});
    }
    // The largest size, 10, times a table value less one half stays within 5 either way, and
    // truncation toward zero makes that at most 4. The two checks after these rule out a jitter
    // stuck at 0 or on one side.
    EXPECT_GE(lowest, -4);
    EXPECT_LE(highest, 4);
    EXPECT_LT(lowest, 0);
    EXPECT_GT(highest, 0);
    // The refresh adds the offsets to the position.
    Part(1).x = 0;
    // At the last step, time 1995, the size is only 0.025 and the offset is truncated to 0, so a
    // non-zero offset is planted for EndMotion to clear.
    Part(1).vibrationOffsetX = 3;
    Parts().EndMotion();
    EXPECT_EQ(Part(1).vibrationOffsetX, 0);
    EXPECT_EQ(Manager().OffsetX(), 0);
    // End resets the view offset even without whole-screen shaking.
    Manager().SetViewOffset(5, 6);
    Parts().BeginMotion();
    Parts().EndMotion();
    EXPECT_EQ(Manager().OffsetX(), 0);
    EXPECT_EQ(Manager().OffsetY(), 0);
}

class RecordingCues final : public fenna::IMotionCueSounds {
public:
    int next = 1000;
    int failPrepares = 0;
    std::vector<int> taken, given, played;
    std::map<int, int> sounds;
    int Take() override {
        taken.push_back(next);
        return next++;
    }
    void Give(int c) override { given.push_back(c); }
    bool Prepare(int c, int s) override {
        // Counts down one planned failure and, through the comma operator, returns false without
        // recording the sound.
        if (failPrepares > 0) return --failPrepares, false;
        sounds[c] = s;
        return true;
    }
    bool Play(int c) override {
        played.push_back(sounds[c]);
        return true;
    }
};

TEST_F(PartsMotion, AJumpPlaysEachCueOnce) {
    RecordingCues cues;
    fenna::SetMotionCueSounds(&cues);
    Parts().AddMotionSound(8, 300);
    Parts().AddMotionSound(7, 100);
    Parts().AddMotionSound(9, 600);
    Parts().AddMotionAlpha(1, 0, 1, 0, 400);
    Parts().BeginMotion();
    // Sound cues count toward the end time: the cue at 600 outlasts the alpha record, which ends
    // at 400.
    EXPECT_EQ(Parts().GetMotionEndTime(), 600);
    EXPECT_EQ(cues.taken.size(), 3u);
    Parts().Update(16, false);
    EXPECT_TRUE(cues.played.empty());
    // The jump from 0 to 500 passes the cues at 100 and 300 in one update. They play in order of
    // time, not of adding, and the second Update must not repeat them.
    Parts().SetMotionTime(500);
    Parts().Update(16, false);
    Parts().Update(16, false);
    EXPECT_EQ(cues.played, (std::vector<int>{7, 8}));
    Parts().EndMotion();
    // All three channels come back, including the one held for the cue at 600, which never played.
    EXPECT_EQ(cues.given.size(), 3u);
    EXPECT_TRUE(List().soundRecords.empty());

    // A sound that cannot be prepared is tried again at each later update.
    cues = RecordingCues{};
    cues.failPrepares = 2;
    Parts().AddMotionSound(5, 0);
    Parts().AddMotionAlpha(1, 0, 1, 0, 400);
    Parts().BeginMotion();  // first failure
    Parts().Update(16, false);  // second failure
    EXPECT_TRUE(cues.played.empty());
    Parts().Update(16, false);
    EXPECT_EQ(cues.played, (std::vector<int>{5}));
    Parts().EndMotion();
    // The fake lives on this test's stack, so the global pointer has to be dropped before it goes
    // out of scope.
    fenna::SetMotionCueSounds(nullptr);
}

TEST_F(PartsMotion, GaugesAndNumeralsTakeTheMotionsValues) {
    // Arguments run begin rate, begin maximum, end rate, end maximum, then the times. Halfway,
    // part 1 has rate 25 of 150. Part 2 reaches rate 20 with a maximum of 10, so the rate is not
    // limited to the maximum.
    Parts().AddMotionHGaugeRate(1, 0, 100, 50, 200, 0, 1000);
    Parts().AddMotionVGaugeRate(2, 10, 10, 30, 10, 0, 1000);
    Parts().AddMotionNumeralNumber(3, 0, 1000000, 0, 1000);
    Parts().BeginMotion();
    Parts().SetMotionTime(500);
    Parts().Update(16, false);
    auto* h = static_cast<fenna::CHGaugeSprite*>(List().GetSprite(1, 1, fenna::kKindHGauge));
    auto* v = static_cast<fenna::CVGaugeSprite*>(List().GetSprite(2, 1, fenna::kKindVGauge));
    auto* n = static_cast<fenna::CNumeralSprite*>(List().GetSprite(3, 1, fenna::kKindNumeral));
    ASSERT_TRUE(h && v && n);
    EXPECT_FLOAT_EQ(h->rate, 25.0f);
    EXPECT_FLOAT_EQ(h->maximum, 150.0f);
    EXPECT_FLOAT_EQ(v->rate, 20.0f);
    EXPECT_FLOAT_EQ(v->maximum, 10.0f);
    EXPECT_EQ(n->GetNumeralNumber(), 500000);
    Parts().EndMotion();
}

// Channels are handed out from 0 upward and belong to the cues until Give. Calls with a channel
// that was not handed out fail, and without a pool Take returns -1.
TEST(PoolCueSounds, CuesHoldPoolChannelsUntilTheyGiveThemBack) {
    fenna::SoundChannelPool pool;
    fenna::PoolCueSounds cues(&pool);
    const int a = cues.Take(), b = cues.Take();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(pool.SlotState(a), fenna::SoundChannelPool::kTaken);
    EXPECT_FALSE(cues.Prepare(7, 1));  // not a handle it gave
    EXPECT_FALSE(cues.Play(7));
    cues.Give(a);
    EXPECT_NE(pool.SlotState(a), fenna::SoundChannelPool::kTaken);
    fenna::PoolCueSounds none(nullptr);
    EXPECT_EQ(none.Take(), -1);
}

TEST_F(PartsMotion, EndClearsEveryList) {
    Parts().AddMotionPos(1, 0, 0, 10, 10, 0, 100);
    Parts().AddMotionMagX(1, 1.0f, 2.0f, 0, 100);
    Parts().AddMotionHGaugeRate(1, 0, 100, 50, 100, 0, 100);
    // The numeral goes on a second part because a slot shows one kind at a time, and part 1's
    // displayed slot is taken by the gauge.
    Parts().AddMotionNumeralNumber(2, 0, 9, 0, 100);
    Parts().AddMotionVibrationSize(1, 4, 4, 0, 100);
    Parts().BeginMotion();
    Parts().SetMotionTime(50);
    Parts().Update(16, false);
    EXPECT_EQ(Part(1).magX, 1.5f);
    // Gauge and numeral lists give the displayed slot their kinds.
    EXPECT_EQ(Part(1).GetStateSpriteType(1), fenna::kKindHGauge);
    EXPECT_EQ(Part(2).GetStateSpriteType(1), fenna::kKindNumeral);
    Parts().EndMotion();
    // Counts the lists that still hold records, visiting the integer and float lists through the
    // motion's own iterators, so each list they cover is checked without being named here.
    int lists = 0;
    Part(1).motion.EachIntList([&](IntMotionList& l) { lists += !l.empty(); });
    Part(1).motion.EachFloatList([&](fenna::FloatMotionList& l) { lists += !l.empty(); });
    EXPECT_EQ(lists, 0);
    EXPECT_TRUE(Part(2).motion.numeral.empty());
    EXPECT_EQ(Part(1).x, 5);
    EXPECT_EQ(Part(1).magX, 1.5f);
}

}  // namespace
