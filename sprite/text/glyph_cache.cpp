/*
 * Serves rendered text surfaces from an ordered map and renders on a miss. The map owns one
 * reference per entry and each surface handed out carries another for its caller, so dropping an
 * entry leaves surfaces in use alive. Get trims before it searches, so a request cannot drop the
 * entry it is about to return. Stamps from one counter record the order of use, and the byte count
 * changes with each entry added or removed.
 */
#include "sprite/text/glyph_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace dravel {

namespace {

// -1, 0, 1 for a < b, equal, a > b.
int CompareWeight(float a, float b) {
    // A plain comparison with NaN is false both ways, which would make NaN equal to 1 and to 2
    // alike. 0.0 and -0.0 do compare equal and share an entry.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (!na && !nb) return a < b ? -1 : (b < a ? 1 : 0);
    if (na != nb) return na ? 1 : -1;
    uint32_t ba, bb;
    std::memcpy(&ba, &a, 4);
    std::memcpy(&bb, &b, 4);
    return ba < bb ? -1 : (bb < ba ? 1 : 0);
}

int64_t SurfaceBytes(ISurface* s) { return int64_t(s->GetWidth()) * s->GetHeight() * 4; }

}  // namespace

bool operator<(const GlyphKey& a, const GlyphKey& b) {
    const TextStyle &x = a.style, &y = b.style;
    auto head = [](const TextStyle& s) { return std::tie(s.fontType, s.size, s.r, s.g, s.b, s.a); };
    if (head(x) != head(y)) return head(x) < head(y);
    if (int c = CompareWeight(x.boldWeight, y.boldWeight)) return c < 0;
    if (int c = CompareWeight(x.edgeWeight, y.edgeWeight)) return c < 0;
    auto tail = [](const TextStyle& s) { return std::tie(s.edgeR, s.edgeG, s.edgeB, s.edgeA); };
    if (tail(x) != tail(y)) return tail(x) < tail(y);
    // Text bytes compared unsigned.
    return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                        [](char p, char q) { return uint8_t(p) < uint8_t(q); });
}

GlyphCache::~GlyphCache() {
    Clear();
    renderer_.Reset();
    nextStamp_ = 0;
}

void GlyphCache::Clear() {
    for (auto& [key, entry] : entries_) entry.surface->Release();
    entries_.clear();
    byteCount_ = 0;
}

void GlyphCache::Trim() {
    if (byteCount_ < budget_) return;
    std::vector<std::map<GlyphKey, Entry>::iterator> list;
    list.reserve(entries_.size());
    for (auto it = entries_.begin(); it != entries_.end(); ++it) list.push_back(it);
    // Most recently used first, so the least recently used sits at the back.
    std::sort(list.begin(), list.end(), [](auto p, auto q) { return p->second.stamp > q->second.stamp; });
    size_t keep = list.size();
    while (keep > 0) {
        // A count of exactly the target is not enough: from 9 MiB, dropping 1 MiB leaves 8 MiB and
        // the loop takes one more.
        byteCount_ -= SurfaceBytes(list[keep - 1]->second.surface);
        --keep;
        if (byteCount_ < target_) break;
    }
    for (size_t i = keep; i < list.size(); ++i) {
        list[i]->second.surface->Release();
        // Erasing from a std::map invalidates only the erased iterator, so the others in the list
        // stay usable.
        entries_.erase(list[i]);
    }
}

void GlyphCache::Store(const GlyphKey& key, ISurface* s) {
    // This reference is the map's own. The key must be absent, or the assignment below would lose
    // the old surface's reference and bytes.
    s->AddRef();
    entries_[key] = Entry{s, nextStamp_++};
    byteCount_ += SurfaceBytes(s);
}

ISurface* GlyphCache::Get(const TextStyle& style, const std::string& text) {
    Trim();
    GlyphKey key{style, text};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.stamp = nextStamp_++;
        it->second.surface->AddRef();
        return it->second.surface;
    }
    ISurface* s = renderer_.RenderGlyph(style, text);
    if (!s) return nullptr;
    Store(key, s);
    return s;
}

void GlyphCache::Insert(const TextStyle& style, const std::string& text, ISurface* s) {
    GlyphKey key{style, text};
    if (auto it = entries_.find(key); it != entries_.end()) {
        byteCount_ -= SurfaceBytes(it->second.surface);
        it->second.surface->Release();
        entries_.erase(it);
    }
    Store(key, s);
}

}  // namespace dravel
