#pragma once
// The Flash movie sprite (kind 8): a part's state slot playing a movie. The
// movie itself lives in parts/flash; this file ties it to the parts engine:
// its sprites go through the engine's sprite seam, its sounds through the
// engine's channel pool, its bytes come from the engine's movie archive.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "include/parts_sprite.h"
#include "include/ref.h"
#include "parts/engine_fields.h"
#include "parts/flash/flash_movie.h"
#include "parts/flash/flash_services.h"
#include "parts/sound_pool.h"

namespace fenna {

// The movie's sprite calls onto the sprite engine as the parts engine reaches it.
class PartFlashSprites final : public FlashSpriteOps {
public:
    int GetUnusedNumber(int from) override;
    bool SetSpriteSurface(int number, ISurface* surface) override;
    int GetWidth(int number) override;
    int GetHeight(int number) override;
    void Delete(int number) override;
    void SetPos(int number, int x, int y) override;
    void SetZ(int number, int z) override;
    void SetShow(int number, bool show) override;
    void SetBlendRate(int number, int rate) override;
    void SetDrawMethod(int number, int method) override;
    void SetAddColor(int number, int r, int g, int b, int a) override;
    void SetMultiplyColor(int number, int r, int g, int b) override;
    void SetTransformMode(int number, int mode) override;
    void SetTransformPos(int number, const float quad[24]) override;
};

// The movie's sounds on channels of the engine's pool; a handle is the pool
// slot. Giving a handle back lets a sound that still plays run out.
class PartFlashSounds final : public FlashSoundOps {
public:
    explicit PartFlashSounds(SoundChannelPool* const* pool) : pool_(pool) {}
    ~PartFlashSounds() override;
    int Take() override;
    void GiveBack(int handle) override;
    bool EngineRuns() override;
    bool PrepareFromMemory(int handle, const uint8_t* data, int32_t size) override;
    bool Play(int handle) override;
    void Stop(int handle) override;
    size_t Held() const { return channels_.size(); }

private:
    SoundChannel* Find(int handle);
    SoundChannelPool* const* pool_;
    std::map<int, std::unique_ptr<SoundChannel>> channels_;
};

// The engine's movie archive, read at each load so a restarted engine's archive is the one used.
class EngineMovieSource final : public FlashMovieSource {
public:
    explicit EngineMovieSource(FlashArchive* const* archive) : archive_(archive) {}
    bool LoadMovie(const std::string& name, std::vector<uint8_t>* bytes) override;

private:
    FlashArchive* const* archive_;
};

class CFlashSprite final : public RefCounted<ISprite> {
public:
    explicit CFlashSprite(EngineFields* engine);
    ~CFlashSprite() override;

    bool LoadMovie(const std::string& name) { return movie_.LoadMovie(name); }
    void Reset() { movie_.Reset(); }
    bool Rewind() { return movie_.Rewind(); }
    bool RunToEnd() { return movie_.RunToEnd(); }
    bool RequestFrame(int n) { return movie_.RequestFrame(n); }
    void StopSounds() { movie_.StopSounds(); }
    void Pause() { movie_.Pause(); }
    void Resume() { movie_.Resume(); }
    bool IsEnd() const { return movie_.IsEnd(); }
    int CurrentFrame() const { return movie_.CurrentFrame(); }
    int EndFrame() const { return movie_.EndFrame(); }
    const FlashMovie& Movie() const { return movie_; }
    const PartFlashSounds& SoundHandles() const { return sounds_; }

    int GetType() override { return kKindFlash; }
    // Zoom and rotation do not reach a movie: its own matrices place it.
    void SetTransform(int x, int y, int originMode, float, float, float, float, float) override {
        movie_.SetTransform(x, y, originMode);
    }
    void SetZ(int z) override { movie_.SetZ(z); }
    void SetShow(bool show) override { movie_.SetShow(show); }
    void SetBlendRate(int rate) override { movie_.SetBlendRate(rate); }
    void SetDrawMethod(int) override {}  // blend modes come from the movie
    void SetAlphaClipperSpriteNumber(int) override {}
    void SetAddColor(int r, int g, int b) override { movie_.SetAddColor(r, g, b); }
    void SetMultiplyColor(int r, int g, int b) override { movie_.SetMultiplyColor(r, g, b); }
    bool IsCreated() override { return true; }
    int GetSpriteNumber() override { return -1; }
    void GetSpriteNumbers(std::vector<int>& out) override { movie_.GetSpriteNumbers(&out); }
    bool IsPtIn(int, int, bool) override { return false; }  // a movie never takes the cursor
    void Step(int elapsedMs) override { movie_.Step(elapsedMs); }
    bool SetThumbnailReductionSize(int) override { return true; }
    bool SetThumbnailMode(bool) override { return true; }

private:
    // The services come before the movie: it gives its sprites and channels back as it goes.
    PartFlashSprites sprites_;
    PartFlashSounds sounds_;
    EngineMovieSource source_;
    FlashMovie movie_;
};

}  // namespace fenna
