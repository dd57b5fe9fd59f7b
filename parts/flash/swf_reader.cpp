/*
 * Decodes a movie held in memory into a list of owned tag objects, in file order. Parse points a
 * shared byte and bit cursor at the caller's data or at the inflated copy, reads the header, then
 * alternates between reading a record header and handing the body to ReadTag. The cursor is put
 * back to the record's declared end afterwards, so a body reader may stop early or run on. Bit
 * reads can leave the cursor inside a byte, and byte-sized reads first move to the next whole one.
 * A failed read returns false through every caller and ends the parse, while a shared budget
 * bounds the work that overlapping reads can cause.
 */
#include "parts/flash/swf_reader.h"

#include <cstdio>
#include <new>

#include "base/usernotice.h"
#include "common/zlib_util.h"
#include "include/compress.h"

namespace fenna {

namespace {

// Expects a format with a single %s. snprintf cuts the result to the 255 bytes that fit before the
// terminator.
std::string Format(const char* format, const char* text) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, text);
    return buf;
}

}  // namespace

// Serves the warning for tags that ReadTag has no case for; a code without a name here is shown by
// number, so 20 becomes Tag(20).
std::string TagName(int code) {
    switch (code) {
    case 19: return "SoundStreamBlock";
    case 32: return "DefineShape3";
    case 33: return "DefineText2";
    case 48: return "DefineFont2";
    case 76: return "SymbolClass";
    case 77: return "Metadata";
    case 82: return "DoABC";
    case 86: return "DefineSceneAndFrameLabelData";
    default: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Tag(%d)", code);
        return buf;
    }
    }
}

// The action counterpart of TagName; a code without a name is shown in hex, so 0x9D becomes
// ActionCode(0x9d).
std::string ActionName(int code) {
    switch (code) {
    case 0x04: return "ActionNextFrame";
    case 0x1C: return "ActionGetVariable";
    case 0x52: return "ActionCallMethod";
    default: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "ActionCode(0x%02x)", unsigned(code));
        return buf;
    }
    }
}

// Destroys the tags, so pointers taken from Tags() do not outlive this call. The decompressor and
// the sink stay set for the next Parse, which also sets a new budget.
void SWFReader::Clear() {
    tags_.clear();
    frameRate_ = 0;
    left_ = right_ = top_ = bottom_ = 0;
    warnings_.clear();
    inflated_ = {};
    cursor_ = end_ = nullptr;
    bit_ = 0;
}

// The tag itself stays in the list, so the indices of the others do not shift. An index out of
// range or of another tag type is ignored.
void SWFReader::DropPixels(size_t index) {
    if (index < tags_.size() && tags_[index]->type == kTagDefineBitsLossless2) {
        auto& tag = static_cast<CSWFTagDefineBitsLossless2&>(*tags_[index]);
        // Swapping with an empty temporary hands the old buffer over to be freed at the end of the
        // statement.
        ZeroedBytes().swap(tag.pixels);
        tag.store.reset();
    }
}

// ---- primitives

void SWFReader::Align() {
    // After a 5-bit read the remaining 3 bits are dropped here. A nonzero bit position means the
    // cursor is still on a byte before the end, so this step can reach the end but not pass it.
    if (bit_ != 0) {
        ++cursor_;
        bit_ = 0;
    }
}

// Takes bits from the highest down: with bit_ at 0 it returns the 0x80 bit. bit_ stays within 0 to
// 7, moving on to the next byte after the eighth.
bool SWFReader::ReadBit(uint32_t* bit) {
    if (cursor_ >= end_) return false;
    *bit = (*cursor_ >> (7 - bit_)) & 1;
    if (++bit_ == 8) {
        bit_ = 0;
        ++cursor_;
    }
    return true;
}

// Does not align, so fields can follow one another across byte borders. Zero bits read nothing and
// give 0; the bits 10110 give 22. On failure the output is left alone, but the cursor has already
// moved.
bool SWFReader::ReadUB(int bits, uint32_t* out) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) {
        uint32_t b;
        if (!ReadBit(&b)) return false;
        v = v << 1 | b;
    }
    *out = v;
    return true;
}

