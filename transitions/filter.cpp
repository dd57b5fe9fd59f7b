// Blurs, noise and waves over the cross-fade. O is the picture leaving
// (after), N the one coming in (before). The blurs' widths are the pixel
// engine's radii; a radius of 0 copies unblurred.
#include "transitions/filter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "include/graph.h"
#include "transitions/crossfade_row.h"
#include "transitions/pixels.h"
#include "transitions/random.h"

namespace viewtrans {

using pixels::At;
using pixels::Trunc;

// Old surfaces are released before the arguments are checked, so even a refused size leaves none
// behind. If a later surface cannot be made, the earlier ones are released too: work_ is either
// full or empty.
template <int Count>
bool CWorkSurfaceTransition<Count>::Init(int w, int h) {
    Finish();
    if (!factory_ || w <= 0 || h <= 0) return false;
    for (ISurface*& s : work_) {
        s = factory_->CreatePixelOnly(w, h, 32);
        if (!s) {
            Finish();
            return false;
        }
    }
    width_ = w;
    height_ = h;
    return true;
}

// Runs at the start of Init, on its failure path and from the destructor, so it has to cope with
// entries that are already null.
template <int Count>
bool CWorkSurfaceTransition<Count>::Finish() {
    for (ISurface*& s : work_) SafeRelease(s);
    width_ = height_ = 0;
    return true;
}

// The member definitions live in this source file, so other files can link only the counts
// instantiated here; another count needs its own line.
template class CWorkSurfaceTransition<1>;
template class CWorkSurfaceTransition<2>;

namespace {

void CrossFadeInto(ISurface* w, ISurface* o, ISurface* n, int width, int height, float r) {
    const int k = Trunc(r * 255.0f);
    for (int y = 0; y < height; ++y) CrossFadeRow(At(w, 0, y), At(o, 0, y), At(n, 0, y), width, k);
}

}  // namespace

// ---- Blurs ----

int LineBlurRadius(float r, int w) {
    // Halving in integers gives 400 for widths 800 and 801. The falling side truncates before it
    // subtracts, so it rounds up: at width 800, rate 0.1 gives 80 but rate 0.9 gives 81.
    const int half = w / 2;
    if (r < 0.5f) return Trunc(r * float(half) * 2.0f);
    return half - Trunc(float(half) * (r - 0.5f) * 2.0f);
}

bool CTransitionLineBlur::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    if (!work_[0]) return false;
    const int w = width_, h = height_;
    CrossFadeInto(work_[0], o, nw, w, h, r);
    const int b = LineBlurRadius(r, w);
    if (b <= 0)
        Graph()->Copy(d, 0, 0, work_[0], 0, 0, w, h);
    else
        Graph()->CopyWidthBlur(d, 0, 0, work_[0], 0, 0, w, h, b);
    return true;
}

bool CTransitionColumnBlur::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    if (!work_[0]) return false;
    const int w = width_, h = height_;
    CrossFadeInto(work_[0], o, nw, w, h, r);
    const int b = LineBlurRadius(r, w);  // from the width here too
    if (b <= 0)
        Graph()->Copy(d, 0, 0, work_[0], 0, 0, w, h);
    else
        Graph()->CopyHeightBlur(d, 0, 0, work_[0], 0, 0, w, h, b);
    return true;
}

bool CTransitionFadeOutBlur::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    if (!work_[0]) return false;
    const int w = width_, h = height_;
    const int b = 1 + Trunc(48.0f * r);
    Graph()->CopyWidthBlur(work_[0], 0, 0, o, 0, 0, w, h, b);
    Graph()->CopyHeightBlur(d, 0, 0, work_[0], 0, 0, w, h, b);
    const int a = Trunc(r * 255.0f);
    // Squaring holds N back early on: at rate 0.5, a is 127 and the amount only 63. At rate 1 it
    // is 255, so no blurred O remains.
    Graph()->Blend(d, 0, 0, nw, 0, 0, w, h, a * a / 255);
    return true;
}

bool CTransitionCrossFadeBlur::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    if (!work_[0] || !work_[1]) return false;
    const int w = width_, h = height_;
    CrossFadeInto(work_[0], o, nw, w, h, r);
    int b = Trunc(r * 48.0f);
    // Folds the second half back: rate 0.75 gives 36, which becomes 12. The peak is 24 at the
    // middle, and both ends reach the plain copy below.
    if (b > 24) b = 48 - b;
    if (b <= 0) {
        Graph()->Copy(d, 0, 0, work_[0], 0, 0, w, h);
        return true;
    }
    // The second work surface holds the half-blurred picture, so neither pass reads the surface it
    // is writing.
    Graph()->CopyWidthBlur(work_[1], 0, 0, work_[0], 0, 0, w, h, b);
    Graph()->CopyHeightBlur(d, 0, 0, work_[1], 0, 0, w, h, b);
    return true;
}

