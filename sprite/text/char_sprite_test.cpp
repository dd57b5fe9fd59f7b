// Character sprites against a recording host: handles, building once, the
// first character only, placement, save and load with an empty middle slot,
// and the ownership of sprites after a load.
#include "sprite/text/char_sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "include/value_types.h"

namespace {

class RecordingHost final : public dravel::CharSpriteHost {
public:
    int32_t GetUnusedNumber(int32_t first) override {
        int32_t n = first;
        while (used.count(n)) ++n;
        return n;
    }
    void SetCurrentTextStyle(const dravel::TextStyle& s) override { style = s; }
    bool SetTextSprite(int32_t n, const std::string& ch) override {
        used.insert(n);
        log.push_back("text " + std::to_string(n) + " " + ch);
        return true;
    }
    bool Delete(int32_t n) override {
        used.erase(n);
        log.push_back("delete " + std::to_string(n));
        return true;
    }
    bool SetPos(int32_t n, int32_t x, int32_t y) override {
        used.insert(n);
        log.push_back("pos " + std::to_string(n) + " " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
    bool SetZ(int32_t n, int32_t z) override {
        log.push_back("z " + std::to_string(n) + " " + std::to_string(z));
        return true;
    }
    bool SetBlendRate(int32_t n, int32_t r) override {
        log.push_back("rate " + std::to_string(n) + " " + std::to_string(r));
        return true;
    }
    bool Show(int32_t n, bool s) override {
        log.push_back("show " + std::to_string(n) + " " + std::to_string(s));
        return true;
    }
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::set<int32_t> used;
    std::vector<std::string> log;
    dravel::TextStyle style;
};

// A one-dimensional int array of the script machine.
class IntArray final : public IVMArray2 {
public:
    int GetType() override { return kTypeIntArray; }
    const char* GetStructName() override { return nullptr; }
    int GetNumof() override { return int(v.size()); }
    int GetRank() override { return rank; }
    void* GetElement(int i) override { return i >= 0 && size_t(i) < v.size() ? &v[size_t(i)] : nullptr; }
    bool Set(int i, const void* value) override {
        if (i < 0 || size_t(i) >= v.size()) return false;
        std::memcpy(&v[size_t(i)], value, 4);
        return true;
    }
    bool Alloc(const int* dims, int count) override {
        if (refuseAlloc || count != 1 || dims[0] < 0) return false;
        v.assign(size_t(dims[0]), 0);
        rank = 1;
        return true;
    }
    bool Realloc(const int*, int) override { return false; }
    bool Free() override {
        v.clear();
        return true;
    }
    IMemory* Save() override { return nullptr; }
    bool Load(const void*, int) override { return false; }
    std::vector<int32_t> v;
    int rank = 1;
    bool refuseAlloc = false;
};

// A script struct of value members (ints, floats) and inner structs.
class Struct final : public IVMStruct3 {
public:
    struct Member {
        int type;
        int32_t slot = 0;
        Struct* inner = nullptr;
    };
    const char* GetName() override { return "TextStyle"; }
    int GetNumof() override { return int(m.size()); }
    int GetMemberType(int i) override { return m[size_t(i)].type; }
    void* Get(int i) override {
        if (i < 0 || size_t(i) >= m.size()) return nullptr;
        Member& x = m[size_t(i)];
        return x.inner ? static_cast<void*>(static_cast<IVMStruct*>(x.inner)) : &x.slot;
    }
    bool Set(int, const void*) override { return false; }
    void* GetByName(const char*) override { return nullptr; }
    bool SetByName(const char*, const void*) override { return false; }
    int GetMemberIndex(const char*) override { return -1; }
    bool Copy(IVMStruct*) override { return false; }
    IMemory* Save() override { return nullptr; }
    bool Load(const void*, int) override { return false; }
    std::vector<Member> m;
};

int32_t Bits(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

class CharSprites : public ::testing::Test {
protected:
    RecordingHost host;
    dravel::CharSpriteTable table{host};
};

TEST_F(CharSprites, HandlesReuseEmptySlots) {
    EXPECT_EQ(table.CreateHandle(), 0);
    EXPECT_EQ(table.CreateHandle(), 1);
    EXPECT_TRUE(table.ReleaseHandle(0));
    EXPECT_EQ(table.Size(), 2u);
    EXPECT_EQ(table.CreateHandle(), 0);
    EXPECT_FALSE(table.ReleaseHandle(-1));
    EXPECT_FALSE(table.ReleaseHandle(2));
    EXPECT_TRUE(table.ReleaseHandle(1));
    EXPECT_FALSE(table.ReleaseHandle(1));  // already empty
    EXPECT_EQ(table.At(1), nullptr);
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
}

TEST_F(CharSprites, SetBuildsOnceAndShowsTheFirstCharacter) {
    host.used = {2000, 2001};
    dravel::CharSprite* c = table.At(table.CreateHandle());
    dravel::TextStyle style;
    style.size = 24;
    style.r = 9;
    c->SetPos(5, 6);  // stored before any sprite exists: nothing reaches the engine
    EXPECT_TRUE(host.Take().empty());
    c->Set("\x82\xA0\x82\xA2\x82\xA4", style);  // three characters
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"text 2002 \x82\xA0", "pos 2002 5 6", "z 2002 0", "rate 2002 255",
                                                     "show 2002 1"}));
    EXPECT_EQ(c->text, "\x82\xA0\x82\xA2\x82\xA4");
    EXPECT_EQ(c->number, 2002);
    EXPECT_EQ(host.style.r, 9);  // the manager's current style is the character sprite's
    c->Set("\x82\xA0\x82\xA2\x82\xA4", style);
    EXPECT_TRUE(host.Take().empty());
    // A lone lead byte is one character; placement reaches the owned sprite.
    c->Set("\x82", style);
    EXPECT_EQ(host.Take().front(), "text 2002 \x82");
    c->SetZ(3);
    c->SetZ(3);
    c->SetAlphaRate(300);  // stored; the engine's validation reports it
    c->SetShow(false);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"z 2002 3", "rate 2002 300", "show 2002 0"}));
    EXPECT_EQ(c->alphaRate, 300);
    // Release: the sprite goes, the slot stays with the defaults.
    c->Reset();
    EXPECT_EQ(host.Take(), std::vector<std::string>{"delete 2002"});
    EXPECT_EQ(c->number, -1);
    EXPECT_TRUE(c->text.empty());
    EXPECT_EQ(table.Size(), 1u);
}

