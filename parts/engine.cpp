/*
 * Runs the parts GUI as a small state machine of idle, click and motion modes, and serves
 * script-style calls that queue motions, read parts and drive Flash sprites. Init builds the parts
 * list and obtains the libraries it shares through fields_; Update then runs the passes of the
 * current mode. Motions are queued first, sorted and timed by BeginMotion, and discarded by
 * EndMotion. Both click and motion mode start from idle alone, so one has to end before the other
 * begins. A single global instance is created and destroyed through the component descriptor at
 * the end.
 */
#include "parts/engine.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/usernotice.h"
#include "common/rand521.h"
#include "include/compress.h"
#include "include/fenna_gui_engine.h"
#include "include/window_services.h"
#include "parts/sprite_holder.h"
#include "parts/thumbnail_table.h"
#include "parts/sprite_seam.h"

namespace fenna {

// Built once, at first use. The fixed seed makes the vibration the same in each run, and y
// continues the sequence where x stopped, so swapping the loops would change both tables.
const JitterTables& SharedJitterTables() {
    static const JitterTables tables = [] {
        JitterTables t;
        common::Rand521 generator;  // seeded with 0
        for (float& v : t.x) v = float(generator.Next()) * 0x1p-32f;
        for (float& v : t.y) v = float(generator.Next()) * 0x1p-32f;
        return t;
    }();
    return tables;
}

// fields_ receives plain pointers to members of this object, which the parts list reaches through
// it; they are valid for as long as the engine lives.
CFennaGUIEngine::CFennaGUIEngine() : jitter_(&SharedJitterTables()) {
    fields_.soundChannelPool = &soundPool_;
    fields_.flashArchive = &flashArchive_;
    SetMotionCueSounds(&cueSounds_);
}

// The parts go first, while the archive they can reach through fields_ is still open. The cue
// sounds are unregistered just when they are still this engine's, so another registration is left
// alone.
CFennaGUIEngine::~CFennaGUIEngine() {
    Release();
    flashArchive_.Release();
    if (&MotionCueSounds() == &cueSounds_) SetMotionCueSounds(nullptr);
}

// Brings the engine back to its state before Init, and can be called repeatedly. The parts list is
// let go before the decompressor and the pointers in fields_ that it works with.
void CFennaGUIEngine::Release() {
    partsList_ = nullptr;
    wholeVibrationX_.clear();
    wholeVibrationY_.clear();
    motionTime_ = motionEndTime_ = 0;
    fields_.groupFlags.clear();
    // Given up before the sweep, so that the sweep no longer finds the channel held from here.
    missSoundChannel_.reset();
    soundPool_.SweepChannels();
    SafeRelease(fields_.decompressor);
    // The pixel engine and the surface factory are process-wide singletons held without a reference.
    fields_.graph = nullptr;
    fields_.surfaceFactory = nullptr;
    missSoundNumber_ = clickedPartsNumber_ = pressedPartsNumber_ = 0;
    mode_ = kIdle;
}

// Starts with Release, so a second Init begins afresh. A failed step returns at once and leaves
// what was already set up in place until the next Release.
bool CFennaGUIEngine::Init() {
    Release();
    partsList_ = Ref<CPartsList>::Adopt(new CPartsList(&fields_));
    fields_.surfaceFactory = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    if (!fields_.surfaceFactory) return base::ShowErrorText("サーフェスファクトリの初期化に失敗しました");
    fields_.graph = graph::GetInterface(IID_Graph3);
    if (!fields_.graph) return base::ShowErrorText("グラフィックライブラリの初期化に失敗しました");
    fields_.decompressor = static_cast<IDecompressor*>(lomba::CreateInterface(IID_Decompressor));
    if (!fields_.decompressor) return base::ShowErrorText("圧縮ライブラリの初期化に失敗しました");
    if (!flashArchive_.Open()) return base::ShowErrorText("Flashエンジンの初期化に失敗しました");
    const std::string table = GetGameFolderString() + kThumbnailTableFile;
    // A missing thumbnail table is reported but does not fail Init.
    if (!LoadThumbnailCGTable(fields_.thumbnailCGTable, table))
        base::ShowErrorMessage("セーブサムネイルＣＧ番号対応テーブルファイル\n【 %s 】\nの読み込みに失敗しました", table.c_str());
    return true;
}

// The order of the passes matters. In click mode input follows the refresh, so hits are tested
// against the parts as just laid out; in motion mode the motion values are set before the refresh
// that shows them. elapsedMs drives the step pass, while motions are evaluated at motionTime_,
// which is not advanced here.
void CFennaGUIEngine::Update(int elapsedMs, bool messageWindowShown) {
    if (!partsList_) return;
    switch (mode_) {
    case kIdle:
        partsList_->StepPass(elapsedMs);
        partsList_->RefreshPass(messageWindowShown);
        break;
    case kClick:
        partsList_->StepPass(elapsedMs);
        partsList_->RefreshPass(messageWindowShown);
        InputPass(messageWindowShown);
        partsList_->LinkPass(messageWindowShown);
        break;
    case kMotion:
        partsList_->StepPass(elapsedMs);
        WholeVibration();
        partsList_->MotionPass(motionTime_, jitter_->x, jitter_->y);
        partsList_->FireSoundCues(motionTime_);
        partsList_->RefreshPass(messageWindowShown);
        break;
    }
}

void CFennaGUIEngine::BeginClick() {
    if (mode_ != kIdle) return;
    if (partsList_) partsList_->PrepareSoundsPass(&soundPool_);
    mode_ = kClick;
    pressedPartsNumber_ = clickedPartsNumber_ = 0;
    missSoundChannel_.reset();
    // No channel is taken without a miss sound number. A failed take leaves the pointer null,
    // which InputPass checks before playing.
    if (missSoundNumber_ != 0 && (missSoundChannel_ = soundPool_.TakeChannel()))
        missSoundChannel_->Prepare(missSoundNumber_);
    ignoreHeldPress_ = false;
    IInputDevice2* input = Sprites().InputDevice();
    IKeyState* keys = Sprites().KeyState();
    int x, y;
    // A button already down when click mode starts belongs to an earlier action; the flag makes
    // InputPass ignore it until it is let go. The cursor must be readable as well, the same
    // condition as for a press there.
    if (keys && input && keys->IsKeyDown(1)) ignoreHeldPress_ = input->GetCursorPos(&x, &y);
}

void CFennaGUIEngine::EndClick() {
    if (mode_ != kClick) return;
    // Sounds still playing keep their slots until a later sweep.
    if (partsList_) partsList_->ReleaseSoundsPass();
    missSoundChannel_.reset();
    // The miss sound number is cleared too, so it has to be set again before the next BeginClick.
    missSoundNumber_ = pressedPartsNumber_ = clickedPartsNumber_ = 0;
    ignoreHeldPress_ = false;
    mode_ = kIdle;
}

void CFennaGUIEngine::InputPass(bool messageWindowShown) {
    IInputDevice2* input = Sprites().InputDevice();
    IKeyState* keys = Sprites().KeyState();
    int x = -1, y = -1;
    if (input) input->GetCursorPos(&x, &y);  // a failed read leaves what it leaves: no part is asked twice
    // "Pressed" needs the button and a cursor that can be read.
    int px, py;
    bool pressed = keys && keys->IsKeyDown(1) && input && input->GetCursorPos(&px, &py);
    // Held, held, released, pressed: the first two calls are turned into "not pressed", the third
    // clears the flag, and the fourth counts as a real press.
    if (ignoreHeldPress_) {
        if (pressed)
            pressed = false;
        else
            ignoreHeldPress_ = false;
    }
    partsList_->InputPass(x, y, pressed, pressedPartsNumber_, clickedPartsNumber_, messageWindowShown);
    partsList_->ParentStatePass(messageWindowShown);
    // Judged after the list pass, which gets the first chance to take the press. The -1 stays
    // while the button is held; letting go then plays the miss sound and returns to 0, so one
    // missed press sounds once.
    if (pressed && pressedPartsNumber_ == 0) {
        pressedPartsNumber_ = -1;  // a press that no part took
    } else if (!pressed && pressedPartsNumber_ == -1) {
        if (missSoundChannel_) missSoundChannel_->Play();
        pressedPartsNumber_ = 0;
    }
}

// Records should be queued before this call: the whole-screen lists are sorted here and all end
// times gathered here, so a later record would neither be sorted in nor lengthen the motion.
void CFennaGUIEngine::BeginMotion() {
    if (mode_ != kIdle) return;
    motionTime_ = 0;
    SortMotionList(wholeVibrationX_);
    SortMotionList(wholeVibrationY_);
    // The end time is handed from call to call: the X list starts from 0, the Y list from the X
    // result, then the part motions and finally the sound cues.
    int end = LargestEndTime(wholeVibrationY_, LargestEndTime(wholeVibrationX_, 0));
    if (partsList_) end = partsList_->BeginSoundCues(partsList_->SortMotions(end));
    motionEndTime_ = end;
    mode_ = kMotion;
}

void CFennaGUIEngine::EndMotion() {
    if (mode_ != kMotion) return;
    wholeVibrationX_.clear();
    wholeVibrationY_.clear();
    // Without this the view would stay shifted by the last vibration offset.
    Sprites().SetViewOffset(0, 0);
    if (partsList_) {
        partsList_->ClearMotions();
        partsList_->ReleaseSoundCues();
        partsList_->soundRecords.clear();
    }
    motionTime_ = motionEndTime_ = 0;
    mode_ = kIdle;
}

void CFennaGUIEngine::WholeVibration() {
    int x = 0, y = 0;
    const bool ax = EvaluateVibration(wholeVibrationX_, motionTime_, jitter_->x, &x);
    const bool ay = EvaluateVibration(wholeVibrationY_, motionTime_, jitter_->y, &y);
    // An axis without an active vibration counts as 0 if the other has one. When neither has, the
    // offset is left as it was last set.
    if (ax || ay) Sprites().SetViewOffset(ax ? x : 0, ay ? y : 0);
}

// Gives null for a part number below 1 or when there is no parts list; the AddMotion calls below
// then drop their record silently.
PartMotion* CFennaGUIEngine::MotionOf(int part) {
    CParts* p = part > 0 && partsList_ ? partsList_->GetParts(part) : nullptr;
    return p ? &p->motion : nullptr;
}

namespace {
template <class T>
MotionRecord<T> Record(T begin, T end, int beginTime, int endTime) {
    MotionRecord<T> r;
    r.beginValue = begin, r.endValue = end, r.beginTime = beginTime, r.endTime = endTime;
    return r;
}
}  // namespace

// One move becomes two records with the same times, so x and y are evaluated independently but run
// together.
void CFennaGUIEngine::AddMotionPos(int part, int bx, int by, int ex, int ey, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) {
        m->x.push_back(Record(bx, ex, bt, et));
        m->y.push_back(Record(by, ey, bt, et));
    }
}
void CFennaGUIEngine::AddMotionAlpha(int part, int b, int e, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) m->alpha.push_back(Record(b, e, bt, et));
}
// The end value is one past the last CG: first 10 and count 5 store 10 to 15, with 14 as the last
// CG.
void CFennaGUIEngine::AddMotionCG(int part, std::string_view pattern, int first, int count, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) {
        // Kept in range: the number after the last CG must not wrap.
        MotionRecord<int> r = Record(first, int(std::clamp<int64_t>(int64_t(first) + count, INT_MIN, INT_MAX)), bt, et);
        r.cgName = std::string(pattern);
        m->cg.push_back(r);
    }
}
// Rate and maximum are queued as a pair with equal times; adding to one list alone would let the
// two drift apart.
void CFennaGUIEngine::AddMotionHGaugeRate(int part, int br, int bm, int er, int em, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) {
        m->hGaugeRate.push_back(Record(br, er, bt, et));
        m->hGaugeMax.push_back(Record(bm, em, bt, et));
    }
}
void CFennaGUIEngine::AddMotionVGaugeRate(int part, int br, int bm, int er, int em, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) {
        m->vGaugeRate.push_back(Record(br, er, bt, et));
        m->vGaugeMax.push_back(Record(bm, em, bt, et));
    }
}
void CFennaGUIEngine::AddMotionNumeralNumber(int part, int b, int e, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) m->numeral.push_back(Record(b, e, bt, et));
}
void CFennaGUIEngine::AddMotionMagX(int part, float b, float e, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) m->magX.push_back(Record(b, e, bt, et));
}
void CFennaGUIEngine::AddMotionMagY(int part, float b, float e, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) m->magY.push_back(Record(b, e, bt, et));
}
void CFennaGUIEngine::AddMotionRotateX(int part, float b, float e, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) m->rotateX.push_back(Record(b, e, bt, et));
}
void CFennaGUIEngine::AddMotionRotateY(int part, float b, float e, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) m->rotateY.push_back(Record(b, e, bt, et));
}
void CFennaGUIEngine::AddMotionRotateZ(int part, float b, float e, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) m->rotateZ.push_back(Record(b, e, bt, et));
}
// The size runs from the given value down to 0, so the shaking dies away towards the end time.
void CFennaGUIEngine::AddMotionVibrationSize(int part, int sx, int sy, int bt, int et) {
    if (PartMotion* m = MotionOf(part)) {
        m->vibrationX.push_back(Record(sx, 0, bt, et));
        m->vibrationY.push_back(Record(sy, 0, bt, et));
    }
}
// Kept in the engine and not in a part, so it works without a parts list.
void CFennaGUIEngine::AddWholeMotionVibrationSize(int sx, int sy, int bt, int et) {
    wholeVibrationX_.push_back(Record(sx, 0, bt, et));
    wholeVibrationY_.push_back(Record(sy, 0, bt, et));
}
void CFennaGUIEngine::AddMotionSound(int soundNumber, int time) {
    // A sound is a moment, not a span: both values and both times are equal.
    if (partsList_) partsList_->soundRecords.push_back(Record(soundNumber, soundNumber, time, time));
}