// ---- Noise ----

bool CTransitionCrossFadeNoize::Init(int w, int h) {
    // The base Init must come first, since it makes the surface filled here. One draw is taken per
    // pixel, row by row, and its low byte becomes the grey; changing the loop order would change
    // the picture.
    if (!CNoiseTransition::Init(w, h)) return false;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = At(work_[0], 0, y);
        for (int x = 0; x < w; ++x, p += 4) p[0] = p[1] = p[2] = uint8_t(NextRandom());
    }
    return true;
}

CTransitionCrossFadeSepiaNoize::Colour CTransitionCrossFadeSepiaNoize::Sepia(int v) {
    // The third weight is 0.144, so the grey reaches 262.65 and is clamped.
    const float f = float(v);
    // The weights add up to 1.03, so 255 gives 262.65, and red becomes 262.65 * 240 / 255, cut to
    // 247.
    const float g = 0.299f * f + 0.587f * f + 0.144f * f;
    auto channel = [&](float scale) { return uint8_t(std::clamp(g * scale / 255.0f, 0.0f, 255.0f)); };
    return {channel(240.0f), channel(200.0f), channel(145.0f)};
}

bool CTransitionCrossFadeSepiaNoize::Init(int w, int h) {
    if (!CNoiseTransition::Init(w, h)) return false;
    Colour palette[256];
    for (int v = 0; v < 256; ++v) palette[v] = Sepia(v);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = At(work_[0], 0, y);
        for (int x = 0; x < w; ++x, p += 4) {
            const Colour& c = palette[NextRandom() & 255];
            p[0] = c.blue, p[1] = c.green, p[2] = c.red;
        }
    }
    return true;
}

bool CNoiseTransition::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    ISurface* noise = work_[0];
    if (!noise) return false;
    const int w = d->GetWidth(), h = d->GetHeight();
    // The base picture switches from O to N at 0.5 without a visible jump, because the noise laid
    // over it is at its full 255 there. At 0.25 its amount is 127.
    Graph()->Copy(d, 0, 0, r < 0.5f ? o : nw, 0, 0, w, h);
    const int a = std::clamp(Trunc(float(2.0f * std::min(r, 1.0f - r)) * 255.0f), 0, 255);
    const int nwid = noise->GetWidth(), nhgt = noise->GetHeight();
    // Each frame takes two draws, x before y, even when the noise amount is 0, so two frames at
    // the same rate can differ.
    const int ox = NextRandom() % nwid;
    const int oy = NextRandom() % nhgt;
    Graph()->CopyTextureWrapAlpha(d, 0, 0, w, h, noise, 0, 0, nwid, nhgt, ox, oy, a);
    return true;
}

// ---- Waves ----

bool CTransitionCrossFadeUneune::Init(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    try {
        columnOffset_.assign(size_t(w), 0);
        rowOffset_.assign(size_t(h), 0);
    } catch (const std::bad_alloc&) {
        columnOffset_.clear();
        rowOffset_.clear();
        return false;
    }
    width_ = w;
    height_ = h;
    return true;
}

