#pragma once
// Streamed music: one music object per music channel, each with a stream
// thread that keeps a two-second buffer filled from a PCM source reading
// straight out of the music archive, and a mixer whose fade thread moves the
// level. The music system makes the objects by channel number; the music side
// is what the script library talks to.
//
// Threads: the caller's (Prepare, Play, Stop, ... under one control lock), the
// stream thread and the fade thread. Threads are always joined: a wait that
// passes 5000 ms writes a debug line, then the join waits without limit.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "include/dsound.h"
#include "include/music.h"
#include "include/ref.h"
#include "include/shell_services.h"
#include "include/window_services.h"
#include "include/xxi.h"
#include "include/zld.h"
#include "platform/event.h"
#include "sound/common/worker.h"
#include "sound/data/sound_data.h"
#include "sound/music/stream.h"
#include "sound/volume/sound_volume.h"

namespace pelko {

class CMusic;

// A track's row of the BGI table: column 0 (kept), loop start and end in
// samples, a volume channel and a volume percent (each used when above 0).
struct BgiRow {
    uint32_t column0, loopStart, loopEnd, channel, volume;
};
// The BGI table beside a music volume file: "<set>A.BGI"; empty for a name without a '.'.
std::string BgiPath(const std::string& volumeFile);

class IMusicSampleData {
public:
    virtual bool GetSamples(void* dst, int32_t position, int32_t bytes, int32_t* delivered) = 0;
    virtual bool GetFormat(IWaveFormat* format) = 0;
protected:
    ~IMusicSampleData() = default;
};

class CMusicMixer final : public IMusicMixer2 {
public:
    CMusicMixer(CMusic* owner, ITimer* timer) : owner_(owner), timer_(timer) {}
    ~CMusicMixer();
    CMusicMixer(const CMusicMixer&) = delete;
    CMusicMixer& operator=(const CMusicMixer&) = delete;

    bool Fade(int32_t duration, int32_t volume, bool stopAfter) override;
    bool StopFade() override;
    bool IsFading() override { return fade_.IsRunning(); }
    bool SetVolume(float percent) override;
    float GetVolume() override { return float(volume_.load() * 100.0); }
    bool SetMute(bool mute) override;
    bool GetMute() override { return mute_.load(); }

    double Level() const { return level_.load(); }

private:
    void FadeThread();
    // Ends a running fade thread and joins it; false when it took longer than the wait.
    bool EndThread(const char* who);

    CMusic* const owner_;
    ITimer* const timer_;
    std::mutex fadeOwner_;  // owns fade_ and the fade parameters
    Worker fade_;
    platform::Event fadeStop_;
    std::atomic<bool> stopAfter_{false};
    std::atomic<double> volume_{1.0};
    std::atomic<double> level_{1.0};  // written by the fade thread and by callers
    std::atomic<bool> mute_{false};
    std::atomic<int32_t> duration_{0};
    std::atomic<double> target_{1.0};
};

class CMusic final : public IMusic {
public:
    static constexpr uint32_t kStopWaitMs = 5000;

    // Device, timer and volume source are borrowed; the archive set and the loader get a reference.
    CMusic(dsound::IDirectSound* device, IZLDFile2* archive, IXXILoader* xxi, ITimer* timer,
           IVolumeValancer* volumes, float masterVolume, bool mute, bool globalFocus);
    CMusic(const CMusic&) = delete;
    CMusic& operator=(const CMusic&) = delete;

    int AddRef() override { return refs_.fetch_add(1) + 1; }
    int Release() override;
    bool Prepare(int32_t number) override;
    bool Unprepare() override;
    bool Play() override;
    bool Stop() override;
    bool IsPlaying() override;
    void* GetInterface(const InterfaceID& id) override;

    // Prepares an open source directly, as Prepare does after finding the
    // track (tests, tools); row null: the whole track loops.
    bool PrepareSource(Ref<ISoundData> source, const BgiRow* row);

    bool SetLoopCount(int32_t count);
    int32_t GetLoopCount() { return loops_.count.load(); }
    int32_t GetPos();
    int32_t GetLength() { return lengthMs_.load(); }
    bool Seek(int32_t ms);
    bool GetFormat(IWaveFormat* format);
    bool GetSamples(void* dst, int32_t position, int32_t bytes, int32_t* delivered);

    // Reads the volume channels again (the caller's thread), then applies.
    bool UpdateVolume();
    // Sets the buffer's volume from the mixer level and the channels last read (any thread).
    bool ApplyVolume();
    // The stream thread's stop: a fade with stop-after ends the track this way.
    void SignalStop() { stopEvent_.Set(); }

    CMusicMixer& Mixer() { return mixer_; }
    // Tests and diagnostics.
    dsound::IDirectSoundBuffer* StreamBuffer();
    uint32_t LoopStart() const { return loopStart_; }
    uint32_t LoopEnd() const { return loopEnd_; }
    int32_t VolumeChannel() const { return volumeChannel_.load(); }
    int32_t BgiVolume() const { return bgiVolume_.load(); }
    // Polls the stream thread has made since it started.
    uint64_t Polls() const { return polls_.load(); }

private:
    ~CMusic();
    bool StopLocked();
    bool UnprepareLocked();
    void StreamThread();
    // The steps of a prepare, under control_: take the source, make the stream buffer, set loop and volume.
    bool Adopt(Ref<ISoundData> source);
    bool MakeBuffer();
    bool Finish(const BgiRow* row);

