#pragma once
// Fakes and writers for the sound engine's tests: a clock the test moves, an
// archive set served from memory, WAVE blocks built field by field, sounds
// made by sox and oggenc, and a recorder of the engine's notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "include/byteblock.h"
#include "include/window_services.h"
#include "include/zld.h"
#include "sound/common/notices.h"

namespace sound_test {

struct FakeTimer final : ITimer {
    std::atomic<uint32_t> now{0};
    std::atomic<int> reads{0};  // a thread that has read the clock has taken its start time
    void Reset() override { now = 0; }
    uint32_t Get() override {
        ++reads;
        return now.load();
    }
    // Runs `start` and waits until some thread has read the clock since.
    template <class F>
    bool AfterRead(F start) {
        const int before = reads.load();
        const bool ok = start();
        for (int i = 0; i < 3000 && reads.load() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ok && reads.load() != before;
    }
};

// Entries by link number; Load hands out a new block as the ZLD sets do.
struct FakeArchive final : IZLDFile2 {
    std::map<int32_t, std::vector<uint8_t>> entries;
    std::atomic<int> loads{0};
    int AddRef() override { return 2; }
    int Release() override { return 1; }
    IMemory* Load(int32_t link) override {
        auto it = entries.find(link);
        if (it == entries.end()) return nullptr;
        ++loads;
        ByteBlock* b = ByteBlock::Create({0, false});
        if (!b->Alloc(int32_t(it->second.size()))) {
            b->Release();
            return nullptr;
        }
        if (!it->second.empty()) std::memcpy(b->GetBuffer(), it->second.data(), it->second.size());
        return b;
    }
    bool IsExist(int32_t link) override { return entries.count(link) != 0; }
    bool IsExistData(int32_t link) override { return IsExist(link); }
    int32_t GetCount() override { return entries.empty() ? 0 : entries.rbegin()->first + 1; }
    const uint8_t* GetTime(int32_t) override { return nullptr; }
    const char* GetName(int32_t) override { return nullptr; }
    const char* GetVolumeFileName(int32_t) override { return nullptr; }
    bool GetDataLocation(int32_t, IString*, int32_t*, int32_t*) override { return false; }
};

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
inline void PutTag(std::vector<uint8_t>& v, const char* t) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(t[i]));
}

// A WAVE block built field by field, so each test can get one field wrong.
struct WavSpec {
    uint16_t tag = 1, channels = 2, bits = 16;
    uint32_t rate = 44100;
    int64_t avg = -1;    // -1: rate x block
    int64_t block = -1;  // -1: channels x bits / 8
    uint32_t fmtSize = 16;
    bool fact = false;
    bool list = false;       // a LIST chunk between fmt and data
    int64_t dataSize = -1;   // -1: the PCM's size
    std::vector<uint8_t> pcm;
};

inline std::vector<uint8_t> MakeWav(const WavSpec& s) {
    const uint32_t block = s.block >= 0 ? uint32_t(s.block) : uint32_t(s.channels * s.bits / 8);
    const uint32_t avg = s.avg >= 0 ? uint32_t(s.avg) : s.rate * block;
    std::vector<uint8_t> v;
    PutTag(v, "RIFF");
    Put32(v, 0);
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    Put32(v, s.fmtSize);
    std::vector<uint8_t> f;
    Put16(f, s.tag);
    Put16(f, s.channels);
    Put32(f, s.rate);
    Put32(f, avg);
    Put16(f, block);
    Put16(f, s.bits);
    // A declared size far past the block is written as it stands, without
    // gigabytes of padding that would say the same thing.
    f.resize(std::min<uint32_t>(s.fmtSize, 1u << 16), 0);
    v.insert(v.end(), f.begin(), f.end());
    if (s.fact) {
        PutTag(v, "fact");
        Put32(v, 4);
        Put32(v, uint32_t(s.pcm.size() / (block ? block : 1)));
    }
    if (s.list) {
        PutTag(v, "LIST");
        Put32(v, 4);
        PutTag(v, "INFO");
    }
    PutTag(v, "data");
    Put32(v, s.dataSize >= 0 ? uint32_t(s.dataSize) : uint32_t(s.pcm.size()));
    v.insert(v.end(), s.pcm.begin(), s.pcm.end());
    const uint32_t riff = uint32_t(v.size() - 8);
    std::memcpy(v.data() + 4, &riff, 4);
    return v;
}

// Frames of a constant level in every channel: easy to find in the mixed output.
inline std::vector<uint8_t> DcPcm16(size_t frames, int channels, int16_t level) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < frames * size_t(channels); ++i) Put16(v, uint16_t(level));
    return v;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Runs a shell command line made by the test (tool names and temporary paths only).
inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The 16-bit samples of a canonical WAVE file (as sox writes it).
inline std::vector<int16_t> WavSamples16(const std::vector<uint8_t>& wav) {
    std::vector<int16_t> s;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        uint32_t n;
        std::memcpy(&n, wav.data() + at + 4, 4);
        if (std::memcmp(wav.data() + at, "data", 4) == 0) {
            n = std::min<uint32_t>(n, uint32_t(wav.size() - at - 8));
            s.resize(n / 2);
            std::memcpy(s.data(), wav.data() + at + 8, s.size() * 2);
            return s;
        }
        at += 8 + n + (n & 1);
    }
    return s;
}

// Signal-to-noise ratio in dB of `got` against `want`.
inline double SnrDb(const std::vector<int16_t>& want, const std::vector<int16_t>& got) {
    double sig = 0, err = 0;
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
        sig += double(want[i]) * want[i];
        const double d = double(want[i]) - got[i];
        err += d * d;
    }
    return err == 0 ? 1e9 : 10 * std::log10(sig / err);
}

// Records every notice the engine delivers, in order.
struct NoticeRecorder {
    static std::mutex& Lock() {
        static std::mutex m;
        return m;
    }
    static std::vector<pelko::notices::Notice>& List() {
        static std::vector<pelko::notices::Notice> l;
        return l;
    }
    static void Record(const pelko::notices::Notice& n) {
        std::lock_guard<std::mutex> g(Lock());
        List().push_back(n);
    }
    NoticeRecorder() {
        pelko::notices::BindHomeThread();
        Take();
        pelko::notices::SetOutput(&Record);
    }
    ~NoticeRecorder() { pelko::notices::SetOutput(nullptr); }
    // The error texts delivered since the last call.
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (auto& n : Take())
            if (n.error) out.push_back(n.text);
        return out;
    }
    std::vector<pelko::notices::Notice> Take() {
        std::lock_guard<std::mutex> g(Lock());
        std::vector<pelko::notices::Notice> l;
        l.swap(List());
        return l;
    }
};

// Waits (really) until cond holds, up to ms.
template <class F>
bool WaitUntil(F cond, int ms = 3000) {
    for (int i = 0; i < ms; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

}  // namespace sound_test
