// The parts engine over the real sprite engine: parts made on first use,
// values composed up the parent chain, the slot fallback, the camera's
// corners, mirroring and origins on the rendered main surface, thumbnails.
#include <cmath>
#include <limits>

#include "base/interface_map.h"
#include "common/rand521.h"
#include "parts/kinds.h"
#include "parts/sprite_seam.h"
#include "tests/support/parts_rig_test_support.h"

namespace {

using parts_testing::Pattern;
using parts_testing::PartsRig;

// The fixture adds nothing of its own. The parts engine, the list, the sprite lookup and the
// rendered surface come from PartsRig, and the subclass just gives these tests a suite of their
// own.
class PartsEngine : public PartsRig {};

// Numbers of 0 or below give null and leave the list empty, while a positive number makes the part
// on the spot and gives the same pointer on the next call. A lookup through GetParts is therefore
// a write; FindParts is the call to check for a part without making it.
TEST_F(PartsEngine, PartsComeToLifeAtTheirFirstReference) {
    EXPECT_EQ(List().GetParts(0), nullptr);
    EXPECT_EQ(List().GetParts(-5), nullptr);
    EXPECT_EQ(List().GetCGSprite(0, 1), nullptr);
    EXPECT_EQ(List().Count(), 0u);
    fenna::CParts* p = List().GetParts(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(List().GetParts(3), p);
    EXPECT_EQ(p->z, 1);
    EXPECT_EQ(p->alpha, 255);
    // A new part answers with the CG kind for slots 0 to 3 although no image has been set. Slot 4
    // lies past the end and reports 0 instead of reading beyond the slots.
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(p->GetStateSpriteType(slot), fenna::kKindCG);
    EXPECT_EQ(p->GetStateSpriteType(4), 0);

    int r = -1, g = -1, b = -1;
    Parts().GetPartsMultiplyColor(9, &r, &g, &b);  // reading a value creates the part
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
    Parts().GetPartsAddColor(10, nullptr, &g, &b);  // a null pointer: nothing at all
    std::vector<int> numbers;
    // Part 10 is missing from the list because the call with the null pointer returned before it
    // looked the part up; part 9 is there because its colours were read.
    List().GetPartsNumberList(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{3, 9}));

    // The two numbers sit on either side of a boundary: 999999999 goes with the ordinary parts,
    // while 1000000000 survives the release that spares system parts.
    List().GetParts(999999999);
    List().GetParts(1000000000);
    List().ReleaseParts(12345);  // no such part: nothing changes
    List().ReleaseAllPartsWithoutSystem();
    numbers.clear();
    List().GetPartsNumberList(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{1000000000}));
}

// A slot holds one sprite of one kind, and a typed getter replaces whatever other kind it finds
// there. A pointer fetched before such a call must not be used after it. GetPartsCGName goes the
// same way, so merely reading the name turns the hit rectangle back into an empty CG sprite.
TEST_F(PartsEngine, KindGettersReplaceAnotherKind) {
    ASSERT_TRUE(List().GetCGSprite(1, 2)->SetCG("pic", 0));
    // The number is kept in a local because the CG sprite that owns it is gone once the rectangle
    // takes the slot; it is then used to see that the engine sprite went too.
    const int number = List().GetCGSprite(1, 2)->GetSpriteNumber();
    EXPECT_EQ(number, 8000);
    EXPECT_NE(Manager().Current().Find(number), nullptr);
    EXPECT_EQ(List().GetSprite(1, 4, fenna::kKindCG), nullptr);
    fenna::CRectangleDetectionSprite* hit = List().GetRectangleDetectionSprite(1, 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(Part(1).GetStateSpriteType(2), fenna::kKindRectangleDetection);
    EXPECT_EQ(Manager().Current().Find(number), nullptr);  // the CG sprite went with its engine sprite
    EXPECT_EQ(Parts().GetPartsCGName(1, 2), "");
    EXPECT_EQ(Part(1).GetStateSpriteType(2), fenna::kKindCG);
}

// Alpha is multiplied down the chain and divided by 255 in whole numbers, so the fraction is
// dropped: 128 * 128 / 255 = 64.25 gives 64. A neutral 255 anywhere in the chain leaves the result
// unchanged, and a 0 at the top hides the grandchild.
TEST_F(PartsEngine, CompositionTable) {
    struct Row {
        int grandAlpha, parentAlpha, childAlpha, expected;
    } rows[] = {{255, 128, 255, 128}, {128, 128, 255, 64}, {255, 255, 200, 200}, {128, 255, 128, 64}, {0, 255, 255, 0}};
    for (const Row& row : rows) {
        List().ReleaseAllParts();
        Part(1).alpha = row.grandAlpha;
        Part(2).alpha = row.parentAlpha;
        Part(2).parentPartsNumber = 1;
        Part(3).alpha = row.childAlpha;
        Part(3).parentPartsNumber = 2;
        ASSERT_TRUE(List().GetCGSprite(3, 1)->SetCG("pic", 0));
        // Setting a field changes just the part. The composed value reaches the engine sprite in
        // Update, so Record must be read after it.
        Parts().Update(16, false);
        EXPECT_EQ(Record(3, 1)->blendRate, row.expected) << row.grandAlpha << " " << row.parentAlpha;
    }

    List().ReleaseAllParts();
    Part(1).x = 100, Part(1).y = 50, Part(1).z = 5, Part(1).magX = 2.0f, Part(1).rotateZ = 10.0f;
    Part(1).addColor[0] = 10, Part(1).multiplyColor[1] = 128;
    Part(2).parentPartsNumber = 1;
    Part(2).x = 7, Part(2).y = -3, Part(2).z = 2, Part(2).magX = 1.5f, Part(2).rotateZ = 5.0f;
    Part(2).addColor[0] = 20, Part(2).multiplyColor[1] = 128;
    // Compose reads the fields directly and needs no Update. Position, z, added colour and
    // rotation are summed, zoom is multiplied (2.0 * 1.5 = 3.0) and the multiply colour is scaled
    // like alpha (128 * 128 / 255 = 64). The child's offset is not stretched by its parent's zoom
    // or turned by its rotation: x is 100 + 7 = 107, not 114.
    const fenna::ComposedValues c = Part(2).Compose(false);
    EXPECT_EQ(c.x, 107);
    EXPECT_EQ(c.y, 47);
    EXPECT_EQ(c.z, 7);
    EXPECT_EQ(c.add[0], 30);
    EXPECT_EQ(c.multiply[1], 64);
    EXPECT_EQ(c.magX, 3.0f);
    EXPECT_EQ(c.rotZ, 15.0f);

    // A parent number without part creates one, which composes as position 0, z 1, alpha 255.
    Part(4).parentPartsNumber = 40;
    // The z of 2 is the part's own default of 1 plus the 1 of the parent that this call creates.
    // Naming a parent that doesn't exist therefore still moves the child one step in z.
    const fenna::ComposedValues d = Part(4).Compose(false);
    EXPECT_NE(List().FindParts(40), nullptr);
    EXPECT_EQ(d.z, 2);
    EXPECT_EQ(d.alpha, 255);
    EXPECT_TRUE(d.visible);
}

// Part 3 is shown just when nothing in its chain hides it, so each step changes a different
// ancestor and looks at the same grandchild.
TEST_F(PartsEngine, HiddenParentsAndTheMessageWindowLink) {
    Part(2).parentPartsNumber = 1;
    Part(3).parentPartsNumber = 2;
    ASSERT_TRUE(List().GetCGSprite(3, 1)->SetCG("pic", 0));
    Parts().Update(16, false);
    EXPECT_TRUE(Record(3, 1)->show);
    Part(1).show = false;
    Parts().Update(16, false);
    EXPECT_FALSE(Record(3, 1)->show);
    Part(1).show = true;
    // The link ties part 2 to the second argument of Update. With false the part and its children
    // are hidden, and with true they return, without a change to their own show fields.
    Part(2).messageWindowShowLink = true;
    Parts().Update(16, false);
    EXPECT_FALSE(Record(3, 1)->show);
    Parts().Update(16, true);
    EXPECT_TRUE(Record(3, 1)->show);
    Part(3).onCursorShowLinkPartsNumber = 7;  // shown by the link pass, never by the refresh
    Parts().Update(16, true);
    EXPECT_FALSE(Record(3, 1)->show);
}

// The composed zoom is 2.0 * -1.0 = -2.0. Passed on as it is, it would flip the sprite; taken as 0
// it folds the width onto the anchor, so the four corners share x = 300. A zoom of 0 still differs
// from 1, hence transform mode 1.
TEST_F(PartsEngine, NegativeZoomIsPassedAsZero) {
    Part(1).magX = 2.0f;
    Part(2).parentPartsNumber = 1;
    Part(2).magX = -1.0f;
    Part(2).x = 300, Part(2).y = 200;
    ASSERT_TRUE(List().GetCGSprite(2, 1)->SetCG("pic", 0));
    Parts().Update(16, false);
    dravel::Sprite* s = Record(2, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->transformMode, 1);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s->corners[i].x, 300.0f) << i;  // no width at all
}

