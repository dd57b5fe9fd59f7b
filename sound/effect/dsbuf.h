#pragma once
// An effect buffer: one static sound buffer holding the whole PCM of a sound.
// It plays once directly, or counted or endless loops under a play thread,
// and fades its volume on a fade thread. Each thread handle has one owner
// (a lock of its own) and is always joined before it is let go or replaced.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "include/dsound.h"
#include "include/music.h"
#include "include/ref.h"
#include "include/zld.h"
#include "platform/event.h"
#include "sound/common/worker.h"
#include "sound/data/sound_data.h"

namespace pelko {

class CDSBuf final : public IMusic {
public:
    // The device and the archive set are borrowed and must outlive the buffer.
    CDSBuf(dsound::IDirectSound* device, IZLDFile2* archive, ISoundDecoder* decoder, bool globalFocus);
    CDSBuf(const CDSBuf&) = delete;
    CDSBuf& operator=(const CDSBuf&) = delete;

    int AddRef() override;
    int Release() override;
    bool Prepare(int32_t number) override;
    bool Unprepare() override;
    bool Play() override;
    bool Stop() override;
    bool IsPlaying() override;
    void* GetInterface(const InterfaceID& id) override;

    // The facets, also reached through GetInterface.
    bool SetLoopCount(int32_t count);
    int32_t GetLoopCount() { return loopCount_.load(); }
    // The volume is clamped to 0..100 before anything else.
    bool Fade(int32_t duration, int32_t volume, bool stopAfter);
    bool StopFade();
    bool IsFading();
    int32_t GetPos();
    int32_t GetLength() { return int32_t(lengthMs_); }
    bool LoadFromMemory(const uint8_t* data, int32_t size);

    int32_t PreparedNumber() const { return prepared_; }
    const dsound::WaveFormat& Format() const { return format_; }
    uint32_t PcmSize() const { return pcmSize_; }
    // Tests: the sound buffer underneath (null when nothing is prepared).
    dsound::IDirectSoundBuffer* SoundBuffer() { return buffer_.Get(); }

    // The fade thread's step and the waits before a stuck thread is reported.
    static constexpr uint32_t kFadeStepMs = 30;
    static constexpr uint32_t kStopWaitMs = 5000;

private:
    ~CDSBuf();

    void ReleaseData();
    bool BufferFromData(const uint8_t* data, size_t size);
    bool AttachNotify();
    void PlayThread();
    void FadeThread();

    struct Loop final : IMusicLoop {
        CDSBuf* b;
        explicit Loop(CDSBuf* o) : b(o) {}
        bool SetLoopCount(int32_t c) override { return b->SetLoopCount(c); }
        int32_t GetLoopCount() override { return b->GetLoopCount(); }
    };
    struct Mixer final : IMusicMixer {
        CDSBuf* b;
        explicit Mixer(CDSBuf* o) : b(o) {}
        bool Fade(int32_t d, int32_t v, bool s) override { return b->Fade(d, v, s); }
        bool StopFade() override { return b->StopFade(); }
        bool IsFading() override { return b->IsFading(); }
    };
    struct Pos final : IMusicPos {
        CDSBuf* b;
        explicit Pos(CDSBuf* o) : b(o) {}
        int32_t GetPos() override { return b->GetPos(); }
        int32_t GetLength() override { return b->GetLength(); }
    };
    struct Loader final : IMusicLoader {
        CDSBuf* b;
        explicit Loader(CDSBuf* o) : b(o) {}
        bool LoadFromMemory(const uint8_t* d, int32_t n) override { return b->LoadFromMemory(d, n); }
    };

    std::atomic<int> refs_{1};
    dsound::IDirectSound* device_;
    IZLDFile2* archive_;
    Ref<ISoundDecoder> decoder_;
    const bool globalFocus_;
    // Changed only by the script's thread while neither thread runs.
    Ref<dsound::IDirectSoundBuffer> buffer_;
    Ref<dsound::IDirectSoundNotify> notify_;

    Loop loop_{this};
    Mixer mixer_{this};
    Pos pos_{this};
    Loader loader_{this};
    std::atomic<int32_t> loopCount_{1};

    std::mutex playOwner_;  // owns playThread_
    Worker playThread_;
    platform::Event stopEvent_;
    platform::Event endEvent_;
    std::mutex fadeOwner_;  // owns fadeThread_
    Worker fadeThread_;
    platform::Event fadeStopEvent_;

    // Written before the fade thread starts, read by it.
    int32_t fadeDuration_ = 0;
    int32_t fadeTarget_ = 100;
    bool fadeStopAfter_ = false;

    std::atomic<int64_t> startTime_{-1};
    uint64_t lengthMs_ = 0;
    dsound::WaveFormat format_;
    uint32_t pcmSize_ = 0;
    int32_t prepared_ = -1;
    std::atomic<int> mode_{0};  // 0 played directly, 1 by the play thread
    std::string pendingError_;
};

}  // namespace pelko
