#include "parts/parts_list.h"

namespace fenna {

CPartsList::~CPartsList() {
    ReleaseSoundCues();
    ReleaseAllParts();
}

CParts* CPartsList::GetParts(int number) {
    if (number <= 0) return nullptr;
    auto it = parts_.lower_bound(number);
    if (it != parts_.end() && it->first == number) return it->second.Get();
    it = parts_.emplace_hint(it, number, Ref<CParts>::Adopt(new CParts(number, engine_, this)));
    return it->second.Get();
}

CParts* CPartsList::FindParts(int number) const {
    auto it = parts_.find(number);
    return it != parts_.end() ? it->second.Get() : nullptr;
}

ISprite* CPartsList::GetSprite(int number, int slot, int kind) {
    if (number <= 0 || slot < 0 || slot > 3) return nullptr;
    CParts* p = GetParts(number);
    return p ? p->GetSprite(slot, kind) : nullptr;
}

void CPartsList::ReleaseParts(int number) {
    if (parts_.erase(number)) ++generation_;
}

void CPartsList::ReleaseAllParts() {
    // Taken out of the map first: a part's release never sees a half-emptied list.
    std::map<int, Ref<CParts>> gone;
    gone.swap(parts_);
    ++generation_;
}

void CPartsList::ReleaseAllPartsWithoutSystem() {
    parts_.erase(parts_.begin(), parts_.lower_bound(kSystemPartsThreshold));
    ++generation_;
}

void CPartsList::GetPartsNumberList(std::vector<int>& out) const {
    for (const auto& [n, p] : parts_) out.push_back(n);
}

uint32_t CPartsList::NextVisitMark() {
    if (++visitMark_ == 0) {
        // After the stamps wrap round, no part may keep an old one that looks new.
        for (auto& [n, p] : parts_) p->visitMark = 0;
        visitMark_ = 1;
    }
    return visitMark_;
}

template <class F>
void CPartsList::Walk(F f) {
    // Map iterators stay valid while parts are added, and a part added above
    // the current one comes later in the same walk. No pass releases a part
    // (only the script does, between updates), so none is held extra.
    for (auto it = parts_.begin(); it != parts_.end(); ++it) f(*it->second);
}

void CPartsList::StepPass(int elapsedMs) {
    if (animatedSlots_ == 0 && fadingParts_ == 0) return;
    Walk([&](CParts& p) { p.Step(elapsedMs); });
}

void CPartsList::RefreshPass(bool messageWindowShown) {
    if (++lastPass_ == 0) {
        // After the stamps wrap round, no part may keep one that looks current.
        for (auto& [n, p] : parts_) p->ForgetComposition();
        lastPass_ = 1;
    }
    passStamp_ = lastPass_;
    Walk([&](CParts& p) { p.Refresh(messageWindowShown); });
    passStamp_ = 0;
}

void CPartsList::InputPass(int x, int y, bool pressed, int& pressedPartsNumber, int& clickedPartsNumber,
                           bool messageWindowShown) {
    Walk([&](CParts& p) { p.InputStep(x, y, pressed, pressedPartsNumber, clickedPartsNumber, messageWindowShown); });
}

void CPartsList::ParentStatePass(bool messageWindowShown) {
    Walk([&](CParts& p) { p.ParentStateStep(messageWindowShown); });
}

void CPartsList::LinkPass(bool messageWindowShown) {
    Walk([&](CParts& p) { p.LinkStep(messageWindowShown); });
}

void CPartsList::PrepareSoundsPass(SoundChannelPool* pool) {
    Walk([&](CParts& p) { p.PrepareSounds(pool); });
}

void CPartsList::ReleaseSoundsPass() {
    Walk([&](CParts& p) { p.ReleaseSounds(); });
}

void CPartsList::MotionPass(int t, const float jitterX[1024], const float jitterY[1024]) {
    Walk([&](CParts& p) { p.ApplyMotion(t, jitterX, jitterY); });
}

int CPartsList::SortMotions(int largest) {
    for (auto& [n, p] : parts_) largest = p->motion.Sort(largest);
    return largest;
}

void CPartsList::ClearMotions() {
    for (auto& [n, p] : parts_) {
        p->motion.Clear();
        p->vibrationOffsetX = p->vibrationOffsetY = 0;
    }
}

int CPartsList::BeginSoundCues(int largest) {
    SortMotionList(soundRecords);
    largest = LargestEndTime(soundRecords, largest);
    ReleaseSoundCues();
    IMotionCueSounds& sounds = MotionCueSounds();
    for (const auto& r : soundRecords) {
        SoundCue c;
        c.soundNumber = r.beginValue;
        c.time = r.beginTime;
        c.channel = sounds.Take();
        c.prepared = c.channel != -1 && sounds.Prepare(c.channel, c.soundNumber);
        soundCues.push_back(c);
    }
    return largest;
}

void CPartsList::FireSoundCues(int t) {
    IMotionCueSounds& sounds = MotionCueSounds();
    for (SoundCue& c : soundCues) {
        if (c.played || c.time > t || c.channel == -1) continue;
        // A sound that could not be had is tried again at each later update.
        if (!c.prepared) c.prepared = sounds.Prepare(c.channel, c.soundNumber);
        if (c.prepared) c.played = sounds.Play(c.channel);
    }
}

void CPartsList::ReleaseSoundCues() {
    for (SoundCue& c : soundCues)
        if (c.channel != -1) MotionCueSounds().Give(c.channel);
    soundCues.clear();
}

bool CPartsList::SetThumbnailReductionSize(int size) {
    for (auto& [n, p] : parts_)
        if (!p->SetThumbnailReductionSize(size)) return false;
    return true;
}

bool CPartsList::SetThumbnailMode(bool on) {
    for (auto& [n, p] : parts_)
        if (!p->SetThumbnailMode(on)) return false;
    return true;
}

}  // namespace fenna
