#pragma once
// The sound device the engine plays through: a software stand-in for the
// DirectSound objects it was written against. Buffers hold PCM, are written
// through Lock/Unlock (two regions when the lock wraps), play once or looping,
// and are mixed into 44,100 Hz 16-bit stereo. Numeric values of flags, limits
// and result codes keep their DirectSound values, since callers and stored
// settings carry them. Every method may be called from any thread.
#include <cstdint>

#include "include/guid.h"
#include "include/interface.h"

namespace dsound {

using Result = int32_t;  // 0 success, negative failure

inline constexpr Result DS_OK = 0;
inline constexpr Result DSERR_ALLOCATED = int32_t(0x8878000Au);
inline constexpr Result DSERR_CONTROLUNAVAIL = int32_t(0x8878001Eu);
inline constexpr Result DSERR_INVALIDPARAM = int32_t(0x80070057u);
inline constexpr Result DSERR_INVALIDCALL = int32_t(0x88780032u);
inline constexpr Result DSERR_GENERIC = int32_t(0x80004005u);
inline constexpr Result DSERR_PRIOLEVELNEEDED = int32_t(0x88780046u);
inline constexpr Result DSERR_OUTOFMEMORY = int32_t(0x8007000Eu);
inline constexpr Result DSERR_BADFORMAT = int32_t(0x88780064u);
inline constexpr Result DSERR_UNSUPPORTED = int32_t(0x80004001u);
inline constexpr Result DSERR_NODRIVER = int32_t(0x88780078u);
inline constexpr Result DSERR_ALREADYINITIALIZED = int32_t(0x88780082u);
inline constexpr Result DSERR_UNINITIALIZED = int32_t(0x887800AAu);
inline constexpr Result DSERR_NOAGGREGATION = int32_t(0x80040110u);
inline constexpr Result DSERR_NOINTERFACE = int32_t(0x80004002u);

inline constexpr bool Succeeded(Result r) { return r >= 0; }

// Buffer capability flags.
inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr uint32_t DSBCAPS_STATIC = 0x00000002;
inline constexpr uint32_t DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr uint32_t DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr uint32_t DSBCAPS_STICKYFOCUS = 0x00004000;
inline constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

// Play, lock and status flags.
inline constexpr uint32_t DSBPLAY_LOOPING = 0x00000001;
inline constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x00000002;
inline constexpr uint32_t DSBSTATUS_PLAYING = 0x00000001;
inline constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x00000002;
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x00000004;

// Cooperative levels.
inline constexpr uint32_t DSSCL_NORMAL = 1;
inline constexpr uint32_t DSSCL_PRIORITY = 2;
inline constexpr uint32_t DSSCL_EXCLUSIVE = 3;
inline constexpr uint32_t DSSCL_WRITEPRIMARY = 4;

// Limits.
inline constexpr int32_t DSBVOLUME_MIN = -10000;  // hundredths of a decibel; exact silence
inline constexpr int32_t DSBVOLUME_MAX = 0;
inline constexpr int32_t DSBPAN_LEFT = -10000;
inline constexpr int32_t DSBPAN_CENTER = 0;
inline constexpr int32_t DSBPAN_RIGHT = 10000;
inline constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
inline constexpr uint32_t DSBFREQUENCY_MIN = 100;
inline constexpr uint32_t DSBFREQUENCY_MAX = 200000;
inline constexpr uint32_t DSBSIZE_MIN = 4;
inline constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;
// The one notification offset this device supports: the moment a playing buffer stops.
inline constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFF;

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The 18-byte wave format record of the Windows layout.
#pragma pack(push, 1)
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

// The buffer description; `size` is 20 (the older form) or 36.
struct BufferDesc {
    uint32_t size = 36;
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    uint32_t reserved = 0;
    const WaveFormat* format = nullptr;
    InterfaceID algorithm3D{};
};

struct BufferCaps {
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
};

// What a notification position signals: an event of the caller's, which must
// outlive the buffer or be taken off it with SetNotificationPositions(0, ...).
class INotifySignal {
public:
    virtual void Signal() = 0;
protected:
    ~INotifySignal() = default;
};

struct PositionNotify {
    uint32_t offset = DSBPN_OFFSETSTOP;
    INotifySignal* signal = nullptr;
};

class IDirectSoundNotify : public IInterface {
public:
    // Only DSBPN_OFFSETSTOP is supported; refused while the buffer plays.
    // The signal fires once for every change of the buffer from playing to
    // stopped: Stop on a playing buffer, the end of a buffer played once, or
    // the last release of a playing buffer. Stop on a stopped buffer fires nothing.
    virtual Result SetNotificationPositions(uint32_t count, const PositionNotify* positions) = 0;
protected:
    ~IDirectSoundNotify() = default;
};

class IDirectSoundBuffer : public IInterface {
public:
    virtual Result GetCaps(BufferCaps* caps) = 0;
    // Byte offsets into the buffer. The play cursor is where the mixer reads
    // next; the write cursor is the first byte that is safe to change.
    virtual Result GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual Result GetFormat(WaveFormat* format) = 0;
    virtual Result GetVolume(int32_t* volume) = 0;
    virtual Result GetPan(int32_t* pan) = 0;
    virtual Result GetFrequency(uint32_t* frequency) = 0;
    virtual Result GetStatus(uint32_t* status) = 0;
    // Gives one or two regions (when the range wraps past the end) to write
    // into; the bytes reach the buffer at Unlock. One lock at a time.
    virtual Result Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                        uint32_t* bytes2, uint32_t flags) = 0;
    virtual Result Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    virtual Result SetCurrentPosition(uint32_t position) = 0;
    // Primary buffer only: the output format asked for (the mixer always
    // produces 44,100 Hz 16-bit stereo and converts what it reads).
    virtual Result SetFormat(const WaveFormat* format) = 0;
    virtual Result SetVolume(int32_t volume) = 0;
    virtual Result SetPan(int32_t pan) = 0;
    virtual Result SetFrequency(uint32_t frequency) = 0;
    virtual Result Stop() = 0;
    virtual Result Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
    virtual Result Restore() = 0;
    // The notification facet (with a reference), present when the buffer was
    // made with DSBCAPS_CTRLPOSITIONNOTIFY.
    virtual Result QueryNotify(IDirectSoundNotify** notify) = 0;
protected:
    ~IDirectSoundBuffer() = default;
};

struct DeviceCaps {
    uint32_t minSecondarySampleRate = DSBFREQUENCY_MIN;
    uint32_t maxSecondarySampleRate = DSBFREQUENCY_MAX;
    uint32_t playingBuffers = 0;
};

class IDirectSound : public IInterface {
public:
    virtual Result CreateSoundBuffer(const BufferDesc* desc, IDirectSoundBuffer** buffer, IInterface* outer) = 0;
    virtual Result GetCaps(DeviceCaps* caps) = 0;
    virtual Result SetCooperativeLevel(void* window, uint32_t level) = 0;
    virtual Result Initialize(const InterfaceID* device) = 0;
protected:
    ~IDirectSound() = default;
};

}  // namespace dsound

// The main system's one DirectSound object. The pointer comes without an
// added reference; the main system keeps the device until it is destroyed.
class IDSPointer {
public:
    virtual dsound::IDirectSound* GetDirectSound() = 0;
protected:
    ~IDSPointer() = default;
};

inline constexpr InterfaceID IID_DSPointer = MakeID("{E5651B1D-1F41-4636-8D8B-DDC93A7C8D72}");
