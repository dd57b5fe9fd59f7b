#pragma once
// The main window as the main system hands it out (through its proxy).
#include "include/window_services.h"

class IWindow {
public:
    virtual void* GetHandle() = 0;
    virtual IRect* GetRect() = 0;
protected:
    ~IWindow() = default;
};

class IMainWindow : public IWindow {
public:
    // Restores from an icon, leaves full screen and places the window again at the view size.
    virtual bool InitPosAndSize() = 0;
protected:
    ~IMainWindow() = default;
};

class IMainWindow2 : public IMainWindow {
public:
    virtual bool IsActive() = 0;
protected:
    ~IMainWindow2() = default;
};

inline constexpr InterfaceID IID_Window = MakeID("{C8F8BCB0-014D-42FC-A36F-61BD185F05CF}");
inline constexpr InterfaceID IID_MainWindow = MakeID("{860DCAD5-DE1F-4B97-A27A-14FFF74A0CF5}");
inline constexpr InterfaceID IID_MainWindow2 = MakeID("{39042592-FFE5-4E7E-8524-7EE341709D68}");
