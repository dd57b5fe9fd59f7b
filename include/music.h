#pragma once
// A playable sound of the sound engine: an effect buffer or a music stream.
// Its facets (loop count, mixer, position, loader) are reached through
// GetInterface by identifier; a facet has no count of its own and lives as
// long as the object.
#include <cstdint>

#include "include/guid.h"
#include "include/interface.h"

class IMusic : public IInterface {
public:
    virtual bool Prepare(int32_t number) = 0;
    virtual bool Unprepare() = 0;
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual void* GetInterface(const InterfaceID& id) = 0;  // a facet, or null
protected:
    ~IMusic() = default;
};

class IMusicLoop {
public:
    virtual bool SetLoopCount(int32_t count) = 0;
    virtual int32_t GetLoopCount() = 0;
protected:
    ~IMusicLoop() = default;
};

class IMusicMixer {
public:
    // Moves the volume (percent) to `volume` over `duration` ms; 0 sets it at once.
    virtual bool Fade(int32_t duration, int32_t volume, bool stopAfter) = 0;
    virtual bool StopFade() = 0;
    virtual bool IsFading() = 0;
protected:
    ~IMusicMixer() = default;
};

// The music mixer: besides the fade, a volume and a mute that are kept and
// reported back (the output level does not depend on them).
class IMusicMixer2 : public IMusicMixer {
public:
    virtual bool SetVolume(float percent) = 0;
    virtual float GetVolume() = 0;
    virtual bool SetMute(bool mute) = 0;
    virtual bool GetMute() = 0;
protected:
    ~IMusicMixer2() = default;
};

class IMusicPos {
public:
    virtual int32_t GetPos() = 0;     // ms since play began
    virtual int32_t GetLength() = 0;  // ms of the data
protected:
    ~IMusicPos() = default;
};

class IMusicSeek {
public:
    virtual bool Seek(int32_t ms) = 0;  // only while stopped
    virtual int32_t GetLength() = 0;
protected:
    ~IMusicSeek() = default;
};

class IMusicLoader {
public:
    // Loads a block the caller keeps; the object holds its own copy.
    virtual bool LoadFromMemory(const uint8_t* data, int32_t size) = 0;
protected:
    ~IMusicLoader() = default;
};

inline constexpr InterfaceID IID_MusicLoop = MakeID("{BBEF5E21-8278-11D4-BEB2-00C0F6B0E9BE}");
inline constexpr InterfaceID IID_MusicMixer = MakeID("{BBEF5E22-8278-11D4-BEB2-00C0F6B0E9BE}");
inline constexpr InterfaceID IID_MusicPos = MakeID("{BBEF5E24-8278-11D4-BEB2-00C0F6B0E9BE}");
inline constexpr InterfaceID IID_MusicMixer2 = MakeID("{531FD840-DEBB-473A-A374-8939F2390104}");
inline constexpr InterfaceID IID_MusicSeek = MakeID("{3D28BC1D-9D1A-4690-9FC1-8D169B5822C4}");
inline constexpr InterfaceID IID_MusicSampleData = MakeID("{2C69B8E9-A804-4DE4-988F-E11373148084}");
// Facets no sound object of the engine answers.
inline constexpr InterfaceID IID_MusicPause = MakeID("{BBEF5E23-8278-11D4-BEB2-00C0F6B0E9BE}");
inline constexpr InterfaceID IID_MusicSamplePos = MakeID("{68BD8586-588D-45EB-8625-2BFA048A51E2}");
inline constexpr InterfaceID IID_MusicLoopPos = MakeID("{461E69D5-70D4-48FC-9844-20CFBB01144A}");
inline constexpr InterfaceID IID_MusicLoader = MakeID("{1A096D12-46D2-4191-A432-8D1D4C5EE514}");
