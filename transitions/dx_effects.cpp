/*
 * Renders the change from one picture to another by refilling two dynamic vertex buffers for the
 * given rate and drawing one over the other. A factory at the end picks the effect by number; Init
 * must then create the buffers before Draw can lock them. Each Draw writes and unlocks both
 * buffers first, then passes them back to front to DrawBuffer, which sets the texture, the blend
 * states and the stream. The buffers live in the default pool, so OnLostDevice has to run before a
 * device reset and OnResetDevice after it.
 */
#include "transitions/dx_effects.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace viewtrans {

using namespace d3d9;

namespace {
// The cast truncates, so a rate of 0.5 gives int(127.5) = 127. The clamp keeps a rate slightly
// outside 0..1 from wrapping round the byte.
uint32_t ByteAlpha(float rate) { return uint32_t(std::clamp(int(rate * 255.0f), 0, 255)); }
}  // namespace

// The counts come from the constructor, or from an override that sets them before calling this. A
// count of zero creates no buffer and still succeeds.
bool CDXTransitionType::Init(int width, int height) {
    w_ = width, h_ = height;
    return first_.Create(firstCount_) && second_.Create(secondCount_);
}

// Release also zeroes the vertex counts, so after this OnResetDevice finds nothing to rebuild
// until Init runs again.
bool CDXTransitionType::Finish() {
    first_.Release();
    second_.Release();
    return true;
}

bool CDXTransitionType::OnLostDevice() {
    first_.ReleaseObject();
    second_.ReleaseObject();
    return true;
}

// Rebuilds each buffer from the vertex count it remembers. Create takes that count by value, which
// matters because its own Release zeroes the member passed in. The new buffers hold no vertices
// until the next Draw fills them.
bool CDXTransitionType::OnResetDevice() {
    for (DXVertexBuffer* vb : {&first_, &second_})
        if (vb->vertexCount >= 1 && !vb->Create(vb->vertexCount)) return false;
    return true;
}

// Corner order is top left, top right, bottom left, bottom right, which a triangle strip turns
// into two triangles. Any other order would fold the quad.
void CDXTransitionType::Quad(ScreenVertex* v, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                             float v1, uint32_t alpha) {
    v[0] = MakeVertex(x0, y0, u0, v0, alpha);
    v[1] = MakeVertex(x1, y0, u1, v0, alpha);
    v[2] = MakeVertex(x0, y1, u0, v1, alpha);
    v[3] = MakeVertex(x1, y1, u1, v1, alpha);
}

// Maps the whole texture onto the whole picture area. The alpha only shows when the buffer is
// drawn with a blended kind; the opaque kinds ignore it.
bool CDXTransitionType::FillScreenQuad(DXVertexBuffer& vb, uint32_t alpha) {
    ScreenVertex* v = vb.Lock();
    if (!v) return false;
    Quad(v, float(x_), float(y_), float(x_ + w_), float(y_ + h_), 0, 0, 1, 1, alpha);
    vb.Unlock();
    return true;
}

