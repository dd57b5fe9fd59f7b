/*
 * Plays a parsed Flash movie through sprite and sound operations supplied by the caller. LoadMovie
 * parses the bytes, registers shapes, sprites, bitmaps and sounds in a definition pass and builds
 * the frame table; Step then turns elapsed time into frames, and RunFrame executes tags up to the
 * next ShowFrame. Placement tags fill a display list keyed by depth, and the part's position,
 * order and colours are applied on top of it. Actions can jump between frames, which makes
 * RunFrame call itself through GoToFrame. Reset gives back sprites, channels and surfaces.
 */
#include "parts/flash/flash_movie.h"

#include <algorithm>
#include <array>
#include <climits>
#include <emmintrin.h>
#include <cstring>
#include <new>
#include <utility>

#include "base/usernotice.h"
#include "common/cpu.h"
#include "include/surface.h"

namespace fenna {

namespace {

// One frame's worth of milliseconds times the reader's frame rate value, so a value R plays R /
// 256 frames a second: 6144 gives 24, about 41.7 ms a frame.
constexpr int64_t kFrameUnits = 256000;

void PutLE16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutLE32(uint8_t* p, uint32_t v) {
    PutLE16(p, v);
    PutLE16(p + 2, v >> 16);
}

// Takes 64-bit values so that callers can add ints without overflow before the limits are applied.
int32_t ClampInt(int64_t v, int64_t lo, int64_t hi) { return int32_t(std::clamp(v, lo, hi)); }

// Asked once a bitmap: the processor probe is too dear for every row.
using RowConverter = void (*)(const uint8_t* argb, uint8_t* bgra, int count, bool hasAlpha);
RowConverter PickRowConverter() { return cpu::IsAVX2Supported() ? ConvertBitmapRowAVX2 : ConvertBitmapRow; }

// A bitmap's surface from the time the reader inflates into it until the
// definition pass takes it.
struct SurfaceStore final : SWFBitmapStore {
    ISurface* surface = nullptr;
    // Frees a surface that was not taken over, as when parsing fails later; DefineBitmap leaves
    // null here once it has the reference.
    ~SurfaceStore() override {
        if (surface) surface->Release();
    }
};

}  // namespace

// Turns A, R, G, B bytes into B, G, R, A and undoes premultiplied alpha: colour 64 at alpha 128
// becomes 64 * 255 / 128 = 127. Without alpha the first byte is ignored and 255 is written. Source
// and destination may be the same row, which BitmapInflated relies on.
void ConvertBitmapRow(const uint8_t* argb, uint8_t* bgra, int count, bool hasAlpha) {
    int i = 0;
    if (hasAlpha) {
        // Four pixels at a time: c x (255 / a) in single precision, plus a
        // margin below the smallest distance (1 / 254) of a true quotient from
        // the next integer, truncates to exactly c x 255 / a for every pair.
        const __m128i low = _mm_set1_epi32(0xFF);
        const __m128 limit = _mm_set1_ps(255.0f), margin = _mm_set1_ps(0.001f);
        for (; i + 4 <= count; i += 4) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(argb + size_t(i) * 4));
            const __m128i a = _mm_and_si128(px, low);
            // Lanes with alpha 0 or 255 pass their colours through unchanged, as the single-pixel
            // loop below does.
            const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(a, _mm_setzero_si128()), _mm_cmpeq_epi32(a, low));
            // Setting the kept lanes' divisor to 255 avoids a division by zero at alpha 0.
            const __m128 scale = _mm_div_ps(limit, _mm_cvtepi32_ps(_mm_or_si128(a, _mm_and_si128(keep, low))));
            auto channel = [&](__m128i c) {
                // The upper limit catches colours larger than their alpha: 200 at alpha 100 would
                // give 510 and becomes 255.
                const __m128 f = _mm_min_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(c), scale), margin), limit);
                return _mm_or_si128(_mm_and_si128(keep, c), _mm_andnot_si128(keep, _mm_cvttps_epi32(f)));
            };
            const __m128i r = channel(_mm_and_si128(_mm_srli_epi32(px, 8), low));
            const __m128i g = channel(_mm_and_si128(_mm_srli_epi32(px, 16), low));
            const __m128i b = channel(_mm_srli_epi32(px, 24));
            const __m128i out = _mm_or_si128(_mm_or_si128(b, _mm_slli_epi32(g, 8)),
                                             _mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(a, 24)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bgra + size_t(i) * 4), out);
        }
    }
    if (!hasAlpha) {
        for (; i < count; ++i) {
            uint32_t p;
            std::memcpy(&p, argb + size_t(i) * 4, 4);
            // After the swap alpha lies in the top byte, which is the last one in memory, so the
            // OR makes the pixel opaque.
            p = __builtin_bswap32(p) | 0xFF000000u;
            std::memcpy(bgra + size_t(i) * 4, &p, 4);
        }
        return;
    }
    for (; i < count; ++i) {
        // Read whole before writing: the row may be converted in place.
        uint8_t s[4];
        std::memcpy(s, argb + size_t(i) * 4, 4);
        uint8_t* d = bgra + size_t(i) * 4;
        const int a = s[0];
        for (int c = 0; c < 3; ++c) {
            const int v = s[3 - c];
            // Integer division truncates; the vector loops must give the same byte, since a row's
            // last pixels come through here.
            d[c] = uint8_t(a == 0 || a == 255 ? v : std::min(255, v * 255 / a));
        }
        d[3] = uint8_t(a);
    }
}

