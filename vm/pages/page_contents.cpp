// Operations on the contents of string and array pages.
#include <algorithm>
#include <cstring>
#include <vector>

#include "vm/pages/page_manager.h"
#include "include/sjis.h"
#include "include/value_types.h"

namespace orvanevm {

// ---------------------------------------------------------------- Shift-JIS positions

namespace {

// Byte offset and length of character k (k >= 0); false past the last one.
bool FindChar(std::string_view t, int64_t k, size_t* offset, size_t* length) {
    size_t i = 0;
    for (int64_t c = 0; i < t.size(); ++c) {
        size_t len = (IsSjisLead(t[i]) && i + 1 < t.size()) ? 2 : 1;
        if (c == k) {
            *offset = i;
            *length = len;
            return true;
        }
        i += len;
    }
    return false;
}

size_t CharOffset(std::string_view t, int64_t k) {
    size_t i = 0;
    for (int64_t c = 0; c < k && i < t.size(); ++c) i += (IsSjisLead(t[i]) && i + 1 < t.size()) ? 2 : 1;
    return i;
}

}  // namespace

int32_t CharCount(std::string_view t) {
    int32_t n = 0;
    for (size_t i = 0; i < t.size(); ++n) i += (IsSjisLead(t[i]) && i + 1 < t.size()) ? 2 : 1;
    return n;
}

std::string_view Substring(std::string_view t, int32_t k, int32_t n) {
    const int64_t count = CharCount(t);
    const int64_t end = int64_t{k} + n;
    if (k < 0 || k >= count) return {};
    if (end >= 0 && end <= k) return {};
    size_t from = CharOffset(t, k);
    if (end >= count || end < 0) return t.substr(from);
    size_t to = CharOffset(t, end);
    return t.substr(from, to - from);
}

int32_t GetCharCode(std::string_view t, int32_t k) {
    size_t off, len;
    if (!FindChar(t, k < 0 ? 0 : k, &off, &len)) return 0;
    int32_t code = static_cast<uint8_t>(t[off]);
    if (len == 2) code += 256 * static_cast<uint8_t>(t[off + 1]);
    return code;
}

bool DimsFromOutermostFirst(std::span<const int32_t> sizes, ArrayDims dims) {
    if (sizes.empty() || sizes.size() > kMaxArrayRank) return false;
    std::fill_n(dims, kMaxArrayRank, 0);
    for (size_t k = 0; k < sizes.size(); ++k) dims[sizes.size() - 1 - k] = sizes[k];
    return true;
}

bool DimsFromInnermostFirst(std::span<const int32_t> sizes, ArrayDims dims) {
    if (sizes.empty() || sizes.size() > kMaxArrayRank) return false;
    std::fill_n(dims, kMaxArrayRank, 0);
    std::copy(sizes.begin(), sizes.end(), dims);
    return true;
}

// ---------------------------------------------------------------- text of string pages

std::string CMemoryFrameManager::GetText(int32_t p) const {
    const CMemoryFrame* page = GetPage(p);
    return page ? std::string(page->Text()) : std::string();
}

bool CMemoryFrameManager::SetText(int32_t p, std::string_view text) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    const uint64_t n = uint64_t{text.size()} + 1;
    // The text may lie in this very block: keep it until it is copied.
    std::string keep;
    if (page->block.data && text.data() >= reinterpret_cast<const char*>(page->block.data) &&
        text.data() < reinterpret_cast<const char*>(page->block.data) + page->block.capacity) {
        keep.assign(text);
        text = keep;
    }
    if (page->block.size < n && !ResizeBytes(page, n)) return false;
    if (!text.empty()) std::memmove(page->block.data, text.data(), text.size());
    page->block.data[text.size()] = 0;
    return true;
}

bool CMemoryFrameManager::AssignText(int32_t d, int32_t s) {
    const CMemoryFrame* src = GetPage(s);
    if (!src || !GetPage(d)) return false;
    if (d == s) return true;
    return SetText(d, src->Text());
}

