// The software sound device on a stepped null sink: mixing, resampling, gains,
// the stop notification, cursors, locks and the formats it refuses.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/audio/audio_test_support.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output.h"
#include "platform/event.h"

using namespace audio_test;
using platform::audio::kOutputRate;

namespace {

// One voice as the reference sees it: samples per channel as doubles.
struct RefVoice {
    std::vector<std::vector<double>> ch;  // [channel][frame]
    // Source frames per second. A test that calls SetFrequency puts the new rate here, not the one
    // in the buffer's format.
    double rate;
    bool looping;
    // Linear factors with volume and pan already multiplied together, one for each output side.
    double gainL, gainR;
    size_t Frames() const { return ch[0].size(); }
    // The voice's contribution at output frame i, or false once a voice played once has ended.
    bool At(size_t i, double* l, double* r) const {
        // The position is worked out afresh from i, so no rounding error builds up over a long
        // run. At 22,050 Hz, half the output rate, output frame 3 falls at source position 1.5,
        // midway between frames 1 and 2.
        const double p = double(i) * rate / kOutputRate;
        const size_t n = Frames();
        // The end is exclusive: 2,000 frames at a quarter of the output rate last through output
        // frame 7,999 and are gone at 8,000.
        if (!looping && p >= double(n)) return false;
        const double q = looping ? std::fmod(p, double(n)) : p;
        const size_t k = size_t(q);
        const double t = q - double(k);
        // The last frame has no right-hand neighbour. A loop blends it towards frame 0, and a
        // voice played once holds it, so neither reads past the end.
        const size_t k1 = k + 1 < n ? k + 1 : (looping ? 0 : k);
        auto lerp = [&](const std::vector<double>& s) { return s[k] + (s[k1] - s[k]) * t; };
        const double a = lerp(ch[0]);
        // A mono voice feeds the same sample to both sides, and the two gains alone set them
        // apart.
        const double b = ch.size() > 1 ? lerp(ch[1]) : a;
        *l = a * gainL;
        *r = b * gainR;
        return true;
    }
};

// Clamps before rounding, so that the conversion to int16_t never sees a value out of range.
int16_t RefSaturate(double v) {
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return int16_t(std::lround(v));
}

// Computes the expected stereo output sample by sample. The voices are summed as doubles and
// saturated once at the end, so 30000 + 30000 - 30000 gives 30000; clipping after each addition
// would give 2767. All voices are taken to start at output frame 0, so a test must start its
// buffers before the first step.
std::vector<int16_t> RefMix(const std::vector<RefVoice>& voices, size_t frames) {
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        double l = 0, r = 0;
        for (const RefVoice& v : voices) {
            double a, b;
            if (v.At(i, &a, &b)) {
                l += a;
                r += b;
            }
        }
        out[2 * i] = RefSaturate(l);
        out[2 * i + 1] = RefSaturate(r);
    }
    return out;
}

// Finds the largest difference and reports that one place instead of failing at each sample. The
// samples are interleaved, so index 7 is the right side of frame 3. A size mismatch ends this
// helper, not the test that called it.
void ExpectClose(const std::vector<int16_t>& got, const std::vector<int16_t>& want, int tolerance) {
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const int d = std::abs(int(got[i]) - int(want[i]));
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    EXPECT_LE(worst, tolerance) << "at sample " << at << " (frame " << at / 2 << "): " << got[at] << " vs "
                                << want[at];
}

// Amplitude from hundredths of a decibel: -2000 is -20 dB and gives 0.1, and -600 gives about
// 0.501. At -10000 and below the result is exactly 0, where the formula would still leave 0.00001.
double Gain(int32_t hundredthsDb) { return hundredthsDb <= -10000 ? 0.0 : std::pow(10.0, hundredthsDb / 2000.0); }

}  // namespace

