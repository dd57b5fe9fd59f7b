/*
 * Tests the inflate helpers on 1000 bytes packed by zlib's own compress, and the size bound at its
 * exact edge. Both helpers get the same damage, a missing last byte and a flipped one, and differ
 * only in how they treat a destination that is too large.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "common/zlib_util.h"

static std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) {
    // compressBound gives the worst case; compress then sets n to the real length, to which the
    // buffer is cut.
    uLongf n = compressBound(uLong(in.size()));
    std::vector<uint8_t> out(n);
    EXPECT_EQ(compress(out.data(), &n, in.data(), uLong(in.size())), Z_OK);
    out.resize(n);
    return out;
}

TEST(InflateExact, AcceptsOnlyTheExactSize) {
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    auto z = Deflate(data);
    std::vector<uint8_t> out(1000);
    EXPECT_TRUE(InflateExact(out.data(), out.size(), z.data(), z.size()));
    EXPECT_EQ(out, data);
    std::vector<uint8_t> big(1001), small(999);
    EXPECT_FALSE(InflateExact(big.data(), big.size(), z.data(), z.size()));
    EXPECT_FALSE(InflateExact(small.data(), small.size(), z.data(), z.size()));
    // The missing byte is part of the checksum, so all 1000 bytes come out but the stream never
    // reaches its end.
    EXPECT_FALSE(InflateExact(out.data(), out.size(), z.data(), z.size() - 1));
    z[z.size() - 1] ^= 0xFF;  // Adler-32 trailer
    EXPECT_FALSE(InflateExact(out.data(), out.size(), z.data(), z.size()));
}

TEST(InflateUpTo, TellsWhatAShorterStreamFilled) {
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    auto z = Deflate(data);
    std::vector<uint8_t> out(1500, 0xEE);
    size_t n = 1;
    EXPECT_TRUE(InflateUpTo(out.data(), out.size(), z.data(), z.size(), &n));
    EXPECT_EQ(n, 1000u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    // An exact fit succeeds as well; one byte less does not.
    EXPECT_TRUE(InflateUpTo(out.data(), 1000, z.data(), z.size(), &n));
    EXPECT_FALSE(InflateUpTo(out.data(), 999, z.data(), z.size(), &n));
    EXPECT_FALSE(InflateUpTo(out.data(), out.size(), z.data(), z.size() - 1, &n));
    z[z.size() - 1] ^= 0xFF;
    EXPECT_FALSE(InflateUpTo(out.data(), out.size(), z.data(), z.size(), &n));
}

TEST(UnpackedSizePlausible, Bound) {
    // For 10 packed bytes the bound is 10384, itself accepted; for 0 packed bytes the constant 64
    // remains.
    EXPECT_TRUE(UnpackedSizePlausible(1032 * 10 + 64, 10));
    EXPECT_FALSE(UnpackedSizePlausible(1032 * 10 + 65, 10));
    EXPECT_TRUE(UnpackedSizePlausible(64, 0));
}