std::string CFennaGUIEngine::GetPartsCGName(int number, int slot) {
    CCGSprite* s = partsList_ ? partsList_->GetCGSprite(number, slot) : nullptr;
    return s ? s->GetCGName() : std::string();
}

void CFennaGUIEngine::GetPartsAddColor(int number, int* r, int* g, int* b) {
    // On a null pointer, a number below 1 or no parts list the outputs are left unwritten, so
    // callers should set them beforehand.
    if (!r || !g || !b || number <= 0 || !partsList_) return;
    CParts* p = partsList_->GetParts(number);
    *r = p->addColor[0], *g = p->addColor[1], *b = p->addColor[2];
}

void CFennaGUIEngine::GetPartsMultiplyColor(int number, int* r, int* g, int* b) {
    if (!r || !g || !b || number <= 0 || !partsList_) return;
    CParts* p = partsList_->GetParts(number);
    *r = p->multiplyColor[0], *g = p->multiplyColor[1], *b = p->multiplyColor[2];
}

bool CFennaGUIEngine::HasPartsStateSprite(int number, int slot) {
    if (!partsList_ || slot < 0 || slot > 3 || number <= 0) return false;
    return partsList_->GetParts(number)->StateSprite(slot) != nullptr;
}

void CFennaGUIEngine::CollectPartsStateSpriteNumbers(int number, int slot, std::vector<int>& out) {
    if (!partsList_ || slot < 0 || slot > 3) return;
    CParts* p = partsList_->GetParts(number);
    // Numeral, gauge and looping CG sprites append to out without clearing it, and an unloaded
    // holder may contribute -1.
    if (ISprite* s = p ? p->StateSprite(slot) : nullptr) s->GetSpriteNumbers(out);
}

