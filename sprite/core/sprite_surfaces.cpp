// How sprites get their surfaces (CGs whole or cut out, files, plain
// surfaces, copies) and the pixel operations on them. Every surface made here
// ends with exactly one reference, the sprite's.
#include <algorithm>
#include <cstdint>

#include "base/fileutil.h"
#include "include/cgmanager.h"
#include "sprite/core/plax.h"
#include "sprite/core/sprite_manager.h"

namespace dravel {

// Keeps the source's kind, so an alpha-only surface stays alpha-only; bitsPerPixel has no effect
// in that case. The new surface carries one reference, which the caller must pass to GiveSurface
// or release.
ISurface* CSpriteManager::NewSurfaceLike(ISurface* s, int w, int h, int bitsPerPixel) {
    if (!factory_) return nullptr;
    if (s->HasPixel() && s->HasAMap()) return factory_->Create(w, h, bitsPerPixel);
    if (s->HasPixel()) return factory_->CreatePixelOnly(w, h, bitsPerPixel);
    if (s->HasAMap()) return factory_->CreateAMapOnly(w, h);
    return nullptr;
}

// Uses up the caller's reference on success and on failure alike, so s must not be touched
// afterwards. A fresh surface goes from 1 to 2 when the sprite takes it and back to 1 here.
bool CSpriteManager::GiveSurface(int32_t n, ISurface* s) {
    const bool ok = SetSpriteSurface(n, s);
    s->Release();
    return ok;
}

// The loaded surface may also be held elsewhere, so code that draws into it must go through
// GetWritableSurface.
bool CSpriteManager::SetCG(int32_t n, const char* name) {
    ICGManager* cg = cgmanager::GetManager();
    ISurface* s = cg && name ? cg->LoadSurface(name) : nullptr;
    return s && GiveSurface(n, s);
}

bool CSpriteManager::SetCutCG(int32_t n, const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
    ICGManager* cg = cgmanager::GetManager();
    ISurface* s = cg && name ? cg->LoadSurface(name) : nullptr;
    if (!s) return false;
    // In 64 bits: script values near the int range must not wrap into the surface.
    int64_t cx = x, cy = y, cw = w, ch = h;
    const int64_t W = s->GetWidth(), H = s->GetHeight();
    // Cutting the left edge first moves cx to 0, and the right edge is then measured from there.
    // On a surface 100 wide, x = -10 with w = 50 gives 40 columns from 0, and x = 80 with w = 50
    // gives 20. An x of 100 or more leaves cw at 0 or below, which the test further down refuses.
    if (cx < 0) cw += cx, cx = 0;
    if (cx + cw > W) cw = W - cx;
    if (cy < 0) ch += cy, cy = 0;
    if (cy + ch > H) ch = H - cy;
    ISurface* cut = nullptr;
    if (cw >= 1 && ch >= 1 && graph_) {
        cut = NewSurfaceLike(s, int(cw), int(ch), s->GetBitsPerPixel());
        if (cut) graph_->CopyWithAlphaMap(cut, 0, 0, s, int(cx), int(cy), int(cw), int(ch));
    }
    // The source is released whether or not a cut was made. With cut still null the sprite is not
    // touched and keeps its old surface.
    s->Release();
    return cut && GiveSurface(n, cut);
}

bool CSpriteManager::SetCGFromFile(int32_t n, const char* path) {
    if (!path) return false;
    ICGManager* cg = cgmanager::GetManager();
    ISurface* s = cg ? cg->LoadSurfaceFromPath(path) : nullptr;
    return s && GiveSurface(n, s);
}

// The size is tested before the factory is asked, so a huge request costs no memory and leaves
// sprite n as it was. The blend value fills the whole alpha map.
bool CSpriteManager::Create(int32_t n, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b, int32_t blend) {
    if (!factory_ || !graph_ || !mainSurface_ || !OutsideSurfaceSizeFits(w, h)) return false;
    ISurface* s = factory_->Create(w, h, mainSurface_->GetBitsPerPixel());
    if (!s) return false;
    graph_->Fill(s, 0, 0, w, h, r, g, b);
    graph_->FillAMap(s, 0, 0, w, h, blend);
    return GiveSurface(n, s);
}

bool CSpriteManager::CreatePixelOnly(int32_t n, int32_t w, int32_t h) {
    if (!factory_ || !mainSurface_ || !OutsideSurfaceSizeFits(w, h)) return false;
    ISurface* s = factory_->CreatePixelOnly(w, h, mainSurface_->GetBitsPerPixel());
    return s && GiveSurface(n, s);
}

// Unlike NewSurfaceLike, a source with alpha gives a copy with both colour and alpha, even if it
// had alpha only. The pixels are copied before sprite n changes its surface, so n and m may be the
// same number.
bool CSpriteManager::CreateCopy(int32_t n, int32_t m) {
    Sprite* from = current_.Find(m);
    if (!from || !from->surface || !factory_ || !graph_) return false;
    ISurface* t = from->surface;
    const int w = t->GetWidth(), h = t->GetHeight(), bpp = t->GetBitsPerPixel();
    ISurface* s = t->HasAMap() ? factory_->Create(w, h, bpp) : factory_->CreatePixelOnly(w, h, bpp);
    if (!s) return false;
    graph_->CopyWithAlphaMap(s, 0, 0, t, 0, 0, w, h);
    return GiveSurface(n, s);
}

bool CSpriteManager::SaveCG(int32_t n, const char* fileName, IEncodeCG* encoder) {
    if (!fileName || n <= 0) return false;
    Sprite* sp = current_.Find(n);
    ISurface* s = sp ? sp->surface : nullptr;
    if (!encoder || !s) return false;
    IMemory* memory = encoder->Encode(s, nullptr);
    if (!memory) return false;
    // The file takes the old one's place only when every byte was written.
    base::CFileWriter out;
    const int size = memory->GetSize();
    // A negative size is refused before the file is opened, as the cast to uint32_t would turn it
    // into a huge length. The result of Close counts too, and every failure ends in Discard.
    bool ok = size >= 0 && out.Open(fileName);
    if (ok) ok = out.Write(memory->GetBuffer(), uint32_t(size));
    if (ok)
        ok = out.Close();
    else
        out.Discard();
    memory->Release();
    return ok;
}

// -1 stands for "no value" and cannot be mistaken for an alpha of 0 to 255. The depth must be 32
// because alpha is read as the fourth byte of the pixel.
int32_t CSpriteManager::GetAMapValue(int32_t n, int32_t x, int32_t y) {
    Sprite* sp = current_.Find(n);
    ISurface* s = sp ? sp->surface : nullptr;
    if (!s || !s->HasAMap() || s->GetBitsPerPixel() != 32) return -1;
    if (x < 0 || x >= s->GetWidth() || y < 0 || y >= s->GetHeight()) return -1;
    const uint8_t* p = s->GetPixelAddress(x, y);
    return p ? p[3] : -1;
}

// Bytes lie in the order blue, green, red. Null outputs are skipped, and on false none is written.
bool CSpriteManager::GetPixelValue(int32_t n, int32_t x, int32_t y, int32_t* r, int32_t* g, int32_t* b) {
    Sprite* sp = current_.Find(n);
    ISurface* s = sp ? sp->surface : nullptr;
    if (!s || !s->HasPixel()) return false;
    if (x < 0 || x >= s->GetWidth() || y < 0 || y >= s->GetHeight()) return false;
    const uint8_t* p = s->GetPixelAddress(x, y);
    if (!p) return false;
    if (r) *r = p[2];
    if (g) *g = p[1];
    if (b) *b = p[0];
    return true;
}

// Loads the CG just to read its facts and then drops the reference. With a null out it still tells
// whether the CG can be loaded.
bool CSpriteManager::GetCGMetrics(const char* name, CGMetrics* out) {
    ICGManager* cg = cgmanager::GetManager();
    ISurface* s = cg && name ? cg->LoadSurface(name) : nullptr;
    if (!s) return false;
    if (out) {
        out->width = s->GetWidth();
        out->height = s->GetHeight();
        out->bitsPerPixel = s->GetBitsPerPixel();
        out->pitch = s->GetPitch();
        out->alphaPitch = s->GetAMapPitch();
        out->hasPixel = s->HasPixel();
        out->hasAlpha = s->HasAMap();
    }
    s->Release();
    return true;
}

// The encoder is made at the first save and kept for later ones.
bool CPLAX::SP_SaveCG(int n, const char* path) {
    if (!spriteManager_) return false;
    if (!encoder_) encoder_ = encodecg::CreateInterface(IID_EncodeQNT);
    if (!encoder_) return false;
    return spriteManager_->SaveCG(n, path, encoder_);
}

namespace {
// One axis of a copy from source position s to destination position d over
// len pixels, cut to both extents at once so the mapping d - s stays fixed;
// false when nothing is left.
bool ClipAxis(int64_t& d, int64_t& s, int64_t& len, int64_t destExtent, int64_t sourceExtent) {
    // Example: d = 4, s = -2, len = 10, destination 13, source 11. The shift is -6, lo = max(4, 0,
    // 6) = 6 and hi = min(14, 13, 17) = 13, so d = 6, s = 0 and len = 7. A zero or negative len
    // gives hi <= lo and returns false with the arguments unchanged.
    const int64_t shift = s - d;  // source = destination + shift
    int64_t lo = std::max<int64_t>({d, 0, -shift});
    int64_t hi = std::min<int64_t>({d + len, destExtent, sourceExtent - shift});
    if (hi <= lo) return false;
    d = lo;
    s = lo + shift;
    len = hi - lo;
    return true;
}
}  // namespace

// Nothing is mixed: a source pixel whose alpha reaches the threshold replaces the destination's
// three colour bytes, and others leave them alone. The destination's alpha byte is never written.
void CPLAX::CG_BlendAMapBin(int dest, int dx, int dy, int src, int sx, int sy, int w, int h, int threshold) {
    if (!getSurface_) return;
    ISurface* D = getSurface_->Change(dest);
    if (!D || !D->HasPixel()) return;
    ISurface* S = getSurface_->Change(src);
    if (!S || !S->HasPixel() || !S->HasAMap()) return;
    // One intersection of the request with both surfaces: a source origin
    // left of or above the source can no longer push the writes past the
    // destination's right or bottom edge.
    int64_t x = dx, y = dy, u = sx, v = sy, cw = w, ch = h;
    if (!ClipAxis(x, u, cw, D->GetWidth(), S->GetWidth())) return;
    if (!ClipAxis(y, v, ch, D->GetHeight(), S->GetHeight())) return;
    // The clamp gives both ends a meaning: 300 becomes 255 and takes only fully opaque pixels,
    // while -5 becomes 0 and takes every pixel.
    const int limit = std::clamp(threshold, 0, 255);
    for (int64_t row = 0; row < ch; ++row)
        for (int64_t col = 0; col < cw; ++col) {
            // No bounds test is needed per pixel, because ClipAxis has already kept both positions
            // inside their surfaces; this also makes the casts to int lossless.
            const uint8_t* s = S->GetPixelAddress(int(u + col), int(v + row));
            uint8_t* d = D->GetPixelAddress(int(x + col), int(y + row));
            if (s[3] >= limit) d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
}

void CPLAX::CG_RotateRGB(int n, int x, int y, int w, int h, int count) {
    if (!getSurface_) return;
    ISurface* s = getSurface_->Change(n);
    if (!s || !s->HasPixel()) return;
    // The ends are exclusive and summed in 64 bits, so x and w both at INT_MAX do not overflow. x
    // = -2 with w = 4 covers columns 0 and 1.
    const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + w, s->GetWidth());
    const int64_t y1 = std::min<int64_t>(int64_t(y) + h, s->GetHeight());
    if (x1 <= x0 || y1 <= y0) return;
    // The remainder keeps the sign of count: 4 gives 1 and takes the first branch below, while 2,
    // -1 and -2 all take the second. Multiples of 3 change nothing.
    const int r = count % 3;
    if (r == 0) return;
    for (int64_t py = y0; py < y1; ++py)
        for (int64_t px = x0; px < x1; ++px) {
            uint8_t* p = s->GetPixelAddress(int(px), int(py));
            // All three bytes are saved first, since each write would destroy a value still
            // needed. Blue, green, red of 1, 2, 3 become 3, 1, 2 in the first branch and 2, 3, 1
            // in the second; alpha stays.
            const uint8_t b = p[0], g = p[1], red = p[2];
            if (r == 1)
                p[2] = g, p[1] = b, p[0] = red;
            else
                p[2] = b, p[1] = red, p[0] = g;
        }
}

}  // namespace dravel
