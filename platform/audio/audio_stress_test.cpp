// Many threads on one device while its output thread mixes: streams refilling
// halves, effects made, played, stopped and released, volumes and cursors
// read and written. Built a second time with ThreadSanitizer (audio_tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio/audio_test_support.h"
#include "platform/event.h"

using namespace audio_test;

TEST(SoundStress, ThreadsLockPlayAndStopWhileTheMixerReads) {
    SteppedDevice dev(0);
    std::atomic<bool> done{false};
    // The output thread: steps the sink in small pieces as a device would.
    std::thread output([&] {
        while (!done.load()) {
            dev.sink->Step(64);
            std::this_thread::yield();
        }
    });

    const WaveFormat stereo = Pcm(2, 16, 44100), mono8 = Pcm(1, 8, 22050);
    constexpr int kIterations = 600;
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    auto check = [&](bool ok) {
        if (!ok) failures.fetch_add(1);
    };

    // Streams: a looping buffer refilled half by half behind the play cursor.
    for (int s = 0; s < 2; ++s) {
        workers.emplace_back([&, s] {
            Ref<IDirectSoundBuffer> b = dev.Make(stereo, 4096);
            check(b && b->Play(0, 0, DSBPLAY_LOOPING) == DS_OK);
            std::mt19937 rng{uint32_t(s)};
            for (int i = 0; i < kIterations * 4; ++i) {
                uint32_t play = 0, write = 0;
                check(b->GetCurrentPosition(&play, &write) == DS_OK);
                const uint32_t half = play < 2048 ? 2048 : 0;
                void *p1, *p2;
                uint32_t n1, n2;
                if (b->Lock(half + 1024, 2048, &p1, &n1, &p2, &n2, 0) == DS_OK) {
                    std::memset(p1, int(i), n1);
                    if (p2) std::memset(p2, int(i), n2);
                    check(b->Unlock(p1, n1, p2, n2) == DS_OK);
                }
                check(b->SetVolume(-int32_t(rng() % 3000)) == DS_OK);
                if (i % 50 == 0) std::this_thread::yield();
            }
            check(b->Stop() == DS_OK);
        });
    }

    // Effects: every play ends in exactly one notification, whether the mixer
    // reaches the end first or the thread's Stop does.
    std::atomic<int> plays{0};
    CountingSignal signals;
    for (int e = 0; e < 3; ++e) {
        workers.emplace_back([&, e] {
            for (int i = 0; i < kIterations; ++i) {
                Ref<IDirectSoundBuffer> b = dev.Make(e == 0 ? mono8 : stereo, 64 + uint32_t(i % 7) * 16);
                if (!b) {
                    check(false);
                    continue;
                }
                SteppedDevice::Notify(b.Get(), &signals);
                check(b->SetPan((i % 3 - 1) * 5000) == DS_OK);
                check(b->Play(0, 0, i % 4 == 0 ? DSBPLAY_LOOPING : 0) == DS_OK);
                plays.fetch_add(1);
                uint32_t status = 0;
                check(b->GetStatus(&status) == DS_OK);
                if (i % 2) std::this_thread::yield();
                check(b->Stop() == DS_OK);
                check(b->Stop() == DS_OK);
                if (i % 5 == 0) {
                    // Played again and left playing for the release to stop.
                    check(b->Play(0, 0, DSBPLAY_LOOPING) == DS_OK);
                    plays.fetch_add(1);
                }
            }
        });
    }

    // Two threads on one shared buffer, as a script thread and a fade thread.
    Ref<IDirectSoundBuffer> shared = dev.Make(stereo, 8192);
    for (int t = 0; t < 2; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kIterations * 2; ++i) {
                if ((i + t) % 3 == 0) check(shared->Play(0, 0, DSBPLAY_LOOPING) == DS_OK);
                check(shared->SetVolume(-(i % 100) * 10) == DS_OK);
                check(shared->SetFrequency(22050 + uint32_t(i) * 10) == DS_OK);
                uint32_t play;
                check(shared->GetCurrentPosition(&play, nullptr) == DS_OK);
                if ((i + t) % 5 == 0) check(shared->Stop() == DS_OK);
            }
        });
    }

    for (std::thread& w : workers) w.join();
    done.store(true);
    output.join();
    shared = nullptr;
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(signals.count.load(), plays.load());
}
