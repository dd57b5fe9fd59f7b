// The component "PelkoSoundEngine" and its script library: thin entries over
// the engine's sound side (sound channels) and music side (music channels).
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "base/fileutil.h"
#include "include/istring.h"
#include "include/sound_engine.h"
#include "sound/engine/engine.h"

namespace pelko {

namespace {

// Holds the single engine, owned here and built inside the function so it exists on first use. The
// pointer is null before CreateComponent and after DestroyComponent, so a caller must test it.
std::unique_ptr<CPelkoSoundEngine>& Slot() {
    static std::unique_ptr<CPelkoSoundEngine> engine;
    return engine;
}

// The engine when it runs (started now if need be), else null.
CPelkoSoundEngine* Running() {
    // Init is called on each use, not once at creation, so the engine starts with the first entry
    // that needs it. When it returns false the entry sees no engine and gives its false, 0 or null
    // answer.
    CPelkoSoundEngine* e = Slot().get();
    return e && e->Init() ? e : nullptr;
}

// With create false, a channel that has not been asked for stays unmade and the result is null.
// Only entries that prepare a track or set loop data pass true; play, stop and query calls must
// not bring a channel into being.
CMusic* MusicOf(int channel, bool create = false) {
    CPelkoSoundEngine* e = Running();
    return e && e->Music() ? e->Music()->GetMusic(channel, create) : nullptr;
}

// GetInterface hands back a void pointer, so the cast is unchecked: Facet must be the very
// interface that id names. With Facet void the result serves only as a test for presence. The
// facet lives inside the music object and carries no reference of its own.
template <class Facet>
Facet* MusicFacet(int channel, const InterfaceID& id) {
    CMusic* m = MusicOf(channel);
    return m ? static_cast<Facet*>(m->GetInterface(id)) : nullptr;
}

// Looks up without creating, so a channel that was never prepared gives null, and the callers turn
// that into false or 0.
CSoundChannel* SoundChannelOf(int channel) {
    CPelkoSoundEngine* e = Running();
    return e && e->Sound() ? e->Sound()->GetChannel(channel, false) : nullptr;
}

IMusicMixer* SoundMixer(int channel) {
    CSoundChannel* c = SoundChannelOf(channel);
    return c ? CPlaxSound::MixerOf(c->buffer) : nullptr;
}

// The largest file a sound can come from: the largest sound buffer there is.
constexpr uint32_t kMaxSoundFileBytes = dsound::DSBSIZE_MAX;

// ---- the script's functions, in table order

void SetGlobalFocus(native::BoolWord flag) {
    // Goes to Slot rather than Running, so setting the flag does not start the engine. Only the
    // low byte of the script's word counts: 0x100 reads as false, 0x101 as true.
    if (CPelkoSoundEngine* e = Slot().get()) e->SetGlobalFocus((flag.value & 0xFF) != 0);
}

bool Music_IsExist(int number) {
    CPelkoSoundEngine* e = Running();
    return e && e->MusicSystem() && e->MusicSystem()->IsExist(number);
}

bool Music_Prepare(int channel, int number) {
    // Creates the channel's object on demand, which makes this the usual first call for a channel;
    // Music_Play on a channel without an object returns false.
    CMusic* m = MusicOf(channel, true);
    return m && m->Prepare(number);
}

bool Music_Unprepare(int channel) {
    CMusic* m = MusicOf(channel);
    return m && m->Unprepare();
}

bool Music_Play(int channel) {
    CMusic* m = MusicOf(channel);
    return m && m->Play();
}

bool Music_Stop(int channel) {
    CMusic* m = MusicOf(channel);
    return m && m->Stop();
}

bool Music_IsPlay(int channel) {
    CMusic* m = MusicOf(channel);
    return m && m->IsPlaying();
}

bool Music_SetLoopCount(int channel, int count) {
    // Creates the object if need be, so the count may be set before Music_Prepare. It is kept in
    // the music object, and the prepare steps do not reset it.
    CMusic* m = MusicOf(channel, true);
    auto* loop = m ? static_cast<IMusicLoop*>(m->GetInterface(IID_MusicLoop)) : nullptr;
    return loop && loop->SetLoopCount(count);
}

// A result of 0 may also mean that the channel has no music object.
int Music_GetLoopCount(int channel) {
    auto* loop = MusicFacet<IMusicLoop>(channel, IID_MusicLoop);
    return loop ? loop->GetLoopCount() : 0;
}

// Loop points come only from the BGI table: the object answers no loop-position facet.
bool Music_SetLoopStartPos(int channel, int) {
    // The channel's music object is made here even though the call then reports false for want of
    // the facet.
    CMusic* m = MusicOf(channel, true);
    return m && m->GetInterface(IID_MusicLoopPos);
}

bool Music_SetLoopEndPos(int channel, int) {
    CMusic* m = MusicOf(channel, true);
    return m && m->GetInterface(IID_MusicLoopPos);
}

bool Music_Fade(int channel, int duration, int volume, int stopAfter) {
    auto* mixer = MusicFacet<IMusicMixer>(channel, IID_MusicMixer);
    // Any non-zero stopAfter asks for the track to end with the fade. The mixer clamps volume to a
    // percentage, and a duration of 0 or less takes effect at once.
    return mixer && mixer->Fade(duration, volume, stopAfter != 0);
}

bool Music_StopFade(int channel) {
    auto* mixer = MusicFacet<IMusicMixer>(channel, IID_MusicMixer);
    // Stopping a fade jumps to its target level instead of staying at the level reached. False can
    // mean that the channel has no object, or that the fade thread ended later than the allowed
    // wait.
    return mixer && mixer->StopFade();
}

bool Music_IsFade(int channel) {
    auto* mixer = MusicFacet<IMusicMixer>(channel, IID_MusicMixer);
    return mixer && mixer->IsFading();
}

// No pause facet either.
bool Music_Pause(int channel) { return MusicFacet<void>(channel, IID_MusicPause) != nullptr; }
bool Music_Restart(int channel) { return MusicFacet<void>(channel, IID_MusicPause) != nullptr; }
bool Music_IsPause(int channel) { return MusicFacet<void>(channel, IID_MusicPause) != nullptr; }

int Music_GetPos(int channel) {
    auto* pos = MusicFacet<IMusicPos>(channel, IID_MusicPos);
    // 0 stands both for the start of a track and for a channel without music, so it can't serve as
    // a test for playing; Music_IsPlay is the call for that.
    return pos ? pos->GetPos() : 0;
}

int Music_GetLength(int channel) {
    auto* pos = MusicFacet<IMusicPos>(channel, IID_MusicPos);
    return pos ? pos->GetLength() : 0;
}

// No sample-position facet.
int Music_GetSamplePos(int channel) { return MusicFacet<void>(channel, IID_MusicSamplePos) ? 1 : 0; }
int Music_GetSampleLength(int channel) { return MusicFacet<void>(channel, IID_MusicSamplePos) ? 1 : 0; }

bool Music_Seek(int channel, int ms) {
    auto* seek = MusicFacet<IMusicSeek>(channel, IID_MusicSeek);
    // Fails while the track is playing and when nothing is prepared, so a script has to stop first
    // and seek afterwards.
    return seek && seek->Seek(ms);
}

int Music_MillisecondsToSamples(int ms, int samplesPerSec) {
    // The product needs 64 bits: 60000 ms at 48000 samples per second gives 2880000000, beyond a
    // 32-bit int, before the division brings it down to 2880000. The division drops any fraction
    // of a sample.
    return int32_t(int64_t(ms) * samplesPerSec / 1000);
}

bool Music_GetFormat(int channel, int* rate, int* bits, int* channels) {
    auto* data = MusicFacet<IMusicSampleData>(channel, IID_MusicSampleData);
    if (!data) return false;
    Ref<CWaveFormat> f = Ref<CWaveFormat>::Adopt(CWaveFormat::Create());
    // The outputs are written only after the format has been read, so on failure the caller's
    // variables keep their values. Each output pointer may be null when that value isn't wanted.
    if (!f || !data->GetFormat(f.Get())) return false;
    if (rate) *rate = int32_t(f->GetSamplesPerSec());
    if (bits) *bits = f->GetBitsPerSample();
    if (channels) *channels = f->GetChannels();
    return true;
}

bool Sound_IsExist(int number) {
    CPelkoSoundEngine* e = Running();
    return e && e->SoundSet() && e->SoundSet()->IsExistData(number);
}

bool Sound_Prepare(int channel, int number) {
    CPelkoSoundEngine* e = Running();
    return e && e->Sound() && e->Sound()->Prepare(channel, number);
}

bool Sound_Unprepare(int channel) {
    CPelkoSoundEngine* e = Running();
    return e && e->Sound() && e->Sound()->Unprepare(channel);
}

bool Sound_Play(int channel) {
    CPelkoSoundEngine* e = Running();
    return e && e->Sound() && e->Sound()->Play(channel);
}

bool Sound_Stop(int channel) {
    CSoundChannel* c = SoundChannelOf(channel);
    // Stops the buffer but keeps the channel and its data; Sound_Unprepare is what removes them.
    // The buffer needs no null test because GetChannel adds a channel only once it has one.
    return c && c->buffer->Stop();
}

bool Sound_IsPlay(int channel) {
    CSoundChannel* c = SoundChannelOf(channel);
    return c && c->buffer->IsPlaying();
}

bool Sound_Fade(int channel, int duration, int volume, int stopAfter) {
    CPelkoSoundEngine* e = Running();
    return e && e->Sound() && e->Sound()->Fade(channel, duration, volume, stopAfter != 0);
}

bool Sound_StopFade(int channel) {
    IMusicMixer* m = SoundMixer(channel);
    return m && m->StopFade();
}

bool Sound_IsFade(int channel) {
    IMusicMixer* m = SoundMixer(channel);
    return m && m->IsFading();
}

int Sound_GetTimeLength(int channel) {
    CPelkoSoundEngine* e = Running();
    return e && e->Sound() ? e->Sound()->GetTimeLength(channel) : 0;
}

int Sound_GetGroupNum(int channel) {
    CSoundChannel* c = SoundChannelOf(channel);
    // 0 is also the answer for a channel that has not been prepared.
    return c ? c->group : 0;
}

int Sound_GetGroupNumFromDataNum(int number) {
    CPelkoSoundEngine* e = Running();
    // Works from the data number alone, so no channel has to be prepared first.
    return e && e->Sound() ? e->Sound()->GroupOf(number) : 0;
}

bool Sound_PrepareFromFile(int channel, IString* path) {
    // The file is read before the engine is asked to start.
    if (!path || !path->Get()) return false;
    base::CFileReader file;
    if (!file.Open(path->Get())) return false;
    const uint32_t size = file.GetSize();
    // An empty file is refused here, and the upper bound also keeps the later conversion of size
    // to int32_t from turning negative.
    if (size == 0 || size > kMaxSoundFileBytes) return false;
    std::vector<uint8_t> bytes;
    try {
        // Running out of memory becomes a plain false, so the exception doesn't travel out into
        // the script call.
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A short read or a failed close rejects the whole file before any channel is touched, so what
    // the channel held before stays as it was.
    if (!file.Read(bytes.data(), size) || !file.Close()) return false;
    CPelkoSoundEngine* e = Running();
    return e && e->Sound() && e->Sound()->PrepareFromMemory(channel, bytes.data(), int32_t(size));
}

const NativeFunction kFunctions[] = {
    MOORVALE_NATIVE(SetGlobalFocus),
    MOORVALE_NATIVE(Music_IsExist),
    MOORVALE_NATIVE(Music_Prepare),
    MOORVALE_NATIVE(Music_Unprepare),
    MOORVALE_NATIVE(Music_Play),
    MOORVALE_NATIVE(Music_Stop),
    MOORVALE_NATIVE(Music_IsPlay),
    MOORVALE_NATIVE(Music_SetLoopCount),
    MOORVALE_NATIVE(Music_GetLoopCount),
    MOORVALE_NATIVE(Music_SetLoopStartPos),
    MOORVALE_NATIVE(Music_SetLoopEndPos),
    MOORVALE_NATIVE(Music_Fade),
    MOORVALE_NATIVE(Music_StopFade),
    MOORVALE_NATIVE(Music_IsFade),
    MOORVALE_NATIVE(Music_Pause),
    MOORVALE_NATIVE(Music_Restart),
    MOORVALE_NATIVE(Music_IsPause),
    MOORVALE_NATIVE(Music_GetPos),
    MOORVALE_NATIVE(Music_GetLength),
    MOORVALE_NATIVE(Music_GetSamplePos),
    MOORVALE_NATIVE(Music_GetSampleLength),
    MOORVALE_NATIVE(Music_Seek),
    MOORVALE_NATIVE(Music_MillisecondsToSamples),
    MOORVALE_NATIVE(Music_GetFormat),
    MOORVALE_NATIVE(Sound_IsExist),
    MOORVALE_NATIVE(Sound_Prepare),
    MOORVALE_NATIVE(Sound_Unprepare),
    MOORVALE_NATIVE(Sound_Play),
    MOORVALE_NATIVE(Sound_Stop),
    MOORVALE_NATIVE(Sound_IsPlay),
    MOORVALE_NATIVE(Sound_Fade),
    MOORVALE_NATIVE(Sound_StopFade),
    MOORVALE_NATIVE(Sound_IsFade),
    MOORVALE_NATIVE(Sound_GetTimeLength),
    MOORVALE_NATIVE(Sound_GetGroupNum),
    MOORVALE_NATIVE(Sound_GetGroupNumFromDataNum),
    MOORVALE_NATIVE(Sound_PrepareFromFile),
};
// Adding or dropping a table row without changing this count stops the build, which guards against
// an accidental edit.
static_assert(std::size(kFunctions) == 37);

// Adapts CreateComponent to the signature the component descriptor expects; the argument is
// ignored.
bool Create(void*) { return CreateComponent(); }

}  // namespace

// Gives the engine without starting it, and null when there is none.
CPelkoSoundEngine* Engine() { return Slot().get(); }

bool CreateComponent() {
    // The old engine is destroyed before the new one is constructed. A single reset with the new
    // pointer would build the second engine while the first was still alive.
    Slot().reset();
    Slot().reset(new (std::nothrow) CPelkoSoundEngine());
    return true;
}

void DestroyComponent() { Slot().reset(); }

const NativeFunction* GetFunction(const char* name) {
    return FindNativeFunction(kFunctions, std::size(kFunctions), name);
}

// ---- the parts engine's calls

bool SoundInit() { return Running() != nullptr; }

bool SoundPrepare(int32_t channel, int32_t number) { return Sound_Prepare(channel, number); }

bool SoundPrepareFromMemory(int32_t channel, const uint8_t* data, int32_t size) {
    CPelkoSoundEngine* e = Running();
    return e && e->Sound() && e->Sound()->PrepareFromMemory(channel, data, size);
}

bool SoundUnprepare(int32_t channel) { return Sound_Unprepare(channel); }
bool SoundPlay(int32_t channel) { return Sound_Play(channel); }

bool SoundFade(int32_t channel, int32_t duration, int32_t volume, bool stopAfter) {
    return Sound_Fade(channel, duration, volume, stopAfter ? 1 : 0);
}

int32_t SoundGetTimeLength(int32_t channel) { return Sound_GetTimeLength(channel); }

// The returned buffer is borrowed: no reference is added for the caller, and unpreparing the
// channel removes it from the buffer table.
IMusic* SoundChannel(int32_t channel) {
    CSoundChannel* c = SoundChannelOf(channel);
    return c ? c->buffer : nullptr;
}

}  // namespace pelko

const ComponentDescriptor kPelkoSoundEngineComponent{
    .name = "PelkoSoundEngine",
    .create = pelko::Create,
    .release = pelko::DestroyComponent,
};

// Built from the same table GetFunction searches, so a function added there is reachable both
// ways.
const NativeLibrary kPelkoSoundEngineLibrary{"PelkoSoundEngine", pelko::kFunctions, std::size(pelko::kFunctions)};
