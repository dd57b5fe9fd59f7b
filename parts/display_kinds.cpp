/*
 * Builds, places and animates the sprites behind numerals, gauges and looping CGs. A numeral turns
 * its number into glyph indices and loads one sprite per glyph, a gauge cuts its single CG down to
 * a share of its size, and a loop picks a frame from elapsed time. Loading and placing are
 * separate steps: SetTransform works on whatever the last successful load or rebuild left. Sums
 * that could leave the int range are mostly made in 64 bits.
 */
#include "parts/display_kinds.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "parts/int_pattern.h"
#include "parts/numbers.h"
#include "parts/sprite_seam.h"
#include "parts/string_wrapper.h"

namespace fenna {

namespace {
int ClampInt(int64_t v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int(v); }
// A missing sprite or a failed query counts as 0 by 0. The zeros are written again after a failure
// because the query may have touched the outputs.
void SizeOf(int number, int* w, int* h) {
    *w = *h = 0;
    if (number == -1 || !Sprites().GetSize(number, w, h)) *w = *h = 0;
}
}  // namespace

// ---- numeral

std::vector<int> CNumeralSprite::GlyphList(int n, bool showComma) {
    std::vector<int> glyphs;
    const bool negative = n < 0;
    // Unsigned: the smallest int has no positive counterpart, its magnitude does.
    uint32_t m = negative ? 0u - uint32_t(n) : uint32_t(n);
    int digits = 0;
    // Digits come out lowest first and the list is reversed at the end. With commas, -1234 pushes
    // 4, 3, 2, 11, 1, 10 and returns 10, 1, 11, 2, 3, 4. Leaving before the comma test keeps 123
    // from getting a leading comma, and testing after the first push gives 0 its one glyph.
    for (;;) {
        glyphs.push_back(int(m % 10));
        ++digits;
        m /= 10;
        if (m == 0) break;
        if (showComma && (digits - 1) % 3 == 2) glyphs.push_back(kComma);
    }
    if (negative) glyphs.push_back(kMinus);
    return {glyphs.rbegin(), glyphs.rend()};
}

void CNumeralSprite::SetNumeralCG(std::string_view pattern) {
    cgName_ = std::string(pattern);
    linkedMode_ = 0;
    glyphWidths_.clear();
}

// Linked mode takes all glyphs from one CG where they stand side by side in index order. The array
// must hold kGlyphs widths; they are copied.
void CNumeralSprite::SetNumeralLinkedCGNumberWidthWidthList(std::string_view name, const int widths[kGlyphs]) {
    cgName_ = std::string(name);
    linkedMode_ = 1;
    glyphWidths_.assign(widths, widths + kGlyphs);
}

void CNumeralSprite::Clear() {
    for (SpriteHolder& d : digits_) d.Release();
    digits_.clear();
    glyphs_.clear();
    totalWidth_ = totalHeight_ = 0;
}

void CNumeralSprite::Rebuild() {
    Clear();
    int64_t width = 0;
    for (int g : GlyphList(number_, showComma_)) {
        SpriteHolder d;
        d.firstNumber = firstNumber_;
        if (linkedMode_ == 0) {
            d.LoadCG(FormatIntPattern(cgName_, g));
        } else {
            // The cut starts after the widths of all lower glyphs: with every width 20, glyph 3 is
            // cut from x 60.
            int64_t x = 0;
            for (int i = 0; i < g && i < int(glyphWidths_.size()); ++i) x += glyphWidths_[size_t(i)];
            const int w = g < int(glyphWidths_.size()) ? glyphWidths_[size_t(g)] : 0;
            d.LoadCutCG(cgName_, ClampInt(x), 0, w, 65535);
        }
        int w, h;
        SizeOf(d.number, &w, &h);
        width += w;
        if (h > totalHeight_) totalHeight_ = h;
        digits_.push_back(d);
        glyphs_.push_back(g);
    }
    // Frozen here so that SetTransform spaces the glyphs by the same value that totalWidth_ was
    // computed with.
    builtSpacing_ = digitSpacing_;
    // Spacing lies between glyphs: three of width 20 with spacing 2 make 64. GlyphList yields at
    // least one glyph, so the subtraction cannot wrap.
    width += int64_t(digits_.size() - 1) * builtSpacing_;
    totalWidth_ = ClampInt(width);
}

void CNumeralSprite::SetTransform(int x, int y, int originMode, float, float, float, float, float) {
    const int64_t dx = OriginShiftX(originMode, totalWidth_), dy = OriginShiftY(originMode, totalHeight_);
    int64_t advance = 0;
    for (SpriteHolder& d : digits_) {
        int w, h;
        SizeOf(d.number, &w, &h);
        if (d.number != -1) d.SetPos(ClampInt(x + dx + advance), ClampInt(y + dy));
        // A glyph whose CG did not load still takes its spacing, in step with the total from
        // Rebuild.
        advance += int64_t(w) + builtSpacing_;
    }
}

void CNumeralSprite::GetSpriteNumbers(std::vector<int>& out) {
    for (const SpriteHolder& d : digits_) out.push_back(d.number);
}

// Tests the box of the whole number, gaps included, from the first glyph's position. Without
// glyphs the totals are 0 and no point is inside.
bool CNumeralSprite::IsPtIn(int x, int y, bool) {
    int x0 = 0, y0 = 0;
    if (!digits_.empty() && digits_[0].number != -1 && !Sprites().GetPos(digits_[0].number, &x0, &y0)) x0 = y0 = 0;
    return x >= x0 && int64_t(x) < int64_t(x0) + totalWidth_ && y >= y0 && int64_t(y) < int64_t(y0) + totalHeight_;
}

// ---- gauges

template <int Kind>
bool CGaugeSprite<Kind>::SetCG(std::string_view name) {
    if (name == name_) return true;
    // The name is stored after a successful load, so asking again for a name that failed tries the
    // load again.
    if (!holder_.LoadCG(name)) return false;
    name_ = std::string(name);
    return true;
}

// Shows rate / maximum of the CG, cut to whole pixels. At rate 30 of 120 a size of 200 gives 50:
// the horizontal kind shows columns 0 to 49, the vertical one rows 150 to 199. A maximum of 0 or
// less leaves an empty area.
template <int Kind>
void CGaugeSprite<Kind>::SetTransform(int x, int y, int originMode, float, float, float, float, float) {
    if (holder_.number == -1) return;
    const int w = holder_.GetWidth(), h = holder_.GetHeight();
    const int px = x + OriginShiftX(originMode, w), py = y + OriginShiftY(originMode, h);
    int ax = 0, ay = 0, aw = 0, ah = 0, shift = 0;
    // NaN fails every comparison: a NaN maximum shows nothing, a NaN rate counts as 0.
    if (w > 0 && h > 0 && maximum > 0.0f) {
        const int size = kVertical ? h : w;
        int n = size;
        // Equal values skip the division, so a full gauge cannot lose a pixel to rounding.
        if (rate != maximum) {
            const float e = rate > 0.0f ? (rate < maximum ? rate : maximum) : 0.0f;
            n = int(std::trunc(float(size) * e / maximum));
            n = n < 0 ? 0 : n > size ? size : n;
        }
        if (kVertical)
            ay = h - n, aw = w, ah = n, shift = h - n;
        else
            aw = n, ah = h;
    }
    if (kVertical) {
        holder_.SetArea(ax, ay, aw, ah);
        // Moved down by the hidden rows, so the bottom edge stays put while the gauge shrinks.
        holder_.SetPos(px, py + shift);
    } else {
        holder_.SetPos(px, py);
        holder_.SetArea(ax, ay, aw, ah);
    }
}

// The member bodies live in this file and the header declares these instances extern, so another
// kind would need its own line here.
template class CGaugeSprite<kKindHGauge>;
template class CGaugeSprite<kKindVGauge>;

// ---- looping CG

void CLoopCGSprite::Clear() {
    for (SpriteHolder& h : frames_) h.Release();
    frames_.clear();
}

bool CLoopCGSprite::SetLoopCG(std::string_view pattern, int first, int count, int interval) {
    Clear();
    const std::string firstName = FormatIntPattern(pattern, first);
    CStringWrapper probe(firstName);
    const int format = Sprites().GetCGFormat(&probe);
    singleSprite_ = format == 3 || format == 5;  // JPEG and ZJP: one sprite, reloaded per frame
    if (singleSprite_) {
        SpriteHolder h = NewHolder();
        if (!h.LoadCG(firstName)) {
            h.Release();
            return false;
        }
        frames_.push_back(h);
    } else {
        // Counting in 64 bits lets the range end at the largest int without overflow. A count
        // below 1 loads nothing and still succeeds.
        for (int64_t n = first; n < int64_t(first) + count; ++n) {
            SpriteHolder h = NewHolder();
            if (!h.LoadCG(FormatIntPattern(pattern, int(n)))) {
                h.Release();
                return false;
            }
            frames_.push_back(h);
        }
    }
    pattern_ = std::string(pattern);
    first_ = first, count_ = count, interval_ = interval;
    singleFrame_ = 0;
    // The first Step after a load is dropped, so time that passed before the loop was ready does
    // not move it.
    skipNextStep_ = true;
    remainder_ = 0;
    current_ = 0;
    return true;
}

// Whole intervals become steps and the rest is carried over: interval 100, remainder 30 and 250
// elapsed give 2 steps and remainder 80.
void CLoopCGSprite::Step(int elapsedMs) {
    if (interval_ < 1 || frames_.empty()) return;
    if (skipNextStep_) {
        skipNextStep_ = false;
        return;
    }
    // In 64 bits, and never below 0: a clock that went back holds the frame.
    int64_t total = int64_t(remainder_) + elapsedMs;
    if (total < 0) total = 0;
    const int64_t steps = total / interval_;
    remainder_ = int(total % interval_);
    if (!singleSprite_) {
        const int64_t holders = int64_t(frames_.size());
        // Wraps round the loaded frames: from frame 3 of 4, two steps lead to frame 1.
        current_ = int((current_ + steps % holders) % holders);
        return;
    }
    // A count below 1 leaves no other frame to go to.
    if (steps <= 0 || count_ < 1) return;
    singleFrame_ = int((singleFrame_ + steps % count_) % count_);
    const int number = int(uint32_t(first_) + uint32_t(singleFrame_));  // wraps as the script's own sum would
    frames_[0].LoadCG(FormatIntPattern(pattern_, number));
}

// Hidden frames are placed too, each by its own size, so a change of frame needs no move.
void CLoopCGSprite::SetTransform(int x, int y, int originMode, float, float, float, float, float) {
    for (SpriteHolder& h : frames_) {
        if (h.number == -1) continue;
        int w, hh;
        SizeOf(h.number, &w, &hh);
        h.SetPos(x + OriginShiftX(originMode, w), y + OriginShiftY(originMode, hh));
    }
}

// Shows the current frame and hides the others. Step changes current_ without touching visibility,
// so a new frame appears at the next call.
void CLoopCGSprite::SetShow(bool show) {
    for (size_t i = 0; i < frames_.size(); ++i)
        if (frames_[i].number != -1) Sprites().SetShow(frames_[i].number, show && int(i) == current_);
}
bool CLoopCGSprite::IsCreated() {
    for (const SpriteHolder& h : frames_)
        if (h.number != -1) return true;
    return false;
}

int CLoopCGSprite::GetSpriteNumber() {
    return current_ >= 0 && size_t(current_) < frames_.size() ? frames_[size_t(current_)].number : -1;
}

void CLoopCGSprite::GetSpriteNumbers(std::vector<int>& out) {
    for (const SpriteHolder& h : frames_) out.push_back(h.number);
}

bool CLoopCGSprite::IsPtIn(int x, int y, bool pixelDecide) {
    return current_ >= 0 && size_t(current_) < frames_.size() && frames_[size_t(current_)].IsPtIn(x, y, pixelDecide);
}

}  // namespace fenna
