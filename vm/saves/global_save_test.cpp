// Global and group saves: what is written, what a load restores by name and
// type, and files that must be refused without touching the machine.
#include <zlib.h>

#include <cstring>

#include "vm/saves/save_io.h"
#include "tests/support/save_test_support.h"

namespace orvanevm::testing {
namespace {

using saves::CGlobalSaveData;

// The group tests rely on a, f being in group A and s, b in group B. One test replaces the exact
// text "int a group=A" and "lint big", another "int_array grid rank=2", so rewording those lines
// makes find return npos and replace throw.
const char* const kGlobals = R"(
VERS 6
OBJG { "A" "B" }
STRT { P { int x string name } }
GLOB {
  int a group=A
  float f group=A
  string s group=B
  string e
  struct p struct=P
  int_array grid rank=2
  string_array names
  struct_array pts struct=P
  ref_string r
  int27 fn
  bool b group=B
  lint big
}
FUNC { main }
MAIN main
CODE {
main:
  RETURN
}
)";

// Slot numbers of the globals on the global page, which are also their positions in the named list
// of a full save. The order must follow the GLOB block above; kGlobalCount comes out as 12.
enum { kA, kF, kS, kE, kP, kGrid, kNames, kPts, kR, kFn, kB, kBig, kGlobalCount };

// Runs one script image and gives the tests short access to its globals. Fill gives the globals
// known values, Mutate changes them so that a later load has something to restore, and Payload,
// Data and Load go through the save code on the same machine.
class Machine {
public:
    explicit Machine(const std::string& source = kGlobals) : run(source) { EXPECT_TRUE(run.Init()); }
    CMemoryFrameManager& pages() { return run.vm->Pages(); }
    int32_t g() { return pages().GlobalPageNumber(); }
    int32_t slot(int32_t p, int32_t i) { return run.Slot(p, i); }
    // For strings, structs and arrays the slot holds a page number, not the content, so reaching
    // an element takes nested calls: slot(slot(global(kGrid), 1), 2) is row 1, column 2 of grid.
    int32_t global(int32_t i) { return slot(g(), i); }
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // keeps running.
    void set(int32_t p, int32_t i, int32_t v) { ASSERT_TRUE(pages().WriteSlot(p, i, v)); }
    std::string text(int32_t p) { return pages().GetText(p); }

    // Leaves e untouched, so a full save also contains an empty string.
    void Fill() {
        set(g(), kA, 5);
        // Global slots are 32-bit integers, so the float is stored as its bit pattern; a plain
        // conversion would turn 1.5 into 1.
        float f = 1.5f;
        int32_t w;
        std::memcpy(&w, &f, 4);
        set(g(), kF, w);
        pages().SetText(global(kS), "こんにちは");
        const int32_t p = global(kP);
        set(p, 0, 7);
        pages().SetText(slot(p, 1), "pn");
        // Sizes run from the leaf level up: {3, 2} with rank 2 makes two rows of three ints, which
        // is why i stops at 2 and j at 3 below. The row i = 1 receives 10, 11, 12.
        ArrayDims grid = {3, 2, 0, 0};
        ASSERT_TRUE(pages().AllocArray(global(kGrid), 2, grid, false));
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) set(slot(global(kGrid), i), j, 10 * i + j);
        ArrayDims three = {3, 0, 0, 0};
        ASSERT_TRUE(pages().AllocArray(global(kNames), 1, three, false));
        // Element 1 is skipped on purpose, which puts an unset string between two filled ones.
        pages().SetText(slot(global(kNames), 0), "x");
        pages().SetText(slot(global(kNames), 2), "ｚ");
        ArrayDims two = {2, 0, 0, 0};
        ASSERT_TRUE(pages().AllocArray(global(kPts), 1, two, false));
        for (int i = 0; i < 2; ++i) {
            set(slot(global(kPts), i), 0, i + 1);
            pages().SetText(slot(slot(global(kPts), i), 1), i ? "p2" : "p1");
        }
        set(g(), kR, global(kS));
        // The slot of r now holds the same page as s, so the page gets a second reference, which
        // Mutate drops again before it clears r.
        pages().AddRefPage(global(kS));
        set(g(), kFn, 3);
        set(g(), kB, 1);
        set(g(), kBig, 123456);
    }

