/*
 * Checks that InterfaceID survives the trip from text to fields and back, and that ordering and
 * equality look at the fields as unsigned numbers.
 */
#include <gtest/gtest.h>

#include "include/guid.h"
#include "common/guid_text.h"

TEST(InterfaceID, ParsesTextForm) {
    constexpr InterfaceID id = MakeID("{EDC55CD4-613C-43B9-A515-EC5472F5690C}");
    EXPECT_EQ(id.data1, 0xEDC55CD4u);
    EXPECT_EQ(id.data2, 0x613C);
    EXPECT_EQ(id.data3, 0x43B9);
    EXPECT_EQ(id.data4[0], 0xA5);
    EXPECT_EQ(id.data4[7], 0x0C);
    EXPECT_EQ(InterfaceIDToText(id), "{EDC55CD4-613C-43B9-A515-EC5472F5690C}");
}

TEST(InterfaceID, OrdersFieldByFieldUnsigned) {
    // data1 decides, 0 against 1, although data2 is larger on the left.
    EXPECT_TRUE(InterfaceIDLess(MakeID("{00000000-FFFF-0000-0000-000000000000}"),
                                MakeID("{00000001-0000-0000-0000-000000000000}")));
    // Signed bytes would make 0x80 negative and reverse this result.
    EXPECT_TRUE(InterfaceIDLess(MakeID("{00000000-0000-0000-7F00-000000000000}"),
                                MakeID("{00000000-0000-0000-8000-000000000000}")));
    InterfaceID a = MakeID("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
    EXPECT_FALSE(InterfaceIDLess(a, a));
    EXPECT_TRUE(IsEqualInterfaceID(a, a));
    InterfaceID b = a;
    // Changes only the last byte, so equality must read to the end.
    b.data4[7] ^= 1;
    EXPECT_FALSE(IsEqualInterfaceID(a, b));
}
