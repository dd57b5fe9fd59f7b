#pragma once
// The GUI parts engine object: the modes (idle, click, motion), start-up and
// release, the per-frame update with its passes, and the operations the
// script library and the parts debugger reach through it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "include/ref.h"
#include "parts/engine_fields.h"
#include "parts/flash/flash_archive.h"
#include "parts/parts_list.h"
#include "parts/sound_pool.h"

namespace fenna {

// The vibration noise tables: the first 1024 draws of the 521-word generator
// seeded with 0 as u * 2^-32 (x), then the next 1024 (y). Every part would fill
// the same pair, so one immutable pair serves the engine and all parts.
struct JitterTables {
    float x[1024];
    float y[1024];
};
const JitterTables& SharedJitterTables();

class CFennaGUIEngine {
public:
    enum Mode { kIdle = 1, kClick = 2, kMotion = 3 };

    CFennaGUIEngine();
    ~CFennaGUIEngine();
    CFennaGUIEngine(const CFennaGUIEngine&) = delete;
    CFennaGUIEngine& operator=(const CFennaGUIEngine&) = delete;

    bool Init();
    void Release();
    void Update(int elapsedMs, bool messageWindowShown);
    void BeginClick();
    void EndClick();
    int GetClickPartsNumber() const { return clickedPartsNumber_; }
    void BeginMotion();
    void EndMotion();
    void SetMotionTime(int t) { motionTime_ = t < motionEndTime_ ? t : motionEndTime_; }
    bool IsMotion() const { return mode_ == kMotion && motionTime_ < motionEndTime_; }
    int GetMotionEndTime() const { return motionEndTime_; }
    int GetMode() const { return mode_; }
    int GetMotionTime() const { return motionTime_; }
    // A loaded save's times as they stand; the mode stays.
    void RestoreMotionTimes(int time, int endTime) { motionTime_ = time, motionEndTime_ = endTime; }
    bool IgnoresHeldPress() const { return ignoreHeldPress_; }
    int GetPressedPartsNumber() const { return pressedPartsNumber_; }
    // Read at BeginClick; EndClick clears it.
    void SetClickMissSoundNumber(int n) { missSoundNumber_ = n; }
    int GetClickMissSoundNumber() const { return missSoundNumber_; }
    // The group's two flags, made (both true) when missing.
    GroupFlags& GetPartsGroupFlags(int group) { return fields_.groupFlags[group]; }
    SoundChannelPool& SoundPool() { return soundPool_; }

    // Null before Init.
    CPartsList* PartsList() { return partsList_.Get(); }
    EngineFields& Fields() { return fields_; }
    const JitterTables& Jitter() const { return *jitter_; }

    // Motion records; a part number of 0 or below adds nothing.
    void AddMotionPos(int part, int beginX, int beginY, int endX, int endY, int beginTime, int endTime);
    void AddMotionAlpha(int part, int begin, int end, int beginTime, int endTime);
    void AddMotionCG(int part, std::string_view pattern, int first, int count, int beginTime, int endTime);
    void AddMotionHGaugeRate(int part, int beginRate, int beginMax, int endRate, int endMax, int beginTime,
                             int endTime);
    void AddMotionVGaugeRate(int part, int beginRate, int beginMax, int endRate, int endMax, int beginTime,
                             int endTime);
    void AddMotionNumeralNumber(int part, int begin, int end, int beginTime, int endTime);
    void AddMotionMagX(int part, float begin, float end, int beginTime, int endTime);
    void AddMotionMagY(int part, float begin, float end, int beginTime, int endTime);
    void AddMotionRotateX(int part, float begin, float end, int beginTime, int endTime);
    void AddMotionRotateY(int part, float begin, float end, int beginTime, int endTime);
    void AddMotionRotateZ(int part, float begin, float end, int beginTime, int endTime);
    void AddMotionVibrationSize(int part, int sizeX, int sizeY, int beginTime, int endTime);
    void AddWholeMotionVibrationSize(int sizeX, int sizeY, int beginTime, int endTime);
    void AddMotionSound(int soundNumber, int time);
    IntMotionList& WholeVibrationX() { return wholeVibrationX_; }
    IntMotionList& WholeVibrationY() { return wholeVibrationY_; }

    std::string GetPartsCGName(int number, int slot);
    // The part's own colours (not composed); nothing for a null pointer or a number of 0 or less.
    void GetPartsAddColor(int number, int* r, int* g, int* b);
    void GetPartsMultiplyColor(int number, int* r, int* g, int* b);
    bool HasPartsStateSprite(int number, int slot);
    void CollectPartsStateSpriteNumbers(int number, int slot, std::vector<int>& out);

    // The movie of a part's state slot (the slot gets a Flash sprite when it
    // holds another kind): false, or 0 for the numbers, without parts list or
    // for a part number of 0 or less or a slot outside 0..3.
    bool SetPartsFlash(int number, int slot, const std::string& name);
    // Loaded and held: nothing is shown until it is started or sent to a frame.
    bool SetPartsFlashAndStop(int number, int slot, const std::string& name);
    bool IsPartsFlashEnd(int number, int slot);
    int GetPartsFlashCurrentFrameNumber(int number, int slot);
    bool BackPartsFlashBeginFrame(int number, int slot);
    bool StepPartsFlashFinalFrame(int number, int slot);
    bool StopPartsFlash(int number, int slot);
    bool StartPartsFlash(int number, int slot);
    bool GoFramePartsFlash(int number, int slot, int frame);
    int GetPartsFlashEndFrame(int number, int slot);
    FlashArchive& MovieArchive() { return flashArchive_; }

private:
    // The input pass of the click mode: one mouse sample for every part.
    void InputPass(bool messageWindowShown);
    CFlashSprite* FlashSprite(int number, int slot);

    int mode_ = kIdle;
    int pressedPartsNumber_ = 0;
    int clickedPartsNumber_ = 0;
    bool ignoreHeldPress_ = false;
    int missSoundNumber_ = 0;
    int motionTime_ = 0;
    int motionEndTime_ = 0;
    IntMotionList wholeVibrationX_, wholeVibrationY_;
    // The whole screen's shaking at the motion time.
    void WholeVibration();
    PartMotion* MotionOf(int part);
    const JitterTables* jitter_;
    EngineFields fields_;
    // Before the parts: their movies read through it.
    FlashArchive flashArchive_;
    // Before the parts and the miss channel: they give their slots back to it.
    SoundChannelPool soundPool_;
    // The motion cues' channels: after the pool, before the parts that hold cues.
    PoolCueSounds cueSounds_{&soundPool_};
    std::unique_ptr<SoundChannel> missSoundChannel_;
    Ref<CPartsList> partsList_;
};

// The one engine object; null before CreateComponent and after DestroyComponent.
CFennaGUIEngine* Engine();

// The pixel engine's mirrored copies of a whole width x height area; nothing without a pixel engine.
void MirrorSurfaceLeftRight(IGraph3* graph, ISurface* dst, ISurface* src, int w, int h);
void MirrorSurfaceUpDown(IGraph3* graph, ISurface* dst, ISurface* src, int w, int h);

}  // namespace fenna