// inputState names the wanted slot, and an empty one gives way to the next lower slot that has
// been created. The steps empty and refill slots to walk that search from 3 down to 1.
TEST_F(PartsEngine, SlotFallback) {
    fenna::CParts& p = Part(1);
    ASSERT_TRUE(List().GetCGSprite(1, 1)->SetCG("pic", 0));
    ASSERT_TRUE(List().GetCGSprite(1, 2)->SetCG("small", 0));
    // Runs one refresh and lists the visible slots. It returns a list rather than one number so
    // that two slots shown at the same time would fail the comparison.
    auto shown = [&] {
        Parts().Update(16, false);
        std::vector<int> out;
        for (int slot = 0; slot < 4; ++slot)
            if (dravel::Sprite* s = Record(1, slot); s && s->show) out.push_back(slot);
        return out;
    };
    p.inputState = 3;
    EXPECT_EQ(shown(), (std::vector<int>{2}));  // slot 3 is empty: 2
    ASSERT_TRUE(List().GetCGSprite(1, 3)->SetCG("small", 0));
    EXPECT_EQ(shown(), (std::vector<int>{3}));
    // An empty name succeeds and releases the image, which makes the slot count as not created
    // again. Slots 3 and 2 are both emptied so that the search has to pass over two of them.
    ASSERT_TRUE(List().GetCGSprite(1, 3)->SetCG("", 0));
    ASSERT_TRUE(List().GetCGSprite(1, 2)->SetCG("", 0));
    EXPECT_EQ(shown(), (std::vector<int>{1}));  // 3 -> 2 -> 1
    p.inputState = 2;
    EXPECT_EQ(shown(), (std::vector<int>{1}));
    ASSERT_TRUE(List().GetCGSprite(1, 2)->SetCG("small", 0));
    EXPECT_EQ(shown(), (std::vector<int>{2}));
    // A hit rectangle counts as created and shows nothing of its own.
    List().GetRectangleDetectionSprite(1, 1);
    // The rectangle has replaced the CG in slot 1. As it counts as created, the search stops there
    // and doesn't go on to another slot, which leaves nothing visible.
    p.inputState = 1;
    EXPECT_EQ(shown(), (std::vector<int>{}));
    EXPECT_EQ(p.ActiveSlot(1), 1);
}

TEST_F(PartsEngine, AlphaClipperComesFromSlotOneOfTheClipperPart) {
    ASSERT_TRUE(List().GetCGSprite(5, 1)->SetCG("pic", 0));
    ASSERT_TRUE(List().GetCGSprite(6, 1)->SetCG("small", 0));
    Part(5).inputState = 3;
    Part(6).alphaClipperPartsNumber = 5;
    Parts().Update(16, false);
    // The part field holds a part number, but the engine sprite needs a sprite number, so the
    // refresh translates part 5 into the number of its slot 1 sprite.
    EXPECT_EQ(Record(6, 1)->alphaClipper, List().GetCGSprite(5, 1)->GetSpriteNumber());
    // Part number 0 means no clipper and must be pushed as -1; leaving the call out would keep the
    // sprite clipped by the number from the update before.
    Part(6).alphaClipperPartsNumber = 0;
    Parts().Update(16, false);
    EXPECT_EQ(Record(6, 1)->alphaClipper, -1);
}

