// One frame of the script's loop: the skip while messages are skipped, the
// drawing and presentation, the memory figures and the sleeps that pace the
// loop towards 60 to 90 frames a second.
#include "base/sysutil.h"
#include "platform/window/win.h"
#include "sprite/core/plax.h"

namespace dravel {

namespace {
// The shell's sleep; headless it moves the virtual clock, so runs repeat exactly.
class PlatformSleep final : public ISleep {
public:
    void Sleep(int ms) override { platform::win::Sleep(ms > 0 ? uint32_t(ms) : 0); }
};
PlatformSleep g_platformSleep;

constexpr uint32_t kPacingWindow = 3000;  // ms; also the divisor of the figure
}  // namespace

void CPLAX::SetSleeper(ISleep* sleeper) { sleeper_ = sleeper; }

void CPLAX::Sleep(int ms) { (sleeper_ ? sleeper_ : &g_platformSleep)->Sleep(ms); }

bool CPLAX::Update() {
    ++frameCount;
    if (IsFrameSkipped()) {
        ResetFrameRateMeasure();
        if (spriteManager_) spriteManager_->FrameRate().Tick();
        return true;
    }
    if (updater_) updater_->Update();
    if (!spriteManager_ || !spriteManager_->DrawFrame()) return false;
    FinishFrame();
    return true;
}

bool CPLAX::TRANS_Update(float rate) {
    ++frameCount;
    if (updater_) updater_->Update();
    if (!spriteManager_ || !spriteManager_->UpdateTransition(rate)) return false;
    FinishFrame();
    return true;
}

void CPLAX::FinishFrame() {
    if (debugMode_) {
        workingSetNow = base::GetWorkingSetMB();
        if (workingSetNow > largestWorkingSet) largestWorkingSet = workingSetNow;
    }
    if (sleepWhenInactive && mainWindow_ && !mainWindow_->IsActive()) Sleep(50);
    AdjustFrameRateSleep();
    Sleep(1);
}

bool CPLAX::IsFrameSkipped() {
    if (invalidateFrameSkip) return false;
    if (!frameSkipWhileMessageSkip) return false;
    if (!readMessageSkipping && (!keyState_ || !keyState_->IsKeyDown(17))) return false;
    if (++skipCounter < skipInterval) return true;
    skipCounter = 0;
    return false;
}

void CPLAX::AdjustFrameRateSleep() {
    if (!frameRateSleepTuning) return;
    const uint32_t now = systemTimer_ ? systemTimer_->Get() : 0;
    if (now - pacingWindowStart < kPacingWindow) {
        Sleep(sleepPerFrame);
        return;
    }
    // Divided by the window's nominal length, not by the time it really took.
    const int64_t fps = int64_t(frameCount) * 1000 / kPacingWindow;
    if (fps > 90)
        ++sleepPerFrame;
    else if (fps < 60 && sleepPerFrame > 0)
        --sleepPerFrame;
    Sleep(sleepPerFrame);
    ResetFrameRateMeasure();
}

void CPLAX::ResetFrameRateMeasure() {
    frameCount = 0;
    pacingWindowStart = systemTimer_ ? systemTimer_->Get() : 0;
}

void CPLAX::SetConfigOverFrameRateSleep(uint8_t on) {
    const bool wasOn = frameRateSleepTuning;
    frameRateSleepTuning = on;
    if (on && !wasOn) ResetFrameRateMeasure();
}

bool CPLAX::Debug_GetVideoMemoryInfo(uint32_t* total, uint32_t* used, uint32_t* largest) {
    if (!videoMemory_) return false;
    const uint32_t all = videoMemory_->GetTotal(), free = videoMemory_->GetFree();
    if (all == 0 || free == 0) return false;
    const uint32_t inUse = all - free;
    if (inUse > largestVideoMemoryInUse) largestVideoMemoryInUse = inUse;
    if (total) *total = all;
    if (used) *used = inUse;
    if (largest) *largest = largestVideoMemoryInUse;
    return true;
}

}  // namespace dravel