bool CMemoryFrameManager::AppendText(int32_t d, int32_t s) {
    CMemoryFrame* dst = GetPage(d);
    const CMemoryFrame* src = GetPage(s);
    if (!dst || !src) return false;
    const size_t a = dst->Text().size();
    const size_t b = src->Text().size();
    if (!ResizeBytes(dst, uint64_t{a} + b + 1)) return false;
    // Re-read the source after the resize: it may be the destination itself.
    src = GetPage(s);
    if (b) std::memmove(dst->block.data + a, src->block.data, b);
    dst->block.data[a + b] = 0;
    return true;
}

int32_t CMemoryFrameManager::TextEquals(std::string_view text, int32_t p) const {
    const CMemoryFrame* page = GetPage(p);
    return page && page->Text() == text ? 1 : 0;
}

bool CMemoryFrameManager::EraseChar(int32_t p, int32_t k) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    std::string_view t = page->Text();
    size_t off, len;
    if (k < 0 || !FindChar(t, k, &off, &len)) return true;
    char* data = reinterpret_cast<char*>(page->block.data);
    std::memmove(data + off, data + off + len, t.size() - off - len);
    data[t.size() - len] = 0;
    return true;
}

bool CMemoryFrameManager::SetCharCode(int32_t p, int32_t k, int32_t code) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    std::string_view t = page->Text();
    size_t off, oldLen;
    if (!FindChar(t, k < 0 ? 0 : k, &off, &oldLen)) return true;
    const size_t n = t.size();
    const uint8_t b0 = static_cast<uint8_t>(code);
    const uint8_t b1 = static_cast<uint8_t>(code >> 8);
    const size_t newLen = IsSjisLead(b0) ? 2 : 1;
    if (oldLen == 2 && newLen == 1) {
        uint8_t* data = page->block.data;
        data[off] = b0;
        std::memmove(data + off + 1, data + off + 2, n - off - 2);
        data[n - 1] = 0;
    } else if (oldLen == 1 && newLen == 2) {
        if (page->block.size < n + 2 && !ResizeBytes(page, uint64_t{n} + 2)) return false;
        uint8_t* data = page->block.data;
        std::memmove(data + off + 2, data + off + 1, n - off - 1);
        data[n + 1] = 0;
        data[off] = b0;
        data[off + 1] = b1;
    } else {
        page->block.data[off] = b0;
        if (newLen == 2) page->block.data[off + 1] = b1;
    }
    return true;
}

// ---------------------------------------------------------------- sizes

bool CMemoryFrameManager::SetWordCount(CMemoryFrame* page, int64_t n) {
    if (n < 0) return false;
    return ResizeBytes(page, static_cast<uint64_t>(n) * 4);
}

// ---------------------------------------------------------------- arrays

int32_t CMemoryFrameManager::GetElementType(int32_t p) const {
    const CMemoryFrame* page = GetPage(p);
    if (!page) return -1;
    if (page->level > 0) return page->arrayType;
    return ArrayElementType(page->arrayType);
}

int32_t CMemoryFrameManager::GetElementCount(int32_t p) const {
    const CMemoryFrame* page = GetPage(p);
    return page ? static_cast<int32_t>(page->ElementCount()) : 0;
}