// One generator with seed 0 fills the whole x table first and then the y table. Drawing x and y in
// turn would give different values, so the order of the two loops is part of the result. The
// division is done in double and rounded to float once, which is why exact equality can be asked
// for.
TEST_F(PartsEngine, JitterTablesAreTheGeneratorsDrawsTimesTwoToTheMinus32) {
    common::Rand521 generator;
    generator.SetSeed(0);
    const fenna::JitterTables& t = Parts().Jitter();
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(t.x[i], float(double(generator.Next()) / 4294967296.0)) << i;
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(t.y[i], float(double(generator.Next()) / 4294967296.0)) << i;
    // The addresses are compared, not the contents: the engine hands out the shared table itself
    // and not a copy of it.
    EXPECT_EQ(&t, &fenna::SharedJitterTables());
}

// The corners worked out from the perspective alone: the sprite lies flat on
// the middle plane (depth 20 between 10 and 30) at its anchor, is scaled,
// turned about y then z, and projected with a 30 degree field of view.
struct Corner {
    double x, y;
};
// Corners come out in the order top left, top right, bottom left, bottom right. The first two have
// a positive cy because y points up here and is turned round in the last step. The px, py anchor
// is taken as the middle of the sprite, so a caller has to use a centred origin.
std::vector<Corner> ExpectedCorners(double px, double py, double w, double h, double zoom, double rotY, double rotZ) {
    const double W = 800, H = 600, d = 20, t = std::tan(15.0 * M_PI / 180.0);
    const double cx[4] = {-w / 2, w / 2, -w / 2, w / 2}, cy[4] = {h / 2, h / 2, -h / 2, -h / 2};
    std::vector<Corner> out;
    for (int i = 0; i < 4; ++i) {
        // At depth d half the view is t * d wide, so this turns pixels into view units that
        // project back to the same pixels at zoom 1 without rotation. With w = 20 the left edge is
        // -10 / 400 of the half view, and it lands at px - 10. The H / W in Y keeps pixels square.
        double X = cx[i] / (W / 2) * t * d * zoom;
        double Y = cy[i] / (H / 2) * t * H / W * d * zoom;
        double Z = 0;
        // The angles are negated because y points up here and down on the screen: a positive
        // rotateZ turns the sprite clockwise as seen.
        const double ay = -rotY * M_PI / 180.0, az = -rotZ * M_PI / 180.0;
        // Both results need the old X and Z, hence the temporaries; assigning X first would spoil
        // the new Z. The turn about y gives the left and right edges different depths, which the
        // divide below turns into perspective.
        const double X1 = X * std::cos(ay) + Z * std::sin(ay), Z1 = -X * std::sin(ay) + Z * std::cos(ay);
        X = X1, Z = Z1;
        const double X2 = X * std::cos(az) - Y * std::sin(az), Y2 = X * std::sin(az) + Y * std::cos(az);
        // The depth is added after both turns, so the sprite turns about its own anchor. Added
        // earlier, it would swing the sprite around the camera.
        X = X2, Y = Y2, Z += d;
        const double nx = X / (t * Z), ny = Y * W / (t * H * Z);
        out.push_back({px + nx * W / 2, py - ny * H / 2});
    }
    return out;
}

TEST_F(PartsEngine, CameraCornersMatchAnIndependentProjection) {
    fenna::CParts& p = Part(1);
    EXPECT_EQ(p.camera.width, 800);
    EXPECT_EQ(p.camera.height, 600);
    // Origin mode 5 puts the middle of the 20 x 10 CG on the anchor, as ExpectedCorners assumes.
    p.x = 400, p.y = 300, p.originMode = 5;
    p.magX = p.magY = 2.0f;
    p.rotateZ = 30.0f;
    p.rotateY = 45.0f;
    ASSERT_TRUE(List().GetCGSprite(1, 1)->SetCG("pic", 0));
    Parts().Update(16, false);
    dravel::Sprite* s = Record(1, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->transformMode, 1);
    const std::vector<Corner> expected = ExpectedCorners(400, 300, 20, 10, 2, 45, 30);
    for (int i = 0; i < 4; ++i) {
        // The tolerance covers the difference between the float values stored in the sprite and
        // the double arithmetic of the helper.
        EXPECT_NEAR(s->corners[i].x, expected[size_t(i)].x, 1e-3) << i;
        EXPECT_NEAR(s->corners[i].y, expected[size_t(i)].y, 1e-3) << i;
    }
    // Texture coordinates are in pixels of the CG, not in the range 0 to 1: the last corner is the
    // bottom right one, at 20, 10.
    EXPECT_EQ(s->tex[3].u, 20.0f);
    EXPECT_EQ(s->tex[3].v, 10.0f);

    // Zoom 1 and whole turns are placed plainly; half a degree is turned.
    p.magX = p.magY = 1.0f;
    // The choice of placement looks at the angle modulo a full turn, so 720 degrees counts as
    // none. The plain position is then the anchor less half the size: 400 - 10 = 390 and 300 - 5 =
    // 295. At 360.5 half a degree is left over, and the sprite goes back to corners.
    p.rotateY = 0.0f;
    p.rotateZ = 720.0f;
    Parts().Update(16, false);
    EXPECT_EQ(s->transformMode, 0);
    EXPECT_EQ(s->x, 390);
    EXPECT_EQ(s->y, 295);
    p.rotateZ = 360.5f;
    Parts().Update(16, false);
    EXPECT_EQ(s->transformMode, 1);
}

// Modes 0, 1 and 2 are plain, left to right and upside down. Each image is compared pixel by pixel
// with the source pattern after a real render, so the placement at 50, 40 is checked as well.
TEST_F(PartsEngine, MirrorModesOnTheRenderedSurface) {
    const fixtures::Image img = Pattern(20, 10);
    for (int mode = 0; mode < 3; ++mode) {
        List().ReleaseAllParts();
        Part(1).x = 50, Part(1).y = 40;
        ASSERT_TRUE(List().GetCGSprite(1, 1)->SetCG("pic", mode));
        Parts().Update(16, false);
        Render();
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 20; ++i) {
                // Finds the source pixel that should appear at i, j. In mode 1 column 0 shows
                // source column 19; in mode 2 row 0 shows source row 9.
                const int sx = mode == 1 ? 19 - i : i, sy = mode == 2 ? 9 - j : j;
                const uint8_t* q = img.At(sx, sy);
                ASSERT_EQ(Pixel(50 + i, 40 + j), (std::vector<int>{q[0], q[1], q[2]})) << mode << " " << i << " " << j;
            }
    }
    // Mode 3 loads the CG and still fails; the name is not taken.
    List().ReleaseAllParts();
    fenna::CCGSprite* cg = List().GetCGSprite(1, 1);
    EXPECT_FALSE(cg->SetCG("pic", 3));
    EXPECT_TRUE(cg->IsCreated());
    EXPECT_EQ(cg->GetCGName(), "");
    // The same name and mode again does nothing and succeeds.
    ASSERT_TRUE(cg->SetCG("pic", 1));
    EXPECT_TRUE(cg->SetCG("pic", 1));
    EXPECT_TRUE(cg->SetCG("", 0));
    EXPECT_FALSE(cg->IsCreated());
    std::vector<int> numbers;
    cg->GetSpriteNumbers(numbers);
    // A CG sprite without an image still adds one entry, -1, so code that walks these numbers has
    // to expect it.
    EXPECT_EQ(numbers, (std::vector<int>{-1}));
}

