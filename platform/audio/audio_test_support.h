/*
 * Builds a test device over a sink that tests can reach directly, then makes sound buffers on it
 * and fills them with known bytes. A test usually turns samples into bytes, describes them with a
 * PCM format, and passes both to the device wrapper, which creates the buffer and copies the bytes
 * in. Failures are reported through gtest expectations, so a helper can still return after one has
 * failed.
 */
#pragma once
// A sound device over a stepped null sink, and buffers filled from sample vectors.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "include/dsound.h"
#include "include/ref.h"
#include "platform/audio/device.h"
#include "platform/audio/headless.h"

namespace audio_test {

using namespace dsound;

// The derived fields follow from the first three: 2 channels of 16 bits at 44100 give a blockAlign
// of 4 and 176400 bytes per second.
inline WaveFormat Pcm(uint16_t channels, uint16_t bits, uint32_t rate) {
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// Counts the stop notifications of a buffer.
struct CountingSignal final : INotifySignal {
    std::atomic<int> count{0};
    void Signal() override { count.fetch_add(1); }
};

struct SteppedDevice {
    // Borrowed: the sink belongs to the device once the constructor has run, so don't delete it
    // here.
    platform::audio::NullSink* sink = nullptr;
    Ref<IDirectSound> device;

    explicit SteppedDevice(size_t recordLimitFrames = 1 << 20) {
        auto s = std::make_unique<platform::audio::NullSink>(platform::audio::NullSink::Pace::Stepped,
                                                              recordLimitFrames);
        // Taken before the move, which leaves s null.
        sink = s.get();
        EXPECT_EQ(platform::audio::CreateDirectSoundOn(std::move(s), device.Put()), DS_OK);
    }

    Ref<IDirectSoundBuffer> Make(const WaveFormat& f, uint32_t bytes,
                                 uint32_t flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY |
                                                  DSBCAPS_CTRLPOSITIONNOTIFY) {
        BufferDesc d;
        d.flags = flags;
        d.bufferBytes = bytes;
        d.format = &f;
        Ref<IDirectSoundBuffer> b;
        // EXPECT lets the function go on, so a failed creation returns a null Ref that the caller
        // must test.
        EXPECT_EQ(device->CreateSoundBuffer(&d, b.Put(), nullptr), DS_OK);
        return b;
    }

    // A buffer holding exactly these bytes, written through Lock and Unlock.
    Ref<IDirectSoundBuffer> MakeWith(const WaveFormat& f, const std::vector<uint8_t>& bytes) {
        Ref<IDirectSoundBuffer> b = Make(f, uint32_t(bytes.size()));
        if (!b) return b;
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        // Locking from offset 0 cannot wrap, so the whole buffer arrives as the first part and the
        // second stays empty.
        EXPECT_EQ(n1, bytes.size());
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(b->Unlock(p1, n1, p2, 0), DS_OK);
        return b;
    }

    // Returns void because the ASSERT macros need it. The buffer must be stopped and created with
    // DSBCAPS_CTRLPOSITIONNOTIFY, or an assertion fails.
    static void Notify(IDirectSoundBuffer* b, INotifySignal* s) {
        Ref<IDirectSoundNotify> n;
        ASSERT_EQ(b->QueryNotify(n.Put()), DS_OK);
        PositionNotify pos{DSBPN_OFFSETSTOP, s};
        ASSERT_EQ(n->SetNotificationPositions(1, &pos), DS_OK);
    }
};

// Samples keep the byte order of the host; three samples become six bytes.
inline std::vector<uint8_t> Bytes16(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}

}  // namespace audio_test