bool CMemoryFrameManager::AllocArray(int32_t p, int32_t rank, const ArrayDims dims, bool runConstructors) {
    CMemoryFrame* page = GetPage(p);
    if (!page || page->allocated) return false;
    if (rank < 0 || rank > kMaxArrayRank) return false;
    if (rank == 0 || dims[rank - 1] <= 0) {
        page->level = rank - 1;
        return ResizeBytes(page, 0);
    }
    const int32_t n = dims[rank - 1];
    if (!SetWordCount(page, n)) return false;
    page->level = rank - 1;
    page->rank = rank;
    const int32_t type = page->arrayType;
    const int32_t elementStruct = page->elementStruct;
    const bool pages = rank > 1 || type == kTypeStringArray || type == kTypeStructArray;
    // Element pages are made one by one; until then an element is "none", so
    // a failure part-way leaves nothing that looks like a page number.
    std::fill_n(page->Slots(), n, pages ? -1 : 0);
    if (pages) {
        for (int32_t i = 0; i < n; ++i) {
            int32_t e;
            if (rank > 1) {
                e = CreateArrayPage();
                if (e < 0) return false;
                table_[e]->arrayType = type;
                table_[e]->elementStruct = elementStruct;
            } else if (type == kTypeStringArray) {
                e = CreateStringPage();
            } else {
                e = CreateStructPage(elementStruct, runConstructors);
            }
            if (e < 0) return false;
            page = GetPage(p);
            if (!page || static_cast<uint32_t>(i) >= page->SlotCount()) return false;
            page->Slots()[i] = e;
            if (rank > 1 && !AllocArray(e, rank - 1, dims, runConstructors)) return false;
        }
        page = GetPage(p);
        if (!page) return false;
    }
    page->allocated = true;
    return true;
}

bool CMemoryFrameManager::AllocOneElement(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    if (!page || page->allocated) return false;
    if (!SetWordCount(page, 1)) return false;
    page->level = 0;
    page->rank = 1;
    int32_t e = 0;
    if (page->arrayType == kTypeStringArray || page->arrayType == kTypeStructArray) {
        page->Slots()[0] = -1;
        e = page->arrayType == kTypeStringArray ? CreateStringPage() : CreateStructPage(page->elementStruct, true);
        if (e < 0) return false;
        page = GetPage(p);
        if (!page || page->SlotCount() < 1) return false;
    }
    page->Slots()[0] = e;
    page->allocated = true;
    return true;
}

bool CMemoryFrameManager::GetDimensions(int32_t p, ArrayDims dims) const {
    const CMemoryFrame* page = GetPage(p);
    if (!page || page->level < 0 || page->level >= kMaxArrayRank) return false;
    for (;;) {
        const int32_t level = page->level;
        dims[level] = static_cast<int32_t>(page->ElementCount());
        if (level == 0) return true;
        if (page->ElementCount() == 0) return false;
        const CMemoryFrame* next = GetPage(page->Slots()[0]);
        // Levels fall by one per step in a well-formed tree; anything else is refused.
        if (!next || next->level < 0 || next->level >= level) return false;
        page = next;
    }
}

bool CMemoryFrameManager::FreeArray(int32_t p) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    if (!page->allocated) return true;
    const bool pages = page->level > 0 || page->arrayType == kTypeStringArray ||
                       page->arrayType == kTypeStructArray;
    if (pages) {
        for (int64_t i = int64_t{page->SlotCount()} - 1; i >= 0; --i) {
            page = GetPage(p);
            if (!page) return false;
            if (i >= page->SlotCount()) continue;
            int32_t e = page->Slots()[i];
            if (e == -1) continue;  // an element released before
            page->Slots()[i] = -1;
            if (!ReleasePage(e)) return false;
        }
        page = GetPage(p);
        if (!page) return false;
    }
    NoteLayoutChange();
    page->block.size = 0;
    page->allocated = false;
    return true;
}

bool CMemoryFrameManager::GrowArray(int32_t p, int32_t from, int32_t to) {
    CMemoryFrame* page = GetPage(p);
    if (!page || to <= 0 || page->level > 0) return false;
    const int32_t old = static_cast<int32_t>(page->SlotCount());
    if (!SetWordCount(page, to)) return false;
    const int32_t type = page->arrayType;
    const int32_t start = std::clamp(from, 0, std::min(old, to));
    if (type != kTypeStringArray && type != kTypeStructArray) {
        std::fill(page->Slots() + start, page->Slots() + to, 0);
        return true;
    }
    std::fill(page->Slots() + start, page->Slots() + to, -1);
    for (int32_t i = start; i < to; ++i) {
        int32_t e = type == kTypeStringArray ? CreateStringPage() : CreateStructPage(page->elementStruct, true);
        if (e < 0) return false;
        page = GetPage(p);
        if (!page || static_cast<uint32_t>(i) >= page->SlotCount()) return false;
        page->Slots()[i] = e;
    }
    return true;
}