// Plays three buffers of different formats, rates and play modes together and compares the whole
// output with RefMix, then checks status, cursors and stop signals.
TEST(SoundMixer, TwoBuffersOneLoopingOneOnceMatchTheReference) {
    SteppedDevice dev;
    // Looping: 16-bit stereo at 22,050 Hz, 300 frames of two sines; volume -6 dB, pan to the right.
    const WaveFormat fl = Pcm(2, 16, 22050);
    std::vector<int16_t> loop(2 * 300);
    // Panning to the right lowers the left side and leaves the right one alone. The left gain is
    // therefore -6 dB and -10 dB together, about 0.158, and the right is -6 dB, about 0.501.
    RefVoice rl{{std::vector<double>(300), std::vector<double>(300)}, 22050, true, Gain(-600) * Gain(-1000),
                Gain(-600)};
    // The periods, 100 and 75 frames, both divide 300, so the waves join smoothly where the loop
    // wraps.
    for (int i = 0; i < 300; ++i) {
        loop[2 * i] = int16_t(std::lround(12000 * std::sin(2 * M_PI * i / 100.0)));
        loop[2 * i + 1] = int16_t(std::lround(9000 * std::cos(2 * M_PI * i / 75.0)));
        rl.ch[0][i] = loop[2 * i];
        rl.ch[1][i] = loop[2 * i + 1];
    }
    // Once: 8-bit mono at 11,025 Hz, 2,000 frames, full volume.
    const WaveFormat fo = Pcm(1, 8, 11025);
    std::vector<uint8_t> once(2000);
    RefVoice ro{{std::vector<double>(2000)}, 11025, false, 1.0, 1.0};
    for (int i = 0; i < 2000; ++i) {
        once[i] = uint8_t(128 + std::lround(100 * std::sin(2 * M_PI * i / 40.0)));
        // 8-bit samples are unsigned with silence at 128. Taking 128 off and scaling by 256 brings
        // them to the 16-bit range: a peak of 228 becomes 25600.
        ro.ch[0][i] = (int(once[i]) - 128) * 256.0;
    }
    // Looping at the output rate (read in runs, no interpolation): 301 frames, -3 dB, pan to the left.
    const WaveFormat fd = Pcm(2, 16, 44100);
    std::vector<int16_t> direct(2 * 301);
    // Here the pan goes left, so the extra -5 dB falls on the right gain.
    RefVoice rd{{std::vector<double>(301), std::vector<double>(301)}, 44100, true, Gain(-300), Gain(-300) * Gain(-500)};
    for (int i = 0; i < 301; ++i) {
        direct[2 * i] = int16_t(std::lround(7000 * std::sin(2 * M_PI * i / 43.0)));
        // A ramp, unlike the sine beside it, jumps at the seam: from -900 on the last frame back
        // to 0 on the first.
        direct[2 * i + 1] = int16_t(-3 * i);
        rd.ch[0][i] = direct[2 * i];
        rd.ch[1][i] = direct[2 * i + 1];
    }
    Ref<IDirectSoundBuffer> a = dev.MakeWith(fl, Bytes16(loop));
    Ref<IDirectSoundBuffer> b = dev.MakeWith(fo, once);
    Ref<IDirectSoundBuffer> c = dev.MakeWith(fd, Bytes16(direct));
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(c->SetVolume(-300), DS_OK);
    ASSERT_EQ(c->SetPan(-500), DS_OK);
    ASSERT_EQ(c->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(a->SetVolume(-600), DS_OK);
    ASSERT_EQ(a->SetPan(1000), DS_OK);
    CountingSignal endA, endB;
    SteppedDevice::Notify(a.Get(), &endA);
    SteppedDevice::Notify(b.Get(), &endB);
    ASSERT_EQ(a->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // All three buffers are playing before the sink first steps, which lines them up with the
    // reference's common start.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);

    // Irregular steps cross the mixer's chunks and the once buffer's end (8,000 output frames).
    for (size_t n : {1u, 100u, 511u, 513u, 4096u, 2779u, 3000u, 1000u}) dev.sink->Step(n);
    // The sum of the steps above. The first six add up to 8,000, so one step ends exactly where
    // the once buffer does, and the last two mix without it.
    const size_t total = 12000;
    // One unit of leeway allows for the mixer and the reference rounding differently.
    ExpectClose(dev.sink->Recorded(), RefMix({rl, ro, rd}, total), 1);

    // The cursors start at 1 so that the 0 expected below has to come from the call.
    uint32_t status = 0, play = 1, write = 1;
    EXPECT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    // A buffer that reached its end by itself goes back to the start.
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(endB.count, 1);
    EXPECT_EQ(a->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(endA.count, 0);
    // The looping cursor: 12,000 output frames are 6,000 source frames, 6000 mod 300 = 0.
    dev.sink->Step(441);  // 220.5 source frames
    EXPECT_EQ(a->GetCurrentPosition(&play, &write), DS_OK);
    // The half frame is dropped: the cursor reports whole frames, 220 of them at 4 bytes each, so
    // 880.
    EXPECT_EQ(play, 220u * 4);
}

TEST(SoundMixer, OtherRatesResampleLinearly) {
    // A rate that is no simple fraction of the output's, set through SetFrequency.
    SteppedDevice dev;
    const WaveFormat f = Pcm(1, 16, 44100);
    std::vector<int16_t> s(997);
    // The reference runs at 30011 although the buffer's format says 44100, since SetFrequency
    // replaces the playing rate. Three full sine periods fit the 997 frames, so the loop's seam is
    // smooth.
    RefVoice rv{{std::vector<double>(997)}, 30011, true, 1.0, 1.0};
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = int16_t(std::lround(20000 * std::sin(2 * M_PI * double(i) / 997.0 * 3)));
        rv.ch[0][i] = s[i];
    }
    Ref<IDirectSoundBuffer> b = dev.MakeWith(f, Bytes16(s));
    ASSERT_EQ(b->SetFrequency(30011), DS_OK);
    uint32_t freq = 0;
    EXPECT_EQ(b->GetFrequency(&freq), DS_OK);
    EXPECT_EQ(freq, 30011u);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // 20,000 output frames cover about 13,610 source frames, so the loop wraps 13 times and errors
    // in the fractional position would have time to show.
    dev.sink->Step(20000);
    ExpectClose(dev.sink->Recorded(), RefMix({rv}, 20000), 1);
    // 0 goes back to the format's rate.
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(b->GetFrequency(&freq), DS_OK);
    EXPECT_EQ(freq, 44100u);
}

TEST(SoundMixer, SumsSaturateAndSilenceIsExact) {
    SteppedDevice dev;
    const WaveFormat f = Pcm(2, 16, 44100);
    std::vector<int16_t> hi(2 * 64, 30000), lo(2 * 64, -30000);
    // Odd indices are the right channel, so this buffer pulls the left side down and pushes the
    // right one up.
    for (size_t i = 1; i < lo.size(); i += 2) lo[i] = 30000;  // right channel of the second stays positive
    Ref<IDirectSoundBuffer> a = dev.MakeWith(f, Bytes16(hi));
    Ref<IDirectSoundBuffer> b = dev.MakeWith(f, Bytes16(hi));
    Ref<IDirectSoundBuffer> c = dev.MakeWith(f, Bytes16(lo));
    Ref<IDirectSoundBuffer> quiet = dev.MakeWith(f, Bytes16(hi));
    ASSERT_EQ(quiet->SetVolume(DSBVOLUME_MIN), DS_OK);
    // The muted buffer plays along from the start and must add nothing to either sum.
    for (auto* x : {a.Get(), b.Get(), c.Get(), quiet.Get()}) ASSERT_EQ(x->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    dev.sink->Step(64);
    std::vector<int16_t> out = dev.sink->Recorded();
    // Left: 30000 + 30000 - 30000 = 30000; right: 90000 saturates.
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(out[2 * i], 30000) << i;
        EXPECT_EQ(out[2 * i + 1], 32767) << i;
    }
    // With the other three stopped, the muted buffer is the one voice left, so any non-zero sample
    // below would be its own.
    a->Stop();
    b->Stop();
    c->Stop();
    dev.sink->ClearRecorded();
    dev.sink->Step(64);
    for (int16_t v : dev.sink->Recorded()) ASSERT_EQ(v, 0);  // -10000 is exact silence
    // Hard pan: the far side is exactly silent too.
    ASSERT_EQ(quiet->SetVolume(0), DS_OK);
    // At full volume again, the buffer keeps its left side at 30000, while the right must be 0 and
    // not merely very faint.
    ASSERT_EQ(quiet->SetPan(DSBPAN_LEFT), DS_OK);
    dev.sink->ClearRecorded();
    dev.sink->Step(8);
    out = dev.sink->Recorded();
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(out[2 * i], 30000);
        EXPECT_EQ(out[2 * i + 1], 0);
    }
}

// Global focus: while the program has lost the focus only buffers made with
// DSBCAPS_GLOBALFOCUS are heard; the others play on unheard, cursor and all.
TEST(SoundMixer, BuffersWithoutGlobalFocusAreQuietWhileTheFocusIsLost) {
    SteppedDevice dev;
    const WaveFormat f = Pcm(2, 16, 44100);
    std::vector<int16_t> left(2 * 256, 0), right(2 * 256, 0);
    // Each buffer sounds on one side only, so the output shows at once which of the two was heard:
    // 1000 on the left is the local one, 2000 on the right the global one.
    for (size_t i = 0; i < 256; ++i) left[2 * i] = 1000, right[2 * i + 1] = 2000;
    Ref<IDirectSoundBuffer> local = dev.MakeWith(f, Bytes16(left));
    Ref<IDirectSoundBuffer> global = dev.Make(f, 256 * 4, DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS);
    {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        // DSBLOCK_ENTIREBUFFER overrides the zero offset and size. The whole buffer comes back as
        // one region, so n1 is 1,024 bytes and the second region stays unused.
        ASSERT_EQ(global->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(p1, right.data(), n1);
        ASSERT_EQ(global->Unlock(p1, n1, p2, 0), DS_OK);
    }
    for (auto* x : {local.Get(), global.Get()}) ASSERT_EQ(x->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    struct Case {
        bool focused;
        // The third case regains the focus, to show that the quiet buffer comes back without
        // another Play.
        int16_t left, right;
    } cases[] = {{true, 1000, 2000}, {false, 0, 2000}, {true, 1000, 2000}};
    for (const Case& c : cases) {
        platform::audio::SetProgramFocus(c.focused);
        dev.sink->ClearRecorded();
        dev.sink->Step(64);
        const std::vector<int16_t> out = dev.sink->Recorded();
        for (size_t i = 0; i < 64; ++i) {
            ASSERT_EQ(out[2 * i], c.left) << c.focused << " " << i;
            ASSERT_EQ(out[2 * i + 1], c.right) << c.focused << " " << i;
        }
    }
    uint32_t play = 0;
    ASSERT_EQ(local->GetCurrentPosition(&play, nullptr), DS_OK);
    // Three steps of 64 frames make 192, or 768 bytes. The middle 64 were mixed without focus and
    // still count.
    EXPECT_EQ(play, 192u * 4) << "the unheard buffer moved on all the same";
    // The focus is set without naming a device, so it is put back here for the tests that follow.
    platform::audio::SetProgramFocus(true);
}

// The notification rule: one signal for every change from playing to stopped, never more.
TEST(SoundMixer, StopNotificationFiresOncePerChangeToStopped) {
    // A case is a small script of one-letter operations with the number of signals expected once
    // they have all run.
    struct Case {
        const char* name;
        std::string steps;  // p: play once, l: play looping, s: stop, m: mix past the end, r: release
        int signals;
    };
    const Case cases[] = {
        {"stop never played", "s", 0},
        {"play, mix to end", "pm", 1},
        {"play, mix to end, stop", "pms", 1},
        {"play, stop, stop", "pss", 1},
        {"looping, mix long", "lmm", 0},
        {"looping, stop", "lms", 1},
        {"play again while playing", "pps", 1},
        {"looping, then once while playing, mix to end", "lpm", 1},
        {"play, stop, play, stop", "psps", 2},
        {"play to end twice", "pmpm", 2},
        {"release while playing", "pr", 1},
        {"release when stopped", "psr", 1},
        {"looping, mix, stop, mix", "lmsm", 1},
    };
    const WaveFormat f = Pcm(2, 16, 44100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device, buffer and counter for each case, so no state or count carries over.
        SteppedDevice dev;
        Ref<IDirectSoundBuffer> b = dev.Make(f, 400);  // 100 frames
        CountingSignal sig;
        SteppedDevice::Notify(b.Get(), &sig);
        for (char op : c.steps) {
            switch (op) {
                case 'p': ASSERT_EQ(b->Play(0, 0, 0), DS_OK); break;
                case 'l': ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK); break;
                case 's': ASSERT_EQ(b->Stop(), DS_OK); break;
                // 250 frames are more than twice the buffer's 100: a buffer played once has ended
                // by then, and a looping one has wrapped twice without stopping.
                case 'm': dev.sink->Step(250); break;
                // Drops the test's reference. If the buffer is still playing, its release counts
                // as a stop and signals; if it has already stopped, no second signal comes.
                case 'r': b = nullptr; break;
            }
        }
        EXPECT_EQ(sig.count, c.signals);
    }
}

// Walks through what may be registered, when it may be changed, and what the event then reports.
TEST(SoundMixer, NotificationPositionsAreCheckedAndFixedWhilePlaying) {
    SteppedDevice dev;
    const WaveFormat f = Pcm(1, 16, 22050);
    Ref<IDirectSoundBuffer> plain = dev.Make(f, 200, DSBCAPS_CTRLVOLUME);
    Ref<IDirectSoundNotify> n;
    // This buffer's flags leave position notification out, so the interface is refused and n stays
    // empty.
    EXPECT_EQ(plain->QueryNotify(n.Put()), DSERR_NOINTERFACE);
    EXPECT_FALSE(n);
    Ref<IDirectSoundBuffer> b = dev.Make(f, 200);
    ASSERT_EQ(b->QueryNotify(n.Put()), DS_OK);
    platform::Event ev;
    // The accepted form is a single entry for the stop position with an event. The others each
    // break one part of that: a byte offset, no event, two entries and, further down, no array.
    const PositionNotify stop{DSBPN_OFFSETSTOP, &ev}, offset{10, &ev}, none{DSBPN_OFFSETSTOP, nullptr};
    const PositionNotify two[] = {stop, stop};
    EXPECT_EQ(n->SetNotificationPositions(1, &offset), DSERR_INVALIDPARAM);
    EXPECT_EQ(n->SetNotificationPositions(1, &none), DSERR_INVALIDPARAM);
    EXPECT_EQ(n->SetNotificationPositions(2, two), DSERR_INVALIDPARAM);
    EXPECT_EQ(n->SetNotificationPositions(1, nullptr), DSERR_INVALIDPARAM);
    ASSERT_EQ(n->SetNotificationPositions(1, &stop), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // While the buffer plays the registration is fixed, and even taking it off with a count of 0
    // is refused.
    EXPECT_EQ(n->SetNotificationPositions(0, nullptr), DSERR_INVALIDCALL);
    EXPECT_FALSE(ev.Wait(0));
    // The buffer holds 100 frames at 22,050 Hz, which is 200 output frames, so this step runs well
    // past its end.
    dev.sink->Step(1000);
    EXPECT_TRUE(ev.Wait(0));   // the event of the stop, auto-reset
    EXPECT_FALSE(ev.Wait(0));
    // Once the buffer has stopped, the same call with a count of 0 is accepted and removes the
    // entry.
    EXPECT_EQ(n->SetNotificationPositions(0, nullptr), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(b->Stop(), DS_OK);
    EXPECT_FALSE(ev.Wait(0));  // taken off: nothing signalled
}

TEST(SoundBuffer, LockWrapsAndWritesReachTheBufferAtUnlock) {
    SteppedDevice dev;
    const WaveFormat f = Pcm(2, 16, 44100);
    Ref<IDirectSoundBuffer> b = dev.Make(f, 1000);
    void *p1, *p2;
    uint32_t n1, n2;
    // The range runs over the end of the 1,000 bytes and is split: 100 bytes from 900 to the end,
    // then the other 200 from offset 0.
    ASSERT_EQ(b->Lock(900, 300, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 200u);
    ASSERT_NE(p2, nullptr);
    void *q1, *q2;
    uint32_t m1, m2;
    EXPECT_EQ(b->Lock(0, 4, &q1, &m1, &q2, &m2, 0), DSERR_INVALIDCALL);  // one lock at a time
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    // Unlock takes back the pointers Lock gave and no more bytes than it gave. A refused Unlock
    // leaves the lock in place, which is why the correct one below still succeeds.
    EXPECT_EQ(b->Unlock(static_cast<uint8_t*>(p1) + 1, n1, p2, n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, n1 + 1, p2, n2), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2 + 1), DSERR_INVALIDPARAM);
    // Only the bytes reported written are committed: 150 of the second region.
    ASSERT_EQ(b->Unlock(p1, n1, p2, 150), DS_OK);
    // The lock was given up by the call before, so the same arguments now fail.
    EXPECT_EQ(b->Unlock(p1, n1, p2, 150), DSERR_INVALIDCALL);
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n1, 1000u);
    EXPECT_EQ(p2, nullptr);
    const uint8_t* d = static_cast<uint8_t*>(p1);
    for (int i = 0; i < 1000; ++i) {
        // Bytes 0 to 149 come from the second region and 900 to 999 from the first. Bytes 150 to
        // 199 were written through the pointer but not reported, so they keep the zero the buffer
        // began with.
        const uint8_t want = i < 150 ? 0x22 : i >= 900 ? 0x11 : 0x00;
        ASSERT_EQ(d[i], want) << i;
    }
    // Zero bytes reported: the lock ends and nothing is written.
    ASSERT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);

    struct Bad {
        uint32_t offset, bytes;
        bool second;
    };
    // In turn: an offset equal to the size, no bytes, more bytes than the buffer holds, and a
    // range that wraps while the caller gives no place for the second region.
    for (Bad c : {Bad{1000, 4, true}, Bad{0, 0, true}, Bad{0, 1004, true}, Bad{900, 200, false}}) {
        EXPECT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, c.second ? &p2 : nullptr, c.second ? &n2 : nullptr, 0),
                  DSERR_INVALIDPARAM)
            << c.offset << " " << c.bytes;
    }
    // From the write cursor: a stopped buffer's write cursor is its play cursor.
    ASSERT_EQ(b->SetCurrentPosition(402), DS_OK);  // rounds down to a whole frame
    uint32_t play = 0, write = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 400u);
    EXPECT_EQ(write, 400u);
    ASSERT_EQ(b->Lock(0, 8, &p1, &n1, &p2, &n2, DSBLOCK_FROMWRITECURSOR), DS_OK);
    // Shows that the lock began at the write cursor, byte 400, which is still zero. At offset 0,
    // the argument passed, the byte would be 0x22.
    EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 0);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // A position must lie below the buffer's size; it is not wrapped round.
    EXPECT_EQ(b->SetCurrentPosition(1000), DSERR_INVALIDPARAM);
}