    // Changes each global that Fill set, and e as well, so a value that matches after a load must
    // have come from the save. The arrays are freed, and pts is rebuilt with one element instead
    // of two, so the load also meets an array of another size.
    void Mutate() {
        for (int i : {kA, kF, kB, kBig}) set(g(), i, 0);
        pages().SetText(global(kS), "changed");
        pages().SetText(global(kE), "not empty");
        set(global(kP), 0, 0);
        pages().SetText(slot(global(kP), 1), "zz");
        pages().FreeArray(global(kGrid));
        pages().FreeArray(global(kNames));
        pages().FreeArray(global(kPts));
        ArrayDims one = {1, 0, 0, 0};
        pages().AllocArray(global(kPts), 1, one, false);
        // Must come before the slot is overwritten with -1, since the slot holds the page number
        // whose reference is given up.
        pages().DropReference(global(kR));
        set(g(), kR, -1);
        set(g(), kFn, 9);
    }

    // Collects from the live machine on each call, so comparing two payloads compares the saved
    // state of all globals at two moments.
    std::vector<uint8_t> Payload(const std::string& key = "K", const std::string& group = "") {
        CGlobalSaveData d;
        int32_t count = -1;
        EXPECT_TRUE(saves::CollectGlobals(*run.vm, key, group, &d, &count));
        return saves::SerializeGlobalSave(d);
    }
    // The unserialised form, which tests inspect field by field or damage before they serialise
    // it.
    CGlobalSaveData Data(const std::string& group = "") {
        CGlobalSaveData d;
        int32_t count = -1;
        EXPECT_TRUE(saves::CollectGlobals(*run.vm, "K", group, &d, &count));
        return d;
    }
    // Group comes before key here, the reverse of Payload, because the load tests vary the group
    // and keep the default key.
    bool Load(std::span<const uint8_t> payload, int32_t* count, const std::string& group = "",
              const std::string& key = "K") {
        return saves::LoadGlobalsFromPayload(*run.vm, key, "save\\g.sav", payload, group, count);
    }

    MachineRun run;
};

// Saves, mutates, loads and saves again; equal bytes show that the values came back. r and fn need
// their own checks, because a save writes -1 and 0 for them whatever the machine holds.
TEST(GlobalSave, LoadRestoresEveryValueByNameAndTypeButNotReferencesOrFunctionValues) {
    Machine m;
    m.Fill();
    const std::vector<uint8_t> saved = m.Payload();
    const CGlobalSaveData d = m.Data();
    EXPECT_EQ(d.named.size(), size_t{kGlobalCount});
    EXPECT_EQ(d.named[kE].value, saves::kEmptyTextValue);  // the empty text has no table entry
    for (const std::string& s : d.strings) EXPECT_FALSE(s.empty());
    EXPECT_EQ(d.named[kR].value, -1);
    EXPECT_EQ(d.named[kFn].value, 0);
    ASSERT_EQ(d.structTypes.size(), 1u);
    EXPECT_EQ(d.structTypes[0].name, "P");
    ASSERT_EQ(d.arrays.size(), 3u);
    EXPECT_EQ(d.arrays[0].dims, (std::vector<int32_t>{3, 2}));  // leaf level first
    EXPECT_EQ(d.arrays[0].leaves.size(), 2u);
    // Leaf 1 is the second row of grid: 10 * 1 + j for j = 0, 1, 2.
    EXPECT_EQ(d.arrays[0].leaves[1].values, (std::vector<int32_t>{10, 11, 12}));

    m.Mutate();
    int32_t count = -1;
    ASSERT_TRUE(m.Load(saved, &count));
    // The count includes r and fn although their saved values are not applied, hence all 12.
    EXPECT_EQ(count, kGlobalCount);
    EXPECT_EQ(m.Payload(), saved);
    EXPECT_EQ(m.text(m.global(kS)), "こんにちは");
    EXPECT_EQ(m.text(m.global(kE)), "");
    EXPECT_EQ(m.global(kR), -1);
    // Still the 9 from Mutate: neither the 3 from Fill nor the 0 in the save is written back.
    EXPECT_EQ(m.global(kFn), 9);
    EXPECT_TRUE(m.run.Boxes().empty());
}

