/*
 * Connects a Flash movie to the parts engine by forwarding its sprite, sound and file requests.
 * Sprite calls go straight to the engine's sprite seam. Sound calls look up a channel by handle
 * first, and an unknown handle turns into false or no action. The pool and the archive are reached
 * through pointers to the engine's own fields, so the engine fields must outlive the sprite.
 */
#include "parts/flash_sprite.h"

#include "parts/flash/flash_archive.h"
#include "parts/sprite_seam.h"

namespace fenna {

// ---- sprites

int PartFlashSprites::GetUnusedNumber(int from) { return Sprites().GetUnusedNumber(from); }
bool PartFlashSprites::SetSpriteSurface(int n, ISurface* surface) { return Sprites().SetSpriteSurface(n, surface); }
int PartFlashSprites::GetWidth(int n) {
    int w = 0, h = 0;
    // A sprite whose size cannot be had counts as 0 wide.
    return Sprites().GetSize(n, &w, &h) ? w : 0;
}
int PartFlashSprites::GetHeight(int n) {
    int w = 0, h = 0;
    return Sprites().GetSize(n, &w, &h) ? h : 0;
}
void PartFlashSprites::Delete(int n) { Sprites().Delete(n); }
void PartFlashSprites::SetPos(int n, int x, int y) { Sprites().SetPos(n, x, y); }
void PartFlashSprites::SetZ(int n, int z) { Sprites().SetZ(n, z); }
void PartFlashSprites::SetShow(int n, bool show) { Sprites().SetShow(n, show); }
void PartFlashSprites::SetBlendRate(int n, int rate) { Sprites().SetBlendRate(n, rate); }
void PartFlashSprites::SetDrawMethod(int n, int method) { Sprites().SetDrawMethod(n, method); }
void PartFlashSprites::SetAddColor(int n, int r, int g, int b, int a) { Sprites().SetAddColor(n, r, g, b, a); }
void PartFlashSprites::SetMultiplyColor(int n, int r, int g, int b) { Sprites().SetMultiplyColor(n, r, g, b); }
void PartFlashSprites::SetTransformMode(int n, int mode) { Sprites().SetTransformMode(n, mode); }
void PartFlashSprites::SetTransformPos(int n, const float quad[24]) { Sprites().SetTransformPos(n, quad); }

// ---- sounds

PartFlashSounds::~PartFlashSounds() { channels_.clear(); }

int PartFlashSounds::Take() {
    // -1 covers a missing pool as well as a pool that hands out no channel.
    SoundChannelPool* pool = pool_ ? *pool_ : nullptr;
    std::unique_ptr<SoundChannel> c = pool ? pool->TakeChannel() : nullptr;
    if (!c) return -1;
    // The slot is read before the move, which leaves c empty.
    const int handle = c->Slot();
    channels_[handle] = std::move(c);
    return handle;
}

// Erasing destroys the channel object; an unknown handle changes nothing.
void PartFlashSounds::GiveBack(int handle) { channels_.erase(handle); }

bool PartFlashSounds::EngineRuns() { return PartSounds().Running(); }

// The pointer is borrowed from the map and ends with GiveBack.
SoundChannel* PartFlashSounds::Find(int handle) {
    auto it = channels_.find(handle);
    return it != channels_.end() ? it->second.get() : nullptr;
}

bool PartFlashSounds::PrepareFromMemory(int handle, const uint8_t* data, int32_t size) {
    SoundChannel* c = Find(handle);
    return c && c->PrepareFromMemory(data, size);
}

bool PartFlashSounds::Play(int handle) {
    SoundChannel* c = Find(handle);
    return c && c->Play();
}

void PartFlashSounds::Stop(int handle) {
    if (SoundChannel* c = Find(handle)) c->Stop();
}

// ---- movie bytes

bool EngineMovieSource::LoadMovie(const std::string& name, std::vector<uint8_t>* bytes) {
    FlashArchive* archive = archive_ ? *archive_ : nullptr;
    return archive && archive->LoadMovie(name, bytes);
}

// ---- the sprite

CFlashSprite::CFlashSprite(EngineFields* engine)
    : sounds_(&engine->soundChannelPool),
      source_(&engine->flashArchive),
      movie_(&engine->firstPartsSpriteNumber, engine->surfaceFactory, engine->decompressor, &sprites_, &sounds_,
             &source_) {}

// Runs while the services are still alive, as members are destroyed only after this body.
CFlashSprite::~CFlashSprite() { movie_.Reset(); }

}  // namespace fenna