bool CMemoryFrameManager::ShrinkArray(int32_t p, int32_t from, int32_t to) {
    CMemoryFrame* page = GetPage(p);
    if (!page || page->level > 0) return false;
    if (page->arrayType == kTypeStringArray || page->arrayType == kTypeStructArray) {
        for (int64_t i = std::min<int64_t>(from, page->SlotCount()) - 1; i >= to && i >= 0; --i) {
            page = GetPage(p);
            if (!page) return false;
            if (i >= page->SlotCount()) continue;
            int32_t e = page->Slots()[i];
            if (e == -1) continue;
            page->Slots()[i] = -1;
            if (!ReleasePage(e)) return false;
        }
        page = GetPage(p);
        if (!page) return false;
    }
    if (to <= 0) return false;
    NoteLayoutChange();
    if (static_cast<uint32_t>(to) < page->SlotCount()) page->block.size = static_cast<uint32_t>(to) * 4;
    return true;
}

bool CMemoryFrameManager::ReleaseElement(int32_t p, int32_t k) {
    CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    if (page->arrayType != kTypeStringArray && page->arrayType != kTypeStructArray) return true;
    if (static_cast<uint32_t>(k) >= page->ElementCount()) return false;
    int32_t e = page->Slots()[k];
    page->Slots()[k] = -1;
    return ReleasePage(e);
}

static bool PushBackElement(CMemoryFrameManager& m, int32_t p, int32_t source, bool isString) {
    CMemoryFrame* page = m.GetPage(p);
    if (!page || !m.GetPage(source) || page->level > 0) return false;
    int32_t e;
    if (page->allocated) {
        const uint32_t c = page->SlotCount();
        if (!m.SetWordCount(page, int64_t{c} + 1)) return false;
        page->Slots()[c] = -1;
        e = isString ? m.CreateStringPage() : m.CreateStructPage(page->elementStruct, true);
        if (e < 0) return false;
        page = m.GetPage(p);
        if (!page || c >= page->SlotCount()) return false;
        page->Slots()[c] = e;
    } else {
        if (!m.AllocOneElement(p)) return false;
        page = m.GetPage(p);
        if (!page || page->SlotCount() < 1) return false;
        e = page->Slots()[page->SlotCount() - 1];
    }
    return isString ? m.AssignText(e, source) : m.AssignStruct(e, source);
}

bool CMemoryFrameManager::PushBackString(int32_t p, int32_t source) {
    return PushBackElement(*this, p, source, true);
}

bool CMemoryFrameManager::PushBackStruct(int32_t p, int32_t source) {
    return PushBackElement(*this, p, source, false);
}

bool CMemoryFrameManager::GetDimensionCount(int32_t p, int32_t d, int32_t* count) const {
    const CMemoryFrame* page = GetPage(p);
    if (!page) return false;
    if (!page->allocated) {
        *count = 0;
        return true;
    }
    if (page->level == 0) {
        *count = static_cast<int32_t>(page->SlotCount());
        return true;
    }
    if (d < 1 || d > page->rank) return false;
    const int32_t at = page->level - d + 1;
    if (at < 0 || at >= kMaxArrayRank) return false;
    ArrayDims dims = {0, 0, 0, 0};
    if (!GetDimensions(p, dims)) return false;
    *count = dims[at];
    return true;
}

bool CMemoryFrameManager::CopyArrayContents(int32_t d, int32_t s) { return CopyArrayContentsAt(d, s, 0); }

