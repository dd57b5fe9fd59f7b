#pragma once
// The sprite record and the sprite set that owns records by number.
#include <cstdint>
#include <map>
#include <vector>

#include "include/graph.h"
#include "include/sprite_rasterizer.h"
#include "include/surface.h"

namespace dravel {

struct Rect {
    int32_t x, y, w, h;
};

class Sprite {
public:
    Sprite(int32_t number, ISurfaceFactory* factory, IGraph3* graph) : number(number), factory(factory), graph(graph) {}
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    int AddRef() { return ++refCount; }
    int Release();

    // Releases the old surface, keeps one reference to s and copies its facts.
    bool SetSurface(ISurface* s);
    // Every field but the count, factory and Graph; surface and plug-in object are shared.
    bool CopyFrom(const Sprite& other);
    void SetMultiplyBrightness(int v);

    int32_t refCount = 1;
    int32_t number;
    int32_t width = 0, height = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t blendRate = 255;
    int32_t drawMethod = 0;
    int32_t alphaClipper = -1;
    bool hasPixel = false, hasAlpha = false;
    bool show = true;
    bool custom = false;
    bool suspended = false;
    int32_t transformMode = 0;
    QuadCorner corners[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    TexCoord tex[4] = {};
    ISurfaceFactory* factory;
    IGraph3* graph;
    ISurface* surface = nullptr;
    QuadColor multiply = {255, 255, 255, 255};
    QuadColor add = {0, 0, 0, 0};
    int32_t textureFilter = 1;
    Rect area = {0, 0, 0, 0};
    IInterface* pluginObject = nullptr;
};

// a before b: ascending z, then y, then x.
bool DrawSpriteBefore(const Sprite* a, const Sprite* b);

class SpriteSet {
public:
    SpriteSet() = default;
    ~SpriteSet() { Clear(); }
    SpriteSet(const SpriteSet&) = delete;
    SpriteSet& operator=(const SpriteSet&) = delete;

    void Bind(ISurfaceFactory* factory, IGraph3* graph) {
        factory_ = factory;
        graph_ = graph;
    }
    Sprite* Find(int32_t n) const;
    bool Exists(int32_t n) const { return Find(n) != nullptr; }
    // Replaces any record of number n by a new one with the defaults.
    bool Create(int32_t n);
    Sprite* FindOrCreate(int32_t n);
    void Delete(int32_t n);
    void Clear();
    void GetNumbers(std::vector<int32_t>& out) const;
    void GetUnsuspendedNumbers(std::vector<int32_t>& out) const;
    int32_t GetUnusedNumber(int32_t n) const;
    // Shown records with a blend rate above 0, ascending by number.
    void CollectDrawList(std::vector<Sprite*>& out) const;
    bool CopyFrom(const SpriteSet& other);
    void ReleasePluginObjects();
    bool RemovePluginObject(IInterface* object);
    size_t Count() const { return map_.size(); }

private:
    ISurfaceFactory* factory_ = nullptr;
    IGraph3* graph_ = nullptr;
    std::map<int32_t, Sprite*> map_;
};

}  // namespace dravel