TEST(SoundBuffer, CursorsFollowTheMixerClock) {
    SteppedDevice dev;
    const WaveFormat f = Pcm(2, 16, 22050);
    const uint32_t size = 22050 * 4 * 2;  // two seconds, as a music stream's buffer
    Ref<IDirectSoundBuffer> b = dev.Make(f, size, DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    uint32_t play = 1, write = 1;
    // Once the buffer plays, the write cursor runs ahead of the play cursor even before the first
    // frame is mixed.
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);  // nothing mixed yet
    EXPECT_GT(write, play);
    dev.sink->Step(44100);  // one second of output, one second of source
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 22050u * 4);
    // The lead is 15 ms in whole frames: 22050 * 15 / 1000 is 330 in integer arithmetic, times 4
    // bytes is 1,320.
    EXPECT_EQ(write, play + 22050u * 15 / 1000 * 4);
    dev.sink->Step(44100 + 2);  // past the end: wraps to frame 1
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    // 44,101 source frames have been played in a buffer of 44,100, which leaves frame 1, byte 4.
    EXPECT_EQ(play, 4u);
    // The mixer's clock in the primary buffer.
    BufferDesc pd;
    pd.flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE;
    Ref<IDirectSoundBuffer> primary;
    ASSERT_EQ(dev.device->CreateSoundBuffer(&pd, primary.Put(), nullptr), DS_OK);
    ASSERT_EQ(primary->GetCurrentPosition(&play, &write), DS_OK);
    // The primary buffer's cursor is the count of mixed output frames wrapped at 4,410 frames.
    // 44,100 + 44,102 is 88,202, which leaves 2 frames, or 8 bytes.
    EXPECT_EQ(play, (88202u * 4) % (4410u * 4));
}

