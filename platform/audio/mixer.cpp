/*
 * Turns the listed voices into 16-bit stereo. Mix cuts a request into chunks; for each, MixChunk
 * drops stopped voices, lets MixAny pick the MixVoice made for the voice's format, sums into a
 * float buffer and rounds the sum into the output. A voice that runs out is marked stopped and
 * signalled there, and leaves the list with the next chunk unless it was started again. Two locks
 * are at work, taken in this order: the mixer's list lock, then the voice's own.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace platform::audio {

// Dividing by 2000 turns hundredths of a decibel into a power of ten for amplitude: -2000 gives
// 10^-1 = 0.1.
float VolumeToGain(int32_t volume) {
    if (volume <= dsound::DSBVOLUME_MIN) return 0.0f;
    if (volume >= dsound::DSBVOLUME_MAX) return 1.0f;
    return float(std::pow(10.0, double(volume) / 2000.0));
}

// Only the side away from the pan is turned down: 1000 leaves right at 1 and brings left to
// 10^-0.5, about 0.316.
void PanToGains(int32_t pan, float* left, float* right) {
    *left = pan > 0 ? (pan >= dsound::DSBPAN_RIGHT ? 0.0f : VolumeToGain(-pan)) : 1.0f;
    *right = pan < 0 ? (pan <= dsound::DSBPAN_LEFT ? 0.0f : VolumeToGain(pan)) : 1.0f;
}

namespace {
std::atomic<bool> g_programFocus{true};
}  // namespace

void SetProgramFocus(bool focused) { g_programFocus.store(focused, std::memory_order_relaxed); }
bool ProgramFocus() { return g_programFocus.load(std::memory_order_relaxed); }

namespace {

// Both widths come out on the 16-bit scale; unsigned 8-bit samples centre on 128, so 0 becomes
// -32768 and 255 becomes 32512.
template <int Bits>
inline float Sample(const uint8_t* frame, int channel) {
    if constexpr (Bits == 8) {
        return float((int(frame[channel]) - 128) * 256);
    } else {
        int16_t s;
        std::memcpy(&s, frame + 2 * channel, 2);
        return float(s);
    }
}

constexpr float kFracScale = 1.0f / 4294967296.0f;

// Adds n frames of one voice into acc; true when a voice played once reached its end.
template <int Bits, int Channels>
bool MixVoice(Voice& v, float* acc, size_t n, bool focused) {
    constexpr uint32_t kBlock = uint32_t(Bits / 8 * Channels);
    const uint8_t* d = v.data.data();
    const uint64_t end = uint64_t(v.frames) << 32;
    // Source frames per output frame in 32.32 fixed point: a rate of 22050 gives 1 << 31, half a
    // frame.
    const uint64_t step = (uint64_t(v.rate) << 32) / kOutputRate;
    // Must be below end on entry, as a frame is read before any bound is tested; each exit stores
    // 0 or a value below end.
    uint64_t pos = v.position;
    // An empty voice has no frame to read, and end would be a zero divisor below.
    if (v.frames == 0) {
        v.position = 0;
        return true;
    }
    const bool heard = focused || v.globalFocus;
    const float gl = heard ? v.gainLeft : 0.0f, gr = heard ? v.gainRight : 0.0f;
    if (gl == 0.0f && gr == 0.0f) {
        // Silent: only the cursor moves.
        const uint64_t total = pos + step * n;
        if (total < end) {
            v.position = total;
            return false;
        }
        if (!v.looping) {
            v.position = 0;
            return true;
        }
        // The modulo covers several loops at once: frame 90 of 100 moved on by 512 is 602, so 2.
        v.position = total % end;
        return false;
    }
    if constexpr (Bits == 16 && Channels == 2) {
        // At the output rate from a whole frame: no interpolation, the frames
        // are read in runs, four at a time (the same products and sums as below).
        if (step == (uint64_t(1) << 32) && uint32_t(pos) == 0) {
            const __m128 g = _mm_setr_ps(gl, gr, gl, gr);
            size_t i = 0;
            while (i < n) {
                const uint32_t idx = uint32_t(pos >> 32);
                // A run stops at the end of the voice or of the request: from frame 90 of 100 with
                // n = 512 the runs are 10, five of 100, then 2.
                const size_t run = std::min<size_t>(n - i, v.frames - idx);
                const uint8_t* src = d + size_t(idx) * 4;
                float* a = acc + 2 * i;
                size_t k = 0;
                for (; k + 4 <= run; k += 4) {
                    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * k));
                    // Unpacking x with itself puts each sample in the top half of a 32-bit lane;
                    // the arithmetic shift brings it down with its sign.
                    const __m128 lo = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
                    const __m128 hi = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16));
                    _mm_storeu_ps(a + 2 * k, _mm_add_ps(_mm_loadu_ps(a + 2 * k), _mm_mul_ps(lo, g)));
                    _mm_storeu_ps(a + 2 * k + 4, _mm_add_ps(_mm_loadu_ps(a + 2 * k + 4), _mm_mul_ps(hi, g)));
                }
                for (; k < run; ++k) {
                    a[2 * k] += Sample<16>(src + 4 * k, 0) * gl;
                    a[2 * k + 1] += Sample<16>(src + 4 * k, 1) * gr;
                }
                i += run;
                pos += uint64_t(run) << 32;
                if (pos >= end) {
                    if (!v.looping) {
                        v.position = 0;
                        return true;
                    }
                    pos -= end;
                }
            }
            v.position = pos;
            return false;
        }
    }
    const uint32_t last = v.frames - 1;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t idx = uint32_t(pos >> 32);
        const uint8_t* f0 = d + size_t(idx) * kBlock;
        float l = Sample<Bits>(f0, 0);
        float r = Channels == 2 ? Sample<Bits>(f0, 1) : l;
        const uint32_t frac = uint32_t(pos);
        if (frac != 0) {
            // Past the last frame a looping voice blends towards frame 0, while one played once
            // holds its last sample.
            const uint32_t next = idx < last ? idx + 1 : (v.looping ? 0 : idx);
            const uint8_t* f1 = d + size_t(next) * kBlock;
            const float t = float(frac) * kFracScale;
            const float l1 = Sample<Bits>(f1, 0);
            l += (l1 - l) * t;
            if constexpr (Channels == 2) {
                const float r1 = Sample<Bits>(f1, 1);
                r += (r1 - r) * t;
            } else {
                r = l;
            }
        }
        acc[2 * i] += l * gl;
        acc[2 * i + 1] += r * gr;
        pos += step;
        if (pos >= end) {
            if (!v.looping) {
                v.position = 0;
                return true;
            }
            // One step can be longer than the whole voice, so a single subtraction might leave pos
            // beyond end.
            pos %= end;
        }
    }
    v.position = pos;
    return false;
}

bool MixAny(Voice& v, float* acc, size_t n, bool focused) {
    if (v.bits == 8) return v.channels == 1 ? MixVoice<8, 1>(v, acc, n, focused) : MixVoice<8, 2>(v, acc, n, focused);
    return v.channels == 1 ? MixVoice<16, 1>(v, acc, n, focused) : MixVoice<16, 2>(v, acc, n, focused);
}

inline int16_t Saturate(float a) {
    if (a >= 32767.0f) return 32767;
    if (a <= -32768.0f) return -32768;
    return int16_t(a >= 0.0f ? int32_t(a + 0.5f) : int32_t(a - 0.5f));
}

}  // namespace

Mixer::Mixer() {
    voices_.reserve(64);
}

void Mixer::Add(Voice* v) {
    std::lock_guard<std::mutex> g(listLock_);
    // A stopped voice stays listed until the next chunk; restarting it before then must not enter
    // it again, or it would be mixed twice.
    if (v->listed) return;
    v->listed = true;
    voices_.push_back(v);
}

void Mixer::Remove(Voice* v) {
    // MixChunk holds this lock for as long as it touches voices, so taking it waits out a chunk in
    // progress.
    std::lock_guard<std::mutex> g(listLock_);
    if (!v->listed) return;
    v->listed = false;
    voices_.erase(std::find(voices_.begin(), voices_.end(), v));
}

size_t Mixer::PlayingVoices() {
    std::lock_guard<std::mutex> g(listLock_);
    size_t n = 0;
    for (Voice* v : voices_) n += v->active.load(std::memory_order_relaxed) ? 1 : 0;
    return n;
}

void Mixer::Mix(int16_t* out, size_t frames) {
    while (frames > 0) {
        const size_t n = std::min(frames, kChunk);
        MixChunk(out, n);
        out += 2 * n;
        frames -= n;
    }
}

void Mixer::MixChunk(int16_t* out, size_t n) {
    float acc[2 * kChunk];
    std::fill(acc, acc + 2 * n, 0.0f);
    const bool focused = ProgramFocus();
    {
        std::lock_guard<std::mutex> g(listLock_);
        // Voices that stopped leave the list, in order, so the sum keeps its order.
        auto keep = std::remove_if(voices_.begin(), voices_.end(), [](Voice* v) {
            if (v->active.load(std::memory_order_acquire)) return false;
            v->listed = false;
            return true;
        });
        voices_.erase(keep, voices_.end());
        for (Voice* v : voices_) {
            // A thread holding a voice's lock must not call Add or Remove, which want listLock_:
            // that is the reverse order and could deadlock.
            std::lock_guard<std::mutex> vg(v->lock);
            if (!v->playing) continue;
            if (MixAny(*v, acc, n, focused)) {
                v->playing = false;
                v->active.store(false, std::memory_order_release);
                // Under the voice's lock, so the signal cannot be taken off (and
                // its event freed) between the stop and the signal.
                if (v->stopSignal) v->stopSignal->Signal();
            }
        }
        framesMixed_.fetch_add(n, std::memory_order_acq_rel);
    }
    // Eight samples at a time: clamped, rounded half away from zero, as Saturate does.
    size_t i = 0;
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    const __m128 half = _mm_set1_ps(0.5f), sign = _mm_set1_ps(-0.0f);
    auto round = [&](__m128 a) {
        a = _mm_min_ps(_mm_max_ps(a, lo), hi);
        // Or-ing the sign bit of a into 0.5 gives a half of the same sign, so -2.5 becomes -3.0
        // and truncates to -3.
        return _mm_cvttps_epi32(_mm_add_ps(a, _mm_or_ps(_mm_and_ps(a, sign), half)));
    };
    for (; i + 8 <= 2 * n; i += 8) {
        const __m128i a = round(_mm_loadu_ps(acc + i));
        const __m128i b = round(_mm_loadu_ps(acc + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
    for (; i < 2 * n; ++i) out[i] = Saturate(acc[i]);
}

}  // namespace platform::audio