// Pins the byte layout, so a change to the serialiser that the parser happens to mirror still
// fails here.
TEST(GlobalSave, PayloadBytesOfOneIntGlobal) {
    Machine m("VERS 6\nGLOB { int a }\nFUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n");
    m.set(m.g(), 0, 5);
    std::vector<uint8_t> want = {'K', 0};
    // Appends the value as four bytes, lowest first; the cast to unsigned makes the shift well
    // defined for the -1 used below.
    auto i32 = [&](int32_t v) {
        for (int k = 0; k < 4; ++k) want.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    };
    // Fourteen header values, 56 bytes: magic, version, header size, declared globals, then offset
    // and count for five sections. Offsets count from the start of the payload, key included: 2
    // (key) + 56 (header) + 1 (empty group name) = 59. The list record takes 12 bytes, giving 71,
    // and the named value 10, giving 81, where the three empty sections all point.
    for (int32_t v : {1000, 7, 56, 1, 59, 1, 71, 1, 81, 0, 81, 0, 81, 0}) i32(v);
    want.push_back(0);              // no group
    // Struct type -1, one entry, and that entry is index 0 in the named values.
    for (int32_t v : {-1, 1, 0}) i32(v);  // record 0: the global list
    // A named value is its type, its value and its name ended by a zero byte: 4 + 4 + 2 = 10 bytes
    // for a.
    i32(10);
    i32(5);
    want.push_back('a');
    want.push_back(0);
    // The struct types have no offset in the header; their own count precedes them.
    i32(0);  // no struct types
    EXPECT_EQ(m.Payload(), want);
}

TEST(GlobalSave, ScriptWithoutGlobalsSavesAnEmptyListAndLoadsNothing) {
    Machine m("FUNC { main }\nMAIN main\nCODE {\nmain:\n  RETURN\n}\n");
    const CGlobalSaveData d = m.Data();
    // Record 0, the global list, is present even when it has no entries.
    ASSERT_EQ(d.lists.size(), 1u);
    EXPECT_TRUE(d.lists[0].ints.empty());
    int32_t count = -1;
    EXPECT_TRUE(m.Load(m.Payload(), &count));
    EXPECT_EQ(count, 0);
}

TEST(GlobalSave, RebuiltImageSkipsGlobalsWhoseTypeChangedOrThatAreGone) {
    std::vector<uint8_t> saved;
    {
        Machine old;
        old.Fill();
        saved = old.Payload();
    }
    std::string source = kGlobals;
    source.replace(source.find("int a group=A"), 13, "string a");
    // Slot kBig is now called extra, so the saved big finds no global of its name and the 44 set
    // below must survive.
    source.replace(source.find("lint big"), 8, "int extra");
    Machine m(source);
    m.pages().SetText(m.global(kA), "kept");
    m.set(m.g(), kBig, 44);
    int32_t count = -1;
    ASSERT_TRUE(m.Load(saved, &count));
    // a fails on its type and big on its name, leaving 10 of 12.
    EXPECT_EQ(count, kGlobalCount - 2);
    EXPECT_EQ(m.text(m.global(kA)), "kept");
    EXPECT_EQ(m.global(kBig), 44);
    EXPECT_EQ(m.text(m.global(kS)), "こんにちは");
}

TEST(GlobalSave, GroupSaveHoldsItsGroupAndAMismatchedLoadSucceedsWithNothing) {
    Machine m;
    m.Fill();
    const CGlobalSaveData a = m.Data("A");
    ASSERT_EQ(a.named.size(), 2u);
    EXPECT_EQ(a.named[0].name, "a");
    EXPECT_EQ(a.named[1].name, "f");
    EXPECT_EQ(a.group, "A");
    EXPECT_TRUE(m.Data("nope").named.empty());
    const std::vector<uint8_t> saved = m.Payload("K", "A");
    m.Mutate();
    const std::string before = DumpMachine(*m.run.vm);
    int32_t count = -1;
    // A group mismatch is a success with count 0, not an error, and leaves the machine as it was.
    ASSERT_TRUE(m.Load(saved, &count, "B"));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(DumpMachine(*m.run.vm), before);
    ASSERT_TRUE(m.Load(saved, &count, "A"));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(m.global(kA), 5);
    // Puts a back to 0 so that the 5 checked below can only come from the next load.
    m.set(m.g(), kA, 0);
    // An empty expected group accepts a save of any group.
    ASSERT_TRUE(m.Load(saved, &count, ""));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(m.global(kA), 5);
}

// Three refused loads but two messages: the wrong magic fails without a box.
TEST(GlobalSave, KeyAndVersionMessagesAndASilentMagic) {
    Machine m;
    m.Fill();
    int32_t count;
    EXPECT_FALSE(m.Load(m.Payload("other"), &count));
    CGlobalSaveData d = m.Data();
    d.version = 6;
    EXPECT_FALSE(m.Load(saves::SerializeGlobalSave(d), &count));
    // Restores the version so that the magic is the one thing wrong in the third load.
    d.version = 7;
    d.magic = 999;
    EXPECT_FALSE(m.Load(saves::SerializeGlobalSave(d), &count));
    EXPECT_EQ(m.run.Boxes(), (std::vector<std::string>{
                                 "セーブファイル【 save\\g.sav 】の読み込みに失敗しました\nキーが違います",
                                 "このセーブデータのバージョン【 6 】は未対応です"}));
}

