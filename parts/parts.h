#pragma once
// One numbered screen element: its own values, its four state slots, and the
// values composed up its parent chain that the refresh pushes to the slots.
#include <cstdint>
#include <memory>

#include "include/parts_sprite.h"
#include "include/ref.h"
#include "parts/camera.h"
#include "parts/engine_fields.h"
#include "parts/flash_sprite.h"
#include "parts/kinds.h"
#include "parts/motion.h"
#include "parts/sound_pool.h"

namespace fenna {

class CPartsList;

// A part's values composed with its ancestors'.
struct ComposedValues {
    int x = 0, y = 0, z = 0;
    int alpha = 255;  // for a parent's composition also its factor for the children
    int add[3] = {0, 0, 0};
    int multiply[3] = {255, 255, 255};
    float magX = 1.0f, magY = 1.0f;
    float rotX = 0.0f, rotY = 0.0f, rotZ = 0.0f;
    bool visible = true;
    int rootState = 1;
};

class CParts final : public RefCounted<IInterface> {
    // What the refresh reads of every part sits together at the front.
    EngineFields* engine_;
    CPartsList* list_;
    Ref<ISprite> slots_[4];
    int slotKinds_[4] = {};
    bool slotLive_[4] = {};  // a CG slot's sprite has an image (the sprite keeps it up to date)
    // The composition of the current refresh pass (the list's pass stamp).
    ComposedValues composed_;
    uint32_t composedPass_ = 0;
    int topState_ = 1;  // the input state of the top of the chain
    // The parent part, kept between lookups while no part of the list has been released.
    CParts* parent_ = nullptr;
    int parentNumber_ = 0;
    uint32_t parentGeneration_ = 0;
    bool linkFading_ = false;

public:
    CParts(int number, EngineFields* engine, CPartsList* list);
    ~CParts() override;

    int number;
    int x = 0, y = 0;
    int z = 1;
    bool show = true;
    int alpha = 255;
    // The alpha saves write while the parts debugger dims the part; -1 otherwise.
    int debugOwnAlpha = -1;
    int addColor[3] = {0, 0, 0};
    int multiplyColor[3] = {255, 255, 255};
    int drawFilter = 0;
    int originMode = 1;
    bool clickable = false;
    int parentPartsNumber = 0;
    int groupNumber = 0;
    int onCursorShowLinkPartsNumber = 0;
    bool linkShown = false;
    int linkFadeElapsed = 0;
    int linkFadeStartAlpha = 0;
    int linkFadeDuration = 100;
    bool messageWindowShowLink = false;
    int vibrationOffsetX = 0, vibrationOffsetY = 0;
    int onCursorSoundNumber = 0, clickSoundNumber = 0;
    float magX = 1.0f, magY = 1.0f;
    float rotateX = 0.0f, rotateY = 0.0f, rotateZ = 0.0f;
    bool pixelDecide = false;
    int inputState = 1;
    int alphaClipperPartsNumber = 0;
    // Taken at BeginClick for the sound numbers of that moment; none when the
    // number is 0 or the pool had no free slot.
    std::unique_ptr<SoundChannel> onCursorSoundChannel, clickSoundChannel;
    Camera camera;  // the refresh reads it only for turned placements
    PartMotion motion;

    // Writes the motion lists' values at t into the fields and the displayed
    // slot's sprite; the jitter tables shake the part.
    void ApplyMotion(int t, const float jitterX[1024], const float jitterY[1024]);

    // The slot's sprite, replaced by a new one of the kind when it holds
    // another; null for a slot outside 0..3.
    ISprite* GetSprite(int slot, int kind);
    CCGSprite* GetCGSprite(int slot) { return static_cast<CCGSprite*>(GetSprite(slot, kKindCG)); }
    CRectangleDetectionSprite* GetRectangleDetectionSprite(int slot) {
        return static_cast<CRectangleDetectionSprite*>(GetSprite(slot, kKindRectangleDetection));
    }
    CFlashSprite* GetFlashSprite(int slot) { return static_cast<CFlashSprite*>(GetSprite(slot, kKindFlash)); }
    // The slot's sprite as it stands (null for an empty slot or outside 0..3).
    ISprite* StateSprite(int slot) { return slot >= 0 && slot <= 3 ? slots_[slot].Get() : nullptr; }
    // Releases the slot's sprite and leaves the slot empty (a restored save's empty slot).
    void EmptySlot(int slot);
    // 0 for an empty slot or outside 0..3, else the kind.
    int GetStateSpriteType(int slot);
    // The slot shown for a state: s when created, else 3 -> 2 -> 1, others -> 1.
    int ActiveSlot(int state);

    // Whether the link fade runs; set through here, so the list knows whether any part has to step.
    bool IsLinkFading() const { return linkFading_; }
    void SetLinkFading(bool on);

    // Rebuilds the camera; values that give no projection give the default camera.
    void SetCamera(int width, int height, float nearZ, float farZ, float fov);

    void Step(int elapsedMs);
    void Refresh(bool messageWindowShown);
    bool SetThumbnailReductionSize(int size);
    bool SetThumbnailMode(bool on);

    // Click mode (parts/click_routing.cpp): the input step decides this
    // part's state from the one mouse sample of the frame; decorations follow
    // their root's state; a linked part fades in while its partner is hovered.
    void InputStep(int x, int y, bool pressed, int& pressedPartsNumber, int& clickedPartsNumber,
                   bool messageWindowShown);
    void ParentStateStep(bool messageWindowShown);
    void LinkStep(bool messageWindowShown);
    // Gives both sound channels back, then takes and prepares them anew.
    void PrepareSounds(SoundChannelPool* pool);
    void ReleaseSounds();

    // Composed up the chain; a parent without part is created. The link that
    // closes a cycle counts as no parent.
    // The values stay valid until the part's next composition.
    const ComposedValues& Compose(bool messageWindowShown);

    void ForgetComposition() { composedPass_ = 0; }
    uint32_t visitMark = 0;  // the list's walk stamp: finds a cycle in one pass up the chain

private:
    // The parent part (made when missing), null without parent.
    CParts* ParentPart();
    template <class Sprite>
    void Push(Sprite* s, const ComposedValues& c, float mx, float my, bool show, int clipper);

};

// The view size a new part's camera is built for: the sprite engine's main
// surface, before its Init the start-up file's view size, else 800 x 600.
void ViewSizeForCamera(int* width, int* height);

}  // namespace fenna
