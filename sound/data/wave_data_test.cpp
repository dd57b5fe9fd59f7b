// Recognising effect data in memory: the accept/refuse table of WAVE
// headers, Ogg by its first three bytes, and the compressed-WAVE box once.
#include "sound/data/wave_data.h"

#include <gtest/gtest.h>

#include "sound/decodeogg/ogg_decoder.h"
#include "sound/sound_test_support.h"

namespace pelko {
namespace {

using namespace sound_test;

struct Case {
    const char* name;
    WavSpec spec;
    size_t cut = SIZE_MAX;  // truncate the block to this many bytes
    bool accepted;
    uint32_t size = 0;  // the PCM size taken, when accepted
};

WavSpec Pcm(size_t bytes) {
    WavSpec s;
    s.pcm.assign(bytes, 0x11);
    return s;
}

TEST(WaveRecognition, AcceptRefuseTable) {
    auto with = [](WavSpec s, auto f) {
        f(s);
        return s;
    };
    const Case cases[] = {
        {"canonical", Pcm(400), SIZE_MAX, true, 400},
        {"fmt of 18 bytes", with(Pcm(400), [](WavSpec& s) { s.fmtSize = 18; }), SIZE_MAX, true, 400},
        {"fmt of 40 bytes", with(Pcm(400), [](WavSpec& s) { s.fmtSize = 40; }), SIZE_MAX, true, 400},
        {"fact before data", with(Pcm(400), [](WavSpec& s) { s.fact = true; }), SIZE_MAX, true, 400},
        {"LIST before data", with(Pcm(400), [](WavSpec& s) { s.list = true; }), SIZE_MAX, false},
        {"short fmt", with(Pcm(400), [](WavSpec& s) { s.fmtSize = 14; }), SIZE_MAX, false},
        {"fmt larger than the block", with(Pcm(4), [](WavSpec& s) { s.fmtSize = 0x7FFFFFF0; }), 60, false},
        {"oversized data is cut to the block", with(Pcm(400), [](WavSpec& s) { s.dataSize = 0x7FFFFFFF; }),
         SIZE_MAX, true, 400},
        {"data cut short by the block", Pcm(400), 44 + 100, true, 100},
        {"ends inside the data header", Pcm(400), 40, false},
        {"ends inside the fmt body", Pcm(400), 30, false},
        {"RIFF only", Pcm(400), 4, false},
        {"empty", Pcm(400), 0, false},
        // Zero rates pass recognition; the buffer refuses them as a format error.
        {"zero average rate", with(Pcm(400), [](WavSpec& s) { s.avg = 0; }), SIZE_MAX, true, 400},
        {"zero block align", with(Pcm(400), [](WavSpec& s) { s.block = 0; }), SIZE_MAX, true, 400},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> w = MakeWav(c.spec);
        if (c.cut < w.size()) w.resize(c.cut);
        RecognizedSound r;
        const bool ok = RecognizeSoundData(w.data(), w.size(), nullptr, &r);
        EXPECT_EQ(ok, c.accepted) << c.name;
        if (!ok || !c.accepted) continue;
        EXPECT_EQ(r.size, c.size) << c.name;
        // The PCM is the block's tail after the data header.
        EXPECT_EQ(r.pcm - w.data(), ptrdiff_t(w.size() - c.size)) << c.name;
        EXPECT_EQ(r.format.channels, 2) << c.name;
        EXPECT_EQ(r.format.samplesPerSec, 44100u) << c.name;
        EXPECT_EQ(r.format.extraSize, 0) << c.name;
    }
}

TEST(WaveRecognition, BadTagsAndTheOggPrefix) {
    std::vector<uint8_t> w = MakeWav(Pcm(16));
    for (size_t at : {0u, 8u, 12u, 36u}) {
        std::vector<uint8_t> bad = w;
        bad[at] ^= 0x20;
        RecognizedSound r;
        EXPECT_FALSE(RecognizeSoundData(bad.data(), bad.size(), nullptr, &r)) << at;
    }
    // Two bytes "Og" are no Ogg stream (and no WAVE); "Ogg" goes to the decoder, which refuses junk.
    Ref<ISoundDecoder> dec = Ref<ISoundDecoder>::Adopt(new decodeogg::COGGDecoder());
    const uint8_t og[] = {'O', 'g'};
    const uint8_t ogg[] = {'O', 'g', 'g', 'S', 0, 0, 0};
    RecognizedSound r;
    EXPECT_FALSE(RecognizeSoundData(og, sizeof og, dec.Get(), &r));
    EXPECT_FALSE(RecognizeSoundData(ogg, sizeof ogg, dec.Get(), &r));
    EXPECT_FALSE(RecognizeSoundData(ogg, sizeof ogg, nullptr, &r));
}

TEST(WaveRecognition, CompressedWaveBoxShowsOncePerProcess) {
    NoticeRecorder rec;
    ResetCompressedWaveNotice();
    WavSpec s = Pcm(64);
    s.tag = 0x11;  // IMA ADPCM
    const std::vector<uint8_t> w = MakeWav(s);
    RecognizedSound r;
    EXPECT_FALSE(RecognizeSoundData(w.data(), w.size(), nullptr, &r));
    EXPECT_FALSE(RecognizeSoundData(w.data(), w.size(), nullptr, &r));
    const auto errors = rec.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "圧縮ＷＡＶＥファイルの変換に失敗しました\ncodecが正しくインストールされていない可能性があります");
}

}  // namespace
}  // namespace pelko
