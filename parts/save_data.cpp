// The scene's save words. Every count is checked against the words left
// before anything grows, a float that is not finite refuses the data, and a
// restore goes through the kinds' own setters, so a loaded sprite is made the
// way the script makes it.
#include "parts/save_data.h"

#include <bit>
#include <cmath>
#include <string>

#include "include/ivmvalue.h"
#include "parts/construction_sprite.h"
#include "parts/display_kinds.h"
#include "parts/engine.h"
#include "parts/kinds.h"
#include "parts/parts_list.h"
#include "parts/text_sprite.h"

namespace fenna {
namespace {

// The data opens with this tag: Str turns "FQS" into the words 70, 81, 83 and a closing 0.
// LoadWords wants the tag and kVersion to match exactly before it touches the engine, so a change
// of the word layout needs a new version number.
constexpr char kTag[] = "FQS";
constexpr int kVersion = 0;
// Written ahead of the slots of each part. LoadPart refuses any other count, since a slot's words
// carry no length by which extra slots could be skipped.
constexpr int kSlots = 4;

// Appends plain words to the caller's vector, with nothing between them to say which field is
// which. The order of the calls is therefore the format: a field added, dropped or moved in a save
// function needs the same change in its load function, or the words after it are read as the wrong
// fields.
class Writer {
public:
    explicit Writer(std::vector<int32_t>& out) : out_(out) {}
    void Int(int v) { out_.push_back(v); }
    void Bool(bool v) { out_.push_back(v ? 1 : 0); }
    // The bit pattern is kept, not a rounded number: 1.0f becomes 1065353216, and Reader::Float
    // turns the same bits back.
    void Float(float v) { out_.push_back(std::bit_cast<int32_t>(v)); }
    // One word per byte, sign-extended, then a 0.
    void Str(const std::string& s) {
        // A byte 0x82 is written as -126. Reader::Str keeps the low eight bits of the word, so it
        // comes back as 0x82.
        for (char c : s) out_.push_back(int32_t(static_cast<signed char>(c)));
        out_.push_back(0);
    }
    template <class T>
    void List(const std::vector<MotionRecord<T>>& list) {
        // A record with an empty name is 5 words: the name's closing 0, two values and two times.
        // Reader::List counts with that minimum, so a field added here must raise it there.
        Int(int(list.size()));
        for (const MotionRecord<T>& r : list) {
            Str(r.cgName);
            // The overloads of Value choose by T, so one template writes int values as they are
            // and float values as bit patterns.
            Value(r.beginValue), Value(r.endValue);
            Int(r.beginTime), Int(r.endTime);
        }
    }
    // The ten style words: colours blue first, the weights before the edge colour.
    void TextStyleWords(const TextStyle& s) {
        Int(s.fontType), Int(s.size);
        Int(s.blue), Int(s.green), Int(s.red);
        Float(s.boldWeight), Float(s.edgeWeight);
        Int(s.edgeBlue), Int(s.edgeGreen), Int(s.edgeRed);
    }

private:
    void Value(int v) { Int(v); }
    void Value(float v) { Float(v); }
    std::vector<int32_t>& out_;
};

// Reads the words in the order Writer put them, through one cursor that Int alone moves. A read
// gives false once the words run out, so callers chain reads with && and stop at the first
// failure. The words are not owned and must stay alive while the reader is used.
class Reader {
public:
    Reader(const int32_t* words, size_t count) : w_(words), n_(count) {}
    // i_ grows by one only after the test that it is below n_, so it cannot pass n_ and the
    // subtraction cannot wrap.
    size_t Left() const { return n_ - i_; }
    bool Int(int& v) {
        if (i_ >= n_) return false;
        v = w_[i_++];
        return true;
    }
    bool Bool(bool& v) {
        int i;
        if (!Int(i)) return false;
        v = i != 0;
        return true;
    }
    // A float that is not finite never reaches a part or a sprite.
    bool Float(float& v) {
        int i;
        if (!Int(i)) return false;
        // v is overwritten before the test, even by a value that is then refused. Callers
        // therefore read into a local and hand it on after success, as LoadPart does with its
        // scale and rotation floats.
        v = std::bit_cast<float>(i);
        return std::isfinite(v);
    }
    // The low byte of each word up to the first zero byte.
    bool Str(std::string& s) {
        s.clear();
        for (;;) {
            int i;
            if (!Int(i)) return false;
            const char c = char(i & 0xFF);
            if (c == 0) return true;
            s.push_back(c);
        }
    }
    // A count of records each at least `minWords` long: never more than the words left could hold.
    bool Count(int& c, size_t minWords) {
        // Left is taken after the count word itself is read, and dividing avoids a product that
        // could overflow. With 12 words left and records of at least 5, 12 / 5 gives 2, so a count
        // of 3 is refused.
        return Int(c) && c >= 0 && size_t(c) <= Left() / minWords;
    }
    template <class T>
    bool List(std::vector<MotionRecord<T>>& list) {
        int count;
        if (!Count(count, 5)) return false;
        // The old records go once the count is accepted. If a later record is bad, the ones read
        // before it stay in the list.
        list.clear();
        for (int k = 0; k < count; ++k) {
            MotionRecord<T> r;
            if (!Str(r.cgName) || !Value(r.beginValue) || !Value(r.endValue) || !Int(r.beginTime) ||
                !Int(r.endTime))
                return false;
            list.push_back(std::move(r));
        }
        return true;
    }
    bool TextStyleWords(TextStyle& s) {
        // Fields outside the ten words, such as alpha and edgeAlpha, start from TextStyle's
        // defaults, so nothing of the caller's earlier style remains.
        s = TextStyle{};
        return Int(s.fontType) && Int(s.size) && Int(s.blue) && Int(s.green) && Int(s.red) && Float(s.boldWeight) &&
               Float(s.edgeWeight) && Int(s.edgeBlue) && Int(s.edgeGreen) && Int(s.edgeRed);
    }

private:
    bool Value(int& v) { return Int(v); }
    bool Value(float& v) { return Float(v); }
    const int32_t* w_;
    size_t n_;
    size_t i_ = 0;
};

// ---- saving -------------------------------------------------------------

void SaveConstruction(Writer& w, const CConstructionSprite& s) {
    // The number of commands comes first, then for each its type and just the fields written for
    // that type. The switch in LoadConstruction must keep the same cases with the same field
    // order.
    w.Int(int(s.Commands().size()));
    for (const ConstructionCommand& c : s.Commands()) {
        w.Int(c.type);
        switch (c.type) {
            case ConstructionCommand::kCreate:
            case ConstructionCommand::kCreatePixelOnly: w.Int(c.width), w.Int(c.height); break;
            case ConstructionCommand::kFill:
            case ConstructionCommand::kDrawRect:
                w.Int(c.x), w.Int(c.y), w.Int(c.width), w.Int(c.height);
                w.Int(c.red), w.Int(c.green), w.Int(c.blue);
                break;
            case ConstructionCommand::kFillAlphaColor:
            case ConstructionCommand::kFillWithAlpha:
                w.Int(c.x), w.Int(c.y), w.Int(c.width), w.Int(c.height);
                w.Int(c.red), w.Int(c.green), w.Int(c.blue), w.Int(c.alpha);
                break;
            case ConstructionCommand::kFillAMap:
                w.Int(c.x), w.Int(c.y), w.Int(c.width), w.Int(c.height), w.Int(c.alpha);
                break;
            case ConstructionCommand::kDrawText: {
                // Red first here, and the bold weight between the two colours.
                const TextStyle& t = c.textStyle;
                // Neither alpha nor edgeAlpha of the style is written; the loader sets both to
                // 255.
                w.Int(c.x), w.Int(c.y), w.Str(c.text), w.Int(t.fontType), w.Int(t.size);
                w.Int(t.red), w.Int(t.green), w.Int(t.blue), w.Float(t.boldWeight);
                w.Int(t.edgeRed), w.Int(t.edgeGreen), w.Int(t.edgeBlue), w.Float(t.edgeWeight);
                w.Int(c.charSpace), w.Int(c.lineSpace);
                break;
            }
            case ConstructionCommand::kFillGradationHorizon:
                w.Int(c.x), w.Int(c.y), w.Int(c.width), w.Int(c.height);
                w.Int(c.red), w.Int(c.green), w.Int(c.blue), w.Int(c.red2), w.Int(c.green2), w.Int(c.blue2);
                break;
            default: break;
        }
    }
}

// An empty slot is the single word 0; a filled one is 1, the kind and that kind's own words. These
// hold how the sprite was set up, such as a CG name or a text, not its pixels. An unknown kind
// gives false and ends the whole save, with its first two words already written.
bool SaveSlot(Writer& w, ISprite* s) {
    if (!s) {
        w.Int(0);
        return true;
    }
    const int kind = s->GetType();
    w.Int(1);
    w.Int(kind);
    switch (kind) {
        case kKindCG: {
            auto* cg = static_cast<CCGSprite*>(s);
            w.Str(cg->GetCGName()), w.Int(cg->GetMirror());
            return true;
        }
        case kKindLoopCG: {
            auto* l = static_cast<CLoopCGSprite*>(s);
            w.Str(l->GetPattern()), w.Int(l->GetFirst()), w.Int(l->GetCount()), w.Int(l->GetInterval());
            return true;
        }
        case kKindText: {
            auto* t = static_cast<CTextSprite*>(s);
            // The style in force is stored ahead of the pieces, but LoadText applies it after
            // them, because restoring the pieces changes the current style.
            w.TextStyleWords(t->CurrentStyle());
            w.Int(t->CharSpace()), w.Int(t->LineSpace());
            w.Int(int(t->Records().size()));
            for (const TextRecord& r : t->Records()) {
                w.TextStyleWords(r.style);
                w.Int(t->CharSpace()), w.Int(t->LineSpace());  // the sprite's spacing, not the piece's
                w.Str(r.text);
            }
            return true;
        }
        case kKindHGauge: {
            auto* g = static_cast<CHGaugeSprite*>(s);
            w.Str(g->GetCGName()), w.Float(g->rate), w.Float(g->maximum);
            return true;
        }
        case kKindVGauge: {
            auto* g = static_cast<CVGaugeSprite*>(s);
            w.Str(g->GetCGName()), w.Float(g->rate), w.Float(g->maximum);
            return true;
        }
        case kKindNumeral: {
            auto* n = static_cast<CNumeralSprite*>(s);
            w.Str(n->GetCGName()), w.Int(n->GetLinkedMode());
            // The widths are stored whatever the linked mode is, so the loader has to read them in
            // both cases to reach the number behind them.
            w.Int(int(n->GetGlyphWidths().size()));
            for (int width : n->GetGlyphWidths()) w.Int(width);
            w.Int(n->GetNumber()), w.Bool(n->GetShowComma()), w.Int(n->GetSpace());
            return true;
        }
        case kKindRectangleDetection: {
            auto* r = static_cast<CRectangleDetectionSprite*>(s);
            w.Int(r->GetWidth()), w.Int(r->GetHeight());
            return true;
        }
        case kKindFlash: w.Str(static_cast<CFlashSprite*>(s)->Movie().MovieName()); return true;
        case kKindConstruction: SaveConstruction(w, *static_cast<CConstructionSprite*>(s)); return true;
        default: return false;
    }
}

bool SavePart(Writer& w, CParts& p) {
    // A debugOwnAlpha of 0 or more is saved in place of alpha. With debugOwnAlpha 128 and alpha
    // 255 the word is 128; with debugOwnAlpha -1 it is 255. LoadPart puts the word into alpha.
    w.Int(p.x), w.Int(p.y), w.Int(p.z), w.Bool(p.show), w.Int(p.debugOwnAlpha >= 0 ? p.debugOwnAlpha : p.alpha);
    for (int c : p.addColor) w.Int(c);
    for (int c : p.multiplyColor) w.Int(c);
    w.Int(p.drawFilter), w.Int(p.originMode), w.Bool(p.clickable), w.Int(p.parentPartsNumber);
    w.Int(p.groupNumber), w.Int(p.onCursorShowLinkPartsNumber), w.Bool(p.messageWindowShowLink);
    PartMotion& m = p.motion;
    // Nine int lists here, five float lists and two shaking lists below make 16 counts, present
    // even when nothing moves. The order inside the braces is part of the format, and LoadPart
    // repeats it.
    for (IntMotionList* l : {&m.x, &m.y, &m.alpha, &m.cg, &m.hGaugeRate, &m.hGaugeMax, &m.vGaugeRate, &m.vGaugeMax,
                             &m.numeral})
        w.List(*l);
    for (FloatMotionList* l : {&m.magX, &m.magY, &m.rotateX, &m.rotateY, &m.rotateZ}) w.List(*l);
    w.List(m.vibrationX), w.List(m.vibrationY);
    w.Int(p.vibrationOffsetX), w.Int(p.vibrationOffsetY);
    w.Int(p.onCursorSoundNumber), w.Int(p.clickSoundNumber);
    w.Float(p.magX), w.Float(p.magY), w.Float(p.rotateX), w.Float(p.rotateY), w.Float(p.rotateZ);
    w.Int(p.camera.width), w.Int(p.camera.height);
    w.Float(p.camera.nearZ), w.Float(p.camera.farZ), w.Float(p.camera.fov);
    w.Bool(p.pixelDecide);
    w.Int(kSlots);
    for (int i = 0; i < kSlots; ++i)
        if (!SaveSlot(w, p.StateSprite(i))) return false;
    w.Int(p.alphaClipperPartsNumber);
    return true;
}

// ---- loading ------------------------------------------------------------

bool LoadConstruction(Reader& r, CConstructionSprite& s) {
    // The minimum is 1 word because a command of an unknown type consists of its type alone.
    int count;
    if (!r.Count(count, 1)) return false;
    s.ClearCommands();
    for (int k = 0; k < count; ++k) {
        ConstructionCommand c;
        int type;
        if (!r.Int(type)) return false;
        bool ok = true;
        switch (type) {
            case ConstructionCommand::kCreate:
            case ConstructionCommand::kCreatePixelOnly: ok = r.Int(c.width) && r.Int(c.height); break;
            case ConstructionCommand::kFill:
            case ConstructionCommand::kDrawRect:
                ok = r.Int(c.x) && r.Int(c.y) && r.Int(c.width) && r.Int(c.height) && r.Int(c.red) &&
                     r.Int(c.green) && r.Int(c.blue);
                break;
            case ConstructionCommand::kFillAlphaColor:
            case ConstructionCommand::kFillWithAlpha:
                ok = r.Int(c.x) && r.Int(c.y) && r.Int(c.width) && r.Int(c.height) && r.Int(c.red) &&
                     r.Int(c.green) && r.Int(c.blue) && r.Int(c.alpha);
                break;
            case ConstructionCommand::kFillAMap:
                ok = r.Int(c.x) && r.Int(c.y) && r.Int(c.width) && r.Int(c.height) && r.Int(c.alpha);
                break;
            case ConstructionCommand::kDrawText: {
                TextStyle& t = c.textStyle;
                ok = r.Int(c.x) && r.Int(c.y) && r.Str(c.text) && r.Int(t.fontType) && r.Int(t.size) &&
                     r.Int(t.red) && r.Int(t.green) && r.Int(t.blue) && r.Float(t.boldWeight) &&
                     r.Int(t.edgeRed) && r.Int(t.edgeGreen) && r.Int(t.edgeBlue) && r.Float(t.edgeWeight) &&
                     r.Int(c.charSpace) && r.Int(c.lineSpace);
                t.alpha = t.edgeAlpha = 255;
                break;
            }
            case ConstructionCommand::kFillGradationHorizon:
                ok = r.Int(c.x) && r.Int(c.y) && r.Int(c.width) && r.Int(c.height) && r.Int(c.red) &&
                     r.Int(c.green) && r.Int(c.blue) && r.Int(c.red2) && r.Int(c.green2) && r.Int(c.blue2);
                break;
            default: type = -1; break;  // nothing follows an unknown type
        }
        if (!ok) return false;
        // An unknown type arrives here as -1 and is still added, so the restored list has as many
        // commands as the count says.
        c.type = type;
        s.AddCommand(c);
    }
    s.Build();  // a command that fails shows its own message; the list is restored all the same
    return true;
}

bool LoadText(Reader& r, CTextSprite& s) {
    TextStyle current;
    int charSpace, lineSpace, pieces;
    // A piece is at least its ten style words, two spacings and the text's 0.
    if (!r.TextStyleWords(current) || !r.Int(charSpace) || !r.Int(lineSpace) || !r.Count(pieces, 13)) return false;
    // Nothing here empties the sprite: the pieces are added to what it holds, and LoadWords
    // supplies a fresh part for each record. The spacing is set first so that it is in place when
    // AddText runs.
    s.SetCharSpace(charSpace), s.SetLineSpace(lineSpace);
    for (int k = 0; k < pieces; ++k) {
        TextStyle style;
        // The spacings of a piece are read just to move past them; SaveSlot wrote the sprite's own
        // values there, and those are already set.
        int ignoredChar, ignoredLine;
        std::string text;
        if (!r.TextStyleWords(style) || !r.Int(ignoredChar) || !r.Int(ignoredLine) || !r.Str(text)) return false;
        s.SetStyle(style);
        s.AddText(text);
    }
    // Each piece made its own style the current one, so without this call the style of the last
    // piece would stay in force for text added later.
    s.SetStyle(current);
    return true;
}

template <class Gauge>
bool LoadGauge(Reader& r, Gauge& g) {
    std::string name;
    float rate, maximum;
    if (!r.Str(name) || !r.Float(rate) || !r.Float(maximum)) return false;
    if (!g.SetCG(name)) return false;
    // Assigned after SetCG, so the saved values stand whatever that call does to the two fields.
    g.rate = rate, g.maximum = maximum;
    return true;
}

bool LoadNumeral(Reader& r, CNumeralSprite& n) {
    std::string name;
    int linked, count;
    if (!r.Str(name) || !r.Int(linked) || !r.Count(count, 1)) return false;
    std::vector<int> widths;
    for (int k = 0; k < count; ++k) {
        int width;
        if (!r.Int(width)) return false;
        widths.push_back(width);
    }
    int number, space;
    bool comma;
    if (!r.Int(number) || !r.Bool(comma) || !r.Int(space)) return false;
    // Without linked mode the widths have been read just to get past them, and any count will do.
    // The linked setter receives a bare pointer with no length, so there the count must be exactly
    // kGlyphs.
    if (linked == 0) {
        n.SetNumeralCG(name);
    } else {
        // Glyphs cut from one CG take exactly one width per glyph.
        if (count != CNumeralSprite::kGlyphs) return false;
        n.SetNumeralLinkedCGNumberWidthWidthList(name, widths.data());
    }
    n.SetNumeralShowComma(comma);
    n.SetNumeralSpace(space);
    n.SetNumeralNumber(number);
    return true;
}

// Restores one slot from the words SaveSlot wrote. The sprite is made before its words are read,
// so a failure part way leaves a sprite in the slot that is not fully set up.
bool LoadSlot(Reader& r, CParts& p, int slot) {
    int present, kind;
    if (!r.Int(present)) return false;
    if (present == 0) {
        p.EmptySlot(slot);
        return true;
    }
    // The range test comes before a sprite is asked for, and it also lets the switch below treat
    // its default case as a construction sprite.
    if (!r.Int(kind) || kind < kKindCG || kind > kKindConstruction) return false;
    ISprite* s = p.GetSprite(slot, kind);
    if (!s) return false;
    switch (kind) {
        case kKindCG: {
            std::string name;
            int mirror;
            // The && order matters: SetCG runs after both words are read, and a CG it cannot set
            // refuses the data.
            return r.Str(name) && r.Int(mirror) && static_cast<CCGSprite*>(s)->SetCG(name, mirror);
        }
        case kKindLoopCG: {
            std::string pattern;
            int first, count, interval;
            if (!r.Str(pattern) || !r.Int(first) || !r.Int(count) || !r.Int(interval)) return false;
            // A looping sprite never given a pattern has nothing to load.
            return pattern.empty() || static_cast<CLoopCGSprite*>(s)->SetLoopCG(pattern, first, count, interval);
        }
        case kKindText: return LoadText(r, *static_cast<CTextSprite*>(s));
        case kKindHGauge: return LoadGauge(r, *static_cast<CHGaugeSprite*>(s));
        case kKindVGauge: return LoadGauge(r, *static_cast<CVGaugeSprite*>(s));
        case kKindNumeral: return LoadNumeral(r, *static_cast<CNumeralSprite*>(s));
        case kKindRectangleDetection: {
            int w, h;
            if (!r.Int(w) || !r.Int(h)) return false;
            static_cast<CRectangleDetectionSprite*>(s)->SetSize(w, h);
            return true;
        }
        case kKindFlash: {
            std::string name;
            if (!r.Str(name)) return false;
            auto* f = static_cast<CFlashSprite*>(s);
            if (name.empty()) return true;
            if (!f->LoadMovie(name)) return false;
            // The words hold the movie's name but no playback position, so a restored movie is run
            // to its end instead of resuming where it was.
            f->RunToEnd();
            return true;
        }
        default: return LoadConstruction(r, *static_cast<CConstructionSprite*>(s));
    }
}

// Mirrors SavePart word for word and reads most fields straight into the part, so on false the
// part keeps whatever was read before the bad word.
bool LoadPart(Reader& r, CParts& p) {
    bool ok = r.Int(p.x) && r.Int(p.y) && r.Int(p.z) && r.Bool(p.show) && r.Int(p.alpha);
    // Once ok is false the && skips the read, so the loops run on without moving the cursor or
    // changing further colours.
    for (int& c : p.addColor) ok = ok && r.Int(c);
    for (int& c : p.multiplyColor) ok = ok && r.Int(c);
    ok = ok && r.Int(p.drawFilter) && r.Int(p.originMode) && r.Bool(p.clickable) && r.Int(p.parentPartsNumber) &&
         r.Int(p.groupNumber) && r.Int(p.onCursorShowLinkPartsNumber) && r.Bool(p.messageWindowShowLink);
    if (!ok) return false;
    PartMotion& m = p.motion;
    for (IntMotionList* l : {&m.x, &m.y, &m.alpha, &m.cg, &m.hGaugeRate, &m.hGaugeMax, &m.vGaugeRate, &m.vGaugeMax,
                             &m.numeral})
        if (!r.List(*l)) return false;
    for (FloatMotionList* l : {&m.magX, &m.magY, &m.rotateX, &m.rotateY, &m.rotateZ})
        if (!r.List(*l)) return false;
    if (!r.List(m.vibrationX) || !r.List(m.vibrationY)) return false;
    if (!r.Int(p.vibrationOffsetX) || !r.Int(p.vibrationOffsetY) || !r.Int(p.onCursorSoundNumber) ||
        !r.Int(p.clickSoundNumber))
        return false;
    float mag[5];
    for (float& v : mag)
        if (!r.Float(v)) return false;
    p.magX = mag[0], p.magY = mag[1], p.rotateX = mag[2], p.rotateY = mag[3], p.rotateZ = mag[4];
    int width, height;
    float nearZ, farZ, fov;
    if (!r.Int(width) || !r.Int(height) || !r.Float(nearZ) || !r.Float(farZ) || !r.Float(fov)) return false;
    // A camera that gives no projection leaves the default one and refuses the data.
    Camera probe;
    // The probe answers whether these numbers give a projection. SetCamera is called in either
    // case, and the refusal comes after it.
    const bool cameraOk = probe.Build(width, height, nearZ, farZ, fov);
    p.SetCamera(width, height, nearZ, farZ, fov);
    if (!cameraOk) return false;
    int slots;
    if (!r.Bool(p.pixelDecide) || !r.Int(slots) || slots != kSlots) return false;
    for (int i = 0; i < kSlots; ++i)
        if (!LoadSlot(r, p, i)) return false;
    return r.Int(p.alphaClipperPartsNumber);
}

}  // namespace

// Builds the words from an emptied vector: tag, version, times, screen shaking, groups, then the
// parts. On false, out holds the words written up to the slot that could not be saved, so callers
// must not use it.
bool SaveWords(CFennaGUIEngine& engine, std::vector<int32_t>& out) {
    out.clear();
    Writer w(out);
    w.Str(kTag);
    w.Int(kVersion);
    w.Int(engine.GetMotionTime()), w.Int(engine.GetMotionEndTime());
    w.List(engine.WholeVibrationX()), w.List(engine.WholeVibrationY());
    const auto& groups = engine.Fields().groupFlags;
    w.Int(int(groups.size()));
    // A group takes 3 words, its number and two flags, which is the minimum LoadWords counts with.
    for (const auto& [number, flags] : groups) w.Int(number), w.Bool(flags.decideOnCursor), w.Bool(flags.decideByClick);
    CPartsList* list = engine.PartsList();
    if (!list) {
        w.Int(0);
        return true;
    }
    w.Int(1);
    std::vector<int> numbers;
    list->GetPartsNumberList(numbers);
    w.Int(int(numbers.size()));
    // The numbers were just taken from the list and nothing releases a part in this loop, so
    // FindParts finds each one. They come in ascending order from the map.
    for (int n : numbers) {
        w.Int(n);
        if (!SavePart(w, *list->FindParts(n))) return false;
    }
    return true;
}

// Tag and version are checked before anything changes. From there on values go into the engine as
// they are read, so a later failure leaves a mix of restored and earlier state.
bool LoadWords(CFennaGUIEngine& engine, const int32_t* words, size_t count) {
    Reader r(words, count);
    std::string tag;
    int version, time, endTime;
    if (!r.Str(tag) || tag != kTag || !r.Int(version) || version != kVersion) return false;
    if (!r.Int(time) || !r.Int(endTime)) return false;
    engine.RestoreMotionTimes(time, endTime);
    if (!r.List(engine.WholeVibrationX()) || !r.List(engine.WholeVibrationY())) return false;
    int groups;
    if (!r.Count(groups, 3)) return false;
    auto& table = engine.Fields().groupFlags;
    // Emptied after the count is accepted, so groups missing from the data do not survive. A
    // number that occurs twice ends up with its later flags.
    table.clear();
    for (int k = 0; k < groups; ++k) {
        int number;
        GroupFlags flags;
        if (!r.Int(number) || !r.Bool(flags.decideOnCursor) || !r.Bool(flags.decideByClick)) return false;
        table[number] = flags;
    }
    int hasList;
    if (!r.Int(hasList)) return false;
    if (hasList == 0) return true;
    CPartsList* list = engine.PartsList();
    if (!list) return false;
    list->ReleaseAllParts();  // system parts too
    // The 55 words are 5 for position, show and alpha, 6 for colours, 7 up to
    // messageWindowShowLink, 16 list counts, 4 for offsets and sounds, 5 for scale and rotation, 5
    // for the camera, 2 for pixelDecide and the slot count, 4 slots and the clipper. A new field
    // in SavePart raises this minimum.
    int parts;
    // The shortest part: its number and 55 words (16 empty lists, 4 empty slots).
    if (!r.Count(parts, 56)) return false;
    for (int k = 0; k < parts; ++k) {
        int number;
        // GetParts makes no part for a number of 0 or below, so such a record is refused before
        // its words are read.
        if (!r.Int(number) || number <= 0) return false;
        list->ReleaseParts(number);  // the same number twice: the later record wins on a fresh part
        CParts* p = list->GetParts(number);
        if (!p || !LoadPart(r, *p)) return false;
    }
    return true;
}

bool SaveToArray(CFennaGUIEngine& engine, IVMArray2* array) {
    if (!array) return false;
    std::vector<int32_t> words;
    // The words are complete before the array is resized, so a scene that cannot be saved leaves
    // the script's array as it was.
    if (!SaveWords(engine, words)) return false;
    const int dims[1] = {int(words.size())};
    if (!array->Alloc(dims, 1)) return false;
    for (size_t i = 0; i < words.size(); ++i)
        if (!array->Set(int(i), &words[i])) return false;
    return true;
}

bool LoadFromArray(CFennaGUIEngine& engine, IVMArray2* array) {
    if (!array) return false;
    const int count = array->GetNumof();
    if (count <= 0) return false;
    // Copying first means that a missing element is noticed before LoadWords changes anything in
    // the engine.
    std::vector<int32_t> words(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const auto* slot = static_cast<const int32_t*>(array->GetElement(i));
        if (!slot) return false;
        words[size_t(i)] = *slot;
    }
    return LoadWords(engine, words.data(), words.size());
}

}  // namespace fenna