// Puts a 44-byte PCM header before the samples, so the sound engine can read them as a wave file.
// For 16-bit stereo at 44100 the block is 4 bytes and the byte rate 176400. Any rate code outside
// 1 to 3 gives an empty result, which DefineSound treats as failure.
std::vector<uint8_t> BuildWaveImage(const CSWFTagDefineSound& tag) {
    uint32_t rate;
    switch (tag.rateCode) {
    case 1: rate = 11025; break;
    case 2: rate = 22050; break;
    case 3: rate = 44100; break;
    default: return {};
    }
    const size_t n = tag.samples.size();
    // Keeps header plus samples within int32_t, the type in which DefineSound passes the size on.
    if (n > INT32_MAX - 44) return {};
    const uint32_t channels = tag.typeFlag ? 2 : 1;
    const uint32_t bits = tag.sizeFlag ? 16 : 8;
    const uint32_t blockAlign = bits * channels / 8;
    std::vector<uint8_t> out(44 + n);
    uint8_t* p = out.data();
    std::copy_n("RIFF", 4, p);
    // The RIFF size leaves out the first 8 bytes, so it is 36 + n.
    PutLE32(p + 4, uint32_t(out.size() - 8));
    std::copy_n("WAVEfmt ", 8, p + 8);
    PutLE32(p + 16, 16);
    PutLE16(p + 20, 1);
    PutLE16(p + 22, channels);
    PutLE32(p + 24, rate);
    PutLE32(p + 28, rate * blockAlign);
    PutLE16(p + 32, blockAlign);
    PutLE16(p + 34, bits);
    std::copy_n("data", 4, p + 36);
    PutLE32(p + 40, uint32_t(n));
    std::copy(tag.samples.begin(), tag.samples.end(), p + 44);
    return out;
}

FlashMovie::FlashMovie(const int* firstNumber, ISurfaceFactory* surfaceFactory, IDecompressor* decompressor,
                       FlashSpriteOps* sprites, FlashSoundOps* sounds, FlashMovieSource* source)
    : firstNumber_(firstNumber),
      surfaceFactory_(surfaceFactory),
      sprites_(sprites),
      soundOps_(sounds),
      source_(source),
      reader_(decompressor) {
    // With the player as sink, bitmaps inflate directly into surfaces during Parse, before the
    // definition pass sees their tags.
    reader_.SetBitmapSink(this);
}

// Reset calls the sprite and sound operations, so both must outlive the player.
FlashMovie::~FlashMovie() { Reset(); }

// ---- loading

bool FlashMovie::LoadMovie(const std::string& name) {
    // Loading the current movie again changes nothing, not even its position. The name is stored
    // only after a complete load, so a failed one is tried afresh.
    if (name == movieName_) return true;
    Reset();
    std::vector<uint8_t> bytes;
    if (!source_ || !source_->LoadMovie(name, &bytes) || bytes.empty()) return false;
    if (!reader_.Parse(bytes.data(), bytes.size())) return false;
    // Warnings are shown but do not stop the load.
    if (!reader_.Warnings().empty()) base::ShowErrorText(reader_.Warnings());
    left_ = reader_.Left();
    right_ = reader_.Right();
    top_ = reader_.Top();
    bottom_ = reader_.Bottom();
    if (!DefinitionPass()) {
        Reset();
        return false;
    }
    BuildFrameTable();
    movieName_ = name;
    firstFramePending_ = true;
    ended_ = false;
    currentFrame_ = 1;
    return true;
}

// Registers definitions for the whole movie before the first frame runs. Shapes and sprites share
// one id table, while bitmaps and sounds have their own. The character table points into the
// reader's tags, so it must be emptied before the reader parses again, which LoadMovie does
// through Reset.
bool FlashMovie::DefinitionPass() {
    const auto& tags = reader_.Tags();
    for (size_t i = 0; i < tags.size(); ++i) {
        const auto& t = tags[i];
        switch (t->type) {
        case kTagDefineShape: {
            const auto& shape = static_cast<const CSWFTagDefineShape&>(*t);
            if (!characters_.emplace(shape.shapeId, t.get()).second)
                return base::ShowErrorMessage("シェイプID = %d は既に登録されています", int(shape.shapeId));
            break;
        }
        case kTagDefineSprite: {
            const auto& sprite = static_cast<const CSWFTagDefineSprite&>(*t);
            if (!characters_.emplace(sprite.spriteId, t.get()).second)
                return base::ShowErrorMessage("キャラクタID = %d は既に登録されています", int(sprite.spriteId));
            break;
        }
        case kTagDefineBitsLossless2:
            if (!DefineBitmap(static_cast<const CSWFTagDefineBitsLossless2&>(*t))) return false;
            // The surface holds the picture now; its memory serves the next one.
            reader_.DropPixels(i);
            break;
        case kTagDefineSound:
            if (!DefineSound(static_cast<const CSWFTagDefineSound&>(*t))) return false;
            break;
        default: break;
        }
    }
    return true;
}

