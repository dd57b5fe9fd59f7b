/*
 * Packs many surfaces into shared square pages. Place rounds an image up to a power-of-two block,
 * finds room in the quadtree of the current page and returns that page's texture and the image's
 * rectangle; a surface that already has a place is only counted again. Place copies no pixels, so
 * UploadAll has to follow before the textures are drawn. Compact drops or merges pages by the use
 * counts and then zeroes them. ReleaseTextures and ReuploadAll carry the pages over a device loss,
 * with entries and surface references staying in place.
 */
#include "sprite/d3d/texture_pages.h"

#include <algorithm>

namespace dravel {

// Builds the whole tree at once: size 256 with cell 64 gives levels of 256, 128 and 64, 21 nodes
// in all. Nodes of cell size have no children.
PageNode::PageNode(int32_t size, int32_t cell) : size(size) {
    if (size > cell)
        for (auto& c : children) c = std::make_unique<PageNode>(size / 2, cell);
}

void TexturePage::Empty() {
    if (image) image->Release();
    image = nullptr;
    texture.reset();
    for (PageEntry& e : entries)
        if (e.surface) e.surface->Release();
    entries.clear();
    usedWidth = usedHeight = 0;
    changed = false;
}

TexturePageSet::TexturePageSet(int32_t pageSize, int32_t cellSize)
    : pageSize_(pageSize), cellSize_(cellSize), enabled_(PowerOfTwo(pageSize) >= PowerOfTwo(cellSize)) {}

// Gives the side s of the square block and the part of it that is needed: kind 0 all, 1 a left or
// right half, 2 a top or bottom half. With cell 16, 20 x 100 rounds to 32 x 128, so s is 128 and
// kind 1; 10 x 10 takes a whole cell.
void TexturePageSet::SizeOf(int32_t w, int32_t h, int32_t cell, int32_t* s, int32_t* kind) {
    const int32_t pw = w > 0 ? PowerOfTwo(w) : 0, ph = h > 0 ? PowerOfTwo(h) : 0;
    *s = std::max(pw, ph);
    *kind = 0;
    if (*s <= cell) {
        *s = cell;
    } else if (pw <= *s / 2) {
        *kind = 1;
    } else if (ph <= *s / 2) {
        *kind = 2;
    }
}

// Bits 7 to 4 of the mask say which quadrants still have room, bits 3 to 0 which are wholly free,
// both in the order top left, top right, bottom left, bottom right. The call descends to the node
// of side s, takes all or half of it and updates the masks on the way back. r is changed only on
// success.
bool TexturePageSet::Allocate(PageNode& node, Block& r, int32_t s, int32_t kind) {
    if ((node.mask & 0xF0) == 0 || s > pageSize_) return false;
    if (s == node.size) {
        if (kind == 0) {
            if ((node.mask & 0x0F) != 0x0F) return false;
            node.mask = 0;
            return true;
        }
        if (kind == 1) {
            // 0x0A is the two left quadrants. Taking them clears both their free and their room
            // bits, and a block of 0 to 127 is narrowed to 0 to 63; the right half would start at
            // 64.
            if ((node.mask & 0x0A) == 0x0A) {
                node.mask &= 0x55;
                r.right = r.left + ((r.right - r.left + 1) >> 1) - 1;
                return true;
            }
            if ((node.mask & 0x05) == 0x05) {
                node.mask &= 0xAA;
                r.left = r.left + ((r.right - r.left + 1) >> 1);
                return true;
            }
            return false;
        }
        if (kind == 2) {
            // The same for the top pair, 0x0C, and then the bottom pair, 0x03.
            if ((node.mask & 0x0C) == 0x0C) {
                node.mask &= 0x33;
                r.bottom = r.top + ((r.bottom - r.top + 1) >> 1) - 1;
                return true;
            }
            if ((node.mask & 0x03) == 0x03) {
                node.mask &= 0xCC;
                r.top = r.top + ((r.bottom - r.top + 1) >> 1);
                return true;
            }
        }
        return false;
    }
    if (!node.children[0]) return false;
    const int32_t hw = (r.right - r.left + 1) >> 1, hh = (r.bottom - r.top + 1) >> 1;
    const Block quads[4] = {{r.left, r.top, r.left + hw - 1, r.top + hh - 1},
                            {r.left + hw, r.top, r.right, r.top + hh - 1},
                            {r.left, r.top + hh, r.left + hw - 1, r.bottom},
                            {r.left + hw, r.top + hh, r.right, r.bottom}};
    for (int j = 0; j < 4; ++j) {
        // A quadrant without its room bit is passed over. This also keeps out of children covered
        // by a half taken here, whose own masks were not changed.
        if (!(node.mask & (1u << (7 - j)))) continue;
        Block b = quads[j];
        PageNode& child = *node.children[j];
        if (!Allocate(child, b, s, kind)) continue;
        // Anything taken inside the child ends its claim to be wholly free; it loses its room bit
        // only when none of its own quadrants has room.
        if (child.mask != 255) node.mask &= uint8_t(~(1u << (3 - j)));
        if ((child.mask & 0xF0) == 0) node.mask &= uint8_t(~(1u << (7 - j)));
        r = b;
        return true;
    }
    return false;
}

void TexturePageSet::AddEntry(TexturePage& page, const Block& b, ISurface* surface, int32_t kind) {
    PageEntry e;
    e.x = e.blockLeft = b.left;
    e.y = e.blockTop = b.top;
    e.width = surface->GetWidth();
    e.height = surface->GetHeight();
    e.blockWidthMinus1 = b.right - b.left;
    e.blockHeightMinus1 = b.bottom - b.top;
    // The entry owns this reference until Empty releases it, so the surface outlives the caller's
    // use and can be uploaded again.
    surface->AddRef();
    e.surface = surface;
    e.useCount = 1;
    e.blockKind = kind;
    page.entries.push_back(e);
    page.changed = true;
    // b.right is the last column inside the block, so 127 gives a used width of 128. The used size
    // only grows here.
    if (page.usedWidth < b.right) page.usedWidth = PowerOfTwo(b.right);
    if (page.usedHeight < b.bottom) page.usedHeight = PowerOfTwo(b.bottom);
}

TexturePage* TexturePageSet::NewPage() {
    auto page = std::make_unique<TexturePage>(pageSize_, cellSize_);
    page->texture = std::make_unique<D3DTexture>();
    // The page goes right behind the current one and becomes current, or goes to the end when
    // there is no current page.
    const size_t at = current_ < 0 ? pages_.size() : size_t(current_) + 1;
    pages_.insert(pages_.begin() + ptrdiff_t(at), std::move(page));
    current_ = int32_t(at);
    return pages_[at].get();
}

D3DTexture* TexturePageSet::Place(int32_t w, int32_t h, ISurface* surface, PageRect* out) {
    if (!Usable() || !surface) return nullptr;
    int32_t s, kind;
    SizeOf(w, h, cellSize_, &s, &kind);
    if (s > pageSize_) return nullptr;
    if (current_ < 0) NewPage();
    // All pages are searched for the surface, but free room is sought only in the current page and
    // then in a new one.
    for (auto& page : pages_) {
        for (PageEntry& e : page->entries) {
            if (e.surface != surface) continue;
            ++e.useCount;
            if (out) *out = {e.x, e.y, e.x + e.width, e.y + e.height};
            return page->texture.get();
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) NewPage();
        TexturePage& page = *pages_[size_t(current_)];
        Block b{0, 0, pageSize_ - 1, pageSize_ - 1};
        if (!Allocate(*page.root, b, s, kind)) continue;
        AddEntry(page, b, surface, kind);
        // The right and bottom edges are exclusive here, while those of the block are inclusive.
        if (out) *out = {b.left, b.top, b.left + w, b.top + h};
        return page.texture.get();
    }
    return nullptr;
}

float TexturePageSet::Fill(const TexturePage& page, int32_t pageSize) {
    const float area = float(pageSize) * float(pageSize);
    float sum = 0.0f;
    for (const PageEntry& e : page.entries) {
        if (e.useCount == 0) continue;
        // A half block counts as its full square: 64 x 32 on a 256 page adds 6.25 percent, not
        // 3.125.
        const float side = float(std::max(e.blockWidthMinus1 + 1, e.blockHeightMinus1 + 1));
        sum += side * side / area * 100.0f;
    }
    return sum;
}

// Repacks the used entries of pages i and i + 1 into a temporary page and replaces both only if
// everything fits; on failure both stay as they were.
bool TexturePageSet::Merge(size_t i) {
    TexturePage temp(pageSize_, cellSize_);
    std::vector<const PageEntry*> order;
    for (size_t p : {i, i + 1})
        for (const PageEntry& e : pages_[p]->entries)
            if (e.useCount != 0) order.push_back(&e);
    const int64_t page2 = int64_t(pageSize_) * pageSize_;
    // Subtracting the area from the page area puts the largest blocks first. Equal areas go by
    // kind, and the stable sort keeps page order after that.
    std::stable_sort(order.begin(), order.end(), [&](const PageEntry* a, const PageEntry* b) {
        const int64_t ka = page2 - int64_t(a->blockWidthMinus1 + 1) * (a->blockHeightMinus1 + 1);
        const int64_t kb = page2 - int64_t(b->blockWidthMinus1 + 1) * (b->blockHeightMinus1 + 1);
        if (ka != kb) return ka < kb;
        return a->blockKind < b->blockKind;
    });
    for (const PageEntry* e : order) {
        bool found = false;
        for (PageEntry& t : temp.entries)
            if (t.surface == e->surface) {
                ++t.useCount;
                found = true;
                break;
            }
        if (found) continue;
        int32_t s, kind;
        SizeOf(e->width, e->height, cellSize_, &s, &kind);
        Block b{0, 0, pageSize_ - 1, pageSize_ - 1};
        if (s > pageSize_ || !Allocate(*temp.root, b, s, kind)) return false;  // temp empties itself
        AddEntry(temp, b, e->surface, kind);
    }
    // The pointers in order lead into the entries of both pages, so they must not be used after
    // this. The surfaces survive because temp holds references of its own.
    pages_.erase(pages_.begin() + ptrdiff_t(i) + 1);  // empties page i + 1
    // Page i keeps its D3DTexture, but entries may have moved, so rectangles given out earlier by
    // Place no longer hold.
    TexturePage& target = *pages_[i];
    std::swap(target.root, temp.root);
    std::swap(target.entries, temp.entries);
    target.usedWidth = temp.usedWidth;
    target.usedHeight = temp.usedHeight;
    target.changed = true;
    return true;  // temp now holds page i's old entries and releases them
}

void TexturePageSet::Compact() {
    if (!pages_.empty()) current_ = 0;
    size_t i = 0;
    while (i + 1 < pages_.size()) {
        const float next = Fill(*pages_[i + 1], pageSize_);
        // Nothing on this page was placed since the counts were last zeroed. i stays put, as the
        // following page has moved into the gap; page 0 is never dropped here.
        if (next <= 0.0f) {
            pages_.erase(pages_.begin() + ptrdiff_t(i) + 1);
            continue;
        }
        if (Fill(*pages_[i], pageSize_) + next < 100.0f) (void)Merge(i);
        ++i;
    }
    // Counting starts afresh, and an entry not placed again before the next Compact is then left
    // out of any merge.
    for (auto& page : pages_)
        for (PageEntry& e : page->entries) e.useCount = 0;
    current_ = pages_.empty() ? -1 : 0;
}

void TexturePageSet::Upload(TexturePage& page) {
    if (!page.changed || !page.texture || page.entries.empty()) return;
    // The cached picture shows the old contents, so it goes and GetPage draws a new one when
    // asked.
    if (page.image) page.image->Release();
    page.image = nullptr;
    if (page.texture->EnsureSize(page.usedWidth, page.usedHeight)) {
        // Each block is the bound of its upload, which keeps the edge padding out of neighbouring
        // blocks.
        for (const PageEntry& e : page.entries)
            (void)page.texture->Upload(e.surface, e.x, e.y, e.blockWidthMinus1 + 1, e.blockHeightMinus1 + 1, e.width,
                                       e.height);
    }
    page.changed = false;
}

void TexturePageSet::UploadAll() {
    for (auto& page : pages_) Upload(*page);
}

void TexturePageSet::Clear() {
    pages_.clear();
    current_ = -1;
}

void TexturePageSet::ReleaseTextures() {
    for (auto& page : pages_)
        if (page->texture) page->texture->ReleaseObject();
}

void TexturePageSet::ReuploadAll() {
    for (auto& page : pages_) {
        // Upload skips unchanged pages, so the flag must be raised to refill a texture whose
        // object was released.
        page->changed = true;
        Upload(*page);
    }
}

// Draws the page into a surface on first request and keeps it. The pointer is lent without a
// reference and ends with the next upload of a changed page.
ISurface* TexturePageSet::GetPage(int32_t n) {
    if (n < 0 || n >= PageCount()) return nullptr;
    TexturePage& page = *pages_[size_t(n)];
    if (page.image) return page.image;
    if (!factory_ || !graph_) return nullptr;
    ISurface* image = factory_->Create(page.usedWidth, page.usedHeight, 32);
    if (!image) return nullptr;
    for (const PageEntry& e : page.entries)
        graph_->AddSaturWithAlphaMap(image, e.x, e.y, e.surface, 0, 0, e.surface->GetWidth(), e.surface->GetHeight());
    const int32_t h = image->GetHeight(), w = image->GetWidth();
    // Lines fall on inner cell borders only: a used width of 128 with cell 32 gives columns 32, 64
    // and 96.
    for (int32_t k = 1; k <= page.usedWidth / cellSize_ - 1; ++k)
        graph_->FillWithAlpha(image, k * cellSize_, 0, 1, h, 255, 0, 0, 128);
    for (int32_t k = 1; k <= page.usedHeight / cellSize_ - 1; ++k)
        graph_->FillWithAlpha(image, 0, k * cellSize_, w, 1, 255, 0, 0, 128);
    page.image = image;
    return image;
}

bool TexturePageSet::GetPageTexture(int32_t n, int32_t* width, int32_t* height) const {
    if (n < 0 || n >= PageCount() || !width || !height) return false;
    *width = pages_[size_t(n)]->usedWidth;
    *height = pages_[size_t(n)]->usedHeight;
    return true;
}

}  // namespace dravel
