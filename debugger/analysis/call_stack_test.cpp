/*
 * Checks name formatting on a table of raw names, then the order and number of listed frames on a
 * fake machine. The machine's stack is written innermost first, the reverse of the order in which
 * the model lists it. One model is refreshed again and again, so leftovers of an earlier stack
 * would show.
 */
#include "debugger/analysis/call_stack.h"

#include <gtest/gtest.h>

#include "debugger/analysis/fake_vm_test_support.h"

namespace dpanalysis {
namespace {

TEST(FormatFunctionName, SpecialMembersAndSeparators) {
    struct Case {
        const char* raw;
        const char* shown;
    };
    // A digit 0, 1 or 2 straight after '@' ends the scan and repeats everything converted so far,
    // which is why "System@X@0" doubles the whole "System::X". The digit 3 has no such role and is
    // copied as text.
    const Case cases[] = {
        {"main", "main"},
        {"Menu@Open", "Menu::Open"},
        {"Menu@0", "Menu::Menu"},
        {"Menu@1", "Menu::~Menu"},
        {"Menu@2", "Menu::!Menu"},
        {"Menu@0trailing", "Menu::Menu"},
        {"A@B@C", "A::B::C"},
        {"System@X@0", "System::X::System::X"},
        {"Menu@", "Menu::"},
        {"Menu@3", "Menu::3"},
        {"", ""},
        // "\x83\x40" is a two-byte character whose second byte is '@'.
        {"\x83\x40@0", "\x83\x40::\x83\x40"},
        {"A\x83", "A\x83"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFunctionName(c.raw), c.shown) << c.raw;
}

TEST(CallStackModel, TheOutermostFrameIsNotListed) {
    testing::FakeVM vm;
    vm.names = {{0, "main"}, {1, "Menu@0"}, {2, "Menu@Open"}};
    CallStackModel m;
    // Before Init both interface pointers are null, so Refresh may only clear the lists.
    m.Refresh();
    EXPECT_EQ(m.Count(), 0) << "not initialised";
    m.Init(&vm, &vm);

    vm.stack = {0};  // the entry function alone
    m.Refresh();
    EXPECT_EQ(m.Count(), 0);

    vm.stack = {2, 0};
    m.Refresh();
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.GetShownName(0), "Menu::Open");

    vm.stack = {2, 1, 0};  // Open called from the constructor called from main
    m.Refresh();
    ASSERT_EQ(m.Count(), 2);
    EXPECT_EQ(m.GetRawName(0), "Menu@0");
    EXPECT_EQ(m.GetShownName(0), "Menu::Menu");
    EXPECT_EQ(m.GetRawName(1), "Menu@Open") << "the last entry is the executing function";

    vm.stack = {9, 0};  // a number the image does not know
    m.Refresh();
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.GetRawName(0), "");
    EXPECT_EQ(m.GetShownName(0), "");

    // The entry from the previous step must go even though no frame replaces it.
    vm.stack = {};
    m.Refresh();
    EXPECT_EQ(m.Count(), 0);
}

}  // namespace
}  // namespace dpanalysis