TEST_F(PartsEngine, MirrorSurfaceHelpers) {
    ISurfaceFactory* factory = Parts().Fields().surfaceFactory;
    IGraph3* graph = Parts().Fields().graph;
    // The first byte of each pixel records its place as 10 * y + x, so one value read back tells
    // where the pixel came from: 12 is column 2 of row 1.
    auto fill = [](ISurface* s) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) s->GetPixelAddress(x, y)[0] = uint8_t(10 * y + x);
    };
    Ref<ISurface> src = Ref<ISurface>::Adopt(factory->Create(3, 2, 32));
    Ref<ISurface> dst = Ref<ISurface>::Adopt(factory->Create(3, 2, 32));
    fill(src.Get());
    fenna::MirrorSurfaceLeftRight(graph, dst.Get(), src.Get(), 3, 2);
    // Left to right, column 0 of row 1 is taken from column 2 of row 1, which holds 12. Upside
    // down, the same target is taken from column 0 of row 0, which holds 0.
    EXPECT_EQ(dst->GetPixelAddress(0, 1)[0], 12);
    fenna::MirrorSurfaceUpDown(graph, dst.Get(), src.Get(), 3, 2);
    EXPECT_EQ(dst->GetPixelAddress(0, 1)[0], 0);
    fenna::MirrorSurfaceLeftRight(nullptr, dst.Get(), src.Get(), 3, 2);  // no pixel engine: nothing
    // The 0 is left over from the upside down copy. Had the call done its work, 12 would be here
    // again.
    EXPECT_EQ(dst->GetPixelAddress(0, 1)[0], 0);
}

// Modes 1 to 9 form a grid read row by row, with three columns (left, centre, right) and three
// rows (top, middle, bottom). Modes 0 and 10 lie outside it and behave like mode 1.
TEST_F(PartsEngine, OriginModesOnTheRenderedSurface) {
    for (int mode = 0; mode <= 10; ++mode) {
        List().ReleaseAllParts();
        Part(1).x = 200, Part(1).y = 100, Part(1).originMode = mode;
        ASSERT_TRUE(List().GetCGSprite(1, 1)->SetCG("small", 0));  // 5 x 3
        Parts().Update(16, false);
        Render();
        const bool grid = mode >= 1 && mode <= 9;
        const int col = grid ? (mode - 1) % 3 : 0, row = grid ? (mode - 1) / 3 : 0;
        // Plain placement uses whole pixels, and the product is taken before the division. On the
        // 5 x 3 sprite the columns shift by 0, 5 / 2 = 2 and 10 / 2 = 5, and the rows by 0, 3 / 2
        // = 1 and 6 / 2 = 3. Mode 5 therefore puts the corner at 198, 99.
        const int left = 200 - col * 5 / 2, top = 100 - row * 3 / 2;
        EXPECT_EQ(Pixel(left, top), (std::vector<int>{0, 0, 200})) << mode;
        EXPECT_EQ(Pixel(left + 4, top + 2), (std::vector<int>{32, 16, 200})) << mode;
        // The neighbours just outside the sprite must stay black, which catches a shift of one
        // pixel or a sprite drawn too large.
        EXPECT_EQ(Pixel(left - 1, top), (std::vector<int>{0, 0, 0})) << mode;
        EXPECT_EQ(Pixel(left, top - 1), (std::vector<int>{0, 0, 0})) << mode;
        EXPECT_EQ(Pixel(left + 5, top + 2), (std::vector<int>{0, 0, 0})) << mode;
    }
}

// The same mode 5 shifts by 2 and 1 when the sprite is placed plainly, so the two paths differ by
// half a pixel and must not share one rounded offset.
TEST_F(PartsEngine, TransformedOriginUsesFloatHalves) {
    // Mode 5 on a 5 x 3 sprite: centred by 2.5 and 1.5 when transformed.
    Part(1).x = 200, Part(1).y = 100, Part(1).originMode = 5;
    Part(1).rotateZ = 90.0f;
    ASSERT_TRUE(List().GetCGSprite(1, 1)->SetCG("small", 0));
    Parts().Update(16, false);
    dravel::Sprite* s = Record(1, 1);
    // Turned a quarter about the centre: the corners stay 2.5 and 1.5 from it.
    for (int i = 0; i < 4; ++i) {
        // A quarter turn swaps the halves: the distance is 1.5 across and 2.5 down. The absolute
        // value leaves open which corner went where.
        EXPECT_NEAR(std::fabs(s->corners[i].x - 200.0f), 1.5f, 1e-3) << i;
        EXPECT_NEAR(std::fabs(s->corners[i].y - 100.0f), 2.5f, 1e-3) << i;
    }
}

// In thumbnail mode positions are snapped to multiples of the reduction size, with division
// towards zero: 5 / 4 * 4 = 4, and -3 / 4 * 4 = 0 rather than -4.
TEST_F(PartsEngine, ThumbnailGrid) {
    fenna::CCGSprite* cg = List().GetCGSprite(1, 1);
    ASSERT_TRUE(cg->SetCG("pic", 0));
    Part(1).x = -3, Part(1).y = 5;
    Part(1).magX = 2.0f;  // ignored in thumbnail mode
    ASSERT_TRUE(List().SetThumbnailReductionSize(4));
    ASSERT_TRUE(List().SetThumbnailMode(true));
    Parts().Update(16, false);
    dravel::Sprite* s = Record(1, 1);
    EXPECT_EQ(s->transformMode, 0);
    EXPECT_EQ(s->x, 0);
    EXPECT_EQ(s->y, 4);
    EXPECT_TRUE(responder_.BoxTexts().empty());

    // The setter accepts 0 and reports success. The complaint comes at the next Update, which
    // shows one message box and skips the placement instead of dividing by zero.
    ASSERT_TRUE(List().SetThumbnailReductionSize(0));
    Part(1).x = 40;
    Parts().Update(16, false);
    EXPECT_EQ(s->x, 0);  // the old place stays
    ASSERT_EQ(responder_.BoxTexts().size(), 1u);
    EXPECT_EQ(responder_.BoxTexts()[0], "ReductionSizeが設定されないまま、サムネイルが作成されようとしました");

    // Switching it off loads the CG again; a CG that is gone makes that fail.
    EXPECT_TRUE(cg->SetThumbnailMode(false));
    // Thumbnail mode is switched on again first, since the next check needs a change from on to
    // off to make the sprite load its name again.
    ASSERT_TRUE(cg->SetThumbnailMode(true));
    ASSERT_TRUE(cg->SetCG("<save>thumb.qnt", 0));
    EXPECT_FALSE(cg->SetThumbnailMode(false));  // "<save>thumb.qnt" is no CG name
}

