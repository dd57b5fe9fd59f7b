// Input, timer, game messages, strings, date and time, the frame-pacing
// switches and the debugging figures of the script library.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>

#include "include/istring.h"
#include "platform/fileio.h"
#include "sprite/core/plax.h"
#include "sprite/library/functions.h"

namespace dravel::lib {

namespace {

// Padding stops at this many bytes: a wider width pads as this width would.
constexpr int64_t kMaxNumberText = 4096;

// Decimal text of value in `digits` (each entry one character of `unit`
// bytes), signed with `minus`, padded in front to `width` characters with
// `space`, or with zeros that leave the first place to the sign. The
// magnitude is taken in 64 bits, so the most negative int has its digits.
std::string NumberText(int value, int width, bool zero, const char* const digits[10], const char* minus,
                       const char* space, int64_t unit) {
    const bool negative = value < 0;
    int64_t n = negative ? -int64_t(value) : int64_t(value);
    std::string text;
    do {
        text.insert(0, digits[n % 10]);
        n /= 10;
    } while (n != 0);
    const int64_t limit = unit * std::min<int64_t>(width, kMaxNumberText / unit);
    auto length = [&] { return int64_t(text.size()); };
    if (negative && (!zero || length() >= limit)) text.insert(0, minus);
    if (width != -1) {
        while (length() < limit) {
            if (zero)
                text.insert(0, negative && length() == limit - unit ? minus : digits[0]);
            else
                text.insert(0, space);
        }
    }
    return text;
}

const char* const kFullDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
const char* const kHalfDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

void Put(int* out, int v) {
    if (out) *out = v;
}

CPLAX* Pacing() { return Engine(); }

}  // namespace

std::string ZenkakuText(int value, int width, bool zero) {
    return NumberText(value, width, zero, kFullDigits, "－", "　", 2);
}

std::string HankakuText(int value, int width, bool zero) {
    return NumberText(value, width, zero, kHalfDigits, "-", " ", 1);
}

size_t FirstCharacterBytes(const std::string& text) {
    if (text.empty()) return 0;
    const uint8_t c = uint8_t(text[0]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || c >= 0xE0;
    return lead ? std::min<size_t>(2, text.size()) : 1;
}

bool Mouse_GetPos(int* x, int* y) {
    CPLAX* e = Engine();
    IInputDevice2* in = e ? e->InputDevice() : nullptr;
    int px = 0, py = 0;
    if (!in || !in->GetCursorPos(&px, &py)) return false;
    Put(x, px);
    Put(y, py);
    return true;
}

void Mouse_ClearWheel() {
    CPLAX* e = Engine();
    if (IMouseWheel* w = e ? e->Wheel() : nullptr) w->Reset();
}

void Mouse_GetWheel(int* forward, int* back) {
    CPLAX* e = Engine();
    IMouseWheel* w = e ? e->Wheel() : nullptr;
    Put(forward, w ? w->GetForward() : 0);
    Put(back, w ? w->GetBack() : 0);
}

bool Key_ClearFlag() {
    CPLAX* e = Engine();
    if (IInputDevice2* in = e ? e->InputDevice() : nullptr) in->ClearAll();
    return true;
}

void Key_ClearFlagOne(int code) {
    CPLAX* e = Engine();
    if (IInputDevice2* in = e ? e->InputDevice() : nullptr) in->ClearKey(code);
}

bool Key_ClearFlagNoCtrl() {
    CPLAX* e = Engine();
    IInputDevice2* in = e ? e->InputDevice() : nullptr;
    if (!in) return false;
    for (int code = 0; code <= 255; ++code)
        if (code != 17) in->ClearKey(code);
    return true;
}

bool Key_IsDown(int code) {
    CPLAX* e = Engine();
    IInputDevice2* in = e ? e->InputDevice() : nullptr;
    return in && in->IsKeyDown(code);
}

bool KEY_GetState(int code) {
    CPLAX* e = Engine();
    return e && e->KEY_GetState(code);
}

int Timer_Get() {
    CPLAX* e = Engine();
    CTimer* t = e ? e->EngineTimer() : nullptr;
    return t ? int(t->Get()) : 0;
}

int GAME_MSG_GetNumof() {
    CPLAX* e = Engine();
    IVMGameMsg* m = e ? e->GameMessages() : nullptr;
    return m ? m->GetNumof() : 0;
}

void GAME_MSG_Get(int index, native::StringRef text) {
    CPLAX* e = Engine();
    IVMGameMsg* m = e ? e->GameMessages() : nullptr;
    if (!m || !text.value) return;
    const char* t = m->Get(index);
    text->Set(t ? t : "");
}

void IntToZenkaku(native::StringRef text, int value, int width, bool zero) {
    if (text.value) text->Set(ZenkakuText(value, width, zero).c_str());
}

void IntToHankaku(native::StringRef text, int value, int width, bool zero) {
    if (text.value) text->Set(HankakuText(value, width, zero).c_str());
}

int StringPopFront(native::StringRef first, native::StringRef rest) {
    if (!first.value || !rest.value) return 0;
    const std::string s = Text(rest);
    const size_t n = FirstCharacterBytes(s);
    first->Set(s.substr(0, n).c_str());
    if (n == 0) return 0;
    rest->Set(s.substr(n).c_str());
    // A lead byte counts as a two-byte character even when the text ends after it.
    const uint8_t c = uint8_t(s[0]);
    return (c >= 0x81 && c <= 0x9F) || c >= 0xE0 ? 2 : 1;
}

bool System_GetDate(int* year, int* month, int* day, int* weekday) {
    platform::LocalTime t;
    platform::ToLocalTime(int64_t(std::time(nullptr)), &t);
    Put(year, t.year);
    Put(month, t.month);
    Put(day, t.day);
    Put(weekday, t.weekday);
    return true;
}

bool System_GetTime(int* hour, int* minute, int* second, int* fourth) {
    platform::LocalTime t;
    platform::ToLocalTime(int64_t(std::time(nullptr)), &t);
    Put(hour, t.hour);
    Put(minute, t.minute);
    Put(second, t.second);
    Put(fourth, 0);
    return true;
}

void SYSTEM_SetConfigOverFrameRateSleep(native::BoolWord on) {
    if (CPLAX* e = Pacing()) e->SetConfigOverFrameRateSleep(uint8_t(on.value));
}

native::BoolWord SYSTEM_GetConfigOverFrameRateSleep() {
    CPLAX* e = Pacing();
    return {e ? e->frameRateSleepTuning : 0};
}

void SYSTEM_SetConfigSleepByInactiveWindow(native::BoolWord on) {
    if (CPLAX* e = Pacing()) e->sleepWhenInactive = uint8_t(on.value);
}

native::BoolWord SYSTEM_GetConfigSleepByInactiveWindow() {
    CPLAX* e = Pacing();
    return {e ? e->sleepWhenInactive : 0};
}

void SYSTEM_SetReadMessageSkipping(native::BoolWord on) {
    if (CPLAX* e = Pacing()) e->readMessageSkipping = uint8_t(on.value);
}

native::BoolWord SYSTEM_GetReadMessageSkipping() {
    CPLAX* e = Pacing();
    return {e ? e->readMessageSkipping : 0};
}

void SYSTEM_SetConfigFrameSkipWhileMessageSkip(native::BoolWord on) {
    if (CPLAX* e = Pacing()) e->frameSkipWhileMessageSkip = uint8_t(on.value);
}

native::BoolWord SYSTEM_GetConfigFrameSkipWhileMessageSkip() {
    CPLAX* e = Pacing();
    return {e ? e->frameSkipWhileMessageSkip : 0};
}

void SYSTEM_SetInvalidateFrameSkipWhileMessageSkip(native::BoolWord on) {
    if (CPLAX* e = Pacing()) e->invalidateFrameSkip = uint8_t(on.value);
}

native::BoolWord SYSTEM_GetInvalidateFrameSkipWhileMessageSkip() {
    CPLAX* e = Pacing();
    return {e ? e->invalidateFrameSkip : 0};
}

bool SYSTEM_IsResetOnce() {
    CPLAX* e = Engine();
    IReset2* r = e ? e->Restart() : nullptr;
    return r && r->IsResetting();
}

void Debug_Pause() {
    CPLAX* e = Engine();
    if (IVMDebug* d = e ? e->VMDebug() : nullptr) d->Pause();
}

void Debug_GetFuncStack(native::StringRef text, int depth) {
    CPLAX* e = Engine();
    if (!e || !text.value) return;
    text->Set(e->Debug_GetFuncStack(depth).c_str());
}

int Debug_GetCurrentAllocatedMemorySize() {
    CPLAX* e = Engine();
    return e ? e->workingSetNow : 0;
}

int Debug_GetMaxAllocatedMemorySize() {
    CPLAX* e = Engine();
    return e ? e->largestWorkingSet : 0;
}

int Debug_GetFillRate() {
    CSpriteManager* m = Manager();
    if (!m || m->ViewMode() == 1 || !m->Renderer()) return 0;
    return m->Renderer()->FillAmount();
}

}  // namespace dravel::lib
