/*
 * Turns styled text into one sprite per character or dash run and lays these out in rows. Added
 * text is kept as records, and AddLines cuts each record into TextLine objects, a line feed being
 * a line of its own. A TextLine builds its sprites in SetText and measures them for Width and
 * Height. SetTransform uses those measures to place the sprites and to set the bounds that IsPtIn
 * tests, so it must run again after the text changes.
 */
#include "parts/text_sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/floatconv.h"
#include "parts/numbers.h"
#include "parts/sprite_seam.h"
#include "parts/string_wrapper.h"

namespace fenna {

namespace {
// ceil as the sprite engine's renderer takes it: NaN and out of range give INT_MIN.
int64_t CeilWeight(float v) { return DoubleToIntX86(std::ceil(double(v))); }
}  // namespace

// An odd size is rounded up to even, and the wider of the two borders counts on both sides: size
// 17 with weights 1.5 and 0.5 gives 17 + 1 + 2 * 2 = 22. The sum is taken in 64 bits because a
// weight may come in as INT_MIN.
int CellSize(const TextStyle& s) {
    const int64_t c = int64_t(s.size) + (s.size % 2 != 0 ? 1 : 0) +
                      2 * std::max(CeilWeight(s.boldWeight), CeilWeight(s.edgeWeight));
    return int(std::clamp<int64_t>(c, INT_MIN, INT_MAX));
}

void UseTextStyle(const TextStyle& s) {
    Sprites().SetTextStyle({s.fontType, s.size, s.red, s.green, s.blue, s.boldWeight, s.edgeWeight, s.edgeRed,
                            s.edgeGreen, s.edgeBlue});
}

TextLine::~TextLine() {
    for (Glyph& g : glyphs_) g.holder.Release();
}

// The text is taken out first, because SetText returns at once for a text equal to text_. On an
// empty line this only stores the style.
void TextLine::SetStyle(const TextStyle& style, int* cursor) {
    if (style == style_) return;
    std::string old;
    old.swap(text_);
    style_ = style;
    SetText(old, cursor);
}

// Brings the line's sprites into step with the new text, reusing those it has from the front.
// cursor carries the next number to try from one line to the next; it goes back to kNoCursor when
// a number comes free, so that the search can find that number again.
void TextLine::SetText(const std::string& text, int* cursor) {
    if (text == text_) return;
    if (text == "\n") {
        // A line feed has no sprites; the line only marks the end of a row.
        if (!glyphs_.empty() && cursor) *cursor = kNoCursor;
        for (Glyph& g : glyphs_) g.holder.Release();
        glyphs_.clear();
        text_ = text;
        return;
    }
    // The character sprites: a dash run counts k dashes, every other character 0.
    struct Piece {
        size_t at, length;
        int dashes;
    };
    std::vector<Piece> pieces;
    // A run of dashes becomes one piece, so it is drawn as one unbroken sprite. Each dash takes
    // two bytes. Other characters are cut by their Shift-JIS length, and line feeds make no piece.
    for (size_t i = 0; i < text.size();) {
        if (IsDashAt(text, i)) {
            size_t j = i;
            int k = 0;
            while (IsDashAt(text, j)) j += 2, ++k;
            pieces.push_back({i, j - i, k});
            i = j;
            continue;
        }
        const size_t n = SjisCharLength(text, i);
        if (!(n == 1 && text[i] == '\n')) pieces.push_back({i, n, 0});
        i += n;
    }
    while (glyphs_.size() > pieces.size()) {
        if (glyphs_.back().holder.number != -1 && cursor) *cursor = kNoCursor;
        glyphs_.back().holder.Release();
        glyphs_.pop_back();
    }
    while (glyphs_.size() < pieces.size()) {
        glyphs_.emplace_back();
        glyphs_.back().holder.firstNumber = firstNumber_;
    }
    // The first free number at or after the first one. Numbers taken in a row
    // by one build leave no gap below the last, so the search starts after it
    // (the same number, without walking a long text's sprites again).
    int unknown = kNoCursor;
    if (!cursor) cursor = &unknown;
    auto takeNumber = [&] {
        const int first = *firstNumber_;
        // With a first number of 100 and 100 just taken, the cursor is 101 and the next search
        // starts there.
        const int n = Sprites().GetUnusedNumber(*cursor != kNoCursor && *cursor > first ? *cursor : first);
        *cursor = n >= first && n < INT_MAX ? n + 1 : kNoCursor;
        return n;
    };
    // One style for the whole line: nothing else sets the engine's style in between.
    if (!pieces.empty()) UseTextStyle(style_);
    const int c = CellSize(style_);
    for (size_t i = 0; i < pieces.size(); ++i) {
        Glyph& g = glyphs_[i];
        SpriteHolder& h = g.holder;
        const Piece& p = pieces[i];
        if (p.dashes > 0) {
            // Three dashes in cells of 22 make one sprite 66 wide and 22 high. The product is
            // taken in 64 bits, and a width or cell size outside 1 to INT_MAX goes the way of a
            // failed call.
            const int64_t w = int64_t(p.dashes) * c;
            bool ok = false;
            if (w >= 1 && c >= 1 && w <= INT_MAX && firstNumber_) {
                // The number is stored only after the call succeeds. On failure a sprite the
                // holder already had is deleted, so the old picture does not stay in the line.
                const int n = h.number != -1 ? h.number : takeNumber();
                ok = Sprites().SetDashTextSprite(n, int(w), c);
                if (ok) h.number = n;
            }
            if (!ok) {
                if (h.number != -1) *cursor = kNoCursor;  // a number below the cursor comes free
                h.Release();
            }
        } else {
            if (h.number == -1 && firstNumber_) h.number = takeNumber();
            CStringWrapper ch(std::string_view(text).substr(p.at, p.length));
            if (h.number != -1) Sprites().SetTextSprite(h.number, &ch);
        }
        g.width = g.height = 0;
        if (h.number != -1 && !Sprites().GetSize(h.number, &g.width, &g.height)) {
            // Nothing was made under the number: it goes back, so that no
            // later character takes it too and two holders move one sprite.
            g.width = g.height = 0;
            h.number = -1;
            *cursor = kNoCursor;
        }
    }
    text_ = text;
}

// The spacing goes between characters and not after the last: three of width 10 with spacing 2
// give 34.
int TextLine::Width(int charSpace) const {
    int64_t w = 0;
    for (const Glyph& g : glyphs_) w += g.width;
    if (glyphs_.size() > 1) w += int64_t(charSpace) * int64_t(glyphs_.size() - 1);
    return int(std::clamp<int64_t>(w, INT_MIN, INT_MAX));
}

// Starts from the style's size, so a line without sprites, such as a line feed, still has a
// height.
int TextLine::Height() const {
    int h = style_.size;
    for (const Glyph& g : glyphs_) h = std::max(h, g.height);
    return h;
}

CTextSprite::~CTextSprite() { DestroyLines(); }

void CTextSprite::DestroyLines() {
    for (TextLine* l : lines_) delete l;
    lines_.clear();
}

// "ab\ncd" becomes three lines: "ab", the line feed and "cd".
void CTextSprite::AddLines(const TextRecord& record) {
    const std::string& t = record.text;
    int cursor = kNoCursor;
    for (size_t i = 0; i < t.size();) {
        size_t j = i;
        if (t[i] == '\n') {
            j = i + 1;
        } else {
            while (j < t.size() && t[j] != '\n') j += SjisCharLength(t, j);
        }
        auto* line = new TextLine(firstNumber_);
        // The style goes in while the line is still empty; the other order would build each sprite
        // twice.
        line->SetStyle(record.style, &cursor);
        line->SetText(t.substr(i, j - i), &cursor);
        lines_.push_back(line);
        i = j;
    }
}

bool CTextSprite::SetText(std::string_view text) {
    DestroyLines();
    records_.clear();
    return AddText(text);
}

// Earlier lines stay as they are; the new text gets its own record with the style of this moment
// and carries on in the last row if that has no line feed yet.
bool CTextSprite::AddText(std::string_view text) {
    records_.push_back({style_, std::string(text)});
    AddLines(records_.back());
    return true;
}

// Removes everything up to and including the first line feed, across records: "ab" and "c\nde"
// leave only "de". Records without a line feed go whole, so text without any ends up empty. The
// lines are then built anew from what is left.
void CTextSprite::DeleteTopLine() {
    if (records_.empty()) return;
    for (auto it = records_.begin(); it != records_.end();) {
        std::string& t = it->text;
        size_t lf = std::string::npos;
        // Stepped by whole characters, so that the second half of a two-byte character is not
        // tested as a line feed.
        for (size_t i = 0; i < t.size(); i += SjisCharLength(t, i))
            if (t[i] == '\n') {
                lf = i;
                break;
            }
        if (lf == std::string::npos) {
            it = records_.erase(it);
            continue;
        }
        t.erase(0, lf + 1);
        if (t.empty()) records_.erase(it);
        break;
    }
    DestroyLines();
    for (const TextRecord& r : records_) AddLines(r);
}

// Measures first and places second, since the origin shift needs the size of the whole text. Zoom
// and rotation are ignored. Lines with no line feed between them share a row, which is how texts
// of different styles stand side by side.
void CTextSprite::SetTransform(int x, int y, int originMode, float, float, float, float, float) {
    // Rows: the text's width and height.
    int64_t rowW = 0, textW = 0, totalH = 0;
    int rowH = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const TextLine& l = *lines_[i];
        if (l.IsLineFeed()) {
            totalH += rowH;
            // Line space goes between rows, so a line feed that ends the text adds none: rows of
            // 20 and 30 with a space of 4 give 54.
            if (i + 1 != lines_.size()) totalH += lineSpace_;
            rowW = rowH = 0;
            continue;
        }
        rowW += l.Width(charSpace_);
        rowH = std::max(rowH, l.Height());
        textW = std::max(textW, rowW);
    }
    if (rowH > 0) totalH += rowH;
    const int w = int(std::clamp<int64_t>(textW, INT_MIN, INT_MAX));
    const int h = int(std::clamp<int64_t>(totalH, INT_MIN, INT_MAX));
    const int sx = OriginShiftX(originMode, w), sy = OriginShiftY(originMode, h);

