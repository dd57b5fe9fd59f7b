#pragma once
// Ogg Vorbis through vorbisfile, read from memory: the callbacks over a byte
// range, the whole-stream decoder for effects and the streaming source for music.
#include <cstddef>
#include <cstdint>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "include/ref.h"
#include "sound/data/sound_data.h"

namespace decodeogg {

// The most PCM one decode or one source may hold: the largest sound buffer there is.
inline constexpr int64_t kMaxPcmBytes = dsound::DSBSIZE_MAX;
// Holes (lost pages) stepped over before a decode gives up.
inline constexpr int kMaxHoles = 256;

// The data source of the callbacks: a byte range and a cursor into it.
struct MemorySource {
    const uint8_t* start = nullptr;
    size_t length = 0;
    size_t cursor = 0;  // from start
};

size_t MemoryRead(void* dst, size_t size, size_t count, void* source);
int MemorySeek(void* source, ogg_int64_t offset, int origin);
int MemoryClose(void* source);
long MemoryTell(void* source);
ov_callbacks MemoryCallbacks();

// One read of 16-bit signed little-endian PCM, stepping over holes (at most
// `holes` left, counted down). The bytes read, 0 at the end or on an error.
long ReadPcm(OggVorbis_File* vf, char* dst, int bytes, int* holes);

class COGGDecoder final : public RefCounted<ISoundDecoder> {
public:
    bool Decode(const uint8_t* data, int32_t size, IWaveFormat* format, IMemory* pcm) override;
};

class CSoundDataOgg final : public RefCounted<ISoundDataOgg> {
public:
    CSoundDataOgg() = default;
    ~CSoundDataOgg() override { Close(); }

    bool Open(const char* path, int32_t offset, int32_t size) override;
    bool Close() override;
    bool Read(void* dst, int32_t bytes, int32_t* delivered) override;
    bool Seek(int32_t position) override;
    bool IsOpen() override { return open_; }
    bool GetFormat(IWaveFormat* format) override;
    int32_t GetPosition() override { return int32_t(position_); }
    int32_t GetSize() override { return int32_t(totalBytes_); }

private:
    std::vector<uint8_t> spare_;  // one step's PCM, delivered from spareAt_ on
    size_t spareAt_ = 0;
    std::vector<uint8_t> compressed_;
    dsound::WaveFormat format_;
    MemorySource source_;
    OggVorbis_File* vf_ = nullptr;
    int64_t totalSamples_ = 0;
    int64_t totalBytes_ = 0;
    int64_t position_ = 0;
    bool open_ = false;
    int holes_ = kMaxHoles;
};

}  // namespace decodeogg
