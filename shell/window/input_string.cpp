/*
 * Places the input method's composition over the scaled picture and collects typed bytes. SetFont
 * and SetPos take picture units, send scaled values to the input method and remember the unscaled
 * ones. UpdateScale can therefore apply them again without scaling twice.
 */
#include "shell/window/input_string.h"

#include "platform/ime/ime.h"

namespace orvane {

void CInputString::SetFont(int size, const char* face, int weight) {
    platform::ime::CompositionFont f;
    // In a Windows font a negative height means character height, not cell height.
    f.height = -size;
    if (scaleX_ != 1.0f) f.height = static_cast<int>(static_cast<float>(f.height) * scaleX_);
    f.weight = weight;
    f.charset = 128;  // Shift-JIS
    // The face field holds 31 bytes and its terminator.
    f.face = face ? std::string(face).substr(0, 31) : std::string();
    platform::ime::Ime().SetCompositionFont(window_, f);
    fontSize_ = size;
    face_ = face ? face : "";
    weight_ = weight;
    fontSet_ = true;
}

void CInputString::SetPos(int x, int y) {
    const int cx = static_cast<int>(scaleX_ * static_cast<float>(x)) + offsetX_;
    const int cy = static_cast<int>(scaleY_ * static_cast<float>(y)) + offsetY_;
    platform::ime::Ime().SetCompositionPos(window_, cx, cy);
    posX_ = x;
    posY_ = y;
    posSet_ = true;
}

void CInputString::Begin() {
    collecting_ = true;
    ClearResultString();
}

void CInputString::OpenIME() { platform::ime::Ime().SetOpen(window_, true); }

void CInputString::CloseIME() { platform::ime::Ime().SetOpen(window_, false); }

bool CInputString::ReadCandidateList() {
    // Replaces the strings, so pointers from an earlier GetCandidate are no longer valid.
    candidates_ = platform::ime::Ime().Candidates(window_);
    return !candidates_.empty();
}

const char* CInputString::GetCandidate(int index) {
    if (index < 0 || index >= GetCandidateCount()) return nullptr;
    return candidates_[static_cast<size_t>(index)].c_str();
}

void CInputString::UpdateScale(int offsetX, int offsetY, float scaleX, float scaleY) {
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    // SetFont assigns this buffer back to face_ itself, which std::string allows.
    if (fontSet_) SetFont(fontSize_, face_.c_str(), weight_);
    if (posSet_) SetPos(posX_, posY_);
}

// Called for single bytes: a Shift-JIS character arrives as two calls, and both its bytes pass the
// test.
void CInputString::OnChar(uint8_t c) {
    // Control bytes and DEL (backspace among them) are not text.
    if (collecting_ && (c >= 0x80 || (c >= 0x20 && c <= 0x7E))) result_.push_back(static_cast<char>(c));
}

}  // namespace orvane