TEST_F(CharSprites, ReadStyleByMemberIndex) {
    Struct colour, edge;
    colour.m = {{kTypeInt, 300}, {kTypeInt, -1}, {kTypeInt, 128}, {kTypeInt, 7}};
    edge.m = {{kTypeInt, 1}, {kTypeInt, 2}, {kTypeInt, 3}, {kTypeInt, 4}};
    Struct s;
    s.m = {{kTypeInt, 1}, {kTypeInt, 32}, {kTypeStruct, 0, &colour}, {kTypeFloat, Bits(1.5f)}, {kTypeFloat, Bits(2.0f)},
           {kTypeStruct, 0, &edge}};
    dravel::TextStyle t = dravel::CharSprite::ReadStyle(&s);
    EXPECT_EQ(t.fontType, 1);
    EXPECT_EQ(t.size, 32);
    EXPECT_EQ(t.r, 44);
    EXPECT_EQ(t.g, 255);
    EXPECT_EQ(t.b, 128);
    EXPECT_EQ(t.a, 7);
    EXPECT_EQ(t.boldWeight, 1.5f);
    EXPECT_EQ(t.edgeWeight, 2.0f);
    EXPECT_EQ(t.edgeR, 1);
    EXPECT_EQ(t.edgeA, 4);
    // A struct of another shape (too short, a member of another type) leaves those fields at the defaults.
    Struct odd;
    odd.m = {{kTypeInt, 1}, {kTypeFloat, Bits(3.0f)}, {kTypeInt, 5}};
    t = dravel::CharSprite::ReadStyle(&odd);
    EXPECT_EQ(t.fontType, 1);
    EXPECT_EQ(t.size, 16);
    EXPECT_EQ(t.r, 255);
    EXPECT_EQ(t.edgeWeight, 0.0f);
    t = dravel::CharSprite::ReadStyle(nullptr);
    EXPECT_TRUE(t == dravel::TextStyle{});
}

TEST_F(CharSprites, SaveAndLoadWithAnEmptyMiddleSlot) {
    dravel::TextStyle style;
    style.size = 20;
    style.boldWeight = 0.5f;
    dravel::CharSprite* a = table.At(table.CreateHandle());
    table.CreateHandle();
    dravel::CharSprite* c = table.At(table.CreateHandle());
    table.ReleaseHandle(1);
    a->Set("\x82\xA0", style);
    a->SetPos(10, -20);
    c->Set("Z", dravel::TextStyle{});  // the default style but a text: built
    c->SetShow(false);
    IntArray array;
    ASSERT_TRUE(table.Save(&array));
    const std::vector<int32_t> head = {67, 83, 77, 0, 0, 3, 1, int8_t(0x82), int8_t(0xA0), 0};
    ASSERT_GT(array.v.size(), head.size());
    EXPECT_EQ(std::vector<int32_t>(array.v.begin(), array.v.begin() + long(head.size())), head);
    EXPECT_EQ(array.v[10], 0);             // font type
    EXPECT_EQ(array.v[11], 20);            // size
    EXPECT_EQ(array.v[16], Bits(0.5f));    // bold weight as bits
    EXPECT_EQ(array.v.size(), 6u + (1 + 3 + 18) + 1 + (1 + 2 + 18));

    RecordingHost other;
    dravel::CharSpriteTable loaded(other);
    ASSERT_TRUE(loaded.Load(&array));
    ASSERT_EQ(loaded.Size(), 3u);
    EXPECT_EQ(loaded.At(1), nullptr);
    const dravel::CharSprite* la = loaded.At(0);
    ASSERT_TRUE(la);
    EXPECT_EQ(la->text, "\x82\xA0");
    EXPECT_TRUE(la->style == style);
    EXPECT_EQ(la->x, 10);
    EXPECT_EQ(la->y, -20);
    EXPECT_EQ(la->number, a->number);
    EXPECT_FALSE(la->ownsSprite);
    EXPECT_FALSE(loaded.At(2)->show);
    EXPECT_TRUE(other.log.empty());  // loading makes no sprites
    // Saved again, the same elements.
    IntArray again;
    ASSERT_TRUE(loaded.Save(&again));
    EXPECT_EQ(again.v, array.v);
    // A refused allocation is a failed save.
    IntArray refusing;
    refusing.refuseAlloc = true;
    EXPECT_FALSE(table.Save(&refusing));
}

