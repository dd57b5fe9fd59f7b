// The transition object's states, the type table, the product table, the
// random generator, the geometry helpers, and every effect's ends.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <typeinfo>

#include "transitions/effects.h"
#include "transitions/explosion.h"
#include "transitions/filter.h"
#include "transitions/geometry.h"
#include "transitions/transition_test_support.h"
#include "transitions/type_table.h"

namespace viewtrans {
namespace {

using testing::Colour;
using testing::Engines;
using testing::Pattern;
using testing::View;

// Calendar time in seconds, with the nanoseconds as the fraction; the surface cap test takes the
// difference of two readings.
double Seconds() {
    std::timespec t;
    std::timespec_get(&t, TIME_UTC);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// gtest builds a new fixture for each TEST_F, so engines_ lives for one test. The plain TEST cases
// below use neither surfaces nor engines.
class Transition : public ::testing::Test {
protected:
    Engines engines_;
};

// A new object carries one reference, which belongs to the caller: AddRef makes it 2, and two
// Releases bring it to 0.
TEST_F(Transition, FactoryAnswersBothForms) {
    IInterface* t = CreateInterface(IID_ViewTransition);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->AddRef(), 2);
    EXPECT_EQ(t->Release(), 1);
    EXPECT_EQ(t->Release(), 0);
    IInterface* dx = CreateInterface(IID_ViewTransitionD3D9);
    ASSERT_NE(dx, nullptr);
    EXPECT_EQ(dx->AddRef(), 2);
    EXPECT_EQ(dx->Release(), 1);
    EXPECT_EQ(dx->Release(), 0);
    // An id the factory does not serve gives null.
    EXPECT_EQ(CreateInterface(IID_Graph3), nullptr);
    EXPECT_TRUE(IsEqualInterfaceID(IID_ViewTransition, MakeID("{85BFAE84-B7D8-4E37-8827-577EDC6633A4}")));
}

TEST_F(Transition, ProductTableIsRounded) {
    // The cast retraces the factory's own conversion, first to IViewTransition and then to the
    // class, because Context() is not part of the interface.
    auto* t = static_cast<CTransition*>(static_cast<IViewTransition*>(CreateInterface(IID_ViewTransition)));
    const Array2D<uint8_t>& T = t->Context().product;
    ASSERT_EQ(T.Height(), 256);
    ASSERT_EQ(T.Width(), 256);
    // 255 acts as one and 0 as zero: (255 * j * 2 + 255) / 510 is j plus a half, which the integer
    // division drops.
    for (int j = 0; j < 256; ++j) {
        EXPECT_EQ(T[255][j], j);
        EXPECT_EQ(T[0][j], 0);
    }
    // (128 * 255 * 2 + 255) / 510 = 65535 / 510, which truncates to 128.
    EXPECT_EQ(T[128][255], 128);
    EXPECT_EQ(T[1][128], 1);   // 0.502 rounds up where a truncating multiply gives 0
    EXPECT_EQ(T[1][127], 0);
    // Floating-point rounding serves as the independent reference. A product over 255 never falls
    // exactly on a half, since 255 is odd, so the rule for ties does not matter.
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) ASSERT_EQ(T[i][j], int(std::floor(i * j / 255.0 + 0.5))) << i << " " << j;
    t->Release();
}

// Walks one object through refused, running, ended and recreated states; each step relies on the
// state the previous one left.
TEST_F(Transition, StateMachine) {
    View v(32, 24);
    CTransition* t = v.T();
    EXPECT_FALSE(t->IsRunning());
    const auto before = testing::Pixels(v.D());
    EXPECT_FALSE(t->Update(v.D(), 0.5f));  // nothing begun: target untouched
    EXPECT_EQ(testing::Pixels(v.D()), before);
    EXPECT_FALSE(t->End());
    // A type that has no effect is refused without leaving anything behind, which the accepted
    // Begin(53) below confirms.
    EXPECT_FALSE(t->Begin(0));
    EXPECT_FALSE(t->Begin(61));
    EXPECT_FALSE(t->Begin(-5));
    EXPECT_TRUE(t->Begin(53));
    EXPECT_TRUE(t->IsRunning());
    // The refusal must not disturb the transition already running, so the Update that follows
    // still draws.
    EXPECT_FALSE(t->Begin(1));  // one at a time
    EXPECT_TRUE(t->Update(v.D(), 0.5f));
    EXPECT_TRUE(t->End());
    EXPECT_FALSE(t->IsRunning());
    EXPECT_FALSE(t->End());
    EXPECT_FALSE(t->Update(v.D(), 0.5f));
    // Left running on purpose, so that the next Create has a transition to end.
    EXPECT_TRUE(t->Begin(1));

    // A new size ends the transition and brings new pictures.
    EXPECT_TRUE(t->Create(16, 8));
    EXPECT_FALSE(t->IsRunning());
    EXPECT_EQ(t->Effect(), nullptr);
    EXPECT_EQ(t->GetBeforeSurface()->GetWidth(), 16);
    EXPECT_EQ(t->GetAfterSurface()->GetHeight(), 8);
    EXPECT_FALSE(t->GetBeforeSurface()->HasAMap());
    EXPECT_NE(t->GetBeforeSurface(), t->GetAfterSurface());
    // Something must be running again here; otherwise Update would refuse because of the state and
    // the target checks would not be reached.
    EXPECT_TRUE(t->Begin(53));
    // A target of another size would be written out of bounds: refused.
    EXPECT_FALSE(t->Update(v.D(), 0.5f));
    EXPECT_FALSE(t->Update(nullptr, 0.5f));
    // Refused updates do not end the transition, so End still has one to finish.
    EXPECT_TRUE(t->End());
}

// Create looks the engines up on each call. The same object therefore fails while the graph engine
// is gone and succeeds once it is back.
TEST_F(Transition, CreateWithoutTheEnginesFails) {
    auto* t = static_cast<IViewTransition*>(CreateInterface(IID_ViewTransition));
    graph::DestroyComponent();
    EXPECT_FALSE(t->Create(8, 8));
    // The lookup comes before any surface is made, so a failure there leaves no picture.
    EXPECT_EQ(t->GetBeforeSurface(), nullptr);
    graph::CreateComponent();
    EXPECT_TRUE(t->Create(8, 8));
    // This failure also drops the 8 x 8 pictures, because Create tears down the old state before
    // it checks the size.
    EXPECT_FALSE(t->Create(0, 8));  // no surface of no size
    EXPECT_EQ(t->Release(), 0);
}

// The two pictures take the view's size: beyond the cap on outside sizes
// Create answers false at once, holding nothing, and the last good pictures
// are gone as with any other failed Create.
TEST_F(Transition, CreateIsHeldToTheSurfaceCap) {
    auto* t = static_cast<IViewTransition*>(CreateInterface(IID_ViewTransition));
    const double start = Seconds();
    // The first two pairs exceed the side limit by one. 8192 x 8193 keeps both sides within it, so
    // the area must refuse it. 65536 x 65536 is 2^32 pixels, a product that would wrap to 0 in 32
    // bits.
    const std::pair<int, int> refused[] = {{16385, 1}, {1, 16385}, {8192, 8193}, {100000, 100000}, {65536, 65536}};
    for (auto [w, h] : refused) {
        // Each round starts from good pictures, so the null checks below show that the refused
        // call dropped them and not that there were none.
        ASSERT_TRUE(t->Create(16384, 1));
        EXPECT_FALSE(t->Create(w, h)) << w << " x " << h;
        EXPECT_EQ(t->GetBeforeSurface(), nullptr);
        EXPECT_EQ(t->GetAfterSurface(), nullptr);
    }
    EXPECT_LT(Seconds() - start, 2.0);  // no gigabytes committed and filled
    // The object stays usable after the refusals, and the longest allowed side works as a height
    // too.
    ASSERT_TRUE(t->Create(1, 16384));
    EXPECT_EQ(t->GetBeforeSurface()->GetHeight(), 16384);
    EXPECT_EQ(t->Release(), 0);
}

// Checks the mapping from type number to effect and its two parameters for every number from 0 to
// 61, which includes one number beyond each end of the valid range 1..60.
TEST_F(Transition, TypeTable) {
    using E = Effect;
    struct Row {
        int type;
        E effect;
        int a, b;
    };
    const Row listed[] = {
        {6, E::CrossFadeMosaic, 0, 0}, {7, E::BlindTB, 0, 0},        {8, E::BlindLR, 0, 0},
        {9, E::BlindTBLR, 0, 0},       {12, E::CrossFadeTB, 0, 0},   {13, E::CrossFadeBT, 0, 0},
        {14, E::ZoomStar, 0, 0},       {15, E::ZoomStar, 1, 0},      {16, E::ZoomStar, 0, 1},
        {17, E::ZoomStar, 1, 1},       {20, E::RotateOut, 0, 0},     {21, E::RotateIn, 0, 0},
        {22, E::RotateOut, 1, 0},      {23, E::RotateIn, 1, 0},      {24, E::BlockDissolve, 0, 0},
        {25, E::RotateY, 0, 0},        {26, E::RotateY, 1, 0},       {28, E::RotateX, 1, 0},
        {29, E::RotateX, 0, 0},        {31, E::CrossFadeUneune, 0, 0}, {34, E::PolyExplosion, 0, 0},
        {35, E::CrossFadeNoize, 0, 0}, {36, E::TurnPage, 0, 0},      {37, E::CrossFadeSepiaNoize, 0, 0},
        {39, E::CrossFadeUneuneY, 0, 1}, {40, E::LineBlur, 0, 0},    {41, E::ColumnBlur, 0, 0},
        {43, E::StretchLR, 0, 0},      {44, E::StretchLR, 1, 0},     {45, E::CrossFadeLR, 0, 0},
        {46, E::CrossFadeRL, 0, 0},    {47, E::PixelExplosion, 0, 0}, {48, E::ZoomInCrossFade, 0, 0},
        {49, E::PixelFall, 0, 0},      {50, E::FadeOutBlur, 0, 0},   {51, E::CrossFadeBlur, 0, 0},
        {53, E::CrossFade, 0, 0},      {54, E::CrossFadeUneuneY, 1, 1}, {55, E::CrossFadeUneuneY, 2, 1},
        {56, E::CrossFadeUneuneY, 3, 1}, {57, E::CrossFadeUneuneY, 0, 0}, {58, E::CrossFadeUneuneY, 1, 0},
        {59, E::CrossFadeUneuneY, 2, 0}, {60, E::CrossFadeUneuneY, 3, 0},
    };
    // Types that fall back to the plain cross fade. Together with the listed rows they cover 1..60
    // with no number in both, so a new effect for one of these means moving its number into the
    // rows above.
    const int plain[] = {1, 2, 3, 4, 5, 10, 11, 18, 19, 27, 30, 32, 33, 38, 42, 52};
    int seen = 0;
    for (int type = 0; type <= 61; ++type) {
        const TypeEntry e = SoftwareEffectOf(type);
        const Row* row = nullptr;
        for (const Row& r : listed)
            if (r.type == type) row = &r;
        // A type with a row must match it in full; one without must be an end of the range or
        // stand in the plain list, so a number forgotten in both lists fails.
        if (row) {
            ++seen;
            EXPECT_EQ(e.effect, row->effect) << type;
            EXPECT_EQ(e.a, row->a) << type;
            EXPECT_EQ(e.b, row->b) << type;
        } else if (type == 0 || type == 61) {
            EXPECT_EQ(e.effect, E::None);
        } else {
            EXPECT_NE(std::find(std::begin(plain), std::end(plain), type), std::end(plain)) << type;
            EXPECT_EQ(e.effect, E::CrossFade) << type;
        }
    }
    // Catches a row the loop never matched. A type listed twice would raise the size of the list
    // but be seen once.
    EXPECT_EQ(seen, int(std::size(listed)));
}

// Follows the mapping one step further, to the class that Begin really creates, and shows that
// each of these effects accepts a 16 x 16 view.
TEST_F(Transition, BeginMakesTheTablesEffect) {
    View v(16, 16);
    struct Expect {
        int type;
        // A reference, because type_info cannot be copied; the objects typeid refers to last until
        // the program ends.
        const std::type_info& cls;
    };
    const Expect made[] = {
        {1, typeid(CTransitionCrossFade)},        {53, typeid(CTransitionCrossFade)},
        {6, typeid(CTransitionCrossFadeMosaic)},  {7, typeid(CTransitionBlindTB)},
        {8, typeid(CTransitionBlindLR)},          {9, typeid(CTransitionBlindTBLR)},
        {12, typeid(CTransitionCrossFadeTB)},     {13, typeid(CTransitionCrossFadeBT)},
        {14, typeid(CTransitionZoomStar)},        {20, typeid(CTransitionRotateOut)},
        {21, typeid(CTransitionRotateIn)},        {24, typeid(CTransitionBlockDissolve)},
        {25, typeid(CTransitionRotateY)},         {28, typeid(CTransitionRotateX)},
        {36, typeid(CTransitionTurnPage)},        {43, typeid(CTransitionStretchLR)},
        {45, typeid(CTransitionCrossFadeLR)},     {46, typeid(CTransitionCrossFadeRL)},
        {48, typeid(CTransitionZoomInCrossFade)},     {31, typeid(CTransitionCrossFadeUneune)},
        {34, typeid(CTransitionPolyExplosion)},       {35, typeid(CTransitionCrossFadeNoize)},
        {37, typeid(CTransitionCrossFadeSepiaNoize)}, {39, typeid(CTransitionCrossFadeUneuneY)},
        {40, typeid(CTransitionLineBlur)},            {41, typeid(CTransitionColumnBlur)},
        {47, typeid(CTransitionPixelExplosion)},      {49, typeid(CTransitionPixelFall)},
        {50, typeid(CTransitionFadeOutBlur)},         {51, typeid(CTransitionCrossFadeBlur)},
        {54, typeid(CTransitionCrossFadeUneuneY)},    {60, typeid(CTransitionCrossFadeUneuneY)},
    };
    for (const Expect& e : made) {
        ASSERT_TRUE(v.T()->Begin(e.type)) << e.type;
        ASSERT_NE(v.T()->Effect(), nullptr);
        // Applied to the object and not to the pointer, typeid gives the dynamic class behind the
        // base type that Effect() returns.
        EXPECT_EQ(typeid(*v.T()->Effect()), e.cls) << e.type;
        // Needed before the next round, as Begin refuses while an effect is held.
        EXPECT_TRUE(v.T()->End());
    }
}

TEST_F(Transition, ARefusedInitLeavesNoEffect) {
    // A block dissolve needs a width; a 0-wide effect cannot start.
    TransitionContext context;
    // The effect is built by hand, with its own context and table, because Create refuses a width
    // of 0 and so a created transition could not pass one to Init.
    ASSERT_TRUE(BuildProductTable(context.product));
    CTransitionBlockDissolve b(&context, testing::Factory());
    EXPECT_FALSE(b.Init(0, 10));
    EXPECT_FALSE(b.Init(-20, 10));
    // The same effect object can still be initialised after two refusals.
    EXPECT_TRUE(b.Init(1, 1));
    EXPECT_EQ(b.Levels().Width(), 16);
}

TEST(TransitionRandom, SequenceFromStateOne) {
    // The generator is shared by the whole process, so draws made by earlier tests must be undone
    // before the sequence is compared.
    ResetRandom();
    // s = 1 * 214013 + 2531011 = 2745024 -> 41; then the next states.
    uint32_t s = 1;
    // Recomputes the recurrence beside the generator; unsigned arithmetic wraps modulo 2^32 in
    // both.
    for (int i = 0; i < 1000; ++i) {
        s = s * 214013u + 2531011u;
        ASSERT_EQ(NextRandom(), int((s >> 16) & 0x7FFF)) << i;
    }
    ResetRandom();
    EXPECT_EQ(NextRandom(), 41);
    // The reset clears the draw count along with the state, so the thousand draws above no longer
    // show.
    EXPECT_EQ(RandomDraws(), 1u);
}

// Every built effect at rate 0 shows O and at rate 1 shows N, except where its
// own rules say otherwise.
TEST_F(Transition, EveryEffectShowsAfterAtZeroAndBeforeAtOne) {
    View v(64, 48);
    // After and Before name the pictures, not the moments: Update passes the before picture to
    // Draw as nw and the after picture as o, so After is what shows at rate 0 and Before at rate
    // 1. Other marks an end whose pixels are not compared.
    enum End { After, Before, Untouched, Other };
    struct Case {
        int type;
        // Untouched stands where an effect returns without drawing. The rotations do so when their
        // scale falls below 0.01: types 20 and 22 at rate 1, types 21 and 23 at rate 0.
        End at0, at1;
    } cases[] = {
        {53, After, Before}, {1, After, Before},       {6, After, Before},  {7, Other, Before},
        {8, Other, Before},  {9, Other, Before},       {12, After, Before}, {13, After, Before},
        {14, After, Before}, {15, After, Before},      {16, After, Before}, {17, After, Before},
        {20, After, Untouched}, {22, After, Untouched}, {21, Untouched, Before}, {23, Untouched, Before},
        {24, After, Other},  {25, After, Before},      {26, After, Before}, {28, After, Before},
        {29, After, Before}, {36, After, Before},      {43, After, Before}, {44, After, Before},
        {45, After, Before}, {46, Untouched, Before},  {48, After, Before},
    };
    for (const Case& c : cases) {
        // end is both the index of the case's column and, as a float, the rate.
        for (int end = 0; end < 2; ++end) {
            // Painted anew for each frame, so that the result of the previous frame cannot pass
            // for this one and an untouched target can be recognised.
            Pattern(v.D(), 3);
            const auto untouched = testing::Pixels(v.D());
            ASSERT_TRUE(v.Frame(c.type, float(end))) << c.type;
            const End want = end ? c.at1 : c.at0;
            // The effects' own loops write three bytes of each pixel and leave the fourth.
            // Pictures are therefore compared through Colour, and the untouched target through
            // Pixels.
            const auto got = Colour(v.D());
            const auto pixels = testing::Pixels(v.D());
            if (want == After) {
                EXPECT_EQ(got, Colour(v.O())) << "type " << c.type << " rate " << end;
            } else if (want == Before) {
                EXPECT_EQ(got, Colour(v.N())) << "type " << c.type << " rate " << end;
            } else if (want == Untouched) {
                EXPECT_EQ(pixels, untouched) << "type " << c.type << " rate " << end;
            }
        }
    }
}

// Rates outside 0..1 draw as the nearest end; NaN as 0.
TEST_F(Transition, RatesAreClamped) {
    View v(40, 30);
    for (int type : {53, 6, 12, 13, 45, 46, 7, 8, 24, 25, 28, 36, 43, 48, 14, 21}) {
        // given is the rate passed in, as the rate whose frame it must reproduce. The values lie
        // just outside and far outside the range on both sides.
        struct {
            float given, as;
        } pairs[] = {{1.01f, 1.0f}, {1.6f, 1.0f}, {-0.51f, 0.0f}, {-1e9f, 0.0f},
                     {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f}};
        for (auto p : pairs) {
            Pattern(v.D(), 3);
            ASSERT_TRUE(v.Frame(type, p.as));
            const auto want = testing::Pixels(v.D());
            // Without this second painting, a frame that drew nothing would keep the first result
            // and compare equal.
            Pattern(v.D(), 3);
            ASSERT_TRUE(v.Frame(type, p.given));
            EXPECT_EQ(testing::Pixels(v.D()), want) << type << " " << p.given;
        }
    }
}

TEST(TransitionGeometry, Array2D) {
    Array2D<uint32_t> a;
    // Elements here are four bytes wide, so a width of 0 is refused; the array stays empty.
    EXPECT_FALSE(a.Allocate(3, 0));
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.Width(), 0);
    EXPECT_FALSE(a.Allocate(0, 3));
    ASSERT_TRUE(a.Allocate(2, 3));
    // Rows lie back to back in one block, so neighbouring row pointers differ by exactly the
    // width.
    EXPECT_EQ(a[1] - a[0], 3);
    ASSERT_TRUE(a.Allocate(5, 7));  // the old block goes
    EXPECT_EQ(a.Height(), 5);
    // Four rows of seven elements: 4 * 7 = 28.
    EXPECT_EQ(a[4] - a[0], 28);
    a.Release();
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.Height(), 0);
    Array2D<uint8_t> b;
    EXPECT_TRUE(b.Allocate(2, 0));  // the byte form takes rows of nothing
    // Only the width may be 0; the height must be positive for every element type.
    EXPECT_FALSE(b.Allocate(0, 2));
}