TEST(SoundBuffer, ControlsNeedTheirFlagsAndStayInRange) {
    SteppedDevice dev;
    const WaveFormat f = Pcm(1, 8, 22050);
    // Made with no control flags, so the volume, pan and frequency calls below must all be
    // refused, the getters as well as the setters.
    Ref<IDirectSoundBuffer> none = dev.Make(f, 100, 0);
    int32_t v;
    uint32_t u;
    EXPECT_EQ(none->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(none->GetVolume(&v), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(none->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(none->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(none->GetFrequency(&u), DSERR_CONTROLUNAVAIL);
    Ref<IDirectSoundBuffer> b = dev.Make(f, 100);
    // Volume runs from -10000 to 0: it can only attenuate, so even 1 is out of range. Pan runs
    // from -10000 to 10000.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-2345), DS_OK);
    EXPECT_EQ(b->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, -2345);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(-10000), DS_OK);
    EXPECT_EQ(b->GetPan(&v), DS_OK);
    EXPECT_EQ(v, -10000);
    // These two values lie just outside the accepted range of 100 to 200000.
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(200001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Play(1, 0, 0), DSERR_INVALIDPARAM);
    // The format of a secondary buffer is fixed when it is made, even if the one passed is the
    // same.
    EXPECT_EQ(b->SetFormat(&f), DSERR_INVALIDCALL);
    BufferCaps caps;
    EXPECT_EQ(b->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.bufferBytes, 100u);
    EXPECT_TRUE(caps.flags & DSBCAPS_LOCSOFTWARE);
    WaveFormat back;
    EXPECT_EQ(b->GetFormat(&back), DS_OK);
    // Compares the whole structure byte by byte, so each field must come back as it was given.
    EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);
    // Gains in hundredths of a decibel.
    EXPECT_FLOAT_EQ(platform::audio::VolumeToGain(-2000), 0.1f);
    EXPECT_FLOAT_EQ(platform::audio::VolumeToGain(-600), float(std::pow(10.0, -0.3)));
    // The two ends are compared exactly, not approximately: silence must be a true 0 and full
    // volume must leave samples unchanged.
    EXPECT_EQ(platform::audio::VolumeToGain(-10000), 0.0f);
    EXPECT_EQ(platform::audio::VolumeToGain(0), 1.0f);
}

TEST(SoundDevice, RefusesFormatsAndDescriptionsAsDirectSoundDoes) {
    struct Case {
        const char* name;
        WaveFormat f;
        Result want;
    };
    // Takes the format by value, so each case changes a copy and ok stays valid for the others.
    auto with = [](WaveFormat f, const std::function<void(WaveFormat&)>& change) {
        change(f);
        return f;
    };
    const WaveFormat ok = Pcm(2, 16, 44100);
    const Case cases[] = {
        {"16-bit stereo 44,100", ok, DS_OK},
        {"8-bit mono 22,050", Pcm(1, 8, 22050), DS_OK},
        {"8-bit stereo 11,025", Pcm(2, 8, 11025), DS_OK},
        {"16-bit mono 48,000", Pcm(1, 16, 48000), DS_OK},
        {"lowest rate", Pcm(1, 16, 100), DS_OK},
        {"highest rate", Pcm(1, 16, 200000), DS_OK},
        {"rate too low", Pcm(1, 16, 99), DSERR_BADFORMAT},
        {"rate too high", Pcm(1, 16, 200001), DSERR_BADFORMAT},
        {"not PCM", with(ok, [](WaveFormat& f) { f.formatTag = 2; }), DSERR_BADFORMAT},
        {"three channels", Pcm(3, 16, 44100), DSERR_BADFORMAT},
        {"no channels", with(ok, [](WaveFormat& f) { f.channels = 0; }), DSERR_BADFORMAT},
        {"24 bits", Pcm(2, 24, 44100), DSERR_BADFORMAT},
        {"block align off", with(ok, [](WaveFormat& f) { f.blockAlign = 2; }), DSERR_BADFORMAT},
        {"average rate off", with(ok, [](WaveFormat& f) { f.avgBytesPerSec = 0; }), DSERR_BADFORMAT},
    };
    SteppedDevice dev;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BufferDesc d;
        d.flags = DSBCAPS_CTRLVOLUME;
        d.bufferBytes = 4096;
        d.format = &c.f;
        Ref<IDirectSoundBuffer> b;
        EXPECT_EQ(dev.device->CreateSoundBuffer(&d, b.Put(), nullptr), c.want);
        // A refused format must also leave the caller's reference empty.
        EXPECT_EQ(bool(b), c.want == DS_OK);
        // The check on its own must give the same answer as the creation that depends on it.
        EXPECT_EQ(platform::audio::CheckSecondaryFormat(c.f), c.want);
    }

    struct DescCase {
        const char* name;
        BufferDesc d;
        Result want;
    };
    // Sets the size field by hand, because callers state by it which layout of the description
    // they use: 20 and 36 are accepted, 24 is not.
    auto desc = [&](uint32_t size, uint32_t flags, uint32_t bytes, const WaveFormat* f) {
        BufferDesc d;
        d.size = size;
        d.flags = flags;
        d.bufferBytes = bytes;
        d.format = f;
        return d;
    };
    const DescCase descs[] = {
        {"older description size", desc(20, 0, 64, &ok), DS_OK},
        {"odd description size", desc(24, 0, 64, &ok), DSERR_INVALIDPARAM},
        {"no format", desc(36, 0, 64, nullptr), DSERR_INVALIDPARAM},
        {"too small", desc(36, 0, 3, &ok), DSERR_INVALIDPARAM},
        {"too large", desc(36, 0, DSBSIZE_MAX + 1, &ok), DSERR_INVALIDPARAM},
        {"primary", desc(36, DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE, 0, nullptr), DS_OK},
        {"primary with bytes", desc(36, DSBCAPS_PRIMARYBUFFER, 64, nullptr), DSERR_INVALIDPARAM},
        {"primary with a format", desc(36, DSBCAPS_PRIMARYBUFFER, 0, &ok), DSERR_INVALIDPARAM},
        {"hardware and software", desc(36, DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE, 64, &ok),
         DSERR_INVALIDPARAM},
    };
    for (const DescCase& c : descs) {
        SCOPED_TRACE(c.name);
        Ref<IDirectSoundBuffer> b;
        EXPECT_EQ(dev.device->CreateSoundBuffer(&c.d, b.Put(), nullptr), c.want);
    }
    Ref<IDirectSoundBuffer> b;
    BufferDesc d = desc(36, 0, 64, &ok);
    // Any outer object is refused. The address of d serves merely as a pointer that is not null.
    EXPECT_EQ(dev.device->CreateSoundBuffer(&d, b.Put(), reinterpret_cast<IInterface*>(&d)), DSERR_NOAGGREGATION);
    EXPECT_EQ(dev.device->CreateSoundBuffer(&d, nullptr, nullptr), DSERR_INVALIDPARAM);
}

// Follows a device through its required order: create, initialize, set the cooperative level, then
// set the primary format. At each stage a call made too early is shown to fail.
TEST(SoundDevice, LifecycleAndPrimaryBuffer) {
    Ref<IDirectSound> ds;
    ASSERT_EQ(platform::audio::CreateDirectSound(ds.Put()), DS_OK);
    const WaveFormat f = Pcm(2, 16, 44100);
    BufferDesc d;
    d.bufferBytes = 64;
    d.format = &f;
    Ref<IDirectSoundBuffer> b;
    // The description itself is good, and the same one succeeds at the end of the test; here the
    // missing Initialize is what refuses it.
    EXPECT_EQ(ds->CreateSoundBuffer(&d, b.Put(), nullptr), DSERR_UNINITIALIZED);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_UNINITIALIZED);
    const InterfaceID other = MakeID("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // An ID that names no device fails and leaves the object uninitialized, so the next call can
    // still succeed.
    EXPECT_EQ(ds->Initialize(&other), DSERR_NODRIVER);
    ASSERT_EQ(ds->Initialize(nullptr), DS_OK);  // the tests run headless: the real-time null sink
    EXPECT_EQ(ds->Initialize(nullptr), DSERR_ALREADYINITIALIZED);

    BufferDesc pd;
    pd.flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE;
    Ref<IDirectSoundBuffer> primary;
    ASSERT_EQ(ds->CreateSoundBuffer(&pd, primary.Put(), nullptr), DS_OK);
    const WaveFormat out = Pcm(2, 16, 44100);
    // Refused for want of the priority level. The same call with the same format succeeds once the
    // level has been set.
    EXPECT_EQ(primary->SetFormat(&out), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, 0), DSERR_INVALIDPARAM);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    const WaveFormat bad = Pcm(2, 24, 44100);
    EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
    EXPECT_EQ(primary->SetFormat(&out), DS_OK);
    WaveFormat back;
    EXPECT_EQ(primary->GetFormat(&back), DS_OK);
    EXPECT_EQ(back.samplesPerSec, 44100u);

    // A buffer keeps the device alive after its last outside reference goes,
    // and plays on the real-time sink until it ends by itself.
    ASSERT_EQ(ds->CreateSoundBuffer(&d, b.Put(), nullptr), DS_OK);
    primary = nullptr;
    ds = nullptr;
    EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
    // Starts as playing so that the loop asks at least once. The 64 bytes are 16 frames, under a
    // millisecond of sound, and the wait gives up after 200 polls of 5 ms.
    uint32_t status = DSBSTATUS_PLAYING;
    for (int i = 0; i < 200 && status; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        b->GetStatus(&status);
    }
    EXPECT_EQ(status, 0u);
}

