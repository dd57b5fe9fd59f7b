#pragma once
// The main window as the main system hands it out (not reference-counted).
#include "guid.h"

class IRect;

class IWindow {
public:
    virtual void* GetHandle() = 0;  // the native window, null when there is none
    virtual IRect* GetRect() = 0;
protected:
    ~IWindow() = default;
};

inline constexpr InterfaceID IID_Window = MakeID("{C8F8BCB0-014D-42FC-A36F-61BD185F05CF}");