bool SWFReader::ReadSB(int bits, int32_t* out) {
    uint32_t v;
    if (!ReadUB(bits, &v)) return false;
    // Copies the sign bit into all higher bits: the 5-bit value 11110 is 30 unsigned and becomes
    // -2. Widths of 0 and 32 are left out because they need no extension and would make one of the
    // shifts invalid.
    if (bits > 0 && bits < 32 && (v >> (bits - 1)) & 1) v |= ~((uint32_t(1) << bits) - 1);
    *out = int32_t(v);
    return true;
}

bool SWFReader::ReadU8(uint8_t* out) {
    Align();
    if (end_ - cursor_ < 1) return false;
    *out = *cursor_++;
    return true;
}

// Low byte first, so the bytes 01 02 give 0x0201, which is 513. Nothing is consumed when fewer
// than two bytes are left, apart from the alignment.
bool SWFReader::ReadU16(uint16_t* out) {
    Align();
    if (end_ - cursor_ < 2) return false;
    *out = uint16_t(cursor_[0] | cursor_[1] << 8);
    cursor_ += 2;
    return true;
}

bool SWFReader::ReadU32(uint32_t* out) {
    Align();
    if (end_ - cursor_ < 4) return false;
    *out = uint32_t(cursor_[0]) | uint32_t(cursor_[1]) << 8 | uint32_t(cursor_[2]) << 16 | uint32_t(cursor_[3]) << 24;
    cursor_ += 4;
    return true;
}

// Reads up to a zero byte and steps over it. The search is bounded by the end of the data, not by
// the enclosing record, so callers reset the cursor afterwards; text with no terminator fails.
bool SWFReader::ReadString(std::string* out) {
    Align();
    const uint8_t* p = cursor_;
    while (p < end_ && *p) ++p;
    if (p >= end_) return false;
    // Charged before the copy is made, at one unit per byte plus the terminator: "ab" costs 3.
    // Overlapping records that read the same text again pay for it again.
    if (!Spend(1 + uint64_t(p - cursor_))) return false;
    out->assign(reinterpret_cast<const char*>(cursor_), size_t(p - cursor_));
    cursor_ = p + 1;
    return true;
}

bool SWFReader::Skip(size_t n) {
    Align();
    // The cursor does not pass end_, so the difference is not negative and the cast cannot turn it
    // into a huge size.
    if (size_t(end_ - cursor_) < n) return false;
    cursor_ += n;
    return true;
}

// A line that would pass the limit is dropped whole rather than cut, which keeps multi-byte
// characters intact; a shorter line later may still fit.
void SWFReader::Warn(const std::string& line) {
    if (warnings_.size() + line.size() <= kMaxWarningsText) warnings_ += line;
}

// Comparing before subtracting keeps the unsigned budget from wrapping round; a refused request
// leaves it unchanged.
bool SWFReader::Spend(uint64_t units) {
    if (budget_ < units) return false;
    budget_ -= units;
    return true;
}

// ---- records

bool SWFReader::ReadRect(int32_t* l, int32_t* r, int32_t* t, int32_t* b) {
    Align();
    uint32_t n;
    // One 5-bit width serves all four signed fields, stored as left, right, top, bottom. The &&
    // chain fixes that order and stops at the first failure; a width of 0 makes all four 0.
    return ReadUB(5, &n) && ReadSB(int(n), l) && ReadSB(int(n), r) && ReadSB(int(n), t) && ReadSB(int(n), b);
}

bool SWFReader::ReadMatrix(SWFMatrix* m) {
    Align();
    *m = {};
    uint32_t flag, n;
    if (!ReadUB(1, &flag)) return false;
    if (flag) {
        m->hasScale = 1;
        // Scale, skew and translation carry a 5-bit width of their own. The numbers are stored
        // raw, with no fixed-point conversion.
        if (!ReadUB(5, &n) || !ReadSB(int(n), &m->scaleX) || !ReadSB(int(n), &m->scaleY)) return false;
    }
    if (!ReadUB(1, &flag)) return false;
    if (flag) {
        m->hasRotate = 1;
        if (!ReadUB(5, &n) || !ReadSB(int(n), &m->skew0) || !ReadSB(int(n), &m->skew1)) return false;
    }
    // The translation has no flag and is read in every matrix; a width of 0 gives 0, 0.
    return ReadUB(5, &n) && ReadSB(int(n), &m->translateX) && ReadSB(int(n), &m->translateY);
}

