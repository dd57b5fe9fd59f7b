#pragma once
// Services of the main window that the main system hands out: the pump, the
// clock, the window settings, the main surface, keyboard, mouse and cursor.
// None is reference-counted except IKeyState and the main surface's own count.
#include <cstdint>

#include "include/guid.h"
#include "include/interface.h"
#include "include/surface.h"

class IWinMsg {
public:
    virtual bool Peek() = 0;
protected:
    ~IWinMsg() = default;
};

class IWinMsg2 : public IWinMsg {
public:
    virtual bool IsAlive() = 0;
protected:
    ~IWinMsg2() = default;
};

class ITimer {
public:
    virtual void Reset() = 0;
    virtual uint32_t Get() = 0;  // ms since the base time; differences are taken unsigned
protected:
    ~ITimer() = default;
};

class IShutdown {
public:
    virtual void Shutdown() = 0;
protected:
    ~IShutdown() = default;
};

class IWindowSetting {
public:
    virtual bool Set(int item, int value) = 0;
    virtual bool Get(int item, int* value) = 0;
protected:
    ~IWindowSetting() = default;
};

class IRect {
public:
    virtual void SetX(int v) = 0;
    virtual void SetY(int v) = 0;
    virtual void SetWidth(int v) = 0;
    virtual void SetHeight(int v) = 0;
    virtual int GetX() = 0;
    virtual int GetY() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
protected:
    ~IRect() = default;
};

// The view surface: an ISurface that can present a rectangle of itself.
class IMainSurface : public ISurface {
public:
    virtual bool UpdateRect(int x, int y, int width, int height) = 0;
protected:
    ~IMainSurface() = default;
};

class IUpdateResult {
public:
    virtual bool Get() = 0;
protected:
    ~IUpdateResult() = default;
};

class IUsePower2Texture {
public:
    virtual void Set(bool on) = 0;
    virtual bool Get() = 0;
protected:
    ~IUsePower2Texture() = default;
};

class IInputDevice {
public:
    virtual void ClearAll() = 0;
    virtual bool IsKeyDown(int vk) = 0;
    virtual bool GetCursorPos(int* x, int* y) = 0;
    virtual bool SetCursorPos(int x, int y) = 0;
protected:
    ~IInputDevice() = default;
};

class IInputDevice2 : public IInputDevice {
public:
    virtual void ClearKey(int vk) = 0;
protected:
    ~IInputDevice2() = default;
};

// Live key state; comes with one reference for the caller.
class IKeyState : public IInterface {
public:
    virtual bool IsKeyDown(int vk) = 0;
protected:
    ~IKeyState() = default;
};

class IMouseWheel {
public:
    virtual int Reset() = 0;  // always 0
    virtual int GetForward() = 0;
    virtual int GetBack() = 0;
protected:
    ~IMouseWheel() = default;
};

class IMouseCursorPos {
public:
    virtual bool SetPos(int x, int y) = 0;
protected:
    ~IMouseCursorPos() = default;
};

class IMouseCursorConfig {
public:
    virtual bool Set(int which, int value) = 0;
    virtual bool Get(int which, int* value) = 0;
protected:
    ~IMouseCursorConfig() = default;
};

class IHideMouseCursorByGame {
public:
    virtual void Set(bool hide) = 0;
    virtual bool Get() = 0;
protected:
    ~IHideMouseCursorByGame() = default;
};

class IDisableScreensaver {
public:
    virtual void Set(bool on) = 0;
    virtual bool IsSet() = 0;
protected:
    ~IDisableScreensaver() = default;
};

// Full screen of the main window.
class IFullScreen {
public:
    virtual bool IsFullScreen() = 0;
    virtual bool EnterFullScreen() = 0;
    virtual bool LeaveFullScreen() = 0;
protected:
    ~IFullScreen() = default;
};

// Presentation options: 0 the anti-aliasing level, 1 waiting for the vertical sync.
class IDXOption {
public:
    virtual bool SetOption(int which, int value) = 0;
    virtual bool GetOption(int which, int* value) = 0;
protected:
    ~IDXOption() = default;
};

// The game controllers (counted): 37 values a controller (0 unused, 1 left,
// 2 right, 3 up, 4 down, 5 + i button i) and four axes in -1..1.
class IJoystick : public IInterface {
public:
    virtual bool Update() = 0;
    virtual int GetDeviceCount() = 0;
    virtual bool IsButtonDown(int device, int value) = 0;
    virtual float GetAxis(int device, int axis) = 0;  // 0 X, 1 Y, 2 Z, 5 Rz
protected:
    ~IJoystick() = default;
};

