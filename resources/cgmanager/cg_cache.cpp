/*
 * Keeps surfaces in a list ordered by last use, with a hash index from each key to its list node.
 * The list, the index and the byte total change together. Each entry owns one reference, dropped
 * on eviction or destruction.
 */
#include "resources/cgmanager/cg_cache.h"

#include "base/usernotice.h"

namespace cgmanager {

CCGCache::CCGCache(ISurfaceFactory* factory, IInterface* pixelEngine, int64_t budget)
    : factory_(factory), pixelEngine_(pixelEngine), budget_(budget) {
    if (factory_) factory_->AddRef();
    if (pixelEngine_) pixelEngine_->AddRef();
}

CCGCache::~CCGCache() {
    for (Entry& e : entries_) e.surface->Release();
    SafeRelease(pixelEngine_);
    SafeRelease(factory_);
}

int CCGCache::Release() {
    const int n = --refs_;
    if (n == 0) delete this;
    return n;
}

int64_t CCGCache::BytesOf(ISurface* s) {
    // Widened before adding, so large surfaces do not overflow: pitches 1280 and 320 at height 480
    // cost 768000.
    return (int64_t(s->GetPitch()) + s->GetAMapPitch()) * s->GetHeight();
}

ISurface* CCGCache::Find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    // splice relinks the node without copying it, so the iterator in index_ stays valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    ISurface* s = it->second->surface;
    s->AddRef();
    return s;
}

bool CCGCache::Insert(const std::string& key, ISurface* surface) {
    if (!surface) return false;
    if (index_.count(key)) return base::ShowErrorMessage("ＣＧキャッシュへのサーフェス登録で、すでにＣＧが登録されていました");
    surface->AddRef();
    entries_.push_front(Entry{key, surface, BytesOf(surface)});
    index_[key] = entries_.begin();
    used_ += entries_.front().bytes;
    while (used_ > budget_ && entries_.size() > 1) {
        Entry& last = entries_.back();
        used_ -= last.bytes;
        last.surface->Release();
        // last.key lives inside the node, so the index entry must go before pop_back frees it.
        index_.erase(last.key);
        entries_.pop_back();
    }
    return true;
}

std::list<std::string> CCGCache::Keys() const {
    std::list<std::string> keys;
    for (const Entry& e : entries_) keys.push_back(e.key);
    return keys;
}

}  // namespace cgmanager