bool CMemoryFrameManager::CopyArrayContentsAt(int32_t d, int32_t s, int depth) {
    const CMemoryFrame* dst = GetPage(d);
    const CMemoryFrame* src = GetPage(s);
    if (!dst || !src || depth >= kMaxArrayRank) return false;
    if (dst->level != src->level || dst->ElementCount() != src->ElementCount()) return false;
    const int32_t level = src->level;
    const uint32_t n = src->ElementCount();
    if (d == s) return true;
    if (level == 0 && src->arrayType != kTypeStringArray && src->arrayType != kTypeStructArray) {
        if (n) std::memcpy(GetPage(d)->block.data, src->block.data, size_t{n} * 4);
        return true;
    }
    for (uint32_t i = 0; i < n; ++i) {
        dst = GetPage(d);
        src = GetPage(s);
        if (!dst || !src || i >= dst->ElementCount() || i >= src->ElementCount()) return false;
        const int32_t de = dst->Slots()[i];
        const int32_t se = src->Slots()[i];
        bool ok;
        if (level > 0) {
            const CMemoryFrame* sub = GetPage(se);
            ok = GetPage(de) && sub && sub->level < level && CopyArrayContentsAt(de, se, depth + 1);
        } else if (src->arrayType == kTypeStringArray) {
            ok = GetPage(de) && GetPage(se) && AssignText(de, se);
        } else {
            ok = AssignStruct(de, se);
        }
        if (!ok) return false;
    }
    return true;
}

int32_t CMemoryFrameManager::DuplicateArrayPage(int32_t s) {
    const CMemoryFrame* src = GetPage(s);
    if (!src) return -1;
    int32_t p = CreateArrayPage();
    if (p < 0) return -1;
    src = GetPage(s);
    CMemoryFrame* page = GetPage(p);
    page->rank = src->rank;
    page->level = src->level;
    page->arrayType = src->arrayType;
    page->elementStruct = src->elementStruct;
    if (src->allocated) {
        ArrayDims dims = {0, 0, 0, 0};
        if (!GetDimensions(s, dims)) return -1;
        if (!AllocArray(p, GetPage(s)->rank, dims, false)) return -1;
        if (!CopyArrayContents(p, s)) return -1;
    }
    return p;
}

namespace {
enum class ElementCopy { kWords, kText, kStruct, kNone };

ElementCopy CopyKind(int32_t type) {
    switch (type) {
        case kTypeIntArray: case kTypeIntLikeArray: case kTypeBoolArray: case kTypeLongIntArray:
        case kTypeRefIntArray: case kTypeRefIntLikeArray: case kTypeRefBoolArray: case kTypeRefLongIntArray:
        case kTypeFloatArray: case kTypeRefFloatArray:
            return ElementCopy::kWords;
        case kTypeStringArray: case kTypeRefStringArray:
            return ElementCopy::kText;
        case kTypeStructArray: case kTypeRefStructArray:
            return ElementCopy::kStruct;
        default:
            return ElementCopy::kNone;
    }
}
}  // namespace

bool CMemoryFrameManager::CopyRange(int32_t d, int32_t i, int32_t s, int32_t j, int32_t n, int32_t* copied) {
    *copied = 0;
    const CMemoryFrame* dst = GetPage(d);
    const CMemoryFrame* src = GetPage(s);
    if (!dst || !src) return false;
    // Elements of arrays of arrays are owned page numbers: copying them would
    // give one sub-array two owners.
    if (dst->level > 0 || src->level > 0) return false;
    int64_t di = i, sj = j, count = n;
    while (sj < 0 || di < 0) {
        if (sj < 0) {
            count += sj;
            di -= sj;
            sj = 0;
        }
        if (di < 0) {
            count += di;
            sj -= di;
            di = 0;
        }
    }
    if (count <= 0) return true;
    count = std::min<int64_t>(count, int64_t{src->ElementCount()} - sj);
    count = std::min<int64_t>(count, int64_t{dst->ElementCount()} - di);
    if (count <= 0) return true;
    const ElementCopy kind = CopyKind(dst->arrayType);
    if (kind == ElementCopy::kNone) return false;
    if (kind == ElementCopy::kWords) {
        std::memmove(GetPage(d)->Slots() + di, src->Slots() + sj, static_cast<size_t>(count) * 4);
        *copied = static_cast<int32_t>(count);
        return true;
    }
    const bool backward = d == s && sj < di && di < sj + count;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t at = backward ? count - 1 - k : k;
        dst = GetPage(d);
        src = GetPage(s);
        if (!dst || !src || di + at >= dst->ElementCount() || sj + at >= src->ElementCount()) return false;
        const int32_t de = dst->Slots()[di + at];
        const int32_t se = src->Slots()[sj + at];
        if (!GetPage(de) || !GetPage(se)) return false;
        if (!(kind == ElementCopy::kText ? AssignText(de, se) : AssignStruct(de, se))) return false;
    }
    *copied = static_cast<int32_t>(count);
    return true;
}

