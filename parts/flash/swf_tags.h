/*
 * Holds a parsed movie as plain data: a list of tags, some of which own further lists of actions
 * or placements. Each concrete class passes its fixed code to the base constructor, so the reader
 * of a list can look at type or code and then cast to the matching class. Ownership runs downwards
 * through unique_ptr and vectors, and dropping a tag frees what hangs below it. Fields start at
 * zero, and a has... flag says whether the values next to it were given at all.
 */
#pragma once
// The tags and actions of a movie as the reader leaves them for the player.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace fenna {

// Test hasScale and hasRotate before using their values. A matrix without a scale has scaleX 0
// here, which stands for "not given", meaning 1.0, and not for a picture shrunk to nothing. In
// 16.16 a value of 0x18000 is 1.5.
struct SWFMatrix {
    int32_t hasScale = 0, scaleX = 0, scaleY = 0;  // 16.16
    int32_t hasRotate = 0, skew0 = 0, skew1 = 0;   // 16.16
    int32_t translateX = 0, translateY = 0;        // twips
};

// As in the matrix, the zeros count only when their flag is set: mulR 0 with hasMultiply 0 leaves
// the colour alone. A factor of 128 halves a channel.
struct SWFColourTransform {
    int32_t hasMultiply = 0, mulR = 0, mulG = 0, mulB = 0, mulA = 0;  // 8.8, 256 = 1.0
    int32_t hasAdd = 0, addR = 0, addG = 0, addB = 0, addA = 0;
};

// Bytes that start out zero without a pass that writes the zeros: fresh
// pages from calloc are zero already, and a bitmap buffer is written whole by
// its inflation right after.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    // calloc gets the count and the element size separately, so a product that overflows gives
    // null and ends in bad_alloc. The zeros hold for fresh memory only: a vector that shrinks and
    // grows again within its capacity still has its old bytes there.
    T* allocate(size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    // Value-initialisation would write the zeros again.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    // The allocator has no state, so memory from one instance may be freed by another, and vectors
    // can hand over their buffers when moved.
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};
using ZeroedBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// The numbers are the type bytes of a push record, so they must not be renumbered.
enum SWFValueType : int32_t { kSWFString = 0, kSWFInteger = 7, kSWFConstant = 8 };

// type decides which one of the other fields counts; the rest keep their defaults.
struct SWFValue {
    int32_t type = kSWFInteger;
    std::string text;
    // An index into the strings of a constant pool. It is stored as read, even when the pool is
    // shorter, so check it against the pool before use.
    uint8_t constantIndex = 0;
    int32_t integer = 0;
};

class CSWFAction {
public:
    explicit CSWFAction(int32_t c) : code(c) {}
    // Lists hold actions by base pointer, so deleting one must reach the strings or values of the
    // derived class. It also makes dynamic_cast possible.
    virtual ~CSWFAction() = default;
    int32_t code;
};

class CSWFActionStop final : public CSWFAction {
public:
    CSWFActionStop() : CSWFAction(0x07) {}
};
class CSWFActionPop final : public CSWFAction {
public:
    CSWFActionPop() : CSWFAction(0x17) {}
};
class CSWFActionCallFunction final : public CSWFAction {
public:
    CSWFActionCallFunction() : CSWFAction(0x3D) {}
};
class CSWFActionGotoFrame final : public CSWFAction {
public:
    CSWFActionGotoFrame() : CSWFAction(0x81) {}
    uint16_t frame = 0;
};
class CSWFActionConstantPool final : public CSWFAction {
public:
    CSWFActionConstantPool() : CSWFAction(0x88) {}
    std::vector<std::string> strings;
};
class CSWFActionPush final : public CSWFAction {
public:
    CSWFActionPush() : CSWFAction(0x96) {}
    std::vector<SWFValue> values;
};

