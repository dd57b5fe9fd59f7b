#pragma once
// One page: a reference-counted block of 32-bit slots (bytes of Shift-JIS
// text for a string page), named by its number in the page table.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "vm/pages/vm_buffer.h"

namespace orvanevm {

class CMemoryFrameManager;

enum PageKind : int32_t {
    kGlobalPage = 0,
    kLocalPage = 1,
    kStringPage = 2,
    kArrayPage = 3,
    kStructPage = 4,
};

// Base of the objects native code and debuggers see a page through; made
// on first request, kept across recycling, deleted with the page object.
class PageWrapper {
public:
    virtual ~PageWrapper() = default;
};

enum PageWrapperSlot {
    kMemoryWrapper = 0,
    kStructWrapper,
    kGlobalWrapper,
    kStringWrapper,
    kArrayWrapper,
    kWrapperCount,
};

struct CMemoryFrame {
    VMByteBuffer block;  // slots, or text for a string page
    int32_t kind = kStringPage;
    int32_t refCount = 1;
    CMemoryFrameManager* manager = nullptr;
    int32_t owner = -1;         // owner table index, -1 for strings and arrays
    VMWordBuffer memberTypes;   // one type code per slot (global, local, struct pages)
    bool destructorRun = false;
    bool temporary = false;
    int32_t level = -1;         // arrays: 0 values, k arrays of level k-1
    int32_t arrayType = -1;
    int32_t elementStruct = -1;
    int32_t rank = -1;
    bool allocated = false;
    int32_t thisPage = -1;      // local pages of method calls
    PageWrapper* wrappers[kWrapperCount] = {};

    uint32_t SlotCount() const { return block.size / 4; }
    int32_t* Slots() { return reinterpret_cast<int32_t*>(block.data); }
    const int32_t* Slots() const { return reinterpret_cast<const int32_t*>(block.data); }
    // Member type of slot i, or -1 past the list.
    int32_t MemberType(uint32_t i) const { return i < memberTypes.length ? memberTypes.data[i] : -1; }
    // Elements of an array page (0 while unallocated).
    uint32_t ElementCount() const { return allocated ? SlotCount() : 0; }
    // Text of a string page, up to its NUL or the end of the block.
    std::string_view Text() const {
        if (!block.data || block.size == 0) return {};
        const char* p = reinterpret_cast<const char*>(block.data);
        return std::string_view(p, ::strnlen(p, block.size));
    }
};

}  // namespace orvanevm
