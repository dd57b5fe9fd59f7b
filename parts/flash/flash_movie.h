#pragma once
// One Flash movie as a part's state sprite plays it: the loaded tag list,
// its dictionaries, the frame table and timing, the display list (one engine
// sprite per depth), the colour entries, the action machine and the sounds.
// The part's sprite object forwards its operations here.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "parts/flash/flash_services.h"
#include "parts/flash/swf_reader.h"

class IDecompressor;
class ISurface;
class ISurfaceFactory;

namespace fenna {

// Frame jumps that one frame run may make, re-entered ones included; a movie
// whose jumps reach it fails its action list instead of recursing or looping
// for ever.
inline constexpr int kMaxFrameJumps = 64;
// Nesting of sprite characters flattened into one depth.
inline constexpr int kMaxSpriteNesting = 16;
// Placements one PlaceObject may make through sprite characters in all.
inline constexpr int kMaxFlattenedPlacements = 4096;
// Values the action stack may hold.
inline constexpr size_t kMaxActionStack = 4096;

struct FlashDisplayObject {
    int number = -1;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    int32_t transformMode = 0;
    int32_t x = 0, y = 0;
    float quad[24] = {};
};

struct ColourEntry {
    uint8_t hasMultiply = 0;
    int32_t mulR = 0, mulG = 0, mulB = 0, mulA = 0;  // 0..255
    uint8_t hasAdd = 0;
    int32_t addR = 0, addG = 0, addB = 0, addA = 0;
};

struct SWFActionState {
    std::vector<std::string> constantPool;
    std::vector<SWFValue> stack;  // the back is the top
};

// One row of a lossless bitmap into a surface row: A, R, G, B in, B, G, R, A
// out; with alpha the colour is un-premultiplied (c x 255 / a, clamped to 255)
// where a is neither 0 nor 255; without it alpha becomes 255. The two rows
// may be the same.
void ConvertBitmapRow(const uint8_t* argb, uint8_t* bgra, int count, bool hasAlpha);
// The same bytes eight pixels a step; only where the processor has AVX2.
void ConvertBitmapRowAVX2(const uint8_t* argb, uint8_t* bgra, int count, bool hasAlpha);

// The WAVE file image of a DefineSound: 44 header bytes, then the samples;
// empty for an unknown rate code.
std::vector<uint8_t> BuildWaveImage(const CSWFTagDefineSound& tag);

class FlashMovie final : private SWFBitmapSink {
public:
    FlashMovie(const int* firstNumber, ISurfaceFactory* surfaceFactory, IDecompressor* decompressor,
               FlashSpriteOps* sprites, FlashSoundOps* sounds, FlashMovieSource* source);
    ~FlashMovie();
    FlashMovie(const FlashMovie&) = delete;
    FlashMovie& operator=(const FlashMovie&) = delete;

    // Player operations.
    bool LoadMovie(const std::string& name);
    void Reset();
    bool Rewind();
    bool RunToEnd();
    bool RequestFrame(int n);
    void Pause();   // stops the sounds, then sets the paused flag
    void Resume();  // clears it
    void Step(int milliseconds);
    bool RunFrames(int64_t n);
    bool RunFrame();
    bool GoToFrame(int n);

    // The part's sprite operations, fanned out to every display object.
    void SetTransform(int x, int y, int origin);
    void SetZ(int z);
    void SetShow(bool show);
    void SetBlendRate(int rate);
    void SetAddColor(int r, int g, int b);
    void SetMultiplyColor(int r, int g, int b);
    void GetSpriteNumbers(std::vector<int>* out) const;

    // Definitions, display list, actions and sounds.
    bool DefineBitmap(const CSWFTagDefineBitsLossless2& tag);
    bool PlaceObject(const CSWFTagPlaceObject2& tag, int key);
    bool RemoveObject(const CSWFTagRemoveObject2& tag);
    void ClearDisplayList();
    void ClearBitmaps();
    bool RunActions(const CSWFTagDoAction& tag);
    bool CallFunction();
    bool PushValues(const CSWFActionPush& push);
    bool DefineSound(const CSWFTagDefineSound& tag);
    bool StartSound(const CSWFTagStartSound& tag);
    void StopSounds();
    void ClearSounds();

    // What the script functions and the tests read.
    bool IsEnd() const { return ended_ || reader_.Tags().empty(); }
    int CurrentFrame() const { return currentFrame_; }
    int EndFrame() const { return frameTable_.empty() ? -1 : lastFrame_; }
    int LastFrame() const { return lastFrame_; }
    bool Ended() const { return ended_; }
    bool Paused() const { return paused_; }
    int TagIndex() const { return tagIndex_; }
    const std::string& MovieName() const { return movieName_; }
    const std::vector<int>& FrameTable() const { return frameTable_; }
    const std::map<int, std::unique_ptr<FlashDisplayObject>>& DisplayList() const { return displayList_; }
    const std::map<const FlashDisplayObject*, ColourEntry>& ColourEntries() const { return colours_; }
    const std::map<int, ISurface*>& Bitmaps() const { return bitmaps_; }
    const std::map<int, int>& Sounds() const { return sounds_; }
    const SWFActionState& Actions() const { return actions_; }
    const SWFReader& Reader() const { return reader_; }
    int32_t Left() const { return left_; }
    int32_t Right() const { return right_; }
    int32_t Top() const { return top_; }
    int32_t Bottom() const { return bottom_; }

private:
    // Bitmaps go straight from zlib into their surfaces.
    std::unique_ptr<SWFBitmapStore> OpenBitmap(const CSWFTagDefineBitsLossless2& tag, uint8_t** dst) override;
    void BitmapInflated(const CSWFTagDefineBitsLossless2& tag, SWFBitmapStore* store) override;

    bool DefinitionPass();
    void BuildFrameTable();
    bool PlaceObjectAt(const CSWFTagPlaceObject2& tag, int key, int nesting);
    bool AttachSurface(FlashDisplayObject* o, ISurface* surface);
    void SetQuad(FlashDisplayObject* o, const float quad[24]);
    void Offset(FlashDisplayObject* o, int dx, int dy);
    bool Push(SWFValue v);

    const int* firstNumber_;
    ISurfaceFactory* surfaceFactory_;
    FlashSpriteOps* sprites_;
    FlashSoundOps* soundOps_;
    FlashMovieSource* source_;

    std::string movieName_;
    int32_t left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    int64_t accumulator_ = 0;  // 1/256000 frame
    bool firstFramePending_ = false;
    bool ended_ = true;
    bool paused_ = false;
    int currentFrame_ = 0;
    int tagIndex_ = 0;
    int lastFrame_ = -1;
    int targetFrame_ = 0;
    SWFReader reader_;
    SWFActionState actions_;
    std::vector<int> frameTable_;
    std::map<int, ISurface*> bitmaps_;
    std::map<int, const CSWFTag*> characters_;
    std::map<int, std::unique_ptr<FlashDisplayObject>> displayList_;
    std::map<int, int> sounds_;  // sound id -> pool handle
    std::map<const FlashDisplayObject*, ColourEntry> colours_;

    // Frame runs nest when actions jump; the outermost one counts the jumps
    // and shows a failing action list once.
    int runDepth_ = 0;
    int placements_ = 0;
    int jumps_ = 0;
    bool actionFailureShown_ = false;
};

}  // namespace fenna
