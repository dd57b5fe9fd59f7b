/*
 * Runs CVarModel against an in-memory machine and compares its texts, counts, widths and refusals
 * with literals. FakeMachine answers the page and symbol interfaces from plain maps that a test
 * fills, and PartialVM and OneVMSystem hand such objects out through the lookup Init performs. Put
 * writes a byte image to the temporary directory, so that Open reads a real file. The model
 * borrows the machine, which is therefore declared before the model in each test that uses both.
 * The interface map is shared by the whole process, so the test that creates it also destroys it.
 */
#include "debugger/varwatch/var_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <optional>

#include "base/interface_map.h"
#include "include/component.h"
#include "include/ivm.h"
#include "include/vm_services.h"
#include "tests/fixtures/debuginfo_writer.h"

namespace dpvariable {
namespace {

// One page: its bytes, and a size that may claim less than them.
class FakePage final : public IMemory {
public:
    // The count is constant because the pages live in FakeMachine's map and go away with it,
    // whatever the model does with references.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    // A refused call returns before touching the bytes, which lets a test check that the old text
    // survives a failed write. The sign is tested before the cast, since a negative size turned
    // into size_t would be enormous.
    bool Alloc(int32_t size) override {
        if (failAlloc || size < 0) return false;
        bytes.assign(size_t(size), 0);
        return true;
    }
    // The old contents are zeroed here, not kept, because the call is passed on to Alloc.
    bool Resize(int32_t size) override { return Alloc(size); }
    void Free() override { bytes.clear(); }
    // A set size wins over the real length and stays in force after Alloc, so a page can claim 6
    // bytes while it holds 12, or even a negative size.
    int32_t GetSize() override { return size ? *size : int32_t(bytes.size()); }
    // A page without bytes answers null, so a caller has to cope with a null buffer as well as a
    // zero size.
    uint8_t* GetBuffer() override { return bytes.empty() ? nullptr : bytes.data(); }
    std::vector<uint8_t> bytes;
    std::optional<int32_t> size;  // none: the bytes' size
    bool failAlloc = false;
};

// Tests fill this by position: {kPageArray, 17, 1, 4} is an array page of type 17, rank 1 and
// struct type 4, with no function. Every field but kind defaults to -1, because 0 is a usable
// value for them.
struct PageInfo {
    int kind = 0;
    int type = -1;
    int rank = -1;
    int structType = -1;
    int function = -1;
};

// One object serves both interfaces, which is why the tests pass the same address twice to Attach.
class FakeMachine final : public IVMDebugPage3, public IVMDebugVdbFile {
public:
    // Stores each word as four bytes in the host's order. The returned reference stays valid while
    // more pages are added, because std::map does not move its elements; tests keep it to change
    // the claimed size or to make Alloc fail later.
    FakePage& Words(int n, std::vector<int32_t> w, PageInfo info) {
        FakePage& p = pages[n];
        p.bytes.resize(w.size() * 4);
        if (!w.empty()) std::memcpy(p.bytes.data(), w.data(), p.bytes.size());
        infos[n] = info;
        return p;
    }
    // With nul false the text is ended by the page's size alone, the case where a reader must not
    // search for a NUL beyond the page.
    FakePage& Text(int n, const std::string& t, bool nul = true) {
        FakePage& p = pages[n];
        p.bytes.assign(t.begin(), t.end());
        if (nul) p.bytes.push_back(0);
        infos[n] = {kPageString};
        return p;
    }
    // The highest page number plus one, so gaps are counted: with pages 3, 4 and 5 the answer is
    // 6, and GetPage returns null for 0 to 2.
    int GetNumofPage() override { return pages.empty() ? 0 : pages.rbegin()->first + 1; }
    IMemory* GetPage(int n) override {
        auto it = pages.find(n);
        return it == pages.end() ? nullptr : &it->second;
    }
    const PageInfo* Info(int n) const {
        auto it = infos.find(n);
        return it == infos.end() ? nullptr : &it->second;
    }
    int GetCurrentLocalPage() override { return current; }
    int GetCurrentPage() override { return current; }
    int GetCurrentStructPage() override { return -1; }
    // An unknown page answers -1, which is none of the page kinds; the queries below use the same
    // value for "nothing known".
    int GetPageKind(int n) override { return Info(n) ? Info(n)->kind : -1; }
    int GetPageFunction(int n) override { return Info(n) ? Info(n)->function : -1; }
    int GetPageStructType(int n) override { return Info(n) ? Info(n)->structType : -1; }
    int GetGlobalPage() override { return 0; }
    int GetArrayRank(int n) override { return Info(n) ? Info(n)->rank : -1; }
    int GetPageType(int n) override { return Info(n) ? Info(n)->type : -1; }
    int GetCallDepth() override { return int(stack.size()); }
    // Depth 0 is the current frame. The sign test comes before the cast, so that -1 does not
    // become a huge index.
    int GetCallStack(int d) override { return d >= 0 && size_t(d) < stack.size() ? stack[size_t(d)] : -1; }
    // Reads the same field as GetPageStructType, so one PageInfo slot serves struct pages and
    // arrays of structs alike.
    int GetArrayStructType(int n) override { return Info(n) ? Info(n)->structType : -1; }
    int GetPageRefCount(int) override { return 1; }
    int GetPageAttribute(int) override { return -1; }

