#pragma once
// What a Flash movie needs from around it, each behind a small interface so
// the movie runs the same over the real engines and over test recorders:
// the sprite engine (one engine sprite per depth), the part sounds' channel
// pool with the sound engine behind it, and the source of the movie bytes.
#include <cstdint>
#include <string>
#include <vector>

class ISurface;

namespace fenna {

// The sprite engine calls of the display list; only ever made for numbers
// the list took itself.
class FlashSpriteOps {
public:
    virtual ~FlashSpriteOps() = default;
    // The first number at or above `from` that no engine sprite uses.
    virtual int GetUnusedNumber(int from) = 0;
    // Gives the sprite the surface (created when missing; it keeps its own reference).
    virtual bool SetSpriteSurface(int number, ISurface* surface) = 0;
    // The sprite's full surface size; 0 when it has none.
    virtual int GetWidth(int number) = 0;
    virtual int GetHeight(int number) = 0;
    virtual void Delete(int number) = 0;
    virtual void SetPos(int number, int x, int y) = 0;
    virtual void SetZ(int number, int z) = 0;
    virtual void SetShow(int number, bool show) = 0;
    virtual void SetBlendRate(int number, int rate) = 0;
    virtual void SetDrawMethod(int number, int method) = 0;
    virtual void SetAddColor(int number, int r, int g, int b, int a) = 0;
    virtual void SetMultiplyColor(int number, int r, int g, int b) = 0;
    virtual void SetTransformMode(int number, int mode) = 0;
    // Corners top-left, top-right, bottom-left, bottom-right: x, y, z, rhw, u, v each.
    virtual void SetTransformPos(int number, const float quad[24]) = 0;
};

// The engine's sound-channel pool and the sound engine behind it.
class FlashSoundOps {
public:
    virtual ~FlashSoundOps() = default;
    // A pool handle, or -1 when every channel is taken.
    virtual int Take() = 0;
    virtual void GiveBack(int handle) = 0;
    // The sound engine runs (started on first use).
    virtual bool EngineRuns() = 0;
    // Copies the WAVE image into the handle's channel.
    virtual bool PrepareFromMemory(int handle, const uint8_t* data, int32_t size) = 0;
    virtual bool Play(int handle) = 0;
    // Stops the handle's channel when it exists; never creates it.
    virtual void Stop(int handle) = 0;
};

// Where movie bytes come from (the movie archive, or a loose file in debug mode).
class FlashMovieSource {
public:
    virtual ~FlashMovieSource() = default;
    // Fills bytes with the movie; false when it cannot be found or decoded.
    virtual bool LoadMovie(const std::string& name, std::vector<uint8_t>* bytes) = 0;
};

}  // namespace fenna