// The <save> prefix sends the name to the save folder instead of the CG archive, and it stays part
// of the name that GetCGName returns.
TEST_F(PartsEngine, SaveFolderImages) {
    fenna::CCGSprite* cg = List().GetCGSprite(1, 1);
    EXPECT_TRUE(cg->SetCG("<save>thumb.qnt", 0));
    EXPECT_EQ(cg->GetWidth(), 6);
    EXPECT_EQ(cg->GetCGName(), "<save>thumb.qnt");
    // Nothing outside the save folder is read, whatever a save names.
    for (const char* name : {"<save>..\\codeCG.zfa", "<save>a\\..\\..\\thumb.qnt", "<save>\\etc\\passwd",
                             "<save>/etc/passwd", "<save>C:\\x.qnt"}) {
        EXPECT_FALSE(cg->SetCG(name, 0)) << name;
        // A refused name leaves the image and the name from before in place, so the loop can go on
        // with the same sprite.
        EXPECT_EQ(cg->GetCGName(), "<save>thumb.qnt");
    }
    // Two dots inside a file name are accepted, and so is a subfolder; the refused names above use
    // the dots as a folder step of their own.
    EXPECT_TRUE(fenna::IsSafeSaveName("sub\\a..b.qnt"));
    EXPECT_TRUE(fenna::IsSafeSaveName("\x95\x5C.qnt"));  // a 0x5C trail byte is no separator
    EXPECT_FALSE(cg->SetCG("<save>missing.qnt", 0));
}

TEST_F(PartsEngine, HitRectangle) {
    fenna::CRectangleDetectionSprite* hit = List().GetRectangleDetectionSprite(1, 1);
    Part(1).x = 100, Part(1).y = 50, Part(1).originMode = 5;
    Parts().Update(16, false);
    EXPECT_FALSE(hit->IsPtIn(100, 50, false));  // 0 x 0 is never hit
    hit->SetSize(20, 10);
    // The rectangle covers 100 to 119 and 50 to 59, with the right and bottom edges left out: 119
    // hits and 120 misses. Its corner is at the anchor in spite of origin mode 5, as centring 20 x
    // 10 would have made it end at 109.
    EXPECT_TRUE(hit->IsPtIn(119, 59, true));
    EXPECT_FALSE(hit->IsPtIn(120, 59, false));
    EXPECT_FALSE(hit->IsPtIn(99, 50, false));
    // The right edge would be 100 + INT_MAX, which does not fit in an int, so the hit test must
    // not form that sum in int. The point INT_MAX - 1 is INT_MAX - 101 from the left edge and thus
    // inside.
    hit->SetSize(std::numeric_limits<int>::max(), 10);
    EXPECT_TRUE(hit->IsPtIn(std::numeric_limits<int>::max() - 1, 50, false));
    EXPECT_TRUE(hit->IsCreated());
    // A hit rectangle owns no engine sprite, so -1 goes together with IsCreated being true; the
    // number can't be used to tell whether the slot is filled.
    EXPECT_EQ(hit->GetSpriteNumber(), -1);
}

TEST_F(PartsEngine, FillRejectAndNormaliseTable) {
    int first = 8000;
    ISurfaceFactory* factory = Parts().Fields().surfaceFactory;
    IGraph3* graph = Parts().Fields().graph;
    // The holder keeps the addresses of these locals, not their values. They must outlive it, and
    // a later change to graph is seen by the holder.
    fenna::SpriteHolder h{-1, &first, &factory, &graph};
    EXPECT_FALSE(h.Fill(0, 0, 1, 1, 1, 2, 3));  // no sprite
    ASSERT_TRUE(h.Create(8, 4));
    // On the 8 x 4 surface a negative size runs backwards from its start, so 8, 0, -8, 4 is the
    // whole surface and 4, 2, -5, 1 reaches column -1 and is refused. A rectangle sticking out is
    // rejected whole, not clipped: 1, 0, 8, 4 ends at column 9. The 0 x 0 row succeeds without
    // drawing.
    struct Row {
        int x, y, w, h;
        bool drawn;
    } rows[] = {{0, 0, 8, 4, true},  {1, 0, 8, 4, false}, {8, 0, -8, 4, true},  {0, 4, 8, -4, true},
                {-1, 0, 2, 2, false}, {0, 0, 9, 1, false}, {0, 0, 0, 0, true},   {7, 3, 1, 1, true},
                {0x7FFFFFFF, 0, 2, 1, false}, {4, 2, -5, 1, false}};
    ISurface* s = h.GetSurface();
    for (const Row& r : rows) {
        // Clears the surface for each row; otherwise the 9 from an earlier fill could pass for
        // this one.
        graph->Fill(s, 0, 0, 8, 4, 0, 0, 0);
        // IsRectInside returns true for the rectangles that Fill refuses and false for those it
        // accepts, so a caller has to read the result that way round.
        EXPECT_EQ(h.IsRectInside(r.x, r.y, r.w, r.h), !r.drawn) << r.x << "," << r.y << "," << r.w << "," << r.h;
        EXPECT_EQ(h.Fill(r.x, r.y, r.w, r.h, 9, 8, 7), r.drawn);
        const int nx = std::min(r.x, r.x + r.w), ny = std::min(r.y, r.y + r.h);
        if (r.drawn && r.w != 0 && r.h != 0) {
            // The red value 9 is found in byte 2 of the pixel: the bytes in memory run blue,
            // green, red.
            EXPECT_EQ(s->GetPixelAddress(nx, ny)[2], 9);
        }
    }
    graph = nullptr;  // no pixel engine: true without drawing
    EXPECT_TRUE(h.Fill(0, 0, 8, 4, 1, 1, 1));
    // The bounds are checked before the pixel engine is, so a rectangle that sticks out is still
    // refused when nothing could be drawn.
    EXPECT_FALSE(h.Fill(1, 0, 8, 4, 1, 1, 1));
    h.Release();
    EXPECT_EQ(h.number, -1);
}