// Entry n is the tag index at which frame n begins; entries 0 and 1 both mean the first tag. With
// ShowFrame at indices 2 and 5 and End at 6 the table is 0, 0, 3, 6 and the last frame is 2.
void FlashMovie::BuildFrameTable() {
    const auto& tags = reader_.Tags();
    frameTable_.assign({0, 0});
    int shown = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i]->type != kTagShowFrame) continue;
        ++shown;
        // A ShowFrame that is the very last tag opens no further frame, so it adds no entry.
        if (i + 1 < tags.size()) frameTable_.push_back(int(i + 1));
    }
    // Set at every build, so a reused player never keeps the previous movie's end.
    lastFrame_ = shown > 0 ? shown : -1;
}

// The order matters: sounds are stopped while their handles are still known, and sprites are
// deleted before the surfaces given to them are released. The pause flag is left alone, so a pause
// outlasts a load.
void FlashMovie::Reset() {
    actions_ = {};
    StopSounds();
    ClearSounds();
    ClearDisplayList();
    characters_.clear();
    ClearBitmaps();
    frameTable_.clear();
    movieName_.clear();
    accumulator_ = 0;
    firstFramePending_ = false;
    ended_ = true;
    currentFrame_ = 0;
    tagIndex_ = 0;
    left_ = right_ = top_ = bottom_ = 0;
    colours_.clear();
}

// Returns to the start without loading again: characters, bitmaps and sound channels stay, while
// the action state, display list and colours go. Fails when no movie is loaded.
bool FlashMovie::Rewind() {
    if (movieName_.empty()) return false;
    actions_ = {};
    StopSounds();
    ClearDisplayList();
    accumulator_ = 0;
    firstFramePending_ = true;
    ended_ = false;
    currentFrame_ = 1;
    tagIndex_ = 0;
    colours_.clear();
    return true;
}

// Plays on without regard to the clock or the pause flag. The pending first frame is cancelled
// because this loop runs it itself.
bool FlashMovie::RunToEnd() {
    firstFramePending_ = false;
    while (!ended_ && !reader_.Tags().empty()) {
        const int before = currentFrame_;
        if (!RunFrame()) return false;
        // A frame that did not move the number on jumped back: a jump two
        // frames back runs the target and the frame after it, so the number
        // ends where it began and going on would loop for ever.
        if (currentFrame_ <= before) break;
    }
    return true;
}

// Records the target; the next Step plays up to it, since the display list is built up by the
// frames in between. Going back means a rewind first: with frame 5 shown, a request for 3 rewinds
// and Step then runs three frames. Numbers outside 1 to the last frame are refused.
bool FlashMovie::RequestFrame(int n) {
    if (n <= 0 || n > lastFrame_) return false;
    // The counter has already moved past the frame on show, because ShowFrame raises it at the
    // frame's end.
    const int shown = currentFrame_ - 1;
    if (n != shown) {
        if (n < shown && !Rewind()) return false;
        targetFrame_ = n;
    }
    return true;
}

// Playing sounds are cut off here and Resume does not restart them; they are heard again when a
// StartSound tag runs.
void FlashMovie::Pause() {
    StopSounds();
    paused_ = true;
}

void FlashMovie::Resume() { paused_ = false; }

// ---- timing and frames

void FlashMovie::Step(int milliseconds) {
    if (IsEnd()) return;
    // Handled before the pause check, so a paused movie still moves to a requested frame. With 6
    // as the next frame and 8 as target, 8 - 6 + 1 = 3 frames run.
    if (targetFrame_ != 0) {
        const int64_t n = int64_t(targetFrame_) - currentFrame_ + 1;
        if (n > 0) RunFrames(n);
        targetFrame_ = 0;
    }
    if (paused_) return;
    int64_t frames = 0;
    // The first frame appears at once, and this call's milliseconds are not counted towards the
    // second.
    if (firstFramePending_) {
        firstFramePending_ = false;
        frames = 1;
    } else {
        accumulator_ += int64_t(std::max(milliseconds, 0)) * reader_.FrameRate();
    }
    // The remainder is carried over so that no time is lost: at rate value 6144, 50 ms add 307200,
    // which runs one frame and leaves 51200.
    if (accumulator_ >= kFrameUnits) {
        frames += accumulator_ / kFrameUnits;
        accumulator_ %= kFrameUnits;
    }
    if (frames > 0) RunFrames(frames);
}