TEST(GlobalSave, FileIsAContainerOfThePayloadAndLoadsBack) {
    Machine m;
    m.Fill();
    m.run.folder.PutFolder("save");
    int32_t count = -1;
    ASSERT_TRUE(saves::SaveGlobals(*m.run.vm, "K", "save\\g.sav", "", &count));
    EXPECT_EQ(count, kGlobalCount);
    const std::string file = m.run.folder.Get("save\\g.sav");
    const std::vector<uint8_t> payload = m.Payload();
    // The container starts with 8 bytes, a four-byte tag and the uncompressed size; the zlib
    // stream follows.
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(file.substr(0, 4), std::string("GD\x01\x01", 4));
    uint32_t size;
    std::memcpy(&size, file.data() + 4, 4);
    ASSERT_EQ(size, payload.size());
    std::vector<uint8_t> plain(size);
    uLongf n = size;
    ASSERT_EQ(uncompress(plain.data(), &n, reinterpret_cast<const Bytef*>(file.data() + 8), file.size() - 8), Z_OK);
    EXPECT_EQ(plain, payload);
    m.Mutate();
    ASSERT_TRUE(saves::LoadGlobals(*m.run.vm, "K", "save\\g.sav", "", &count));
    EXPECT_EQ(m.Payload(), payload);
    // A file that is not there fails without a message, unlike a wrong key.
    EXPECT_FALSE(saves::LoadGlobals(*m.run.vm, "K", "save\\missing.sav", "", &count));
    EXPECT_TRUE(m.run.Boxes().empty());
}

TEST(GlobalSave, UnequalSubArraysComeBackAsSaved) {
    Machine m;
    ArrayDims grid = {2, 2, 0, 0};
    ASSERT_TRUE(m.pages().AllocArray(m.global(kGrid), 2, grid, false));
    const int32_t inner = m.slot(m.global(kGrid), 0);
    // Row 0 now has four elements and row 1 still two, a shape that dims of {2, 2} cannot
    // describe; the lengths must come from the leaves.
    ASSERT_TRUE(m.pages().GrowArray(inner, 2, 4));
    for (int k = 0; k < 4; ++k) m.set(inner, k, k + 1);
    const std::vector<uint8_t> saved = m.Payload();
    m.pages().FreeArray(m.global(kGrid));
    int32_t count;
    ASSERT_TRUE(m.Load(saved, &count));
    EXPECT_EQ(m.pages().GetElementCount(m.slot(m.global(kGrid), 0)), 4);
    EXPECT_EQ(m.pages().GetElementCount(m.slot(m.global(kGrid), 1)), 2);
    EXPECT_EQ(m.slot(m.slot(m.global(kGrid), 0), 3), 4);
}

// A cube whose middle size is 0 saves no leaves; its top pages come back empty.
TEST(GlobalSave, ZeroMiddleSizeOfASavedArrayLoadsBack) {
    Machine m(std::string(kGlobals).replace(std::string(kGlobals).find("int_array grid rank=2"), 21,
                                            "int_array grid rank=3"));
    // Leaf size 4, middle 0, top 3: three top-level pages with no elements, and so no leaf that
    // could carry a value.
    ArrayDims cube = {4, 0, 3, 0};
    ASSERT_TRUE(m.pages().AllocArray(m.global(kGrid), 3, cube, false));
    const std::vector<uint8_t> saved = m.Payload();
    m.pages().FreeArray(m.global(kGrid));
    int32_t count;
    ASSERT_TRUE(m.Load(saved, &count));
    ASSERT_EQ(m.pages().GetElementCount(m.global(kGrid)), 3);
    EXPECT_EQ(m.pages().GetElementCount(m.slot(m.global(kGrid), 2)), 0);
}