TEST_F(PartsEngine, HolderLoads) {
    int first = 8000;
    ISurfaceFactory* factory = Parts().Fields().surfaceFactory;
    IGraph3* graph = Parts().Fields().graph;
    fenna::SpriteHolder h{-1, &first, &factory, &graph};
    // An empty name means no image and counts as success: a holder without a sprite stays at -1,
    // and further down the same call deletes the one it has.
    EXPECT_TRUE(h.LoadCG(""));
    EXPECT_EQ(h.number, -1);
    EXPECT_FALSE(h.LoadCG("missing"));
    EXPECT_EQ(h.number, -1);
    ASSERT_TRUE(Engine().SP_Create(8000, 1, 1, 0, 0, 0, 255));  // the script's own sprite
    EXPECT_TRUE(h.LoadCG("pic"));
    // The search for a number starts at first and passes over those in use. As 8000 is taken, the
    // holder gets 8001 and leaves the other sprite alone.
    EXPECT_EQ(h.number, 8001);
    EXPECT_FALSE(h.LoadCG("missing"));
    EXPECT_EQ(h.number, 8001);  // a failed load keeps the sprite
    EXPECT_EQ(h.GetWidth(), 20);
    EXPECT_TRUE(h.LoadCG(""));
    EXPECT_EQ(Manager().Current().Find(8001), nullptr);
    // A holder made without a number source, factory or pixel engine must fail these calls, not
    // follow a null pointer.
    fenna::SpriteHolder none;
    EXPECT_FALSE(none.LoadCG("pic"));
    EXPECT_FALSE(none.Create(2, 2));
}

// The parent walk stops when it would enter a part it has already counted, so each part in a cycle
// adds its values once. From 7, 8 and 9 that makes z 1 + 1 + 1 = 3, whichever of them it starts
// from.
TEST_F(PartsEngine, ParentCyclesAndSelfParentsEnd) {
    Part(5).parentPartsNumber = 5;
    Part(5).x = 3;
    Part(1).parentPartsNumber = 2, Part(1).x = 10, Part(1).alpha = 128;
    Part(2).parentPartsNumber = 1, Part(2).x = 20, Part(2).alpha = 128;
    Part(7).parentPartsNumber = 8, Part(8).parentPartsNumber = 9, Part(9).parentPartsNumber = 7;
    for (int n : {1, 5, 7}) ASSERT_TRUE(List().GetCGSprite(n, 1)->SetCG("small", 0));
    Parts().Update(16, false);
    EXPECT_EQ(Part(5).Compose(false).x, 3);  // itself as parent counts as none
    EXPECT_EQ(Part(1).Compose(false).x, 30);  // 2 is the top of 1's chain
    // In the cycle of 1 and 2 both parts compose to 10 + 20 = 30. Just the top differs: starting
    // at 1 the walk ends at 2, and rootState is taken from there.
    EXPECT_EQ(Part(2).Compose(false).x, 30);
    EXPECT_EQ(Record(1, 1)->blendRate, 64);  // 128 * 128 / 255
    EXPECT_EQ(Part(1).Compose(false).rootState, Part(2).inputState);
    EXPECT_EQ(Part(9).Compose(false).z, 3);
    // A long chain is walked without recursion.
    for (int n = 100; n < 20100; ++n) Part(n).parentPartsNumber = n + 1;
    EXPECT_EQ(Part(100).Compose(false).z, 20001);
}

TEST_F(PartsEngine, CameraWithoutProjectionFallsBackToTheDefault) {
    fenna::CParts& p = Part(1);
    const fenna::Camera standard = p.camera;
    struct Row {
        int w, h;
        float n, f, fov;
    } rows[] = {{0, 600, 10, 30, 30},    {800, 0, 10, 30, 30},  {800, 600, 20, 20, 30}, {800, 600, 10, 30, 0},
                {-5, 600, 10, 30, 30},   {800, 600, NAN, 30, 30}, {800, 600, 10, INFINITY, 30}};
    for (const Row& r : rows) {
        // A valid camera that differs from the default goes in first. Without it a call that
        // simply ignored bad values would look the same as one that resets to 800 x 600 and 30
        // degrees.
        p.SetCamera(640, 480, 5, 50, 45);
        ASSERT_EQ(p.camera.width, 640);
        p.SetCamera(r.w, r.h, r.n, r.f, r.fov);
        EXPECT_EQ(p.camera.width, 800) << r.w << " " << r.h << " " << r.n << " " << r.f << " " << r.fov;
        EXPECT_EQ(p.camera.height, 600);
        EXPECT_EQ(p.camera.fov, 30.0f);
        EXPECT_EQ(std::memcmp(&p.camera.matrix, &standard.matrix, sizeof standard.matrix), 0);
    }
    // A field of view of 0 or less takes the other form.
    p.SetCamera(800, 600, 10, 30, -2);
    EXPECT_EQ(p.camera.matrix.m[0][0], 2.0f);
    // A 1 in the last corner marks a parallel projection, with no divide by depth; a perspective
    // matrix has 0 there. The scale of 2 matches the size of the -2 passed in.
    EXPECT_EQ(p.camera.matrix.m[3][3], 1.0f);
}

