/*
 * Gives debugging code read access to the live parts, plus a temporary override of a part's alpha.
 * Each query starts at the global engine, whose absence, like that of its parts list or of the
 * part itself, is reported as false, 0 or no output. The override pair shares one field on the
 * part, debugOwnAlpha, where a negative value means that no override is active.
 */
#include "include/parts_debug.h"

#include "parts/engine.h"

namespace fenna {

namespace {

CPartsList* List() {
    CFennaGUIEngine* e = Engine();
    return e ? e->PartsList() : nullptr;
}

CParts* Find(int32_t number) {
    CPartsList* list = List();
    return list && number > 0 ? list->FindParts(number) : nullptr;
}

}  // namespace

bool HasPartsListForDebug() { return List() != nullptr; }

bool GetPartsNumbersForDebug(std::vector<int32_t>& out) {
    CPartsList* list = List();
    if (!list) return false;
    list->GetPartsNumberList(out);
    return true;
}

// With a null out this is a plain existence test. Otherwise the record is filled field by field,
// normalKind being the sprite type of state 1.
bool FindPartsForDebug(int32_t number, PartsDebugRecord* out) {
    CParts* p = Find(number);
    if (!p || !out) return p != nullptr;
    PartsDebugRecord& r = *out;
    r.normalKind = p->GetStateSpriteType(1);
    r.x = p->x, r.y = p->y, r.z = p->z;
    r.shown = p->show;
    r.alpha = p->alpha;
    for (int i = 0; i < 3; ++i) r.add[i] = p->addColor[i], r.multiply[i] = p->multiplyColor[i];
    r.drawFilter = p->drawFilter;
    r.originMode = p->originMode;
    r.clickable = p->clickable;
    r.groupNumber = p->groupNumber;
    r.onCursorShowLinkPartsNumber = p->onCursorShowLinkPartsNumber;
    r.messageWindowShowLink = p->messageWindowShowLink;
    r.parentPartsNumber = p->parentPartsNumber;
    r.onCursorSoundNumber = p->onCursorSoundNumber;
    r.clickSoundNumber = p->clickSoundNumber;
    r.alphaClipperPartsNumber = p->alphaClipperPartsNumber;
    r.zoomX = p->magX, r.zoomY = p->magY;
    r.rotateX = p->rotateX, r.rotateY = p->rotateY, r.rotateZ = p->rotateZ;
    return true;
}

bool HasPartsStateSpriteForDebug(int32_t number, int32_t state) {
    CParts* p = Find(number);
    return p && p->StateSprite(state) != nullptr;
}

int32_t GetPartsStateSpriteTypeForDebug(int32_t number, int32_t state) {
    CParts* p = Find(number);
    return p ? p->GetStateSpriteType(state) : 0;
}

void CollectPartsStateSpriteNumbersForDebug(int32_t number, int32_t state, std::vector<int>& out) {
    CParts* p = Find(number);
    if (ISprite* s = p ? p->StateSprite(state) : nullptr) s->GetSpriteNumbers(out);
}

// An unknown group, or no engine, still writes both flags, from a default GroupFlags; the return
// value tells the two cases apart. Either pointer may be null.
bool FindPartsGroupFlags(int32_t group, bool* decideOnCursor, bool* decideByClick) {
    const GroupFlags none;
    const GroupFlags* f = &none;
    bool found = false;
    if (CFennaGUIEngine* e = Engine()) {
        const auto& table = e->Fields().groupFlags;
        if (auto it = table.find(group); it != table.end()) f = &it->second, found = true;
    }
    if (decideOnCursor) *decideOnCursor = f->decideOnCursor;
    if (decideByClick) *decideByClick = f->decideByClick;
    return found;
}

bool SetPartsAlphaForDebug(int32_t number, int32_t alpha) {
    CParts* p = Find(number);
    if (!p) return false;
    // Saved at the first override alone: alpha 255 set to 100 and then to 50 keeps 255 here.
    if (p->debugOwnAlpha < 0) p->debugOwnAlpha = p->alpha;
    p->alpha = alpha;
    return true;
}

// Refuses unless an override is active. The alpha put back is the caller's; debugOwnAlpha is just
// reset to its idle mark.
bool RestorePartsAlphaForDebug(int32_t number, int32_t alpha) {
    CParts* p = Find(number);
    if (!p || p->debugOwnAlpha < 0) return false;
    p->alpha = alpha;
    p->debugOwnAlpha = -1;
    return true;
}

}  // namespace fenna
