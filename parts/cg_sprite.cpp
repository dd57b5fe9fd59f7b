/*
 * Loads a picture by name, keeps its size and places it on the view; the factory that makes a
 * sprite for a kind number is here too. SetCG and SetThumbnailMode change what holder_ holds and
 * then call ReadSize, because SetTransform places by width_ and height_. In thumbnail mode
 * SetTransform snaps the position to a grid, otherwise it leaves the work to holder_.Place.
 */
#include <algorithm>

#include "base/usernotice.h"
#include "parts/kinds.h"
#include "parts/numbers.h"
#include "parts/sprite_seam.h"
#include "parts/table_tokenizer.h"

namespace fenna {

// The holder gets the addresses of engine fields, so the engine must outlive the sprite, as must
// the camera.
CCGSprite::CCGSprite(EngineFields* engine, const Camera* camera)
    : camera_(camera), thumbnailTable_(&engine->thumbnailCGTable) {
    holder_.firstNumber = &engine->firstPartsSpriteNumber;
    holder_.surfaceFactory = &engine->surfaceFactory;
    holder_.graph = &engine->graph;
}

CCGSprite::~CCGSprite() { holder_.Release(); }

void CCGSprite::ReadSize() {
    width_ = height_ = 0;
    // Zeroed again on a failure, as GetSize may have written one of the two.
    if (holder_.number == -1 || !Sprites().GetSize(holder_.number, &width_, &height_)) width_ = height_ = 0;
}

// Refuses a leading separator, a colon anywhere and a component that is exactly "..": "a/../b"
// fails at its second component, "..a" passes.
bool IsSafeSaveName(std::string_view rest) {
    if (rest.empty()) return true;
    const unsigned char first = static_cast<unsigned char>(rest[0]);
    if (first == '\\' || first == '/' || rest.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    // Runs one step past the last byte so that the final component is compared too.
    for (size_t i = 0; i <= rest.size();) {
        const bool end = i == rest.size();
        const unsigned char c = end ? 0 : static_cast<unsigned char>(rest[i]);
        if (end || c == '\\' || c == '/') {
            if (rest.substr(start, i - start) == "..") return false;
            start = ++i;
            continue;
        }
        // The second byte of a Shift-JIS character can equal a backslash, so such a pair is
        // stepped over whole.
        i += IsSjisLead(c) && i + 1 < rest.size() ? 2 : 1;
    }
    return true;
}

bool CCGSprite::SetCG(std::string_view name, int mirror) {
    if (name == name_ && mirror == mirror_) return true;
    bool ok;
    const std::string_view prefix = kSavePrefix;
    if (name.empty()) {
        holder_.Release();
        ok = true;
    } else if (name.substr(0, prefix.size()) == prefix) {
        const std::string_view rest = name.substr(prefix.size());
        ok = IsSafeSaveName(rest) && holder_.LoadCGFromFileMirrored(GetSaveFolderString() + std::string(rest), mirror);
    } else {
        ok = holder_.LoadCGMirrored(name, mirror);
    }
    ReadSize();
    if (!ok) return false;
    // Stored after a success alone, so a name that failed is tried again at the next call.
    name_ = std::string(name);
    mirror_ = mirror;
    return true;
}

bool CCGSprite::SetThumbnailMode(bool on) {
    const bool wasOn = thumbnailMode_;
    thumbnailMode_ = on;
    // Turning the mode on just sets the flag; the reload belongs to the change from on to off.
    if (on || !wasOn || name_.empty()) return true;
    // Loaded by name again (a "<save>" name too, as it stands).
    const bool ok = holder_.LoadCGMirrored(name_, mirror_);
    ReadSize();
    return ok;
}

void CCGSprite::SetTransform(int x, int y, int originMode, float mx, float my, float rx, float ry, float rz) {
    if (holder_.number == -1) return;
    if (thumbnailMode_) {
        holder_.SetTransformMode(0);
        if (reductionSize_ <= 0) {
            base::ShowErrorText("ReductionSizeが設定されないまま、サムネイルが作成されようとしました");
            return;
        }
        const int X = x + OriginShiftX(originMode, width_), Y = y + OriginShiftY(originMode, height_);
        // With a reduction size of 8, X = 107 becomes 104 and X = -7 becomes 0, as the remainder
        // takes the sign of X.
        holder_.SetPos(X - X % reductionSize_, Y - Y % reductionSize_);
        return;
    }
    mx = Finite(mx), my = Finite(my), rx = Finite(rx), ry = Finite(ry), rz = Finite(rz);
    // Made at the first scaled or turned placement and then kept; until then Place gets a null
    // cache.
    if (!placement_ && !IsPlainPlacement(mx, my, rx, ry, rz)) {
        placement_ = std::make_unique<PlacementCache>();
        placement_->viewWidth = -1;  // matches nothing yet
    }
    holder_.Place(x, y, originMode, mx, my, rx, ry, rz, width_, height_, *camera_, placement_.get());
}

// The far edge is outside: x_ = 10 with width_ = 5 covers 10 to 14, and a size of 0 covers
// nothing.
bool CRectangleDetectionSprite::IsPtIn(int x, int y, bool) {
    // In 64 bits: a size near the int range must not wrap the far edge.
    return x >= x_ && int64_t(x) < int64_t(x_) + width_ && y >= y_ && int64_t(y) < int64_t(y_) + height_;
}

Ref<ISprite> MakeSprite(int kind, EngineFields* engine, const Camera* camera) {
    switch (kind) {
    case kKindCG: return MakeRef<CCGSprite>(engine, camera);
    case kKindLoopCG: return MakeRef<CLoopCGSprite>(engine);
    case kKindText: return MakeRef<CTextSprite>();
    case kKindHGauge: return MakeRef<CHGaugeSprite>(engine);
    case kKindVGauge: return MakeRef<CVGaugeSprite>(engine);
    case kKindNumeral: return MakeRef<CNumeralSprite>(engine);
    case kKindRectangleDetection: return MakeRef<CRectangleDetectionSprite>();
    case kKindFlash: return MakeRef<CFlashSprite>();
    case kKindConstruction: return MakeRef<CConstructionSprite>();
    // An unknown kind gives a null Ref.
    default: return nullptr;
    }
}

}  // namespace fenna
