/*
 * Loads a whole sound into one DirectSound buffer, then plays, loops and fades it. Loading, from
 * the archive or from memory, first lets go of the previous sound, then decodes, checks and copies
 * the PCM and registers an end event. A loop count of 1 starts the buffer directly; other counts
 * go through a play thread that waits on the stop and end events. Fades run on a second thread
 * using the same buffer, so both threads are joined before the buffer is let go. Load errors
 * gather as text until the next play shows them.
 */
#include "sound/effect/dsbuf.h"

#include <cstring>

#include "sound/common/notices.h"
#include "sound/common/sound_clock.h"
#include "sound/data/wave_data.h"
#include "sound/effect/volume_scale.h"

namespace pelko {

using namespace dsound;

namespace {

bool RateAccepted(uint32_t rate) { return rate == 11025 || rate == 22050 || rate == 44100; }

}  // namespace

CDSBuf::CDSBuf(IDirectSound* device, IZLDFile2* archive, ISoundDecoder* decoder, bool globalFocus)
    : device_(device), archive_(archive), decoder_(Ref<ISoundDecoder>::Share(decoder)), globalFocus_(globalFocus) {}

CDSBuf::~CDSBuf() {
    ReleaseData();
    decoder_ = nullptr;
    std::lock_guard<std::mutex> f(fadeOwner_);
    fadeThread_.Join();
    std::lock_guard<std::mutex> p(playOwner_);
    playThread_.Join();
}

int CDSBuf::AddRef() { return refs_.fetch_add(1) + 1; }

int CDSBuf::Release() {
    const int n = refs_.fetch_sub(1) - 1;
    if (n == 0) delete this;
    return n;
}

// The pointers lead into members of this object and no reference is added, so they are good only
// while the caller keeps the buffer itself alive.
void* CDSBuf::GetInterface(const InterfaceID& id) {
    if (id == IID_MusicLoop) return static_cast<IMusicLoop*>(&loop_);
    if (id == IID_MusicMixer) return static_cast<IMusicMixer*>(&mixer_);
    if (id == IID_MusicPos) return static_cast<IMusicPos*>(&pos_);
    if (id == IID_MusicLoader) return static_cast<IMusicLoader*>(&loader_);
    return nullptr;
}

// Both threads hold a raw pointer to the sound buffer, so they must be joined before it is
// dropped. The fade goes first because its end may itself call Stop().
void CDSBuf::ReleaseData() {
    StopFade();
    Stop();
    notify_ = nullptr;
    buffer_ = nullptr;
    lengthMs_ = 0;
    prepared_ = -1;
}

bool CDSBuf::BufferFromData(const uint8_t* data, size_t size) {
    notify_ = nullptr;
    buffer_ = nullptr;
    RecognizedSound s;
    if (!RecognizeSoundData(data, size, decoder_.Get(), &s)) {
        pendingError_ += "デコードに失敗しました\n";
        return false;
    }
    const WaveFormat& f = s.format;
    // A zero rate or block would divide below; such data is as wrong as a bad channel count.
    if ((f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
        !RateAccepted(f.samplesPerSec) || f.avgBytesPerSec == 0 || f.blockAlign == 0) {
        pendingError_ += "データ形式エラー\n";
        return false;
    }
    format_ = f;
    format_.extraSize = 0;
    pcmSize_ = s.size;
    // Widened to 64 bits before multiplying. 1,000 stereo 16-bit frames at 44,100 Hz are 4,000
    // bytes at 176,400 bytes a second, which gives 22 ms.
    lengthMs_ = uint64_t(pcmSize_) * 1000 / f.avgBytesPerSec;

    BufferDesc desc;
    desc.size = 36;
    desc.flags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY |
                 (globalFocus_ ? DSBCAPS_GLOBALFOCUS : 0);
    desc.bufferBytes = pcmSize_;
    desc.format = &format_;
    Ref<IDirectSoundBuffer> b;
    if (!device_ || !Succeeded(device_->CreateSoundBuffer(&desc, b.Put(), nullptr)) || !b) {
        pendingError_ += "サウンドバッファの生成に失敗しました\n";
        return false;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!Succeeded(b->Lock(0, pcmSize_, &p1, &n1, &p2, &n2, 0))) {
        pendingError_ += "サウンドバッファのロックに失敗しました";
        return false;
    }
    // Lock may hand the region back in two pieces; the second takes up the PCM where the first
    // ended, and neither copy goes past pcmSize_.
    const uint32_t a = n1 < pcmSize_ ? n1 : pcmSize_;
    if (a) std::memcpy(p1, s.pcm, a);
    if (p2 && n2) std::memcpy(p2, s.pcm + a, n2 < pcmSize_ - a ? n2 : pcmSize_ - a);
    if (!Succeeded(b->Unlock(p1, n1, p2, n2))) return false;
    // The member is set only once the PCM is in place, so a failure above leaves buffer_ null.
    buffer_ = std::move(b);
    return true;
}

bool CDSBuf::AttachNotify() {
    if (!Succeeded(buffer_->QueryNotify(notify_.Put())) || !notify_) {
        notices::Error("IID_IDirectSoundNotifyの取得に失敗しました");
        return false;
    }
    PositionNotify at{DSBPN_OFFSETSTOP, &endEvent_};
    if (!Succeeded(notify_->SetNotificationPositions(1, &at))) {
        notices::Error("IDirectSoundNotify::SetNotificationPositions()が失敗しました");
        return false;
    }
    return true;
}

bool CDSBuf::Prepare(int32_t number) {
    notices::Deliver();
    ReleaseData();
    if (!archive_) return false;
    Ref<IMemory> entry = Ref<IMemory>::Adopt(archive_->Load(number));
    if (!entry) return false;
    const bool made = BufferFromData(entry->GetBuffer(), entry->GetBuffer() ? size_t(entry->GetSize()) : 0);
    // The PCM has been copied into the sound buffer by now, so the archive's memory need not
    // outlive the load.
    entry = nullptr;
    if (!made) {
        notify_ = nullptr;
        buffer_ = nullptr;
        notices::Error("サウンドデータの読み込みに失敗しました");
        return false;
    }
    if (!AttachNotify()) return false;
    prepared_ = number;
    return true;
}

bool CDSBuf::LoadFromMemory(const uint8_t* data, int32_t size) {
    ReleaseData();
    if (!data || size <= 0 || !BufferFromData(data, size_t(size))) {
        buffer_ = nullptr;
        return false;
    }
    if (!AttachNotify()) return false;
    // Marks a sound that came from memory; -1 means nothing is prepared.
    prepared_ = -2;
    return true;
}

bool CDSBuf::Unprepare() {
    ReleaseData();
    return true;
}

bool CDSBuf::SetLoopCount(int32_t count) {
    loopCount_.store(count);
    return true;
}

bool CDSBuf::Play() {
    notices::Deliver();
    if (!pendingError_.empty()) {
        std::string text;
        text.swap(pendingError_);
        notices::Error(text);
    }
    if (!buffer_) {
        notices::Error("サウンドバッファが読み込まれていない状態で再生されました");
        return false;
    }
    if (IsPlaying()) return true;
    std::lock_guard<std::mutex> g(playOwner_);
    if (loopCount_.load() == 1) {
        buffer_->Stop();
        buffer_->SetCurrentPosition(0);
        endEvent_.Reset();
        startTime_.store(SoundClock());
        buffer_->Play(0, 0, 0);
        mode_.store(0);
        return true;
    }
    // Until the play thread stores the real start time, the negative value makes GetPos() return
    // 0.
    startTime_.store(-1);
    stopEvent_.Reset();
    // A thread that ended by itself after its last loop is still unjoined here, and must be joined
    // before the next Start.
    playThread_.Join();
    mode_.store(1);
    if (!playThread_.Start([this] { PlayThread(); })) {
        mode_.store(0);
        notices::Error("再生スレッドの作成に失敗しました");
        return false;
    }
    return true;
}

void CDSBuf::PlayThread() {
    IDirectSoundBuffer* b = buffer_.Get();
    // Read once: a sound started endless stays so until stopped, whatever the loop count becomes
    // later.
    const bool endless = loopCount_.load() == 0;
    b->Stop();
    b->SetCurrentPosition(0);
    // Reset after the Stop, since stopping a sounding buffer can signal the end event and would
    // count as a finished pass.
    endEvent_.Reset();
    startTime_.store(SoundClock());
    b->Play(0, 0, endless ? DSBPLAY_LOOPING : 0);
    if (endless) {
        stopEvent_.Wait();
        b->Stop();
        return;
    }
    platform::Event* events[2] = {&stopEvent_, &endEvent_};
    int ends = 0;
    for (;;) {
        if (platform::Event::WaitAny(events, 2) == 0) break;
        ++ends;
        // Read again at each end, so a change takes effect while playing. With 3, ends 1 and 2
        // restart the sound and end 3 leaves; a change to 0 keeps it restarting until the stop
        // event.
        const int32_t count = loopCount_.load();
        if (count != 0 && ends >= count) break;
        b->Stop();
        b->SetCurrentPosition(0);
        b->Play(0, 0, 0);
    }
    b->Stop();
}

bool CDSBuf::Stop() {
    std::lock_guard<std::mutex> g(playOwner_);
    if (playThread_.IsRunning()) {
        stopEvent_.Set();
        // The timeout only brings up a notice; the Join below still waits for as long as the
        // thread takes.
        if (!playThread_.WaitFor(kStopWaitMs)) notices::Error("CDSBuf::Stop()\nタイムアウト");
        playThread_.Join();
        stopEvent_.Reset();
    } else if (mode_.load() == 0 && buffer_) {
        buffer_->Stop();
    }
    playThread_.Join();
    return true;
}

bool CDSBuf::IsPlaying() {
    // The buffer is briefly stopped between counted passes, so its status would flicker; the
    // running thread is what counts as playing.
    if (mode_.load() == 1) return playThread_.IsRunning();
    uint32_t status = 0;
    return buffer_ && Succeeded(buffer_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

bool CDSBuf::Fade(int32_t duration, int32_t volume, bool stopAfter) {
    StopFade();
    fadeDuration_ = duration;
    fadeTarget_ = ClampPercent(volume);
    fadeStopAfter_ = stopAfter;
    if (duration != 0) {
        std::lock_guard<std::mutex> g(fadeOwner_);
        return fadeThread_.Start([this] { FadeThread(); });
    }
    if (buffer_) buffer_->SetVolume(PercentToHundredthsDb(fadeTarget_));
    if (stopAfter) Stop();
    return true;
}

void CDSBuf::FadeThread() {
    IDirectSoundBuffer* b = buffer_.Get();
    int32_t p0 = 0;
    if (b) {
        int32_t v = DSBVOLUME_MIN;
        if (Succeeded(b->GetVolume(&v))) p0 = HundredthsDbToPercent(v);
    }
    const int64_t target = fadeTarget_;
    const int64_t duration = fadeDuration_;
    const uint32_t t0 = SoundClock();
    for (;;) {
        if (fadeStopEvent_.Wait(0)) break;
        // Differences of the 32-bit clock are taken unsigned, the level in signed 64 bits.
        const int64_t elapsed = uint32_t(SoundClock() - t0);
        if (elapsed >= duration) break;
        // A straight line in percent, not in decibels: from 100 to 0 over 1000 ms, 500 ms in gives
        // 100 + (-100 * 500 / 1000) = 50.
        if (b) b->SetVolume(PercentToHundredthsDb(p0 + (target - p0) * elapsed / duration));
        if (fadeStopEvent_.Wait(kFadeStepMs)) break;
    }
    // Reached on an early stop too, so StopFade() jumps to the target volume and still carries out
    // a requested stop.
    if (b) b->SetVolume(PercentToHundredthsDb(target));
    if (fadeStopAfter_) Stop();
}

bool CDSBuf::StopFade() {
    std::lock_guard<std::mutex> g(fadeOwner_);
    if (fadeThread_.IsRunning()) {
        fadeStopEvent_.Set();
        if (!fadeThread_.WaitFor(kStopWaitMs)) notices::Error("CDSBuf::StopFade()\nタイムアウト");
        fadeThread_.Join();
        fadeStopEvent_.Reset();
    }
    fadeThread_.Join();
    return true;
}

bool CDSBuf::IsFading() { return fadeThread_.IsRunning(); }

int32_t CDSBuf::GetPos() {
    const int64_t start = startTime_.load();
    if (!IsPlaying() || start < 0) return 0;
    // Unsigned subtraction keeps the result right when the 32-bit clock wraps between start and
    // now.
    return int32_t(SoundClock() - uint32_t(start));
}

}  // namespace pelko
