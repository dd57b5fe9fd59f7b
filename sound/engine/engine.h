#pragma once
// The sound engine component: one engine object, started lazily by the first
// script function or part sound that asks for it, closed by its per-run
// finalizer after the script has run, destroyed at restart and at exit.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "include/component.h"
#include "include/dsound.h"
#include "include/ref.h"
#include "include/shell_services.h"
#include "include/window_services.h"
#include "include/xxi.h"
#include "include/zld.h"
#include "sound/data/sound_data.h"
#include "sound/effect/dsbuf.h"
#include "sound/music/music.h"
#include "sound/volume/sound_volume.h"

namespace pelko {

// The sound device record: the device, the whole-stream decoder, the silent
// keep-alive buffer, the sound archive binding and one effect buffer per
// sound channel.
class CSoundDevice final : public SoundBufferTable {
public:
    CSoundDevice() = default;
    ~CSoundDevice() { Shutdown(); }
    CSoundDevice(const CSoundDevice&) = delete;
    CSoundDevice& operator=(const CSoundDevice&) = delete;

    bool Start(IMainSystem* system, bool globalFocus);
    // Releases the keep-alive buffer, every effect buffer, the archive binding and the decoder.
    void Shutdown();

    IMusic* GetOrMakeBuffer(int32_t channel) override;
    void RemoveBuffer(int32_t channel) override;

    dsound::IDirectSound* Device() { return device_.Get(); }
    IZLDFile2* SoundSet() { return set_; }
    bool GlobalFocus() const { return globalFocus_; }
    // Tests.
    dsound::IDirectSoundBuffer* KeepAlive() { return keepAlive_.Get(); }
    size_t BufferCount();

    static constexpr uint32_t kKeepAliveBytes = 70560;

private:
    bool globalFocus_ = true;
    Ref<dsound::IDirectSound> device_;
    Ref<ISoundDecoder> decoder_;
    Ref<dsound::IDirectSound> keepAliveDevice_;
    Ref<dsound::IDirectSoundBuffer> keepAlive_;
    std::mutex tableLock_;
    std::map<int32_t, CDSBuf*> buffers_;
    IZLDFileManager3* zld_ = nullptr;  // one reference
    IZLDFile2* set_ = nullptr;
};

class CPelkoSoundEngine final {
public:
    // Volume channels: the master, the music channel, the default sound group, the second master.
    static constexpr int32_t kMasterChannel = 0;
    static constexpr int32_t kMusicChannel = 1;
    static constexpr int32_t kDefaultGroup = 2;
    static constexpr int32_t kSecondMaster = 3;

    CPelkoSoundEngine();
    ~CPelkoSoundEngine() { Shutdown(); }
    CPelkoSoundEngine(const CPelkoSoundEngine&) = delete;
    CPelkoSoundEngine& operator=(const CPelkoSoundEngine&) = delete;

    // True when the engine runs: false at once once closed, else starts it when needed.
    bool Init();
    // Stops and releases everything the start made; the engine may start again.
    void Shutdown();

    void SetGlobalFocus(bool focus) { globalFocus_ = focus; }
    bool GlobalFocus() const { return globalFocus_; }
    bool Started() const { return started_; }
    bool Closed() const { return closed_; }

    CPlaxSound* Sound() { return sound_.get(); }
    CPlaxMusic* Music() { return music_.get(); }
    CMusicSystem* MusicSystem() { return musicSystem_; }
    CSoundDevice& Device() { return device_; }
    IZLDFile2* SoundSet() { return soundSet_; }
    CSoundVolume& FirstMaster() { return first_; }
    CSoundVolume& SecondMaster() { return second_; }

private:
    // The per-run finalizer: counts nothing; its Release shuts the engine down and closes it.
    class CFinalizer final : public IInterface {
    public:
        explicit CFinalizer(CPelkoSoundEngine* engine) : engine_(engine) {}
        int AddRef() override { return 1; }
        int Release() override;
        void Arm(CPelkoSoundEngine* engine) { engine_ = engine; }

    private:
        CPelkoSoundEngine* engine_;
    };

    bool Start();
    void Deregister();

    bool started_ = false;
    bool closed_ = false;
    bool globalFocus_ = true;
    CFinalizer finalizer_{this};
    CSoundDevice device_;
    IMainSystem* system_ = nullptr;
    IVolumeValancer* volumes_ = nullptr;  // the listeners below are registered with it while set
    CMusicSystem* musicSystem_ = nullptr;  // one reference
    Ref<IXXILoader> textLoader_;
    Ref<IXXILoader> binaryLoader_;
    IZLDFileManager3* zld_ = nullptr;  // one reference
    IZLDFile2* soundSet_ = nullptr;
    IZLDFile2* musicSet_ = nullptr;
    std::unique_ptr<CPlaxSound> sound_;
    std::unique_ptr<CPlaxMusic> music_;
    CSoundVolume first_;
    CSoundVolume second_;
};

// The engine object the script library and the parts engine reach, or null.
CPelkoSoundEngine* Engine();

}  // namespace pelko