bool CTransitionCrossFadeUneune::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = width_, h = height_;
    // After a failed allocation in Init the tables are empty while the sizes may still be those of
    // an earlier Init; comparing them refuses to draw.
    if (w <= 0 || int(columnOffset_.size()) != w || int(rowOffset_.size()) != h) return false;
    const int k = Trunc(r * 255.0f);
    const float f = 1.0f + 32.0f * std::min(r, 1.0f - r);
    // The swing peaks at w / 16 pixels: for width 800 it is 25 at rate 0.25 and 50 at 0.5. At the
    // ends it is 0, leaving a plain cross-fade.
    const int e = r < 0.5f ? Trunc(2.0f * r * float(w / 16)) : Trunc(2.0f * float(w / 16) * (1.0f - r));
    const float s = 1.0f / float(w);
    const float fe = float(e);
    // The wave makes f full turns across the width and is 0 at the middle column. Rows use the
    // same scale s, so both waves have the same length in pixels.
    for (int i = 0; i < w; ++i)
        columnOffset_[size_t(i)] = Trunc(fe * std::sin(s * float(i - w / 2) * 360.0f * f * kPi / 180.0f));
    for (int i = 0; i < h; ++i)
        rowOffset_[size_t(i)] = Trunc(fe * std::sin(s * float(i - h / 2) * 360.0f * f * kPi / 180.0f));
    const uint8_t *ko = Row(255 - k), *kn = Row(k);
    const uint8_t *obase = At(o, 0, 0), *nbase = At(nw, 0, 0);
    const ptrdiff_t opitch = o->GetPitch(), npitch = nw->GetPitch();
    for (int i = 0; i < h; ++i) {
        uint8_t* p = At(d, 0, i);
        const int dx = rowOffset_[size_t(i)];
        for (int j = 0; j < w; ++j, p += 4) {
            const int x = j + dx, y = i + columnOffset_[size_t(j)];
            // As unsigned, a negative coordinate becomes huge, so one comparison covers both
            // sides. Skipped pixels keep what d already held.
            if (unsigned(x) >= unsigned(w) || unsigned(y) >= unsigned(h)) continue;
            const uint8_t *a = obase + y * opitch + 4 * x, *b = nbase + y * npitch + 4 * x;
            p[0] = uint8_t(ko[a[0]] + kn[b[0]]);
            p[1] = uint8_t(ko[a[1]] + kn[b[1]]);
            p[2] = uint8_t(ko[a[2]] + kn[b[2]]);
        }
    }
    return true;
}

// Each step halves the swing, so 2 gives 0.125 of the width; values above 3 count as 3.
CTransitionCrossFadeUneuneY::CTransitionCrossFadeUneuneY(TransitionContext* c, ISurfaceFactory* f, uint8_t amplitude,
                                                         uint8_t scrolling)
    : CTransitionType(c, f), amplitude_(0.5f / float(1 << std::min<int>(amplitude, 3))), scrolling_(scrolling) {}

// Row srcRow of src turned right by shift (D(x) = S((x - shift) mod w)) and
// blended onto row `row` of dst: the part wrapping in from the right, the
// shifted middle and the part wrapping in from the left.
void CTransitionCrossFadeUneuneY::BlendRotated(ISurface* dst, int row, ISurface* src, int srcRow, int shift,
                                              int amount, int w) {
    // With w 800 and shift 300, the first copy fills columns 0 to 299 from source column 500, the
    // second fills 300 to 799 from column 0, and the third falls outside. The shift must stay
    // within w either way, or part of the row would be left uncovered.
    for (const int64_t at : {int64_t(shift) - w, int64_t(shift), int64_t(shift) + w}) {
        const int64_t x0 = std::max<int64_t>(at, 0), x1 = std::min<int64_t>(at + w, w);
        if (x1 <= x0) continue;
        Graph()->Blend(dst, int(x0), row, src, int(x0 - at), srcRow, int(x1 - x0), 1, amount);
    }
}

bool CTransitionCrossFadeUneuneY::Draw(ISurface* d, ISurface* nw, ISurface* o, float r) {
    const int w = d->GetWidth(), h = d->GetHeight();
    if (w <= 0 || h <= 0) return false;
    const int k = Trunc(r * 255.0f);
    // At rate 1 this equals h, which the modulo below turns back to 0, so the last frame stands in
    // place.
    const int s0 = scrolling_ ? Trunc(r * float(h)) : 0;
    const float m = r < 0.5f ? 2.0f * r : 2.0f * (1.0f - r);
    const float p = amplitude_ * float(w);
    const float t = r * 1440.0f;
    // Both pictures are blended in by partial amounts, so the earlier contents of d would
    // otherwise show through.
    Graph()->Fill(d, 0, 0, w, h, 0, 0, 0);
    for (int i = 0; i < h; ++i) {
        const int y = int((int64_t(s0) + i) % h);
        // O's wave makes two turns down the height, N's makes one and starts a quarter turn ahead.
        // The factor m brings both shifts to 0 at the ends, and p keeps them within half the
        // width, as BlendRotated needs.
        const int f1 = Trunc(std::sin((t + float(720 * int64_t(i) / h)) * kPi / 180.0f) * p * m);
        BlendRotated(d, i, o, y, f1, 255 - k, w);
        const int f2 = Trunc(m * p * std::sin((t + 90.0f + float(360 * int64_t(i) / h)) * kPi / 180.0f));
        BlendRotated(d, i, nw, y, f2, k, w);
    }
    return true;
}

}  // namespace viewtrans
