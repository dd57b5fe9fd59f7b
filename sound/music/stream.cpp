/*
 * Feeds a looping sound buffer from a looped PCM source. Start turns the loop points into bytes,
 * fills one half, plays, then fills the other; Poll follows the cursor and has Fill rewrite the
 * half just left, until the padding after the last pass is reached. Fill draws its bytes from
 * LoopedRead, whose progress lives in the source's own position and the shared LoopCounter, so one
 * pass can span many calls.
 */
#include "sound/music/stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sound/common/notices.h"

namespace pelko {

using namespace dsound;

// Never gives 0, since BytesToMs divides by it: 4-bit mono without a block align comes to 4 / 8 =
// 0 and falls back to 4.
uint32_t FrameBytes(const WaveFormat& f) {
    if (f.blockAlign) return f.blockAlign;
    const uint32_t b = uint32_t(f.bitsPerSample) * f.channels / 8;
    return b ? b : 4;
}

int32_t BytesToMs(const WaveFormat& f, int64_t bytes) {
    const int64_t rate = f.samplesPerSec ? f.samplesPerSec : 44100;
    return int32_t(bytes / FrameBytes(f) * 1000 / rate);
}

int64_t MsToBytes(const WaveFormat& f, int64_t ms) {
    const int64_t rate = f.samplesPerSec ? f.samplesPerSec : 44100;
    return rate * ms / 1000 * f.blockAlign;
}

int32_t LevelToHundredthsDb(double level) {
    // Written as a negation so that NaN lands here too.
    if (!(level > 0)) return DSBVOLUME_MIN;
    if (level > 1) return DSBVOLUME_MAX;
    const double db = 2000.0 * std::log10(level);
    return db < DSBVOLUME_MIN ? DSBVOLUME_MIN : int32_t(db);
}

bool LoopedRead(ISoundData* source, std::mutex& sourceLock, uint8_t* dst, uint32_t count, int64_t start, int64_t end,
                LoopCounter& loops, uint8_t pad, int64_t* zeroFrom) {
    uint32_t at = 0;
    int64_t position;
    {
        std::lock_guard<std::mutex> g(sourceLock);
        position = source->GetPosition();
    }
    bool ok = position >= 0;
    while (ok && at < count) {
        // A position past the loop end (a seek there) counts as having reached it.
        const int64_t left = end - position;
        const uint32_t n = left <= 0 ? 0 : uint32_t(std::min<int64_t>(count - at, left));
        if (n) {
            int32_t got = 0;
            bool read;
            {
                std::lock_guard<std::mutex> g(sourceLock);
                read = source->Read(dst + at, int32_t(n), &got);
            }
            // A short read counts as failure. Since at has not moved, the padding at the bottom
            // overwrites any part that was delivered.
            if (!read || got != int32_t(n)) {
                ok = false;
                break;
            }
            position += n;
            at += n;
        }
        // Checked even when dst has just filled up, so the source is already back at start for the
        // next call. If that was the last pass, *zeroFrom equals count and nothing is padded here.
        if (position >= end) {
            const int32_t limit = loops.count.load();
            // With a limit of 2 the first arrival makes done 1 and seeks back, the second makes it
            // 2 and ends. With 0 done stays untouched.
            if (limit > 0 && loops.done.fetch_add(1) + 1 >= limit) {
                if (zeroFrom) *zeroFrom = at;
                std::memset(dst + at, pad, count - at);
                return true;
            }
            std::lock_guard<std::mutex> g(sourceLock);
            if (!source->Seek(int32_t(start))) {
                ok = false;
                break;
            }
            position = start;
        }
    }
    if (!ok) std::memset(dst + at, pad, count - at);
    return ok;
}

// The buffer, source, locks, loop counter and play position are held by pointer or reference, so
// they must outlive the streamer.
MusicStreamer::MusicStreamer(IDirectSoundBuffer* buffer, std::mutex& bufferLock, ISoundData* source,
                             std::mutex& sourceLock, const WaveFormat& format, uint32_t loopStart, uint32_t loopEnd,
                             LoopCounter& loops, std::atomic<int64_t>& playPosition)
    : buffer_(buffer),
      bufferLock_(bufferLock),
      source_(source),
      sourceLock_(sourceLock),
      format_(format),
      loopStart_(loopStart),
      loopEnd_(loopEnd),
      loops_(loops),
      playPosition_(playPosition),
      pad_(SilenceByte(format)) {}

bool MusicStreamer::Cursor(uint32_t* play) {
    std::lock_guard<std::mutex> g(bufferLock_);
    return Succeeded(buffer_->GetCurrentPosition(play, nullptr));
}

bool MusicStreamer::Start() {
    if (!buffer_ || !source_) return false;
    loops_.done.store(0);
    // 64-bit: loop bytes pass 32 bits on tracks of about an hour.
    const int64_t frameBits = int64_t(format_.bitsPerSample) * format_.channels;
    start_ = frameBits * loopStart_ / 8;
    end_ = frameBits * loopEnd_ / 8;
    int64_t size;
    int64_t position;
    {
        std::lock_guard<std::mutex> g(sourceLock_);
        size = source_->GetSize();
        position = source_->GetPosition();
    }
    // A loop end beyond the track would read past its end again and again.
    if (end_ > size) end_ = size;
    if (end_ <= start_) {
        char line[96];
        std::snprintf(line, sizeof line, "ループ位置エラー %d ～ %d\n", int32_t(start_), int32_t(end_));
        notices::Debug(line);
        return false;
    }
    BufferCaps caps;
    {
        std::lock_guard<std::mutex> g(bufferLock_);
        if (!Succeeded(buffer_->GetCaps(&caps))) return false;
    }
    size_ = caps.bufferBytes;
    half1_ = size_ / 2;
    half2_ = size_ - half1_;
    if (position < 0) return false;
    // The first half must hold sound before Play; the second is filled while the first is heard,
    // ahead of the cursor reaching half1_.
    if (!Fill(0, half1_, 0)) return false;
    {
        std::lock_guard<std::mutex> g(bufferLock_);
        buffer_->SetCurrentPosition(0);
        if (!Succeeded(buffer_->Play(0, 0, DSBPLAY_LOOPING))) return false;
    }
    if (!Fill(half1_, half2_, half1_)) return false;
    nextIsFirst_ = true;
    // base_ is the track position that buffer offset 0 stands for on this lap, read before the
    // fills moved the source.
    base_ = nextBase_ = position;
    lastCursor_ = 0;
    laps_ = 0;
    playPosition_.store(position);
    return true;
}

bool MusicStreamer::Fill(uint32_t offset, uint32_t size, int64_t absoluteStart) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    {
        std::lock_guard<std::mutex> g(bufferLock_);
        if (!Succeeded(buffer_->Lock(offset, size, &p1, &n1, &p2, &n2, 0))) return false;
    }
    // The locked region is the caller's until Unlock, so the source is read without the buffer lock.
    if (stopAt_ >= 0) {
        std::memset(p1, pad_, n1);
        if (p2) std::memset(p2, pad_, n2);
    } else {
        int64_t zero = -1;
        // A locked region can come in two pieces. The second is read only if the first met neither
        // failure nor padding; otherwise it is silence.
        if (LoopedRead(source_, sourceLock_, static_cast<uint8_t*>(p1), n1, start_, end_, loops_, pad_, &zero) &&
            zero < 0 && p2 && n2) {
            int64_t zero2 = -1;
            LoopedRead(source_, sourceLock_, static_cast<uint8_t*>(p2), n2, start_, end_, loops_, pad_, &zero2);
            if (zero2 >= 0) zero = int64_t(n1) + zero2;
        } else if (p2 && n2) {
            std::memset(p2, pad_, n2);
        }
        if (zero >= 0) stopAt_ = absoluteStart + zero;
    }
    std::lock_guard<std::mutex> g(bufferLock_);
    return Succeeded(buffer_->Unlock(p1, n1, p2, n2));
}

