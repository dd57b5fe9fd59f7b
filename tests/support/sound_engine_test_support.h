#pragma once
// The sound engine over a main system of fakes: a stepped null sink as the
// sound device, a clock the test moves, volume channels that tell their
// listeners, a per-run release list, and ZLD sets (sound W, music B) with
// BGI and WAI tables written into a temporary game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/interface_map.h"
#include "include/component.h"
#include "include/main_window_services.h"
#include "include/shell_services.h"
#include "include/sound_engine.h"
#include "include/zld.h"
#include "platform/audio/audio_test_support.h"
#include "sound/engine/engine.h"
#include "sound/sound_test_support.h"
#include "tests/fixtures/table_writers.h"
#include "tests/support/temp_game.h"

namespace sound_engine_test {

// Volume channels that tell every listener, as the shell's do. Safe from any thread.
struct Volumes final : IVolumeValancer {
    std::recursive_mutex lock;
    int count = 4;
    int volume[8] = {100, 100, 100, 100, 100, 100, 100, 100};
    bool mute[8] = {};
    std::vector<IChangeVolumeCallback*> listeners;
    void SetChannelCount(int c) override { count = c; }
    void SetChannelName(int, const char*) override {}
    void SetVolume(int c, int v) override {
        std::lock_guard<std::recursive_mutex> g(lock);
        volume[c] = std::clamp(v, 0, 100);
        for (auto* l : std::vector<IChangeVolumeCallback*>(listeners)) l->OnChangeVolume(c, v);
    }
    void SetMute(int c, bool m) override {
        std::lock_guard<std::recursive_mutex> g(lock);
        mute[c] = m;
        for (auto* l : std::vector<IChangeVolumeCallback*>(listeners)) l->OnChangeMute(c, m);
    }
    void SetReserved(int, int) override {}
    int GetChannelCount() override { return count; }
    const char* GetChannelName(int) override { return nullptr; }
    int GetVolume(int c) override {
        std::lock_guard<std::recursive_mutex> g(lock);
        return c >= 0 && c < 8 ? volume[c] : 0;
    }
    bool GetMute(int c) override {
        std::lock_guard<std::recursive_mutex> g(lock);
        return c >= 0 && c < 8 && mute[c];
    }
    bool GetReserved(int) override { return false; }
    void AddListener(IChangeVolumeCallback* l) override {
        std::lock_guard<std::recursive_mutex> g(lock);
        listeners.push_back(l);
    }
    void RemoveListener(IChangeVolumeCallback* l) override {
        std::lock_guard<std::recursive_mutex> g(lock);
        std::erase(listeners, l);
    }
};

struct Callbacks final : ISetCallback {
    std::vector<IInterface*> added;
    void Add(IInterface* o) override { added.push_back(o); }
    // What the main system does after a run: releases every object, first registered first.
    void ReleaseAll() {
        for (IInterface* o : added) o->Release();
        added.clear();
    }
};

struct Window final : IWindow {
    void* GetHandle() override { return this; }
    IRect* GetRect() override { return nullptr; }
};

struct DSPointer final : IDSPointer {
    dsound::IDirectSound* device = nullptr;
    dsound::IDirectSound* GetDirectSound() override { return device; }
};

class MainSystem final : public IMainSystem {
public:
    std::vector<InterfaceID> missing;
    Volumes volumes;
    Callbacks callbacks;
    Window window;
    DSPointer pointer;
    sound_test::FakeTimer timer;
    void* GetInterface(const InterfaceID& id) override {
        for (const InterfaceID& m : missing)
            if (IsEqualInterfaceID(m, id)) return nullptr;
        if (id == IID_VolumeValancer) return static_cast<IVolumeValancer*>(&volumes);
        if (id == IID_SetCallback) return static_cast<ISetCallback*>(&callbacks);
        if (id == IID_Window) return static_cast<IWindow*>(&window);
        if (id == IID_DSPointer) return static_cast<IDSPointer*>(&pointer);
        if (id == IID_Timer) return static_cast<ITimer*>(&timer);
        return nullptr;
    }
};

inline std::vector<uint8_t> SwapNibbles(const std::string& text) {
    std::vector<uint8_t> v(text.begin(), text.end());
    for (auto& b : v) b = uint8_t(b << 4 | b >> 4);
    return v;
}

// A BGI row per track number: loop start, loop end, volume channel, volume.
struct BgiLine {
    int number;
    uint32_t loopStart, loopEnd;
    int channel = 0, volume = 0;
};

// Frames whose every sample tells where it came from: frame i of a track
// holds (i * 7) % 20011 + 1 left and its negative right, never 0.
inline int16_t TrackSample(size_t frame) { return int16_t((frame * 7) % 20011 + 1); }
inline std::vector<uint8_t> TrackPcm(size_t frames) {
    std::vector<uint8_t> v;
    v.reserve(frames * 4);
    for (size_t i = 0; i < frames; ++i) {
        sound_test::Put16(v, uint16_t(TrackSample(i)));
        sound_test::Put16(v, uint16_t(int16_t(-TrackSample(i))));
    }
    return v;
}

struct Rig {
    // The game folder: the rig's own, or one the test already made (the current directory).
    std::unique_ptr<TempGameFolder> ownFolder;
    TempGameFolder& game;
    audio_test::SteppedDevice dev{size_t(1) << 23};
    MainSystem sys;
    sound_test::NoticeRecorder notices;
    std::vector<fixtures::ZldEntry> sounds, tracks;