// What the parts engine pushes into the sprite engine: every call forwarded,
// the transformed corners and the floats kept.
class RecordingOps final : public dravel::ISpriteOps {
public:
    // Bound when the recorder is built, so the sprite engine's own functions must exist by then.
    // Calls have to be passed on with their results, because the parts engine goes on working with
    // the numbers, sizes and surfaces it gets back.
    dravel::ISpriteOps& real = *dravel::EngineSpriteOps();
    std::vector<std::vector<float>> corners;
    int transformModes = 0;
    bool Ready() override { return real.Ready(); }
    bool GetViewSize(int* w, int* h) override { return real.GetViewSize(w, h); }
    int GetUnusedNumber(int n) override { return real.GetUnusedNumber(n); }
    bool SetCG(int n, IString* s) override { return real.SetCG(n, s); }
    bool SetCGFromFile(int n, IString* s) override { return real.SetCGFromFile(n, s); }
    bool SetCutCG(int n, IString* s, int x, int y, int w, int h) override { return real.SetCutCG(n, s, x, y, w, h); }
    int GetCGFormat(IString* s) override { return real.GetCGFormat(s); }
    bool SetTextSprite(int n, IString* s) override { return real.SetTextSprite(n, s); }
    void SetTextStyle(const dravel::TextStyleValues& v) override { real.SetTextStyle(v); }
    bool SetDashTextSprite(int n, int w, int h) override { return real.SetDashTextSprite(n, w, h); }
    bool Create(int n, int w, int h, int r, int g, int b, int a) override { return real.Create(n, w, h, r, g, b, a); }
    bool CreatePixelOnly(int n, int w, int h) override { return real.CreatePixelOnly(n, w, h); }
    bool Delete(int n) override { return real.Delete(n); }
    bool SetPos(int n, int x, int y) override { return real.SetPos(n, x, y); }
    bool SetZ(int n, int z) override { return real.SetZ(n, z); }
    bool SetBlendRate(int n, int r) override { return real.SetBlendRate(n, r); }
    bool SetShow(int n, bool s) override { return real.SetShow(n, s); }
    bool SetDrawMethod(int n, int m) override { return real.SetDrawMethod(n, m); }
    bool SetAddColor(int n, int r, int g, int b, int a) override { return real.SetAddColor(n, r, g, b, a); }
    bool SetMultiplyColor(int n, int r, int g, int b) override { return real.SetMultiplyColor(n, r, g, b); }
    bool SetTransformMode(int n, int m) override {
        ++transformModes;
        return real.SetTransformMode(n, m);
    }
    bool SetTransformPos(int n, const float v[24]) override {
        // The array belongs to the caller and may be gone after the call, so the 24 floats are
        // copied before they are forwarded.
        corners.emplace_back(v, v + 24);
        return real.SetTransformPos(n, v);
    }
    bool SetState(int n, const dravel::SpriteState& s) override { return real.SetState(n, s); }
    bool SetPlainState(int n, int x, int y, const dravel::SpriteState& s) override {
        return real.SetPlainState(n, x, y, s);
    }
    bool IsPtIn(int n, int x, int y) override { return real.IsPtIn(n, x, y); }
    bool IsPtInRect(int n, int x, int y) override { return real.IsPtInRect(n, x, y); }
    bool SetSpriteSurface(int n, ISurface* s) override { return real.SetSpriteSurface(n, s); }
    bool SetSurfaceArea(int n, int x, int y, int w, int h) override { return real.SetSurfaceArea(n, x, y, w, h); }
    void SetViewOffset(int x, int y) override { real.SetViewOffset(x, y); }
    ISurface* GetSurface(int n) override { return real.GetSurface(n); }
    bool GetSize(int n, int* w, int* h) override { return real.GetSize(n, w, h); }
    bool GetPos(int n, int* x, int* y) override { return real.GetPos(n, x, y); }
    bool SetAlphaClipper(int n, int c) override { return real.SetAlphaClipper(n, c); }
    IInputDevice2* InputDevice() override { return real.InputDevice(); }
    IKeyState* KeyState() override { return real.KeyState(); }
};

TEST_F(PartsEngine, NonFiniteFloatsNeverReachTheSpriteEngine) {
    RecordingOps ops;
    fenna::SetSpriteOps(&ops);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Some rows hold a NaN or an infinity outright; others are finite and break on the way. 2 *
    // 3e38 and 1e30 * 1e30 both exceed the largest float, about 3.4e38, so the composed zoom
    // becomes infinite. Checking the fields as they are set would miss these.
    struct Row {
        float magX, parentMagX, rotX, rotY, rotZ;
    } rows[] = {{nan, 1, 0, 0, 0}, {1, 1, nan, 0, 0},  {1, 1, 0, inf, 0}, {1, 1, 0, 0, -inf},
                {2, 3e38f, 0, 0, 0}, {1e30f, 1e30f, 10, 0, 0}, {2, 1, 3e38f, 3e38f, 0}};
    for (const Row& r : rows) {
        List().ReleaseAllParts();
        Part(1).magX = r.parentMagX;
        Part(2).parentPartsNumber = 1;
        Part(2).magX = r.magX;
        Part(2).rotateX = r.rotX, Part(2).rotateY = r.rotY, Part(2).rotateZ = r.rotZ;
        ASSERT_TRUE(List().GetCGSprite(2, 1)->SetCG("pic", 0));
        Parts().Update(16, false);
    }
    // Corners made from unusable values would not come out finite: they are never pushed.
    Part(2).magX = 1, Part(2).rotateX = Part(2).rotateY = 0, Part(2).rotateZ = 45;
    // Spoils the camera matrix directly, past SetCamera and its fallback, so the NaN first appears
    // in the computed corners. The 45 degree turn makes sure the corner path is taken.
    Part(2).camera.matrix.m[3][3] = nan;
    Parts().Update(16, false);
    // The recorder is a local, so the parts engine has to let go of its address before the test
    // returns.
    fenna::SetSpriteOps(nullptr);
    // Without a recorded push the loop below would pass with nothing checked.
    EXPECT_FALSE(ops.corners.empty());
    for (const auto& c : ops.corners)
        for (float v : c) ASSERT_TRUE(std::isfinite(v));
    // With the last push left out, the sprite keeps the finite corners it had before.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(Record(2, 1)->corners[i].x));
}

TEST_F(PartsEngine, StepPassRunsWhileAnythingCanStep) {
    fenna::CParts& p = Part(1);
    Parts().Update(16, false);
    EXPECT_EQ(p.linkFadeElapsed, 0);
    p.SetLinkFading(true);
    // The elapsed time adds up the milliseconds given to Update: 16 + 4 = 20. The update before
    // fading was switched on added nothing.
    Parts().Update(16, false);
    Parts().Update(4, false);
    EXPECT_EQ(p.linkFadeElapsed, 20);  // in every mode, not only in click mode
    Part(2).SetLinkFading(true);
    List().ReleaseParts(2);  // a released part stops counting
    p.SetLinkFading(false);
    Parts().Update(16, false);
    EXPECT_EQ(p.linkFadeElapsed, 20);
    // A kind that animates makes every part step, a fading one too.
    List().GetSprite(3, 0, fenna::kKindLoopCG);
    Part(4).SetLinkFading(true);
    Part(4).SetLinkFading(false);
    p.SetLinkFading(true);
    // Replaces the looping sprite, so the animated kind stops counting too. Part 4 was switched on
    // and off again, which leaves the fade of part 1 as the one reason to step.
    List().GetCGSprite(3, 0);
    Parts().Update(10, false);
    // Fading off and on again does not start the time over: it goes on from 20 and reaches 20 + 10
    // = 30.
    EXPECT_EQ(p.linkFadeElapsed, 30);
}

