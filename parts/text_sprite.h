#pragma once
// The text sprite (kind 3): text added in styled pieces, one sprite-engine
// sprite per character (a run of full-width dashes is one bar), laid out in
// rows that stand on a common bottom per piece.
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "include/parts_sprite.h"
#include "include/ref.h"
#include "parts/engine_fields.h"
#include "parts/sprite_holder.h"
#include "parts/sprite_look.h"

namespace fenna {

struct TextStyle {
    int fontType = 0;
    int size = 16;
    int red = 255, green = 255, blue = 255, alpha = 255;
    float boldWeight = 0.0f;
    float edgeWeight = 0.0f;
    int edgeRed = 0, edgeGreen = 0, edgeBlue = 0, edgeAlpha = 255;
    // All twelve fields, the floats exactly.
    bool operator==(const TextStyle&) const = default;
};

// size, plus 1 when odd, plus twice the larger of the two weights raised to whole numbers.
int CellSize(const TextStyle& style);
// Makes the style the sprite engine's current text style (both alphas 255).
void UseTextStyle(const TextStyle& style);
// The length of the Shift-JIS character at i: 2 for a lead byte with a byte
// after it; a lead byte that ends the text is a character of its own.
inline size_t SjisCharLength(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    return ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) && i + 1 < s.size() ? 2 : 1;
}
// The two-byte full-width dash.
inline bool IsDashAt(std::string_view s, size_t i) {
    return i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0x81 && static_cast<unsigned char>(s[i + 1]) == 0x5C;
}

struct TextRecord {
    TextStyle style;
    std::string text;
};

inline constexpr int kNoCursor = INT32_MIN;

// One piece of a record: a run of characters without line feed, or a line feed alone.
class TextLine {
public:
    explicit TextLine(const int* firstNumber) : firstNumber_(firstNumber) {}
    ~TextLine();
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    // Re-renders every character when the style differs.
    void SetStyle(const TextStyle& style, int* cursor = nullptr);
    // Renders the characters when the text differs. A cursor carried over the
    // lines of one build says where the search for a free number may start
    // (every number from the first one up to it is taken); kNoCursor: unknown.
    void SetText(const std::string& text, int* cursor = nullptr);

    const std::string& Text() const { return text_; }
    const TextStyle& Style() const { return style_; }
    bool IsLineFeed() const { return text_ == "\n"; }
    int Width(int charSpace) const;
    int Height() const;

    // One per character sprite, with its size as rendered.
    struct Glyph {
        SpriteHolder holder;
        int width = 0, height = 0;
    };
    std::vector<Glyph>& Glyphs() { return glyphs_; }

private:
    std::string text_;
    TextStyle style_;
    std::vector<Glyph> glyphs_;
    const int* firstNumber_;
};

class CTextSprite final : public SpriteLook<CTextSprite> {
public:
    explicit CTextSprite(EngineFields* engine) : firstNumber_(&engine->firstPartsSpriteNumber) {}
    ~CTextSprite() override;

    bool SetText(std::string_view text);
    bool AddText(std::string_view text);
    void DeleteTopLine();

    void SetStyle(const TextStyle& style) {
        style_ = style;
        style_.alpha = style_.edgeAlpha = 255;
    }
    void SetFontType(int type) { style_.fontType = type; }
    void SetFontSize(int size) { style_.size = size; }
    void SetFontColor(int r, int g, int b) { style_.red = r, style_.green = g, style_.blue = b; }
    void SetFontBoldWeight(float w) { style_.boldWeight = w; }
    void SetFontEdgeColor(int r, int g, int b) { style_.edgeRed = r, style_.edgeGreen = g, style_.edgeBlue = b; }
    void SetFontEdgeWeight(float w) { style_.edgeWeight = w; }
    void SetCharSpace(int space) { charSpace_ = space; }
    void SetLineSpace(int space) { lineSpace_ = space; }

    const TextStyle& CurrentStyle() const { return style_; }
    int CharSpace() const { return charSpace_; }
    int LineSpace() const { return lineSpace_; }
    const std::list<TextRecord>& Records() const { return records_; }
    const std::vector<TextLine*>& Lines() const { return lines_; }
    // The rectangle of the last layout.
    int BoundsX() const { return boundsX_; }
    int BoundsY() const { return boundsY_; }
    int BoundsWidth() const { return boundsW_; }
    int BoundsHeight() const { return boundsH_; }

    int GetType() override { return kKindText; }
    void SetTransform(int x, int y, int originMode, float, float, float, float, float) override;
    bool IsCreated() override { return !lines_.empty(); }
    int GetSpriteNumber() override { return -1; }
    void GetSpriteNumbers(std::vector<int>& out) override;
    bool IsPtIn(int x, int y, bool) override;
    void Step(int) override {}
    bool SetThumbnailReductionSize(int) override { return true; }
    bool SetThumbnailMode(bool) override { return true; }

private:
    void AddLines(const TextRecord& record);
    void DestroyLines();
    friend class SpriteLook<CTextSprite>;
    template <class F>
    void EachSprite(F f) {
        for (TextLine* l : lines_)
            for (TextLine::Glyph& g : l->Glyphs())
                if (g.holder.number != -1) f(g.holder.number);
    }

    TextStyle style_;
    int charSpace_ = 0;
    int lineSpace_ = 0;
    std::list<TextRecord> records_;
    int boundsX_ = 0, boundsY_ = 0, boundsW_ = 0, boundsH_ = 0;
    std::vector<TextLine*> lines_;  // owned
    const int* firstNumber_;
};

}  // namespace fenna
