#pragma once
// The state-sprite kinds that show numbers and animations: the numeral (kind
// 6), the horizontal and vertical gauges (kinds 4 and 5) and the looping CG
// (kind 2). Their name patterns may come from save data, so they are filled
// in by FormatIntPattern only.
#include <string>
#include <string_view>
#include <vector>

#include "include/parts_sprite.h"
#include "include/ref.h"
#include "parts/engine_fields.h"
#include "parts/motion.h"
#include "parts/sprite_holder.h"
#include "parts/sprite_look.h"

namespace fenna {

class CNumeralSprite final : public SpriteLook<CNumeralSprite>, public IMotionNumeralTarget {
public:
    void SetMotionNumber(int number) override { SetNumeralNumber(number); }
    static constexpr int kMinus = 10, kComma = 11, kGlyphs = 12;
    explicit CNumeralSprite(EngineFields* engine) : firstNumber_(&engine->firstPartsSpriteNumber) {}
    ~CNumeralSprite() override { Clear(); }

    // The glyph indices of n, left to right: digits, 10 the minus, 11 the comma.
    static std::vector<int> GlyphList(int n, bool showComma);

    // Settings other than the number apply at the next rebuild.
    void SetNumeralCG(std::string_view pattern);
    void SetNumeralLinkedCGNumberWidthWidthList(std::string_view name, const int widths[kGlyphs]);
    void SetNumeralNumber(int n) {
        number_ = n;
        Rebuild();
    }
    void SetNumeralShowComma(bool on) { showComma_ = on; }
    void SetNumeralSpace(int space) { digitSpacing_ = space; }
    // Deletes the glyph sprites and makes them anew (the number setter, a motion, a load).
    void Rebuild();

    const std::string& GetCGName() const { return cgName_; }
    int GetLinkedMode() const { return linkedMode_; }
    const std::vector<int>& GetGlyphWidths() const { return glyphWidths_; }
    int GetNumeralNumber() const { return number_; }
    int GetNumber() const { return number_; }
    bool GetShowComma() const { return showComma_; }
    int GetSpace() const { return digitSpacing_; }
    int GetTotalWidth() const { return totalWidth_; }
    int GetTotalHeight() const { return totalHeight_; }
    const std::vector<int>& GetGlyphs() const { return glyphs_; }

    int GetType() override { return kKindNumeral; }
    void SetTransform(int x, int y, int originMode, float, float, float, float, float) override;
    bool IsCreated() override { return !digits_.empty(); }
    int GetSpriteNumber() override { return -1; }
    void GetSpriteNumbers(std::vector<int>& out) override;
    bool IsPtIn(int x, int y, bool) override;
    void Step(int) override {}
    bool SetThumbnailReductionSize(int) override { return true; }
    bool SetThumbnailMode(bool) override { return true; }

private:
    friend class SpriteLook<CNumeralSprite>;
    void Clear();
    template <class F>
    void EachSprite(F f) {
        for (SpriteHolder& d : digits_)
            if (d.number != -1) f(d.number);
    }
    const int* firstNumber_;
    std::string cgName_;
    int linkedMode_ = 0;
    std::vector<int> glyphWidths_;
    int number_ = 0;
    bool showComma_ = false;
    int digitSpacing_ = 0;
    std::vector<SpriteHolder> digits_;
    std::vector<int> glyphs_;  // the glyph index of each record
    int totalWidth_ = 0, totalHeight_ = 0;
    int builtSpacing_ = 0;  // the spacing of the last build: a new one waits for the next
};

// Kind 4 shows a left-hand share of its CG, kind 5 a bottom share.
template <int Kind>
class CGaugeSprite final : public SpriteLook<CGaugeSprite<Kind>>, public IMotionGaugeTarget {
public:
    void SetMotionRate(float r, float m) override {
        rate = r;
        maximum = m;
    }
    static constexpr bool kVertical = Kind == kKindVGauge;
    explicit CGaugeSprite(EngineFields* engine) { holder_.firstNumber = &engine->firstPartsSpriteNumber; }
    ~CGaugeSprite() override { holder_.Release(); }

    // The same name again does nothing; a failed load keeps name and sprite.
    bool SetCG(std::string_view name);
    const std::string& GetCGName() const { return name_; }
    // Applied at the next refresh.
    float rate = 100.0f;
    float maximum = 100.0f;

    int GetType() override { return Kind; }
    void SetTransform(int x, int y, int originMode, float, float, float, float, float) override;
    bool IsCreated() override { return holder_.number != -1; }
    int GetSpriteNumber() override { return holder_.number; }
    void GetSpriteNumbers(std::vector<int>& out) override { out.push_back(holder_.number); }
    bool IsPtIn(int x, int y, bool pixelDecide) override { return holder_.IsPtIn(x, y, pixelDecide); }
    void Step(int) override {}
    bool SetThumbnailReductionSize(int) override { return true; }
    bool SetThumbnailMode(bool) override { return true; }

    SpriteHolder& Holder() { return holder_; }

private:
    friend class SpriteLook<CGaugeSprite>;
    template <class F>
    void EachSprite(F f) {
        if (holder_.number != -1) f(holder_.number);
    }
    std::string name_;
    SpriteHolder holder_;
};

using CHGaugeSprite = CGaugeSprite<kKindHGauge>;
using CVGaugeSprite = CGaugeSprite<kKindVGauge>;
extern template class CGaugeSprite<kKindHGauge>;
extern template class CGaugeSprite<kKindVGauge>;

class CLoopCGSprite final : public SpriteLook<CLoopCGSprite> {
public:
    explicit CLoopCGSprite(EngineFields* engine) : firstNumber_(&engine->firstPartsSpriteNumber) {}
    ~CLoopCGSprite() override { Clear(); }

    // Frames first .. first + count - 1 of the pattern, one per interval ms.
    // False at the first frame that does not load: the frames before it stay,
    // the earlier settings are kept.
    bool SetLoopCG(std::string_view pattern, int first, int count, int interval);
    const std::string& GetPattern() const { return pattern_; }
    int GetFirst() const { return first_; }
    int GetCount() const { return count_; }
    int GetInterval() const { return interval_; }
    bool IsSingleSprite() const { return singleSprite_; }
    int GetSingleSpriteFrame() const { return singleFrame_; }
    int GetCurrentFrame() const { return current_; }
    int GetRemainder() const { return remainder_; }
    size_t FrameCount() const { return frames_.size(); }

    int GetType() override { return kKindLoopCG; }
    void SetTransform(int x, int y, int originMode, float, float, float, float, float) override;
    void SetShow(bool show) override;
    bool IsCreated() override;
    int GetSpriteNumber() override;
    void GetSpriteNumbers(std::vector<int>& out) override;
    bool IsPtIn(int x, int y, bool pixelDecide) override;
    void Step(int elapsedMs) override;
    bool SetThumbnailReductionSize(int) override { return true; }
    bool SetThumbnailMode(bool) override { return true; }

private:
    void Clear();
    SpriteHolder NewHolder() const {
        SpriteHolder h;
        h.firstNumber = firstNumber_;
        return h;
    }
    friend class SpriteLook<CLoopCGSprite>;
    template <class F>
    void EachSprite(F f) {
        for (SpriteHolder& h : frames_)
            if (h.number != -1) f(h.number);
    }
    const int* firstNumber_;
    std::vector<SpriteHolder> frames_;
    std::string pattern_;
    int first_ = 0, count_ = 0, interval_ = 0;
    bool singleSprite_ = false;
    int singleFrame_ = 0;
    bool skipNextStep_ = true;
    int remainder_ = 0;
    int current_ = 0;
};

}  // namespace fenna
