#pragma once
// A table of parts in place of the GUI parts engine, for the parts
// debugger's tests and benchmark: records by number, which states hold a
// sprite (and of which kind), the group table, and a count of every write.
#include <map>
#include <vector>

#include "debugger/parts/engine_reads.h"

namespace dpparts::testing {

struct FakePart {
    fenna::PartsDebugRecord record;
    int kinds[4] = {0, 0, 0, 0};  // kind per state slot, 0 empty
    std::vector<int> sprites[4];
};

struct FakeParts {
    std::map<int32_t, FakePart> parts;
    std::map<int32_t, std::pair<bool, bool>> groups;
    bool hasList = true;
    int alphaWrites = 0;

    // A part whose normal state shows a sprite of that kind.
    FakePart& Add(int32_t n, int kind, int alpha = 255, bool shown = true) {
        FakePart& p = parts[n];
        p.record.normalKind = kind;
        p.record.alpha = alpha;
        p.record.shown = shown;
        p.record.multiply[0] = p.record.multiply[1] = p.record.multiply[2] = 255;
        p.record.originMode = 1;
        p.kinds[1] = kind;
        return p;
    }
};

inline FakeParts*& CurrentFake() {
    static FakeParts* f = nullptr;
    return f;
}

// The fake dims and restores alike: it keeps no own alpha for saves.
inline bool FakeWriteAlpha(int32_t n, int32_t alpha) {
    FakeParts* f = CurrentFake();
    auto it = f ? f->parts.find(n) : decltype(f->parts.end()){};
    if (!f || it == f->parts.end()) return false;
    it->second.record.alpha = alpha;
    ++f->alphaWrites;
    return true;
}

inline const EngineReads& FakeReads() {
    static const EngineReads reads{
        [](std::vector<int32_t>& out) {
            FakeParts* f = CurrentFake();
            if (!f || !f->hasList) return false;
            for (const auto& [n, p] : f->parts) out.push_back(n);
            return true;
        },
        [](int32_t n, fenna::PartsDebugRecord* out) {
            FakeParts* f = CurrentFake();
            auto it = f ? f->parts.find(n) : decltype(f->parts.end()){};
            if (!f || it == f->parts.end()) return false;
            if (out) *out = it->second.record;
            return true;
        },
        [](int32_t n, int32_t state) {
            FakeParts* f = CurrentFake();
            auto it = f ? f->parts.find(n) : decltype(f->parts.end()){};
            return f && it != f->parts.end() && state >= 0 && state <= 3 && it->second.kinds[state] != 0;
        },
        [](int32_t n, int32_t state) -> int32_t {
            FakeParts* f = CurrentFake();
            auto it = f ? f->parts.find(n) : decltype(f->parts.end()){};
            return f && it != f->parts.end() && state >= 0 && state <= 3 ? it->second.kinds[state] : 0;
        },
        [](int32_t n, int32_t state, std::vector<int>& out) {
            FakeParts* f = CurrentFake();
            auto it = f ? f->parts.find(n) : decltype(f->parts.end()){};
            if (f && it != f->parts.end() && state >= 0 && state <= 3)
                out.insert(out.end(), it->second.sprites[state].begin(), it->second.sprites[state].end());
        },
        [](int32_t g, bool* onCursor, bool* byClick) {
            FakeParts* f = CurrentFake();
            auto it = f ? f->groups.find(g) : decltype(f->groups.end()){};
            const bool found = f && it != f->groups.end();
            *onCursor = found ? it->second.first : true;
            *byClick = found ? it->second.second : true;
            return found;
        },
        FakeWriteAlpha,
        FakeWriteAlpha,
    };
    return reads;
}

// Puts the table in place for a scope.
class FakePartsScope {
public:
    explicit FakePartsScope(FakeParts& f) {
        CurrentFake() = &f;
        SetEngineReads(&FakeReads());
    }
    ~FakePartsScope() {
        SetEngineReads(nullptr);
        CurrentFake() = nullptr;
    }
};

}  // namespace dpparts::testing
