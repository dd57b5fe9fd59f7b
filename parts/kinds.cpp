// The kinds of state sprite a part's slot can be given, and the hit rectangle.
#include <cstdint>

#include "parts/display_kinds.h"
#include "parts/flash_sprite.h"
#include "parts/kinds.h"
#include "parts/construction_sprite.h"
#include "parts/text_sprite.h"

namespace fenna {

bool CRectangleDetectionSprite::IsPtIn(int x, int y, bool) {
    // In 64 bits: a size near the int range must not wrap the far edge.
    return x >= x_ && int64_t(x) < int64_t(x_) + width_ && y >= y_ && int64_t(y) < int64_t(y_) + height_;
}

Ref<ISprite> MakeSprite(int kind, EngineFields* engine, const Camera* camera) {
    switch (kind) {
    case kKindCG: return MakeRef<CCGSprite>(engine, camera);
    case kKindLoopCG: return MakeRef<CLoopCGSprite>(engine);
    case kKindText: return MakeRef<CTextSprite>(engine);
    case kKindHGauge: return MakeRef<CHGaugeSprite>(engine);
    case kKindVGauge: return MakeRef<CVGaugeSprite>(engine);
    case kKindNumeral: return MakeRef<CNumeralSprite>(engine);
    case kKindRectangleDetection: return MakeRef<CRectangleDetectionSprite>();
    case kKindFlash: return MakeRef<CFlashSprite>(engine);
    case kKindConstruction: return MakeRef<CConstructionSprite>(engine, camera);
    default: return nullptr;
    }
}

}  // namespace fenna