bool FlashMovie::RunFrames(int64_t n) {
    if (reader_.Tags().empty()) return true;
    for (int64_t i = 0; i < n && !ended_; ++i)
        if (!RunFrame()) return false;
    return true;
}

// Runs tags up to and including the next ShowFrame, or to the end of the movie. An action may
// jump, which enters this method again; the outer call then continues from the position the inner
// one left.
bool FlashMovie::RunFrame() {
    struct Nesting {
        FlashMovie& m;
        explicit Nesting(FlashMovie& movie) : m(movie) {
            // Only the outermost call resets the jump count and the message flag, so the jump
            // limit covers a whole chain of nested frames.
            if (m.runDepth_++ == 0) {
                m.jumps_ = 0;
                m.actionFailureShown_ = false;
            }
        }
        ~Nesting() { --m.runDepth_; }
    } nesting(*this);

    const auto& tags = reader_.Tags();
    for (;;) {
        // Running out of tags is treated like an End tag: the picture is cleared and the movie
        // ends.
        if (tagIndex_ < 0 || size_t(tagIndex_) >= tags.size()) {
            ClearDisplayList();
            ended_ = true;
            return true;
        }
        // The index moves on before the tag runs, because a jump inside it sets a new index that
        // must not be changed afterwards.
        const CSWFTag& tag = *tags[size_t(tagIndex_++)];
        switch (tag.type) {
        case kTagEnd:
            ClearDisplayList();
            ended_ = true;
            return true;
        case kTagShowFrame: ++currentFrame_; return true;
        case kTagDoAction:
            if (!RunActions(static_cast<const CSWFTagDoAction&>(tag))) {
                // Nested runs fail outwards through every level; one box says it.
                if (!actionFailureShown_) base::ShowErrorMessage("DoActionの実行に失敗しました");
                actionFailureShown_ = true;
                return false;
            }
            break;
        case kTagStartSound:
            if (!StartSound(static_cast<const CSWFTagStartSound&>(tag))) return false;
            break;
        case kTagPlaceObject2:
            if (!PlaceObject(static_cast<const CSWFTagPlaceObject2&>(tag), -1)) return false;
            break;
        case kTagRemoveObject2:
            if (!RemoveObject(static_cast<const CSWFTagRemoveObject2&>(tag))) return false;
            break;
        default: break;
        }
    }
}

// Runs the target frame immediately, inside the action that asked for it. The display list is not
// cleared, so the frame builds on what is already placed. The jump limit stops movies whose frames
// keep jumping to each other.
bool FlashMovie::GoToFrame(int n) {
    if (n < 0 || size_t(n) >= frameTable_.size()) return false;
    if (++jumps_ > kMaxFrameJumps) return false;
    currentFrame_ = n;
    tagIndex_ = frameTable_[size_t(n)];
    return RunFrame();
}

// ---- bitmaps and the display list

bool FlashMovie::DefineBitmap(const CSWFTagDefineBitsLossless2& tag) {
    if (bitmaps_.count(tag.characterId))
        return base::ShowErrorMessage("DoDefineBitsLossless2において、重複するCharacterIdが出現しました");
    if (auto* store = dynamic_cast<SurfaceStore*>(tag.store.get())) {
        // Inflated and converted into its surface as the reader met it.
        if (!store->surface) return false;
        // The reference moves into the bitmap table, leaving the store nothing to release.
        bitmaps_[tag.characterId] = std::exchange(store->surface, nullptr);
        return true;
    }
    if (!surfaceFactory_) return false;
    const int w = tag.width, h = tag.height;
    // The loop below reads width x height x 4 bytes, so a shorter buffer is refused before a
    // surface is made.
    if (tag.pixels.size() < size_t(w) * size_t(h) * 4) return false;
    ISurface* s = tag.hasAlpha ? surfaceFactory_->Create(w, h, 32) : surfaceFactory_->CreatePixelOnly(w, h, 32);
    if (!s) return false;
    const uint8_t* src = tag.pixels.data();
    const int pitch = s->GetPitch();
    uint8_t* row = s->GetPixelAddress(0, 0);
    const RowConverter convert = PickRowConverter();
    // Source rows are packed while surface rows lie a pitch apart, so the two pointers advance by
    // different amounts.
    for (int y = 0; y < h; ++y, row += pitch, src += size_t(w) * 4) convert(src, row, w, tag.hasAlpha);
    bitmaps_[tag.characterId] = s;
    return true;
}