    struct Loop final : IMusicLoop {
        CMusic* m;
        explicit Loop(CMusic* o) : m(o) {}
        bool SetLoopCount(int32_t c) override { return m->SetLoopCount(c); }
        int32_t GetLoopCount() override { return m->GetLoopCount(); }
    };
    struct Pos final : IMusicPos {
        CMusic* m;
        explicit Pos(CMusic* o) : m(o) {}
        int32_t GetPos() override { return m->GetPos(); }
        int32_t GetLength() override { return m->GetLength(); }
    };
    struct SeekFacet final : IMusicSeek {
        CMusic* m;
        explicit SeekFacet(CMusic* o) : m(o) {}
        bool Seek(int32_t ms) override { return m->Seek(ms); }
        int32_t GetLength() override { return m->GetLength(); }
    };
    struct Samples final : IMusicSampleData {
        CMusic* m;
        explicit Samples(CMusic* o) : m(o) {}
        bool GetSamples(void* d, int32_t p, int32_t b, int32_t* n) override { return m->GetSamples(d, p, b, n); }
        bool GetFormat(IWaveFormat* f) override { return m->GetFormat(f); }
    };

    std::atomic<int> refs_{1};
    const bool globalFocus_;
    dsound::IDirectSound* const device_;
    IZLDFile2* archive_;
    Ref<IXXILoader> xxi_;
    ITimer* const timer_;
    IVolumeValancer* const volumes_;

    std::mutex control_;       // Prepare, Unprepare, Play, Stop, Seek: one caller at a time
    std::mutex bufferLock_;    // guards buffer_
    std::mutex sourceLock_;    // guards source_
    Ref<ISoundData> source_;
    Ref<dsound::IDirectSoundBuffer> buffer_;
    Worker stream_;            // owned under control_
    platform::Event stopEvent_;

    // Loop points and volume settings of the prepared track: written by
    // Prepare while no stream thread runs.
    uint32_t bgiColumn0_ = 0;
    uint32_t loopStart_ = 0, loopEnd_ = 0;
    dsound::WaveFormat format_;
    // Read by volume updates, which may come from another thread.
    std::atomic<int32_t> volumeChannel_{1};
    std::atomic<int32_t> bgiVolume_{100};

    std::atomic<int64_t> playPosition_{0};
    std::atomic<int32_t> lengthMs_{0};
    std::atomic<double> channelFactor_{1.0};
    std::atomic<uint64_t> polls_{0};
    LoopCounter loops_;

    CMusicMixer mixer_;
    Loop loop_{this};
    Pos pos_{this};
    SeekFacet seek_{this};
    Samples samples_{this};
};

// The music system: music objects by channel number, made on first request.
class CMusicSystem final {
public:
    CMusicSystem(IZLDFile2* archive, IXXILoader* xxi, bool globalFocus);
    ~CMusicSystem();
    CMusicSystem(const CMusicSystem&) = delete;
    CMusicSystem& operator=(const CMusicSystem&) = delete;

    int AddRef() { return ++refs_; }
    int Release();

    void SetDevice(IDSPointer* pointer, ITimer* timer);
    CMusic* GetMusic(int32_t channel);
    bool IsExist(int32_t number) { return archive_ && archive_->IsExist(number); }
    void SetMasterVolume(float percent) { master_ = percent; }
    float GetMasterVolume() const { return master_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool GetMute() const { return mute_; }
    void SetVolumeSource(IVolumeValancer* volumes) { volumes_ = volumes; }
    void UpdateVolumes();
    void UpdateVolumes2() { UpdateVolumes(); }

private:
    int refs_ = 1;
    const bool globalFocus_;
    Ref<dsound::IDirectSound> device_;
    IZLDFile2* archive_;
    Ref<IXXILoader> xxi_;
    ITimer* timer_ = nullptr;
    IVolumeValancer* volumes_ = nullptr;
    std::map<int32_t, CMusic*> music_;
    bool mute_ = false;
    float master_ = 100.0f;
};

// The music side: the music objects the script has asked for, by channel.
class CPlaxMusic final : public IChangeVolumeCallback, public MusicVolumeTarget {
public:
    explicit CPlaxMusic(CMusicSystem* system);
    ~CPlaxMusic();
    CPlaxMusic(const CPlaxMusic&) = delete;
    CPlaxMusic& operator=(const CPlaxMusic&) = delete;

    CMusic* GetMusic(int32_t channel, bool create);
    CMusicSystem* System() { return system_; }

    void OnChangeVolume(int, int) override { UpdateVolumes(); }
    void OnChangeMute(int, bool) override { UpdateVolumes2(); }
    void OnChangeReserved(int, int) override {}
    void UpdateVolumes() override {
        if (system_) system_->UpdateVolumes();
    }
    void UpdateVolumes2() override {
        if (system_) system_->UpdateVolumes2();
    }

private:
    CMusicSystem* system_;
    std::map<int32_t, CMusic*> music_;  // borrowed: the system holds the reference
};

}  // namespace pelko
