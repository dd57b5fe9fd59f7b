#pragma once
// The sprite engine object: every interface the engine takes from the main
// system, the machine, the pixel engine and the draw plug-in manager; the
// sprite manager; the validating sprite operations behind the script library.
#include <cstdint>
#include <memory>
#include <string>

#include "include/cgimage.h"
#include "include/component.h"
#include "include/drawpluginmanager.h"
#include "include/graph.h"
#include "include/ivm.h"
#include "include/ivmdebug.h"
#include "include/ivmlibrary.h"
#include "include/main_window_services.h"
#include "include/shell_services.h"
#include "include/sprite_engine.h"
#include "include/window_services.h"
#include "sprite/core/helpers.h"
#include "sprite/core/sprite_manager.h"

namespace dravel {

class CPLAX final : public IInterface {
public:
    CPLAX();
    ~CPLAX();
    CPLAX(const CPLAX&) = delete;
    CPLAX& operator=(const CPLAX&) = delete;

    int AddRef() override { return ++count_; }
    int Release() override;

    bool Init(IMainSystem* main);
    void ReportError(const char* text);
    bool KEY_GetState(int key);
    std::string Debug_GetFuncStack(int depth);

    bool SP_SetCG(int n, const char* name);
    bool SP_Create(int n, int w, int h, int r, int g, int b, int blend);
    bool SP_CreatePixelOnly(int n, int w, int h);
    bool SP_CreateCustom(int n);
    bool SP_Delete(int n);
    bool SP_SetPos(int n, int x, int y);
    bool SP_SetX(int n, int x);
    bool SP_SetY(int n, int y);
    bool SP_SetZ(int n, int z);
    bool SP_SetBlendRate(int n, int rate);
    bool SP_SetBrightness(int n, int v);
    bool SP_Show(int n, bool show);
    bool SP_SetDrawMethod(int n, int method);
    bool SP_IsPtIn(int n, int x, int y);
    bool SP_IsPtInRect(int n, int x, int y);
    int SP_Count();

    // One frame, and one frame of a running transition: draw, present, pace.
    bool Update();
    bool TRANS_Update(float rate);
    bool IsFrameSkipped();
    void AdjustFrameRateSleep();
    void ResetFrameRateMeasure();
    // The tuning switch (the low byte the script stored); switching it on
    // starts a new pacing window.
    void SetConfigOverFrameRateSleep(uint8_t on);
    bool Debug_GetVideoMemoryInfo(uint32_t* total, uint32_t* used, uint32_t* largest);
    // The sleeps of the pacing; null gives back the platform's (which in the
    // headless back end moves the virtual clock).
    void SetSleeper(ISleep* sleeper);

    // The view without sprite n, drawn into sprite n's own surface.
    bool SP_RenderView(int n);
    bool SP_SaveCG(int n, const char* path);
    void CG_BlendAMapBin(int dest, int dx, int dy, int src, int sx, int sy, int w, int h, int threshold);
    void CG_RotateRGB(int n, int x, int y, int w, int h, int count);

    CSpriteManager* SpriteManager() { return spriteManager_.get(); }
    IInputDevice2* InputDevice() { return input_; }
    IKeyState* KeyState() { return keyState_; }
    IGraph3* Graph() { return graph_; }
    CErrorMessage* ErrorReporter() { return errors_; }
    CGetSurface* NumberToSurface() { return getSurface_; }
    CAddInvalidateRect* InvalidateRect() { return invalidate_; }
    CTimer* EngineTimer() { return timer_; }
    bool DebugMode() const { return debugMode_; }
    // The finalizer's per-run release (what ISetCallback's release runs).
    IInterface* Finalizer() { return &finalizer_; }

    // Services the script library reaches; null when the engine holds none.
    IMainSurface* MainSurface() { return mainSurface_; }
    IMouseWheel* Wheel() { return wheel_; }
    IReset2* Restart() { return reset_; }
    IVMGameMsg* GameMessages() { return gameMsg_; }
    IVMDebug* VMDebug() { return vmDebug_; }

private:
    class CFinalizer : public IInterface {
    public:
        explicit CFinalizer(CPLAX* owner) : owner_(owner) {}
        int AddRef() override { return 1; }
        int Release() override;
        CPLAX* owner_;
    };
    bool InitOnce(IMainSystem* main);
    // The record of n for a hit test, or null.
    Sprite* HitRecord(int n, int x, int y);
    bool Refuse(const std::string& text);
    bool MakeSurface(int n, int w, int h, bool withAlpha, int r, int g, int b, int blend);
    // Steps of a drawn frame after the drawing: statistics and sleeps.
    void FinishFrame();
    void Sleep(int ms);

    int count_ = 1;
    CFinalizer finalizer_{this};
    IMainSystem* main_ = nullptr;
    IMainWindow2* mainWindow_ = nullptr;
    IMainSurface* mainSurface_ = nullptr;
    IEncodeCG* encoder_ = nullptr;
    ISleep* sleeper_ = nullptr;
    IGraph3* graph_ = nullptr;
    ISurfaceFactory* factory_ = nullptr;
    IInputDevice2* input_ = nullptr;
    ITimer* systemTimer_ = nullptr;
    IWinMsg* pump_ = nullptr;
    IDrawPluginDrawer* drawer_ = nullptr;
    IDrawPluginManager* pluginManager_ = nullptr;
    IDrawPluginUpdater* updater_ = nullptr;
    IMouseWheel* wheel_ = nullptr;
    IMsgBox* msgBox_ = nullptr;
    IShutdown* shutdown_ = nullptr;
    IVM* vm_ = nullptr;
    IVMDebug* vmDebug_ = nullptr;
    IVMDebugVdbFile* vdbFile_ = nullptr;
    IVMDebugPage3* debugPages_ = nullptr;
    IVMGameMsg* gameMsg_ = nullptr;
    IVideoMemoryStatus* videoMemory_ = nullptr;
    IKeyState* keyState_ = nullptr;
    IReset2* reset_ = nullptr;
    std::unique_ptr<CSpriteManager> spriteManager_;
    CAddInvalidateRect* invalidate_ = nullptr;
    CGetSurface* getSurface_ = nullptr;
    CTimer* timer_ = nullptr;
    CErrorMessage* errors_ = nullptr;
    bool debugMode_ = false;
    int initResult_ = -1;  // -1 before the first Init, else its result

public:
    // Frame-pacing settings and counters of the frame update. The switches
    // are bytes: the script stores and reads back the low byte it passed.
    int32_t frameCount = 0;
    uint32_t pacingWindowStart = 0;
    uint8_t sleepWhenInactive = 0;
    uint8_t frameRateSleepTuning = 1;
    int32_t sleepPerFrame = 0;
    uint8_t readMessageSkipping = 0;
    uint8_t frameSkipWhileMessageSkip = 1;
    uint8_t invalidateFrameSkip = 0;
    int32_t skipCounter = 0;
    int32_t skipInterval = 10;
    int32_t workingSetNow = 0;
    int32_t largestWorkingSet = 0;
    uint32_t largestVideoMemoryInUse = 0;
};

}  // namespace dravel
