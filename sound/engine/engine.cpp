/*
 * Brings the sound engine up and takes it down again. Init runs Start, which fetches the system's
 * services, starts the device record, builds the music system, then makes the sound and music
 * sides and registers them as volume listeners. A failed start goes through Shutdown, so a partial
 * start is undone by the same code as a full one, and Shutdown therefore accepts members that are
 * still null. Teardown runs from the users to what they use: listeners first, then the two sides,
 * the music system, and the device record. The finalizer added at the end of Start shuts the
 * engine down and closes it, after which Init refuses.
 */
#include "sound/engine/engine.h"

#include <cstring>
#include <string>

#include "base/fileutil.h"
#include "include/interface_map.h"
#include "include/main_window_services.h"
#include "sound/common/notices.h"
#include "sound/common/sound_clock.h"
#include "sound/decodeogg/ogg_decoder.h"

namespace pelko {

using namespace dsound;

// ---- sound device record

bool CSoundDevice::Start(IMainSystem* system, bool globalFocus) {
    globalFocus_ = globalFocus;
    auto* window = static_cast<IWindow*>(system->GetInterface(IID_Window));
    auto* timer = static_cast<ITimer*>(system->GetInterface(IID_Timer));
    if (!window || !timer) return false;
    auto* pointer = static_cast<IDSPointer*>(system->GetInterface(IID_DSPointer));
    IDirectSound* device = pointer ? pointer->GetDirectSound() : nullptr;
    if (!device) return false;
    device_ = Ref<IDirectSound>::Share(device);
    decoder_ = Ref<ISoundDecoder>::Adopt(
        static_cast<ISoundDecoder*>(decodeogg::CreateInterface(decodeogg::IID_SoundDecoderOgg)));
    if (!decoder_) return false;
    // Set before the archive check below can still fail. CSoundDevice::Shutdown does not clear it;
    // CPelkoSoundEngine::Shutdown does, after the device has gone.
    SetSoundTimer(timer);

    // A silent buffer kept playing from start to shutdown; failing to make it is no failure.
    WaveFormat f;
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = 2;
    f.samplesPerSec = 44100;
    f.bitsPerSample = 16;
    // One frame is 2 channels of 2 bytes, so 4, and 44100 frames of 4 bytes make 176400 bytes a
    // second. The 70560 bytes of the buffer are then 0.4 s of looped silence.
    f.blockAlign = 4;
    f.avgBytesPerSec = 176400;
    BufferDesc desc;
    desc.size = 36;
    desc.flags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME | (globalFocus ? DSBCAPS_GLOBALFOCUS : 0);
    desc.bufferBytes = kKeepAliveBytes;
    desc.format = &f;
    Ref<IDirectSoundBuffer> b;
    if (Succeeded(device_->CreateSoundBuffer(&desc, b.Put(), nullptr)) && b) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        if (Succeeded(b->Lock(0, kKeepAliveBytes, &p1, &n1, &p2, &n2, 0))) {
            // Zero is silence for 16-bit samples. Lock may hand back the range in two parts, the
            // second pointer being null when there is just one.
            std::memset(p1, 0, n1);
            if (p2) std::memset(p2, 0, n2);
            if (Succeeded(b->Unlock(p1, n1, p2, n2)) && Succeeded(b->Play(0, 0, DSBPLAY_LOOPING))) {
                // The members are set once the buffer really plays; after a failure in any step
                // above, b lets it go at the end of the scope.
                keepAliveDevice_ = device_;
                keepAlive_ = std::move(b);
            }
        }
    }

    zld_ = static_cast<IZLDFileManager3*>(zldloader::GetInterface(IID_ZLDFileManager3));
    // Without the archive the start fails while the silent buffer may already be playing, so a
    // false return must be followed by Shutdown.
    set_ = zld_ ? zld_->GetFile(1) : nullptr;
    return set_ != nullptr;
}

void CSoundDevice::Shutdown() {
    if (keepAlive_) keepAlive_->Stop();
    keepAlive_ = nullptr;
    keepAliveDevice_ = nullptr;
    {
        std::lock_guard<std::mutex> g(tableLock_);
        // The effect buffers were built with the raw device, archive and decoder pointers, so they
        // are released while those three are still held.
        for (auto& [channel, buffer] : buffers_) buffer->Release();
        buffers_.clear();
    }
    set_ = nullptr;
    if (zld_) zld_->Release();
    zld_ = nullptr;
    decoder_ = nullptr;
    device_ = nullptr;
}

IMusic* CSoundDevice::GetOrMakeBuffer(int32_t channel) {
    if (channel <= 0) return nullptr;
    std::lock_guard<std::mutex> g(tableLock_);
    auto it = buffers_.find(channel);
    if (it != buffers_.end()) return it->second;
    // The table keeps the reference made here, and RemoveBuffer or Shutdown releases it. The
    // caller gets a borrowed pointer, or null when memory runs out, in which case no entry is
    // added.
    auto* b = new (std::nothrow) CDSBuf(device_.Get(), set_, decoder_.Get(), globalFocus_);
    if (b) buffers_[channel] = b;
    return b;
}

void CSoundDevice::RemoveBuffer(int32_t channel) {
    std::lock_guard<std::mutex> g(tableLock_);
    auto it = buffers_.find(channel);
    if (it == buffers_.end()) return;
    it->second->Release();
    buffers_.erase(it);
}

size_t CSoundDevice::BufferCount() {
    std::lock_guard<std::mutex> g(tableLock_);
    return buffers_.size();
}

// ---- engine

