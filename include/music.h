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

class IMusicPos {
public:
    virtual int32_t GetPos() = 0;     // ms since play began
    virtual int32_t GetLength() = 0;  // ms of the data
protected:
    ~IMusicPos() = default;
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
inline constexpr InterfaceID IID_MusicLoader = MakeID("{1A096D12-46D2-4191-A432-8D1D4C5EE514}");