bool CMemoryFrameManager::FillRange(int32_t p, int32_t k, int32_t n, int32_t v, int32_t* filled) {
    *filled = 0;
    const CMemoryFrame* page = GetPage(p);
    if (!page || page->level > 0) return false;
    int64_t start = k, count = n;
    if (start < 0) {
        count += start;
        start = 0;
    }
    if (count <= 0) return true;
    count = std::min<int64_t>(count, int64_t{page->SlotCount()} - start);
    if (count <= 0) return true;
    const int32_t type = page->arrayType;
    if (type == kTypeIntArray || type == kTypeIntLikeArray || type == kTypeBoolArray ||
        type == kTypeLongIntArray || type == kTypeFloatArray) {
        std::fill_n(GetPage(p)->Slots() + start, count, v);
        *filled = static_cast<int32_t>(count);
        return true;
    }
    const bool text = type == kTypeStringArray || type == kTypeRefStringArray;
    if (!text && type != kTypeStructArray) return false;
    for (int64_t e = start; e < start + count; ++e) {
        page = GetPage(p);
        if (!page || e >= page->SlotCount()) return false;
        const int32_t target = page->Slots()[e];
        if (!GetPage(target) || !GetPage(v)) return false;
        if (!(text ? AssignText(target, v) : AssignStruct(target, v))) return false;
    }
    *filled = static_cast<int32_t>(count);
    return true;
}

bool CMemoryFrameManager::AllocArrayPage(int32_t p, const ArrayDims dims, int32_t rank, bool runConstructors) {
    return GetPage(p) && AllocArray(p, rank, dims, runConstructors);
}

bool CMemoryFrameManager::FreeArrayPage(int32_t p) { return GetPage(p) && FreeArray(p); }

bool CMemoryFrameManager::ReallocArrayPage(int32_t p, int32_t n) {
    const CMemoryFrame* page = GetPage(p);
    if (!page || !page->allocated || page->level != 0) return false;
    const int32_t count = static_cast<int32_t>(page->SlotCount());
    if (n == count) return true;
    return n < count ? ShrinkArray(p, count, n) : GrowArray(p, count, n);
}

bool CMemoryFrameManager::SwapPageData(int32_t p, int32_t q) {
    CMemoryFrame* a = GetPage(p);
    CMemoryFrame* b = GetPage(q);
    if (!a || !b) return false;
    if (a == b) return true;
    std::vector<uint8_t> keep(a->block.data, a->block.data + a->block.size);
    if (!ResizeBytes(a, b->block.size)) return false;
    if (b->block.size) std::memcpy(a->block.data, b->block.data, b->block.size);
    if (!ResizeBytes(b, keep.size())) return false;
    if (!keep.empty()) std::memcpy(b->block.data, keep.data(), keep.size());
    return true;
}

bool CMemoryFrameManager::SwapStructPages(int32_t p, int32_t q) {
    if (!SwapPageData(p, q)) return false;
    std::swap(GetPage(p)->destructorRun, GetPage(q)->destructorRun);
    return true;
}

bool CMemoryFrameManager::SwapArrayPages(int32_t p, int32_t q) {
    if (!SwapPageData(p, q)) return false;
    CMemoryFrame* a = GetPage(p);
    CMemoryFrame* b = GetPage(q);
    if (a == b) return true;
    std::swap(a->level, b->level);
    std::swap(a->arrayType, b->arrayType);
    std::swap(a->elementStruct, b->elementStruct);
    std::swap(a->rank, b->rank);
    std::swap(a->allocated, b->allocated);
    return true;
}

}  // namespace orvanevm
