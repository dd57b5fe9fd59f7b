/*
 * Plays streamed tracks, one CMusic per channel, from prepare through a polling thread to release.
 * Preparing stops what ran before, takes the source, makes a device buffer sized from its format
 * and sets loop points and volume; Play then starts the stream thread, which polls until the
 * streamer has no more or stopEvent_ is set. Fades run on a thread of their own that moves the
 * mixer level, and can end the track by setting that same event. Locks are taken in the order
 * control_, fadeOwner_, then bufferLock_ or sourceLock_, and those last two are not nested here.
 */
#include "sound/music/music.h"

#include <cstdio>
#include <string>

#include <algorithm>

#include "sound/common/notices.h"
#include "sound/effect/volume_scale.h"

namespace pelko {

using namespace dsound;

namespace {

void TimeoutLine(const char* who) {
    std::string line = who;
    line += "\nタイムアウト\n";
    notices::Debug(line);
}

}  // namespace

// ---- mixer

CMusicMixer::~CMusicMixer() {
    // The fade thread uses this object, so it has to be joined before the members go.
    std::lock_guard<std::mutex> g(fadeOwner_);
    EndThread("CMusicMixer::~CMusicMixer()");
}

// Call with fadeOwner_ held. The result only tells whether the thread ended within the wait: the
// join follows either way, so on return no fade thread is left.
bool CMusicMixer::EndThread(const char* who) {
    bool inTime = true;
    if (fade_.HasHandle()) {
        fadeStop_.Set();
        if (!fade_.WaitFor(CMusic::kStopWaitMs)) {
            TimeoutLine(who);
            inTime = false;
        }
        fade_.Join();
    }
    // A signal the thread did not take must not end the next one.
    fadeStop_.Reset();
    return inTime;
}

bool CMusicMixer::Fade(int32_t duration, int32_t volume, bool stopAfter) {
    std::lock_guard<std::mutex> g(fadeOwner_);
    // The old fade ends before its parameters are overwritten. The level stays where that fade
    // left it, and the new one starts from there.
    EndThread("CMusicMixer::Fade()");
    const double target = ClampPercent(volume) / 100.0;
    duration_.store(duration);
    stopAfter_.store(stopAfter);
    target_.store(target);
    // This branch also keeps a duration of 0 away from the division in FadeThread.
    if (duration <= 0) {
        // At once: no thread is needed to reach the target.
        level_.store(target);
        if (owner_) owner_->ApplyVolume();
        // Signals instead of calling Stop, which would come back through StopFade to fadeOwner_,
        // already held here.
        if (stopAfter && owner_) owner_->SignalStop();
        return true;
    }
    return fade_.Start([this] { FadeThread(); });
}

void CMusicMixer::FadeThread() {
    if (!timer_ || !owner_) return;
    const double l0 = level_.load();
    const double target = target_.load();
    const int32_t duration = duration_.load();
    // Change in level per millisecond: from 1.0 to 0 over 1000 ms it is -0.001, so after 250 ms
    // the level is 0.75.
    const double step = (target - l0) / duration;
    const uint32_t t0 = timer_->Get();
    while (!fadeStop_.Wait(1)) {
        // Unsigned subtraction gives the right distance even when the timer wraps past zero
        // between the two readings.
        const int32_t elapsed = int32_t(timer_->Get() - t0);
        if (elapsed >= duration) {
            // Stores the target itself, so late polling or rounding can't leave the level beside
            // it.
            level_.store(target);
            owner_->ApplyVolume();
            break;
        }
        level_.store(l0 + elapsed * step);
        owner_->ApplyVolume();
    }
    // Only sets the event: calling Stop from here would make StopFade wait for this very thread.
    if (stopAfter_.load()) owner_->SignalStop();
}

bool CMusicMixer::StopFade() {
    std::lock_guard<std::mutex> g(fadeOwner_);
    if (!fade_.HasHandle()) return true;
    const bool inTime = EndThread("CMusicMixer::StopFade()");
    // A fade that is cut short ends at its target, not at the level it had reached.
    level_.store(target_.load());
    if (owner_) owner_->ApplyVolume();
    return inTime;
}

bool CMusicMixer::SetVolume(float percent) {
    volume_.store(percent / 100.0);
    return owner_ && owner_->ApplyVolume();
}

bool CMusicMixer::SetMute(bool mute) {
    mute_.store(mute);
    return owner_ && owner_->ApplyVolume();
}

// ---- music object

CMusic::CMusic(IDirectSound* device, IZLDFile2* archive, IXXILoader* xxi, ITimer* timer, IVolumeValancer* volumes,
               float masterVolume, bool mute, bool globalFocus)
    : globalFocus_(globalFocus),
      device_(device),
      archive_(archive),
      xxi_(Ref<IXXILoader>::Share(xxi)),
      timer_(timer),
      volumes_(volumes),
      mixer_(this, timer) {
    if (archive_) archive_->AddRef();
    mixer_.SetVolume(masterVolume);
    mixer_.SetMute(mute);
}

CMusic::~CMusic() {
    {
        std::lock_guard<std::mutex> g(control_);
        // Both threads must be gone before the buffer and source are dropped, because StreamThread
        // works with plain pointers to them.
        StopLocked();
        stream_.Join();
    }
    {
        std::lock_guard<std::mutex> g(bufferLock_);
        buffer_ = nullptr;
    }
    {
        std::lock_guard<std::mutex> g(sourceLock_);
        source_ = nullptr;
    }
    xxi_ = nullptr;
    if (archive_) archive_->Release();
}

int CMusic::Release() {
    // The destructor is private, so objects live on the heap and end here with the last reference.
    const int n = refs_.fetch_sub(1) - 1;
    if (n == 0) delete this;
    return n;
}

void* CMusic::GetInterface(const InterfaceID& id) {
    // Each facet is cast to its exact interface before it becomes a void pointer, since the caller
    // casts back to that same type. The pointers add no reference and last only as long as this
    // object. Unknown ids give null, which callers take as not supported.
    if (id == IID_MusicLoop) return static_cast<IMusicLoop*>(&loop_);
    if (id == IID_MusicMixer) return static_cast<IMusicMixer*>(&mixer_);
    if (id == IID_MusicMixer2) return static_cast<IMusicMixer2*>(&mixer_);
    if (id == IID_MusicPos) return static_cast<IMusicPos*>(&pos_);
    if (id == IID_MusicSeek) return static_cast<IMusicSeek*>(&seek_);
    if (id == IID_MusicSampleData) return static_cast<IMusicSampleData*>(&samples_);
    return nullptr;
}

bool CMusic::SetLoopCount(int32_t count) {
    loops_.count.store(count);
    return true;
}

IDirectSoundBuffer* CMusic::StreamBuffer() {
    std::lock_guard<std::mutex> g(bufferLock_);
    return buffer_.Get();
}

bool CMusic::PrepareSource(Ref<ISoundData> source, const BgiRow* row) {
    std::lock_guard<std::mutex> g(control_);
    StopLocked();
    UnprepareLocked();
    // The order matters: MakeBuffer needs the format that Adopt stores, and Finish sets the volume
    // on the new buffer. The first failure ends the chain and the result is false, with the former
    // track already gone.
    return Adopt(std::move(source)) && MakeBuffer() && Finish(row);
}

bool CMusic::Adopt(Ref<ISoundData> source) {
    if (!source) return false;
    Ref<CWaveFormat> f = Ref<CWaveFormat>::Adopt(CWaveFormat::Create());
    int64_t bytes;
    {
        std::lock_guard<std::mutex> s(sourceLock_);
        if (!f || !source->IsOpen() || !source->GetFormat(f.Get())) return false;
        format_ = f->Record();
        bytes = source->GetSize();
        source_ = std::move(source);
    }
    lengthMs_.store(BytesToMs(format_, bytes));
    // Returns the mixer to full level, so a track faded out earlier doesn't leave the next one
    // silent.
    mixer_.Fade(0, 100, false);
    return true;
}

bool CMusic::MakeBuffer() {
    if (!device_) return false;
    BufferDesc desc;
    desc.size = 36;
    // Volume control must be requested at creation, or SetVolume on the buffer would fail. Global
    // focus keeps the buffer audible while another application has the focus, and is fixed for the
    // life of the buffer.
    desc.flags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 |
                 (globalFocus_ ? DSBCAPS_GLOBALFOCUS : 0);
    // Two seconds of sound: 44100 Hz 16-bit stereo has 176400 bytes per second, giving 352800. The
    // product is made in 64 bits and capped, so a huge rate can't wrap to a small buffer.
    desc.bufferBytes = uint32_t(std::min<uint64_t>(uint64_t(format_.avgBytesPerSec) * 2, UINT32_MAX));
    desc.format = &format_;
    Ref<IDirectSoundBuffer> b;
    if (!Succeeded(device_->CreateSoundBuffer(&desc, b.Put(), nullptr)) || !b) return false;
    std::lock_guard<std::mutex> l(bufferLock_);
    buffer_ = std::move(b);
    return true;
}

bool CMusic::Finish(const BgiRow* row) {
    // Defaults come first, so a row with 0 for channel or volume doesn't inherit the previous
    // track's settings.
    volumeChannel_.store(1);
    bgiVolume_.store(100);
    if (row) {
        bgiColumn0_ = row->column0;
        loopStart_ = row->loopStart;
        loopEnd_ = row->loopEnd;
        if (int32_t(row->channel) > 0) volumeChannel_.store(int32_t(row->channel));
        if (int32_t(row->volume) > 0) bgiVolume_.store(int32_t(row->volume));
    } else {
        // Without a table the whole track loops.
        int64_t size;
        {
            std::lock_guard<std::mutex> s(sourceLock_);
            size = source_ ? source_->GetSize() : 0;
        }
        int64_t divisor = int64_t(format_.bitsPerSample) * format_.channels;
        if (divisor == 0) divisor = 32;
        loopStart_ = 0;
        // Turns bytes into samples per channel: 176400 bytes of 16-bit stereo are 176400 * 8 / 32
        // = 44100. A format that gives 0 bits is counted as 32 bits per sample frame, which avoids
        // a division by zero.
        loopEnd_ = uint32_t(size * 8 / divisor);
    }
    UpdateVolume();
    return true;
}

bool CMusic::Unprepare() {
    std::lock_guard<std::mutex> g(control_);
    return UnprepareLocked();
}

// Needs control_ held. The stream thread is stopped first, and only then are its buffer and source
// released. It may be called with nothing prepared.
bool CMusic::UnprepareLocked() {
    StopLocked();
    {
        std::lock_guard<std::mutex> l(bufferLock_);
        buffer_ = nullptr;
    }
    {
        std::lock_guard<std::mutex> s(sourceLock_);
        source_ = nullptr;
    }
    lengthMs_.store(0);
    return true;
}

bool CMusic::Play() {
    std::lock_guard<std::mutex> g(control_);
    if (stream_.IsRunning()) return false;
    // A thread that ended by itself still has to be joined before the worker can start again.
    stream_.Join();
    // A fade with stop-after may have set the event after the last stream ended; left set, it
    // would end the new thread at its first wait.
    stopEvent_.Reset();
    polls_.store(0);
    return stream_.Start([this] { StreamThread(); });
}

bool CMusic::Stop() {
    std::lock_guard<std::mutex> g(control_);
    return StopLocked();
}

// Expects control_ to be held and doesn't take it, as the mutex is not recursive. The result is
// true even when a wait ran over, because the join still ends the thread.
bool CMusic::StopLocked() {
    mixer_.StopFade();
    if (stream_.HasHandle()) {
        stopEvent_.Set();
        if (!stream_.WaitFor(kStopWaitMs)) TimeoutLine("CMusic::Stop()");
        stream_.Join();
        stopEvent_.Reset();
    }
    std::lock_guard<std::mutex> s(sourceLock_);
    // Rewinds only after the join, so the stream thread can't read on from the new position. A
    // seek made before a stop is therefore lost.
    if (source_) source_->Seek(0);
    return true;
}

bool CMusic::IsPlaying() { return stream_.IsRunning(); }

void CMusic::StreamThread() {
    IDirectSoundBuffer* buffer;
    ISoundData* source;
    // Both stay while the thread runs: everything that replaces them stops it first.
    {
        std::lock_guard<std::mutex> l(bufferLock_);
        buffer = buffer_.Get();
    }
    {
        std::lock_guard<std::mutex> s(sourceLock_);
        source = source_.Get();
    }
    if (!buffer || !source) return;
    // The streamer gets both locks along with the pointers, because GetSamples and ApplyVolume use
    // the same source and buffer from other threads.
    MusicStreamer streamer(buffer, bufferLock_, source, sourceLock_, format_, loopStart_, loopEnd_, loops_,
                           playPosition_);
    if (streamer.Start()) {
        // The wait doubles as the pause between polls, about 1 ms, and lets a stop be noticed
        // without waiting for the data to end.
        while (!stopEvent_.Wait(1)) {
            const bool more = streamer.Poll();
            polls_.fetch_add(1);
            if (!more) break;
        }
    }
    streamer.Finish();
}

int32_t CMusic::GetPos() {
    std::lock_guard<std::mutex> s(sourceLock_);
    return source_ ? BytesToMs(format_, playPosition_.load()) : 0;
}

bool CMusic::Seek(int32_t ms) {
    std::lock_guard<std::mutex> g(control_);
    // Refused while streaming, since moving the source would pull the data away from under the
    // stream thread.
    if (stream_.IsRunning()) return false;
    std::lock_guard<std::mutex> s(sourceLock_);
    if (!source_) return false;
    const int64_t bytes = MsToBytes(format_, ms);
    // The source takes a 32-bit byte position, so a time that converts to a negative or larger
    // offset is refused rather than cut down.
    return bytes >= 0 && bytes <= INT32_MAX && source_->Seek(int32_t(bytes));
}

bool CMusic::GetFormat(IWaveFormat* format) {
    std::lock_guard<std::mutex> s(sourceLock_);
    return source_ && format && source_->GetFormat(format);
}

bool CMusic::GetSamples(void* dst, int32_t position, int32_t bytes, int32_t* delivered) {
    if (!dst) return false;
    std::lock_guard<std::mutex> s(sourceLock_);
    if (!source_) return false;
    // The stream thread reads from the same source, so its position is saved and put back, on
    // failure too. The lock is held throughout, and no other read can fall between the seeks.
    const int32_t was = source_->GetPosition();
    if (source_->Seek(position) && source_->Read(dst, bytes, delivered) && source_->Seek(was)) return true;
    source_->Seek(was);
    return false;
}

bool CMusic::UpdateVolume() {
    // A channel's factor: 1 without a volume source, 0 while muted, else its volume clamped to 0..100.
    auto factor = [this](int channel) {
        if (!volumes_) return 1.0;
        if (volumes_->GetMute(channel)) return 0.0;
        return ClampPercent(volumes_->GetVolume(channel)) / 100.0;
    };
    // Channel 0 acts on top of the track's own channel: with that at 50, channel 0 at 80 and a
    // track volume of 50, the factor is 0.5 * 0.8 * 0.5 = 0.2. It is cached so that the fade
    // thread can apply volume without asking the volume source.
    channelFactor_.store(factor(volumeChannel_.load()) * factor(0) * bgiVolume_.load() / 100.0);
    return ApplyVolume();
}

bool CMusic::ApplyVolume() {
    const int32_t v = LevelToHundredthsDb(mixer_.Level() * channelFactor_.load());
    std::lock_guard<std::mutex> l(bufferLock_);
    // No buffer counts as success: the factors are kept, and Finish applies them once a buffer
    // exists.
    if (!buffer_) return true;
    return Succeeded(buffer_->SetVolume(v));
}

// ---- music system

CMusicSystem::CMusicSystem(IZLDFile2* archive, IXXILoader* xxi, bool globalFocus)
    : globalFocus_(globalFocus), archive_(archive), xxi_(Ref<IXXILoader>::Share(xxi)) {
    if (archive_) archive_->AddRef();
}

CMusicSystem::~CMusicSystem() {
    // Gives up the system's references while device_ is still held, since the music objects only
    // borrow the device.
    for (auto& [channel, music] : music_) music->Release();
    music_.clear();
    xxi_ = nullptr;
    if (archive_) archive_->Release();
}

int CMusicSystem::Release() {
    const int n = --refs_;
    if (n == 0) delete this;
    return n;
}

void CMusicSystem::SetDevice(IDSPointer* pointer, ITimer* timer) {
    // Reaches only music objects made afterwards; existing ones keep the device and timer they
    // were built with. A null argument leaves the former value.
    if (pointer) device_ = Ref<IDirectSound>::Share(pointer->GetDirectSound());
    if (timer) timer_ = timer;
}

CMusic* CMusicSystem::GetMusic(int32_t channel) {
    auto it = music_.find(channel);
    if (it != music_.end()) return it->second;
    auto* m = new (std::nothrow)
        CMusic(device_.Get(), archive_, xxi_.Get(), timer_, volumes_, master_, mute_, globalFocus_);
    // The map keeps the object's first reference and callers borrow it. A failed allocation is not
    // recorded, so the next request tries again.
    if (m) music_[channel] = m;
    return m;
}

void CMusicSystem::UpdateVolumes() {
    for (auto& [channel, music] : music_) music->UpdateVolume();
}

// ---- music side

CPlaxMusic::CPlaxMusic(CMusicSystem* system) : system_(system) {
    if (system_) system_->AddRef();
}

CPlaxMusic::~CPlaxMusic() {
    // These pointers are borrowed, so they are dropped without Release, and before the system that
    // owns the objects may go away.
    music_.clear();
    if (system_) system_->Release();
}

CMusic* CPlaxMusic::GetMusic(int32_t channel, bool create) {
    if (!system_) return nullptr;
    auto it = music_.find(channel);
    if (it != music_.end()) return it->second;
    // A channel counts as known only once it was requested here with create true, even if the
    // system already holds an object for it.
    if (!create) return nullptr;
    CMusic* m = system_->GetMusic(channel);
    if (m) music_[channel] = m;
    return m;
}

}  // namespace pelko