enum SWFTagCode : int32_t {
    kTagEnd = 0,
    kTagShowFrame = 1,
    kTagDefineShape = 2,
    kTagDoAction = 12,
    kTagDefineSound = 14,
    kTagStartSound = 15,
    kTagDefineBitsLossless = 20,
    kTagPlaceObject2 = 26,
    kTagRemoveObject2 = 28,
    kTagDefineBitsLossless2 = 36,
    kTagDefineSprite = 39,
    // No class here carries this code: such a record becomes a CSWFTagPlaceObject2 with type 26.
    kTagPlaceObject3 = 70,
};

class CSWFTag {
public:
    explicit CSWFTag(int32_t t) : type(t) {}
    virtual ~CSWFTag() = default;
    int32_t type;
};

class CSWFTagEnd final : public CSWFTag {
public:
    CSWFTagEnd() : CSWFTag(kTagEnd) {}
};
class CSWFTagShowFrame final : public CSWFTag {
public:
    CSWFTagShowFrame() : CSWFTag(kTagShowFrame) {}
};
class CSWFTagDefineShape final : public CSWFTag {
public:
    CSWFTagDefineShape() : CSWFTag(kTagDefineShape) {}
    uint16_t shapeId = 0;
    // 0 when the shape has no bitmap fill; with several, the last one.
    uint16_t bitmapId = 0;
    int32_t left = 0, right = 0, top = 0, bottom = 0;  // pixels
};
class CSWFTagDoAction final : public CSWFTag {
public:
    CSWFTagDoAction() : CSWFTag(kTagDoAction) {}
    std::vector<std::unique_ptr<CSWFAction>> actions;
};
class CSWFTagDefineSound final : public CSWFTag {
public:
    CSWFTagDefineSound() : CSWFTag(kTagDefineSound) {}
    uint16_t soundId = 0;
    // sampleCount is the number the file declares, kept apart from the size of samples.
    int32_t format = 0, rateCode = 0, sizeFlag = 0, typeFlag = 0, sampleCount = 0;
    std::vector<uint8_t> samples;
};
class CSWFTagStartSound final : public CSWFTag {
public:
    CSWFTagStartSound() : CSWFTag(kTagStartSound) {}
    uint16_t soundId = 0;
};
class CSWFTagPlaceObject2 final : public CSWFTag {
public:
    CSWFTagPlaceObject2() : CSWFTag(kTagPlaceObject2) {}
    uint16_t depth = 0;
    uint8_t hasCharacter = 0;
    uint16_t characterId = 0;
    uint8_t hasMatrix = 0;
    SWFMatrix matrix;
    uint8_t hasColourTransform = 0;
    SWFColourTransform colourTransform;
    uint8_t move = 0;
    uint8_t hasBlendMode = 0;
    uint8_t blendMode = 0;
};
class CSWFTagRemoveObject2 final : public CSWFTag {
public:
    CSWFTagRemoveObject2() : CSWFTag(kTagRemoveObject2) {}
    uint16_t depth = 0;
};
// Where a bitmap sink keeps the pixels it took from the reader.
class SWFBitmapStore {
public:
    // The virtual destructor lets a tag release a sink's own storage without knowing its type.
    virtual ~SWFBitmapStore() = default;
};

// DefineBitsLossless (20) is stored under 36 too; hasAlpha tells them apart.
class CSWFTagDefineBitsLossless2 final : public CSWFTag {
public:
    CSWFTagDefineBitsLossless2() : CSWFTag(kTagDefineBitsLossless2) {}
    uint16_t characterId = 0;
    uint8_t format = 0;
    uint16_t width = 0, height = 0;
    uint8_t hasAlpha = 0;
    ZeroedBytes pixels;  // width x height x 4: A, R, G, B
    std::unique_ptr<SWFBitmapStore> store;  // instead of pixels, when a sink took them
};
class CSWFTagDefineSprite final : public CSWFTag {
public:
    CSWFTagDefineSprite() : CSWFTag(kTagDefineSprite) {}
    uint16_t spriteId = 0;
    uint16_t frameCount = 0;
    // Placements only; the element type leaves no room for other records found in a sprite.
    std::vector<std::unique_ptr<CSWFTagPlaceObject2>> tags;
};

}  // namespace fenna
