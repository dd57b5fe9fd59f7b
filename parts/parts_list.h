#pragma once
// All parts by number: a number comes to life at its first use, and the
// per-frame passes walk the parts in ascending number.
#include <map>
#include <vector>

#include "include/ref.h"
#include "parts/engine_fields.h"
#include "parts/parts.h"

namespace fenna {

class CPartsList final : public RefCounted<IInterface> {
public:
    static constexpr int kSystemPartsThreshold = 1000000000;
    explicit CPartsList(EngineFields* engine) : engine_(engine) {}
    ~CPartsList() override;

    // Null for a number of 0 or below; else the part, made when missing.
    CParts* GetParts(int number);
    // The part if it exists; never creates one.
    CParts* FindParts(int number) const;
    ISprite* GetSprite(int number, int slot, int kind);
    CCGSprite* GetCGSprite(int number, int slot) { return static_cast<CCGSprite*>(GetSprite(number, slot, kKindCG)); }
    CRectangleDetectionSprite* GetRectangleDetectionSprite(int number, int slot) {
        return static_cast<CRectangleDetectionSprite*>(GetSprite(number, slot, kKindRectangleDetection));
    }
    CFlashSprite* GetFlashSprite(int number, int slot) {
        return static_cast<CFlashSprite*>(GetSprite(number, slot, kKindFlash));
    }
    void ReleaseParts(int number);
    void ReleaseAllParts();
    void ReleaseAllPartsWithoutSystem();
    void GetPartsNumberList(std::vector<int>& out) const;
    size_t Count() const { return parts_.size(); }

    // Every pass walks the parts in ascending number; parts it creates above
    // the current one are visited in the same pass.
    void StepPass(int elapsedMs);
    void RefreshPass(bool messageWindowShown);
    // The click mode's passes.
    void InputPass(int x, int y, bool pressed, int& pressedPartsNumber, int& clickedPartsNumber,
                   bool messageWindowShown);
    void ParentStatePass(bool messageWindowShown);
    void LinkPass(bool messageWindowShown);
    void PrepareSoundsPass(SoundChannelPool* pool);
    void ReleaseSoundsPass();
    bool SetThumbnailReductionSize(int size);
    bool SetThumbnailMode(bool on);

    // Every part's motion lists at t, in ascending part number.
    void MotionPass(int t, const float jitterX[1024], const float jitterY[1024]);
    // Sorts every part's lists; the largest end time (at least `largest`).
    int SortMotions(int largest);
    // Clears every part's lists and shaking offsets.
    void ClearMotions();

    // The motion sounds: the records as added, and while a motion runs one cue per record.
    IntMotionList soundRecords;
    std::vector<SoundCue> soundCues;
    // Sorts the records, makes their cues (a pool channel each, the sound
    // prepared); the largest cue time (at least `largest`).
    int BeginSoundCues(int largest);
    // Plays each cue due at t that has not played.
    void FireSoundCues(int t);
    // Gives every cue's channel back and clears the cues.
    void ReleaseSoundCues();

    // A fresh stamp for one walk up a parent chain.
    uint32_t NextVisitMark();
    // Counts of the parts' slots of a kind that animates and of the parts whose
    // link fade runs: without either, the step pass has nothing to do.
    void NoteAnimatedSlots(int delta) { animatedSlots_ += delta; }
    void NoteFadingParts(int delta) { fadingParts_ += delta; }
    // Non-zero during a refresh pass, a new value each pass.
    uint32_t PassStamp() const { return passStamp_; }
    // Counts releases: a part pointer kept from before a release may be gone.
    uint32_t Generation() const { return generation_; }
    // Working room of the walk up a parent chain.
    std::vector<CParts*>& Scratch() { return scratch_; }

private:
    template <class F>
    void Walk(F f);

    EngineFields* engine_;
    std::map<int, Ref<CParts>> parts_;
    uint32_t visitMark_ = 0;
    uint32_t generation_ = 1;
    uint32_t passStamp_ = 0, lastPass_ = 0;
    int animatedSlots_ = 0, fadingParts_ = 0;
    std::vector<CParts*> scratch_;
};

}  // namespace fenna
