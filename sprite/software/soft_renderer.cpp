/*
 * Draws a sprite set onto a surface in one pass: the sprites the set hands over are sorted into
 * list_, the target is cleared, and each sprite goes through a blit picked by a bit key or, with
 * transformMode 1, through a quad rasterizer picked by another. Pixel totals travel as 64-bit
 * references down to DrawSpriteList, and RenderView alone stores them. A screen change renders two
 * sets into the surfaces of a transition object, which then mixes them. That object comes from a
 * program-wide factory function, which must be set before CreateTransition can make one.
 */
#include "sprite/software/soft_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/cpu.h"
#include "sprite/core/helpers.h"

namespace dravel {

namespace {
IInterface* (*g_transitionSource)(const InterfaceID&) = nullptr;

int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : int32_t(v); }
}  // namespace

// Affects later creations only; a transition already made stays with its renderer. Null takes the
// source out again.
void SetViewTransitionSource(IInterface* (*create)(const InterfaceID& id)) { g_transitionSource = create; }

IInterface* NewTransitionObject(const InterfaceID& id) { return g_transitionSource ? g_transitionSource(id) : nullptr; }

CSoftRenderer::CSoftRenderer() {
    simd_ = cpu::IsSSESupported() && cpu::IsSSE2Supported();
    tables_ = new BlendTables;
    BuildBlendTables(*tables_);
}

CSoftRenderer::~CSoftRenderer() {
    SafeRelease(transition_);
    delete tables_;
}

bool CSoftRenderer::CreateTransition(int width, int height) {
    SafeRelease(transition_);
    // No transitions component in this program: frames are drawn, transitions are not.
    if (!g_transitionSource) return true;
    // The new object's first reference passes to transition_ without an AddRef; the next
    // CreateTransition or the destructor gives it back. The cast is unchecked, so the source must
    // answer this id with an IViewTransition.
    transition_ = static_cast<IViewTransition*>(g_transitionSource(IID_ViewTransition));
    if (!transition_) return false;
    return transition_->Create(width, height);
}

bool CSoftRenderer::RenderView(ISurface* target, int offsetX, int offsetY, SpriteSet& set) {
    int64_t opaque = 0, blended = 0;
    Draw(target, offsetX, offsetY, set, opaque, blended);
    // The counts are int32 for their readers; a view of 2^31 pixels stops at the top.
    opaque_ = Saturate(opaque);
    blended_ = Saturate(blended);
    return true;
}

bool CSoftRenderer::RenderViewUncounted(ISurface* target, int offsetX, int offsetY, SpriteSet& set) {
    int64_t opaque = 0, blended = 0;
    Draw(target, offsetX, offsetY, set, opaque, blended);
    return true;
}

void CSoftRenderer::Draw(ISurface* target, int offsetX, int offsetY, SpriteSet& set, int64_t& opaque,
                         int64_t& blended) {
    list_.clear();
    set.CollectDrawList(list_);
    std::sort(list_.begin(), list_.end(), DrawSpriteBefore);
    const Rect rect{0, 0, target->GetWidth(), target->GetHeight()};
    DrawSpriteList(list_, target, rect, offsetX, offsetY, set, opaque, blended);
}

bool CSoftRenderer::UpdateTransition(ISurface* target, int offsetX, int offsetY, float rate, SpriteSet& current,
                                     SpriteSet& previous) {
    if (!transition_) return false;
    // This render is uncounted, so the counts describe the current view and not the sum of both.
    RenderViewUncounted(transition_->GetAfterSurface(), offsetX, offsetY, previous);
    RenderView(transition_->GetBeforeSurface(), offsetX, offsetY, current);
    return transition_->Update(target, rate);
}