// Fixes the sense of rotation for row vectors: 90 degrees about Y takes +x to -z, and 90 degrees
// about X takes +y to +z. The tolerance is there because the cosine of 90 degrees is not exactly 0
// in single precision.
TEST(TransitionGeometry, MatricesAndDeterminant) {
    Matrix4 m;
    MatrixRotationY(m, 90.0f);
    Vec3 p = Vec3TransformCoord(m, {1, 0, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.z, -1.0f, 1e-6f);
    MatrixRotationX(m, 90.0f);
    p = {0, 1, 0};
    Vec3TransformCoordInPlace(m, p);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
    // w other than 0 and 1 divides.
    Matrix4 s{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}}};
    // With row vectors the fourth column of s gives w = z. Here w is 2, so x becomes 4 / 2 = 2 and
    // z becomes 2 / 2 = 1.
    p = Vec3TransformCoord(s, {4, 6, 2});
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
    p = Vec3TransformCoord(s, {4, 6, 0});  // w = 0: undivided
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_EQ(Determinant3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), 1.0f);
    // The expected value is the expansion down the first column, with the arguments read row by
    // row: 2 + 1 - 3 = 0.
    EXPECT_EQ(Determinant3x3(2, 0, 1, 1, 3, 2, 1, 1, 1), 2 * (3 - 2) - 1 * (0 - 1) + 1 * (0 - 3));
}