CPelkoSoundEngine::CPelkoSoundEngine() {
    first_.SetChannel(kMasterChannel);
    second_.SetChannel(kSecondMaster);
}

int CPelkoSoundEngine::CFinalizer::Release() {
    // Clearing engine_ makes a second Release do nothing.
    if (CPelkoSoundEngine* e = engine_) {
        e->Shutdown();
        e->closed_ = true;
        engine_ = nullptr;
    }
    return 0;
}

bool CPelkoSoundEngine::Init() {
    // Tested first because Shutdown clears started_: without it, a call after the finalizer ran
    // would start the engine again.
    if (closed_) return false;
    if (started_) return true;
    notices::BindHomeThread();
    if (Start()) {
        started_ = true;
        return true;
    }
    // A failed start leaves nothing behind: the next call starts from the beginning.
    Shutdown();
    return false;
}

bool CPelkoSoundEngine::Start() {
    if (!system_) system_ = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
    if (!system_) return false;
    auto* pointer = static_cast<IDSPointer*>(system_->GetInterface(IID_DSPointer));
    auto* timer = static_cast<ITimer*>(system_->GetInterface(IID_Timer));
    IVolumeValancer* volumes = static_cast<IVolumeValancer*>(system_->GetInterface(IID_VolumeValancer));

    textLoader_ = Ref<IXXILoader>::Adopt(xxi::CreateInterface(IID_XXILoaderText));
    binaryLoader_ = Ref<IXXILoader>::Adopt(xxi::CreateInterface(IID_XXILoaderBinary));
    zld_ = static_cast<IZLDFileManager3*>(zldloader::GetInterface(IID_ZLDFileManager3));
    soundSet_ = zld_ ? zld_->GetFile2(1) : nullptr;
    musicSet_ = zld_ ? zld_->GetFile2(4) : nullptr;

    if (!device_.Start(system_, globalFocus_)) return false;

    musicSystem_ = new (std::nothrow) CMusicSystem(musicSet_, textLoader_.Get(), globalFocus_);
    if (!musicSystem_) return false;
    musicSystem_->SetVolumeSource(volumes);
    musicSystem_->SetDevice(pointer, timer);

    volumes_ = volumes;
    for (CSoundVolume* l : {&first_, &second_}) {
        // A missing volume service is no failure; the masters then stay unregistered.
        if (!volumes_) break;
        volumes_->AddListener(l);
        l->OnChangeVolume(l->Channel(), volumes_->GetVolume(l->Channel()));
        l->OnChangeMute(l->Channel(), volumes_->GetMute(l->Channel()));
    }

    sound_ = std::make_unique<CPlaxSound>(kDefaultGroup);
    sound_->SetMasters(&first_, &second_);
    sound_->Attach(&device_, device_.SoundSet());
    // The WAI table: the sound set's first volume file with the extension ".wai".
    if (const char* volume = device_.SoundSet()->GetVolumeFileName(0); volume && *volume) {
        std::string path = volume;
        const size_t dot = path.rfind('.');
        if (dot != std::string::npos) path.erase(dot);
        path += ".wai";
        if (base::IsFileExist(path)) sound_->Wai().Load(binaryLoader_.Get(), path.c_str());
    }
    if (volumes_) {
        volumes_->AddListener(sound_.get());
        // Registering is followed by handing over the present values, here for each channel; the
        // music side gets just its own channel.
        for (int i = 0; i < volumes_->GetChannelCount(); ++i) {
            sound_->OnChangeVolume(i, volumes_->GetVolume(i));
            sound_->OnChangeMute(i, volumes_->GetMute(i));
            sound_->OnChangeReserved(i, volumes_->GetReserved(i));
        }
    }
    first_.SetSoundTarget(sound_.get());

    music_ = std::make_unique<CPlaxMusic>(musicSystem_);
    if (volumes_) {
        volumes_->AddListener(music_.get());
        music_->OnChangeVolume(kMusicChannel, volumes_->GetVolume(kMusicChannel));
        music_->OnChangeMute(kMusicChannel, volumes_->GetMute(kMusicChannel));
    }
    first_.SetMusicTarget(music_.get());

    auto* callbacks = static_cast<ISetCallback*>(system_->GetInterface(IID_SetCallback));
    if (!callbacks) return false;
    // Nothing after this can fail, so a failed start leaves no finalizer on the callback list.
    finalizer_.Arm(this);
    callbacks->Add(&finalizer_);
    return true;
}

void CPelkoSoundEngine::Deregister() {
    // Nothing the volume channels call may outlive this point.
    first_.SetSoundTarget(nullptr);
    first_.SetMusicTarget(nullptr);
    // The listeners are still alive here, as Shutdown destroys them afterwards. With volumes_
    // null, a repeated call ends at this line.
    if (!volumes_) return;
    volumes_->RemoveListener(&first_);
    volumes_->RemoveListener(&second_);
    if (sound_) volumes_->RemoveListener(sound_.get());
    if (music_) volumes_->RemoveListener(music_.get());
    volumes_ = nullptr;
}

void CPelkoSoundEngine::Shutdown() {
    Deregister();
    music_.reset();
    sound_.reset();
    // Released after music_, which was built on this pointer.
    if (musicSystem_) musicSystem_->Release();
    musicSystem_ = nullptr;
    musicSet_ = nullptr;
    soundSet_ = nullptr;
    if (zld_) zld_->Release();
    zld_ = nullptr;
    binaryLoader_ = nullptr;
    textLoader_ = nullptr;
    device_.Shutdown();
    SetSoundTimer(nullptr);
    notices::Deliver();
    started_ = false;
}

}  // namespace pelko