bool SWFReader::ReadColourTransform(SWFColourTransform* c) {
    Align();
    *c = {};
    uint32_t hasAdd, hasMul, n;
    // The add flag comes first in the stream, yet the multiply terms precede the add terms, so the
    // order of the blocks below matters. One 4-bit width serves both groups.
    if (!ReadUB(1, &hasAdd) || !ReadUB(1, &hasMul) || !ReadUB(4, &n)) return false;
    if (hasMul) {
        c->hasMultiply = 1;
        if (!ReadSB(int(n), &c->mulR) || !ReadSB(int(n), &c->mulG) || !ReadSB(int(n), &c->mulB) ||
            !ReadSB(int(n), &c->mulA))
            return false;
    }
    if (hasAdd) {
        c->hasAdd = 1;
        if (!ReadSB(int(n), &c->addR) || !ReadSB(int(n), &c->addG) || !ReadSB(int(n), &c->addB) ||
            !ReadSB(int(n), &c->addA))
            return false;
    }
    return true;
}

// The upper 10 bits hold the code and the lower 6 the length, so 0x0043 is code 1 with 3 bytes. A
// length of 0x3F is a marker that the real one follows in 32 bits.
bool SWFReader::ReadRecordHeader(uint16_t* code, uint32_t* length) {
    uint16_t h;
    if (!ReadU16(&h)) return false;
    *code = uint16_t(h >> 6);
    *length = h & 0x3F;
    if (*length == 0x3F && !ReadU32(length)) return false;
    // Even an empty record costs a unit, which bounds loops over records that are read more than
    // once.
    return Spend(1);
}

// ---- header and tag loop