// Offers the reader a surface to inflate into. The store owns the surface until DefineBitmap takes
// it; a null return makes the reader's pixels go through DefineBitmap's copying path instead.
std::unique_ptr<SWFBitmapStore> FlashMovie::OpenBitmap(const CSWFTagDefineBitsLossless2& tag, uint8_t** dst) {
    // Without a surface now the pixels stay in the tag, and the definition
    // pass fails where it always has.
    if (!surfaceFactory_) return nullptr;
    const int w = tag.width, h = tag.height;
    auto store = std::make_unique<SurfaceStore>();
    store->surface = tag.hasAlpha ? surfaceFactory_->Create(w, h, 32) : surfaceFactory_->CreatePixelOnly(w, h, 32);
    if (!store->surface) return nullptr;
    // A new surface is zeroed, pitch padding included, as the tag's pixels were.
    *dst = store->surface->GetPixelAddress(0, 0);
    return store;
}

void FlashMovie::BitmapInflated(const CSWFTagDefineBitsLossless2& tag, SWFBitmapStore* store) {
    // The rows arrived packed at width x 4 bytes. Each is converted where it
    // lies while still in cache, then moved out to its pitch; going from the
    // last row back, no row is overwritten before it is read.
    ISurface* s = static_cast<SurfaceStore*>(store)->surface;
    const int w = tag.width;
    const size_t row = size_t(w) * 4, pitch = size_t(s->GetPitch());
    uint8_t* base = s->GetPixelAddress(0, 0);
    const RowConverter convert = PickRowConverter();
    // With width 3 and pitch 16, row 2 moves from byte 24 to 32 and then row 1 from 12 to 16. The
    // last ranges overlap, hence memmove.
    for (size_t y = tag.height; y-- > 0;) {
        uint8_t* packed = base + y * row;
        convert(packed, packed, w, tag.hasAlpha);
        if (pitch == row) continue;
        uint8_t* spread = base + y * pitch;
        std::memmove(spread, packed, row);
        // The padding may still hold packed pixels of later rows, which have already been moved
        // out.
        std::memset(spread + row, 0, pitch - row);
    }
}

void FlashMovie::ClearBitmaps() {
    for (auto& [id, s] : bitmaps_) s->Release();
    bitmaps_.clear();
}

// A sprite number is taken at the first surface and kept when the object gets another one; -1
// means that the object has no sprite yet.
bool FlashMovie::AttachSurface(FlashDisplayObject* o, ISurface* surface) {
    if (!firstNumber_ || !sprites_) return false;
    if (o->number == -1) o->number = sprites_->GetUnusedNumber(*firstNumber_);
    return sprites_->SetSpriteSurface(o->number, surface);
}

void FlashMovie::SetQuad(FlashDisplayObject* o, const float quad[24]) {
    // Kept even without a sprite, because Offset starts from this stored copy. Each corner has six
    // floats: x, y, two constants, then the texture position.
    std::copy_n(quad, 24, o->quad);
    if (o->number != -1) sprites_->SetTransformPos(o->number, o->quad);
}

// Shifts the sprite without changing the stored placement, so repeated calls do not add up.
void FlashMovie::Offset(FlashDisplayObject* o, int dx, int dy) {
    if (o->number == -1) return;
    if (o->transformMode == 0) {
        sprites_->SetPos(o->number, int(int64_t(o->x) + dx), int(int64_t(o->y) + dy));
        return;
    }
    float q[24];
    std::copy_n(o->quad, 24, q);
    for (int v = 0; v < 4; ++v) {
        q[v * 6] += float(dx);
        q[v * 6 + 1] += float(dy);
    }
    sprites_->SetTransformPos(o->number, q);
}

bool FlashMovie::PlaceObject(const CSWFTagPlaceObject2& tag, int key) { return PlaceObjectAt(tag, key, 0); }

