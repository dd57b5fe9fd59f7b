/*
 * Checks the exact bytes an in-memory file image holds after numbers, texts and raw blocks are
 * appended, with a new maker for each group.
 */
#include "libraries/fileimage/file_image_maker.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(FileImageMaker, NumbersTextsAndBytes) {
    fileimage::CFileImageMaker m;
    EXPECT_EQ(m.Size(), 0u);
    // 258 is 0x0102, and the low byte 2 comes first.
    m.AppendInt32(int32_t{258});
    m.AppendInt32(int32_t{-1});
    m.AppendInt32(int32_t{0});
    EXPECT_EQ(m.Bytes(), (Bytes{2, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));

    fileimage::CFileImageMaker t;
    t.AppendText("");
    EXPECT_EQ(t.Size(), 0u);
    t.AppendString("");
    EXPECT_EQ(t.Bytes(), (Bytes{0}));
    t.AppendText("表a");  // a Shift-JIS pair whose second byte is 0x5C, kept as it is
    EXPECT_EQ(t.Bytes(), (Bytes{0, 0x95, 0x5C, 'a'}));

    fileimage::CFileImageMaker b;
    const uint8_t src[] = {9, 8, 7};
    // A null source, a zero length and a negative length each add nothing.
    b.AppendBytes(nullptr, 3);
    b.AppendBytes(src, 0);
    b.AppendBytes(src, -5);
    EXPECT_EQ(b.Size(), 0u);
    b.AppendBytes(src, 2);
    b.AppendByte(0x42);
    EXPECT_EQ(b.Bytes(), (Bytes{9, 8, 0x42}));
}

}  // namespace