    explicit Rig(TempGameFolder* folder = nullptr)
        : ownFolder(folder ? nullptr : std::make_unique<TempGameFolder>()), game(folder ? *folder : *ownFolder) {
        base::CreateInterfaceMap();
        *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&sys);
        sys.pointer.device = dev.device.Get();
    }
    ~Rig() {
        pelko::DestroyComponent();
        zldloader::DestroyComponent();
        base::DestroyInterfaceMap();
    }

    void AddSound(int number, const std::vector<uint8_t>& data) { sounds.push_back({number, 0, "se", data}); }
    void AddTrack(int number, const std::vector<uint8_t>& data) { tracks.push_back({number, 0, "bgm", data}); }
    void WriteBgi(const std::vector<BgiLine>& lines, int links = 16) {
        std::string t = "NumofLink = " + std::to_string(links) + "\nNumofDWORD = 5\nDWORD {\n";
        for (const BgiLine& l : lines)
            t += std::to_string(l.number) + ", 0, " + std::to_string(l.loopStart) + ", " + std::to_string(l.loopEnd) +
                 ", " + std::to_string(l.channel) + ", " + std::to_string(l.volume) + "\n";
        t += "}\n";
        const auto bytes = SwapNibbles(t);
        game.Put("GameBA.BGI", std::string(bytes.begin(), bytes.end()));
    }
    // Writes the sets and makes the loader and the engine components anew.
    void Start() {
        fixtures::WriteZldSet(game.GameDir(), "Game", 'W', 16, sounds);
        fixtures::WriteZldSet(game.GameDir(), "Game", 'B', 16, tracks);
        ASSERT_TRUE(zldloader::CreateComponent());
        ASSERT_TRUE(pelko::CreateComponent());
    }
    pelko::CPelkoSoundEngine* Engine() { return pelko::Engine(); }

    // Steps the sink by `frames` in small steps, letting the stream thread of
    // `music` make two polls after each, so that it keeps up as it would in real time.
    void Run(size_t frames, pelko::CMusic* music, size_t step = 2205) {
        for (size_t done = 0; done < frames; done += step) {
            dev.sink->Step(std::min(step, frames - done));
            if (music && music->IsPlaying()) {
                const uint64_t p = music->Polls();
                sound_test::WaitUntil([&] { return music->Polls() >= p + 2 || !music->IsPlaying(); });
            }
        }
    }
    // Waits until the music's stream thread has started its buffer.
    static bool Started(pelko::CMusic* music) {
        return sound_test::WaitUntil([&] { return music->Polls() >= 1 || !music->IsPlaying(); });
    }
    std::vector<int16_t> Take() {
        std::vector<int16_t> all = dev.sink->Recorded();
        dev.sink->ClearRecorded();
        return all;
    }
};

}  // namespace sound_engine_test