// The common gate for the Flash calls below: slots run from 0 to 3 and part numbers from 1. Its
// null becomes false or 0 in each of them.
CFlashSprite* CFennaGUIEngine::FlashSprite(int number, int slot) {
    if (!partsList_ || number <= 0 || slot < 0 || slot > 3) return nullptr;
    return partsList_->GetFlashSprite(number, slot);
}

bool CFennaGUIEngine::SetPartsFlash(int number, int slot, const std::string& name) {
    CFlashSprite* s = FlashSprite(number, slot);
    return s && s->LoadMovie(name);
}

bool CFennaGUIEngine::SetPartsFlashAndStop(int number, int slot, const std::string& name) {
    CFlashSprite* s = FlashSprite(number, slot);
    // A movie that failed to load is not paused, so whatever the sprite held before goes on as
    // LoadMovie left it.
    if (!s || !s->LoadMovie(name)) return false;
    s->Pause();
    return true;
}

bool CFennaGUIEngine::IsPartsFlashEnd(int number, int slot) {
    CFlashSprite* s = FlashSprite(number, slot);
    return s && s->IsEnd();
}

int CFennaGUIEngine::GetPartsFlashCurrentFrameNumber(int number, int slot) {
    CFlashSprite* s = FlashSprite(number, slot);
    return s ? s->CurrentFrame() : 0;
}