// Both branches write the blend switch, the two factors and the alpha operation, so nothing
// carries over from the kind drawn before. The cache drops the calls that would change nothing.
// The buffer must already be unlocked.
bool CDXTransitionType::DrawBuffer(DXVertexBuffer& vb, IDirect3DTexture9* texture, DXStateCache& c, Kind kind,
                                   D3DPRIMITIVETYPE type, int prims) {
    IDirect3DDevice9* d = CurrentDevice();
    if (!d) return false;
    d->SetTexture(0, texture);
    // With the depth test off, the buffer drawn later covers the earlier one whatever depth its
    // vertices carry.
    c.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    c.SetRenderState(D3DRS_ZWRITEENABLE, 0);
    c.SetTextureStageState(D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    c.SetTextureStageState(D3DTSS_COLORARG1, D3DTA_TEXTURE);
    const bool blended = kind == Kind::Blended || kind == Kind::BlendedArg2;
    if (blended) {
        // The result is source x a + target x (1 - a), with a taken from the vertex colour and not
        // from the texture: alpha 127 gives the new picture 127/255 of the weight.
        c.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        c.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        c.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        if (kind == Kind::Blended) {
            c.SetTextureStageState(D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            c.SetTextureStageState(D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        } else {
            // Gives the same alpha as the branch above, but passes it through the second argument
            // instead of the first.
            c.SetTextureStageState(D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
            c.SetTextureStageState(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        }
    } else {
        c.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        c.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        c.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        c.SetTextureStageState(D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    // Only OpaqueSmooth, used for stretched or turned quads, interpolates between texels. The
    // other kinds take the nearest one, which keeps unscaled pictures sharp.
    const uint32_t filter = kind == Kind::OpaqueSmooth ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    c.SetSamplerState(D3DSAMP_MAGFILTER, filter);
    c.SetSamplerState(D3DSAMP_MINFILTER, filter);
    c.SetSamplerState(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    c.SetSamplerState(D3DSAMP_MAXANISOTROPY, 1);
    if (!c.SetStream(vb)) return false;
    // An effect may have nothing to draw in a frame; zero primitives skip the call and still count
    // as success.
    if (prims > 0) d->DrawPrimitive(type, 0, uint32_t(prims));
    return true;
}

// --- CrossFade ---

bool CDXTransitionCrossFade::Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) {
    // The picture left goes down opaque, then the one coming in is blended over it with the rate
    // as alpha. Swapping the two draws would hide the blended one completely.
    if (!FillScreenQuad(first_, ByteAlpha(rate)) || !FillScreenQuad(second_)) return false;
    return DrawBuffer(second_, t2, c, Kind::Opaque, D3DPT_TRIANGLESTRIP, 2) &&
           DrawBuffer(first_, t1, c, Kind::Blended, D3DPT_TRIANGLESTRIP, 2);
}

// --- Blinds ---

bool CDXTransitionBlind::Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) {
    const float w = float(w_), h = float(h_);
    // The front runs from -224 at rate 0 to at least s at rate 1, in steps of 16. With s = 800 and
    // rate 0.5, int(1024 x 0.5) = 512 is already a multiple of 16, so the front is 512 - 224 =
    // 288.
    auto front = [rate](int s) { return ((int(float(s + 224) * rate) + 15) & ~15) - 224; };
    const int pw = front(w_), ph = front(h_);
    ScreenVertex* v = first_.Lock();
    if (!v) return false;
    int n = 0;
    const int cap = first_.vertexCount;
    auto column = [&](int x0, int x1) {
        // One direction needs at most 15 slats and one solid part, 16 x 6 = 96 vertices, which is
        // the size the constructor asks for; both directions need 192. More slats would need a
        // larger buffer, or this test drops them.
        if (n + 6 > cap) return;
        const float a = float(x_ + x0), b = float(x_ + x1), top = float(y_), bottom = float(y_ + h_);
        const ScreenVertex lt = MakeVertex(a, top, float(x0) / w, 0), rt = MakeVertex(b, top, float(x1) / w, 0),
                           lb = MakeVertex(a, bottom, float(x0) / w, 1), rb = MakeVertex(b, bottom, float(x1) / w, 1);
        v[n++] = lt, v[n++] = rt, v[n++] = lb, v[n++] = rt, v[n++] = rb, v[n++] = lb;
    };
    auto row = [&](int y0, int y1) {
        if (n + 6 > cap) return;
        const float a = float(y_ + y0), b = float(y_ + y1), left = float(x_), right = float(x_ + w_);
        const ScreenVertex lt = MakeVertex(left, a, 0, float(y0) / h), rt = MakeVertex(right, a, 1, float(y0) / h),
                           lb = MakeVertex(left, b, 0, float(y1) / h), rb = MakeVertex(right, b, 1, float(y1) / h);
        v[n++] = lt, v[n++] = rt, v[n++] = lb, v[n++] = lb, v[n++] = rt, v[n++] = rb;
    };
    // Ahead of the front, slats start every 16 pixels and get thinner: 15 pixels wide at k = 0, 1
    // pixel at k = 14. With a front at 288 they begin at 288, 304 and so on up to 512.
    for (int k = 0; k < 15; ++k) {
        if (columns_) {
            const int s = pw + 16 * k;
            // Starts are multiples of 16 and slats at most 15 wide, so one that starts below 0
            // also ends below 0, and skipping it loses nothing visible. At the far side the slat
            // is cut to the picture.
            if (s >= 0 && s < w_) column(s, std::min(s + 15 - k, w_));
        }
        if (rows_) {
            const int s = ph + 16 * k;
            if (s >= 0 && s < h_) row(s, std::min(s + 15 - k, h_));
        }
    }
    // Behind the front the coming picture is solid. With both directions on, the areas overlap,
    // which does no harm because they are drawn opaque from the same texture positions.
    if (columns_ && pw > 0 && w_ > 0) column(0, std::min(pw, w_));
    if (rows_ && ph > 0 && h_ > 0) row(0, std::min(ph, h_));
    first_.Unlock();
    written_ = n / 3;
    if (!FillScreenQuad(second_)) return false;
    // Only the triangles written this frame: the rest of a discarded buffer is undefined.
    return DrawBuffer(second_, t2, c, Kind::Opaque, D3DPT_TRIANGLESTRIP, 2) &&
           DrawBuffer(first_, t1, c, Kind::Opaque, D3DPT_TRIANGLELIST, written_);
}

// --- Soft wipes ---

bool CDXTransitionSoftWipe::Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) {
    const bool horizontal = from_ == From::Left || from_ == From::Right;
    const int S = horizontal ? w_ : h_;
    // The travel is the picture length plus the band length, so the band can enter from the
    // starting edge and leave fully at the other. For S = 800 and rate 0.5, raw = 527, giving a
    // solid part of 273 and a band of 254.
    const int raw = int(float(S + 254) * rate);
    int solid, band;
    uint32_t edge, far = 0;
    if (raw < 254) {
        // While the band is still entering there is no solid part, and the alpha at the edge
        // equals the band's length: raw 105 fades from 105 to 0 over 105 pixels, one step per
        // pixel.
        solid = 0, band = raw, edge = uint32_t(std::clamp(raw, 0, 255));
    } else {
        solid = raw - 254, band = 254, edge = 255;
    }
    if (solid + band > S) {
        // The band is cut at the far edge, and its end alpha is raised to keep the slope of one
        // step per pixel. For S = 800 and rate 0.9, raw = 948 and solid = 694, so band = 106 and
        // far = -107 & 0xFF = 149, which is 255 - 106.
        band = S - solid;
        far = uint32_t(solid - S - 1) & 0xFF;
    }
    // Distances from the starting edge and their alphas.
    const int dist[3] = {0, solid, solid + band};
    // With no solid part the first two distances are both 0, so the quad starting at alpha 255 has
    // no area and the visible fade starts at edge.
    const uint32_t alpha[3] = {255, edge, far};
    const float w = float(w_), h = float(h_);
    ScreenVertex* v = first_.Lock();
    if (!v) return false;
    auto put = [&](int i, float px, float py, uint32_t a) {
        v[i] = MakeVertex(float(x_) + px, float(y_) + py, px / w, py / h, a);
    };
    // Three pairs of vertices form a strip of four triangles, the solid part and the band. Right
    // and Bottom walk the distances backwards so that the coordinates still increase and the
    // triangles keep the same winding as for Left and Top.
    for (int j = 0; j < 3; ++j) {
        switch (from_) {
            case From::Left: {
                const float x = float(dist[j]);
                put(2 * j, x, h, alpha[j]), put(2 * j + 1, x, 0, alpha[j]);
                break;
            }
            case From::Right: {
                const int i = 2 - j;  // band end first
                const float x = float(w_ - dist[i]);
                put(2 * j, x, h, alpha[i]), put(2 * j + 1, x, 0, alpha[i]);
                break;
            }
            case From::Top: {
                const float y = float(dist[j]);
                put(2 * j, 0, y, alpha[j]), put(2 * j + 1, w, y, alpha[j]);
                break;
            }
            case From::Bottom: {
                const int i = 2 - j;
                const float y = float(h_ - dist[i]);
                put(2 * j, 0, y, alpha[i]), put(2 * j + 1, w, y, alpha[i]);
                break;
            }
        }
    }
    first_.Unlock();
    if (!FillScreenQuad(second_)) return false;
    return DrawBuffer(second_, t2, c, Kind::Opaque, D3DPT_TRIANGLESTRIP, 2) &&
           DrawBuffer(first_, t1, c, Kind::Blended, D3DPT_TRIANGLESTRIP, 4);
}

// --- StretchLR ---

bool CDXTransitionStretchLR::Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) {
    // Both directions share one split position: the first buffer is left of it, the second right
    // of it. For a width of 800 and rate 0.25 the split is at 200, or at 600 from the right. Each
    // side shows its whole picture squeezed into its part, and fromRight_ swaps the textures to
    // match.
    const float r = fromRight_ ? 1.0f - rate : rate;
    const int s = int(float(w_) * r);
    ScreenVertex* v = first_.Lock();
    if (!v) return false;
    Quad(v, float(x_), float(y_), float(x_ + s), float(y_ + h_), 0, 0, 1, 1);
    first_.Unlock();
    if (!(v = second_.Lock())) return false;
    Quad(v, float(x_ + s), float(y_), float(x_ + w_), float(y_ + h_), 0, 0, 1, 1);
    second_.Unlock();
    return DrawBuffer(second_, fromRight_ ? t1 : t2, c, Kind::OpaqueSmooth, D3DPT_TRIANGLESTRIP, 2) &&
           DrawBuffer(first_, fromRight_ ? t2 : t1, c, Kind::OpaqueSmooth, D3DPT_TRIANGLESTRIP, 2);
}

// --- RotateZ ---

bool CDXTransitionRotateZ::Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) {
    float angle = rate * 360.0f;
    if (reverse_) angle = -angle;
    // When out_ is set, the picture left shrinks while turning over the coming one; otherwise the
    // coming one grows while turning over the picture left. Either way it makes one full turn: at
    // rate 0.25 it stands at 90 degrees, at scale 0.75 or 0.25.
    const float scale = out_ ? 1.0f - rate : rate;
    const int cx = w_ / 2, cy = h_ / 2;
    const float co = std::cos(Radians(angle)), si = std::sin(Radians(angle));
    if (!FillScreenQuad(first_)) return false;
    ScreenVertex* v = second_.Lock();
    if (!v) return false;
    const float dx[4] = {float(-cx), float(cx), float(-cx), float(cx)};
    const float dy[4] = {float(-cy), float(-cy), float(cy), float(cy)};
    for (int i = 0; i < 4; ++i) {
        // Each corner is turned about the centre, then scaled. Screen y points down, so a positive
        // angle turns clockwise. The corners follow strip order, which lets the bits of i serve as
        // texture coordinates.
        const float x = float(cx) + scale * (dx[i] * co - dy[i] * si);
        const float y = float(cy) + scale * (dx[i] * si + dy[i] * co);
        v[i] = MakeVertex(float(x_) + x, float(y_) + y, float(i & 1), float(i >> 1));
    }
    second_.Unlock();
    return DrawBuffer(first_, out_ ? t1 : t2, c, Kind::Opaque, D3DPT_TRIANGLESTRIP, 2) &&
           DrawBuffer(second_, out_ ? t2 : t1, c, Kind::OpaqueSmooth, D3DPT_TRIANGLESTRIP, 2);
}

// --- ZoomInCrossFade ---

bool CDXTransitionZoomInCrossFade::Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c,
                                        float rate) {
    const uint32_t a = ByteAlpha(rate);
    const float q = rate * rate;
    // The margins E and F grow with the square of the rate, slowly at first. For a width of 800
    // and rate 0.5, q = 0.25 and dw = 600, so E = 100 and the quad runs from -100 to 900. The
    // leaving picture thus swells while its alpha falls from 255 to 0.
    const float dw = std::max(float(w_) * (1.0f - q), 1.0f), dh = std::max(float(h_) * (1.0f - q), 1.0f);
    const float E = (float(w_) - dw) / 2.0f, F = (float(h_) - dh) / 2.0f;
    if (!FillScreenQuad(first_)) return false;
    ScreenVertex* v = second_.Lock();
    if (!v) return false;
    Quad(v, float(x_) - E, float(y_) - F, float(x_ + w_) + E, float(y_ + h_) + F, 0, 0, 1, 1, 255 - a);
    second_.Unlock();
    return DrawBuffer(first_, t1, c, Kind::Opaque, D3DPT_TRIANGLESTRIP, 2) &&
           DrawBuffer(second_, t2, c, Kind::Blended, D3DPT_TRIANGLESTRIP, 2);
}

// --- ZoomStar ---

bool CDXTransitionZoomStar::Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c, float rate) {
    const float t = grow_ ? rate : 1.0f - rate;
    const int cx = w_ / 2, cy = h_ / 2;
    const float step = six_ ? 60.0f : 72.0f;
    // R is the tip distance at t = 1. For 800 x 600 and five points it is max(300 / cos 72, 400 x
    // tan 72), about 1231; squaring t leaves a quarter of that at t = 0.5.
    const float R = std::max(float(cy) / std::cos(Radians(step)), float(cx) * std::tan(Radians(step)));
    const float radius = R * t * t;
    // 270 degrees points up on screen, so the first tip starts at the top and returns there after
    // a full turn.
    const float turn = t * 360.0f + 270.0f;
    Vec2 p[6];
    for (int i = 0; i < (six_ ? 6 : 5); ++i) {
        const float a = Radians(turn + float(i) * step);
        p[i] = {float(cx) + radius * std::cos(a), float(cy) + radius * std::sin(a)};
    }
    ScreenVertex* v = first_.Lock();
    if (!v) return false;
    const float w = float(w_), h = float(h_);
    // Texture coordinates come from the screen position, so the picture stands still and the star
    // acts as a moving window onto it.
    auto put = [&](int i, Vec2 q) { v[i] = MakeVertex(float(x_) + q.x, float(y_) + q.y, q.x / w, q.y / h); };
    int n = 0;
    if (six_) {
        // Two overlapping triangles, of the even and the odd tips, make the six-pointed star.
        for (int i : {0, 2, 4, 1, 3, 5}) put(n++, p[i]);
    } else {
        // The five-pointed star is built from two arrow shapes of two triangles each, joined at
        // the inner corners x5 and x6. They overlap in the middle, which opaque drawing allows.
        const Vec2 x5 = IntersectSegments(p[2], p[4], p[1], p[3]);
        const Vec2 x6 = IntersectSegments(p[0], p[3], p[2], p[4]);
        for (Vec2 q : {p[0], p[2], x5, p[3], p[0], x5, x6, p[1], p[3], p[4], p[1], x6}) put(n++, q);
    }
    first_.Unlock();
    if (!FillScreenQuad(second_)) return false;
    return DrawBuffer(second_, grow_ ? t2 : t1, c, Kind::Opaque, D3DPT_TRIANGLESTRIP, 2) &&
           DrawBuffer(first_, grow_ ? t1 : t2, c, Kind::Opaque, D3DPT_TRIANGLELIST, n / 3);
}

// --- CrossFadeUneuneY ---

bool CDXTransitionCrossFadeUneuneY::Init(int width, int height) {
    // 18 vertices per row; a height whose count would not fit is refused.
    if (height < 0 || height > (1 << 22) / 18) return false;
    // The counts must be set before the base Init, which creates the buffers from them. A row
    // takes three quads of six vertices, so a height of 720 needs 12960.
    firstCount_ = secondCount_ = 18 * height;
    return CDXTransitionType::Init(width, height);
}

bool CDXTransitionCrossFadeUneuneY::Draw(IDirect3DTexture9* t1, IDirect3DTexture9* t2, DXStateCache& c,
                                         float rate) {
    // The row loop divides by the height, and a height of zero has no buffers to lock.
    if (h_ <= 0) return false;
    const int k = int(rate * 255.0f);
    // The source row moves on by this offset and wraps round, so at rate 1 it equals the height
    // and each row shows itself again.
    const int o = scroll_ ? int(float(h_) * rate) : 0;
    const float A = amplitude_ * float(w_);
    // The swing rises from 0 to its full size at rate 0.5 and falls back to 0, so both ends show
    // straight rows.
    const float e = rate < 0.5f ? 2.0f * rate : 2.0f * (1.0f - rate);
    const float b = rate * 1440.0f;
    ScreenVertex* v2 = second_.Lock();
    if (!v2) return false;
    ScreenVertex* v1 = first_.Lock();
    if (!v1) {
        // A buffer left locked could not be drawn or refilled, so the first lock is undone before
        // giving up.
        second_.Unlock();
        return false;
    }
    const float w = float(w_), h = float(h_);
    auto rowQuads = [&](ScreenVertex* v, int i, int r, int d, uint32_t alpha) {
        const float top = float(y_ + i), bottom = top + 1.0f, v0 = float(r) / h, vv1 = float(r + 1) / h;
        // Three copies lie side by side, one width apart. The table's largest amplitude is 0.5, so
        // a row shifts by at most half the width and the neighbours fill the gap.
        for (int q = 0; q < 3; ++q) {
            const float left = float(x_ + d + (q - 1) * w_), right = left + w;
            const ScreenVertex lt = MakeVertex(left, top, 0, v0, alpha), rt = MakeVertex(right, top, 1, v0, alpha),
                               lb = MakeVertex(left, bottom, 0, vv1, alpha),
                               rb = MakeVertex(right, bottom, 1, vv1, alpha);
            ScreenVertex* p = v + 6 * q;
            p[0] = lt, p[1] = rt, p[2] = lb, p[3] = rt, p[4] = rb, p[5] = lb;
        }
    };
    // Both pictures are blended, so what the target already holds keeps a share: about a quarter
    // at rate 0.5.
    const uint32_t a1 = uint32_t(std::clamp(k, 0, 255)), a2 = 255 - a1;
    for (int i = 0; i < h_; ++i) {
        const int r = (i + o) % h_;
        // Two waves run down the picture being left and one down the coming one, a quarter turn
        // apart; over the transition both move on by four turns.
        const int d2 = int(std::sin(Radians(b + float((720 * i) / h_))) * A * e);
        const int d1 = int(std::sin(Radians(b + 90.0f + float((360 * i) / h_))) * A * e);
        rowQuads(v2 + 18 * i, i, r, d2, a2);
        rowQuads(v1 + 18 * i, i, r, d1, a1);
    }
    first_.Unlock();
    second_.Unlock();
    return DrawBuffer(second_, t2, c, Kind::BlendedArg2, D3DPT_TRIANGLELIST, 6 * h_) &&
           DrawBuffer(first_, t1, c, Kind::BlendedArg2, D3DPT_TRIANGLELIST, 6 * h_);
}

// --- the type table, Direct3D column ---

std::unique_ptr<CDXTransitionType> MakeDXEffect(int type) {
    static const float kAmplitude[4] = {0.5f, 0.25f, 0.125f, 0.0625f};
    CDXTransitionType* t = nullptr;
    switch (type) {
        case 7: t = new (std::nothrow) CDXTransitionBlindTB; break;
        case 8: t = new (std::nothrow) CDXTransitionBlindLR; break;
        case 9: t = new (std::nothrow) CDXTransitionBlindTBLR; break;
        case 12: t = new (std::nothrow) CDXTransitionCrossFadeTB; break;
        case 13: t = new (std::nothrow) CDXTransitionCrossFadeBT; break;
        case 14: t = new (std::nothrow) CDXTransitionZoomStar(true, false); break;
        case 15: t = new (std::nothrow) CDXTransitionZoomStar(false, false); break;
        case 16: t = new (std::nothrow) CDXTransitionZoomStar(true, true); break;
        case 17: t = new (std::nothrow) CDXTransitionZoomStar(false, true); break;
        case 20: t = new (std::nothrow) CDXTransitionRotateZ(true, true); break;
        case 21: t = new (std::nothrow) CDXTransitionRotateZ(false, true); break;
        case 22: t = new (std::nothrow) CDXTransitionRotateZ(true, false); break;
        case 23: t = new (std::nothrow) CDXTransitionRotateZ(false, false); break;
        case 39: t = new (std::nothrow) CDXTransitionCrossFadeUneuneY(true, kAmplitude[0]); break;
        case 43: t = new (std::nothrow) CDXTransitionStretchLR(false); break;
        case 44: t = new (std::nothrow) CDXTransitionStretchLR(true); break;
        case 45: t = new (std::nothrow) CDXTransitionCrossFadeLR; break;
        case 46: t = new (std::nothrow) CDXTransitionCrossFadeRL; break;
        case 48: t = new (std::nothrow) CDXTransitionZoomInCrossFade; break;
        // Without this case the default would give 53 a cross-fade. Type 39 uses the 0.5
        // amplitude, and 54 to 56 start at the second entry.
        case 53: break;
        case 54: case 55: case 56:
            t = new (std::nothrow) CDXTransitionCrossFadeUneuneY(true, kAmplitude[type - 53]);
            break;
        case 57: case 58: case 59: case 60:
            t = new (std::nothrow) CDXTransitionCrossFadeUneuneY(false, kAmplitude[type - 57]);
            break;
        default:
            if (type >= 1 && type <= 60) t = new (std::nothrow) CDXTransitionCrossFade;
            break;
    }
    return std::unique_ptr<CDXTransitionType>(t);
}

}  // namespace viewtrans
