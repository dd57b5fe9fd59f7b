#pragma once
// The blocks in which entries are handed out. Each frees itself at its last
// Release, so it must be released before the library is unloaded.
#include <cstdint>
#include <new>

#include "include/byteblock.h"

namespace zarloader {

// Loaders and blocks alive in this copy of the library; 0 when it is safe to unload.
int LiveObjectCount();
void CountObject(int delta);

// Entries' blocks accept size 0 (an empty entry); Alloc gives zero bytes.
class CIMemory final : public ByteBlock {
public:
    // Null when it cannot be allocated.
    static CIMemory* Create() noexcept { return new (std::nothrow) CIMemory(); }

private:
    CIMemory() noexcept : ByteBlock({.minimumSize = 0, .allocKeepsBytes = false}) { CountObject(1); }
    ~CIMemory() override { CountObject(-1); }
};

}  // namespace zarloader
