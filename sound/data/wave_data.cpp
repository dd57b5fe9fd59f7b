/*
 * Turns a block of bytes in memory into a format record and a pointer and size for its PCM
 * samples. RecognizeSoundData chooses by the first three bytes: Ogg is decoded into a new buffer
 * that travels with the result, while other data goes through ParseWave, whose pointer aims into
 * the caller's block, so that block must outlive the result. A process-wide flag remembers whether
 * the notice about compressed data has been shown.
 */
#include "sound/data/wave_data.h"

#include <atomic>
#include <cstring>

#include "sound/common/notices.h"

namespace pelko {

namespace {

std::atomic<bool> g_compressedShown{false};

uint32_t LE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t LE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool TagAt(const uint8_t* data, size_t size, size_t at, const char* tag) {
    // Testing at <= size first keeps size - at from wrapping; at + 4 could wrap for a huge offset.
    return at <= size && size - at >= 4 && std::memcmp(data + at, tag, 4) == 0;
}

// The 32-bit size after a tag at `at`; false when the block ends first.
bool SizeAt(const uint8_t* data, size_t size, size_t at, uint32_t* out) {
    if (at > size || size - at < 8) return false;
    *out = LE32(data + at + 4);
    return true;
}

}  // namespace

bool ParseWave(const uint8_t* data, size_t size, WaveView* out) {
    if (!data || !TagAt(data, size, 0, "RIFF") || !TagAt(data, size, 8, "WAVE") || !TagAt(data, size, 12, "fmt "))
        return false;
    uint32_t fmtSize = 0;
    // SizeAt has proved at least 20 bytes by the time size - 20 is computed, so it cannot wrap.
    if (!SizeAt(data, size, 12, &fmtSize) || fmtSize < 16 || fmtSize > size - 20) return false;
    const uint8_t* f = data + 20;
    // Filled locally and copied out at the end, so a refused block leaves *out as it was.
    WaveView v;
    v.format.formatTag = LE16(f);
    v.format.channels = LE16(f + 2);
    v.format.samplesPerSec = LE32(f + 4);
    v.format.avgBytesPerSec = LE32(f + 8);
    v.format.blockAlign = LE16(f + 12);
    v.format.bitsPerSample = LE16(f + 14);
    // A 16-byte PCM record has no extra size; the two bytes after it belong to the next chunk.
    v.format.extraSize = fmtSize >= 18 && v.format.formatTag != dsound::WAVE_FORMAT_PCM ? LE16(f + 16) : 0;
    size_t at = 20 + size_t(fmtSize);
    if (TagAt(data, size, at, "fact")) {
        uint32_t factSize = 0;
        if (!SizeAt(data, size, at, &factSize) || factSize > size - at - 8) return false;
        at += 8 + size_t(factSize);
    }
    uint32_t dataSize = 0;
    if (!TagAt(data, size, at, "data") || !SizeAt(data, size, at, &dataSize)) return false;
    // SizeAt guarantees the 8 header bytes. With a 16-byte fmt and no fact, at is 36 and the PCM
    // starts at 44; a 144-byte block stating 400 gives 100.
    const size_t held = size - at - 8;
    v.pcm = data + at + 8;
    v.size = dataSize > held ? uint32_t(held) : dataSize;
    *out = v;
    return true;
}

bool RecognizeSoundData(const uint8_t* data, size_t size, ISoundDecoder* decoder, RecognizedSound* out) {
    if (!data || !out) return false;
    if (size >= 3 && std::memcmp(data, "Ogg", 3) == 0) {
        // The decoder takes a 32-bit signed length, so a larger block is refused rather than
        // narrowed.
        if (!decoder || size > size_t(INT32_MAX)) return false;
        Ref<IMemory> pcm = Ref<IMemory>::Adopt(CIMemory::Create());
        Ref<CWaveFormat> format = Ref<CWaveFormat>::Adopt(CWaveFormat::Create());
        if (!pcm || !format || !decoder->Decode(data, int32_t(size), format.Get(), pcm.Get())) return false;
        out->format = format->Record();
        out->pcm = pcm->GetBuffer();
        out->size = uint32_t(pcm->GetSize());
        // Moved last, because the lines above still read through pcm.
        out->decoded = std::move(pcm);
        return true;
    }
    WaveView v;
    if (!ParseWave(data, size, &v)) return false;
    if (v.format.formatTag != dsound::WAVE_FORMAT_PCM) {
        // exchange sets the flag and returns its old value in one step, so two threads cannot both
        // show the box.
        if (!g_compressedShown.exchange(true))
            notices::Error("圧縮ＷＡＶＥファイルの変換に失敗しました\ncodecが正しくインストールされていない可能性があります");
        return false;
    }
    out->format = v.format;
    out->pcm = v.pcm;
    out->size = v.size;
    // Drops a buffer left from an earlier Ogg result when the caller reuses *out.
    out->decoded = nullptr;
    return true;
}

void ResetCompressedWaveNotice() { g_compressedShown.store(false); }

}  // namespace pelko
