// The streaming WAVE source over a range of a volume file, and telling Ogg
// from WAVE at an offset.
#include "sound/data/wave_stream.h"

#include <gtest/gtest.h>

#include "sound/sound_test_support.h"
#include "tests/support/temp_game.h"

namespace pelko {
namespace {

using namespace sound_test;

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(WaveStream, ReadsSeeksAndStopsAtTheEndOfItsRange) {
    TempGameFolder dir;
    WavSpec s;
    for (int i = 0; i < 400; ++i) s.pcm.push_back(uint8_t(i));
    const std::vector<uint8_t> wav = MakeWav(s);
    // The next entry follows at once: the source never reads into it.
    std::vector<uint8_t> vol(30, 0xAA);
    vol.insert(vol.end(), wav.begin(), wav.end());
    vol.insert(vol.end(), 64, 0xBB);
    dir.Put("v.bin", Str(vol));

    CSoundDataWav w;
    EXPECT_EQ(w.GetPosition(), -1);
    EXPECT_FALSE(w.Open("missing.bin", 0, -1));
    EXPECT_FALSE(w.Open("v.bin", 30, 43));                        // no room for the header
    EXPECT_FALSE(w.Open("v.bin", 30, int32_t(vol.size())));       // past the end of the file
    ASSERT_TRUE(w.Open("v.bin", 30, int32_t(wav.size())));
    EXPECT_EQ(w.GetSize(), 400);
    EXPECT_EQ(w.GetPosition(), 0);
    Ref<IWaveFormat> f = Ref<IWaveFormat>::Adopt(CWaveFormat::Create());
    ASSERT_TRUE(w.GetFormat(f.Get()));
    EXPECT_EQ(f->GetChannels(), 2);
    EXPECT_EQ(f->GetBlockAlign(), 4);

    uint8_t buf[512];
    int32_t got = -1;
    ASSERT_TRUE(w.Read(buf, 100, &got));
    EXPECT_EQ(got, 100);
    EXPECT_EQ(buf[99], 99);
    ASSERT_TRUE(w.Read(buf, 500, &got));  // only what is left
    EXPECT_EQ(got, 300);
    EXPECT_EQ(buf[0], 100);
    EXPECT_FALSE(w.Read(buf, 10, &got));  // exactly at the end
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(w.Seek(400));
    EXPECT_FALSE(w.Seek(-1));
    ASSERT_TRUE(w.Seek(399));
    EXPECT_EQ(w.GetPosition(), 399);
    ASSERT_TRUE(w.Read(buf, 0, &got));
    EXPECT_EQ(got, 0);

    // A header claiming more data than the range holds is cut to the range.
    WavSpec big = s;
    big.dataSize = 0x7FFFFF00;
    const std::vector<uint8_t> liar = MakeWav(big);
    std::vector<uint8_t> vol2 = liar;
    vol2.insert(vol2.end(), 1000, 0xBB);
    dir.Put("v2.bin", Str(vol2));
    ASSERT_TRUE(w.Open("v2.bin", 0, int32_t(liar.size())));
    EXPECT_EQ(w.GetSize(), 400);
    ASSERT_TRUE(w.Open("v2.bin", 0, -1));
    EXPECT_EQ(w.GetSize(), int32_t(vol2.size() - 44));

    // A longer header: the format still comes from offset 20 and the PCM from 44.
    WavSpec longer = s;
    longer.fmtSize = 18;
    const std::vector<uint8_t> lw = MakeWav(longer);
    dir.Put("v3.bin", Str(lw));
    ASSERT_TRUE(w.Open("v3.bin", 0, -1));
    ASSERT_TRUE(w.GetFormat(f.Get()));
    EXPECT_EQ(f->GetSamplesPerSec(), 44100u);
    ASSERT_TRUE(w.Read(buf, 4, &got));
    EXPECT_EQ(buf[0], lw[44]);

    EXPECT_TRUE(w.Close());
    EXPECT_FALSE(w.IsOpen());
    EXPECT_FALSE(w.GetFormat(f.Get()));
    EXPECT_EQ(w.GetPosition(), -1);
}

TEST(WaveStream, StreamKindAtAnOffset) {
    TempGameFolder dir;
    using namespace std::string_literals;
    const std::string vol = "xxxxOggS"s + std::string(20, '\0') + "RIFF\x10\0\0\0WAVEfmt "s + std::string(8, '\0') + "RIFFabcdWAVX"s;
    dir.Put("k.bin", vol);
    EXPECT_EQ(DetectStreamKind("k.bin", 4), StreamKind::Ogg);
    EXPECT_EQ(DetectStreamKind("k.bin", 28), StreamKind::Wave);
    EXPECT_EQ(DetectStreamKind("k.bin", 0), StreamKind::None);
    EXPECT_EQ(DetectStreamKind("k.bin", int32_t(vol.size()) - 12), StreamKind::None);
    EXPECT_EQ(DetectStreamKind("k.bin", int32_t(vol.size()) - 4), StreamKind::None);  // fewer than 12 bytes
    EXPECT_EQ(DetectStreamKind("none.bin", 0), StreamKind::None);
}

}  // namespace
}  // namespace pelko
