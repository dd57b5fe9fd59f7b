// Ogg Vorbis: files made by oggenc from sox tones decode to the exact sample
// count and close to the source; the streaming source reads, seeks and stops
// at its end; the memory callbacks clamp; damaged streams fail or go silent.
#include "sound/decodeogg/ogg_decoder.h"

#include <gtest/gtest.h>

#include "sound/data/wave_data.h"
#include "sound/sound_test_support.h"
#include "tests/support/temp_game.h"

namespace decodeogg {
namespace {

using namespace sound_test;

struct Tone {
    std::vector<uint8_t> ogg;
    std::vector<int16_t> source;     // what sox made
    std::vector<int16_t> reference;  // the same file decoded by oggdec
};

// A tone by sox, encoded by oggenc at the highest quality.
Tone MakeTone(TempGameFolder& dir, const std::string& name, int rate, int channels, double seconds) {
    const std::string wav = dir.GameDir() + "/" + name + ".wav";
    const std::string ogg = dir.GameDir() + "/" + name + ".ogg";
    char cmd[512];
    std::snprintf(cmd, sizeof cmd, "sox -n -r %d -c %d -b 16 '%s' synth %.3f sine 440 sine 1000 gain -6", rate,
                  channels, wav.c_str(), seconds);
    EXPECT_TRUE(Run(cmd)) << cmd;
    EXPECT_TRUE(Run("oggenc -Q -q 10 -o '" + ogg + "' '" + wav + "'"));
    EXPECT_TRUE(Run("oggdec -Q -o '" + wav + ".dec.wav' '" + ogg + "'"));
    return Tone{ReadFile(ogg), WavSamples16(ReadFile(wav)), WavSamples16(ReadFile(wav + ".dec.wav"))};
}

TEST(OggDecode, ExactSampleCountAndSnrAgainstTheSource) {
    TempGameFolder dir;
    struct {
        int rate, channels;
        double seconds;
    } cases[] = {{44100, 2, 1.5}, {22050, 1, 0.731}, {11025, 1, 0.25}};
    for (auto& c : cases) {
        Tone t = MakeTone(dir, "t" + std::to_string(c.rate), c.rate, c.channels, c.seconds);
        ASSERT_FALSE(t.ogg.empty());
        const size_t frames = size_t(std::llround(c.rate * c.seconds));
        ASSERT_EQ(t.source.size(), frames * size_t(c.channels));

        Ref<ISoundDecoder> dec = Ref<ISoundDecoder>::Adopt(new COGGDecoder());
        pelko::RecognizedSound r;
        ASSERT_TRUE(pelko::RecognizeSoundData(t.ogg.data(), t.ogg.size(), dec.Get(), &r));
        EXPECT_EQ(r.format.formatTag, 1);
        EXPECT_EQ(r.format.channels, c.channels);
        EXPECT_EQ(r.format.samplesPerSec, uint32_t(c.rate));
        EXPECT_EQ(r.format.bitsPerSample, 16);
        EXPECT_EQ(r.format.blockAlign, 2 * c.channels);
        EXPECT_EQ(r.format.avgBytesPerSec, uint32_t(2 * c.channels * c.rate));
        ASSERT_EQ(r.size, t.source.size() * 2) << c.rate;
        std::vector<int16_t> got(r.size / 2);
        std::memcpy(got.data(), r.pcm, r.size);
        // Vorbis keeps tones to about 40 dB (an amplitude error near 1 %), so
        // the source is matched loosely and oggdec's decoding of the same file closely.
        EXPECT_GT(SnrDb(t.source, got), 35.0) << c.rate;
        ASSERT_EQ(t.reference.size(), got.size());
        EXPECT_GT(SnrDb(t.reference, got), 60.0) << c.rate;
    }
}

TEST(OggDecode, TruncatedStreamKeepsItsLengthAndEndsInSilence) {
    TempGameFolder dir;
    Tone t = MakeTone(dir, "cut", 44100, 2, 1.0);
    Ref<ISoundDecoder> dec = Ref<ISoundDecoder>::Adopt(new COGGDecoder());
    Ref<pelko::CWaveFormat> whole = Ref<pelko::CWaveFormat>::Adopt(pelko::CWaveFormat::Create());
    Ref<IMemory> full = Ref<IMemory>::Adopt(pelko::CIMemory::Create());
    ASSERT_TRUE(dec->Decode(t.ogg.data(), int32_t(t.ogg.size()), whole.Get(), full.Get()));
    // Cut inside the stream: the length is what the last whole page says, and
    // the samples are the start of the whole decode.
    for (size_t keep : {t.ogg.size() * 3 / 4, t.ogg.size() / 2}) {
        Ref<pelko::CWaveFormat> f = Ref<pelko::CWaveFormat>::Adopt(pelko::CWaveFormat::Create());
        Ref<IMemory> m = Ref<IMemory>::Adopt(pelko::CIMemory::Create());
        ASSERT_TRUE(dec->Decode(t.ogg.data(), int32_t(keep), f.Get(), m.Get())) << keep;
        ASSERT_GT(m->GetSize(), 0);
        ASSERT_LT(m->GetSize(), full->GetSize());
        EXPECT_EQ(std::memcmp(m->GetBuffer(), full->GetBuffer(), size_t(m->GetSize()) * 9 / 10), 0) << keep;
    }
    // Cut inside the headers: no stream.
    for (size_t keep : {size_t(20), size_t(200)}) {
        Ref<pelko::CWaveFormat> f = Ref<pelko::CWaveFormat>::Adopt(pelko::CWaveFormat::Create());
        Ref<IMemory> m = Ref<IMemory>::Adopt(pelko::CIMemory::Create());
        EXPECT_FALSE(dec->Decode(t.ogg.data(), int32_t(keep), f.Get(), m.Get())) << keep;
    }
    // A hole in the middle (a page dropped): decoding steps over it.
    std::vector<uint8_t> holed = t.ogg;
    std::vector<size_t> pages;
    for (size_t i = 0; i + 4 <= holed.size(); ++i)
        if (std::memcmp(&holed[i], "OggS", 4) == 0) pages.push_back(i);
    ASSERT_GE(pages.size(), 6u);
    const size_t second = pages[pages.size() / 2], third = pages[pages.size() / 2 + 1];
    holed.erase(holed.begin() + long(second), holed.begin() + long(third));
    Ref<pelko::CWaveFormat> f = Ref<pelko::CWaveFormat>::Adopt(pelko::CWaveFormat::Create());
    Ref<IMemory> m = Ref<IMemory>::Adopt(pelko::CIMemory::Create());
    ASSERT_TRUE(dec->Decode(holed.data(), int32_t(holed.size()), f.Get(), m.Get()));
    const int16_t* s = reinterpret_cast<const int16_t*>(m->GetBuffer());
    // Decoding goes on after the hole: sound is found well past the first
    // sample that differs from the whole decode.
    const size_t n = size_t(m->GetSize()) / 2;
    ASSERT_EQ(m->GetSize(), full->GetSize());
    const int16_t* w = reinterpret_cast<const int16_t*>(full->GetBuffer());
    size_t first = 0, last = 0;
    while (first < n && s[first] == w[first]) ++first;
    for (size_t i = 0; i < n; ++i)
        if (s[i] != 0) last = i;
    EXPECT_LT(first, n);
    EXPECT_GT(last, first + 20000);
}

TEST(OggCallbacks, ReadsAndSeeksStayInTheRange) {
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemorySource s{bytes, 10, 0};
    uint8_t out[16] = {};
    EXPECT_EQ(MemoryRead(out, 1, 4, &s), 4u);
    EXPECT_EQ(out[3], 3);
    EXPECT_EQ(MemoryRead(out, 1, 0, &s), 0u);
    EXPECT_EQ(MemoryRead(out, 4, 4, &s), 6u);  // only what is left
    EXPECT_EQ(MemoryRead(out, 1, 1, &s), 0u);
    struct {
        ogg_int64_t offset;
        int origin;
        long at;
    } seeks[] = {{3, 0, 3},   {-100, 0, 0},  {100, 0, 10},           {2, 1, 10},
                 {-4, 2, 6},  {-3, 1, 3},    {INT64_MAX, 1, 10},     {INT64_MIN, 2, 0},
                 {5, 2, 10},  {-1, 0, 0}};
    for (auto& c : seeks) {
        EXPECT_EQ(MemorySeek(&s, c.offset, c.origin), 0);
        EXPECT_EQ(MemoryTell(&s), c.at) << c.offset << " " << c.origin;
    }
    s.cursor = 7;
    EXPECT_EQ(MemorySeek(&s, 0, 3), -1);
    EXPECT_EQ(MemoryTell(&s), 7);
}

TEST(OggStream, ReadsToTheEndSeeksAnywhereAndMatchesTheWholeDecode) {
    TempGameFolder dir;
    Tone t = MakeTone(dir, "s", 44100, 2, 0.5);
    // Inside a larger file, as in an archive volume.
    std::vector<uint8_t> vol(100 + t.ogg.size() + 50, 0xEE);
    std::copy(t.ogg.begin(), t.ogg.end(), vol.begin() + 100);
    dir.Put("vol.bin", std::string(vol.begin(), vol.end()));

    Ref<ISoundData> src = Ref<ISoundData>::Adopt(static_cast<ISoundData*>(
        static_cast<CSoundDataOgg*>(CreateInterface(IID_SoundDataOgg))));
    ASSERT_TRUE(src);
    EXPECT_EQ(CreateInterface(MakeID("{00000000-0000-0000-0000-000000000001}")), nullptr);
    EXPECT_FALSE(src->Open("vol.bin", 0, 0));
    EXPECT_FALSE(src->Open("vol.bin", int32_t(vol.size()), -1));
    EXPECT_FALSE(src->Open("vol.bin", 100, int32_t(vol.size())));  // runs past the end
    ASSERT_TRUE(src->Open("vol.bin", 100, int32_t(t.ogg.size())));
    EXPECT_EQ(src->GetSize(), int32_t(t.source.size() * 2));
    EXPECT_EQ(src->GetPosition(), 0);

    std::vector<int16_t> got;
    std::vector<int16_t> buf(3000);
    int32_t delivered = 0;
    while (src->Read(buf.data(), 6000, &delivered)) got.insert(got.end(), buf.begin(), buf.begin() + delivered / 2);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(got.size(), t.source.size());
    EXPECT_EQ(got, t.reference);
    EXPECT_FALSE(src->Read(buf.data(), 10, &delivered));

    // A seek anywhere succeeds, also at and past the end.
    EXPECT_TRUE(src->Seek(src->GetSize()));
    EXPECT_FALSE(src->Read(buf.data(), 10, &delivered));
    EXPECT_TRUE(src->Seek(src->GetSize() + 4000));
    EXPECT_FALSE(src->Read(buf.data(), 10, &delivered));
    const int32_t mid = 4 * 10000;
    ASSERT_TRUE(src->Seek(mid));
    EXPECT_EQ(src->GetPosition(), mid);
    ASSERT_TRUE(src->Read(buf.data(), 400, &delivered));
    EXPECT_EQ(delivered, 400);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(buf[i], got[size_t(mid / 2 + i)]) << i;

    Ref<IWaveFormat> f = Ref<IWaveFormat>::Adopt(pelko::CWaveFormat::Create());
    EXPECT_TRUE(src->GetFormat(f.Get()));
    EXPECT_EQ(f->GetAvgBytesPerSec(), 176400u);
    EXPECT_TRUE(src->Close());
    EXPECT_FALSE(src->IsOpen());
    EXPECT_FALSE(src->Seek(0));
}

}  // namespace
}  // namespace decodeogg
