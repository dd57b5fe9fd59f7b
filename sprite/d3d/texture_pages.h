#pragma once
// Texture pages: sprite images packed into shared textures of at most the page
// size, each page's area handed out by a quadtree of power-of-two blocks down
// to the cell size. An image takes a whole square block or half of one.
#include <cstdint>
#include <memory>
#include <vector>

#include "include/graph.h"
#include "include/surface.h"
#include "sprite/d3d/texture.h"

namespace dravel {

struct PageNode {
    explicit PageNode(int32_t size, int32_t cell);
    int32_t size;
    std::unique_ptr<PageNode> children[4];  // top-left, top-right, bottom-left, bottom-right; none at the cell size
    // Bit 3 - j: quadrant j wholly free; bit 7 - j: child j has free space.
    uint8_t mask = 255;
};

struct PageEntry {
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    int32_t blockLeft = 0, blockTop = 0;
    int32_t blockWidthMinus1 = 0, blockHeightMinus1 = 0;
    ISurface* surface = nullptr;  // one reference
    int32_t useCount = 0;
    int32_t blockKind = 0;  // 0 square, 1 half width, 2 half height
};

struct TexturePage {
    TexturePage(int32_t pageSize, int32_t cell) : root(std::make_unique<PageNode>(pageSize, cell)) {}
    ~TexturePage() { Empty(); }
    void Empty();

    std::unique_ptr<D3DTexture> texture;
    ISurface* image = nullptr;
    std::unique_ptr<PageNode> root;
    std::vector<PageEntry> entries;
    int32_t usedWidth = 0, usedHeight = 0;
    bool changed = false;
};

struct PageRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class TexturePageSet {
public:
    explicit TexturePageSet(int32_t pageSize = 1024, int32_t cellSize = 32);
    ~TexturePageSet() { Clear(); }
    TexturePageSet(const TexturePageSet&) = delete;
    TexturePageSet& operator=(const TexturePageSet&) = delete;

    void Bind(ISurfaceFactory* factory, IGraph3* graph) {
        factory_ = factory;
        graph_ = graph;
    }
    // The page's texture holding the image, or null (the caller keeps its own texture).
    D3DTexture* Place(int32_t width, int32_t height, ISurface* surface, PageRect* out);
    void Compact();
    void UploadAll();
    void Clear();
    void ReleaseTextures();
    void ReuploadAll();

    // The debugger's picture of page n (no reference added), or null.
    ISurface* GetPage(int32_t n);
    bool GetPageTexture(int32_t n, int32_t* width, int32_t* height) const;

    int32_t PageCount() const { return int32_t(pages_.size()); }
    const TexturePage* Page(int32_t n) const {
        return n >= 0 && n < PageCount() ? pages_[size_t(n)].get() : nullptr;
    }
    bool Usable() const { return enabled_ && factory_ && graph_; }

private:
    struct Block {
        int32_t left, top, right, bottom;
    };
    bool Allocate(PageNode& node, Block& rect, int32_t s, int32_t kind);
    static void SizeOf(int32_t w, int32_t h, int32_t cell, int32_t* s, int32_t* kind);
    void AddEntry(TexturePage& page, const Block& b, ISurface* surface, int32_t kind);
    TexturePage* NewPage();
    bool Merge(size_t i);
    void Upload(TexturePage& page);
    static float Fill(const TexturePage& page, int32_t pageSize);

    ISurfaceFactory* factory_ = nullptr;
    IGraph3* graph_ = nullptr;
    int32_t pageSize_, cellSize_;
    bool enabled_;
    std::vector<std::unique_ptr<TexturePage>> pages_;
    int32_t current_ = -1;
};

}  // namespace dravel