bool CFennaGUIEngine::BackPartsFlashBeginFrame(int number, int slot) {
    CFlashSprite* s = FlashSprite(number, slot);
    return s && s->Rewind();
}

bool CFennaGUIEngine::StepPartsFlashFinalFrame(int number, int slot) {
    CFlashSprite* s = FlashSprite(number, slot);
    return s && s->RunToEnd();
}

// True means that the sprite was found, not that it had been playing.
bool CFennaGUIEngine::StopPartsFlash(int number, int slot) {
    CFlashSprite* s = FlashSprite(number, slot);
    if (!s) return false;
    s->Pause();
    return true;
}

bool CFennaGUIEngine::StartPartsFlash(int number, int slot) {
    CFlashSprite* s = FlashSprite(number, slot);
    if (!s) return false;
    s->Resume();
    return true;
}

bool CFennaGUIEngine::GoFramePartsFlash(int number, int slot, int frame) {
    CFlashSprite* s = FlashSprite(number, slot);
    return s && s->RequestFrame(frame);
}

int CFennaGUIEngine::GetPartsFlashEndFrame(int number, int slot) {
    CFlashSprite* s = FlashSprite(number, slot);
    return s ? s->EndFrame() : 0;
}

// Colour and alpha map are mirrored by separate calls over the same rectangle; leaving one out
// would pair mirrored pixels with unmirrored alpha. Without a graph dst is untouched.
void MirrorSurfaceLeftRight(IGraph3* graph, ISurface* dst, ISurface* src, int w, int h) {
    if (!graph) return;
    graph->CopyReverseLR(dst, 0, 0, src, 0, 0, w, h);
    graph->CopyReverseAMapLR(dst, 0, 0, src, 0, 0, w, h);
}

void MirrorSurfaceUpDown(IGraph3* graph, ISurface* dst, ISurface* src, int w, int h) {
    if (!graph) return;
    graph->CopyReverseUD(dst, 0, 0, src, 0, 0, w, h);
    graph->CopyReverseAMapUD(dst, 0, 0, src, 0, 0, w, h);
}

namespace {
// Owned by CreateComponent and DestroyComponent. It is null outside their span, so users of
// Engine() must check.
CFennaGUIEngine* g_engine = nullptr;
}

CFennaGUIEngine* Engine() { return g_engine; }

bool CreateComponent() {
    // The old engine goes first, so two never exist at once and its destructor cannot disturb what
    // the new constructor registers.
    DestroyComponent();
    g_engine = new CFennaGUIEngine();
    return true;
}

// Can be called again or before any creation, since deleting null does nothing.
void DestroyComponent() {
    delete g_engine;
    g_engine = nullptr;
}

}  // namespace fenna

const ComponentDescriptor kFennaGUIEngineComponent{
    .name = "FennaGUIEngine",
    .create = [](void*) { return fenna::CreateComponent(); },
    .release = fenna::DestroyComponent,
};
