#pragma once
// The main system's small service objects; none is reference-counted.
#include <functional>
#include <string>
#include <vector>

#include "component.h"
#include "shell_services.h"

namespace startup {

class CMsgBox : public IMsgBox {
public:
    void SetOwner(void* window) { owner_ = window; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    int Show(const char* text) override;
    int ShowOkCancel(const char* text) override;

private:
    void* owner_ = nullptr;
    std::string caption_;
};

class CReset : public IReset2 {
public:
    // The main system's restart flag, and what clears and presents the view.
    CReset(bool* restartFlag, std::function<void()> clearAndPresent)
        : restart_(restartFlag), clear_(std::move(clearAndPresent)) {}
    void Reset() override;
    bool IsResetting() override { return resetting_; }
    void Done() { resetting_ = false; }

private:
    bool* restart_;
    std::function<void()> clear_;
    bool resetting_ = false;
};

class CSetCallback : public ISetCallback {
public:
    ~CSetCallback() { ReleaseAll(); }
    void Add(IInterface* object) override {
        if (object) list_.push_back(object);
    }
    // Releases each object once, first registered first, and empties the list.
    void ReleaseAll();
    size_t Size() const { return list_.size(); }

private:
    std::vector<IInterface*> list_;
};

class CSleep : public ISleep {
public:
    void Sleep(int milliseconds) override;

private:
    bool enabled_ = true;
};

class CGameVersion : public IGameVersion {
public:
    void Set(int version) override { version_ = version; }
    int Get() override { return version_; }

private:
    int version_ = 100;
};

class CIDEWnd : public IIDEWnd {
public:
    void SetWindow(void* w) { window_ = w; }
    void* GetWindow() override { return window_; }

private:
    void* window_ = nullptr;
};

class CPellamDebug : public IPellamDebug {
public:
    void Set(void* mainWindow, IMainSystem* system) {
        window_ = mainWindow;
        system_ = system;
    }
    void* GetMainWindow() override { return window_; }
    void* GetInterface(const InterfaceID& id) override;

private:
    void* window_ = nullptr;
    IMainSystem* system_ = nullptr;
};

class LOpenWeb : public IOpenWeb {
public:
    // Asks with OK/Cancel; the answer comes from the box.
    explicit LOpenWeb(IMsgBox* box) : box_(box) {}
    void Open(const char* address) override;
    // What Open would ask: the caption and message for the address.
    static void Wording(const std::string& address, std::string* caption, std::string* message);

private:
    IMsgBox* box_;
};

// The version text of the Help box: "Version.txt" of 1 to 255 bytes in the game folder,
// else version / 100 "." version % 100 in two digits.
std::string GetVersionText(const std::string& gameFolder, int version);

}  // namespace startup