// Applies a placement tag to the object at key. A sprite character is flattened: its inner tags
// run with the same key and so work on the same object, and the outer tag's matrix then replaces
// the position they set.
bool FlashMovie::PlaceObjectAt(const CSWFTagPlaceObject2& tag, int key, int nesting) {
    if (key == -1) key = tag.depth;
    // Counts over the whole flattened tree, so it restarts at the outermost tag and not at inner
    // ones.
    if (nesting == 0) placements_ = 0;
    if (tag.hasCharacter) {
        // A sprite that places itself (or its caller) would flatten for ever;
        // one that places itself many times would grow as a power of that count.
        if (nesting > kMaxSpriteNesting || ++placements_ > kMaxFlattenedPlacements) return false;
        // A character placed at an occupied depth reuses the object and its sprite number, so
        // without a matrix in the tag the old position stays.
        auto& slot = displayList_[key];
        if (!slot) slot = std::make_unique<FlashDisplayObject>();
        FlashDisplayObject* o = slot.get();
        const auto c = characters_.find(tag.characterId);
        if (c == characters_.end()) return false;
        if (c->second->type == kTagDefineShape) {
            const auto& shape = static_cast<const CSWFTagDefineShape&>(*c->second);
            const auto b = bitmaps_.find(shape.bitmapId);
            // A shape is shown as its bitmap alone; its bounds are kept for the matrix step below.
            if (b == bitmaps_.end() || !AttachSurface(o, b->second)) return false;
            o->left = shape.left;
            o->right = shape.right;
            o->top = shape.top;
            o->bottom = shape.bottom;
        } else {
            const auto& sprite = static_cast<const CSWFTagDefineSprite&>(*c->second);
            for (const auto& inner : sprite.tags)
                if (!PlaceObjectAt(*inner, key, nesting + 1)) return false;
        }
    }
    // A tag without a character alters what already lies at this depth; an empty depth is no
    // error.
    const auto found = displayList_.find(key);
    if (found == displayList_.end()) return true;
    FlashDisplayObject* o = found->second.get();
    const bool numbered = o->number != -1;
    if (tag.hasMatrix) {
        const SWFMatrix& m = tag.matrix;
        // Plain moves use whole pixels. Translations come in twentieths of a pixel and are
        // truncated: left 10 with translateX 250 gives 10 + 12 = 22.
        if (!m.hasScale && !m.hasRotate) {
            o->transformMode = 0;
            if (numbered) sprites_->SetTransformMode(o->number, 0);
            o->x = int32_t(int64_t(o->left) + m.translateX / 20);
            o->y = int32_t(int64_t(o->top) + m.translateY / 20);
            if (numbered) sprites_->SetPos(o->number, o->x, o->y);
        } else {
            const int w = numbered ? sprites_->GetWidth(o->number) : 0;
            const int h = numbered ? sprites_->GetHeight(o->number) : 0;
            double cx[4], cy[4];
            // Bounds that are all zero fall back to the size of the sprite's surface. The texture
            // corners use that size in both cases.
            if (o->left == 0 && o->right == 0 && o->top == 0 && o->bottom == 0) {
                const double xs[4] = {0, double(w), 0, double(w)}, ys[4] = {0, 0, double(h), double(h)};
                std::copy_n(xs, 4, cx);
                std::copy_n(ys, 4, cy);
            } else {
                const double xs[4] = {double(o->left), double(o->right), double(o->left), double(o->right)};
                const double ys[4] = {double(o->top), double(o->top), double(o->bottom), double(o->bottom)};
                std::copy_n(xs, 4, cx);
                std::copy_n(ys, 4, cy);
            }
            // The quad keeps fractions: 250 becomes 12.5 here. Scale and skew are 16.16 fixed
            // point, so 98304 means 1.5, and a corner at x = 10 lands at 10 * 1.5 + 12.5 = 27.5.
            const double tx = m.translateX / 20.0, ty = m.translateY / 20.0;
            const double sx = m.hasScale ? m.scaleX / 65536.0 : 1.0, sy = m.hasScale ? m.scaleY / 65536.0 : 1.0;
            const double k0 = m.hasRotate ? m.skew0 / 65536.0 : 0.0, k1 = m.hasRotate ? m.skew1 / 65536.0 : 0.0;
            const float us[4] = {0, float(w), 0, float(w)}, vs[4] = {0, 0, float(h), float(h)};
            float q[24];
            for (int v = 0; v < 4; ++v) {
                q[v * 6 + 0] = float(sx * cx[v] + k1 * cy[v] + tx);
                q[v * 6 + 1] = float(k0 * cx[v] + sy * cy[v] + ty);
                q[v * 6 + 2] = 0.5f;
                q[v * 6 + 3] = 1.0f;
                q[v * 6 + 4] = us[v];
                q[v * 6 + 5] = vs[v];
            }
            o->transformMode = 1;
            if (numbered) sprites_->SetTransformMode(o->number, 1);
            SetQuad(o, q);
        }
    }
    // Stored per object and not sent to the sprite here; the colour and blend setters combine it
    // with the part's own values. A missing half is set to neutral values, so nothing remains of
    // an earlier transform.
    if (tag.hasColourTransform) {
        const SWFColourTransform& t = tag.colourTransform;
        ColourEntry& e = colours_[o];
        e.hasMultiply = 1;
        if (t.hasMultiply) {
            // Factors arrive with 256 as 1.0 and are rescaled to 255: 256 becomes 255 and 128
            // becomes 127.
            e.mulR = t.mulR * 255 / 256;
            e.mulG = t.mulG * 255 / 256;
            e.mulB = t.mulB * 255 / 256;
            e.mulA = t.mulA * 255 / 256;
        } else {
            e.mulR = e.mulG = e.mulB = e.mulA = 255;
        }
        e.hasAdd = 1;
        if (t.hasAdd) {
            e.addR = t.addR;
            e.addG = t.addG;
            e.addB = t.addB;
            e.addA = t.addA;
        } else {
            e.addR = e.addG = e.addB = e.addA = 0;
        }
    }
    if (tag.hasBlendMode && numbered) {
        // The SWF modes multiply (3), screen (4) and add (8) have draw methods of their own; the
        // rest use method 0.
        const int method = tag.blendMode == 3 ? 2 : tag.blendMode == 4 ? 3 : tag.blendMode == 8 ? 1 : 0;
        sprites_->SetDrawMethod(o->number, method);
    }
    return true;
}

