#include "parts/parts.h"

#include <algorithm>

#include "include/component.h"
#include "include/interface_map.h"
#include "include/shell_services.h"
#include "parts/int_pattern.h"
#include "parts/parts_list.h"
#include "parts/sprite_seam.h"

namespace fenna {

void ViewSizeForCamera(int* width, int* height) {
    int w = 0, h = 0;
    // Before the sprite engine's Init there is no main surface to ask.
    if (!Sprites().Ready() || !Sprites().GetViewSize(&w, &h) || w < 1 || h < 1) {
        w = h = 0;
        auto* main = static_cast<IMainSystem*>(GetGlobalInterface(IID_MainSystem));
        auto* ini = main ? static_cast<IOrvaneIni2*>(main->GetInterface(IID_OrvaneIni2)) : nullptr;
        if (ini) w = ini->GetViewWidth(), h = ini->GetViewHeight();
        if (w < 1 || h < 1) w = 800, h = 600;
    }
    *width = w, *height = h;
}

CParts::CParts(int n, EngineFields* engine, CPartsList* list) : engine_(engine), list_(list), number(n) {
    int w, h;
    ViewSizeForCamera(&w, &h);
    camera = Camera::Default(w, h);
    for (int i = 0; i < 4; ++i) {
        slots_[i] = MakeSprite(kKindCG, engine_, &camera);
        slotKinds_[i] = kKindCG;
        static_cast<CCGSprite*>(slots_[i].Get())->SetLiveFlag(&slotLive_[i]);
    }
}

CParts* CParts::ParentPart() {
    if (parentPartsNumber <= 0) return nullptr;
    if (parent_ && parentNumber_ == parentPartsNumber && parentGeneration_ == list_->Generation()) return parent_;
    parent_ = list_->GetParts(parentPartsNumber);
    parentNumber_ = parentPartsNumber;
    parentGeneration_ = list_->Generation();
    return parent_;
}

CParts::~CParts() {
    // A sprite someone else still holds no longer reports to this part.
    for (int i = 0; i < 4; ++i)
        if (slotKinds_[i] == kKindCG) static_cast<CCGSprite*>(slots_[i].Get())->SetLiveFlag(nullptr);
    for (int kind : slotKinds_)
        if (kind != 0 && kind != kKindCG) list_->NoteAnimatedSlots(-1);
    if (linkFading_) list_->NoteFadingParts(-1);
}

void CParts::SetLinkFading(bool on) {
    if (on != linkFading_) list_->NoteFadingParts(on ? 1 : -1);
    linkFading_ = on;
}

ISprite* CParts::GetSprite(int slot, int kind) {
    if (slot < 0 || slot > 3) return nullptr;
    if (!slots_[slot] || slots_[slot]->GetType() != kind) {
        if (slotKinds_[slot] == kKindCG) static_cast<CCGSprite*>(slots_[slot].Get())->SetLiveFlag(nullptr);
        if (slotKinds_[slot] != 0 && slotKinds_[slot] != kKindCG) list_->NoteAnimatedSlots(-1);
        slots_[slot] = nullptr;  // the old sprite goes before the new one takes a number
        slotLive_[slot] = false;
        slots_[slot] = MakeSprite(kind, engine_, &camera);
        slotKinds_[slot] = slots_[slot] ? kind : 0;
        if (slotKinds_[slot] == kKindCG) static_cast<CCGSprite*>(slots_[slot].Get())->SetLiveFlag(&slotLive_[slot]);
        if (slotKinds_[slot] != 0 && slotKinds_[slot] != kKindCG) list_->NoteAnimatedSlots(1);
    }
    return slots_[slot].Get();
}

void CParts::EmptySlot(int slot) {
    if (slot < 0 || slot > 3 || !slots_[slot]) return;
    if (slotKinds_[slot] == kKindCG) static_cast<CCGSprite*>(slots_[slot].Get())->SetLiveFlag(nullptr);
    if (slotKinds_[slot] != 0 && slotKinds_[slot] != kKindCG) list_->NoteAnimatedSlots(-1);
    slots_[slot] = nullptr;
    slotKinds_[slot] = 0;
    slotLive_[slot] = false;
}

int CParts::GetStateSpriteType(int slot) {
    ISprite* s = StateSprite(slot);
    return s ? s->GetType() : 0;
}

int CParts::ActiveSlot(int state) {
    auto created = [&](int i) {
        if (slotKinds_[i] == kKindCG) return slotLive_[i];
        return slots_[i] && slots_[i]->IsCreated();
    };
    if (state >= 0 && state <= 3 && created(state)) return state;
    if (state == 3 && created(2)) return 2;
    return 1;
}

void CParts::SetCamera(int width, int height, float nearZ, float farZ, float fov) {
    if (camera.Build(width, height, nearZ, farZ, fov)) return;
    int w, h;
    ViewSizeForCamera(&w, &h);
    camera = Camera::Default(w, h);
}

void CParts::Step(int elapsedMs) {
    for (int i = 0; i < 4; ++i)
        if (slotKinds_[i] != kKindCG && slots_[i]) slots_[i]->Step(elapsedMs);  // a CG sprite has no animation
    // Kept within 0..INT_MAX: a fade left running for days, or a negative
    // elapsed time, never wraps the fade's arithmetic.
    if (linkFading_) {
        const int64_t t = int64_t(linkFadeElapsed) + elapsedMs;
        linkFadeElapsed = t < 0 ? 0 : t > INT32_MAX ? INT32_MAX : int(t);
    }
}

namespace {
// The part's own values on top of its parent's composed ones.
void Combine(ComposedValues& c, const CParts& a, bool messageWindowShown) {
    c.x = a.x + a.vibrationOffsetX + c.x;
    c.y = a.y + a.vibrationOffsetY + c.y;
    c.z = a.z + c.z;
    c.alpha = a.alpha * c.alpha / 255;
    for (int k = 0; k < 3; ++k) {
        c.add[k] = a.addColor[k] + c.add[k];
        c.multiply[k] = a.multiplyColor[k] * c.multiply[k] / 255;
    }
    c.magX = a.magX * c.magX;
    c.magY = a.magY * c.magY;
    c.rotX = a.rotateX + c.rotX;
    c.rotY = a.rotateY + c.rotY;
    c.rotZ = a.rotateZ + c.rotZ;
    c.visible = c.visible && a.show && (!a.messageWindowShowLink || messageWindowShown);
}
// The same for a part without parent: its own values over the neutral ones.
void CombineTop(ComposedValues& c, const CParts& a, bool messageWindowShown) {
    c.x = a.x + a.vibrationOffsetX;
    c.y = a.y + a.vibrationOffsetY;
    c.z = a.z;
    c.alpha = a.alpha * 255 / 255;
    for (int k = 0; k < 3; ++k) {
        c.add[k] = a.addColor[k];
        c.multiply[k] = a.multiplyColor[k] * 255 / 255;
    }
    c.magX = a.magX * 1.0f;
    c.magY = a.magY * 1.0f;
    c.rotX = a.rotateX + 0.0f;
    c.rotY = a.rotateY + 0.0f;
    c.rotZ = a.rotateZ + 0.0f;
    c.visible = a.show && (!a.messageWindowShowLink || messageWindowShown);
}
}  // namespace

const ComposedValues& CParts::Compose(bool messageWindowShown) {
    // Within one refresh pass a part composed once keeps its values, and a
    // chain stops at the first ancestor that has them.
    const uint32_t pass = list_->PassStamp();
    if (pass && composedPass_ == pass) return composed_;
    // The common cases first: no parent, or a parent composed already.
    CParts* parent = parentPartsNumber > 0 ? ParentPart() : nullptr;
    if (pass && (!parent || (parent != this && parent->composedPass_ == pass))) {
        if (parent) {
            composed_ = parent->composed_;
            Combine(composed_, *this, messageWindowShown);
        } else {
            CombineTop(composed_, *this, messageWindowShown);
        }
        topState_ = parent ? parent->topState_ : inputState;
        composed_.rootState = parent ? topState_ : 1;
        composedPass_ = pass;
        return composed_;
    }

    // The chain above this part, parent first. Short chains are checked for a
    // cycle by looking back along them; long ones by the list's walk stamp.
    constexpr size_t kShort = 8;
    CParts* shortChain[kShort];
    size_t depth = 0;
    std::vector<CParts*>* longChain = nullptr;
    uint32_t mark = 0;
    bool cycle = false;
    const CParts* base = nullptr;  // an ancestor composed already in this pass
    for (CParts* p = this; p->parentPartsNumber > 0;) {
        CParts* q = p->ParentPart();
        if (!q) break;
        if (q == this) {  // the link that closes a cycle counts as no parent
            cycle = true;
            break;
        }
        if (!longChain) {
            bool seen = false;
            for (size_t i = 0; i < depth && !seen; ++i) seen = shortChain[i] == q;
            if (seen) {
                cycle = true;
                break;
            }
        } else if (q->visitMark == mark) {
            cycle = true;
            break;
        }
        if (pass && q->composedPass_ == pass) {
            base = q;
            break;
        }
        if (!longChain && depth == kShort) {
            longChain = &list_->Scratch();
            longChain->assign(shortChain, shortChain + depth);
            mark = list_->NextVisitMark();
            visitMark = mark;
            for (CParts* c : *longChain) c->visitMark = mark;
        }
        if (longChain) {
            q->visitMark = mark;
            longChain->push_back(q);
        } else {
            shortChain[depth++] = q;
        }
        p = q;
    }
    CParts* const* chain = longChain ? longChain->data() : shortChain;
    if (longChain) depth = longChain->size();

    // Folded from the top down; what an ancestor gets is its own composition
    // too, unless a cycle cut the chain (its own walk would cut it elsewhere).
    ComposedValues c;
    int top = 0;
    bool hasParent = false;
    if (base) {
        c = base->composed_;
        top = base->topState_;
        hasParent = true;
    }
    const bool keep = pass && !cycle;
    auto step = [&](CParts& a) {
        Combine(c, a, messageWindowShown);
        if (!hasParent) top = a.inputState;
        c.rootState = hasParent ? top : 1;
        hasParent = true;
        if (keep) {
            a.composed_ = c;
            a.composedPass_ = pass;
            a.topState_ = top;
        }
    };
    for (size_t i = depth; i-- > 0;) step(*chain[i]);
    step(*this);
    composed_ = c;  // outside a pass it is kept too, but no pass takes it
    return composed_;
}

template <>
void CParts::Push(CCGSprite* s, const ComposedValues& c, float mx, float my, bool show, int clipper) {
    s->Refresh(c.x, c.y, originMode, mx, my, c.rotX, c.rotY, c.rotZ, c.z, show, c.alpha, drawFilter, c.add, c.multiply,
               clipper);
}

template <class Sprite>
void CParts::Push(Sprite* s, const ComposedValues& c, float mx, float my, bool show, int clipper) {
    s->SetTransform(c.x, c.y, originMode, mx, my, c.rotX, c.rotY, c.rotZ);
    s->SetZ(c.z);
    s->SetShow(show);
    s->SetBlendRate(c.alpha);
    s->SetDrawMethod(drawFilter);
    s->SetAddColor(c.add[0], c.add[1], c.add[2]);
    s->SetMultiplyColor(c.multiply[0], c.multiply[1], c.multiply[2]);
    s->SetAlphaClipperSpriteNumber(clipper);
}

void CParts::Refresh(bool messageWindowShown) {
    const ComposedValues& c = Compose(messageWindowShown);
    const int active = ActiveSlot(inputState);
    int clipper = -1;
    if (alphaClipperPartsNumber > 0) {
        // Always slot 1 of the clipper part, whatever its state.
        if (CParts* p = list_->GetParts(alphaClipperPartsNumber))
            if (ISprite* s = p->StateSprite(1)) clipper = s->GetSpriteNumber();
    }
    // NaN compares false: it becomes 0 like a negative zoom.
    const float mx = c.magX > 0.0f ? c.magX : 0.0f, my = c.magY > 0.0f ? c.magY : 0.0f;
    const bool visible = c.visible && onCursorShowLinkPartsNumber == 0;
    for (int i = 0; i < 4; ++i) {
        ISprite* s = slots_[i].Get();
        if (!s) continue;
        if (slotKinds_[i] == kKindCG) {
            // Every operation of a CG sprite without image does nothing.
            if (slotLive_[i]) Push(static_cast<CCGSprite*>(s), c, mx, my, i == active && visible, clipper);
        } else {
            Push(s, c, mx, my, i == active && visible, clipper);
        }
    }
}

void CParts::ApplyMotion(int t, const float jitterX[1024], const float jitterY[1024]) {
    int v;
    float f, g;
    if (EvaluateInt(motion.x, t, &v)) x = v;
    if (EvaluateInt(motion.y, t, &v)) y = v;
    if (EvaluateInt(motion.alpha, t, &v)) alpha = v;
    std::string name;
    if (EvaluateCG(motion.cg, t, &name, &v)) {
        if (CCGSprite* s = GetCGSprite(ActiveSlot(inputState)))
            s->SetCG(name.empty() ? std::string() : FormatIntPattern(name, v), s->GetMirror());
    }
    auto gauge = [&](const IntMotionList& rate, const IntMotionList& max, int kind) {
        if (rate.empty() || max.empty()) return;
        EvaluateIntAsFloat(rate, t, &f);
        EvaluateIntAsFloat(max, t, &g);
        if (auto* s = dynamic_cast<IMotionGaugeTarget*>(GetSprite(ActiveSlot(inputState), kind)))
            s->SetMotionRate(f, g);
    };
    gauge(motion.hGaugeRate, motion.hGaugeMax, kKindHGauge);
    gauge(motion.vGaugeRate, motion.vGaugeMax, kKindVGauge);
    if (EvaluateInt(motion.numeral, t, &v)) {
        if (auto* s = dynamic_cast<IMotionNumeralTarget*>(GetSprite(ActiveSlot(inputState), kKindNumeral)))
            s->SetMotionNumber(v);
    }
    if (EvaluateFloat(motion.magX, t, &f)) magX = f;
    if (EvaluateFloat(motion.magY, t, &f)) magY = f;
    if (EvaluateFloat(motion.rotateX, t, &f)) rotateX = f;
    if (EvaluateFloat(motion.rotateY, t, &f)) rotateY = f;
    if (EvaluateFloat(motion.rotateZ, t, &f)) rotateZ = f;
    EvaluateVibration(motion.vibrationX, t, jitterX, &vibrationOffsetX);
    EvaluateVibration(motion.vibrationY, t, jitterY, &vibrationOffsetY);
}

bool CParts::SetThumbnailReductionSize(int size) {
    for (auto& s : slots_)
        if (s && !s->SetThumbnailReductionSize(size)) return false;
    return true;
}

bool CParts::SetThumbnailMode(bool on) {
    for (auto& s : slots_)
        if (s && !s->SetThumbnailMode(on)) return false;
    return true;
}

}  // namespace fenna
