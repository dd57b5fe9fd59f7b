// The stream's arithmetic alone: looped reads in pieces of any size, the
// byte, millisecond and level conversions, the BGI table's name.
#include "sound/music/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/music/music.h"

namespace pelko {
namespace {

// One byte per position: byte i holds i mod 251, so every read shows where it came from.
class Bytes final : public RefCounted<ISoundData> {
public:
    explicit Bytes(size_t n) : size_(n) {}
    bool Open(const char*, int32_t, int32_t) override { return true; }
    bool Close() override { return true; }
    bool Read(void* dst, int32_t bytes, int32_t* delivered) override {
        const size_t n = std::min(size_t(bytes), size_ - pos_);
        for (size_t i = 0; i < n; ++i) static_cast<uint8_t*>(dst)[i] = uint8_t((pos_ + i) % 251 + 1);
        pos_ += n;
        *delivered = int32_t(n);
        return n > 0;
    }
    bool Seek(int32_t p) override {
        if (p < 0 || size_t(p) >= size_) return false;
        pos_ = size_t(p);
        return true;
    }
    bool IsOpen() override { return true; }
    bool GetFormat(IWaveFormat*) override { return false; }
    int32_t GetPosition() override { return int32_t(pos_); }
    int32_t GetSize() override { return int32_t(size_); }

private:
    size_t size_, pos_ = 0;
};

TEST(LoopedRead, CountTwoGivesTheFirstPartThenTheLoopTwiceThenPaddingInPiecesOfAnySize) {
    // 300 bytes, loop 100..200, count 2: bytes 0..199, 100..199, then padding.
    std::vector<uint8_t> want;
    for (int i = 0; i < 200; ++i) want.push_back(uint8_t(i % 251 + 1));
    for (int i = 100; i < 200; ++i) want.push_back(uint8_t(i % 251 + 1));
    want.resize(450, 0x80);
    for (uint32_t piece : {1u, 7u, 100u, 128u, 450u}) {
        SCOPED_TRACE(piece);
        Bytes src(300);
        std::mutex lock;
        LoopCounter loops;
        loops.count = 2;
        std::vector<uint8_t> got(450, 0xEE);
        int64_t zeroFrom = -1, zeroAt = -1;
        for (uint32_t at = 0; at < got.size(); at += piece) {
            const uint32_t n = std::min<uint32_t>(piece, uint32_t(got.size()) - at);
            if (zeroAt >= 0) break;
            ASSERT_TRUE(LoopedRead(&src, lock, got.data() + at, n, 100, 200, loops, 0x80, &zeroFrom));
            if (zeroFrom >= 0) zeroAt = at + zeroFrom;
        }
        EXPECT_EQ(zeroAt, 300);
        EXPECT_EQ(loops.done, 2);
        for (size_t i = size_t(zeroAt); i < got.size(); ++i) got[i] = 0x80;  // what the streamer pads
        EXPECT_EQ(got, want);
    }
}

TEST(LoopedRead, EndlessLoopsAndAFailingSource) {
    Bytes src(50);
    std::mutex lock;
    LoopCounter loops;  // count 0: without end
    std::vector<uint8_t> got(160);
    int64_t zeroFrom = -1;
    ASSERT_TRUE(LoopedRead(&src, lock, got.data(), 160, 10, 50, loops, 0, &zeroFrom));
    EXPECT_EQ(zeroFrom, -1);
    EXPECT_EQ(loops.done, 0) << "passes are counted only with a count";
    EXPECT_EQ(got[50], 11);   // back at byte 10
    EXPECT_EQ(got[159], uint8_t(10 + (159 - 50) % 40 + 1));
    // A loop start the source cannot seek to: false, and the rest is padding.
    std::vector<uint8_t> bad(80, 0xEE);
    Bytes short_(50);
    EXPECT_FALSE(LoopedRead(&short_, lock, bad.data(), 80, 60, 50, loops, 0, &zeroFrom));
    EXPECT_EQ(bad[49], 50);
    EXPECT_EQ(bad[50], 0);
    EXPECT_EQ(bad[79], 0);
}

TEST(StreamArithmetic, BytesMillisecondsLevelsAndTheBgiName) {
    dsound::WaveFormat f;
    f.channels = 2;
    f.bitsPerSample = 16;
    f.blockAlign = 4;
    f.samplesPerSec = 44100;
    EXPECT_EQ(BytesToMs(f, 176400), 1000);
    EXPECT_EQ(MsToBytes(f, 1000), 176400);
    EXPECT_EQ(MsToBytes(f, 1), 44 * 4);
    dsound::WaveFormat zero;  // no block, no rate: 4-byte frames at 44,100
    EXPECT_EQ(BytesToMs(zero, 176400), 1000);
    // An hour and more of 16-bit stereo passes 32 bits of bytes.
    EXPECT_EQ(MsToBytes(f, 20000000), int64_t(44100) * 20000 * 4);
    EXPECT_EQ(LevelToHundredthsDb(0), -10000);
    EXPECT_EQ(LevelToHundredthsDb(-1), -10000);
    EXPECT_EQ(LevelToHundredthsDb(1.0), 0);
    EXPECT_EQ(LevelToHundredthsDb(2.0), 0);
    EXPECT_EQ(LevelToHundredthsDb(0.5), -602);
    EXPECT_EQ(LevelToHundredthsDb(1e-9), -10000);
    EXPECT_EQ(BgiPath("GameBC.ZLD"), "GameBA.BGI");
    EXPECT_EQ(BgiPath("data\\BGMB.zld"), "data\\BGMA.BGI");
    EXPECT_EQ(BgiPath("noext"), "");
    EXPECT_EQ(BgiPath(".ZLD"), "");
}

}  // namespace
}  // namespace pelko
