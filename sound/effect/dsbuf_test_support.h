#pragma once
// An effect buffer over a stepped null sink, with DC sounds in a fake
// archive: the mixed output shows when and how loud each sound played.
#include <gtest/gtest.h>

#include "platform/audio/audio_test_support.h"
#include "sound/common/sound_clock.h"
#include "sound/decodeogg/ogg_decoder.h"
#include "sound/effect/dsbuf.h"
#include "sound/sound_test_support.h"

namespace sound_test {

struct EffectRig {
    audio_test::SteppedDevice dev;
    FakeArchive archive;
    FakeTimer timer;
    Ref<ISoundDecoder> decoder = Ref<ISoundDecoder>::Adopt(new decodeogg::COGGDecoder());

    EffectRig() { pelko::SetSoundTimer(&timer); }
    ~EffectRig() { pelko::SetSoundTimer(nullptr); }

    // Entry `number`: a 44,100 Hz stereo sound of `frames` frames at `level`.
    void AddDc(int32_t number, size_t frames, int16_t level) {
        WavSpec s;
        s.pcm = DcPcm16(frames, 2, level);
        archive.entries[number] = MakeWav(s);
    }
    Ref<pelko::CDSBuf> Make(bool globalFocus = false) {
        return Ref<pelko::CDSBuf>::Adopt(new pelko::CDSBuf(dev.device.Get(), &archive, decoder.Get(), globalFocus));
    }

    // Mixes `frames` frames in steps of `step`; after each step waits for the
    // play thread to react to an end (the sound plays again, or is over).
    void Run(pelko::CDSBuf* b, size_t frames, size_t step = 64) {
        for (size_t done = 0; done < frames; done += step) {
            dev.sink->Step(step);
            Settle(b);
        }
    }
    static void Settle(pelko::CDSBuf* b) {
        EXPECT_TRUE(WaitUntil([&] {
            uint32_t st = 0;
            return !b->IsPlaying() || !b->SoundBuffer() ||
                   (b->SoundBuffer()->GetStatus(&st) == 0 && (st & dsound::DSBSTATUS_PLAYING));
        }));
    }

    // Left-channel samples recorded since the last call.
    std::vector<int16_t> TakeLeft() {
        std::vector<int16_t> all = dev.sink->Recorded();
        dev.sink->ClearRecorded();
        std::vector<int16_t> left;
        for (size_t i = 0; i < all.size(); i += 2) left.push_back(all[i]);
        return left;
    }
};

inline size_t CountNonZero(const std::vector<int16_t>& s) {
    size_t n = 0;
    for (int16_t v : s) n += v != 0;
    return n;
}

// Runs of non-zero samples.
inline int Bursts(const std::vector<int16_t>& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0 && (i == 0 || s[i - 1] == 0)) ++n;
    return n;
}

}  // namespace sound_test
