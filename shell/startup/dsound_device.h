#pragma once
// The program's one sound device, made on the first request: priority
// cooperation with the main window and the primary buffer set to 44,100 Hz,
// 16-bit stereo. A device that cannot be made is reported once per run and
// answered as null; the next request tries again.
#include <cstdint>
#include <functional>

#include "include/dsound.h"
#include "include/ref.h"

namespace orvane {

class CDirectSound final : public IDSPointer {
public:
    // How the device is made and where the sound library's file version comes
    // from (the most significant 32 bits; false: no version information, which
    // ends the check). Tests replace them.
    struct Seams {
        std::function<dsound::Result(dsound::IDirectSound**)> create;
        std::function<bool(uint32_t* versionMS)> fileVersion;
    };
    CDirectSound();
    explicit CDirectSound(Seams seams) : seams_(std::move(seams)) {}
    ~CDirectSound() { ReleaseDevice(); }

    dsound::IDirectSound* GetDirectSound() override;
    void SetWindow(void* window) { window_ = window; }
    void ReleaseDevice() { device_ = nullptr; }

    // The program-wide once-only flags, for tests.
    static void ResetOnceFlags();

private:
    bool CreateDirectSound();
    void CheckDirectSoundVersion();

    Seams seams_;
    Ref<dsound::IDirectSound> device_;
    void* window_ = nullptr;
};

}  // namespace orvane