bool FlashMovie::RemoveObject(const CSWFTagRemoveObject2& tag) {
    const auto found = displayList_.find(tag.depth);
    if (found == displayList_.end()) return true;
    FlashDisplayObject* o = found->second.get();
    // The colour table is keyed by the object's address, so its entry must go before the object is
    // freed.
    colours_.erase(o);
    if (o->number != -1) {
        sprites_->Delete(o->number);
        o->number = -1;
    }
    displayList_.erase(found);
    return true;
}

void FlashMovie::ClearDisplayList() {
    for (auto& [depth, o] : displayList_) {
        if (o->number != -1) sprites_->Delete(o->number);
        // An entry keyed by a freed object could be picked up by the next one
        // made at the same address; nothing else can still reach it.
        colours_.erase(o.get());
    }
    displayList_.clear();
}

// ---- the part's sprite operations

void FlashMovie::SetTransform(int x, int y, int origin) {
    const int64_t width = int64_t(right_) - left_, height = int64_t(bottom_) - top_;
    int64_t dx = 0, dy = 0;
    if (origin == 2 || origin == 5 || origin == 8) dx = -(width / 2);
    if (origin == 3 || origin == 6 || origin == 9) dx = -width;
    if (origin == 4 || origin == 5 || origin == 6) dy = -(height / 2);
    if (origin == 7 || origin == 8 || origin == 9) dy = -height;
    const int ox = ClampInt(int64_t(x) + left_ + dx, INT_MIN, INT_MAX);
    const int oy = ClampInt(int64_t(y) + top_ + dy, INT_MIN, INT_MAX);
    for (auto& [depth, o] : displayList_) Offset(o.get(), ox, oy);
}

void FlashMovie::SetZ(int z) {
    if (displayList_.empty()) return;
    // The first entry gets z itself and the others keep their distance in depth: depths 3, 5 and 9
    // with z 100 give 100, 102 and 106.
    const int base = displayList_.begin()->first;
    for (auto& [depth, o] : displayList_)
        if (o->number != -1) sprites_->SetZ(o->number, ClampInt(int64_t(depth) - base + z, 1, INT_MAX));
}

void FlashMovie::SetShow(bool show) {
    for (auto& [depth, o] : displayList_)
        if (o->number != -1) sprites_->SetShow(o->number, show);
}

void FlashMovie::SetBlendRate(int rate) {
    for (auto& [depth, o] : displayList_) {
        if (o->number == -1) continue;
        const auto e = colours_.find(o.get());
        // The part's rate is scaled by the object's alpha factor: 200 with 127 gives 200 * 127 /
        // 255 = 99.
        const int64_t a = e == colours_.end() ? rate : int64_t(rate) * e->second.mulA / 255;
        sprites_->SetBlendRate(o->number, ClampInt(a, 0, 255));
    }
}

void FlashMovie::SetAddColor(int r, int g, int b) {
    for (auto& [depth, o] : displayList_) {
        if (o->number == -1) continue;
        const auto e = colours_.find(o.get());
        if (e == colours_.end()) {
            sprites_->SetAddColor(o->number, r, g, b, 0);
        } else {
            const ColourEntry& c = e->second;
            // The part's colour and the movie's own addition are summed in 64 bits; the alpha
            // addition comes from the movie alone.
            sprites_->SetAddColor(o->number, ClampInt(int64_t(r) + c.addR, INT_MIN, INT_MAX),
                                  ClampInt(int64_t(g) + c.addG, INT_MIN, INT_MAX),
                                  ClampInt(int64_t(b) + c.addB, INT_MIN, INT_MAX), c.addA);
        }
    }
}

void FlashMovie::SetMultiplyColor(int r, int g, int b) {
    for (auto& [depth, o] : displayList_) {
        if (o->number == -1) continue;
        const auto e = colours_.find(o.get());
        if (e == colours_.end()) {
            sprites_->SetMultiplyColor(o->number, r, g, b);
        } else {
            const ColourEntry& c = e->second;
            // A factor of 255 leaves the part's colour unchanged; 127 turns 255 into 127.
            sprites_->SetMultiplyColor(o->number, int(int64_t(r) * c.mulR / 255), int(int64_t(g) * c.mulG / 255),
                                       int(int64_t(b) * c.mulB / 255));
        }
    }
}

void FlashMovie::GetSpriteNumbers(std::vector<int>* out) const {
    // Appends to the caller's list, with -1 for an object that has no sprite.
    for (const auto& [depth, o] : displayList_) out->push_back(o->number);
}