TEST_F(CharSprites, LoadRefusesBadArrays) {
    table.CreateHandle();
    table.At(0)->Set("A", dravel::TextStyle{});
    IntArray good;
    ASSERT_TRUE(table.Save(&good));
    host.Take();
    for (size_t i = 0; i < 5; ++i) {
        IntArray bad = good;
        bad.v[i] = 1;
        EXPECT_FALSE(table.Load(&bad)) << i;
        EXPECT_EQ(table.Size(), 1u);
        EXPECT_EQ(table.At(0)->text, "A");  // untouched
    }
    IntArray empty;
    EXPECT_FALSE(table.Load(&empty));
    IntArray nested = good;
    nested.rank = 2;
    EXPECT_FALSE(table.Load(&nested));
    EXPECT_TRUE(host.log.empty());

    // Records that end early: the slots read so far stay.
    IntArray two;
    {
        RecordingHost h;
        dravel::CharSpriteTable t(h);
        t.CreateHandle();
        t.CreateHandle();
        t.At(0)->Set("A", dravel::TextStyle{});
        t.At(1)->Set("BCD", dravel::TextStyle{});
        ASSERT_TRUE(t.Save(&two));
    }
    const std::vector<size_t> cuts = {1, 5, 10, 21, 26};
    for (size_t cut : cuts) {
        IntArray shortened = two;
        shortened.v.resize(two.v.size() - cut);
        RecordingHost h;
        dravel::CharSpriteTable t(h);
        EXPECT_FALSE(t.Load(&shortened)) << cut;
        EXPECT_EQ(t.Size(), cut >= 23 ? 0u : 1u) << cut;
    }
    // An unterminated text at the very end: refused, never read past the array.
    IntArray unterminated;
    unterminated.v = {67, 83, 77, 0, 0, 1, 1, 65, 66};
    EXPECT_FALSE(table.Load(&unterminated));
    EXPECT_EQ(table.Size(), 0u);
    // A slot flag other than 0 and 1.
    IntArray flag;
    flag.v = {67, 83, 77, 0, 0, 2, 0, 7};
    EXPECT_FALSE(table.Load(&flag));
    EXPECT_EQ(table.Size(), 1u);
}

// A loaded character sprite owns no sprite: releasing it, clearing or
// loading again never deletes the sprite that now has its saved number, and
// its setters move nothing. Rebuild makes fresh sprites.
TEST_F(CharSprites, LoadedNumbersAreNotOwned) {
    dravel::CharSprite* c = table.At(table.CreateHandle());
    c->Set("A", dravel::TextStyle{});
    c->SetPos(4, 4);
    IntArray saved;
    ASSERT_TRUE(table.Save(&saved));
    ASSERT_EQ(c->number, 2000);

    RecordingHost h;
    h.used = {2000};  // a foreign sprite has the saved number now
    dravel::CharSpriteTable t(h);
    ASSERT_TRUE(t.Load(&saved));
    t.At(0)->SetPos(8, 8);
    t.At(0)->SetZ(2);
    t.At(0)->Reset();
    EXPECT_TRUE(h.Take().empty());
    ASSERT_TRUE(t.Load(&saved));
    EXPECT_TRUE(t.ReleaseHandle(0));
    ASSERT_TRUE(t.Load(&saved));
    t.Clear();
    ASSERT_TRUE(t.Load(&saved));
    EXPECT_TRUE(h.Take().empty());
    EXPECT_EQ(h.used, std::set<int32_t>{2000});

    // Rebuild: a new sprite with a fresh number, at the kept placement.
    t.Rebuild();
    EXPECT_EQ(h.Take(), (std::vector<std::string>{"text 2001 A", "pos 2001 0 0", "z 2001 0", "rate 2001 255",
                                                  "show 2001 1", "pos 2001 4 4"}));
    EXPECT_TRUE(t.At(0)->ownsSprite);
    // A second Rebuild deletes the sprite it owns before making the next.
    t.Rebuild();
    const std::vector<std::string> log = h.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "delete 2001");
    EXPECT_EQ(log[1], "text 2001 A");
    t.Clear();
    EXPECT_EQ(h.Take(), std::vector<std::string>{"delete 2001"});
}

TEST_F(CharSprites, RebuildKeepsEverythingButTheSprite) {
    dravel::CharSprite* c = table.At(table.CreateHandle());
    c->SetZ(5);  // no text yet: Rebuild builds nothing and applies nothing
    table.Rebuild();
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(c->z, 5);
}

}  // namespace
