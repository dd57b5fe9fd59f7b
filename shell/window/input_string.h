#pragma once
// Text entry through the input method: the composition placed over the
// picture in a font scaled like it, the characters typed while collecting.
#include <string>
#include <vector>

#include "include/window_services.h"
#include "platform/window/win.h"

namespace orvane {

class CInputString final : public IInputString {
public:
    void SetFont(int size, const char* face, int weight) override;
    void SetPos(int x, int y) override;
    void Begin() override;
    void End() override { collecting_ = false; }
    void OpenIME() override;
    void CloseIME() override;
    const char* GetResultString() override { return result_.c_str(); }
    void ClearResultString() override { result_.clear(); }
    bool IsComposing() override { return composing_; }
    bool ReadCandidateList() override;
    int GetCandidateCount() override { return static_cast<int>(candidates_.size()); }
    const char* GetCandidate(int index) override;

    void SetWindow(platform::win::WindowHandle w) { window_ = w; }
    // The picture's placement changed: offset of its origin in client pixels and its scale.
    void UpdateScale(int offsetX, int offsetY, float scaleX, float scaleY);
    // WM_CHAR, WM_IME_STARTCOMPOSITION and WM_IME_ENDCOMPOSITION of the main window.
    void OnChar(uint8_t c);
    void SetComposing(bool on) { composing_ = on; }

    bool IsCollecting() const { return collecting_; }

private:
    std::string result_;
    std::vector<std::string> candidates_;
    bool collecting_ = false;
    bool composing_ = false;
    int offsetX_ = 0, offsetY_ = 0;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    bool fontSet_ = false;
    int fontSize_ = 0;
    std::string face_;
    int weight_ = 0;
    bool posSet_ = false;
    int posX_ = 0, posY_ = 0;
    platform::win::WindowHandle window_ = nullptr;
};

}  // namespace orvane