// Mode 1 is the resting state, 2 is click and 3 is motion. A mode can be entered just from 1 and
// ended just by its own End call; calls that don't fit are ignored, so the modes neither nest nor
// replace each other.
TEST_F(PartsEngine, ModesAndInitAgain) {
    fenna::CFennaGUIEngine& e = Parts();
    EXPECT_EQ(e.GetMode(), 1);
    e.BeginMotion();
    EXPECT_EQ(e.GetMode(), 3);
    e.BeginClick();  // not in motion mode
    EXPECT_EQ(e.GetMode(), 3);
    e.EndClick();
    EXPECT_EQ(e.GetMode(), 3);
    // An offset is set during the motion to show that EndMotion puts the view back to 0, 0.
    Manager().SetViewOffset(5, 6);
    e.SetMotionTime(100);
    EXPECT_EQ(e.GetMotionTime(), 0);  // clamped to the end time
    EXPECT_FALSE(e.IsMotion());
    e.EndMotion();
    EXPECT_EQ(e.GetMode(), 1);
    EXPECT_EQ(Manager().OffsetX(), 0);
    EXPECT_EQ(Manager().OffsetY(), 0);
    // A key that is already down when click mode starts is remembered as held, so that the old
    // press is not taken for a new one. EndClick clears the mark.
    main.keysDown.insert(1);
    e.BeginClick();
    EXPECT_EQ(e.GetMode(), 2);
    EXPECT_TRUE(e.IgnoresHeldPress());
    e.BeginMotion();
    EXPECT_EQ(e.GetMode(), 2);
    e.EndClick();
    EXPECT_EQ(e.GetMode(), 1);
    EXPECT_FALSE(e.IgnoresHeldPress());

    ASSERT_TRUE(List().GetCGSprite(3, 1)->SetCG("pic", 0));
    EXPECT_TRUE(e.HasPartsStateSprite(3, 1));
    EXPECT_FALSE(e.HasPartsStateSprite(3, 4));
    std::vector<int> numbers;
    e.CollectPartsStateSpriteNumbers(3, 1, numbers);
    EXPECT_EQ(numbers, (std::vector<int>{8000}));
    ASSERT_TRUE(e.Init());  // a second Init releases every part of the first
    EXPECT_EQ(List().Count(), 0u);
    EXPECT_EQ(Manager().Current().Find(8000), nullptr);
}

// Uses no fixture, as the test has to start with the components absent. Init takes them in a fixed
// order, surface factory, graphics library, then movie engine, and stops with one message box at
// the first that fails. Each round adds the next component and expects the failure to move one
// step on.
TEST(PartsEngineInit, StopsAtTheFirstMissingComponent) {
    ResponderScope responder;
    fenna::CreateComponent();
    fenna::CFennaGUIEngine& e = *fenna::Engine();
    EXPECT_FALSE(e.Init());
    EXPECT_EQ(responder.BoxTexts(), (std::vector<std::string>{"サーフェスファクトリの初期化に失敗しました"}));
    ASSERT_NE(e.PartsList(), nullptr);  // the list is made first
    e.PartsList()->GetParts(1);
    surfacefactory::CreateComponent();
    EXPECT_FALSE(e.Init());
    EXPECT_EQ(responder.BoxTexts().back(), "グラフィックライブラリの初期化に失敗しました");
    EXPECT_EQ(e.PartsList()->Count(), 0u);  // a new list each time
    graph::CreateComponent();
    EXPECT_FALSE(e.Init());  // the movie archive needs the main system's INI and folders
    EXPECT_EQ(responder.BoxTexts().back(), "Flashエンジンの初期化に失敗しました");
    base::CreateInterfaceMap();
    FakeMainSystem sys;
    *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&sys);
    EXPECT_TRUE(e.Init());  // no archive file is no failure
    // Still three boxes, one for each failed Init: the successful one shows none.
    EXPECT_EQ(responder.BoxTexts().size(), 3u);
    // The parts engine is taken down first, while the surface factory and the pixel engine it
    // works with still exist. The interface map holds a pointer to the local sys, so it too goes
    // before the test returns.
    fenna::DestroyComponent();
    base::DestroyInterfaceMap();
    EXPECT_EQ(fenna::Engine(), nullptr);
    graph::DestroyComponent();
    surfacefactory::DestroyComponent();
}

// Before the sprite engine's Init there is no main surface: parts take the
// start-up file's view size and nothing divides by zero.
class PartsBeforeSpriteInit : public PartsRig {
protected:
    bool InitSpriteEngine() override { return false; }
};

TEST_F(PartsBeforeSpriteInit, PartsWorkWithoutCrashing) {
    Part(1).magX = 2.0f;
    Part(1).rotateZ = 30.0f;
    EXPECT_EQ(Part(1).camera.width, 800);
    EXPECT_EQ(Part(1).camera.height, 600);
    for (float v : Part(1).camera.matrix.m[0]) EXPECT_TRUE(std::isfinite(v));
    // Without a ready sprite engine no sprite can be made, so SetCG reports failure, and the
    // update after it has to cope with a zoomed and turned part that has no image.
    EXPECT_FALSE(List().GetCGSprite(1, 1)->SetCG("pic", 0));
    Parts().Update(16, false);
    // Ending a motion resets the view offset through the sprite engine, so the mode calls are
    // tried here too, although no motion was begun.
    Parts().EndMotion();
    Parts().BeginClick();
    Parts().EndClick();
    // With no sprite engine at all, either.
    dravel::DestroyComponent();
    Part(2).rotateZ = 10.0f;
    EXPECT_EQ(Part(2).camera.width, 800);
    Parts().Update(16, false);
    // Created again so that what runs after this test finds the component in place.
    dravel::CreateComponent();
}

}  // namespace