bool SWFReader::Parse(const uint8_t* data, size_t size) {
    Clear();
    // Four bytes are enough to move the cursor past the version; the length read below needs four
    // more, so anything under 8 bytes fails.
    if (!data || size < 4) return false;
    cursor_ = data;
    end_ = data + size;
    bit_ = 0;
    const uint8_t signature = data[0];
    cursor_ = data + 4;  // signature, two ignored bytes, version
    uint32_t fileLength;
    if (!ReadU32(&fileLength) || fileLength == 0) return false;
    if (signature == 'C') {
        // Cannot wrap, because reading the length field has already shown that size is at least 8.
        const size_t packed = size - 8;
        // The body may not claim more than its packed bytes could hold.
        if (!decompressor_ || fileLength > INT32_MAX || packed > INT32_MAX ||
            !UnpackedSizePlausible(fileLength, packed))
            return false;
        try {
            // Filled with zeros, so bytes that the stream does not reach have a defined value; two
            // zero bytes read as a record of code 0 and length 0.
            inflated_.assign(fileLength, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!decompressor_->Decompress(inflated_.data(), int32_t(fileLength), data + 8, int32_t(packed)))
            return false;
        // From here on the cursor points into inflated_, which must not be resized until parsing
        // is over.
        cursor_ = inflated_.data();
        end_ = cursor_ + fileLength;
        bit_ = 0;
    }
    // Counted on the bytes left to read, after inflation if there was any: 1000 bytes allow 4 *
    // 1000 + 4096 = 8096 units.
    budget_ = kRecordsPerByte * uint64_t(end_ - cursor_) + kRecordSlack;
    int32_t l, r, t, b;
    if (!ReadRect(&l, &r, &t, &b)) return false;
    // Converts twips to pixels at 20 to one, rounding toward zero: 8000 gives 400 and -30 gives
    // -1.
    left_ = l / 20;
    right_ = r / 20;
    top_ = t / 20;
    bottom_ = b / 20;
    uint16_t frameCount;
    // The rate is kept raw in 8.8 fixed point, so 7680 means 30 frames per second. The frame count
    // is read just to step over it.
    if (!ReadU16(&frameRate_) || !ReadU16(&frameCount)) return false;

    try {
        // Runs to the end of the data, not to the first End tag. A single leftover byte cannot
        // form a record header and fails the parse.
        while (cursor_ < end_) {
            uint16_t code;
            uint32_t length;
            if (!ReadRecordHeader(&code, &length)) return false;
            const uint8_t* body = cursor_;
            const int32_t bit = bit_;
            // A body that runs past the data is refused rather than cut.
            if (length > size_t(end_ - body)) return false;
            if (!ReadTag(code, length)) return false;
            // Moves to the declared end whatever ReadTag consumed. This is what skips unread tags
            // and trailing fields, and what takes the cursor back after an action list or sprite
            // has read past its own length.
            cursor_ = body + length;
            bit_ = bit;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// False gives up the whole movie. True does not imply a new entry in tags_: ignored tags add none,
// and the others are added once their fields have been read.
bool SWFReader::ReadTag(uint16_t code, uint32_t length) {
    switch (code) {
    case kTagEnd:
        tags_.push_back(std::make_unique<CSWFTagEnd>());
        return true;
    case kTagShowFrame:
        tags_.push_back(std::make_unique<CSWFTagShowFrame>());
        return true;
    case kTagDefineShape: return ReadDefineShape();
    case kTagDoAction: {
        auto tag = std::make_unique<CSWFTagDoAction>();
        if (!ReadDoAction(tag.get())) return false;
        tags_.push_back(std::move(tag));
        return true;
    }
    case kTagDefineSound: return ReadDefineSound(length);
    case kTagStartSound: {
        auto tag = std::make_unique<CSWFTagStartSound>();
        // The id is all that is taken; Parse steps over the playback settings behind it.
        if (!ReadU16(&tag->soundId)) return false;
        tags_.push_back(std::move(tag));
        return true;
    }
    case kTagDefineBitsLossless:
    case kTagDefineBitsLossless2: return ReadDefineBitsLossless(code, length);
    case kTagPlaceObject2: {
        auto tag = std::make_unique<CSWFTagPlaceObject2>();
        if (!ReadPlaceObject2(tag.get())) return false;
        tags_.push_back(std::move(tag));
        return true;
    }
    case kTagRemoveObject2: {
        auto tag = std::make_unique<CSWFTagRemoveObject2>();
        if (!ReadU16(&tag->depth)) return false;
        tags_.push_back(std::move(tag));
        return true;
    }
    case kTagDefineSprite: return ReadDefineSprite();
    case kTagPlaceObject3: return ReadPlaceObject3();
    case 9:   // SetBackgroundColor
    case 18:  // SoundStreamHead
    case 45:  // SoundStreamHead2
    case 69:  // FileAttributes
        // Passed over without a warning, unlike the codes that reach the default case.
        return true;
    default:
        Warn(Format("未対応タグ【 %s 】\n", TagName(code).c_str()));
        return true;
    }
}

bool SWFReader::ReadDefineShape() {
    auto tag = std::make_unique<CSWFTagDefineShape>();
    int32_t l, r, t, b;
    if (!ReadU16(&tag->shapeId) || !ReadRect(&l, &r, &t, &b)) return false;
    tag->left = l / 20;
    tag->right = r / 20;
    tag->top = t / 20;
    tag->bottom = b / 20;
    uint8_t count8;
    if (!ReadU8(&count8)) return false;
    uint16_t count = count8;
    // 255 is an escape, so 300 fills are stored as 255 followed by a 16-bit 300, while 254 still
    // fits the single byte.
    if (count8 == 255 && !ReadU16(&count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t type;
        if (!ReadU8(&type)) return false;
        SWFMatrix dropped;
        if (type >= 0x40 && type <= 0x43) {
            // There is one bitmapId for the shape, so with several bitmap fills the last one
            // stays. The matrix is read to find where the next fill begins.
            if (!ReadU16(&tag->bitmapId) || !ReadMatrix(&dropped)) return false;
        } else if (type == 0x00) {
            if (!Skip(3)) return false;  // RGB
        } else if (type == 0x10 || type == 0x12 || type == 0x13) {
            // Matrix, then the gradient's spread, interpolation and stop count.
            uint32_t spread, interpolation, stops;
            if (!ReadMatrix(&dropped)) return false;
            Align();
            // The three fields fill one byte, 2 + 2 + 4 bits, so the stops start on a byte border.
            if (!ReadUB(2, &spread) || !ReadUB(2, &interpolation) || !ReadUB(4, &stops)) return false;
            // Three stops take 12 bytes, as the colours in this tag version have no alpha.
            if (!Skip(size_t(stops) * 4)) return false;  // ratio and RGB per stop
            if (type == 0x13 && !Skip(2)) return false;  // focal point
        }
    }
    // Line styles and the outline are left unread; Parse jumps over them.
    tags_.push_back(std::move(tag));
    return true;
}

// Ends at a zero action code, not at the tag's length, so a list lacking one reads on into the
// records behind it. The unit spent per action limits what that can cost.
bool SWFReader::ReadDoAction(CSWFTagDoAction* tag) {
    for (;;) {
        if (!Spend(1)) return false;
        uint8_t code;
        if (!ReadU8(&code)) return false;
        if (code == 0) return true;
        uint16_t length = 0;
        // Codes from 0x80 up carry a 16-bit body length; lower ones have no body and keep the
        // length 0.
        if (code >= 0x80 && !ReadU16(&length)) return false;
        const uint8_t* data = cursor_;
        if (length > end_ - data) return false;
        const uint8_t* recordEnd = data + length;
        switch (code) {
        case 0x07: tag->actions.push_back(std::make_unique<CSWFActionStop>()); break;
        case 0x17: tag->actions.push_back(std::make_unique<CSWFActionPop>()); break;
        case 0x3D: tag->actions.push_back(std::make_unique<CSWFActionCallFunction>()); break;
        case 0x81: {
            auto a = std::make_unique<CSWFActionGotoFrame>();
            if (!ReadU16(&a->frame)) return false;
            tag->actions.push_back(std::move(a));
            break;
        }
        case 0x88: {
            auto a = std::make_unique<CSWFActionConstantPool>();
            uint16_t count;
            if (!ReadU16(&count)) return false;
            for (uint32_t i = 0; i < count; ++i) {
                std::string s;
                // A string may run beyond this action's end; the reset after the switch brings the
                // cursor back.
                if (!ReadString(&s)) return false;
                a->strings.push_back(std::move(s));
            }
            tag->actions.push_back(std::move(a));
            break;
        }
        case 0x96: {
            auto a = std::make_unique<CSWFActionPush>();
            if (!ReadPushValues(recordEnd, a.get())) return false;
            tag->actions.push_back(std::move(a));
            break;
        }
        case 0x06: break;  // ActionPlay: playing is the default
        default: Warn(Format("未対応アクションタグ【 %s 】\n", ActionName(code).c_str())); break;
        }
        // Skips what is left of the body, which for an unknown action is all of it, and undoes any
        // reading past it.
        cursor_ = recordEnd;
        bit_ = 0;
    }
}

// Reads typed values until the cursor reaches the record's end. That is tested between values, so
// the last one may overrun it, and ReadDoAction then sets the cursor back.
bool SWFReader::ReadPushValues(const uint8_t* recordEnd, CSWFActionPush* push) {
    while (cursor_ < recordEnd) {
        if (!Spend(1)) return false;
        uint8_t type;
        if (!ReadU8(&type)) return false;
        SWFValue v;
        switch (type) {
        case 0:
            v.type = kSWFString;
            if (!ReadString(&v.text)) return false;
            push->values.push_back(std::move(v));
            break;
        case 7: {
            uint32_t u;
            if (!ReadU32(&u)) return false;
            v.type = kSWFInteger;
            // The bytes FE FF FF FF arrive as 4294967294 and become -2.
            v.integer = int32_t(u);
            push->values.push_back(std::move(v));
            break;
        }
        case 8:
            v.type = kSWFConstant;
            // An index into the constant pool, stored without checking it against the pool's size.
            if (!ReadU8(&v.constantIndex)) return false;
            push->values.push_back(std::move(v));
            break;
        case 1:  // float
            // Values that are not kept still have to be stepped over by their exact size, or the
            // next type byte would be read from the wrong place.
            if (!Skip(4)) return false;
            break;
        case 4:  // register
        case 5:  // boolean
            if (!Skip(1)) return false;
            break;
        case 6:  // double
            if (!Skip(8)) return false;
            break;
        case 9: {  // constant with a 16-bit index
            uint16_t dropped;
            if (!ReadU16(&dropped)) return false;
            break;
        }
        default: return false;  // null, undefined and unknown types
        }
    }
    return true;
}

bool SWFReader::ReadDefineSound(uint32_t length) {
    auto tag = std::make_unique<CSWFTagDefineSound>();
    uint32_t format, rate, sizeFlag, typeFlag, count;
    // The four bit fields make up one byte, 4 + 2 + 1 + 1, so the fixed part is 2 + 1 + 4 = 7
    // bytes, the 7 used below.
    if (!ReadU16(&tag->soundId) || !ReadUB(4, &format) || !ReadUB(2, &rate) || !ReadUB(1, &sizeFlag) ||
        !ReadUB(1, &typeFlag) || !ReadU32(&count))
        return false;
    // Format 3 is uncompressed little-endian samples. Any other format, or a body with no samples,
    // adds a warning instead of a tag, and parsing goes on. The length test also keeps the
    // subtraction below from wrapping.
    if (format != 3 || length <= 7) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "DefineSoundタグ：未対応のフォーマット【 %d 】です", int(format));
        Warn(buf);
        return true;
    }
    const size_t n = length - 7;
    if (size_t(end_ - cursor_) < n) return false;
    tag->format = int32_t(format);
    tag->rateCode = int32_t(rate);
    tag->sizeFlag = int32_t(sizeFlag);
    tag->typeFlag = int32_t(typeFlag);
    tag->sampleCount = int32_t(count);
    // The samples are copied, so the tag does not depend on the input buffer after parsing.
    tag->samples.assign(cursor_, cursor_ + n);
    tags_.push_back(std::move(tag));
    return true;
}

bool SWFReader::ReadDefineBitsLossless(uint16_t code, uint32_t length) {
    uint16_t id, width, height;
    uint8_t format;
    if (!ReadU16(&id) || !ReadU8(&format) || !ReadU16(&width) || !ReadU16(&height)) return false;
    if (format == 3) {
        uint8_t tableSize;
        return ReadU8(&tableSize);  // colour-mapped bitmaps stay undefined
    }
    if (format != 4 && format != 5) return true;
    if (length <= 7) return false;
    // The fixed part is 2 + 1 + 2 + 2 = 7 bytes; the rest is the compressed stream.
    const size_t packed = length - 7;
    if (size_t(end_ - cursor_) < packed || packed > INT32_MAX) return false;
    // Widened before multiplying, since 65535 by 65535 does not fit a signed 32-bit integer.
    const uint64_t pixels = uint64_t(width) * height;
    const uint64_t bytes = pixels * 4;
    // Checked before any pixel memory is requested. 4096 by 4096 is just within the limit and
    // needs 67108864 bytes, so the casts to int32_t below hold.
    if (pixels > kMaxBitmapPixels || !UnpackedSizePlausible(bytes, packed) || !decompressor_) return false;
    auto tag = std::make_unique<CSWFTagDefineBitsLossless2>();
    tag->characterId = id;
    tag->format = format;
    tag->width = width;
    tag->height = height;
    tag->hasAlpha = code == kTagDefineBitsLossless2;
    uint8_t* dst = nullptr;
    // The sink sees the tag with its id, format and size filled in, but no pixels yet. If it
    // returns no store, the tag's own buffer becomes the target.
    if (sink_) tag->store = sink_->OpenBitmap(*tag, &dst);
    if (!tag->store) {
        tag->pixels.resize(size_t(bytes));
        dst = tag->pixels.data();
    }
    if (!decompressor_->Decompress(dst, int32_t(bytes), cursor_, int32_t(packed))) return false;
    // Reported only after a successful inflate; on failure the tag goes out of scope and takes its
    // store with it.
    if (tag->store) sink_->BitmapInflated(*tag, tag->store.get());
    tags_.push_back(std::move(tag));
    return true;
}

bool SWFReader::ReadPlaceObject2(CSWFTagPlaceObject2* tag) {
    uint32_t f[8];
    // Flags come from the highest bit down, so f[7] is the lowest. A flag byte of 0x06 sets f[5]
    // and f[6]: a matrix and a character.
    for (auto& x : f)
        if (!ReadUB(1, &x)) return false;
    const bool hasCxform = f[4], hasMatrix = f[5], hasCharacter = f[6];
    tag->move = uint8_t(f[7]);
    if (!ReadU16(&tag->depth)) return false;
    if (hasCharacter) {
        tag->hasCharacter = 1;
        if (!ReadU16(&tag->characterId)) return false;
    }
    if (hasMatrix) {
        tag->hasMatrix = 1;
        if (!ReadMatrix(&tag->matrix)) return false;
    }
    if (hasCxform) {
        tag->hasColourTransform = 1;
        if (!ReadColourTransform(&tag->colourTransform)) return false;
    }
    // The fields behind f[0] to f[3] come after the colour transform, so they can stay unread; the
    // caller moves to the record's end.
    return true;
}

// Fills the same tag type as PlaceObject2, but has to walk through more optional fields, because
// the blend mode lies behind them.
bool SWFReader::ReadPlaceObject3() {
    auto tag = std::make_unique<CSWFTagPlaceObject2>();
    uint32_t f[8], reserved, image, className, cache, blend, filters;
    for (auto& x : f)
        if (!ReadUB(1, &x)) return false;
    if (!ReadUB(3, &reserved) || !ReadUB(1, &image) || !ReadUB(1, &className) || !ReadUB(1, &cache) ||
        !ReadUB(1, &blend) || !ReadUB(1, &filters))
        return false;
    const bool clipActions = f[0], clipDepth = f[1], name = f[2], ratio = f[3], hasCxform = f[4],
               hasMatrix = f[5], hasCharacter = f[6];
    tag->move = uint8_t(f[7]);
    std::string dropped;
    uint16_t droppedWord;
    uint8_t droppedByte;
    if (!ReadU16(&tag->depth)) return false;
    // A name comes before the character id, so it has to be consumed here even though it is
    // dropped.
    if ((className || (image && hasCharacter)) && !ReadString(&dropped)) return false;
    if (hasCharacter) {
        tag->hasCharacter = 1;
        if (!ReadU16(&tag->characterId)) return false;
    }
    if (hasMatrix) {
        tag->hasMatrix = 1;
        if (!ReadMatrix(&tag->matrix)) return false;
    }
    if (hasCxform) {
        tag->hasColourTransform = 1;
        if (!ReadColourTransform(&tag->colourTransform)) return false;
    }
    // Ratio, name and clip depth are read in stream order and dropped, just to reach the fields
    // after them.
    if (ratio && !ReadU16(&droppedWord)) return false;
    if (name && !ReadString(&dropped)) return false;
    if (clipDepth && !ReadU16(&droppedWord)) return false;
    if (filters) base::ShowErrorMessage("PlaceObject3タグのSurfaceFilterListの読み込みに対応していません");
    if (blend) {
        tag->hasBlendMode = 1;
        if (!ReadU8(&tag->blendMode)) return false;
    }
    if (cache && !ReadU8(&droppedByte)) return false;
    if (clipActions) base::ShowErrorMessage("PlaceObject3タグのClipActionsの読み込みに対応していません");
    tags_.push_back(std::move(tag));
    return true;
}

bool SWFReader::ReadDefineSprite() {
    auto tag = std::make_unique<CSWFTagDefineSprite>();
    if (!ReadU16(&tag->spriteId) || !ReadU16(&tag->frameCount)) return false;
    // The inner records are read until the frame count is reached, past the
    // sprite's own length if need be; the outer loop reads those again.
    uint32_t frames = 0;
    // A frame count of 0 gives an empty sprite at once. Otherwise the loop ends at the last
    // counted ShowFrame, or fails when the data or the budget runs out.
    while (frames < tag->frameCount) {
        uint16_t code;
        uint32_t length;
        if (!ReadRecordHeader(&code, &length)) return false;
        const uint8_t* body = cursor_;
        if (length > size_t(end_ - body)) return false;
        if (code == kTagShowFrame) {
            ++frames;
        } else if (code == kTagPlaceObject2) {
            auto inner = std::make_unique<CSWFTagPlaceObject2>();
            if (!ReadPlaceObject2(inner.get())) return false;
            // Placements from all frames go into one list in stream order; ShowFrame is counted
            // but not stored, so the list holds no frame borders.
            tag->tags.push_back(std::move(inner));
        }
        cursor_ = body + length;
        bit_ = 0;
    }
    tags_.push_back(std::move(tag));
    return true;
}

}  // namespace fenna
