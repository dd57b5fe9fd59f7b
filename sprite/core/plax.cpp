/*
 * Holds the current engine object, starts it up from the interfaces of the main system and carries
 * out the script's key, debug and sprite calls. Init fills the members step by step and can stop
 * midway, so the calls test the pointers they need before using them. Sprite calls check their
 * arguments first, report a bad one through Refuse, and pass the rest to spriteManager_, which
 * owns the sprite records. The reference count ends the engine's life, while the finalizer
 * registered at start-up can release the device objects earlier.
 */
#include "sprite/core/plax.h"

#include <new>

#include "base/strutil.h"
#include "include/cgmanager.h"
#include "include/vm_services.h"

namespace dravel {

namespace {
// Holds a reference, given up by CreateComponent and DestroyComponent. CurrentEngine hands the
// pointer out without adding one.
CPLAX* g_engine = nullptr;
}  // namespace

CPLAX* CurrentEngine() { return g_engine; }

bool CreateComponent() {
    // The former engine goes before the new one is made, so its destructor cannot clear the
    // pointer to its successor.
    SafeRelease(g_engine);
    g_engine = new (std::nothrow) CPLAX;
    return true;
}

void DestroyComponent() { SafeRelease(g_engine); }

CPLAX::CPLAX() = default;

CPLAX::~CPLAX() {
    SafeRelease(encoder_);
    // CTimer has ITimer as a second base, so the cast names the base that carries the reference
    // count.
    if (timer_) static_cast<RefCounted<IInterface>*>(timer_)->Release();
    timer_ = nullptr;
    // getSurface_ keeps a plain pointer to the sprite manager, so it is let go before the manager
    // is destroyed.
    SafeRelease(getSurface_);
    SafeRelease(invalidate_);
    SafeRelease(videoMemory_);
    SafeRelease(keyState_);
    spriteManager_.reset();
    SafeRelease(pluginManager_);
    SafeRelease(factory_);
    SafeRelease(graph_);
    SafeRelease(errors_);
    // The last reference may be dropped elsewhere than in DestroyComponent; the global must not
    // keep pointing at a deleted engine.
    if (g_engine == this) g_engine = nullptr;
}

int CPLAX::Release() {
    int n = --count_;
    if (n <= 0) {
        delete this;
        return 0;
    }
    return n;
}

// Releases the device objects while the engine itself lives on. Clearing owner_ makes a second
// call do nothing, and nothing is deleted here because the finalizer is a member of the engine.
int CPLAX::CFinalizer::Release() {
    if (owner_) {
        if (owner_->spriteManager_) owner_->spriteManager_->ReleaseDeviceObjects();
        owner_ = nullptr;
    }
    return 0;
}

bool CPLAX::Init(IMainSystem* main) {
    // One start-up per engine object: a second call answers as the first did
    // and leaves everything it made in place.
    if (initResult_ >= 0) return initResult_ == 1;
    const bool ok = InitOnce(main);
    initResult_ = ok ? 1 : 0;
    return ok;
}

// The order matters: the error reporter comes first because later steps report through it, and
// each pointer is checked before a later step uses it. A failure returns at once and leaves what
// was made so far to the destructor.
bool CPLAX::InitOnce(IMainSystem* main) {
    errors_ = new (std::nothrow) CErrorMessage;
    if (!errors_) return false;
    main_ = main;
    if (!main_) return false;
    graph_ = graph::GetInterface(IID_Graph3);
    if (!graph_) return false;
    graph_->AddRef();
    factory_ = surfacefactory::GetInterface(IID_SurfaceFactoryShared);
    if (!factory_) return false;
    factory_->AddRef();
    pluginManager_ = drawpluginmanager::GetDrawPluginManager(IID_DrawPluginManager);
    if (!pluginManager_) return false;
    spriteManager_.reset(new (std::nothrow) CSpriteManager(main_));
    if (!spriteManager_) return false;

    auto get = [&](const InterfaceID& id) { return main_->GetInterface(id); };
    // A null among these eight is not fatal yet; they are checked together further down so that
    // one message can name them all.
    mainSurface_ = static_cast<IMainSurface*>(get(IID_MainSurface));
    input_ = static_cast<IInputDevice2*>(get(IID_InputDevice2));
    systemTimer_ = static_cast<ITimer*>(get(IID_Timer));
    wheel_ = static_cast<IMouseWheel*>(get(IID_MouseWheel));
    pump_ = static_cast<IWinMsg*>(get(IID_WinMsg));
    msgBox_ = static_cast<IMsgBox*>(get(IID_MsgBox));
    shutdown_ = static_cast<IShutdown*>(get(IID_Shutdown));
    vm_ = static_cast<IVM*>(get(IID_VM));

    // From here to the path, a missing interface ends start-up without a message, even if one of
    // the eight above is missing too.
    mainWindow_ = static_cast<IMainWindow2*>(get(IID_MainWindow2));
    if (!mainWindow_) return false;
    keyState_ = static_cast<IKeyState*>(get(IID_KeyState));
    if (!keyState_) return false;
    reset_ = static_cast<IReset2*>(get(IID_Reset2));
    if (!reset_) return false;
    auto* ini = static_cast<IOrvaneIni2*>(get(IID_OrvaneIni2));
    if (!ini) return false;
    videoMemory_ = static_cast<IVideoMemoryStatus*>(get(IID_VideoMemoryStatus));
    if (!videoMemory_) return false;

    const char* codeName = ini->GetCodeName();
    // Copied into a string, with null turned into empty text, for the sprite manager's start-up
    // below.
    const std::string code = codeName ? codeName : "";
    auto* path = static_cast<IOrvanePath*>(get(IID_OrvanePath));
    if (!path) return false;

    // One line for each missing interface. The machine is not yet known to errors_, so this
    // message appears in the program's own box.
    std::string missing;
    if (!mainSurface_) missing += "IMainSurface取得失敗\n";
    if (!input_) missing += "IInputDevice2取得失敗\n";
    if (!systemTimer_) missing += "ITimer取得失敗\n";
    if (!wheel_) missing += "IMouseWheel取得失敗\n";
    if (!pump_) missing += "IWinMsg取得失敗\n";
    if (!msgBox_) missing += "IMsgBox取得失敗\n";
    if (!shutdown_) missing += "IShutdown取得失敗\n";
    if (!vm_) missing += "IVM取得失敗\n";
    if (!missing.empty()) {
        errors_->Report(base::FormatString("PLAX初期化エラー(IMainSystem)\n%s\n", missing.c_str()).c_str());
        return false;
    }

    // Optional: without the interface the engine runs with debug mode off.
    auto* debugMode = static_cast<IDebugMode*>(get(IID_DebugMode));
    debugMode_ = debugMode && debugMode->IsDebugMode();

    invalidate_ = new (std::nothrow) CAddInvalidateRect;
    getSurface_ = new (std::nothrow) CGetSurface(spriteManager_.get(), errors_);
    // Wraps the system timer, which is known to be present only after the check above.
    timer_ = new (std::nothrow) CTimer(systemTimer_);
    if (!invalidate_ || !getSurface_ || !timer_) return false;

    // The three debug interfaces may be null; Debug_GetFuncStack then returns empty text. Only the
    // game message interface after them is required.
    vmDebug_ = static_cast<IVMDebug*>(vm_->GetInterface(IID_VMDebug));
    vdbFile_ = static_cast<IVMDebugVdbFile*>(vm_->GetInterface(IID_VMDebugVdbFile));
    // The pointer is first taken as the type its ID names and then cast down to the extended
    // interface.
    debugPages_ = static_cast<IVMDebugPage3*>(static_cast<IVMDebugPage*>(vm_->GetInterface(IID_VMDebugPage)));
    gameMsg_ = static_cast<IVMGameMsg*>(vm_->GetInterface(IID_VMGameMsg));
    if (!gameMsg_) {
        errors_->Report(
            base::FormatString("PLAX初期化エラー(IVM->GetInterface())\n%s\n", "IVMGameMsg取得失敗\n").c_str());
        return false;
    }

    updater_ = static_cast<IDrawPluginUpdater*>(pluginManager_->GetInterface(IID_DrawPluginUpdater));
    if (!updater_) {
        errors_->Report("IDrawPluginUpdater取得失敗");
        return false;
    }
    drawer_ = static_cast<IDrawPluginDrawer*>(pluginManager_->GetInterface(IID_DrawPluginDrawer));
    if (!drawer_) {
        errors_->Report("IDrawPluginDrawer取得失敗");
        return false;
    }

    // From here on messages go to the machine's dialog when it has one, including those about the
    // initialisation below.
    errors_->SetVM(vm_);

    std::string failed;
    const bool managerOk = spriteManager_->Init(mainSurface_, graph_, factory_, drawer_, systemTimer_, code.c_str());
    // Runs even when the manager has failed, so that one message can list both failures.
    const bool graphOk = graph_->Init();
    if (!managerOk) failed += "PlaxEngine Init失敗\n";
    if (!graphOk) failed += "Graph2 Init失敗\n";
    if (!failed.empty()) {
        errors_->Report(base::FormatString("PLAX初期化エラー(Init)\n%s\n", failed.c_str()).c_str());
        return false;
    }

    // The same object is registered under the older and the newer ID.
    pluginManager_->SetInterface(IID_ChangeNumToISurface, static_cast<IChangeNumToISurface2*>(getSurface_));
    pluginManager_->SetInterface(IID_ChangeNumToISurface2, static_cast<IChangeNumToISurface2*>(getSurface_));
    pluginManager_->SetInterface(IID_AddInvalidateRect, static_cast<IAddInvalidateRect*>(invalidate_));

    auto* callbacks = static_cast<ISetCallback*>(get(IID_SetCallback));
    if (!callbacks) return false;
    // The callback list receives the address of a member, not a separate object, which is why the
    // finalizer's Release never deletes.
    callbacks->Add(&finalizer_);

    if (mainSurface_->GetBitsPerPixel() != 32) {
        errors_->Report("メインサーフェスが32bppではありません。\nOrvane.iniに設定を記述してください");
        return false;
    }
    // The first pacing window opens here, so the time spent on start-up is not counted as time for
    // frames.
    frameCount = 0;
    pacingWindowStart = systemTimer_->Get();
    return true;
}

// Adds a line break and takes null as empty text. Before errors_ exists a temporary reporter
// without a machine does the work, so the text goes to the program's box.
void CPLAX::ReportError(const char* text) {
    const std::string line = std::string(text ? text : "") + "\n";
    if (errors_)
        errors_->Report(line.c_str());
    else
        CErrorMessage().Report(line.c_str());
}

// Shows the text unchanged and returns false, so a caller can report and fail in a single return
// statement.
bool CPLAX::Refuse(const std::string& text) {
    if (errors_)
        errors_->Report(text.c_str());
    else
        CErrorMessage().Report(text.c_str());
    return false;
}

bool CPLAX::KEY_GetState(int key) {
    if (!keyState_) return false;
    if (!keyState_->IsKeyDown(key)) return false;
    // These three keys count as down only if the cursor position can be read as well; the
    // coordinates themselves are not used.
    if (key == 1 || key == 2 || key == 4) {
        int x = 0, y = 0;
        if (!input_ || !input_->GetCursorPos(&x, &y)) return false;
    }
    return true;
}

// Lists function names from level 0 onwards, each followed by an arrow. Depth is the last level
// wanted, so 0 gives one level and 2 gives up to three; a negative depth sets no limit.
std::string CPLAX::Debug_GetFuncStack(int depth) {
    std::string text;
    if (!debugPages_ || !vdbFile_) return text;
    int64_t count = debugPages_->GetCallDepth();
    // Levels past the real depth give no page, so the walk stops there: the
    // text is the same and a huge depth costs nothing.
    if (depth >= 0 && count >= 0 && int64_t(depth) + 1 < count) count = int64_t(depth) + 1;
    for (int64_t level = 0; level < count; ++level) {
        const int page = debugPages_->GetCallStack(int(level));
        // A level without a page or a function is left out, while a function without a name still
        // adds its arrow.
        if (page < 0) continue;
        const int function = debugPages_->GetPageFunction(page);
        if (function < 0) continue;
        const char* name = vdbFile_->GetFunctionName(function);
        text += name ? name : "";
        text += "←";
    }
    return text;
}

// As in the other calls that check their number, a number below 1 is shown to the user, but a
// failure in the manager only returns false.
bool CPLAX::SP_SetCG(int n, const char* name) {
    if (n < 1) return Refuse(base::FormatString("nSP_SetCG\nnSP=%d\nnCG=%s\n", n, name ? name : ""));
    return spriteManager_ && spriteManager_->SetCG(n, name);
}

bool CPLAX::MakeSurface(int n, int w, int h, bool withAlpha, int r, int g, int b, int blend) {
    if (!spriteManager_) return false;
    // The colour and blend values matter only with alpha; the pixel-only path drops them.
    return withAlpha ? spriteManager_->Create(n, w, h, r, g, b, blend) : spriteManager_->CreatePixelOnly(n, w, h);
}

bool CPLAX::SP_Create(int n, int w, int h, int r, int g, int b, int blend) {
    // The size is tested before the manager is asked for a surface, and the message repeats the
    // arguments so the script line can be found.
    if (!OutsideSurfaceSizeFits(w, h))
        return Refuse(base::FormatString(
            "SP_Create\nサイズ指定エラー\nnSP     = %d\nnWidth  = %d\nnHeight = %d\nrgb=(%d,%d,%d)\nblend = %d\n", n, w, h,
            r, g, b, blend));
    return MakeSurface(n, w, h, true, r, g, b, blend);
}

bool CPLAX::SP_CreatePixelOnly(int n, int w, int h) {
    if (!OutsideSurfaceSizeFits(w, h))
        return Refuse(base::FormatString(
            "SP_CreatePixelOnly\nサイズ指定エラー\nnSP     = %d\nnWidth  = %d\nnHeight = %d\n", n, w, h));
    return MakeSurface(n, w, h, false, 0, 0, 0, 0);
}

bool CPLAX::SP_CreateCustom(int n) {
    if (!spriteManager_) return false;
    // Makes the record if the number has none yet, so no earlier create call is needed.
    Sprite* sp = spriteManager_->Current().FindOrCreate(n);
    if (!sp) return false;
    sp->custom = true;
    return true;
}

bool CPLAX::SP_Delete(int n) {
    if (n < 1) return Refuse(base::FormatString("SP_Delete\nnSP=%d\n", n));
    if (!spriteManager_) return false;
    // Deleting a sprite that does not exist returns false without a message.
    if (!spriteManager_->Current().Exists(n)) return false;
    spriteManager_->Current().Delete(n);
    return true;
}

bool CPLAX::SP_SetPos(int n, int x, int y) {
    if (n < 1) return Refuse(base::FormatString("SP_SetPos\nnSP=%d\nx=%d\ny=%d\n", n, x, y));
    return spriteManager_ && spriteManager_->SetPos(n, x, y);
}

bool CPLAX::SP_SetX(int n, int x) {
    if (n < 1) return Refuse(base::FormatString("SP_SetX\nnSP=%d\nnX=%d\n", n, x));
    if (!spriteManager_) return false;
    Sprite* sp = spriteManager_->Current().Find(n);
    // SetPos takes both coordinates, so the other one is read back from the record, or is 0 when
    // there is no record. SP_SetY mirrors this.
    return spriteManager_->SetPos(n, x, sp ? sp->y : 0);
}

bool CPLAX::SP_SetY(int n, int y) {
    if (n < 1) return Refuse(base::FormatString("SP_SetY\nnSP=%d\nnY=%d\n", n, y));
    if (!spriteManager_) return false;
    Sprite* sp = spriteManager_->Current().Find(n);
    return spriteManager_->SetPos(n, sp ? sp->x : 0, y);
}

bool CPLAX::SP_SetZ(int n, int z) {
    // Zero is the lowest z accepted.
    if (n < 1 || z < 0) return Refuse(base::FormatString("SP_SetZ\nnSP=%d\nnZ=%d\n", n, z));
    return spriteManager_ && spriteManager_->SetZ(n, z);
}

bool CPLAX::SP_SetBlendRate(int n, int rate) {
    // Both ends of the range, 0 and 255, are accepted; values outside it are refused, not clamped.
    if (n < 1 || rate < 0 || rate > 255)
        return Refuse(base::FormatString("SP_SetBlendRate\nnSP=%d\nnBlendRate=%d", n, rate));
    return spriteManager_ && spriteManager_->SetBlendRate(n, rate);
}

bool CPLAX::SP_SetBrightness(int n, int v) {
    if (n < 1 || v < 0 || v > 255)
        return Refuse(base::FormatString("SP_SetBrightness\nnSP=%d\nnBrightness=%d", n, v));
    return spriteManager_ && spriteManager_->SetBrightness(n, v);
}

bool CPLAX::SP_Show(int n, bool show) {
    if (n < 1) return Refuse(base::FormatString("SP_Show\nnSP=%d\nbShow=%d\n", n, show ? 1 : 0));
    return spriteManager_ && spriteManager_->SetShow(n, show);
}

bool CPLAX::SP_SetDrawMethod(int n, int method) {
    if (n < 1) return Refuse(base::FormatString("SP_SetDrawMethod\nnSP=%d\nnMethod=%d\n", n, method));
    return spriteManager_ && spriteManager_->SetDrawMethod(n, method);
}

// Returns the record if the point lies on its surface, else null. The right and bottom edges are
// outside: a sprite at x 10 with width 5 is hit from 10 to 14.
Sprite* CPLAX::HitRecord(int n, int x, int y) {
    if (!spriteManager_) return nullptr;
    Sprite* sp = spriteManager_->Current().Find(n);
    if (!sp || !sp->surface) return nullptr;
    // 64-bit sizes keep the sums below from overflowing for sprites placed near the int limit.
    const int64_t w = sp->surface->GetWidth(), h = sp->surface->GetHeight();
    if (x < sp->x || x >= sp->x + w || y < sp->y || y >= sp->y + h) return nullptr;
    return sp;
}

bool CPLAX::SP_IsPtInRect(int n, int x, int y) {
    if (n < 1) return Refuse(base::FormatString("SP_IsPtInRect\nnSP=%d\nx=%d\ny=%d\n", n, x, y));
    return HitRecord(n, x, y) != nullptr;
}

bool CPLAX::SP_IsPtIn(int n, int x, int y) {
    if (n < 1) return Refuse(base::FormatString("SP_IsPtIn\nnSP=%d\nx=%d\ny=%d\n", n, x, y));
    Sprite* sp = HitRecord(n, x, y);
    if (!sp) return false;
    // Without an alpha map the whole rectangle counts as a hit.
    if (!sp->surface->HasAMap()) return true;
    // HitRecord has placed the point inside the surface, so the local coordinates are valid: point
    // (12, 21) on a sprite at (10, 20) reads pixel (2, 1). Its fourth byte decides, and any value
    // but 0 is a hit.
    return sp->surface->GetPixelAddress(int(int64_t(x) - sp->x), int(int64_t(y) - sp->y))[3] != 0;
}

int CPLAX::SP_Count() { return spriteManager_ ? int(spriteManager_->Current().Count()) : 0; }

}  // namespace dravel
