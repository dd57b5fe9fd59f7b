/*
 * Callers work purely through abstract classes: they pass one of the IDs at the end of the file
 * and use the object that comes back through its virtual methods. The protected destructors keep a
 * caller from deleting a service through its interface, so lifetime stays with the implementer.
 * Control also runs the other way, through volume listeners and debugger plug-ins, which outside
 * code implements and the program calls. Those two and the debugger access object have no ID here.
 */
#pragma once
// Services of the main system that components, the machine and the debugger plug-ins
// reach through IMainSystem::GetInterface. None is reference-counted unless it says so.
#include <cstdint>

#include "include/interface.h"

class IOrvaneIni {
public:
    virtual int GetIniFileVersion() = 0;
    virtual int GetViewWidth() = 0;
    virtual int GetViewHeight() = 0;
    virtual const char* GetGameName() = 0;
    virtual const char* GetRegName() = 0;
    virtual const char* GetCodeName() = 0;
    virtual const char* GetMainVM() = 0;
    virtual const char* GetDLL() = 0;
    // No method here gives the length of the list, so null is the one end mark a loop over it can
    // use.
    virtual const char* GetLoadDll(int index) = 0;  // null outside the list
protected:
    ~IOrvaneIni() = default;
};

// Single inheritance puts the added method after the inherited ones, so an IOrvaneIni2 pointer
// also serves wherever an IOrvaneIni is expected.
class IOrvaneIni2 : public IOrvaneIni {
public:
    // The trailing backslash is promised for the method of this name in IOrvanePath, not here;
    // check before appending a file name.
    virtual const char* GetSaveFolder() = 0;
protected:
    ~IOrvaneIni2() = default;
};

class IOrvanePath {
public:
    // Each ends in a backslash.
    virtual const char* GetGameFolder() = 0;
    virtual const char* GetModuleFolder() = 0;
    virtual const char* GetSaveFolder() = 0;
protected:
    ~IOrvanePath() = default;
};

class IChangeVolumeCallback {
public:
    virtual void OnChangeVolume(int channel, int volume) = 0;
    virtual void OnChangeMute(int channel, bool mute) = 0;
    virtual void OnChangeReserved(int channel, int value) = 0;
protected:
    ~IChangeVolumeCallback() = default;
};

class IVolumeValancer {
public:
    virtual void SetChannelCount(int count) = 0;
    virtual void SetChannelName(int channel, const char* name) = 0;
    virtual void SetVolume(int channel, int volume) = 0;
    virtual void SetMute(int channel, bool mute) = 0;
    virtual void SetReserved(int channel, int value) = 0;
    virtual int GetChannelCount() = 0;
    virtual const char* GetChannelName(int channel) = 0;
    virtual int GetVolume(int channel) = 0;
    virtual bool GetMute(int channel) = 0;
    virtual bool GetReserved(int channel) = 0;
    // A listener has no AddRef, so being on the list can't keep it alive; its owner must pair this
    // call with RemoveListener.
    virtual void AddListener(IChangeVolumeCallback* listener) = 0;
    // Takes a listener off before it goes away; one not listening is ignored.
    virtual void RemoveListener(IChangeVolumeCallback* listener) = 0;
protected:
    ~IVolumeValancer() = default;
};

// Objects released once after every run of the machine, first registered first.
class ISetCallback {
public:
    // A caller that goes on using the object needs a second reference first. With a count of 1,
    // passing Ref::Get() leaves two owners for one reference, and the later Release hits a freed
    // object; Ref::Detach() hands it over properly.
    virtual void Add(IInterface* object) = 0;  // takes over one reference
protected:
    ~ISetCallback() = default;
};

class IGameVersion {
public:
    virtual void Set(int version) = 0;
    virtual int Get() = 0;
protected:
    ~IGameVersion() = default;
};

class IIDEWnd {
public:
    virtual void* GetWindow() = 0;  // the development window given on the command line, or null
protected:
    ~IIDEWnd() = default;
};

class ISleep {
public:
    virtual void Sleep(int milliseconds) = 0;
protected:
    ~ISleep() = default;
};

class IMsgBox {
public:
    virtual int Show(const char* text) = 0;
    // Both answers are nonzero, so compare with 1; a plain truth test would take Cancel for OK.
    virtual int ShowOkCancel(const char* text) = 0;  // 1 OK, 2 Cancel
protected:
    ~IMsgBox() = default;
};

class IReset {
public:
    virtual void Reset() = 0;
protected:
    ~IReset() = default;
};

class IReset2 : public IReset {
public:
    virtual bool IsResetting() = 0;
protected:
    ~IReset2() = default;
};

class IOpenWeb {
public:
    virtual void Open(const char* address) = 0;
protected:
    ~IOpenWeb() = default;
};

class IDebugMode {
public:
    virtual bool IsDebugMode() = 0;
protected:
    ~IDebugMode() = default;
};

// The debugger access object handed to every debugger plug-in's Init.
class IPellamDebug {
public:
    virtual void* GetMainWindow() = 0;
    // The result is untyped: cast it to exactly the interface whose ID was passed, as the compiler
    // can't catch a mismatch.
    virtual void* GetInterface(const InterfaceID& id) = 0;  // the main system for IID_MainSystem
protected:
    ~IPellamDebug() = default;
};

// Unlike the services above, a plug-in is counted through IInterface, so holders give it up with
// Release.
class IPellamDebugPlugin : public IInterface {
public:
    virtual bool Init(IPellamDebug* debug) = 0;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual const char* GetMenuName() = 0;
protected:
    ~IPellamDebugPlugin() = default;
};

inline constexpr InterfaceID IID_OrvaneIni = MakeID("{0148BCA6-57B6-466B-8BAE-BFB4EF0ED517}");
inline constexpr InterfaceID IID_OrvaneIni2 = MakeID("{AEAF59A5-29CC-46E3-9537-09FED6393F1C}");
inline constexpr InterfaceID IID_OrvanePath = MakeID("{9103988B-00F2-4F63-8431-D3916FFC5722}");
inline constexpr InterfaceID IID_VolumeValancer = MakeID("{38F0978D-62DC-4B6C-B4F1-0740BDB867C6}");
inline constexpr InterfaceID IID_SetCallback = MakeID("{CE3D9012-0362-450C-8E04-BC9990DD5069}");
inline constexpr InterfaceID IID_GameVersion = MakeID("{E9642CD4-0016-4768-8631-3B719569C32E}");
inline constexpr InterfaceID IID_IDEWnd = MakeID("{64502E7C-721E-4B2A-B4CC-F2750CAEFEDF}");
inline constexpr InterfaceID IID_Sleep = MakeID("{036833BE-313D-4B27-81AC-BEA8581D1104}");
inline constexpr InterfaceID IID_MsgBox = MakeID("{73F002B1-5BD0-4F16-BE79-24F7BA07AB47}");
inline constexpr InterfaceID IID_Reset = MakeID("{909E0FB7-9417-49B6-AF37-15B80B6F0C4C}");
inline constexpr InterfaceID IID_Reset2 = MakeID("{D40A6D9D-A2F9-4354-A98D-819A94E9300B}");
inline constexpr InterfaceID IID_OpenWeb = MakeID("{A35D64B3-E0B7-4A7F-BAF8-73AFC7B2EA00}");
inline constexpr InterfaceID IID_DebugMode = MakeID("{615DCC4A-BFC2-4686-885A-86F02EA206D6}");
