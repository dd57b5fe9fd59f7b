#pragma once
// The Direct3D half of the sprite view (view mode 1): the engine's client of
// the shell's device and the view that draws the sprites with it. The code
// that builds them registers their makers; while none are registered mode 1
// cannot be set and the software view stays.
#include <cstdint>

#include "include/graph.h"
#include "include/interface.h"
#include "include/surface.h"

namespace dravel {

class CSpriteManager;
class SpriteSet;

class DXPluginPart {
public:
    virtual ~DXPluginPart() = default;  // unregisters from the shell and releases the device
    // Takes the shell's Direct3D system and device and registers as a
    // resource holder; false leaves nothing registered.
    virtual bool Register() = 0;
    // The per-run release of the device objects it holds.
    virtual void Shutdown() = 0;
};

class D3DViewPart {
public:
    virtual ~D3DViewPart() = default;
    // Takes over one reference to the Direct3D transition object.
    virtual void SetTransition(IInterface* transition) = 0;
    virtual bool HasTransition() = 0;
    // Builds the frame that the device presents.
    virtual bool Build(int32_t offsetX, int32_t offsetY, SpriteSet& current, SpriteSet& previous) = 0;
    virtual bool BeginTransition(int32_t type, int32_t antialiasLevel) = 0;
    virtual bool UpdateTransition(SpriteSet& current, int32_t offsetX, int32_t offsetY, SpriteSet& previous,
                                  float rate) = 0;
    virtual bool EndTransition() = 0;
    // The script's texture packing of the current sprite set: set its combine
    // flag for the next build, or give the sprites their own textures back.
    virtual void CombineTexture() = 0;
    virtual void ReleaseCombinedTexture() = 0;
    // Every Direct3D sprite that holds this per-sprite plug-in object lets it go.
    virtual bool RemovePluginObject(IInterface* object) = 0;
};

struct Direct3DParts {
    DXPluginPart* (*createPlugin)(CSpriteManager* manager);
    D3DViewPart* (*createView)(ISurfaceFactory* factory, IGraph3* graph, int32_t width, int32_t height);
};

// Registers the makers (null: none). The table must outlive its use.
void SetDirect3DParts(const Direct3DParts* parts);
const Direct3DParts* CurrentDirect3DParts();

}  // namespace dravel