TEST(SoundDevice, SdlBackEndOpensWithTheDummyDriver) {
    // Must come before the output starts, since SDL looks at the variable when it opens audio. The
    // 1 replaces a value already set.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Declared before the output that pulls from it, so it is destroyed after it.
    platform::audio::Mixer mixer;
    std::unique_ptr<platform::audio::AudioOutput> out = platform::audio::MakeSdlOutput();
    ASSERT_TRUE(out->Start(mixer)) << SDL_GetError();
    EXPECT_STREQ(out->Name(), "sdl");
    // The dummy driver pulls at the real pace.
    for (int i = 0; i < 400 && mixer.FramesMixed() < 4096; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // 4,096 frames are about 93 ms of sound, and the loop above allows about two seconds for them.
    EXPECT_GE(mixer.FramesMixed(), 4096u);
    out->Stop();
    const uint64_t after = mixer.FramesMixed();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // After Stop has returned, no more frames may be pulled; a callback still running would move
    // the count during the 50 ms.
    EXPECT_EQ(mixer.FramesMixed(), after);
}

TEST(PlatformEvent, AutoAndManualResetAndWaitAny) {
    // a and b reset themselves when a wait takes them; m, made with true, stays set until Reset.
    platform::Event a, b, m(true);
    EXPECT_FALSE(a.Wait(0));
    EXPECT_FALSE(a.Wait(20));
    b.Set();
    platform::Event* both[] = {&a, &b};
    // The result is the index of the event that was set, here b at 1, or -1 when the time runs
    // out.
    EXPECT_EQ(platform::Event::WaitAny(both, 2, 0), 1);
    EXPECT_EQ(platform::Event::WaitAny(both, 2, 0), -1);  // auto-reset: taken
    m.Set();
    EXPECT_TRUE(m.Wait(0));
    EXPECT_TRUE(m.Wait(0));  // manual: stays
    m.Reset();
    EXPECT_FALSE(m.IsSet());
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        a.Set();
    });
    // b was taken above, so nothing but the thread's Set on a can end this wait, and the index
    // must be 0.
    EXPECT_EQ(platform::Event::WaitAny(both, 2, platform::kWaitForever), 0);
    t.join();
}

TEST(SoundDevice, RealTimeNullSinkKeepsPaceAndBoundsWhatItRecords) {
    platform::audio::Mixer mixer;
    // The second argument limits what is recorded, in frames, and does not limit what is taken
    // from the mixer.
    platform::audio::NullSink sink(platform::audio::NullSink::Pace::RealTime, 1000);
    ASSERT_TRUE(sink.Start(mixer));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sink.Stop();
    const uint64_t taken = sink.FramesTaken();
    // 200 ms is about 8,820 frames. The bounds are wide, 4,410 to 44,100, so that a busy machine
    // does not fail the test.
    EXPECT_GE(taken, 44100u / 10);  // at least 100 ms of the 200
    EXPECT_LE(taken, 44100u);       // and nothing like a second
    EXPECT_EQ(mixer.FramesMixed(), taken);
    // Recording stopped at 1,000 frames of two samples each, although thousands more were mixed.
    EXPECT_EQ(sink.Recorded().size(), 2000u);
    sink.Step(100);  // stopped: takes nothing more
    EXPECT_EQ(sink.FramesTaken(), taken);
}
