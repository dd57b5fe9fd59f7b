/*
 * Implements the movie's three service interfaces in memory, with public fields that a test can
 * set beforehand or read afterwards. Sprite calls land in a map keyed by number; SetSpriteSurface
 * creates the entry, so it has to come before the setters, which change existing entries only.
 * Sound calls append handles to lists in call order, and plain fields make the pool run dry or
 * preparation fail. Movie bytes are copied out of a map looked up by name.
 */
#pragma once
// Recorders standing in for the sprite engine, the sound-channel pool and the
// movie archive, so a movie's effects can be read back one by one.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "include/ref.h"
#include "include/surface.h"
#include "parts/flash/flash_services.h"

namespace fenna::testing {

struct RecordedSprite {
    Ref<ISurface> surface;
    int x = 0, y = 0, z = 0;
    bool show = false;
    int rate = 255, method = 0;
    int add[4] = {0, 0, 0, 0};
    int mul[3] = {255, 255, 255};
    int mode = 0;
    float quad[24] = {};
};

class RecordingSprites final : public FlashSpriteOps {
public:
    std::map<int, RecordedSprite> sprites;
    std::vector<int> deleted;
    int strays = 0;  // calls naming a sprite that does not exist
    std::vector<int> drawMethods;

    // Finding a number does not reserve it: with 5 and 6 in the map, 5 gives 7, and gives 7 again
    // until SetSpriteSurface adds that entry.
    int GetUnusedNumber(int from) override {
        while (sprites.count(from)) ++from;
        return from;
    }
    bool SetSpriteSurface(int n, ISurface* s) override {
        // operator[] creates a missing entry with the default state; on an existing one only the
        // surface changes.
        sprites[n].surface = Ref<ISurface>::Share(s);
        return true;
    }
    int GetWidth(int n) override { return Has(n) && sprites[n].surface ? sprites[n].surface->GetWidth() : 0; }
    int GetHeight(int n) override { return Has(n) && sprites[n].surface ? sprites[n].surface->GetHeight() : 0; }
    // The number is logged even when no such sprite exists, in which case Has also counts a stray.
    void Delete(int n) override {
        if (Has(n)) sprites.erase(n);
        deleted.push_back(n);
    }
    void SetPos(int n, int x, int y) override {
        if (Has(n)) sprites[n].x = x, sprites[n].y = y;
    }
    void SetZ(int n, int z) override {
        if (Has(n)) sprites[n].z = z;
    }
    void SetShow(int n, bool show) override {
        if (Has(n)) sprites[n].show = show;
    }
    void SetBlendRate(int n, int rate) override {
        if (Has(n)) sprites[n].rate = rate;
    }
    void SetDrawMethod(int n, int method) override {
        if (Has(n)) sprites[n].method = method;
        drawMethods.push_back(method);
    }
    void SetAddColor(int n, int r, int g, int b, int a) override {
        if (Has(n)) {
            int v[4] = {r, g, b, a};
            std::copy_n(v, 4, sprites[n].add);
        }
    }
    void SetMultiplyColor(int n, int r, int g, int b) override {
        if (Has(n)) {
            int v[3] = {r, g, b};
            std::copy_n(v, 3, sprites[n].mul);
        }
    }
    void SetTransformMode(int n, int mode) override {
        if (Has(n)) sprites[n].mode = mode;
    }
    void SetTransformPos(int n, const float quad[24]) override {
        if (Has(n)) std::copy_n(quad, 24, sprites[n].quad);
    }

private:
    // Must run before sprites[n], which would otherwise create the missing sprite and hide the
    // stray call.
    bool Has(int n) {
        if (sprites.count(n)) return true;
        ++strays;
        return false;
    }
};

class RecordingSounds final : public FlashSoundOps {
public:
    bool engineRuns = true;
    bool prepareWorks = true;
    int freeHandles = 256;
    std::map<int, std::vector<uint8_t>> prepared;  // handle -> image
    std::vector<int> taken, givenBack, played, stopped;

    int Take() override {
        if (freeHandles <= 0) return -1;
        --freeHandles;
        // Handles are not reused: with freeHandles at 1, Take gives 0, then -1, and after
        // GiveBack(0) it gives 1.
        const int h = next_++;
        taken.push_back(h);
        return h;
    }
    void GiveBack(int h) override {
        ++freeHandles;
        givenBack.push_back(h);
    }
    bool EngineRuns() override { return engineRuns; }
    bool PrepareFromMemory(int h, const uint8_t* data, int32_t size) override {
        if (!prepareWorks) return false;
        // Copies the bytes, replacing any earlier image for this handle, so the caller's buffer
        // need not outlive the call.
        prepared[h].assign(data, data + size);
        return true;
    }
    bool Play(int h) override {
        played.push_back(h);
        return true;
    }
    void Stop(int h) override { stopped.push_back(h); }

private:
    int next_ = 0;
};

class MemoryMovies final : public FlashMovieSource {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    int loads = 0;
    bool LoadMovie(const std::string& name, std::vector<uint8_t>* bytes) override {
        ++loads;
        const auto f = files.find(name);
        if (f == files.end()) return false;
        *bytes = f->second;
        // An entry with no bytes counts as a failed load, just like an unknown name, though here
        // the output has been overwritten.
        return !bytes->empty();
    }
};

}  // namespace fenna::testing
