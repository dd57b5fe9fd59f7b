#pragma once
// The main system's small service objects; none is reference-counted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "include/component.h"
#include "platform/dialogs/dialogs.h"
#include "base/usernotice.h"
#include "include/shell_services.h"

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

// Dialog 40040: the address, OK, Cancel and a copy button.
class COpenWebDlg : public base::usernotice::CDialog {
public:
    static constexpr int kDialogId = 40040;
    static constexpr int kIdAddress = 40042;
    static constexpr int kIdOk = 40044;
    static constexpr int kIdCancel = 40046;
    static constexpr int kIdCopy = 40048;
    static constexpr int kIdMessage = 40050;

    std::string caption, address, message;

    static platform::DialogSpec Spec();
    int OnInitDialog(platform::DialogView& dialog) override;
    int OnCommand(platform::DialogView& dialog, int id) override;
    int OnClose(platform::DialogView& dialog) override;
};

class LOpenWeb : public IOpenWeb {
public:
    // The owner of the dialog; the hook makes the cursor visible first (may be empty).
    void SetOwner(void* window, std::function<void()> showCursor) {
        owner_ = window;
        showCursor_ = std::move(showCursor);
    }
    void Open(const char* address) override;
    // What Open asks: the caption and message for the address.
    static void Wording(const std::string& address, std::string* caption, std::string* message);

private:
    void* owner_ = nullptr;
    std::function<void()> showCursor_;
};

// The Help menu's version box text: caption, a blank line, "Version " and the version text.
std::string VersionBoxText(const std::string& caption, const std::string& versionText);
void ShowVersionBox(void* owner, const std::string& caption, const std::string& versionText);

// The warning for little temporary space, below 512 MB available to the caller.
bool TempSpaceIsLow(int64_t freeBytes);

// The version text of the Help box: "Version.txt" of 1 to 255 bytes in the game folder,
// else version / 100 "." version % 100 in two digits.
std::string GetVersionText(const std::string& gameFolder, int version);

// The playing manual: game folder + "Manual\Index.html" (empty without a folder);
// HasManual when that file exists; OpenManual opens it in the desktop's viewer.
std::string GetManualPath(const std::string& gameFolder);
bool HasManual(const std::string& gameFolder);
void OpenManual(const std::string& gameFolder);

}  // namespace startup
