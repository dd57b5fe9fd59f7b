/*
 * Follows one reference count through the copies, moves and hand-overs of Ref. Thing's constructor
 * raises g_alive and its destructor lowers it, so a leak or an early delete shows as a wrong
 * number. Each test has to bring it back to 0, because the next one counts from there.
 */
#include "include/ref.h"

#include <gtest/gtest.h>

namespace {

class IThing : public IInterface {
public:
    virtual int Value() = 0;
protected:
    ~IThing() = default;
};

int g_alive = 0;

class Thing : public RefCounted<IThing> {
public:
    explicit Thing(int v) : v_(v) { ++g_alive; }
    ~Thing() override { --g_alive; }
    int Value() override { return v_; }
private:
    int v_;
};

IThing* MakeOut() { return new Thing(7); }

}  // namespace

TEST(Ref, CountsEveryPathToZero) {
    {
        Ref<Thing> a = MakeRef<Thing>(3);
        EXPECT_EQ(a->RefCount(), 1);
        Ref<Thing> b = a;
        EXPECT_EQ(a->RefCount(), 2);
        Ref<Thing> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->RefCount(), 2);
        c = nullptr;
        EXPECT_EQ(a->RefCount(), 1);
        Ref<IThing> base(std::move(a));
        EXPECT_EQ(base->Value(), 3);
        EXPECT_EQ(g_alive, 1);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(Ref, AdoptShareDetachAndPut) {
    Ref<IThing> a = Ref<IThing>::Adopt(MakeOut());
    {
        Ref<IThing> s = Ref<IThing>::Share(a.Get());
        // Three counts: one held by a, one by s and one from this call.
        EXPECT_EQ(s->AddRef(), 3);
        EXPECT_EQ(s->Release(), 2);
    }
    // Detach gives up the pointer without lowering the count, so raw carries it until back takes
    // it over through Put.
    IThing* raw = a.Detach();
    EXPECT_FALSE(a);
    Ref<IThing> back;
    *back.Put() = raw;
    EXPECT_EQ(back->Value(), 7);
    *back.Put() = new Thing(9);  // Put releases the old object first
    EXPECT_EQ(g_alive, 1);
    back.Reset();
    EXPECT_EQ(g_alive, 0);
}
