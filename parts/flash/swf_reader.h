#pragma once
// Turns the bytes of a movie into the tag list the Flash player runs: the
// header (inflated for 'C'), then every tag record, the few the player knows
// read field by field, the rest skipped with a warning line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parts/flash/swf_tags.h"

class IDecompressor;

namespace fenna {

// Limits on what a movie may make the reader allocate.
inline constexpr uint64_t kMaxBitmapPixels = 16u * 1024 * 1024;
// Records (tags, actions, values, strings) and string bytes read per input
// byte: action lists and sprites may read on past their own tag, so without a
// budget overlapping lists would cost the square of the file's size.
inline constexpr uint64_t kRecordsPerByte = 4;
inline constexpr uint64_t kRecordSlack = 4096;
// The warnings text stops growing here: one error box shows it, and a movie
// of nothing but unknown actions would otherwise make it many times its size.
inline constexpr size_t kMaxWarningsText = 64 * 1024;

// Takes each lossless bitmap as it is inflated, so its pixels are written
// once, into the memory that keeps them, instead of into the tag and then
// copied out.
class SWFBitmapSink {
public:
    // A store for the tag's pixels and, in *dst, width x height x 4 zeroed
    // bytes inside it for the inflated A, R, G, B; null leaves them to the tag.
    virtual std::unique_ptr<SWFBitmapStore> OpenBitmap(const CSWFTagDefineBitsLossless2& tag, uint8_t** dst) = 0;
    // The stream is inflated into *dst (a short one left zeros after it).
    virtual void BitmapInflated(const CSWFTagDefineBitsLossless2& tag, SWFBitmapStore* store) = 0;

protected:
    ~SWFBitmapSink() = default;
};

class SWFReader {
public:
    explicit SWFReader(IDecompressor* decompressor) : decompressor_(decompressor) {}
    SWFReader(const SWFReader&) = delete;
    SWFReader& operator=(const SWFReader&) = delete;

    // Clears, then parses; on false the tags read so far stay until the next clear.
    bool Parse(const uint8_t* data, size_t size);
    void Clear();
    // Null (the default) keeps every bitmap's pixels in its tag.
    void SetBitmapSink(SWFBitmapSink* sink) { sink_ = sink; }

    const std::vector<std::unique_ptr<CSWFTag>>& Tags() const { return tags_; }
    // Frees a bitmap tag's pixels (or store) once they live in a surface; nothing
    // reads them again.
    void DropPixels(size_t index);
    uint16_t FrameRate() const { return frameRate_; }
    int32_t Left() const { return left_; }
    int32_t Right() const { return right_; }
    int32_t Top() const { return top_; }
    int32_t Bottom() const { return bottom_; }
    const std::string& Warnings() const { return warnings_; }

private:
    // Primitive reads; every byte-sized one aligns first.
    void Align();
    bool ReadBit(uint32_t* bit);
    bool ReadUB(int bits, uint32_t* out);
    bool ReadSB(int bits, int32_t* out);
    bool ReadU8(uint8_t* out);
    bool ReadU16(uint16_t* out);
    bool ReadU32(uint32_t* out);
    bool ReadString(std::string* out);
    bool Skip(size_t n);
    bool Spend(uint64_t units);
    void Warn(const std::string& line);

    bool ReadRect(int32_t* l, int32_t* r, int32_t* t, int32_t* b);
    bool ReadMatrix(SWFMatrix* m);
    bool ReadColourTransform(SWFColourTransform* c);

    bool ReadTag(uint16_t code, uint32_t length);
    bool ReadDefineShape();
    bool ReadDoAction(CSWFTagDoAction* tag);
    bool ReadPushValues(const uint8_t* recordEnd, CSWFActionPush* push);
    bool ReadDefineSound(uint32_t length);
    bool ReadDefineBitsLossless(uint16_t code, uint32_t length);
    bool ReadPlaceObject2(CSWFTagPlaceObject2* tag);
    bool ReadPlaceObject3();
    bool ReadDefineSprite();
    bool ReadRecordHeader(uint16_t* code, uint32_t* length);

    const uint8_t* cursor_ = nullptr;
    const uint8_t* end_ = nullptr;
    int32_t bit_ = 0;
    uint16_t frameRate_ = 0;
    int32_t left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    std::vector<std::unique_ptr<CSWFTag>> tags_;
    IDecompressor* decompressor_;
    SWFBitmapSink* sink_ = nullptr;
    std::string warnings_;
    std::vector<uint8_t> inflated_;
    uint64_t budget_ = 0;
};

// Names used in the warning lines.
std::string TagName(int code);
std::string ActionName(int code);

}  // namespace fenna