// Files that must be refused: the machine stays exactly as it was.
TEST(GlobalSave, CorruptFilesLeaveTheMachineUntouched) {
    // corrupt damages one aspect of a good save; box is the message expected, or null when the
    // load must fail silently.
    struct Case {
        const char* name;
        std::function<void(CGlobalSaveData&)> corrupt;
        const char* box;
    };
    const std::vector<Case> cases = {
        {"named index", [](CGlobalSaveData& d) { d.lists[0].ints[0] = 99; }, nullptr},
        {"string index", [](CGlobalSaveData& d) { d.named[kS].value = 77; }, nullptr},
        {"string none", [](CGlobalSaveData& d) { d.named[kS].value = -1; }, nullptr},
        {"struct record", [](CGlobalSaveData& d) { d.named[kP].value = 1000; }, nullptr},
        {"struct none", [](CGlobalSaveData& d) { d.named[kP].value = -1; }, nullptr},
        {"global list as struct", [](CGlobalSaveData& d) { d.named[kP].value = 0; }, nullptr},
        {"member count", [](CGlobalSaveData& d) { d.lists.back().ints.pop_back(); }, nullptr},
        {"struct type", [](CGlobalSaveData& d) { d.lists.back().structType = 5; }, nullptr},
        {"int position", [](CGlobalSaveData& d) { d.lists.back().ints[0] = 1 << 20; }, nullptr},
        {"shared record", [](CGlobalSaveData& d) {
             // The first struct element of pts points at p's record too.
             d.arrays[2].leaves[0].values[0] = d.named[kP].value;
         }, nullptr},
        {"array record", [](CGlobalSaveData& d) { d.named[kGrid].value = 50; }, "WriteArray error"},
        {"rank 5", [](CGlobalSaveData& d) {
             // Five sizes are supplied so that dims agrees with the rank and the rank itself is
             // what gets refused.
             d.arrays[0].rank = 5;
             d.arrays[0].dims = {3, 2, 1, 1, 1};
         }, "WriteArray error"},
        {"huge dims", [](CGlobalSaveData& d) { d.arrays[0].dims[1] = 1 << 30; }, nullptr},
        // A zero size part-way down needs no leaves, but every page above it still costs memory.
        {"zero middle size", [](CGlobalSaveData& d) {
             // The element total is 10 * 0 * 1048576 = 0, so a limit on the total alone would let
             // this through. The leaves are cleared to agree with that total.
             d.arrays[0].rank = 3;
             d.arrays[0].dims = {10, 0, 1 << 20};
             d.arrays[0].leaves.clear();
         }, nullptr},
        {"negative dim", [](CGlobalSaveData& d) { d.arrays[0].dims[0] = -3; }, nullptr},
        {"missing leaf", [](CGlobalSaveData& d) { d.arrays[0].leaves.pop_back(); }, nullptr},
        {"leaf string", [](CGlobalSaveData& d) { d.arrays[1].leaves[0].values[0] = 1 << 24; }, nullptr},
        {"element struct", [](CGlobalSaveData& d) { d.arrays[2].leaves[0].values[1] = -1; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.Fill();
        // Taken before Mutate, so the saved values differ from the machine's; a load that wrote
        // some globals before it found the damage would show up in the dump.
        CGlobalSaveData d = m.Data();
        m.Mutate();
        c.corrupt(d);
        const std::string before = DumpMachine(*m.run.vm);
        int32_t count;
        EXPECT_FALSE(m.Load(saves::SerializeGlobalSave(d), &count));
        EXPECT_EQ(DumpMachine(*m.run.vm), before);
        EXPECT_EQ(m.run.Boxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
}

// Both loops reuse one machine. A truncated payload must always be refused, while a flipped bit
// may land in a plain value and still load.
TEST(GlobalSave, EveryTruncationAndByteFlipFailsCleanlyOrLoads) {
    Machine m;
    m.Fill();
    const std::vector<uint8_t> saved = m.Payload();
    m.Mutate();
    const std::string before = DumpMachine(*m.run.vm);
    int32_t count;
    // Tries each shorter length from 0 up to one byte less than the whole.
    for (size_t n = 0; n < saved.size(); ++n) {
        std::span<const uint8_t> cut(saved.data(), n);
        ASSERT_FALSE(m.Load(cut, &count)) << n;
        ASSERT_EQ(DumpMachine(*m.run.vm), before) << n;
    }
    // A fixed seed repeats the same 400 flips on each run, so the round number printed on failure
    // is enough to reproduce it.
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bad = saved;
        seed = seed * 1103515245u + 12345u;
        // Bits 4 to 6 of the seed choose the bit to flip and the bits from 8 up choose the byte.
        bad[(seed >> 8) % bad.size()] ^= static_cast<uint8_t>(1u << ((seed >> 4) % 8));
        // Taken anew in each round, because an earlier flip that loaded may have changed the
        // machine.
        const std::string state = DumpMachine(*m.run.vm);
        if (!m.Load(bad, &count)) {
            ASSERT_EQ(DumpMachine(*m.run.vm), state) << round;
        }
    }
}

}  // namespace
}  // namespace orvanevm::testing
