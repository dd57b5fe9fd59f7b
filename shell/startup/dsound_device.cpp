/*
 * Makes the sound device on the first request and hands out the same one until it is released.
 * CreateDirectSound works on a local reference and stores it in device_ only at the end, so a
 * failed creation or initialisation leaves the holder empty for another try. A missing primary
 * buffer or an old library version only shows a message.
 */
#include "shell/startup/dsound_device.h"

#include "base/usernotice.h"
#include "platform/audio/device.h"

namespace orvane {

namespace {

// Shared by all holders in the program, so a second holder does not repeat the message.
bool g_initFailureShown = false;
bool g_oldVersionShown = false;

void ShowInitFailureOnce() {
    if (g_initFailureShown) return;
    g_initFailureShown = true;
    base::ShowErrorMessage("DirectSoundの初期化に失敗しました\nDirectXがインストールされていないか、\nサウンドカードが正しく動作していない可能性があります");
}

}  // namespace

CDirectSound::CDirectSound() {
    seams_.create = [](dsound::IDirectSound** out) { return platform::audio::CreateDirectSound(out); };
    // The software device has no library file with a version to check.
    seams_.fileVersion = [](uint32_t*) { return false; };
}

void CDirectSound::ResetOnceFlags() {
    g_initFailureShown = false;
    g_oldVersionShown = false;
}

dsound::IDirectSound* CDirectSound::GetDirectSound() {
    if (!device_ && !CreateDirectSound()) return nullptr;
    return device_.Get();
}

bool CDirectSound::CreateDirectSound() {
    using namespace dsound;
    Ref<IDirectSound> ds;
    if (!seams_.create || !Succeeded(seams_.create(ds.Put())) || !ds) {
        ShowInitFailureOnce();
        return false;
    }
    if (!Succeeded(ds->Initialize(nullptr))) {
        ShowInitFailureOnce();
        return false;
    }
    CheckDirectSoundVersion();
    // window_ is used only here, so SetWindow must come before the request that makes the device.
    ds->SetCooperativeLevel(window_, DSSCL_PRIORITY);

    BufferDesc desc;
    desc.size = 36;
    desc.flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE;
    Ref<IDirectSoundBuffer> primary;
    if (!Succeeded(ds->CreateSoundBuffer(&desc, primary.Put(), nullptr)) || !primary) {
        base::ShowErrorMessage("DirectSoundプライマリバッファの取得に失敗しました\nプログラムが安定して動作しなくなる可能性があります");
    } else {
        WaveFormat f;
        f.formatTag = WAVE_FORMAT_PCM;
        f.channels = 2;
        f.samplesPerSec = 44100;
        // 44,100 samples a second times a block of 4 bytes (2 channels of 2 bytes each).
        f.avgBytesPerSec = 176400;
        f.blockAlign = 4;
        f.bitsPerSample = 16;
        f.extraSize = 0;
        primary->SetFormat(&f);
    }
    device_ = std::move(ds);
    return true;
}

void CDirectSound::CheckDirectSoundVersion() {
    uint32_t ms = 0;
    if (!seams_.fileVersion || !seams_.fileVersion(&ms)) return;
    // The upper half is the major number: 0x00040006 is read as 4.6 and warns, while 0x00040007
    // does not.
    const uint32_t major = ms >> 16, minor = ms & 0xFFFF;
    if (major <= 4 && minor < 7 && !g_oldVersionShown) {
        base::ShowErrorMessage("dsound.dllのバージョンがDirectX7以前のものです\nDirectXをインストールして下さい");
        g_oldVersionShown = true;
    }
}

}  // namespace orvane