// The main window's text entry through the input method (not counted). Text is CP932.
class IInputString {
public:
    virtual void SetFont(int size, const char* face, int weight) = 0;
    virtual void SetPos(int x, int y) = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void OpenIME() = 0;
    virtual void CloseIME() = 0;
    virtual const char* GetResultString() = 0;
    virtual void ClearResultString() = 0;
    // Between the start and the end of a composition.
    virtual bool IsComposing() = 0;
    // The input method's current candidates; false when there are none.
    virtual bool ReadCandidateList() = 0;
    virtual int GetCandidateCount() = 0;
    virtual const char* GetCandidate(int index) = 0;  // null outside 0..count-1
protected:
    ~IInputString() = default;
};

// Free and total local video memory in bytes, 0 when the figure cannot be had.
class IVideoMemoryStatus : public IInterface {
public:
    virtual uint32_t GetFree() = 0;
    virtual uint32_t GetTotal() = 0;
protected:
    ~IVideoMemoryStatus() = default;
};

inline constexpr InterfaceID IID_MainSurface = MakeID("{691A9267-E4E6-43FC-860E-C98604F0DDEB}");
inline constexpr InterfaceID IID_WinMsg = MakeID("{17540B16-68CB-49C0-9960-8BF5DA1E2B37}");
inline constexpr InterfaceID IID_WinMsg2 = MakeID("{89DD9CB8-7A66-44F0-90F4-65B8292688D4}");
inline constexpr InterfaceID IID_InputDevice = MakeID("{BB684490-CB5A-4F65-87C1-759495155205}");
inline constexpr InterfaceID IID_InputDevice2 = MakeID("{E92C923B-46C6-41C7-A535-185583A3C942}");
inline constexpr InterfaceID IID_MouseWheel = MakeID("{A7DA89EA-C1BB-48C9-BD0D-7F1EBD5A042A}");
inline constexpr InterfaceID IID_Timer = MakeID("{114CE6BD-E8CE-4C55-919F-E382308DC8AF}");
inline constexpr InterfaceID IID_Shutdown = MakeID("{F9E568C8-0B04-4360-96F4-A1AE3C58A805}");
inline constexpr InterfaceID IID_UpdateResult = MakeID("{41DB4894-12F5-4AFF-83D5-EE6917E69B5B}");
inline constexpr InterfaceID IID_KeyState = MakeID("{667BACF8-8514-40AC-8E29-53007E7A0031}");
inline constexpr InterfaceID IID_MouseCursorPos = MakeID("{4C59A2AD-2752-4E0B-86DD-C27400D32963}");
inline constexpr InterfaceID IID_UsePower2Texture = MakeID("{024E274F-AABF-4FE6-9DD0-96D2F78AE46D}");
inline constexpr InterfaceID IID_WindowSetting = MakeID("{F66E7994-A2E7-4CA4-80E2-B96D709364DF}");
inline constexpr InterfaceID IID_MouseCursorConfig = MakeID("{D0B5F8ED-8B8C-4992-A336-1E18E2013475}");
inline constexpr InterfaceID IID_HideMouseCursorByGame = MakeID("{CA7B00C8-DBF5-4419-8686-860493EFC5C4}");
inline constexpr InterfaceID IID_DisableScreensaver = MakeID("{CD76455F-53E4-4589-B94E-6B87172FCD76}");
inline constexpr InterfaceID IID_Joystick = MakeID("{6693000C-EFA5-43F5-9E77-DED9398F1422}");
// Services of the main window whose interfaces join with their devices; the
// identifiers are fixed already, so the main system's table lists them.
inline constexpr InterfaceID IID_FullScreen = MakeID("{7B19A52D-5891-42E3-B080-4D623450B238}");
inline constexpr InterfaceID IID_D3DFactory = MakeID("{85B2FE8F-F895-4505-B05C-8AED98AC45B4}");
inline constexpr InterfaceID IID_DXSystem = MakeID("{AC78116C-12CA-47A9-99E6-C4627D49E025}");
inline constexpr InterfaceID IID_DXOption = MakeID("{7D53FB48-B44D-4D8A-AAD7-307EB0837501}");
inline constexpr InterfaceID IID_VideoMemoryStatus = MakeID("{A23CDDED-8A25-4AFD-98EC-AD6C130D35A3}");
// The IME text input object (IInputString above).
inline constexpr InterfaceID IID_InputString = MakeID("{6DD02307-C02F-4259-90E9-092F597B233D}");
