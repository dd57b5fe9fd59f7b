#pragma once
// Decoded surfaces by the exact name they were asked for, most recently used
// first, within a byte budget.
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "include/surface.h"

namespace cgmanager {

class CCGCache final : public IInterface {
public:
    // Takes a reference on the factory and on the pixel engine for as long as it lives.
    CCGCache(ISurfaceFactory* factory, IInterface* pixelEngine, int64_t budget);
    CCGCache(const CCGCache&) = delete;
    CCGCache& operator=(const CCGCache&) = delete;

    int AddRef() override { return ++refs_; }
    int Release() override;

    // The cached surface with a new reference for the caller, moved to the
    // front; null when the key is not cached.
    ISurface* Find(const std::string& key);
    // Takes its own reference and evicts from the back while over budget; the
    // entry just inserted stays however large it is. A key already cached is
    // reported and changes nothing (false).
    bool Insert(const std::string& key, ISurface* surface);

    // Bytes a surface is charged: (pitch + alpha-plane pitch) x height.
    static int64_t BytesOf(ISurface* surface);

    int64_t BytesUsed() const { return used_; }
    int64_t Budget() const { return budget_; }
    size_t Count() const { return entries_.size(); }
    // Keys from the most to the least recently used (tests, tools).
    std::list<std::string> Keys() const;

private:
    ~CCGCache();
    struct Entry {
        std::string key;
        ISurface* surface;
        int64_t bytes;
    };

    int32_t refs_ = 1;
    ISurfaceFactory* factory_;
    IInterface* pixelEngine_;
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    int64_t used_ = 0;
    int64_t budget_;
};

}  // namespace cgmanager
