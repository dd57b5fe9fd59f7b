/*
 * Keeps sprite records and the numbered sets that own them. A set holds one reference to each
 * record, and a record holds one to its surface and one to its plug-in object, so copying a set
 * makes new records that share those objects. The map is ordered by number, which the enumerations
 * and the search for a free number rely on.
 */
#include "sprite/core/sprite.h"

#include <new>

namespace dravel {

Sprite::~Sprite() {
    SafeRelease(pluginObject);
    SafeRelease(surface);
}

int Sprite::Release() {
    int n = --refCount;
    if (n <= 0) {
        delete this;
        return 0;
    }
    return n;
}

// The new surface is referenced before the old one is released, so setting the surface already
// held cannot destroy it. Null leaves a sprite of size 0 by 0.
bool Sprite::SetSurface(ISurface* s) {
    if (s) s->AddRef();
    SafeRelease(surface);
    surface = s;
    hasPixel = s && s->HasPixel();
    hasAlpha = s && s->HasAMap();
    width = s ? s->GetWidth() : 0;
    height = s ? s->GetHeight() : 0;
    return true;
}

// Both references are taken before the old ones are dropped, because the two records may share
// objects. The reference count is not copied.
bool Sprite::CopyFrom(const Sprite& o) {
    if (this == &o) return true;
    if (o.surface) o.surface->AddRef();
    if (o.pluginObject) o.pluginObject->AddRef();
    SafeRelease(surface);
    SafeRelease(pluginObject);
    number = o.number;
    width = o.width, height = o.height;
    x = o.x, y = o.y, z = o.z;
    blendRate = o.blendRate;
    drawMethod = o.drawMethod;
    alphaClipper = o.alphaClipper;
    hasPixel = o.hasPixel, hasAlpha = o.hasAlpha;
    show = o.show, custom = o.custom, suspended = o.suspended;
    transformMode = o.transformMode;
    for (int i = 0; i < 4; ++i) corners[i] = o.corners[i], tex[i] = o.tex[i];
    surface = o.surface;
    multiply = o.multiply;
    add = o.add;
    textureFilter = o.textureFilter;
    area = o.area;
    pluginObject = o.pluginObject;
    return true;
}

void Sprite::SetMultiplyBrightness(int v) {
    const int c = v < 0 ? 0 : v > 255 ? 255 : v;
    multiply = {c, c, c, 255};
}

// Sprites equal in z, y and x compare false both ways, so their mutual order is left to the sort.
bool DrawSpriteBefore(const Sprite* a, const Sprite* b) {
    if (a->z != b->z) return a->z < b->z;
    if (a->y != b->y) return a->y < b->y;
    return a->x < b->x;
}

Sprite* SpriteSet::Find(int32_t n) const {
    auto it = map_.find(n);
    return it == map_.end() ? nullptr : it->second;
}

// An existing record is dropped first, so it is lost even when the allocation fails.
bool SpriteSet::Create(int32_t n) {
    Delete(n);
    Sprite* s = new (std::nothrow) Sprite(n, factory_, graph_);
    if (!s) return false;
    map_[n] = s;
    return true;
}

Sprite* SpriteSet::FindOrCreate(int32_t n) {
    if (Sprite* s = Find(n)) return s;
    if (!Create(n)) return nullptr;
    return Find(n);
}

void SpriteSet::Delete(int32_t n) {
    auto it = map_.find(n);
    if (it == map_.end()) return;
    Sprite* s = it->second;
    // Leaves the map before the release, which may destroy the sprite.
    map_.erase(it);
    s->Release();
}

void SpriteSet::Clear() {
    for (auto& [n, s] : map_) s->Release();
    map_.clear();
}

void SpriteSet::GetNumbers(std::vector<int32_t>& out) const {
    out.clear();
    for (auto& [n, s] : map_) out.push_back(n);
}

void SpriteSet::GetUnsuspendedNumbers(std::vector<int32_t>& out) const {
    out.clear();
    for (auto& [n, s] : map_)
        if (!s->suspended) out.push_back(n);
}

int32_t SpriteSet::GetUnusedNumber(int32_t n) const {
    auto it = map_.find(n);
    if (it == map_.end()) return n;
    // Walk the run of taken numbers from n upward. The number after INT32_MAX
    // is INT32_MIN, so a run reaching the top goes on from the bottom; the set
    // can never hold all 2^32 numbers, so the walk ends on a free one.
    int32_t candidate = n;
    for (;;) {
        if (candidate == INT32_MAX) {
            candidate = INT32_MIN;
            it = map_.begin();
        } else {
            ++candidate;
            ++it;
        }
        // The iterator moves in step with the candidate, so a mismatch marks a gap: with 3, 4 and
        // 6 taken, a search from 3 returns 5.
        if (it == map_.end() || it->first != candidate) return candidate;
    }
}

// Appends without clearing, in number order and not in drawing order.
void SpriteSet::CollectDrawList(std::vector<Sprite*>& out) const {
    for (auto& [n, s] : map_)
        if (s->show && s->blendRate > 0) out.push_back(s);
}

bool SpriteSet::CopyFrom(const SpriteSet& other) {
    if (this == &other) return true;
    Clear();
    for (auto& [n, o] : other.map_) {
        Sprite* s = new (std::nothrow) Sprite(n, factory_, graph_);
        // A failure here leaves the set partly filled, its former contents already gone.
        if (!s) return false;
        s->CopyFrom(*o);
        map_[n] = s;
    }
    return true;
}

void SpriteSet::ReleasePluginObjects() {
    for (auto& [n, s] : map_) SafeRelease(s->pluginObject);
}

bool SpriteSet::RemovePluginObject(IInterface* object) {
    for (auto& [n, s] : map_)
        if (s->pluginObject == object) SafeRelease(s->pluginObject);
    return true;
}

}  // namespace dravel
