/*
 * Exercises the start-up tables: components created in slot order and released in reverse, the map
 * that publishes the main system under its identifier, the ordering of identifiers, and the
 * supplier that answers identifiers with objects. The component tests share g_log and g_failAt,
 * which the Create and Release templates use, so the tests that build slots set both before
 * running the manager. The supplier test needs the interface map to be absent when it starts,
 * because it first expects a null main system; the map test therefore destroys its map at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/startup/component_manager.h"
#include "shell/startup/component_supplier.h"
#include "shell/startup/global_map.h"
#include "include/cgimage.h"
#include "include/compress.h"
#include "include/graph.h"

namespace startup {
namespace {

std::vector<std::string> g_log;
// The slot whose Create reports failure; -1 matches no slot, so creation then succeeds throughout.
int g_failAt = -1;

// Create receives only the instance pointer, so the slot number has to come from the template
// argument, giving each slot its own function.
template <int I>
bool Create(void* instance) {
    // Logged before the result is known, so a failing slot shows up as well; " +h" marks a
    // non-null instance.
    g_log.push_back("create " + std::to_string(I) + (instance ? " +h" : ""));
    return I != g_failAt;
}
template <int I>
void Release() {
    g_log.push_back("release " + std::to_string(I));
}

// Components that log, in a table of the program's shape: 27 slots, the
// debugger components and the log viewer given the instance handle.
struct Slots {
    // Owns the descriptors that order points into. Moving a Slots keeps those pointers valid, but
    // a copy would still point into its source.
    std::vector<ComponentDescriptor> descriptors;
    std::vector<const ComponentDescriptor*> order;
    const ComponentDescriptor* const* data() const { return order.data(); }
    size_t size() const { return order.size(); }
};
template <int... I>
Slots MakeSlots(std::integer_sequence<int, I...>, int skip = -1) {
    Slots s;
    // The second field asks for the instance handle: true for slot 20 and for 22 to 26, false for
    // 21.
    s.descriptors = {ComponentDescriptor{"component", I == 20 || I >= 22, &Create<I>, &Release<I>}...};
    // A null create marks the slot as not built; the manager must then leave out its release too.
    if (skip >= 0) s.descriptors[size_t(skip)].create = nullptr;
    // Addresses are taken only once the vector is complete, since growing it could move the
    // elements.
    for (const auto& d : s.descriptors) s.order.push_back(&d);
    return s;
}

TEST(ComponentManager, EmptyListCreatesNothing) {
    CComponentManager m;
    EXPECT_TRUE(m.CreateComponents(nullptr));
    m.ReleaseComponents();
}

TEST(ComponentManager, CreatesInOrderReleasesInReverse) {
    // A component not yet in the build is skipped both ways.
    auto slots = MakeSlots(std::make_integer_sequence<int, 27>(), 5);
    g_log.clear();
    g_failAt = -1;
    int handle;
    {
        CComponentManager m(slots.data(), slots.size());
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(m.CreateComponents(&handle));
            m.ReleaseComponents();
            m.ReleaseComponents();  // twice is harmless
        }
        ASSERT_TRUE(m.CreateComponents(&handle));
    }  // the destructor releases
    // Two explicit rounds plus the one ended by the destructor make three, and slot 5 is absent
    // from each.
    std::vector<std::string> want;
    for (int run = 0; run < 3; ++run) {
        for (int i = 0; i < 27; ++i)
            if (i != 5) want.push_back("create " + std::to_string(i) + (i == 20 || i >= 22 ? " +h" : ""));
        for (int i = 26; i >= 0; --i)
            if (i != 5) want.push_back("release " + std::to_string(i));
    }
    EXPECT_EQ(g_log, want);
}

TEST(ComponentManager, FirstFailureStopsAndKeepsCreated) {
    auto slots = MakeSlots(std::make_integer_sequence<int, 27>());
    g_log.clear();
    g_failAt = 2;
    CComponentManager m(slots.data(), slots.size());
    EXPECT_FALSE(m.CreateComponents(nullptr));
    // Slot 2 is logged although it failed, and slot 3 is not reached.
    EXPECT_EQ(g_log, (std::vector<std::string>{"create 0", "create 1", "create 2"}));
    g_log.clear();
    m.ReleaseComponents();
    // The failed slot is released too, so a release function must cope with a create that did not
    // finish.
    EXPECT_EQ(g_log, (std::vector<std::string>{"release 2", "release 1", "release 0"}));
    g_failAt = -1;
}

TEST(InterfaceMap, OnlyTheMainSystem) {
    EXPECT_EQ(GetGlobalInterface(IID_MainSystem), nullptr);
    EXPECT_EQ(RegisterGlobalInterface(IID_MainSystem), nullptr);
    ASSERT_TRUE(CreateInterfaceMap());
    int sys;
    *RegisterGlobalInterface(IID_MainSystem) = &sys;
    EXPECT_EQ(GetGlobalInterface(IID_MainSystem), &sys);
    EXPECT_EQ(GetGlobalInterface(MakeID("{B995A758-BFB0-4F7A-9F17-D23A0FB48A09}")), nullptr);
    ASSERT_TRUE(CreateInterfaceMap());  // a new map starts empty
    EXPECT_EQ(GetGlobalInterface(IID_MainSystem), nullptr);
    DestroyInterfaceMap();
}

TEST(InterfaceID, Order) {
    EXPECT_TRUE(InterfaceIDLess(MakeID("{00000000-FFFF-0000-0000-000000000000}"),
                                MakeID("{00000001-0000-0000-0000-000000000000}")));
    // 0x80 must sort after 0x7F, which holds only if the bytes compare as unsigned.
    EXPECT_TRUE(InterfaceIDLess(MakeID("{00000000-0000-0000-7F00-000000000000}"),
                                MakeID("{00000000-0000-0000-8000-000000000000}")));
    EXPECT_FALSE(InterfaceIDLess(IID_MainSystem, IID_MainSystem));
}

// A counted object for the supplier's reference rules.
struct Counted final : IInterface {
    int refs = 1;
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
};
Counted g_decode;
int g_made = 0;
// Adds a reference for the caller, whereas GetGraph below hands out the same object without one.
void* GetDecode(const InterfaceID&) { return g_decode.AddRef(), &g_decode; }
void* GetGraph(const InterfaceID&) { return &g_decode; }
void* MakeNew(const InterfaceID&) {
    ++g_made;
    return new Counted;
}

TEST(ComponentSupplier, RowsAndReferenceRules) {
    // The program's identifiers, none of their components built.
    std::vector<SupplierRow> mine;
    for (const InterfaceID& id : {IID_DecodeCG, IID_DecodeCG2, IID_Graph, IID_Graph2, IID_Graph3, IID_SurfaceFactoryShared,
                                  IID_CompressorDefault, IID_CompressorLevel1, IID_Decompressor})
        mine.push_back({id, nullptr});
    mine[0].get = GetDecode;
    mine[1].get = GetDecode;
    mine[2].get = GetGraph;
    mine[8].get = MakeNew;

    auto* s = new CComponentSupplier(mine.data(), mine.size());
    EXPECT_EQ(s->GetComponent(IID_DecodeCG), &g_decode);
    EXPECT_EQ(s->GetComponent(IID_DecodeCG2), &g_decode);
    // One initial reference plus one for each of the two decode lookups.
    EXPECT_EQ(g_decode.refs, 3);
    EXPECT_EQ(s->GetComponent(IID_Graph), &g_decode);
    EXPECT_EQ(g_decode.refs, 3);
    auto* a = static_cast<Counted*>(s->GetComponent(IID_Decompressor));
    auto* b = static_cast<Counted*>(s->GetComponent(IID_Decompressor));
    EXPECT_NE(a, b);
    EXPECT_EQ(a->refs, 1);
    // Counted's Release only counts down, so the test deletes the objects itself.
    delete a;
    delete b;
    // Rows whose component is not built, and unknown identifiers, answer null.
    EXPECT_EQ(s->GetComponent(IID_Graph2), nullptr);
    EXPECT_EQ(s->GetComponent(IID_MainSystem), nullptr);

    EXPECT_EQ(s->GetMainSystem(), nullptr);  // no map
    CreateInterfaceMap();
    int sys;
    *RegisterGlobalInterface(IID_MainSystem) = &sys;
    EXPECT_EQ(static_cast<void*>(s->GetMainSystem()), &sys);
    DestroyInterfaceMap();

    EXPECT_EQ(s->AddRef(), 2);
    EXPECT_EQ(s->Release(), 1);
    EXPECT_EQ(s->Release(), 0);  // deleted (LeakSanitizer watches)
}

}  // namespace
}  // namespace startup
