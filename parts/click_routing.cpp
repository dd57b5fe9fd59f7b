// A part's steps of the click mode: the input step, the parent-state step,
// the link step with its alpha fade, and the part's sound channels.
#include <cstdint>

#include "parts/parts.h"
#include "parts/parts_list.h"

namespace fenna {

// pressedNo and clickedNo are shared by the parts of a pass, 0 meaning none. Press over part 7:
// pressedNo becomes 7 and the state 3. Release over it: clickedNo becomes 7, the click sounds and
// the state falls to 2. Neither number is cleared here after a click, so the caller has to do it
// before another click can count.
void CParts::InputStep(int x, int y, bool pressed, int& pressedNo, int& clickedNo, bool messageWindowShown) {
    const int old = inputState;
    inputState = 1;
    // The normal state's sprite is the hit area in every state.
    ISprite* normal = StateSprite(ActiveSlot(1));
    const bool hit = normal && normal->IsPtIn(x, y, pixelDecide);
    const GroupFlags& flags = engine_->groupFlags[groupNumber];  // a new group decides both ways
    if (flags.decideByClick && clickable) {
        if (hit) {
            if (pressed) {
                // The first part hit takes the press, so the order of the calls decides between
                // overlapping parts.
                if (pressedNo == 0 && clickedNo == 0) pressedNo = number;
            } else if (pressedNo == number && clickedNo == 0) {
                clickedNo = number;
                if (clickSoundChannel) clickSoundChannel->Play();
            }
            inputState = pressedNo == number && clickedNo == 0 ? 3 : 2;
        } else if (!pressed && pressedNo == number && clickedNo == 0) {
            pressedNo = 0;  // released elsewhere: no click, no miss
        }
    } else if (flags.decideOnCursor && hit) {
        inputState = 2;
    }
    const int active = ActiveSlot(inputState);
    const bool visible = Compose(messageWindowShown).visible;
    for (int i = 0; i < 4; ++i)
        if (ISprite* s = slots_[i].Get()) s->SetShow(i == active && visible);
    // Plays on entering state 2, from 3 as well as from 1, and not again while the state stays 2.
    if (inputState != old && inputState == 2 && onCursorSoundChannel) {
        onCursorSoundChannel->Stop();
        onCursorSoundChannel->Play();
    }
}

// Shows the slot of the composed root state in place of the one for the part's own state. It sets
// the same show flags as InputStep, so it has to run after it.
void CParts::ParentStateStep(bool messageWindowShown) {
    if (parentPartsNumber <= 0) return;
    CParts* parent = ParentPart();
    // A clickable part under a plain decoration keeps its own state.
    if (!parent || (!parent->clickable && clickable)) return;
    const ComposedValues& c = Compose(messageWindowShown);
    const int active = ActiveSlot(c.rootState);
    const bool visible = c.visible;
    for (int i = 0; i < 4; ++i)
        if (ISprite* s = slots_[i].Get()) s->SetShow(i == active && visible);
}

// Shows the part while its partner is in state 2 or 3. The partner's InputStep has to run first,
// or the state read here is the previous one. A partner that is not found counts as off.
void CParts::LinkStep(bool messageWindowShown) {
    if (onCursorShowLinkPartsNumber == 0) return;
    CParts* partner = list_->GetParts(onCursorShowLinkPartsNumber);
    const bool on = partner && (partner->inputState == 2 || partner->inputState == 3);
    if (on != linkShown) {
        if (linkFadeDuration > 0) {
            // A turn in the middle of a fade starts from the current alpha, so the picture does
            // not jump. With a duration of 200, a fade turned back at alpha 127 is over at an
            // elapsed 100.
            linkFadeStartAlpha = IsLinkFading() ? alpha : on ? 0 : 255;
            linkFadeElapsed = 0;
            SetLinkFading(true);
        } else {
            alpha = on ? 255 : 0;
        }
        linkShown = on;
    }
    if (IsLinkFading()) {
        bool end;
        if (linkFadeDuration <= 0) {  // only a loaded record can have it
            alpha = on ? 255 : 0;
            end = true;
        } else {
            // 64 bits: the elapsed time can be anything up to INT_MAX.
            const int64_t c = int64_t(linkFadeElapsed) * 255 / linkFadeDuration;
            const int64_t v = on ? int64_t(linkFadeStartAlpha) + c : int64_t(linkFadeStartAlpha) - c;
            end = on ? v > 254 : v <= 0;
            alpha = end ? (on ? 255 : 0) : int(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        if (end) {
            linkFadeElapsed = 0;
            SetLinkFading(false);
        }
    }
    CParts* parent = parentPartsNumber > 0 ? ParentPart() : nullptr;
    int factor = 255;
    bool parentVisible = true;
    if (parent) {
        const ComposedValues& pc = parent->Compose(messageWindowShown);
        factor = pc.alpha, parentVisible = pc.visible;
    }
    // The parent's composed alpha scales the part's own: 128 under 128 gives 64.
    const int rate = int(int64_t(alpha) * factor / 255);
    // A part fading out stays shown until its alpha reaches 0.
    const bool shown = (on || (IsLinkFading() && alpha > 0)) && parentVisible && show &&
                       (!messageWindowShowLink || messageWindowShown);
    for (auto& s : slots_)
        if (s) {
            s->SetBlendRate(rate);
            s->SetShow(shown);
        }
}

void CParts::PrepareSounds(SoundChannelPool* pool) {
    ReleaseSounds();
    if (!pool) return;
    // Number 0 means no sound. When TakeChannel gives null the pointer stays null, which InputStep
    // checks before playing.
    if (onCursorSoundNumber != 0 && (onCursorSoundChannel = pool->TakeChannel()))
        onCursorSoundChannel->Prepare(onCursorSoundNumber);
    if (clickSoundNumber != 0 && (clickSoundChannel = pool->TakeChannel())) clickSoundChannel->Prepare(clickSoundNumber);
}

void CParts::ReleaseSounds() {
    onCursorSoundChannel.reset();
    clickSoundChannel.reset();
}

}  // namespace fenna