    // Placement: the characters of a line stand on its bottom.
    int penX = x, penY = y, rowHeight = 0;
    for (TextLine* l : lines_) {
        const int lh = l->Height();
        const int top = penY + sy;
        int cx = penX + sx;
        for (TextLine::Glyph& g : l->Glyphs()) {
            if (g.holder.number != -1) Sprites().SetPos(g.holder.number, cx, top + lh - g.height);
            cx += g.width + charSpace_;
        }
        penX += l->Width(charSpace_);
        rowHeight = std::max(rowHeight, lh);
        if (l->IsLineFeed()) {
            penX = x;
            penY += rowHeight + lineSpace_;
            rowHeight = 0;
        }
    }
    boundsX_ = x + sx, boundsY_ = y + sy, boundsW_ = w, boundsH_ = h;
}

// A character without a sprite gives -1, so callers must expect that value in the list.
void CTextSprite::GetSpriteNumbers(std::vector<int>& out) {
    for (TextLine* l : lines_)
        for (TextLine::Glyph& g : l->Glyphs()) out.push_back(g.holder.number);
}

// Tests the rectangle of the last SetTransform, gaps between characters included, and ignores the
// pixel flag. The right and bottom edges lie outside, and the sums are in 64 bits so they cannot
// wrap.
bool CTextSprite::IsPtIn(int x, int y, bool) {
    return x >= boundsX_ && int64_t(x) < int64_t(boundsX_) + boundsW_ && y >= boundsY_ &&
           int64_t(y) < int64_t(boundsY_) + boundsH_;
}

}  // namespace fenna
