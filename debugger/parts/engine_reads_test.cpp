// The parts debugger's reads over the real GUI parts engine: they find what
// is there and never make a part or a group entry.
#include "debugger/parts/engine_reads.h"

#include <gtest/gtest.h>

#include "debugger/parts/snapshot.h"
#include "tests/support/parts_rig_test_support.h"

namespace {

class PartsEngineReads : public parts_testing::PartsRig {
protected:
    void SetUp() override {
        PartsRig::SetUp();
        ASSERT_TRUE(List().GetCGSprite(3, 1)->SetCG("pic", 0));
        ASSERT_TRUE(List().GetCGSprite(3, 2)->SetCG("small", 0));
        Part(3).x = 12, Part(3).y = -4, Part(3).alpha = 77, Part(3).parentPartsNumber = 8;
        Part(3).groupNumber = 5;
        Part(3).addColor[1] = 9;
        // Every part starts with an empty CG in each slot; a restored save can leave a slot empty.
        Part(8).EmptySlot(1);
        Part(8).EmptySlot(3);
        Part(3).EmptySlot(3);
        Parts().GetPartsGroupFlags(5).decideByClick = false;
    }
};

TEST_F(PartsEngineReads, FindWhatIsThereAndMakeNothing) {
    const size_t parts = List().Count(), groups = Parts().Fields().groupFlags.size();
    const dpparts::EngineReads& e = dpparts::Engine();

    dpparts::PartsSnapshot snap;
    snap.Take();
    EXPECT_EQ(snap.numbers, (std::vector<int32_t>{3, 8}));
    EXPECT_EQ(snap.taken, 1);
    EXPECT_TRUE(snap.Contains(8));
    EXPECT_FALSE(snap.Contains(4));
    snap.Keep();
    EXPECT_EQ(snap.taken, 0);

    fenna::PartsDebugRecord r;
    ASSERT_TRUE(dpparts::ReadShownPart(3, &r));
    EXPECT_EQ(r.normalKind, 1);
    EXPECT_EQ(r.x, 12);
    EXPECT_EQ(r.y, -4);
    EXPECT_EQ(r.alpha, 77);
    EXPECT_EQ(r.add[1], 9);
    EXPECT_EQ(r.multiply[2], 255);
    EXPECT_EQ(r.groupNumber, 5);
    EXPECT_EQ(dpparts::ParentOf(3), 8);
    EXPECT_EQ(dpparts::StateKind(3, 2), 1);
    EXPECT_EQ(dpparts::StateKind(3, 3), 0);
    EXPECT_EQ(dpparts::StateKind(8, 2), 1);
    EXPECT_EQ(dpparts::StateKind(3, 4), 0);
    // Part 8 has no normal sprite: the panes read nothing of it.
    EXPECT_TRUE(e.find(8, &r));
    EXPECT_FALSE(dpparts::ReadShownPart(8, &r));
    EXPECT_EQ(dpparts::ParentOf(8), 0);

    std::vector<int> sprites[3];
    ASSERT_TRUE(dpparts::CollectPartSprites(3, sprites));
    EXPECT_EQ(sprites[0].size(), 1u);
    EXPECT_EQ(sprites[1].size(), 1u);
    EXPECT_TRUE(sprites[2].empty());
    EXPECT_FALSE(dpparts::CollectPartSprites(8, sprites));

    bool onCursor = false, byClick = true;
    EXPECT_TRUE(e.groupFlags(5, &onCursor, &byClick));
    EXPECT_TRUE(onCursor);
    EXPECT_FALSE(byClick);

    // Missing numbers and groups answer their defaults and stay missing.
    for (int32_t n : {-1, 0, 4, 99, 2000000000}) {
        EXPECT_FALSE(e.find(n, &r)) << n;
        EXPECT_FALSE(dpparts::ReadShownPart(n, &r)) << n;
        EXPECT_EQ(dpparts::ParentOf(n), 0);
        EXPECT_EQ(dpparts::StateKind(n, 1), 0);
        EXPECT_FALSE(dpparts::CollectPartSprites(n, sprites));
        EXPECT_FALSE(e.setAlpha(n, 100)) << n;
    }
    for (int32_t g : {0, 1, 42, -7}) {
        onCursor = byClick = false;
        EXPECT_FALSE(e.groupFlags(g, &onCursor, &byClick)) << g;
        EXPECT_TRUE(onCursor && byClick) << g;
    }
    EXPECT_EQ(List().Count(), parts);
    EXPECT_EQ(Parts().Fields().groupFlags.size(), groups);
    EXPECT_EQ(List().FindParts(99), nullptr);

    // The one write.
    EXPECT_TRUE(e.setAlpha(3, 100));
    EXPECT_EQ(Part(3).alpha, 100);
}

TEST_F(PartsEngineReads, WithoutPartsListEverythingIsEmpty) {
    Parts().Release();
    dpparts::PartsSnapshot snap;
    snap.numbers = {1};
    snap.Take();
    EXPECT_TRUE(snap.numbers.empty());
    fenna::PartsDebugRecord r;
    EXPECT_FALSE(dpparts::ReadShownPart(3, &r));
    EXPECT_FALSE(dpparts::Engine().setAlpha(3, 100));
    ASSERT_TRUE(Parts().Init());
}

}  // namespace
