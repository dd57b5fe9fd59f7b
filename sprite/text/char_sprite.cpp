/*
 * Keeps a table of one-character text sprites, where a handle is the index of a slot, and drives a
 * host to draw them. A record holds the wanted text, style and placement; its setters store a
 * value first and pass it on only while the record owns a sprite, which Set obtains through Build.
 * Save flattens the slots to ints, and Load reads them back as records that own nothing, so
 * Rebuild, or a Set with another text or style, must follow before they appear. Destroying a
 * record does not delete its sprite, so ReleaseHandle and Clear call Reset first.
 */
#include "sprite/text/char_sprite.h"

#include <cstring>
#include <new>

#include "common/int_text.h"
#include "include/value_types.h"

namespace dravel {

bool operator==(const TextStyle& a, const TextStyle& b) {
    return a.fontType == b.fontType && a.size == b.size && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a &&
           a.boldWeight == b.boldWeight && a.edgeWeight == b.edgeWeight && a.edgeR == b.edgeR && a.edgeG == b.edgeG &&
           a.edgeB == b.edgeB && a.edgeA == b.edgeA;
}

namespace {

std::string FirstCharacter(const std::string& text) {
    if (text.empty()) return {};
    // The cast matters where char is signed: byte 0x82 would otherwise be negative and miss both
    // lead ranges.
    const uint8_t c = uint8_t(text[0]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || c >= 0xE0;
    // A Shift-JIS lead byte takes its trail byte along, so 82 A0 82 A2 gives 82 A0; a lead byte
    // with nothing after it is returned alone.
    return text.substr(0, lead && text.size() >= 2 ? 2 : 1);
}

int32_t FloatBits(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

float BitsFloat(int32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

bool IsIntCode(int t) { return t == kTypeInt || t == kTypeIntLike || t == kTypeBool || t == kTypeLongInt; }

// A member's slot when the struct has it with a type of that kind; null otherwise,
// so a style struct of another shape leaves the field at its default.
int32_t* IntMember(IVMStruct* s, int i) {
    // The index is tested before the type is asked for, so GetMemberType is not called with an
    // index past the end.
    if (!s || i >= s->GetNumof() || !IsIntCode(s->GetMemberType(i))) return nullptr;
    return static_cast<int32_t*>(s->Get(i));
}

// The slot comes back as raw 32-bit storage, which the caller turns into a float with BitsFloat.
int32_t* FloatMember(IVMStruct* s, int i) {
    if (!s || i >= s->GetNumof() || s->GetMemberType(i) != kTypeFloat) return nullptr;
    return static_cast<int32_t*>(s->Get(i));
}

IVMStruct* StructMember(IVMStruct* s, int i) {
    if (!s || i >= s->GetNumof() || s->GetMemberType(i) != kTypeStruct) return nullptr;
    return static_cast<IVMStruct*>(s->Get(i));
}

// Keeps the low byte of a channel, so 300 becomes 44 and -1 becomes 255. A null struct or a member
// of another type leaves that channel as it was.
void ReadColour(IVMStruct* c, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) {
    uint8_t* out[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        if (int32_t* v = IntMember(c, i)) *out[i] = uint8_t(*v & 0xFF);
}

// Bounded reads from the loaded elements.
struct Elements {
    // Held by reference, so the vector must outlive the reader. Load also hands pos to the string
    // reader, so texts and numbers share one cursor.
    const std::vector<int32_t>& v;
    size_t pos = 0;
    bool Next(int32_t* out) {
        if (pos >= v.size()) return false;
        *out = v[pos++];
        return true;
    }
};

}  // namespace

TextStyle CharSprite::ReadStyle(IVMStruct* s) {
    TextStyle t;
    if (int32_t* v = IntMember(s, 0)) t.fontType = *v;
    if (int32_t* v = IntMember(s, 1)) t.size = *v;
    ReadColour(StructMember(s, 2), &t.r, &t.g, &t.b, &t.a);
    if (int32_t* v = FloatMember(s, 3)) t.boldWeight = BitsFloat(*v);
    if (int32_t* v = FloatMember(s, 4)) t.edgeWeight = BitsFloat(*v);
    ReadColour(StructMember(s, 5), &t.edgeR, &t.edgeG, &t.edgeB, &t.edgeA);
    return t;
}

void CharSprite::Reset() {
    // An unowned number may belong to another sprite, so only an owned one is deleted.
    if (ownsSprite) host_->Delete(number);
    number = -1;
    ownsSprite = false;
    text.clear();
    style = TextStyle{};
    x = y = z = 0;
    alphaRate = 255;
    show = true;
}

void CharSprite::Build(const std::string& newText, const TextStyle& newStyle) {
    // An owned sprite keeps its number and just gets a new image; otherwise the search for a free
    // number starts at firstNumber.
    if (!ownsSprite) {
        number = host_->GetUnusedNumber(firstNumber);
        ownsSprite = true;
    }
    // SetTextSprite takes no style argument, so the style has to be made current before it.
    host_->SetCurrentTextStyle(newStyle);
    host_->SetTextSprite(number, FirstCharacter(newText));
}

void CharSprite::Set(const std::string& newText, const TextStyle& newStyle) {
    // A fresh record has empty text and the default style, so setting exactly those builds
    // nothing.
    if (newText == text && newStyle == style) return;
    Build(newText, newStyle);
    // Placement set before the sprite existed was only stored, so all of it is sent now.
    host_->SetPos(number, x, y);
    host_->SetZ(number, z);
    host_->SetBlendRate(number, alphaRate);
    host_->Show(number, show);
    text = newText;
    style = newStyle;
}

void CharSprite::Rebuild() {
    // A sprite this one still owns goes first, or it would stay on screen beside the new one.
    if (ownsSprite) host_->Delete(number);
    number = -1;
    ownsSprite = false;
    // Set takes references and compares them with the members, so it needs copies that survive the
    // blanking below.
    const std::string keptText = std::move(text);
    const TextStyle keptStyle = style;
    const int32_t kx = x, ky = y, kz = z, ka = alphaRate;
    const bool ks = show;
    // With the members back at their defaults, Set no longer finds the kept text and style equal
    // and builds again. A record with empty text and default style still makes no sprite.
    text.clear();
    style = TextStyle{};
    x = y = z = 0;
    alphaRate = 255;
    show = true;
    Set(keptText, keptStyle);
    // Set has just sent the default placement, so only values that differ follow: a sprite kept at
    // 4,4 gets position 0,0 and then 4,4. If nothing was built, they are only stored.
    if (kx != x || ky != y) {
        x = kx, y = ky;
        if (ownsSprite) host_->SetPos(number, x, y);
    }
    if (kz != z) {
        z = kz;
        if (ownsSprite) host_->SetZ(number, z);
    }
    if (ka != alphaRate) {
        alphaRate = ka;
        if (ownsSprite) host_->SetBlendRate(number, alphaRate);
    }
    if (ks != show) {
        show = ks;
        if (ownsSprite) host_->Show(number, show);
    }
}

void CharSprite::SetPos(int32_t nx, int32_t ny) {
    if (nx == x && ny == y) return;
    x = nx, y = ny;
    if (ownsSprite) host_->SetPos(number, x, y);
}

void CharSprite::SetZ(int32_t nz) {
    if (nz == z) return;
    z = nz;
    if (ownsSprite) host_->SetZ(number, z);
}

void CharSprite::SetAlphaRate(int32_t a) {
    if (a == alphaRate) return;
    // The rate is kept without clamping: 300 is stored, saved and handed to the host as 300.
    alphaRate = a;
    if (ownsSprite) host_->SetBlendRate(number, alphaRate);
}

void CharSprite::SetShow(bool s) {
    if (s == show) return;
    show = s;
    if (ownsSprite) host_->Show(number, show);
}

int CharSpriteTable::CreateHandle() {
    auto sprite = std::unique_ptr<CharSprite>(new (std::nothrow) CharSprite(*host_));
    if (!sprite) return -1;
    // The lowest empty slot is reused first: with handles 0 and 1 made and 0 released, the next
    // handle is 0 again.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i]) {
            slots_[i] = std::move(sprite);
            return int(i);
        }
    slots_.push_back(std::move(sprite));
    return int(slots_.size() - 1);
}

CharSprite* CharSpriteTable::At(int h) {
    if (h < 0 || size_t(h) >= slots_.size()) return nullptr;
    return slots_[size_t(h)].get();
}

bool CharSpriteTable::ReleaseHandle(int h) {
    CharSprite* c = At(h);
    if (!c) return false;
    c->Reset();
    // The slot is emptied but not erased, since erasing would shift every higher handle.
    slots_[size_t(h)].reset();
    return true;
}

void CharSpriteTable::Clear() {
    for (auto& c : slots_)
        if (c) c->Reset();
    slots_.clear();
}

void CharSpriteTable::Rebuild() {
    for (auto& c : slots_)
        if (c) c->Rebuild();
}

bool CharSpriteTable::Save(IVMArray* array) {
    if (!array) return false;
    // Five fixed header values, then the slot count at index 5; Load checks the five before it
    // trusts the rest.
    std::vector<int32_t> v = {67, 83, 77, 0, 0, int32_t(slots_.size())};
    for (const auto& c : slots_) {
        if (!c) {
            // An empty slot is the single value 0, which keeps later records at their handles.
            v.push_back(0);
            continue;
        }
        v.push_back(1);
        common::WriteStringToIntArray(c->text, v);
        const TextStyle& s = c->style;
        // These 18 values are read back by position in Load, so both lists must change together.
        // The weights go in as raw bits and lose no precision. A two-byte text makes a record of 1
        // + 3 + 18 = 22 elements: flag, bytes with terminator, values.
        v.insert(v.end(), {s.fontType, s.size, s.r, s.g, s.b, s.a, FloatBits(s.boldWeight), FloatBits(s.edgeWeight),
                           s.edgeR, s.edgeG, s.edgeB, s.edgeA, c->x, c->y, c->z, c->alphaRate, c->show ? 1 : 0,
                           c->number});
    }
    const int dims[1] = {int(v.size())};
    if (!array->Alloc(dims, 1)) return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (!array->Set(int(i), &v[i])) return false;
    return true;
}

bool CharSpriteTable::Load(IVMArray* array) {
    // One value per element: an array of arrays holds no slots to read.
    if (!array || array->GetRank() > 1) return false;
    const int count = array->GetNumof();
    if (count <= 0) return false;
    // Everything is copied out first, so an unreadable element or a wrong header fails while the
    // current table is still intact.
    std::vector<int32_t> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto* slot = static_cast<const int32_t*>(array->GetElement(i));
        if (!slot) return false;
        v[size_t(i)] = *slot;
    }
    if (v.size() < 5 || v[0] != 67 || v[1] != 83 || v[2] != 77 || v[3] != 0 || v[4] != 0) return false;
    // From here the old records are gone, and a later failure returns false with the slots read so
    // far left in the table.
    Clear();
    // Reading starts at 5, just past the header, so the first value taken is the slot count.
    Elements e{v, 5};
    int32_t slotCount;
    if (!e.Next(&slotCount)) return false;
    for (int32_t i = 0; i < slotCount; ++i) {
        int32_t flag;
        if (!e.Next(&flag)) return false;
        if (flag == 0) {
            slots_.emplace_back();
            continue;
        }
        if (flag != 1) return false;
        // The record joins the table only after its last value is read, so one cut short is
        // dropped whole.
        auto c = std::unique_ptr<CharSprite>(new (std::nothrow) CharSprite(*host_));
        if (!c) return false;
        if (!common::ReadStringFromIntArray(v, e.pos, c->text)) return false;
        int32_t f[18];
        for (int32_t& x : f)
            if (!e.Next(&x)) return false;
        TextStyle& s = c->style;
        s.fontType = f[0];
        s.size = f[1];
        s.r = uint8_t(f[2]), s.g = uint8_t(f[3]), s.b = uint8_t(f[4]), s.a = uint8_t(f[5]);
        s.boldWeight = BitsFloat(f[6]);
        s.edgeWeight = BitsFloat(f[7]);
        s.edgeR = uint8_t(f[8]), s.edgeG = uint8_t(f[9]), s.edgeB = uint8_t(f[10]), s.edgeA = uint8_t(f[11]);
        c->x = f[12], c->y = f[13], c->z = f[14], c->alphaRate = f[15];
        c->show = f[16] != 0;
        // The saved number is kept for the next save; the sprite is made anew by Rebuild.
        c->number = f[17];
        c->ownsSprite = false;
        slots_.push_back(std::move(c));
    }
    return true;
}

}  // namespace dravel
