/*
 * Feeds vorbisfile from a memory block through callbacks and decodes a whole Ogg Vorbis stream to
 * PCM. The callbacks share a MemorySource whose cursor must stay between 0 and length, since
 * MemoryRead subtracts one from the other unsigned. Decode sizes the output from the stream's
 * sample total, fills it through ReadPcm and sets the format last, so a refused stream leaves the
 * format record untouched.
 */
#include "sound/decodeogg/ogg_decoder.h"

#include <algorithm>
#include <cstring>

namespace decodeogg {

size_t MemoryRead(void* dst, size_t size, size_t count, void* source) {
    auto* s = static_cast<MemorySource*>(source);
    if (!s || !dst || size == 0 || count == 0) return 0;
    const size_t left = s->length - s->cursor;
    // A product that would overflow becomes SIZE_MAX, and the min below cuts it to what is left.
    // The result counts bytes, not items: 4 items of 4 bytes with 6 left give 6.
    const size_t want = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    const size_t n = std::min(want, left);
    if (n) std::memcpy(dst, s->start + s->cursor, n);
    s->cursor += n;
    return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* s = static_cast<MemorySource*>(source);
    if (!s) return -1;
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = int64_t(s->cursor); break;
        case 2: base = int64_t(s->length); break;
        default: return -1;
    }
    // Clamped into the range; computed so that no offset can overflow.
    const int64_t len = int64_t(s->length);
    int64_t to;
    // base lies in 0..len, so neither -base nor len - base can overflow. With len 10, base 7 and
    // offset 100, 100 > 3 gives 10; base 10 and offset -4 give 6.
    if (offset < 0)
        to = offset < -base ? 0 : base + offset;
    else
        to = offset > len - base ? len : base + offset;
    s->cursor = size_t(to);
    return 0;
}

// The bytes belong to whoever filled the MemorySource, so there is nothing to release.
int MemoryClose(void*) { return 0; }

long MemoryTell(void* source) {
    auto* s = static_cast<MemorySource*>(source);
    return s ? long(s->cursor) : -1;
}

ov_callbacks MemoryCallbacks() {
    ov_callbacks c;
    c.read_func = MemoryRead;
    c.seek_func = MemorySeek;
    c.close_func = MemoryClose;
    c.tell_func = MemoryTell;
    return c;
}

long ReadPcm(OggVorbis_File* vf, char* dst, int bytes, int* holes) {
    int bitstream = 0;
    for (;;) {
        long r = ov_read(vf, dst, bytes, 0, 2, 1, &bitstream);
        // A hole is a gap, not the end, so the read is tried again. The caller keeps the counter
        // across calls, which bounds the retries for the whole stream; once it is 0, the next hole
        // ends decoding.
        if (r == OV_HOLE && *holes > 0) {
            --*holes;
            continue;
        }
        return r > 0 ? r : 0;
    }
}

bool COGGDecoder::Decode(const uint8_t* data, int32_t size, IWaveFormat* format, IMemory* pcm) {
    if (!data || size <= 0 || !format || !pcm) return false;
    MemorySource src{data, size_t(size), 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&src, &vf, nullptr, 0, MemoryCallbacks()) != 0) return false;
    const ogg_int64_t samples = ov_pcm_total(&vf, -1);
    vorbis_info* info = ov_info(&vf, -1);
    const int channels = info ? info->channels : 0;
    const long rate = info ? info->rate : 0;
    int64_t bytes = 0;
    // Limiting samples before multiplying keeps the product within 64 bits. 66150 stereo samples
    // give 264600 bytes; an error code from ov_pcm_total is negative and leaves 0, which is
    // refused below.
    if (samples > 0 && channels > 0 && samples <= kMaxPcmBytes) bytes = int64_t(channels) * samples * 2;
    // The channel limit keeps channels * 2 within the 16-bit block align. Alloc stands last so
    // that it runs just for a size that passed.
    if (bytes <= 0 || bytes > kMaxPcmBytes || rate <= 0 || channels > 0xFFFF / 2 || !pcm->Alloc(int32_t(bytes))) {
        ov_clear(&vf);
        return false;
    }
    // What a damaged stream does not deliver stays zero (silence).
    char* out = reinterpret_cast<char*>(pcm->GetBuffer());
    int64_t got = 0;
    int holes = kMaxHoles;
    while (got < bytes) {
        // ov_read takes an int length; asking for no more than what is missing keeps writes inside
        // the buffer.
        const int ask = int(std::min<int64_t>(bytes - got, 1 << 20));
        const long r = ReadPcm(&vf, out + got, ask, &holes);
        if (r <= 0) break;
        got += r;
    }
    ov_clear(&vf);
    format->SetFormatTag(dsound::WAVE_FORMAT_PCM);
    format->SetChannels(uint16_t(channels));
    format->SetSamplesPerSec(uint32_t(rate));
    format->SetBitsPerSample(16);
    format->SetBlockAlign(uint16_t(channels * 2));
    format->SetAvgBytesPerSec(uint32_t(channels * 2) * uint32_t(rate));
    return true;
}

}  // namespace decodeogg
