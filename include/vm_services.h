#pragma once
// Small services of the script machine that libraries reach through
// IVM::GetInterface (never reference-counted).
#include "include/guid.h"

// Shows a library's error in the script error dialog; the text is shown as it stands.
class IErrorMsgBox {
public:
    virtual void Show(const char* text) = 0;
protected:
    ~IErrorMsgBox() = default;
};

// Text for the outside development window; only debug mode passes it on.
class IOutputIDE {
public:
    virtual void Output(const char* text) = 0;
protected:
    ~IOutputIDE() = default;
};

inline constexpr InterfaceID IID_ErrorMsgBox = MakeID("{1B78EBFF-C05F-4298-BB76-8C3517E9C91B}");
inline constexpr InterfaceID IID_OutputIDE = MakeID("{22110FAF-901B-46D6-9A8B-FB12A3FFAD4E}");
inline constexpr InterfaceID IID_VMSetTraceCallback = MakeID("{C9EB442C-0BBD-4431-BCAE-9C5423A66D61}");
// Our own: the trace callback's watch (IVMSetTraceWatch).
inline constexpr InterfaceID IID_VMSetTraceWatch = MakeID("{39713531-D2C2-42E0-8AC7-BAE3DB89D1B3}");
inline constexpr InterfaceID IID_VMGameMsg = MakeID("{87BCFA9C-1BD0-4D1C-B07A-F0F2954CAB81}");
inline constexpr InterfaceID IID_VMGlobal = MakeID("{10829C73-33E3-423B-BFBB-1592D483D9F4}");
inline constexpr InterfaceID IID_VMPeekLock = MakeID("{F181CBFB-6FD4-4E3C-8338-C90C7E700E39}");
inline constexpr InterfaceID IID_VMDebugPage = MakeID("{4CD9EBA2-DE24-462C-AA48-8D73EA5E55ED}");
inline constexpr InterfaceID IID_VMDebugPage2 = MakeID("{C32436B0-82EA-481E-B434-E06B59D6432F}");
inline constexpr InterfaceID IID_VMDebugPage3 = MakeID("{C7890BD2-C402-42A9-8F97-A4EFEAD0477B}");
inline constexpr InterfaceID IID_VMDebug = MakeID("{C005D7FC-F815-4D2B-9B6A-575EFABE1C9F}");
inline constexpr InterfaceID IID_VMDebugVdbFile = MakeID("{EF95E861-D06A-4BA5-88B2-B00E73A8131E}");
inline constexpr InterfaceID IID_VMFuncList = MakeID("{AE3FF233-3402-4D32-9FD3-6B13A5D46EE5}");
