#include <gtest/gtest.h>

#include "include/bytereader.h"

TEST(ByteReader, BoundedReads) {
    const uint8_t ab[] = {'a', 'b'};
    ByteReader r(ab, 2);
    std::string s = "x";
    EXPECT_FALSE(r.ReadString(&s));
    EXPECT_TRUE(r.AtEnd());

    const uint8_t three[] = {1, 2, 3};
    ByteReader f(three, 3);
    EXPECT_FALSE(f.ReadFixedString(4, &s));
    EXPECT_EQ(f.Remaining(), 3u);
    int32_t v = 7;
    EXPECT_FALSE(f.ReadInt(&v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(f.ReadFixedString(3, &s));
    EXPECT_EQ(s, std::string("\x01\x02\x03"));

    const uint8_t data[] = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xC0, 0x3F, 'h', 'i', 0, 'x', 0, 'y'};
    ByteReader d(data, sizeof data);
    EXPECT_TRUE(d.ReadInt(&v));
    EXPECT_EQ(v, 0x12345678);
    float fl;
    EXPECT_TRUE(d.ReadFloat(&fl));
    EXPECT_EQ(fl, 1.5f);
    EXPECT_TRUE(d.ReadString(&s));
    EXPECT_EQ(s, "hi");
    EXPECT_TRUE(d.ReadFixedString(3, &s));  // NUL bytes included
    EXPECT_EQ(s, std::string("x\0y", 3));
    EXPECT_TRUE(d.AtEnd());
}

TEST(ByteReader, LittleEndianLoadsTakeTheLowByteFirst) {
    const uint8_t b[] = {0x01, 0x80, 0xFF, 0xFE, 0x7F};
    EXPECT_EQ(LoadLE16(b), 0x8001u);
    EXPECT_EQ(LoadLE24(b), 0xFF8001u);
    EXPECT_EQ(LoadLE32(b), 0xFEFF8001u);
    EXPECT_EQ(LoadLE32(b + 1), 0x7FFEFF80u);
    ByteReader r(b, sizeof b);
    int32_t v = 0;
    ASSERT_TRUE(r.ReadInt(&v));
    EXPECT_EQ(v, int32_t(0xFEFF8001u));
}
