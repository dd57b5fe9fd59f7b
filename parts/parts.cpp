#include "parts/parts.h"

#include <algorithm>

#include "include/component.h"
#include "include/interface_map.h"
#include "include/shell_services.h"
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

CParts::CParts(int n, EngineFields* engine, CPartsList* list) : number(n), engine_(engine), list_(list) {
    int w, h;
    ViewSizeForCamera(&w, &h);
    camera = Camera::Default(w, h);
    for (auto& s : slots_) s = MakeSprite(kKindCG, engine_, &camera);
}

CParts::~CParts() = default;

ISprite* CParts::GetSprite(int slot, int kind) {
    if (slot < 0 || slot > 3) return nullptr;
    if (!slots_[slot] || slots_[slot]->GetType() != kind) {
        slots_[slot] = nullptr;  // the old sprite goes before the new one takes a number
        slots_[slot] = MakeSprite(kind, engine_, &camera);
    }
    return slots_[slot].Get();
}

int CParts::GetStateSpriteType(int slot) {
    ISprite* s = StateSprite(slot);
    return s ? s->GetType() : 0;
}

int CParts::ActiveSlot(int state) {
    auto created = [&](int i) { return slots_[i] && slots_[i]->IsCreated(); };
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
    for (auto& s : slots_)
        if (s) s->Step(elapsedMs);
    if (linkFading) linkFadeElapsed += elapsedMs;
}

ComposedValues CParts::Compose(bool messageWindowShown) {
    std::vector<CParts*>& chain = list_->Scratch();
    chain.clear();
    const uint32_t mark = list_->NextVisitMark();
    visitMark = mark;
    for (CParts* p = this; p->parentPartsNumber > 0;) {
        CParts* q = list_->GetParts(p->parentPartsNumber);
        if (!q || q->visitMark == mark) break;  // the link that closes a cycle
        q->visitMark = mark;
        chain.push_back(q);
        p = q;
    }
    ComposedValues c;
    int alphaFactor = 255;
    int mulFactor[3] = {255, 255, 255};
    c.rootState = chain.empty() ? 1 : chain.back()->inputState;
    auto add = [&](const CParts& a) {
        c.x += a.x + a.vibrationOffsetX;
        c.y += a.y + a.vibrationOffsetY;
        c.z += a.z;
        for (int i = 0; i < 3; ++i) c.add[i] += a.addColor[i];
        c.magX = a.magX * c.magX;
        c.magY = a.magY * c.magY;
        c.rotX = a.rotateX + c.rotX;
        c.rotY = a.rotateY + c.rotY;
        c.rotZ = a.rotateZ + c.rotZ;
        c.visible = c.visible && a.show && (!a.messageWindowShowLink || messageWindowShown);
    };
    for (size_t i = chain.size(); i-- > 0;) {
        const CParts& a = *chain[i];
        add(a);
        alphaFactor = a.alpha * alphaFactor / 255;
        for (int k = 0; k < 3; ++k) mulFactor[k] = a.multiplyColor[k] * mulFactor[k] / 255;
    }
    add(*this);
    c.alpha = alpha * alphaFactor / 255;
    for (int k = 0; k < 3; ++k) c.multiply[k] = multiplyColor[k] * mulFactor[k] / 255;
    return c;
}

void CParts::Refresh(bool messageWindowShown) {
    const ComposedValues c = Compose(messageWindowShown);
    const int active = ActiveSlot(inputState);
    int clipper = -1;
    if (alphaClipperPartsNumber > 0) {
        // Always slot 1 of the clipper part, whatever its state.
        if (CParts* p = list_->GetParts(alphaClipperPartsNumber))
            if (ISprite* s = p->StateSprite(1)) clipper = s->GetSpriteNumber();
    }
    // NaN compares false: it becomes 0 like a negative zoom.
    const float mx = c.magX > 0.0f ? c.magX : 0.0f, my = c.magY > 0.0f ? c.magY : 0.0f;
    for (int i = 0; i < 4; ++i) {
        ISprite* s = slots_[i].Get();
        if (!s) continue;
        s->SetTransform(c.x, c.y, originMode, mx, my, c.rotX, c.rotY, c.rotZ);
        s->SetZ(c.z);
        s->SetShow(i == active && c.visible && onCursorShowLinkPartsNumber == 0);
        s->SetBlendRate(c.alpha);
        s->SetDrawMethod(drawFilter);
        s->SetAddColor(c.add[0], c.add[1], c.add[2]);
        s->SetMultiplyColor(c.multiply[0], c.multiply[1], c.multiply[2]);
        s->SetAlphaClipperSpriteNumber(clipper);
    }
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