void CSoftRenderer::DrawSpriteList(const std::vector<Sprite*>& list, ISurface* target, const Rect& rect,
                                   int offsetX, int offsetY, SpriteSet& set, int64_t& opaque, int64_t& blended) {
    if (graph_) graph_->Fill(target, rect.x, rect.y, rect.w, rect.h, 0, 0, 0);
    // Widened before the multiplication, so the product cannot overflow int32. The clear counts as
    // opaque pixels.
    opaque += int64_t(rect.w) * rect.h;
    const ClipRect clip{rect.x, rect.y, rect.w, rect.h};
    for (Sprite* sp : list) {
        // This path takes its place from the corners, so it skips the offset, the clipper and the
        // counts.
        if (sp->transformMode == 1) {
            DrawTransformedSprite(target, clip, *sp);
            continue;
        }
        ISurface* surface = sp->surface;
        if (!surface) continue;
        // Positions are script integers: the offset sum wraps as the int32 it is stored in.
        int X = int(uint32_t(sp->x) + uint32_t(offsetX)), Y = int(uint32_t(sp->y) + uint32_t(offsetY));
        const int W = surface->GetWidth(), H = surface->GetHeight();
        int sx = 0, sy = 0, w = W, h = H;
        const Rect& area = sp->area;
        // One positive side selects an area; otherwise the whole surface is used. A negative start
        // moves to 0 without shortening w: x -10 with w 50 on 100 columns draws columns 0 to 49.
        if (area.w > 0 || area.h > 0) {
            sx = area.x, sy = area.y, w = area.w, h = area.h;
            if (sx < 0) sx = 0;
            // An area that begins past the edge gets a negative width: x 120 with w 10 on 100
            // columns gives -20.
            if (int64_t(sx) + w > W) w = int(W - int64_t(sx));
            if (sy < 0) sy = 0;
            if (int64_t(sy) + h > H) h = int(H - int64_t(sy));
            // Compares the moved rectangle with the requested one: x -20 with w 10 became columns
            // 0 to 9, which share nothing with -20 to -11, so the sprite is skipped.
            if (area.w >= 1 && area.h >= 1 && !RectsOverlap(Rect{sx, sy, w, h}, area)) continue;
        }
        ISurface* clipper = nullptr;
        int cx = 0, cy = 0;
        if (Sprite* k = set.Find(sp->alphaClipper)) {
            if (!k->surface) continue;
            clipper = k->surface;
            // The clipper's own position, without the view offset.
            int kx = k->x, ky = k->y, kw = clipper->GetWidth(), kh = clipper->GetHeight();
            if (!ClipToRect(rect, kx, ky, cx, cy, kw, kh)) continue;
            // The clipper was first cut to the target, so clipping against what is left of it also
            // keeps the sprite inside the target.
            if (!ClipToRect(Rect{kx, ky, kw, kh}, X, Y, sx, sy, w, h)) continue;
            // cx and cy become the clipper pixel under the sprite's first drawn pixel: with kx 5
            // and X 10, cx grows by 5.
            cx += X - kx;
            cy += Y - ky;
        } else if (!ClipToRect(rect, X, Y, sx, sy, w, h)) {
            continue;
        }
        unsigned key = 0;
        // w is the clipped width, so a wide sprite with 3 columns showing also goes without SIMD.
        if (simd_ && w >= 4) key |= kBlitSIMD;
        const QuadColor& ad = sp->add;
        const QuadColor& mu = sp->multiply;
        if (ad.r || ad.g || ad.b || ad.a || mu.r != 255 || mu.g != 255 || mu.b != 255) key |= kBlitColor;
        if (clipper) key |= kBlitClip;
        if (sp->blendRate != 255) key |= kBlitBlend;
        if (surface->HasAMap()) key |= kBlitAlpha;
        // Other methods draw nothing but still reach the counting below.
        if (sp->drawMethod >= 0 && sp->drawMethod <= 3) {
            const BlitArgs args{target, X,  Y,  surface,       sx,           sy,     w,
                                h,      clipper, cx, cy, sp->blendRate, &sp->add, &sp->multiply, tables_};
            kBlit[unsigned(sp->drawMethod) * kBlitKeys + key](args);
        }
        if (key & (kBlitAlpha | kBlitBlend))
            blended += int64_t(w) * h;
        else
            opaque += int64_t(w) * h;
    }
}

void CSoftRenderer::DrawTransformedSprite(ISurface* target, const ClipRect& clip, const Sprite& sp) {
    if (!sp.surface) return;
    QuadCorner c[4];
    for (int i = 0; i < 4; ++i) c[i] = sp.corners[i];
    bool perspective = false;
    // Depths that differ by less than 0.0001 count as flat: 1 and 1.00005 do, 1 and 1.0001 do not.
    for (int i = 1; i <= 3 && !perspective; ++i) {
        const float d = c[0].z - c[i].z;
        perspective = std::fabs(d) >= 0.0001f;
    }
    // Truncation toward zero as the x86 conversion does; values out of range become INT_MIN.
    auto trunc = [](float v) {
        // The negated test also catches NaN, for which the cast would be undefined.
        if (!(v > -2147483649.0f && v < 2147483648.0f)) return INT32_MIN;
        return int32_t(v);
    };
    // Axis-aligned means that, in whole pixels, corners 0 and 2 share x, as do 1 and 3, while 0
    // and 1 share y, as do 2 and 3.
    const bool general = trunc(c[0].x) != trunc(c[2].x) || trunc(c[1].x) != trunc(c[3].x) ||
                         trunc(c[0].y) != trunc(c[1].y) || trunc(c[2].y) != trunc(c[3].y);
    const QuadColor mul = sp.multiply, add = sp.add;
    const uint32_t packedAdd = uint32_t(add.a & 255) << 24 | uint32_t(add.r & 255) << 16 |
                               uint32_t(add.g & 255) << 8 | uint32_t(add.b & 255);
    const bool color = packedAdd != 0 || (mul.r & 255) != 255 || (mul.g & 255) != 255 || (mul.b & 255) != 255;
    unsigned key = 0;
    if (color) key |= kKeyColor;
    if (sp.textureFilter == 1) key |= kKeyBilinear;
    if (simd_) key |= kKeySIMD;
    if (general) key |= kKeyEdgeTest;
    if (perspective) key |= kKeyPerspective;
    if (sp.blendRate != 255) key |= kKeyBlend;
    if (sp.surface->HasAMap()) key |= kKeyAlpha;
    // The corner and colour pointers lead to locals and are good only during the call; the texture
    // pointers lead into the sprite.
    const QuadArgs args{target, &clip,           &c[0],     &sp.tex[0], &c[1], &sp.tex[1], &c[2],
                        &sp.tex[2], &c[3], sp.blendRate, sp.surface, &add,  &mul,       tables_};
    rasterizers_[key](args);
}

}  // namespace dravel
