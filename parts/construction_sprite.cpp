/*
 * Turns a recorded list of drawing commands into one sprite and places it. The Add methods store
 * parameters and draw nothing; Build drops the old sprite and passes each command to Run, which
 * works on the sprite in holder_. A create command therefore has to come before the fills and text
 * meant for it, and a second one discards what was drawn so far. SetTransform then positions the
 * result, using the camera and a cache when it is scaled or turned.
 */
#include "parts/construction_sprite.h"

#include <algorithm>
#include <climits>

#include "parts/numbers.h"
#include "parts/sprite_seam.h"
#include "parts/string_wrapper.h"

namespace fenna {

// The holder keeps the addresses of these engine fields, so the engine must outlive the sprite.
CConstructionSprite::CConstructionSprite(EngineFields* engine, const Camera* camera) : camera_(camera) {
    holder_.firstNumber = &engine->firstPartsSpriteNumber;
    holder_.surfaceFactory = &engine->surfaceFactory;
    holder_.graph = &engine->graph;
}

CConstructionSprite::~CConstructionSprite() { holder_.Release(); }

namespace {
// Fields not set here keep their defaults; each Add method fills in what its own type needs.
ConstructionCommand Rect(int type, int x, int y, int w, int h) {
    ConstructionCommand c;
    c.type = type, c.x = x, c.y = y, c.width = w, c.height = h;
    return c;
}
}  // namespace

void CConstructionSprite::AddCreate(int w, int h) { commands_.push_back(Rect(ConstructionCommand::kCreate, 0, 0, w, h)); }
void CConstructionSprite::AddCreatePixelOnly(int w, int h) {
    commands_.push_back(Rect(ConstructionCommand::kCreatePixelOnly, 0, 0, w, h));
}
void CConstructionSprite::AddFill(int x, int y, int w, int h, int r, int g, int b) {
    ConstructionCommand c = Rect(ConstructionCommand::kFill, x, y, w, h);
    c.red = r, c.green = g, c.blue = b;
    commands_.push_back(c);
}
void CConstructionSprite::AddFillAlphaColor(int x, int y, int w, int h, int r, int g, int b, int a) {
    ConstructionCommand c = Rect(ConstructionCommand::kFillAlphaColor, x, y, w, h);
    c.red = r, c.green = g, c.blue = b, c.alpha = a;
    commands_.push_back(c);
}
void CConstructionSprite::AddFillAMap(int x, int y, int w, int h, int a) {
    ConstructionCommand c = Rect(ConstructionCommand::kFillAMap, x, y, w, h);
    c.alpha = a;
    commands_.push_back(c);
}
void CConstructionSprite::AddFillWithAlpha(int x, int y, int w, int h, int r, int g, int b, int a) {
    ConstructionCommand c = Rect(ConstructionCommand::kFillWithAlpha, x, y, w, h);
    c.red = r, c.green = g, c.blue = b, c.alpha = a;
    commands_.push_back(c);
}
void CConstructionSprite::AddDrawText(int x, int y, const std::string& text, const TextStyle& style, int charSpace,
                                      int lineSpace) {
    // Width and height stay 0, since the extent follows from the text, its style and the surface.
    ConstructionCommand c = Rect(ConstructionCommand::kDrawText, x, y, 0, 0);
    c.text = text;
    c.textStyle = style;
    // Forced before the record is stored, so Commands() gives back 255 too, whatever the caller
    // passed.
    c.textStyle.alpha = c.textStyle.edgeAlpha = 255;
    c.charSpace = charSpace, c.lineSpace = lineSpace;
    commands_.push_back(c);
}
void CConstructionSprite::AddFillGradationHorizon(int x, int y, int w, int h, int r, int g, int b, int r2, int g2,
                                                  int b2) {
    ConstructionCommand c = Rect(ConstructionCommand::kFillGradationHorizon, x, y, w, h);
    c.red = r, c.green = g, c.blue = b, c.red2 = r2, c.green2 = g2, c.blue2 = b2;
    commands_.push_back(c);
}
void CConstructionSprite::AddDrawRect(int x, int y, int w, int h, int r, int g, int b) {
    ConstructionCommand c = Rect(ConstructionCommand::kDrawRect, x, y, w, h);
    c.red = r, c.green = g, c.blue = b;
    commands_.push_back(c);
}

bool CConstructionSprite::Build() {
    // An empty list leaves an earlier image in place and counts as success.
    if (commands_.empty()) return true;
    holder_.Release();
    // The cache belongs to the sprite just released; the next scaled or turned placement starts a
    // new one.
    placement_.reset();
    bool ok = true;
    // Every command runs, whatever the ones before it gave.
    for (const ConstructionCommand& c : commands_) ok = Run(c) && ok;
    return ok;
}

// Releases first, so a refused size leaves no sprite at all. holder_ gets the number after the
// creation has succeeded, which keeps -1 as the sign that there is no image.
bool CConstructionSprite::CreatePixelOnly(int w, int h) {
    holder_.Release();
    if (!holder_.firstNumber || w < 1 || h < 1) return false;
    const int n = Sprites().GetUnusedNumber(*holder_.firstNumber);
    if (!Sprites().CreatePixelOnly(n, w, h)) return false;
    holder_.number = n;
    return true;
}

bool CConstructionSprite::Run(const ConstructionCommand& c) {
    switch (c.type) {
    case ConstructionCommand::kCreate:
        holder_.Release();
        return holder_.Create(c.width, c.height);
    case ConstructionCommand::kCreatePixelOnly: return CreatePixelOnly(c.width, c.height);
    case ConstructionCommand::kFill: return holder_.Fill(c.x, c.y, c.width, c.height, c.red, c.green, c.blue);
    case ConstructionCommand::kFillAlphaColor:
        return holder_.FillAlphaColor(c.x, c.y, c.width, c.height, c.red, c.green, c.blue, c.alpha);
    case ConstructionCommand::kFillAMap: return holder_.FillAMap(c.x, c.y, c.width, c.height, c.alpha);
    case ConstructionCommand::kFillWithAlpha:
        return holder_.FillWithAlpha(c.x, c.y, c.width, c.height, c.red, c.green, c.blue, c.alpha);
    case ConstructionCommand::kDrawText: return DrawText(c);
    // Draws rows one pixel high, so the colour changes from top to bottom. A height of 4 from red
    // 0 to red 100 gives 0, 25, 50 and 75. A row that fails ends the command with the rows above
    // it already painted.
    case ConstructionCommand::kFillGradationHorizon: {
        if (c.height <= 0) return true;
        if (holder_.number == -1) return false;
        for (int i = 0; i < c.height; ++i) {
            // In 64 bits: a large difference times the row must not wrap.
            auto at = [&](int a, int b) { return int((int64_t(b) - a) * i / c.height + a); };
            if (!holder_.Fill(c.x, int(int64_t(c.y) + i), c.width, 1, at(c.red, c.red2), at(c.green, c.green2),
                              at(c.blue, c.blue2)))
                return false;
        }
        return true;
    }
    case ConstructionCommand::kDrawRect: {
        if (c.width <= 0 || c.height <= 0) return true;
        // The last column and row belong to the size: x = 10 with width = 5 ends at 14. The four
        // edges share their corner pixels.
        const int right = int(int64_t(c.x) + c.width - 1), bottom = int(int64_t(c.y) + c.height - 1);
        return holder_.Fill(c.x, c.y, c.width, 1, c.red, c.green, c.blue) &&
               holder_.Fill(c.x, bottom, c.width, 1, c.red, c.green, c.blue) &&
               holder_.Fill(c.x, c.y, 1, c.height, c.red, c.green, c.blue) &&
               holder_.Fill(right, c.y, 1, c.height, c.red, c.green, c.blue);
    }
    default: return true;  // an unknown type is skipped
    }
}

// Lays the text out from (x, y), blending one character sprite at a time into the surface, while a
// run of dashes is drawn as one piece. False means that there was nothing to draw on or that a
// dash run could not be made, which ends the text there.
bool CConstructionSprite::DrawText(const ConstructionCommand& c) {
    if (holder_.number == -1 || !holder_.firstNumber) return false;
    const int W = holder_.GetWidth(), H = holder_.GetHeight();
    UseTextStyle(c.textStyle);
    const int cell = CellSize(c.textStyle);
    // Positions, spacing and widths can add up beyond int, so the pen runs in 64 bits and clampInt
    // brings it back for the calls.
    int64_t penX = c.x, penY = c.y;
    int glyphSprite = -1;  // the character scratch sprite, kept for the whole command
    auto clampInt = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    const std::string& t = c.text;
    bool ok = true;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '\n') {
            // A new line starts at the command's own x; a negative lineSpace pulls the lines
            // together.
            penX = c.x;
            penY += int64_t(cell) + c.lineSpace;
            ++i;
            continue;
        }
        if (IsDashAt(t, i)) {
            int64_t k = 0;
            while (IsDashAt(t, i)) i += 2, ++k;
            // The gaps inside a run are part of its length: three dashes with cell 20 and
            // charSpace 2 give 60 + 4 = 64. With the charSpace added after the run, the pen moves
            // 66 when nothing is cut, as for three characters 20 wide.
            const int64_t d = k * cell + (k - 1) * c.charSpace;
            // A negative charSpace can use up the length: three dashes with cell 20 and charSpace
            // -30 give 0. Leaving by break still reaches the deletion of glyphSprite.
            if (d < 1 || cell < 1 || d > INT_MAX) {
                ok = false;
                break;
            }
            const int n = Sprites().GetUnusedNumber(*holder_.firstNumber);
            if (!Sprites().SetDashTextSprite(n, int(d), cell)) {
                Sprites().Delete(n);
                ok = false;
                break;
            }
            // Cut at the right and bottom edges: with W = 100 and penX = 90, a length of 64 blends
            // 10 columns.
            const int64_t bw = std::min<int64_t>(d, W - penX), bh = std::min<int64_t>(cell, H - penY);
            // A blend that reaches outside the surface is skipped without failing.
            holder_.BlendAMap(clampInt(penX), clampInt(penY), Sprites().GetSurface(n), clampInt(bw), clampInt(bh));
            Sprites().Delete(n);
            penX += bw + c.charSpace;
            continue;
        }
        const size_t len = SjisCharLength(t, i);
        // The number is fetched at the first ordinary character and reused for the later ones, so
        // a text of newlines and dashes takes none.
        if (glyphSprite == -1) glyphSprite = Sprites().GetUnusedNumber(*holder_.firstNumber);
        CStringWrapper ch(std::string_view(t).substr(i, len));
        i += len;
        int cw = 0, chh = 0;
        if (!Sprites().SetTextSprite(glyphSprite, &ch) || !Sprites().GetSize(glyphSprite, &cw, &chh)) {
            penX += c.charSpace;  // a character the renderer cannot make takes no room
            continue;
        }
        const int64_t bw = std::min<int64_t>(cw, W - penX), bh = std::min<int64_t>(chh, H - penY);
        holder_.BlendAMap(clampInt(penX), clampInt(penY), Sprites().GetSurface(glyphSprite), clampInt(bw),
                          clampInt(bh));
        // The pen moves by the full width even when the blend was cut at the edge.
        penX += int64_t(cw) + c.charSpace;
    }
    if (glyphSprite != -1) Sprites().Delete(glyphSprite);
    return ok;
}

void CConstructionSprite::SetTransform(int x, int y, int originMode, float mx, float my, float rx, float ry,
                                       float rz) {
    // Without a successful create there is nothing to place.
    if (holder_.number == -1) return;
    mx = Finite(mx), my = Finite(my), rx = Finite(rx), ry = Finite(ry), rz = Finite(rz);
    if (!placement_ && !IsPlainPlacement(mx, my, rx, ry, rz)) {
        placement_ = std::make_unique<PlacementCache>();
        placement_->viewWidth = -1;  // matches nothing yet
    }
    // The size is asked from the holder at each call, since a Build can change it.
    holder_.Place(x, y, originMode, mx, my, rx, ry, rz, holder_.GetWidth(), holder_.GetHeight(), *camera_,
                  placement_.get());
}

}  // namespace fenna