    const char* GetFunctionName(int f) override { return Find(functions, f); }
    const char* GetStructName(int s) override { return Find(structs, s); }
    int GetNumofLocalVariable(int) override { return -1; }
    int GetLocalVariableType(int, int) override { return -1; }
    const char* GetLocalVariableName(int, int) override { return nullptr; }
    int GetNumofGlobal() override { return int(globals.size()); }
    int GetGlobalType(int i) override { return i >= 0 && size_t(i) < globals.size() ? globals[size_t(i)].second : -1; }
    // The pointer leads into the stored string and is good until the globals are assigned again.
    const char* GetGlobalName(int i) override {
        return i >= 0 && size_t(i) < globals.size() ? globals[size_t(i)].first.c_str() : nullptr;
    }
    int GetNumofStructMember(int) override { return 0; }
    int GetStructMemberType(int, int) override { return -1; }
    const char* GetStructMemberName(int, int) override { return nullptr; }

    static const char* Find(const std::map<int, std::string>& m, int k) {
        auto it = m.find(k);
        return it == m.end() ? nullptr : it->second.c_str();
    }
    std::map<int, FakePage> pages;
    std::map<int, PageInfo> infos;
    std::map<int, std::string> functions, structs;
    std::vector<std::pair<std::string, int>> globals;
    std::vector<int> stack;
    int current = -1;
};

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is returned to Open. An existing file of that name is replaced.
std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Copies the value in the host's byte order, low byte first on a little-endian host. The vector
// must already hold four bytes from the offset on, as nothing is checked here.
void SetLE32(std::vector<uint8_t>* b, size_t at, uint32_t v) { std::memcpy(b->data() + at, &v, 4); }

// A damaged group file is refused and leaves the model unloaded, so the window stays closed.
TEST(VarModel, DamagedGroupFilesAreRefused) {
    // The cut lengths below are counted on this image: 12 bytes of header with the count at offset
    // 8, then "a" and its NUL up to byte 14, then the path. A length of 12 + 2 + 5 thus ends right
    // after "src\x".
    const std::vector<uint8_t> good = fixtures::WriteDebugV({{"a", "src\\x\\a.vdbs"}, {"b", "b.vdbs"}});
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>*)> damage;
    };
    const Case cases[] = {
        {"empty", [](auto* b) { b->clear(); }},
        {"11 bytes", [](auto* b) { b->resize(11); }},
        {"magic", [](auto* b) { (*b)[3] = '2'; }},
        {"version 2", [](auto* b) { SetLE32(b, 4, 2); }},
        {"negative count", [](auto* b) { SetLE32(b, 8, 0xFFFFFFFF); }},
        {"most negative count", [](auto* b) { SetLE32(b, 8, 0x80000000); }},
        {"huge count", [](auto* b) { SetLE32(b, 8, 0x7FFFFFFF); }},
        {"one entry too many", [](auto* b) { SetLE32(b, 8, 3); }},
        {"cut in the last 16 bytes", [](auto* b) { b->pop_back(); }},
        {"cut in a path", [](auto* b) { b->resize(12 + 2 + 5); }},
        {"cut after a name", [](auto* b) { b->resize(12 + 2); }},
        {"name without its NUL", [](auto* b) { b->resize(13); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so that the damages do not add up.
        std::vector<uint8_t> b = good;
        c.damage(&b);
        CVarModel m;
        EXPECT_FALSE(m.Open(Put("damaged.DebugV", b)));
        EXPECT_FALSE(m.loaded());
        EXPECT_EQ(m.GetGroupCount(), 0);
        // The same model opens once the file is sound.
        EXPECT_TRUE(m.Open(Put("sound.DebugV", good)));
        // Three groups: the two that exist even for a file without entries, and "x" from the first
        // path.
        EXPECT_EQ(m.GetGroupCount(), 3);
    }
    CVarModel m;
    EXPECT_FALSE(m.Open(::testing::TempDir() + "missing.DebugV"));
    std::vector<uint8_t> none = good;
    // Twelve bytes are the header alone, so a count of 0 makes this a complete file.
    none.resize(12);
    SetLE32(&none, 8, 0);
    EXPECT_TRUE(m.Open(Put("none.DebugV", none))) << "no entries: two groups, no global shown";
    EXPECT_EQ(m.GetGroupCount(), 2);
}

TEST(VarModel, GroupsComeFromTheSecondPathComponent) {
    // 表 is 0x95 0x5C: its second byte is no backslash. 0xA0 and 0xFD count as lead bytes here.
    const std::vector<uint8_t> file = fixtures::WriteDebugV({
        {"a", "src\\System\\a.vdbs"},
        {"b", "a.vdbs"},
        {"c", "src\\c.vdbs"},
        {"d", "src\\表\\d\\e.vdbs"},
        {"e", "src\\\xA0\\\\f.vdbs"},
        {"f", "src\\ui\\g.vdbs"},
        {"f", "src\\ui2\\g.vdbs"},
        {"g", "src\\x\xFD"},
    });
    CVarModel m;
    ASSERT_TRUE(m.Open(Put("groups.DebugV", file)));
    // The first two names hold fixed places, and the others follow in the order in which the file
    // first mentions them.
    const std::vector<std::string> names{"System", "ルート", "表", "\xA0\\", "ui", "ui2"};
    ASSERT_EQ(m.GetGroupCount(), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(m.GetGroupName(int(i)), names[i]) << i;
    EXPECT_EQ(m.GetGroupOf("a"), 0);
    EXPECT_EQ(m.GetGroupOf("b"), 1);
    EXPECT_EQ(m.GetGroupOf("c"), 1);
    EXPECT_EQ(m.GetGroupOf("f"), 5) << "the last entry of a name wins";
    EXPECT_EQ(m.GetGroupOf("g"), 1) << "a lead byte at the end stays inside the path";
    EXPECT_EQ(m.GetGroupOf("z"), -1);
}

TEST(VarModel, FilterMatchesAtCharacterStartsOnly) {
    FakeMachine vm;
    vm.Words(0, {1, 2, 3, 4}, {kPageGlobal});
    // "ア" in the middle of 0x83 0x41: "A" must not match its second byte.
    vm.globals = {{"\x83\x41", 10}, {"zA", 10}, {"Ab", 10}, {"\xE0", 10}};
    CVarModel m;
    // The machine is attached before Open, because Open builds the shown list from the machine's
    // globals.
    m.Attach(nullptr, &vm, &vm);
    // Every global is entered in the group file too, since one without a group would not be
    // listed.
    ASSERT_TRUE(m.Open(Put("filter.DebugV", fixtures::WriteDebugV({{"\x83\x41", "a"}, {"zA", "a"}, {"Ab", "a"}, {"\xE0", "a"}}))));
    auto shown = [&] {
        std::vector<int> out;
        for (int r = 0; r < m.Count({ScopeKind::Globals}); ++r) out.push_back(m.GetShownGlobal(r));
        return out;
    };
    m.Filter(std::string("A"));
    // "Ab" starts with 0x41 and "zA" with 0x7A, so global 2 comes before global 1 although its
    // index is higher.
    EXPECT_EQ(shown(), (std::vector<int>{2, 1})) << "byte order of the names";
    m.Filter(std::string("a"));
    EXPECT_EQ(shown(), std::vector<int>{}) << "case matters";
    m.Filter(std::string("\xE0"));
    // A lone lead byte at the end of a name still counts as a character start and can be found.
    EXPECT_EQ(shown(), std::vector<int>{3});
    EXPECT_EQ(m.GetShownGlobal(5), -1);
}

TEST(VarModel, ValueTextsAndLengths) {
    FakeMachine vm;
    vm.Text(3, "abc");
    vm.Text(4, "xyz", false);  // no NUL: the text ends with the page
    vm.functions = {{1, "f"}};
    vm.Words(5, {}, {kPageStruct, -1, -1, 2});
    vm.structs = {{2, "Point"}};
    CVarModel m;
    m.Attach(nullptr, &vm, &vm);
    float one = 1.0f;
    int32_t oneBits;
    // Copies the bit pattern, as a float variable's word holds the bits and not a converted
    // number.
    std::memcpy(&oneBits, &one, 4);
    struct Case {
        int type;
        int32_t value;
        const char* text;
        int length;
    };
    // The length is a column width and need not equal the size of the text: -12 has three
    // characters but takes the integer minimum of 9, while 1234567890 needs its full 10. A string
    // counts its two quotes, so "abc" gives 5.
    const Case cases[] = {
        {0, 4, "<      4>", 9},
        {10, -12, "-12", 9},
        {10, 1234567890, "1234567890", 10},
        {55, 3, "3", 9},
        {11, oneBits, "1.00000", 7},
        {12, 3, "\"abc\"", 5},
        {12, 4, "\"xyz\"", 5},
        {12, 99, "\"\"", 2},
        {27, 0, "NULL", 4},
        {27, 1, "&f", 2},
        {27, 7, "???", 3},
        {27, -1, "???", 4},
        {47, 2, "true", 4},
        {47, 0, "false", 5},
        {13, 5, "<      5>", 9},
        {99, -1, "<     -1>", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(m.GetValueText(c.type, c.value), c.text);
        EXPECT_EQ(m.GetValueTextLength(c.type, c.value), c.length);
    }
    // The value of a struct variable is its page number: page 5 carries struct type 2, and that
    // type's name is the text.
    EXPECT_EQ(m.GetTypeText(13, 5), "Point");
    EXPECT_EQ(m.GetTypeText(21, 9), "ref struct") << "no such page";
    EXPECT_EQ(m.GetTypeText(26, 0), "");
    EXPECT_EQ(m.GetTypeText(9, 0), "");
    for (int t : {10, 11, 12, 27, 47, 55}) EXPECT_TRUE(CVarModel::IsPlainType(t)) << t;
    for (int t : {0, 9, 13, 14, 18, 26, 56, -1}) EXPECT_FALSE(CVarModel::IsPlainType(t)) << t;
}

TEST(VarModel, ArrayTypesCarryTheirRank) {
    FakeMachine vm;
    // The stored rank is one less than the number of dimensions. Rank 0 adds no suffix, rank 1
    // gives "@2" and rank 2 gives "@3"; a page that is not there gives "@?".
    vm.Words(6, {0}, {kPageArray, 14, 0});
    vm.Words(7, {0}, {kPageArray, 58, 2});
    vm.Words(8, {0}, {kPageArray, 17, 1, 4});
    vm.structs = {{4, "Item"}};
    CVarModel m;
    m.Attach(nullptr, &vm, &vm);
    EXPECT_EQ(m.GetTypeText(14, 6), "array@int");
    EXPECT_EQ(m.GetTypeText(60, 7), "ref arra@lint@3");
    EXPECT_EQ(m.GetTypeText(17, 8), "array@Item@2");
    EXPECT_EQ(m.GetTypeText(22, 99), "ref arra@int@?");
    std::string label;
    EXPECT_TRUE(m.GetArrayLabel(8, &label));
    EXPECT_EQ(label, "array@Item@2");
    EXPECT_FALSE(m.GetArrayLabel(99, &label));
    int t = -1;
    // At rank 0 the rows are the elements, so type 14 yields int. At rank 2 the rows are arrays
    // again and keep the array's type.
    EXPECT_TRUE(m.GetElementType(6, &t));
    EXPECT_EQ(t, 10);
    EXPECT_TRUE(m.GetElementType(7, &t));
    EXPECT_EQ(t, 58) << "the rows of a rank-3 array are arrays";
    EXPECT_FALSE(m.GetElementType(99, &t));
}

// A page's size bounds every read and write, whatever its buffer holds.
TEST(VarModel, ReadsAndWritesStayInsideThePage) {
    FakeMachine vm;
    FakePage& arr = vm.Words(6, {10, 20, 30}, {kPageArray, 14, 0});
    // The bytes still hold three words, but 6 / 4 leaves one whole word, so row 1 must be refused
    // even though its memory exists.
    arr.size = 6;  // one whole word and a half
    CVarModel m;
    m.Attach(nullptr, &vm, &vm);
    const Scope a{ScopeKind::Array, 6};
    EXPECT_EQ(m.Count(a), 1);
    int32_t w = 0;
    EXPECT_TRUE(m.GetValue(a, 0, &w));
    EXPECT_EQ(w, 10);
    EXPECT_FALSE(m.GetValue(a, 1, &w));
    EXPECT_FALSE(m.WriteValue(a, 1, 5));
    EXPECT_FALSE(m.WriteValue(a, -1, 5));
    // Byte 4 is the low byte of the second word on a little-endian host; 20 shows that the refused
    // write left it alone.
    EXPECT_EQ(arr.bytes[4], 20);
    arr.size = -8;
    EXPECT_FALSE(m.GetValue(a, 0, &w));
    EXPECT_EQ(m.Count(a), 0);
    EXPECT_EQ(m.Count({ScopeKind::Array, 42}), 0);
    // A string write goes through the string page's Alloc; a failed one writes nothing.
    FakePage& s = vm.Text(3, "old");
    // The array's one word is 3, the number of the string page, so WriteString has to follow it
    // and replace that page's text, not the word.
    vm.Words(9, {3}, {kPageArray, 16, 0});
    EXPECT_TRUE(m.WriteString({ScopeKind::Array, 9}, 0, "new text"));
    EXPECT_STREQ(reinterpret_cast<char*>(s.bytes.data()), "new text");
    s.failAlloc = true;
    EXPECT_FALSE(m.WriteString({ScopeKind::Array, 9}, 0, "x"));
    EXPECT_STREQ(reinterpret_cast<char*>(s.bytes.data()), "new text");
}

TEST(VarModel, TypedTextParsesAsTheVariablesTypeOrChangesNothing) {
    struct Case {
        int type;
        const char* text;
        bool ok;
        int32_t word;
    };
    float f = 2.5f;
    int32_t fBits;
    std::memcpy(&fBits, &f, 4);
    // The string and struct types refuse any text, even "1", because their words are page numbers
    // and not typed values.
    const Case cases[] = {
        {10, "42", true, 42}, {10, " -3", true, -3}, {10, "abc", false, 0}, {10, "", false, 0},
        {47, "1", true, 1},   {55, "-9", true, -9},  {11, "2.5", true, fBits}, {11, "x", false, 0},
        {12, "text", false, 0}, {13, "1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 777 is a marker: finding it again after a refusal proves that the output word was not
        // touched.
        int32_t w = 777;
        EXPECT_EQ(CVarModel::ParseValue(c.type, c.text, &w), c.ok);
        EXPECT_EQ(w, c.ok ? c.word : 777);
    }
}

TEST(VarModel, DemangledFunctionNames) {
    // After the "@", 0 repeats the class name, 1 puts "~" before it and 2 puts "!"; any other text
    // is kept as the method's name. The "@" is looked for by whole characters, so one that follows
    // a lead byte does not split the name.
    const std::pair<const char*, const char*> cases[] = {
        {"Menu@0", "Menu::Menu"},
        {"Menu@1", "Menu::~Menu"},
        {"Menu@2", "Menu::!Menu"},
        {"Menu@Open", "Menu::Open"},
        {"plain", "plain"},
        {"\x83\x40@0", "\x83\x40::\x83\x40"},
        {"\x83@0", "\x83@0"},  // the lead byte takes the "@" with it
        {"a@", "a::"},
        {"\x83", "\x83"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(CVarModel::DemangleFunctionName(in), out) << in;
    EXPECT_EQ(CVarModel::DemangleFunctionName(nullptr), "");
    const std::string longName(5000, 'a');
    EXPECT_EQ(CVarModel::DemangleFunctionName((longName + "@0").c_str()).size(), 4095u);
    // The limit applies to the result and not to the input: 3002 bytes come in, the full text
    // would be 3000 + 2 + 3000, and 4095 remain.
    EXPECT_EQ(CVarModel::DemangleFunctionName((std::string(3000, 'b') + "@0").c_str()).size(), 4095u);
}

TEST(VarModel, StackRowsAndGroupFileName) {
    FakeMachine vm;
    vm.Words(1, {}, {kPageLocal, -1, -1, -1, 0});
    vm.Words(2, {}, {kPageLocal, -1, -1, -1, 1});
    vm.functions = {{0, "main"}, {1, "Menu@Open"}};
    CVarModel m;
    m.Attach(nullptr, &vm, &vm);
    const Scope s{ScopeKind::Stack};
    vm.stack = {1};
    EXPECT_EQ(m.Count(s), 0) << "depth 1";
    // Rows run against the stack's order, and the oldest entry is left out: of depth 3, row 0 is
    // entry 1 and row 1 is entry 0, that is depth - 2 - row.
    vm.stack = {2, 1, -1};  // current first, then main, then the bottom marker
    ASSERT_EQ(m.Count(s), 2);
    EXPECT_EQ(m.GetFramePage(0), 1);
    EXPECT_EQ(m.GetFrameLabel(0).value_or(""), "main");
    EXPECT_EQ(m.GetFrameLabel(1).value_or(""), "Menu::Open");
    EXPECT_FALSE(m.GetFrameLabel(2));
    // The width is measured on the demangled label: "Menu::Open" has 10 characters, "Menu@Open"
    // only 9.
    EXPECT_EQ(m.Widths(s).name, 10);
    EXPECT_EQ(GroupFileName("code.vdb"), "code.DebugV");
    EXPECT_EQ(GroupFileName("data\\game"), "data\\game.DebugV");
}

}  // namespace
}  // namespace dpvariable

namespace dpvariable {
namespace {

// A machine that answers some of the three debug objects.
class PartialVM final : public IVM {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Init(IMainSystem*) override { return true; }
    bool Run() override { return true; }
    void* GetInterface(const InterfaceID& id) override {
        // Each cast picks the interface's own base before the pointer becomes void*. The caller
        // casts it straight back to that interface, and the two bases of FakeMachine do not share
        // an address.
        if (IsEqualInterfaceID(id, IID_VMDebug) && answers > 0) return static_cast<IVMDebug*>(&debug);
        if (IsEqualInterfaceID(id, IID_VMDebugPage3) && answers > 1) return static_cast<IVMDebugPage3*>(&machine);
        if (IsEqualInterfaceID(id, IID_VMDebugVdbFile) && answers > 2) return static_cast<IVMDebugVdbFile*>(&machine);
        return nullptr;
    }
    int Reserved() override { return 0; }
    struct : IVMDebug {
        int GetIP() override { return 0; }
        void Pause() override {}
        void Resume() override {}
        void Step() override {}
    } debug;
    FakeMachine machine;
    // How many of the three objects are handed out, in the order debug, pages, vdb; 2 leaves out
    // the vdb object alone.
    int answers = 3;
};

class OneVMSystem final : public IMainSystem {
public:
    void* GetInterface(const InterfaceID& id) override {
        return IsEqualInterfaceID(id, IID_VM) && vm ? static_cast<IVM*>(vm) : nullptr;
    }
    IVM* vm = nullptr;
};

TEST(VarModel, InitTellsWhichObjectTheMachineLacks) {
    ASSERT_TRUE(base::CreateInterfaceMap());
    std::vector<std::string> said;
    auto message = [&](const std::string& t) { said.push_back(t); };
    {
        CVarModel m;
        EXPECT_FALSE(m.Init(message)) << "no main system: silent";
        EXPECT_TRUE(said.empty());
    }
    OneVMSystem system;
    *base::RegisterGlobalInterface(IID_MainSystem) = static_cast<IMainSystem*>(&system);
    PartialVM vm;
    const char* const expected[] = {"IMainSystemからIVMの取得に失敗しました", "IVMからIVMDebugの取得に失敗しました",
                                    "IVMからIVMDebugPage3の取得に失敗しました", "IVMからIVMDebugVdbFileの取得に失敗しました"};
    // Step -1 hides the machine itself, and steps 0 to 2 let it answer that many objects, so the
    // expected message is one place further on in the table.
    for (int k = -1; k < 3; ++k) {
        SCOPED_TRACE(k);
        said.clear();
        system.vm = k < 0 ? nullptr : &vm;
        vm.answers = k;
        CVarModel m;
        EXPECT_FALSE(m.Init(message));
        EXPECT_EQ(said, std::vector<std::string>{expected[k + 1]});
        // At step 2 the page object had been found before the lookup of the last one failed, so
        // this shows that a failed Init keeps none of its finds.
        EXPECT_EQ(m.pages(), nullptr);
    }
    said.clear();
    vm.answers = 3;
    CVarModel m;
    EXPECT_TRUE(m.Init(message));
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(m.pages(), &vm.machine);
    // The map holds the address of a local object, so it has to go before the test returns.
    base::DestroyInterfaceMap();
}

}  // namespace
}  // namespace dpvariable
