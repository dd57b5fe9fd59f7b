#pragma once
// The work of a music stream thread, apart from the thread: a two-second
// sound buffer played looping while the half just heard is refilled from a
// PCM source, looped between two byte positions a counted or unlimited
// number of times. The thread calls Start once, Poll every millisecond and
// Finish at the end; a benchmark or a test may drive the same steps itself.
//
// The buffer and the source are each touched only under their own lock, and
// never both at once.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "include/dsound.h"
#include "sound/data/sound_data.h"

namespace pelko {

// Bytes of one frame of a format (block align, else bits x channels / 8, else 4).
uint32_t FrameBytes(const dsound::WaveFormat& f);
int32_t BytesToMs(const dsound::WaveFormat& f, int64_t bytes);
int64_t MsToBytes(const dsound::WaveFormat& f, int64_t ms);
// A music level (a fraction) as a sound buffer volume in hundredths of a decibel.
int32_t LevelToHundredthsDb(double level);
// What pads a track after its last pass: silence in the track's own format.
inline uint8_t SilenceByte(const dsound::WaveFormat& f) { return f.bitsPerSample == 8 ? 0x80 : 0x00; }

// The loop state one stream shares with its owner.
struct LoopCounter {
    std::atomic<int32_t> count{0};  // 0: without end; n: until the loop end has been reached n times
    std::atomic<int32_t> done{0};
};

// Reads `count` bytes of looped PCM into dst: from the source position up to
// `end`, then again from `start`, counting each arrival at `end`. When the
// counted passes are over, the rest is filled with `pad` and *zeroFrom gets
// the index where that fill begins (else it stays as it was). False when the
// source fails; the bytes not read are then padded too.
bool LoopedRead(ISoundData* source, std::mutex& sourceLock, uint8_t* dst, uint32_t count, int64_t start, int64_t end,
                LoopCounter& loops, uint8_t pad, int64_t* zeroFrom);

class MusicStreamer {
public:
    // loopStart and loopEnd are in samples, as the BGI table gives them.
    MusicStreamer(dsound::IDirectSoundBuffer* buffer, std::mutex& bufferLock, ISoundData* source,
                  std::mutex& sourceLock, const dsound::WaveFormat& format, uint32_t loopStart, uint32_t loopEnd,
                  LoopCounter& loops, std::atomic<int64_t>& playPosition);

    // Checks the loop points, fills both halves and starts the buffer; false: nothing plays.
    bool Start();
    // One look at the play cursor, refilling a half when it is due; false once playback is over.
    bool Poll();
    // Stops the buffer.
    void Finish();

    int64_t LoopStartByte() const { return start_; }
    int64_t LoopEndByte() const { return end_; }

private:
    bool Fill(uint32_t offset, uint32_t size, int64_t absoluteStart);
    bool Cursor(uint32_t* play);

    dsound::IDirectSoundBuffer* buffer_;
    std::mutex& bufferLock_;
    ISoundData* source_;
    std::mutex& sourceLock_;
    const dsound::WaveFormat format_;
    const uint32_t loopStart_, loopEnd_;
    LoopCounter& loops_;
    std::atomic<int64_t>& playPosition_;
    const uint8_t pad_;

    int64_t start_ = 0, end_ = 0;  // loop bytes
    uint32_t size_ = 0, half1_ = 0, half2_ = 0;
    bool nextIsFirst_ = true;
    int64_t base_ = 0, nextBase_ = 0;
    uint32_t lastCursor_ = 0;
    int64_t laps_ = 0;
    // Where, counted in bytes played since the start, the padding after the
    // last pass begins; -1 while passes remain.
    int64_t stopAt_ = -1;
};

}  // namespace pelko