bool MusicStreamer::Poll() {
    uint32_t c = 0;
    if (!Cursor(&c)) return true;
    // A cursor that moved backwards has wrapped. Calls must come more than once a lap, or a lap
    // can go uncounted.
    if (c < lastCursor_) {
        base_ = nextBase_;
        ++laps_;
    }
    int64_t pos = int64_t(c) + base_;
    // With a loop of 200 to 800, base_ 600 and c 300, 900 becomes 300: 200 bytes up to the end,
    // then 100 from the loop start.
    if (pos > end_) pos -= end_ - start_;
    playPosition_.store(pos);
    lastCursor_ = c;
    // Once the cursor has passed the start of the padding, the last pass has been heard whole.
    const int64_t played = laps_ * size_ + c;
    if (stopAt_ >= 0 && played >= stopAt_) return false;
    const bool due = nextIsFirst_ ? c >= half1_ : c < half1_;
    if (!due) return true;
    int64_t q;
    {
        std::lock_guard<std::mutex> g(sourceLock_);
        // Taken before Fill moves the source; for the first half it becomes base_ at the next
        // wrap.
        q = source_->GetPosition();
    }
    if (q < 0) return false;
    if (nextIsFirst_) {
        // The first half plays again on the next lap.
        if (Fill(0, half1_, (laps_ + 1) * size_)) {
            nextBase_ = q;
            nextIsFirst_ = false;
        }
    } else if (Fill(half1_, half2_, laps_ * size_ + half1_)) {
        nextIsFirst_ = true;
    }
    return true;
}

void MusicStreamer::Finish() {
    if (!buffer_) return;
    std::lock_guard<std::mutex> g(bufferLock_);
    buffer_->Stop();
}

}  // namespace pelko
