// The library "FennaGUIEngine": thin functions that convert the script's
// arguments and forward to the engine object, in lookup order.
#include <iterator>
#include <string>

#include "include/fenna_gui_engine.h"
#include "include/istring.h"
#include "include/native.h"
#include "parts/construction_sprite.h"
#include "parts/engine.h"
#include "parts/save_data.h"
#include "parts/text_sprite.h"

namespace fenna::lib {
namespace {

// Null without an engine, so callers test the list before use. The functions below fetch engine,
// list, part and sprite anew on each call and keep no pointer between calls, so a release in one
// call leaves nothing stale here for the next.
CPartsList* List() {
    CFennaGUIEngine* e = Engine();
    return e ? e->PartsList() : nullptr;
}
// Null for a number of 0 or below or before Init; else made when missing.
CParts* Part(int number) {
    CPartsList* l = List();
    return l ? l->GetParts(number) : nullptr;
}
// T and Kind must be a pair that MakeSprite creates, such as CCGSprite with kKindCG. The cast is
// static and unchecked: a wrong pair would compile and then treat one sprite class as another. A
// null sprite stays null through the cast, so callers need one test for a missing list and a
// missing sprite alike.
template <class T, int Kind>
T* SlotSprite(int number, int slot) {
    CPartsList* l = List();
    return l ? static_cast<T*>(l->GetSprite(number, slot, Kind)) : nullptr;
}
// These wrappers fix the class and kind pair in one place; the setters below go through them
// instead of naming a kind themselves. The second argument, called state in the script functions,
// is the slot within the part.
CCGSprite* CG(int n, int s) { return SlotSprite<CCGSprite, kKindCG>(n, s); }
CLoopCGSprite* LoopCG(int n, int s) { return SlotSprite<CLoopCGSprite, kKindLoopCG>(n, s); }
CTextSprite* Text(int n, int s) { return SlotSprite<CTextSprite, kKindText>(n, s); }
CHGaugeSprite* HGauge(int n, int s) { return SlotSprite<CHGaugeSprite, kKindHGauge>(n, s); }
CVGaugeSprite* VGauge(int n, int s) { return SlotSprite<CVGaugeSprite, kKindVGauge>(n, s); }
CNumeralSprite* Numeral(int n, int s) { return SlotSprite<CNumeralSprite, kKindNumeral>(n, s); }
CRectangleDetectionSprite* Rect(int n, int s) {
    return SlotSprite<CRectangleDetectionSprite, kKindRectangleDetection>(n, s);
}
CConstructionSprite* Construction(int n, int s) { return SlotSprite<CConstructionSprite, kKindConstruction>(n, s); }

// Both a null string object and a null text become "", so callers can pass script strings on
// without a test. The result is a copy that ends at the first NUL, because the text arrives as a
// plain char pointer.
std::string Str(IString* s) {
    const char* t = s ? s->Get() : nullptr;
    return t ? t : "";
}

// Shared by SetFont and the construction text command, so both read the script's flat argument
// list alike. The script gives no alpha for text or edge, so both are set to 255. Note the order:
// bold stands between the two colours and the edge weight comes last.
TextStyle Style(int type, int size, int r, int g, int b, float bold, int er, int eg, int eb, float edge) {
    TextStyle st;
    st.fontType = type, st.size = size;
    st.red = r, st.green = g, st.blue = b, st.alpha = 255;
    st.boldWeight = bold, st.edgeWeight = edge;
    st.edgeRed = er, st.edgeGreen = eg, st.edgeBlue = eb, st.edgeAlpha = 255;
    return st;
}

// Applies f to the part when there is one.
template <class F>
void WithPart(int number, F f) {
    // A missing part is skipped silently, which is why the void setters have no way to report it.
    // f runs before this returns, so the callers' lambdas may capture their arguments by
    // reference.
    if (CParts* p = Part(number)) f(*p);
}

// False without an engine as well as when the engine's own Init fails; the script can't tell the
// two apart.
bool Init() {
    CFennaGUIEngine* e = Engine();
    return e && e->Init();
}
void Update(int elapsedMs, bool messageWindowShown) {
    if (CFennaGUIEngine* e = Engine()) e->Update(elapsedMs, messageWindowShown);
}

// False for a missing slot sprite or a failed load. After a failed load the sprite keeps its
// former name, mirror mode and image, so the script may go on with the old picture.
bool SetPartsCG(int part, IString* name, int mirror, int state) {
    CCGSprite* s = CG(part, state);
    return s && s->SetCG(Str(name), mirror);
}
// With no string to write to, nothing is done. Without an engine the string is set to "" instead
// of keeping its old text. The name comes from the engine, not through CG, so this function itself
// asks for no sprite of the CG kind.
void GetPartsCGName(int part, native::StringRef name, int state) {
    if (!name.value) return;
    CFennaGUIEngine* e = Engine();
    name.value->Set(e ? e->GetPartsCGName(part, state).c_str() : "");
}
// The pattern holds one integer conversion by the rules of FormatIntPattern: "walk%02d" with 7
// gives "walk07". It is passed on unformatted, along with the numbers.
bool SetLoopCG(int part, IString* pattern, int first, int count, int interval, int state) {
    CLoopCGSprite* s = LoopCG(part, state);
    return s && s->SetLoopCG(Str(pattern), first, count, interval);
}

// Unlike the style setters below, this returns the sprite's own answer, so false can mean a
// missing slot or a text that the sprite did not take. AddPartsText follows the same rule.
bool SetText(int part, IString* text, int state) {
    CTextSprite* s = Text(part, state);
    return s && s->SetText(Str(text));
}
bool AddPartsText(int part, IString* text, int state) {
    CTextSprite* s = Text(part, state);
    return s && s->AddText(Str(text));
}
// True tells that the slot was had, not that a line was removed: DeleteTopLine's effect is not
// reported.
bool DeletePartsTopTextLine(int part, int state) {
    CTextSprite* s = Text(part, state);
    if (s) s->DeleteTopLine();
    return s;
}
// Replaces the whole style in one call, whereas the single setters below each pass one property to
// the sprite. Use those to change one value without having to supply the rest.
bool SetFont(int part, int type, int size, int r, int g, int b, float bold, int er, int eg, int eb, float edge,
             int state) {
    CTextSprite* s = Text(part, state);
    if (s) s->SetStyle(Style(type, size, r, g, b, bold, er, eg, eb, edge));
    return s;
}
// The text setters that only change a field: true once the slot is had.
template <class F>
bool WithText(int part, int state, F f) {
    // The returned pointer turns into a bool, true when not null. f's own result is dropped, so a
    // setter whose outcome matters must not go through this helper; SetText and AddPartsText call
    // the sprite directly for that reason.
    CTextSprite* s = Text(part, state);
    if (s) f(*s);
    return s;
}
bool SetPartsFontType(int part, int type, int state) {
    return WithText(part, state, [&](CTextSprite& s) { s.SetFontType(type); });
}
bool SetPartsFontSize(int part, int size, int state) {
    return WithText(part, state, [&](CTextSprite& s) { s.SetFontSize(size); });
}
bool SetPartsFontColor(int part, int r, int g, int b, int state) {
    return WithText(part, state, [&](CTextSprite& s) { s.SetFontColor(r, g, b); });
}
bool SetPartsFontBoldWeight(int part, float w, int state) {
    return WithText(part, state, [&](CTextSprite& s) { s.SetFontBoldWeight(w); });
}
bool SetPartsFontEdgeColor(int part, int r, int g, int b, int state) {
    return WithText(part, state, [&](CTextSprite& s) { s.SetFontEdgeColor(r, g, b); });
}
bool SetPartsFontEdgeWeight(int part, float w, int state) {
    return WithText(part, state, [&](CTextSprite& s) { s.SetFontEdgeWeight(w); });
}
bool SetTextCharSpace(int part, int space, int state) {
    return WithText(part, state, [&](CTextSprite& s) { s.SetCharSpace(space); });
}
bool SetTextLineSpace(int part, int space, int state) {
    return WithText(part, state, [&](CTextSprite& s) { s.SetLineSpace(space); });
}

// Returns the sprite's own result, while the rate setter below reports only whether the slot was
// had.
bool SetHGaugeCG(int part, IString* name, int state) {
    CHGaugeSprite* s = HGauge(part, state);
    return s && s->SetCG(Str(name));
}
bool SetHGaugeRate(int part, int rate, int maximum, int state) {
    CHGaugeSprite* s = HGauge(part, state);
    // The comma keeps both assignments under the one if; split into two statements without braces,
    // the second would run on a null sprite. The values are stored unchecked, so a maximum of 0 or
    // a rate above the maximum reaches the gauge as given. A float holds whole numbers exactly up
    // to 16777216; 16777217 is stored as 16777216.
    if (s) s->rate = float(rate), s->maximum = float(maximum);
    return s;
}
bool SetVGaugeCG(int part, IString* name, int state) {
    CVGaugeSprite* s = VGauge(part, state);
    return s && s->SetCG(Str(name));
}
bool SetVGaugeRate(int part, int rate, int maximum, int state) {
    CVGaugeSprite* s = VGauge(part, state);
    // Same rule as for the horizontal gauge: rate and maximum are set together, both under the if.
    if (s) s->rate = float(rate), s->maximum = float(maximum);
    return s;
}

// True means only that the slot was had; whether the glyph images could be loaded is not passed
// back, unlike the gauge CG setters.
bool SetNumeralCG(int part, IString* name, int state) {
    CNumeralSprite* s = Numeral(part, state);
    if (s) s->SetNumeralCG(Str(name));
    return s;
}
bool SetNumeralLinkedCGNumberWidthWidthList(int part, IString* name, int w0, int w1, int w2, int w3, int w4, int w5,
                                            int w6, int w7, int w8, int w9, int w10, int w11, int state) {
    CNumeralSprite* s = Numeral(part, state);
    // The script passes twelve separate numbers, gathered here in glyph order. The array takes its
    // size from kGlyphs, so a smaller kGlyphs would stop the build, while a larger one would leave
    // the extra widths at 0. The array is local and gone on return, so the sprite may not hold on
    // to its address.
    const int widths[CNumeralSprite::kGlyphs] = {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11};
    if (s) s->SetNumeralLinkedCGNumberWidthWidthList(Str(name), widths);
    return s;
}
// The number goes to the sprite as it is, negative values included; turning it into glyphs is the
// sprite's work.
bool SetNumeralNumber(int part, int number, int state) {
    CNumeralSprite* s = Numeral(part, state);
    if (s) s->SetNumeralNumber(number);
    return s;
}
bool SetNumeralShowComma(int part, bool show, int state) {
    CNumeralSprite* s = Numeral(part, state);
    if (s) s->SetNumeralShowComma(show);
    return s;
}
bool SetNumeralSpace(int part, int space, int state) {
    CNumeralSprite* s = Numeral(part, state);
    if (s) s->SetNumeralSpace(space);
    return s;
}
// The far edges are outside the area: a width of 10 at x 5 hits from 5 to 14. A width or height of
// 0 or below hits nowhere, which is also the state of a new rectangle until this is called.
bool SetPartsRectangleDetectionSize(int part, int width, int height, int state) {
    CRectangleDetectionSprite* s = Rect(part, state);
    if (s) s->SetSize(width, height);
    return s;
}

bool SetPartsFlash(int part, IString* name, int state) {
    CFennaGUIEngine* e = Engine();
    // The engine takes the slot before the name, while the script passes it last. The movie
    // functions go through the engine object rather than through a typed sprite accessor like the
    // other kinds.
    return e && e->SetPartsFlash(part, state, Str(name));
}
// A movie that cannot be had counts as ended.
bool IsPartsFlashEnd(int part, int state) {
    CFennaGUIEngine* e = Engine();
    // Without an engine this is true, so a script loop that waits for the end of the movie comes
    // out instead of spinning.
    return !e || e->IsPartsFlashEnd(part, state);
}
// 0 also stands for a missing engine, so it is no proof that a movie is at frame 0.
int GetPartsFlashCurrentFrameNumber(int part, int state) {
    CFennaGUIEngine* e = Engine();
    return e ? e->GetPartsFlashCurrentFrameNumber(part, state) : 0;
}
bool BackPartsFlashBeginFrame(int part, int state) {
    CFennaGUIEngine* e = Engine();
    return e && e->BackPartsFlashBeginFrame(part, state);
}
bool StepPartsFlashFinalFrame(int part, int state) {
    CFennaGUIEngine* e = Engine();
    return e && e->StepPartsFlashFinalFrame(part, state);
}

// The release functions do nothing without a list and report nothing back.
void ReleaseParts(int part) {
    if (CPartsList* l = List()) l->ReleaseParts(part);
}
void ReleaseAllParts() {
    if (CPartsList* l = List()) l->ReleaseAllParts();
}
void ReleaseAllPartsWithoutSystem() {
    if (CPartsList* l = List()) l->ReleaseAllPartsWithoutSystem();
}

// Stores the position and no more: no sprite is moved in this call. The other part setters work
// the same way, writing a field that takes effect when the part is next refreshed.
void SetPos(int part, int x, int y) {
    WithPart(part, [&](CParts& p) { p.x = x, p.y = y; });
}
void SetZ(int part, int z) {
    WithPart(part, [&](CParts& p) { p.z = z; });
}
void SetShow(int part, bool show) {
    WithPart(part, [&](CParts& p) { p.show = show; });
}
// Stored without clamping, so a range limit has to be applied where the value is used.
void SetAlpha(int part, int alpha) {
    WithPart(part, [&](CParts& p) { p.alpha = alpha; });
}
void SetPartsDrawFilter(int part, int filter) {
    WithPart(part, [&](CParts& p) { p.drawFilter = filter; });
}
void SetClickable(int part, bool clickable) {
    WithPart(part, [&](CParts& p) { p.clickable = clickable; });
}
// Goes through Part like the setters, so by its rule asking for an unknown positive number makes
// that part. The 0 for a missing part is also a valid position, so the script can't use it to test
// whether a part exists.
int GetPartsX(int part) {
    CParts* p = Part(part);
    return p ? p->x : 0;
}
int GetPartsY(int part) {
    CParts* p = Part(part);
    return p ? p->y : 0;
}
int GetPartsZ(int part) {
    CParts* p = Part(part);
    return p ? p->z : 0;
}
bool GetPartsShow(int part) {
    CParts* p = Part(part);
    return p && p->show;
}
int GetPartsAlpha(int part) {
    CParts* p = Part(part);
    return p ? p->alpha : 0;
}
bool GetPartsClickable(int part) {
    CParts* p = Part(part);
    return p && p->clickable;
}
void SetPartsOriginPosMode(int part, int mode) {
    WithPart(part, [&](CParts& p) { p.originMode = mode; });
}
int GetPartsOriginPosMode(int part) {
    CParts* p = Part(part);
    // The fallback is 1, not 0 as with the other integer getters for parts.
    return p ? p->originMode : 1;
}
// The parent is kept by number and not looked up here, so it may be set before the parent part
// exists.
void SetParentPartsNumber(int part, int parent) {
    WithPart(part, [&](CParts& p) { p.parentPartsNumber = parent; });
}
bool SetPartsGroupNumber(int part, int group) {
    CParts* p = Part(part);
    // Only the assignment is under the if; the return converts the pointer, so true means the part
    // was had.
    if (p) p->groupNumber = group;
    return p;
}
// Writes into the engine's flags for the group and touches no part, so the order of this call and
// SetPartsGroupNumber makes no difference to what either stores.
void SetPartsGroupDecideOnCursor(int group, bool flag) {
    if (CFennaGUIEngine* e = Engine()) e->GetPartsGroupFlags(group).decideOnCursor = flag;
}
void SetPartsGroupDecideClick(int group, bool flag) {
    if (CFennaGUIEngine* e = Engine()) e->GetPartsGroupFlags(group).decideByClick = flag;
}
void SetOnCursorShowLinkPartsNumber(int part, int link) {
    WithPart(part, [&](CParts& p) { p.onCursorShowLinkPartsNumber = link; });
}
void SetPartsMessageWindowShowLink(int part, bool link) {
    WithPart(part, [&](CParts& p) { p.messageWindowShowLink = link; });
}
bool GetPartsMessageWindowShowLink(int part) {
    CParts* p = Part(part);
    return p && p->messageWindowShowLink;
}
bool SetPartsOnCursorSoundNumber(int part, int sound) {
    CParts* p = Part(part);
    if (p) p->onCursorSoundNumber = sound;
    return p;
}
bool SetPartsClickSoundNumber(int part, int sound) {
    CParts* p = Part(part);
    if (p) p->clickSoundNumber = sound;
    return p;
}
// Returns true even without an engine, when nothing was stored, so the result can't serve as a
// check.
bool SetClickMissSoundNumber(int sound) {
    if (CFennaGUIEngine* e = Engine()) e->SetClickMissSoundNumber(sound);
    return true;
}
void BeginClick() {
    if (CFennaGUIEngine* e = Engine()) e->BeginClick();
}
void EndClick() {
    if (CFennaGUIEngine* e = Engine()) e->EndClick();
}
// 0 can't be mistaken for a part, since part numbers start at 1.
int GetClickPartsNumber() {
    CFennaGUIEngine* e = Engine();
    return e ? e->GetClickPartsNumber() : 0;
}

// The name serves both as the script function and as the engine method, so the two must match.
// params and args come in their own parentheses, which keeps their commas from splitting the
// macro's arguments; an empty pair () gives a call without arguments. The result is void, so
// functions that return a value are written out by hand.
#define FENNA_FORWARD(name, params, args) \
    void name params {                    \
        if (CFennaGUIEngine* e = Engine()) e->name args; \
    }
// The second value is called e2 in these lists because args is pasted inside the if, where e is
// the engine pointer. A parameter named e would be hidden there and the pointer passed in its
// place.
FENNA_FORWARD(AddMotionPos, (int part, int bx, int by, int ex, int ey, int bt, int et), (part, bx, by, ex, ey, bt, et))
FENNA_FORWARD(AddMotionAlpha, (int part, int b, int e2, int bt, int et), (part, b, e2, bt, et))
FENNA_FORWARD(AddMotionHGaugeRate, (int part, int br, int bm, int er, int em, int bt, int et),
              (part, br, bm, er, em, bt, et))
FENNA_FORWARD(AddMotionVGaugeRate, (int part, int br, int bm, int er, int em, int bt, int et),
              (part, br, bm, er, em, bt, et))
FENNA_FORWARD(AddMotionNumeralNumber, (int part, int b, int e2, int bt, int et), (part, b, e2, bt, et))
FENNA_FORWARD(AddMotionMagX, (int part, float b, float e2, int bt, int et), (part, b, e2, bt, et))
FENNA_FORWARD(AddMotionMagY, (int part, float b, float e2, int bt, int et), (part, b, e2, bt, et))
FENNA_FORWARD(AddMotionRotateX, (int part, float b, float e2, int bt, int et), (part, b, e2, bt, et))
FENNA_FORWARD(AddMotionRotateY, (int part, float b, float e2, int bt, int et), (part, b, e2, bt, et))
FENNA_FORWARD(AddMotionRotateZ, (int part, float b, float e2, int bt, int et), (part, b, e2, bt, et))
FENNA_FORWARD(AddMotionVibrationSize, (int part, int sx, int sy, int bt, int et), (part, sx, sy, bt, et))
FENNA_FORWARD(AddWholeMotionVibrationSize, (int sx, int sy, int bt, int et), (sx, sy, bt, et))
FENNA_FORWARD(AddMotionSound, (int sound, int time), (sound, time))
FENNA_FORWARD(BeginMotion, (), ())
FENNA_FORWARD(EndMotion, (), ())
FENNA_FORWARD(SetMotionTime, (int t), (t))
#undef FENNA_FORWARD

void AddMotionCG(int part, IString* pattern, int first, int count, int bt, int et) {
    // Forwards like the macro's functions, but the pattern is first copied, with null read as "".
    // It follows the FormatIntPattern rules, so "%d_%d" with 1 gives "1_%d".
    if (CFennaGUIEngine* e = Engine()) e->AddMotionCG(part, Str(pattern), first, count, bt, et);
}
// False without an engine, so a script that waits while a motion runs does not hang.
bool IsMotion() {
    CFennaGUIEngine* e = Engine();
    return e && e->IsMotion();
}
int GetMotionEndTime() {
    CFennaGUIEngine* e = Engine();
    return e ? e->GetMotionEndTime() : 0;
}

// Magnification and rotation are stored as given, zero and negative values included; the sprites
// get them together through SetTransform.
void SetPartsMagX(int part, float v) {
    WithPart(part, [&](CParts& p) { p.magX = v; });
}
void SetPartsMagY(int part, float v) {
    WithPart(part, [&](CParts& p) { p.magY = v; });
}
void SetPartsRotateX(int part, float v) {
    WithPart(part, [&](CParts& p) { p.rotateX = v; });
}
void SetPartsRotateY(int part, float v) {
    WithPart(part, [&](CParts& p) { p.rotateY = v; });
}
void SetPartsRotateZ(int part, float v) {
    WithPart(part, [&](CParts& p) { p.rotateZ = v; });
}
// This is a part number, whereas the sprites' SetAlphaClipperSpriteNumber takes a sprite number.
// The two must not be mixed; only the part number is stored here.
void SetPartsAlphaClipperPartsNumber(int part, int clipper) {
    WithPart(part, [&](CParts& p) { p.alphaClipperPartsNumber = clipper; });
}
// The flag matters to kinds whose IsPtIn reads it, such as the CG sprite. The rectangle kind
// ignores it and goes by its edges alone.
void SetPartsPixelDecide(int part, bool byPixel) {
    WithPart(part, [&](CParts& p) { p.pixelDecide = byPixel; });
}
// Acts on the whole list, not on one part, as does SetThumbnailMode; false without a list.
bool SetThumbnailReductionSize(int size) {
    CPartsList* l = List();
    return l && l->SetThumbnailReductionSize(size);
}
bool SetThumbnailMode(bool on) {
    CPartsList* l = List();
    return l && l->SetThumbnailMode(on);
}

bool Save(native::IntArrayRef array) {
    CFennaGUIEngine* e = Engine();
    // The && matters: *e is formed only after the null test. Load relies on the same order.
    return e && SaveToArray(*e, array.value);
}
bool Load(native::IntArrayRef array) {
    CFennaGUIEngine* e = Engine();
    return e && LoadFromArray(*e, array.value);
}

bool SetPartsFlashAndStop(int part, IString* name, int state) {
    CFennaGUIEngine* e = Engine();
    return e && e->SetPartsFlashAndStop(part, state, Str(name));
}
bool StopPartsFlash(int part, int state) {
    CFennaGUIEngine* e = Engine();
    return e && e->StopPartsFlash(part, state);
}
bool StartPartsFlash(int part, int state) {
    CFennaGUIEngine* e = Engine();
    return e && e->StartPartsFlash(part, state);
}
bool GoFramePartsFlash(int part, int frame, int state) {
    CFennaGUIEngine* e = Engine();
    // The script passes frame then slot, the engine wants slot then frame. Both are ints, so the
    // compiler would accept them swapped and the call would go to the wrong slot.
    return e && e->GoFramePartsFlash(part, state, frame);
}
int GetPartsFlashEndFrame(int part, int state) {
    CFennaGUIEngine* e = Engine();
    return e ? e->GetPartsFlashEndFrame(part, state) : 0;
}

// The construction commands: true once the slot is had.
template <class F>
bool WithConstruction(int part, int state, F f) {
    // Each Add function hands one command to the slot's sprite through this helper. True does not
    // tell whether the command can be carried out; Build has its own result for that.
    CConstructionSprite* s = Construction(part, state);
    if (s) f(*s);
    return s;
}
bool ClearPartsConstructionProcess(int part, int state) {
    return WithConstruction(part, state, [](CConstructionSprite& s) { s.ClearCommands(); });
}
bool AddCreateToPartsConstructionProcess(int part, int w, int h, int state) {
    return WithConstruction(part, state, [&](CConstructionSprite& s) { s.AddCreate(w, h); });
}
bool AddCreatePixelOnlyToPartsConstructionProcess(int part, int w, int h, int state) {
    return WithConstruction(part, state, [&](CConstructionSprite& s) { s.AddCreatePixelOnly(w, h); });
}
bool AddFillToPartsConstructionProcess(int part, int x, int y, int w, int h, int r, int g, int b, int state) {
    return WithConstruction(part, state, [&](CConstructionSprite& s) { s.AddFill(x, y, w, h, r, g, b); });
}
bool AddFillAlphaColorToPartsConstructionProcess(int part, int x, int y, int w, int h, int r, int g, int b, int a,
                                                 int state) {
    return WithConstruction(part, state, [&](CConstructionSprite& s) { s.AddFillAlphaColor(x, y, w, h, r, g, b, a); });
}
// Takes a single alpha value and no colour, unlike the other fills.
bool AddFillAMapToPartsConstructionProcess(int part, int x, int y, int w, int h, int a, int state) {
    return WithConstruction(part, state, [&](CConstructionSprite& s) { s.AddFillAMap(x, y, w, h, a); });
}
bool AddFillWithAlphaToPartsConstructionProcess(int part, int x, int y, int w, int h, int r, int g, int b, int a,
                                                int state) {
    // AddFillAlphaColor has the same list of eight ints, so calling one for the other would
    // compile without a warning; keep each function paired with its own method.
    return WithConstruction(part, state, [&](CConstructionSprite& s) { s.AddFillWithAlpha(x, y, w, h, r, g, b, a); });
}
bool AddFillGradationHorizonToPartsConstructionProcess(int part, int x, int y, int w, int h, int r, int g, int b,
                                                       int r2, int g2, int b2, int state) {
    // The first three colour values and the second three are two separate colours; all ten
    // arguments are ints, so their order is not checked by the compiler.
    return WithConstruction(part, state, [&](CConstructionSprite& s) {
        s.AddFillGradationHorizon(x, y, w, h, r, g, b, r2, g2, b2);
    });
}
bool AddDrawRectToPartsConstructionProcess(int part, int x, int y, int w, int h, int r, int g, int b, int state) {
    return WithConstruction(part, state, [&](CConstructionSprite& s) { s.AddDrawRect(x, y, w, h, r, g, b); });
}
bool BuildPartsConstructionProcess(int part, int state) {
    CConstructionSprite* s = Construction(part, state);
    // Called directly and not through WithConstruction, which would drop the result of Build and
    // report a failed build as true.
    return s && s->Build();
}
bool AddDrawTextToPartsConstructionProcess(int part, int x, int y, IString* text, int type, int size, int r, int g,
                                           int b, float bold, int er, int eg, int eb, float edge, int charSpace,
                                           int lineSpace, int state) {
    // Str and Style run inside the lambda, so without a slot neither string nor style is made. The
    // spacings travel beside the style because TextStyle is filled without them.
    return WithConstruction(part, state, [&](CConstructionSprite& s) {
        s.AddDrawText(x, y, Str(text), Style(type, size, r, g, b, bold, er, eg, eb, edge), charSpace, lineSpace);
    });
}

// The three components are set together and not clamped; the multiply colour is handled alike.
void SetAddColor(int part, int r, int g, int b) {
    WithPart(part, [&](CParts& p) { p.addColor[0] = r, p.addColor[1] = g, p.addColor[2] = b; });
}
void SetMultiplyColor(int part, int r, int g, int b) {
    WithPart(part, [&](CParts& p) { p.multiplyColor[0] = r, p.multiplyColor[1] = g, p.multiplyColor[2] = b; });
}
void GetAddColor(int part, int* r, int* g, int* b) {
    // Without an engine the three outputs are left untouched, so a caller should set them
    // beforehand. GetPartsCGName differs, as it clears its output in that case.
    if (CFennaGUIEngine* e = Engine()) e->GetPartsAddColor(part, r, g, b);
}
void GetMultiplyColor(int part, int* r, int* g, int* b) {
    if (CFennaGUIEngine* e = Engine()) e->GetPartsMultiplyColor(part, r, g, b);
}

#define FN(f) MOORVALE_NATIVE(f)

// The functions above have internal linkage, so this table is what makes them reachable from
// outside; a new function has to be entered here as well as written.
const NativeFunction kFunctions[] = {
    FN(Init), FN(Update), FN(SetPartsCG), FN(GetPartsCGName), FN(SetLoopCG), FN(SetText), FN(AddPartsText),
    FN(DeletePartsTopTextLine), FN(SetFont), FN(SetPartsFontType), FN(SetPartsFontSize), FN(SetPartsFontColor),
    FN(SetPartsFontBoldWeight), FN(SetPartsFontEdgeColor), FN(SetPartsFontEdgeWeight), FN(SetTextCharSpace),
    FN(SetTextLineSpace), FN(SetHGaugeCG), FN(SetHGaugeRate), FN(SetVGaugeCG), FN(SetVGaugeRate), FN(SetNumeralCG),
    FN(SetNumeralLinkedCGNumberWidthWidthList), FN(SetNumeralNumber), FN(SetNumeralShowComma), FN(SetNumeralSpace),
    FN(SetPartsRectangleDetectionSize), FN(SetPartsFlash), FN(IsPartsFlashEnd), FN(GetPartsFlashCurrentFrameNumber),
    FN(BackPartsFlashBeginFrame), FN(StepPartsFlashFinalFrame), FN(ReleaseParts), FN(ReleaseAllParts),
    FN(ReleaseAllPartsWithoutSystem), FN(SetPos), FN(SetZ), FN(SetShow), FN(SetAlpha), FN(SetPartsDrawFilter),
    FN(SetClickable), FN(GetPartsX), FN(GetPartsY), FN(GetPartsZ), FN(GetPartsShow), FN(GetPartsAlpha),
    FN(GetPartsClickable), FN(SetPartsOriginPosMode), FN(GetPartsOriginPosMode), FN(SetParentPartsNumber),
    FN(SetPartsGroupNumber), FN(SetPartsGroupDecideOnCursor), FN(SetPartsGroupDecideClick),
    FN(SetOnCursorShowLinkPartsNumber), FN(SetPartsMessageWindowShowLink), FN(GetPartsMessageWindowShowLink),
    FN(SetPartsOnCursorSoundNumber), FN(SetPartsClickSoundNumber), FN(SetClickMissSoundNumber), FN(BeginClick),
    FN(EndClick), FN(GetClickPartsNumber), FN(AddMotionPos), FN(AddMotionAlpha), FN(AddMotionCG),
    FN(AddMotionHGaugeRate), FN(AddMotionVGaugeRate), FN(AddMotionNumeralNumber), FN(AddMotionMagX),
    FN(AddMotionMagY), FN(AddMotionRotateX), FN(AddMotionRotateY), FN(AddMotionRotateZ), FN(AddMotionVibrationSize),
    FN(AddWholeMotionVibrationSize), FN(AddMotionSound), FN(BeginMotion), FN(EndMotion), FN(SetMotionTime),
    FN(IsMotion), FN(GetMotionEndTime), FN(SetPartsMagX), FN(SetPartsMagY), FN(SetPartsRotateX),
    FN(SetPartsRotateY), FN(SetPartsRotateZ), FN(SetPartsAlphaClipperPartsNumber), FN(SetPartsPixelDecide),
    FN(SetThumbnailReductionSize), FN(SetThumbnailMode), FN(Save), FN(Load), FN(SetPartsFlashAndStop),
    FN(StopPartsFlash), FN(StartPartsFlash), FN(GoFramePartsFlash), FN(GetPartsFlashEndFrame),
    FN(ClearPartsConstructionProcess), FN(AddCreateToPartsConstructionProcess),
    FN(AddCreatePixelOnlyToPartsConstructionProcess), FN(AddFillToPartsConstructionProcess),
    FN(AddFillAlphaColorToPartsConstructionProcess), FN(AddFillAMapToPartsConstructionProcess),
    FN(AddFillWithAlphaToPartsConstructionProcess), FN(AddFillGradationHorizonToPartsConstructionProcess),
    FN(AddDrawRectToPartsConstructionProcess), FN(BuildPartsConstructionProcess),
    FN(AddDrawTextToPartsConstructionProcess), FN(SetAddColor), FN(SetMultiplyColor), FN(GetAddColor),
    FN(GetMultiplyColor),
};
// Stops the build when an entry is added or dropped without changing the number. It counts only:
// one function entered in place of another would pass.
static_assert(std::size(kFunctions) == 112);

#undef FN

}  // namespace
}  // namespace fenna::lib

// Stands at global scope, hence the qualified names. The length is taken from the array, so it
// follows the table without a second number to maintain.
const NativeLibrary kFennaGUIEngineLibrary{"FennaGUIEngine", fenna::lib::kFunctions, std::size(fenna::lib::kFunctions)};