// ---- actions

bool FlashMovie::Push(SWFValue v) {
    // A full stack fails the action, which bounds the memory a looping movie can use.
    if (actions_.stack.size() >= kMaxActionStack) return false;
    actions_.stack.push_back(std::move(v));
    return true;
}

// Runs the tag's actions in order; codes not listed are skipped. Stack and constant pool belong to
// the player, so they carry over from one tag to the next and are shared with frames run by a
// jump.
bool FlashMovie::RunActions(const CSWFTagDoAction& tag) {
    for (const auto& a : tag.actions) {
        switch (a->code) {
        // The rest of the frame still runs up to its ShowFrame, and the display list stays, unlike
        // at an End tag.
        case 0x07: ended_ = true; break;
        case 0x17:
            if (actions_.stack.empty()) return false;
            actions_.stack.pop_back();
            break;
        case 0x3D:
            if (!CallFunction()) return false;
            break;
        case 0x81:
            // The target frame has already run when this returns, and the remaining actions follow
            // after it.
            if (!GoToFrame(static_cast<const CSWFActionGotoFrame&>(*a).frame)) return false;
            break;
        case 0x88: actions_.constantPool = static_cast<const CSWFActionConstantPool&>(*a).strings; break;
        case 0x96:
            if (!PushValues(static_cast<const CSWFActionPush&>(*a))) return false;
            break;
        default: break;
        }
    }
    return true;
}

bool FlashMovie::PushValues(const CSWFActionPush& push) {
    for (const auto& v : push.values)
        if (!Push(v)) return false;
    return true;
}

// Expects, from the top of the stack, the function name as a constant index, the argument count
// and then the arguments, the first one uppermost. So gotoAndPlay(3) is pushed as 3, 1, name.
bool FlashMovie::CallFunction() {
    auto& stack = actions_.stack;
    if (stack.empty() || stack.back().type != kSWFConstant ||
        stack.back().constantIndex >= actions_.constantPool.size())
        return false;
    const std::string name = actions_.constantPool[stack.back().constantIndex];
    stack.pop_back();
    if (stack.empty() || stack.back().type != kSWFInteger) return false;
    const int32_t count = stack.back().integer;
    stack.pop_back();
    std::vector<SWFValue> args;
    // A count larger than the stack fails here; a negative one takes no arguments.
    for (int32_t i = 0; i < count; ++i) {
        if (stack.empty()) return false;
        args.push_back(std::move(stack.back()));
        stack.pop_back();
    }
    if (name == "gotoAndPlay") {
        if (count != 1 || args[0].type != kSWFInteger) return false;
        if (!GoToFrame(args[0].integer)) return false;
    }
    // Each call that succeeds leaves an integer 0 as its result, including names not handled here,
    // whose arguments are simply dropped.
    SWFValue result;
    result.type = kSWFInteger;
    result.integer = 0;
    return Push(std::move(result));
}

// ---- sounds

bool FlashMovie::DefineSound(const CSWFTagDefineSound& tag) {
    if (!soundOps_) return false;
    // A repeated sound id replaces the earlier sound, unlike a repeated bitmap id, and its channel
    // goes back before a new one is taken.
    if (const auto old = sounds_.find(tag.soundId); old != sounds_.end()) {
        soundOps_->GiveBack(old->second);
        sounds_.erase(old);
    }
    const std::vector<uint8_t> image = BuildWaveImage(tag);
    if (image.empty()) return false;
    // No free channel takes the same road as a sound the engine refuses.
    const int handle = soundOps_->Take();
    if (handle >= 0 && soundOps_->EngineRuns() &&
        soundOps_->PrepareFromMemory(handle, image.data(), int32_t(image.size()))) {
        sounds_[tag.soundId] = handle;
        return true;
    }
    base::ShowErrorMessage("Flash内のサウンドデータの読み込みに失敗しました");
    // The handle is not in the table yet, so ClearSounds would not return it.
    if (handle >= 0) soundOps_->GiveBack(handle);
    return false;
}

bool FlashMovie::StartSound(const CSWFTagStartSound& tag) {
    const auto found = sounds_.find(tag.soundId);
    // An unknown sound id fails the frame, as does a sound engine that is not running.
    if (found == sounds_.end()) return false;
    return soundOps_->EngineRuns() && soundOps_->Play(found->second);
}

// Handles stay registered, so the same sounds can play again after a rewind or a pause.
void FlashMovie::StopSounds() {
    if (!soundOps_) return;
    for (const auto& [id, handle] : sounds_)
        if (soundOps_->EngineRuns()) soundOps_->Stop(handle);
}

// Channels are returned without being stopped here, which is why Reset calls StopSounds first.
void FlashMovie::ClearSounds() {
    if (soundOps_)
        for (const auto& [id, handle] : sounds_) soundOps_->GiveBack(handle);
    sounds_.clear();
}

}  // namespace fenna
