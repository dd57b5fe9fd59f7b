#pragma once
// The per-sprite Direct3D plug-in manager embedded in the sprite manager: it
// lives as long as the manager, whatever references were handed out.
#include <cstdint>

#include "include/sprite_engine.h"

namespace dravel {

class CSpriteManager;

class CDrawD3DPluginManager final : public IDrawD3DPluginManager {
public:
    explicit CDrawD3DPluginManager(CSpriteManager* owner) : owner_(owner) {}
    int AddRef() override { return ++count_; }
    int Release() override {
        --count_;
        return count_ > 0 ? count_ : 0;
    }
    bool SetSpritePlugin(int n, IInterface* object) override;
    bool ReleaseSpritePlugin(int n) override;
    bool RemovePlugin(IInterface* object) override;
    bool HasSpritePlugin(int n) override;

private:
    int32_t count_ = 1;
    CSpriteManager* owner_;
};

}  // namespace dravel
