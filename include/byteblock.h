#pragma once
// The one counted byte block behind the components' IMemory families. Where
// the families differ (whether Alloc keeps the old bytes like Resize, the
// smallest size accepted) is a rule given at construction; the count is
// RefCounted's, safe across threads.
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "include/imemory.h"
#include "include/ref.h"

struct ByteBlockRules {
    int32_t minimumSize = 0;       // Alloc and Resize refuse anything smaller (0 or 1)
    bool allocKeepsBytes = false;  // Alloc keeps the head as Resize does; else n zero bytes
};

class ByteBlock : public RefCounted<IMemory> {
public:
    // Null when it cannot be allocated; the caller holds the one reference.
    static ByteBlock* Create(ByteBlockRules rules) noexcept { return new (std::nothrow) ByteBlock(rules); }

    bool Alloc(int32_t size) override { return SetSize(size, rules_.allocKeepsBytes); }
    bool Resize(int32_t size) override { return SetSize(size, true); }  // new bytes are zero
    void Free() override { std::vector<uint8_t>().swap(bytes_); }
    int32_t GetSize() override { return int32_t(bytes_.size()); }
    uint8_t* GetBuffer() override { return bytes_.empty() ? nullptr : bytes_.data(); }

protected:
    explicit ByteBlock(ByteBlockRules rules) noexcept : rules_(rules) {}
    ~ByteBlock() override = default;

private:
    // Vectors throw on exhaustion; a block answers false and keeps what it had.
    bool SetSize(int32_t size, bool keep) {
        if (size < rules_.minimumSize || size < 0) return false;
        try {
            if (keep) {
                bytes_.resize(size_t(size), 0);
            } else {
                std::vector<uint8_t> fresh(size_t(size), 0);
                bytes_.swap(fresh);
            }
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        return true;
    }

    ByteBlockRules rules_;
    std::vector<uint8_t> bytes_;
};
