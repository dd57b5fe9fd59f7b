// The streaming Ogg Vorbis source and the decoder component's factory.
#include <algorithm>
#include <cstring>
#include <new>

#include "base/fileutil.h"
#include "sound/decodeogg/ogg_decoder.h"

namespace decodeogg {

namespace {
// Bytes asked of the decoder at a time; ov_read may return fewer.
constexpr int kStep = 4096;
}

// Loads the whole compressed range into memory, so Read and Seek work without the file. Close runs
// first and open_ is set last, so a failure on the way leaves the source closed.
bool CSoundDataOgg::Open(const char* path, int32_t offset, int32_t size) {
    Close();
    if (!path || offset < 0) return false;
    base::CFileReader file;
    if (!file.Open(path)) return false;
    const uint32_t fileSize = file.GetSize();
    if (uint32_t(offset) >= fileSize) return false;
    const uint32_t bytes = size == -1 ? fileSize - uint32_t(offset) : uint32_t(size);
    // offset < fileSize was checked above, so the subtraction cannot wrap. A negative size other
    // than -1 is refused here before its converted value is used.
    if (size == 0 || (size < 0 && size != -1) || bytes > fileSize - uint32_t(offset)) return false;
    if (!file.Seek(uint32_t(offset))) return false;
    try {
        compressed_.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!file.Read(compressed_.data(), bytes)) {
        std::vector<uint8_t>().swap(compressed_);
        return false;
    }
    // source_ points into compressed_, and vf_ keeps the address of source_. Neither the vector's
    // storage nor this object may move while the stream is open.
    source_ = MemorySource{compressed_.data(), compressed_.size(), 0};
    vf_ = new (std::nothrow) OggVorbis_File;
    if (!vf_ || ov_open_callbacks(&source_, vf_, nullptr, 0, MemoryCallbacks()) != 0) {
        delete vf_;
        vf_ = nullptr;
        std::vector<uint8_t>().swap(compressed_);
        return false;
    }
    vorbis_info* info = ov_info(vf_, -1);
    const int channels = info ? info->channels : 0;
    const long rate = info ? info->rate : 0;
    format_ = dsound::WaveFormat{};
    format_.formatTag = dsound::WAVE_FORMAT_PCM;
    format_.channels = uint16_t(channels);
    format_.samplesPerSec = uint32_t(rate);
    format_.bitsPerSample = 16;
    format_.blockAlign = uint16_t(channels * 2);
    format_.avgBytesPerSec = uint32_t(rate) * format_.blockAlign;
    // An error code from ov_pcm_total is negative and becomes 0; Open still succeeds then, and
    // Read reports the end at once.
    totalSamples_ = std::max<ogg_int64_t>(ov_pcm_total(vf_, -1), 0);
    // Positions travel as 32-bit values: a longer stream is cut there.
    totalBytes_ = std::min<int64_t>(totalSamples_ * channels * 2, INT32_MAX);
    if (totalBytes_ < 0) totalBytes_ = 0;
    position_ = 0;
    holes_ = kMaxHoles;
    open_ = true;
    return true;
}

bool CSoundDataOgg::Close() {
    // The bytes may go before ov_clear because it calls back into MemoryClose, which does not look
    // at them.
    std::vector<uint8_t>().swap(compressed_);
    if (vf_) {
        ov_clear(vf_);
        delete vf_;
        vf_ = nullptr;
    }
    open_ = false;
    spare_.clear();
    spareAt_ = 0;
    return true;
}

bool CSoundDataOgg::Read(void* dst, int32_t bytes, int32_t* delivered) {
    if (delivered) *delivered = 0;
    if (!open_ || !dst || position_ >= totalBytes_) return false;
    // A negative request counts as 0, and the total caps the rest, so the last read may be shorter
    // than asked.
    const int64_t n = std::min<int64_t>(std::max<int32_t>(bytes, 0), totalBytes_ - position_);
    // Bytes the stream could not give are silence, and are not counted as delivered.
    auto* out = static_cast<uint8_t*>(dst);
    const size_t want = size_t(n);
    size_t copied = 0;
    // What a step decoded beyond the last read comes first.
    const size_t fromSpare = std::min(want, spare_.size() - spareAt_);
    if (fromSpare) std::memcpy(out, spare_.data() + spareAt_, fromSpare);
    spareAt_ += fromSpare;
    copied = fromSpare;
    // Whole steps go straight into the destination (a read never gives more
    // than it is asked for); the tail goes through one step of spare bytes.
    while (want - copied >= size_t(kStep)) {
        const long r = ReadPcm(vf_, reinterpret_cast<char*>(out + copied), kStep, &holes_);
        if (r <= 0) break;
        copied += size_t(r);
    }
    // Reached with bytes still wanted, the old spare is used up and may be overwritten. For 6000
    // bytes with full steps, 4096 went straight out; this step decodes 4096 more, hands over 1904
    // and keeps 2192 for the next call. If the loop above stopped with a whole step or more
    // missing, the second condition skips this one.
    while (copied < want && want - copied < size_t(kStep)) {
        spare_.resize(kStep);
        const long r = ReadPcm(vf_, reinterpret_cast<char*>(spare_.data()), kStep, &holes_);
        if (r <= 0) {
            spare_.clear();
            spareAt_ = 0;
            break;
        }
        spare_.resize(size_t(r));
        const size_t take = std::min(want - copied, spare_.size());
        std::memcpy(out + copied, spare_.data(), take);
        spareAt_ = take;
        copied += take;
    }
    if (copied < want) std::memset(out + copied, 0, want - copied);
    // Advances by what was decoded, not by the silence added. If the stream ends before its stated
    // total, a later read copies nothing and returns false.
    position_ += int64_t(copied);
    if (delivered) *delivered = int32_t(copied);
    return copied > 0 || want == 0;
}

bool CSoundDataOgg::Seek(int32_t position) {
    if (!open_) return false;
    int64_t divisor = int64_t(format_.bitsPerSample) * format_.channels;
    // Without channels the divisor would be 0; 32 is the value for 16-bit stereo.
    if (divisor == 0) divisor = 32;
    // Bytes to samples per channel: in 16-bit stereo, byte 40000 is 40000 * 8 / 32 = sample 10000.
    const int64_t sample = int64_t(position) * 8 / divisor;
    ov_pcm_seek(vf_, sample);
    // The leftover bytes belong to the old position and would otherwise be delivered first after
    // the seek.
    spare_.clear();
    spareAt_ = 0;
    // A position at or past the end is accepted too; Read then returns false.
    position_ = position;
    return true;
}

// Needs no open stream: after Close it still gives the last stream's format.
bool CSoundDataOgg::GetFormat(IWaveFormat* format) {
    if (!format) return false;
    format->SetFormatTag(format_.formatTag);
    format->SetChannels(format_.channels);
    format->SetSamplesPerSec(format_.samplesPerSec);
    format->SetAvgBytesPerSec(format_.avgBytesPerSec);
    format->SetBlockAlign(format_.blockAlign);
    format->SetBitsPerSample(format_.bitsPerSample);
    return true;
}

// The caller owns the object it gets. Null means an unknown id or no memory.
IInterface* CreateInterface(const InterfaceID& id) {
    if (id == IID_SoundDecoderOgg) return new (std::nothrow) COGGDecoder();
    if (id == IID_SoundDataOgg) return new (std::nothrow) CSoundDataOgg();
    return nullptr;
}

}  // namespace decodeogg
