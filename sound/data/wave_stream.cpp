/*
 * Streams PCM out of a WAVE that lies in a byte range of a larger file, and tells Ogg from WAVE by
 * the bytes at an offset. Open checks the range, reads the fixed-size header and records where the
 * samples start and how many bytes there are. Read and Seek then move the file cursor and
 * position_ together, so a change to one must keep the other in step. Close returns the fields to
 * their unopened values, and Open begins with it.
 */
#include "sound/data/wave_stream.h"

#include <algorithm>
#include <cstring>

namespace pelko {

namespace {
uint32_t LE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t LE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

bool CSoundDataWav::Open(const char* path, int32_t offset, int32_t size) {
    Close();
    if (!path || offset < 0 || (size < 0 && size != -1)) return false;
    if (!file_.Open(path)) return false;
    const uint32_t fileSize = file_.GetSize();
    const uint32_t off = uint32_t(offset);
    // -1 means up to the end of the file: offset 30 in a 494-byte file gives 464. An offset past
    // the end gives 0, which the header check refuses.
    uint32_t range = size == -1 ? (off <= fileSize ? fileSize - off : 0) : uint32_t(size);
    // The range must lie in the file and hold the header; the data size from
    // the header is cut to the range, so a read never runs into the next entry.
    uint8_t head[kHeaderSize];
    // The order matters: off is compared first so that fileSize - off cannot wrap, and range >=
    // kHeaderSize keeps the subtraction for dataSize_ from wrapping.
    if (off > fileSize || range > fileSize - off || range < kHeaderSize || !file_.Seek(off) ||
        !file_.Read(head, kHeaderSize)) {
        Close();
        return false;
    }
    format_.formatTag = LE16(head + 20);
    format_.channels = LE16(head + 22);
    format_.samplesPerSec = LE32(head + 24);
    format_.avgBytesPerSec = LE32(head + 28);
    format_.blockAlign = LE16(head + 32);
    format_.bitsPerSample = LE16(head + 34);
    format_.extraSize = LE16(head + 36);
    const uint32_t stated = LE32(head + 40);
    rangeStart_ = off;
    rangeSize_ = range;
    dataStart_ = int64_t(off) + kHeaderSize;
    dataSize_ = stated < range - kHeaderSize ? stated : range - kHeaderSize;
    // Reading the header left the file cursor at the first sample, so no seek is needed here.
    position_ = uint32_t(dataStart_);
    return true;
}

bool CSoundDataWav::Close() {
    file_.Close();
    rangeSize_ = 0;
    rangeStart_ = -1;
    dataSize_ = 0;
    dataStart_ = -1;
    format_ = dsound::WaveFormat{};
    position_ = 0;
    return true;
}

// A short read near the end succeeds: with 400 bytes of data and position 100, asking for 500
// delivers 300, and the next call returns false with 0. Asking for 0 bytes before the end is a
// success.
bool CSoundDataWav::Read(void* dst, int32_t bytes, int32_t* delivered) {
    if (delivered) *delivered = 0;
    if (!IsOpen() || !dst || bytes < 0) return false;
    const uint32_t at = position_ - uint32_t(dataStart_);
    if (at >= dataSize_) return false;
    const uint32_t n = std::min<uint32_t>(uint32_t(bytes), dataSize_ - at);
    if (n == 0) return true;
    if (!file_.Read(dst, n)) return false;
    position_ += n;
    if (delivered) *delivered = int32_t(n);
    return true;
}

bool CSoundDataWav::Seek(int32_t position) {
    // The end itself is refused: for 400 bytes of data the last valid position is 399. Positions
    // are bytes, so a caller that wants whole frames must pass a multiple of blockAlign.
    if (!IsOpen() || position < 0 || uint32_t(position) >= dataSize_) return false;
    const uint32_t to = uint32_t(dataStart_) + uint32_t(position);
    if (!file_.Seek(to)) return false;
    position_ = to;
    return true;
}

bool CSoundDataWav::GetFormat(IWaveFormat* format) {
    if (!IsOpen() || !format) return false;
    format->SetFormatTag(format_.formatTag);
    format->SetChannels(format_.channels);
    format->SetSamplesPerSec(format_.samplesPerSec);
    format->SetAvgBytesPerSec(format_.avgBytesPerSec);
    format->SetBlockAlign(format_.blockAlign);
    format->SetBitsPerSample(format_.bitsPerSample);
    return true;
}

// Counted from the first sample, not from the start of the file.
int32_t CSoundDataWav::GetPosition() { return IsOpen() ? int32_t(position_ - uint32_t(dataStart_)) : -1; }

StreamKind DetectStreamKind(const char* path, int32_t offset) {
    if (!path || offset < 0) return StreamKind::None;
    base::CFileReader file;
    uint8_t head[12];
    // All 12 bytes must be there, even for Ogg, which is told by three. Bytes 4 to 7 hold the RIFF
    // size and are not looked at.
    if (!file.Open(path) || !file.Seek(uint32_t(offset)) || !file.Read(head, sizeof head)) return StreamKind::None;
    if (std::memcmp(head, "Ogg", 3) == 0) return StreamKind::Ogg;
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return StreamKind::Wave;
    return StreamKind::None;
}

}  // namespace pelko