TEST(TransitionGeometry, IntersectSegments) {
    // The diagonals of a square: den is -32 and a is -16 / -32 = 0.5, halfway along p..r.
    Vec2 c = IntersectSegments({0, 0}, {4, 4}, {0, 4}, {4, 0});
    EXPECT_FLOAT_EQ(c.x, 2.0f);
    EXPECT_FLOAT_EQ(c.y, 2.0f);
    // Both directions are (4, 0), so den is 0 and the answer is p.
    c = IntersectSegments({0, 0}, {4, 0}, {1, 1}, {5, 1});  // parallel
    EXPECT_FLOAT_EQ(c.x, 0.0f);
    // The lines do meet, at (1.5, 1.5), but a = 9 / 6 = 1.5 lies past the end of p..r, so p comes
    // back.
    c = IntersectSegments({0, 0}, {1, 1}, {3, 0}, {0, 3});  // crossing beyond p..r
    EXPECT_FLOAT_EQ(c.x, 0.0f);
    // a = 18 / 24 = 0.75, which gives y = 0.75 * 2 = 1.5. x is compared exactly because it is
    // copied from q and not computed.
    c = IntersectSegments({0, 0}, {4, 2}, {3, -1}, {3, 5});  // q..s vertical: x taken from q
    EXPECT_EQ(c.x, 3.0f);
    EXPECT_FLOAT_EQ(c.y, 1.5f);
    // The mirrored case: a = -18 / -24 = 0.75 gives x = 0.75 * 2 = 1.5, and y is the exact copy.
    c = IntersectSegments({0, 0}, {2, 4}, {-1, 3}, {5, 3});  // q..s horizontal: y taken from q
    EXPECT_EQ(c.y, 3.0f);
    EXPECT_FLOAT_EQ(c.x, 1.5f);
}

}  // namespace
}  // namespace viewtrans
